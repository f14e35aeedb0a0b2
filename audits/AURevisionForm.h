#pragma once
// "AU-Revision": the list of the internal AU audits.
#include "RevisionListForm.h"

class TfrmAURevision : public TRevisionListForm {
  Q_OBJECT

 public:
  explicit TfrmAURevision(QWidget* owner = nullptr);

 protected:
  void OpenChecklist(int32_t revisionID) override;
};

extern TfrmAURevision* frmAURevision;

// The main window's "AU-Revision" command: the list, modally, with owner as
// owner; nothing while it is open already.
void OpenAURevisionWindow(QWidget* owner);
