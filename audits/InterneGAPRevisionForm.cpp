#include "InterneGAPRevisionForm.h"

TfrmInterneGAPRevision* frmInterneGAPRevision = nullptr;

const TRevisionChecklistLayout& GAPRevisionChecklistLayout() {
  static const TRevisionChecklistLayout layout{
      "frmInterneGAPRevision",
      "Interne GAP- / GSP-Revision",
      {{"TabSheet2", "Personal (Seite 1)"},
       {"TabSheet3", "Personal (Seite 2)"},
       {"TabSheet4", "Abgasuntersuchungen"},
       {"TabSheet5", "Plaketten"}},
      {
          {.ID = 11, .Number = "1.1", .Page = 0, .Top = 3},
          {.ID = 12, .Number = "1.2", .Page = 0, .Top = 129},
          {.ID = 13, .Number = "1.3", .Page = 0, .Top = 248},
          {.ID = 14, .Number = "1.4", .Page = 1, .Top = 3},
          {.ID = 15, .Number = "1.5", .Page = 1, .Top = 129},
          {.ID = 21,
           .Number = "2.1",
           .Page = 2,
           .Top = 3,
           .Height = 134,
           .QuestionHeight = 15,
           .NoteName = "lblRevisionA21",
           .Note = "Anmerkung: Anhand eines GAP- / GSP-Prüfnachweisblattes ist für den Zeitraum von 14 Tagen zu "
                   "überprüfen, ob alle GAP- / GSP-Nachweise als Anlage beigefügt sind und ob alle durchgeführten "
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
           .Note = "Anmerkung: Für mindestens 3 der abgelaufenen 12 Monate ist zu überprüfen, ob die Summe der "
                   "durchgeführten GAP und GSP mit der Anzahl der vergebenen Nachweis-Siegel im Bestandsnachweis "
                   "übereinstimmt.",
           .NoteHeight = 28,
           .AnswerShift = 46},
      },
      true};
  return layout;
}

TfrmInterneGAPRevision::TfrmInterneGAPRevision(QWidget* owner)
    : TRevisionChecklist(owner, GAPRevisionChecklistLayout()) {}
