/*
 * Puts the AU audit list on screen as a modal window and opens one audit's checklist from it,
 * leaving the rest to TRevisionListForm and the layout table given to it.
 */
#include "AURevisionForm.h"

#include "InterneAURevisionForm.h"

TfrmAURevision* frmAURevision = nullptr;

namespace {

const TRevisionListLayout& AURevisionListLayout() {
  // Built on the first call, so the checklist layout it takes in is ready by then whatever the
  // order in which files are initialised.
  static const TRevisionListLayout layout{"frmAURevision",
                                          "AU-Revision",
                                          994,
                                          428,
                                          TAuditKind::AU,
                                          AURevisionChecklistLayout(),
                                          5,
                                          24,
                                          345,
                                          436,
                                          526};
  return layout;
}

}  // namespace

void OpenAURevisionWindow(QWidget* owner) {
  ShowModalForm(frmAURevision, [owner] { return new TfrmAURevision(owner); });
}

TfrmAURevision::TfrmAURevision(QWidget* owner) : TRevisionListForm(owner, AURevisionListLayout()) {}

void TfrmAURevision::OpenChecklist(int32_t revisionID) {
  // RevisionID has to be set before the checklist's FormShow reads it: 0 leaves a new audit,
  // another value loads that one.
  ShowModalForm(
      frmInterneAURevision, [this] { return new TfrmInterneAURevision(this); },
      [revisionID](TfrmInterneAURevision& form) { form.RevisionID = revisionID; });
}
