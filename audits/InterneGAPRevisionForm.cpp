/*
 * Builds the GAP/GSP checklist as data for the shared checklist form. It takes the common staff
 * pages, asks for centring on the main window, and adds one page and three questions, each with a
 * fixed note.
 */
#include "InterneGAPRevisionForm.h"

TfrmInterneGAPRevision* frmInterneGAPRevision = nullptr;

const TRevisionChecklistLayout& GAPRevisionChecklistLayout() {
  static const TRevisionChecklistLayout layout = [] {
    TRevisionChecklistLayout layout =
        StaffPagesLayout("frmInterneGAPRevision", "Interne GAP- / GSP-Revision", true);
    // This page gets index 3, after the three of StaffPagesLayout; 2.1 and 2.2 go onto page 2,
    // which comes without questions.
    layout.Pages.insert(layout.Pages.end(), {{"TabSheet5", "Plaketten"}});
    // Heights and shifts depend on each other. In 2.1 the note runs from 33 to 74, the answers
    // start at 48 + 29 = 77 and "Nein" ends at 118, inside the 134 of the box; the box ends at
    // 137, above 2.2 at 145. A longer note needs a larger NoteHeight, AnswerShift and Height
    // together.
    layout.Questions.insert(
        layout.Questions.end(),
        {
            {.ID = 21,
             .Number = "2.1",
             .Page = 2,
             .Top = 3,
             .Height = 134,
             .QuestionHeight = 15,
             .NoteName = "lblRevisionA21",
             .Note = "Anmerkung: Anhand eines GAP- / GSP-Prüfnachweisblattes ist für den Zeitraum von 14 "
                     "Tagen zu "
                     "überprüfen, ob alle GAP- / GSP-Nachweise als Anlage beigefügt sind und ob alle "
                     "durchgeführten "
                     "Prüfungen in das GAP- / GSP-Prüfnachweisblatt aufgenommen wurden.",
             .NoteHeight = 41,
             .AnswerShift = 29},
            {.ID = 22,
             .Number = "2.2",
             .Page = 2,
             .Top = 145,
             .Height = 121,
             .QuestionHeight = 15,
             .NoteName = "lblRevisionA22",
             .Note = "Anmerkung: Anhand von mindestens 10 GAP- / GSP-Nachweisen ist zu überprüfen, ob alle "
                     "erforderlichen Daten in das GAP- / GSP-Prüfnachweisblatt aufgenommen wurden.",
             .NoteHeight = 28,
             .AnswerShift = 16},
            {.ID = 31,
             .Number = "3.1",
             .Page = 3,
             .Top = 3,
             .Height = 142,
             .QuestionHeight = 30,
             .NoteName = "Label1",
             .Note =
                 "Anmerkung: Für mindestens 3 der abgelaufenen 12 Monate ist zu überprüfen, ob die Summe der "
                 "durchgeführten GAP und GSP mit der Anzahl der vergebenen Nachweis-Siegel im "
                 "Bestandsnachweis "
                 "übereinstimmt.",
             .NoteHeight = 28,
             .AnswerShift = 46},
        });
    return layout;
  }();
  return layout;
}

// The layout is held by reference in the base, which the static table allows for as long as the
// form lives.
TfrmInterneGAPRevision::TfrmInterneGAPRevision(QWidget* owner)
    : TRevisionChecklist(owner, GAPRevisionChecklistLayout()) {}
