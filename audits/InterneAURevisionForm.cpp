/*
 * Builds the AU checklist as data and hands it to the shared checklist form, which makes the
 * controls from it. The table starts as the common staff pages and gains three pages and seven
 * questions here.
 */
#include "InterneAURevisionForm.h"

TfrmInterneAURevision* frmInterneAURevision = nullptr;

const TRevisionChecklistLayout& AURevisionChecklistLayout() {
  static const TRevisionChecklistLayout layout = [] {
    TRevisionChecklistLayout layout = StaffPagesLayout("frmInterneAURevision", "Interne Au-Revision", false);
    // Page indexes follow the order of this list: StaffPagesLayout fills 0 to 2, so these three
    // become 3, 4 and 5, the values .Page uses below.
    layout.Pages.insert(layout.Pages.end(), {{"TabSheet5", "Plaketten"},
                                             {"TabSheet6", "Prüfgeräte"},
                                             {"TabSheet1", "Informationen über AU-Durchführung"}});
    // AnswerShift has to clear the note. For 2.1 the note starts at 18 + 15 = 33 and ends at 61,
    // and the answer row starts at 48 + 16 = 64. Fields left out keep the defaults of
    // TRevisionQuestionLayout.
    layout.Questions.insert(
        layout.Questions.end(),
        {
            {.ID = 21,
             .Number = "2.1",
             .Page = 2,
             .Top = 3,
             .Height = 121,
             .QuestionHeight = 15,
             .NoteName = "lblRevisionA21",
             .Note = "Anmerkung: Anhand des AU-Prüfnachweises ist für den Zeitraum von 14 Tagen zu prüfen, "
                     "ob alle "
                     "AU-Prüfbescheinigungen korrekt abgelegt sind ob alle durchgeführten Prüfungen in das "
                     "VUMO-System aufgenommen wurden",
             .NoteHeight = 28,
             .AnswerShift = 16},
            {.ID = 22,
             .Number = "2.2",
             .Page = 2,
             .Top = 145,
             .Height = 121,
             .QuestionHeight = 15,
             .NoteName = "lblRevisionA22",
             .Note =
                 "Anmerkung: Aufgurnd von mindestens 10 AU-Prüfbescheinigungen ist zu überprüfen, ob alle "
                 "erforderlichen Daten in das VUMO-System übernommen wurden.",
             .NoteHeight = 28,
             .AnswerShift = 16},
            {.ID = 31, .Number = "3.1", .Page = 3, .Top = 3},
            {.ID = 41, .Number = "4.1", .Page = 4, .Top = 3},
            {.ID = 42, .Number = "4.2", .Page = 4, .Top = 129},
            {.ID = 43, .Number = "4.3", .Page = 4, .Top = 248},
            {.ID = 51, .Number = "5.1", .Page = 5, .Top = 3},
        });
    return layout;
  }();
  return layout;
}

// The base keeps a reference to the layout, so it must get the static table and not a temporary.
TfrmInterneAURevision::TfrmInterneAURevision(QWidget* owner)
    : TRevisionChecklist(owner, AURevisionChecklistLayout()) {}
