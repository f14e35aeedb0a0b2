#pragma once
// "Interne Au-Revision": the checklist of one internal AU audit, twelve
// questions on six pages, stored in Revisions and RevisionAnswers.
#include "RevisionChecklistForm.h"
#include "Trevision.h"

class TfrmInterneAURevision : public TRevisionChecklist<TRevision> {
  Q_OBJECT

 public:
  explicit TfrmInterneAURevision(QWidget* owner = nullptr);
};

extern TfrmInterneAURevision* frmInterneAURevision;

// The questions, pages and notes of the AU checklist.
const TRevisionChecklistLayout& AURevisionChecklistLayout();
