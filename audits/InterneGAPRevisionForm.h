#pragma once
// "Interne GAP- / GSP-Revision": the checklist of one internal GAP/GSP
// audit, eight questions on four pages, stored in GAPRevisions and
// GAPRevisionAnswers. It stands centred on the main window.
#include "RevisionChecklistForm.h"
#include "Tgaprevision.h"

class TfrmInterneGAPRevision : public TRevisionChecklist<TGAPRevision> {
  Q_OBJECT

 public:
  explicit TfrmInterneGAPRevision(QWidget* owner = nullptr);
};

extern TfrmInterneGAPRevision* frmInterneGAPRevision;

// The questions, pages and notes of the GAP/GSP checklist.
const TRevisionChecklistLayout& GAPRevisionChecklistLayout();
