#pragma once
// "GAP- / GSP-Revision": the list of the internal GAP/GSP audits.
#include "RevisionListForm.h"

class TfrmGAPRevision : public TRevisionListForm {
  Q_OBJECT

 public:
  explicit TfrmGAPRevision(QWidget* owner = nullptr);

 protected:
  void OpenChecklist(int32_t revisionID) override;
};

extern TfrmGAPRevision* frmGAPRevision;

// The main window's "GAP- / GSP-Revision" command: the list, modally, with
// owner as owner; nothing while it is open already.
void OpenGAPRevisionWindow(QWidget* owner);
