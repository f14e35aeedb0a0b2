/*
 * Puts the GAP/GSP audit list on screen as a modal window and hands a chosen audit's ID to its
 * checklist, while TRevisionListForm does the rest from the layout table.
 */
#include "GAPRevisionForm.h"

#include "InterneGAPRevisionForm.h"

TfrmGAPRevision* frmGAPRevision = nullptr;

namespace {

const TRevisionListLayout& GAPRevisionListLayout() {
  // A local static lives until the program ends, so a reference to the table outlasts each window
  // built from it.
  static const TRevisionListLayout layout{"frmGAPRevision",
                                          "GAP- / GSP-Revision",
                                          730,
                                          426,
                                          TAuditKind::GAPGSP,
                                          GAPRevisionChecklistLayout(),
                                          4,
                                          25,
                                          232,
                                          328,
                                          424};
  return layout;
}

}  // namespace

void OpenGAPRevisionWindow(QWidget* owner) {
  ShowModalForm(frmGAPRevision, [owner] { return new TfrmGAPRevision(owner); });
}

TfrmGAPRevision::TfrmGAPRevision(QWidget* owner) : TRevisionListForm(owner, GAPRevisionListLayout()) {}

void TfrmGAPRevision::OpenChecklist(int32_t revisionID) {
  // The last lambda passes the ID on through the public field RevisionID, because the checklist's
  // constructor takes only an owner; with 0 left in it, FormShow loads no answers.
  ShowModalForm(
      frmInterneGAPRevision, [this] { return new TfrmInterneGAPRevision(this); },
      [revisionID](TfrmInterneGAPRevision& form) { form.RevisionID = revisionID; });
}
