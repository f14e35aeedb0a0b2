#pragma once
// What the AU and the GAP/GSP internal audit checklists share: fixed
// questions on tab pages, each answered "Ja" or "Nein", a measure and a date
// of the next examination for every "Nein". The layout table of a kind says
// which questions stand where; the record class stores the audit.
#include "DateTime.h"
#include "Exceptions.h"
#include "FailureCause.h"
#include "Forms.h"
#include "Tdbobject.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TEdit;
class TRadioButton;
class TDateTimePicker;

struct TRevisionQuestionLayout {
  int32_t ID;
  const char* Number;       // the group box's caption, "1.1"
  int Page;                 // index of its tab page
  int Top;                  // of its group box on the page
  int Height = 105;         // of its group box
  int QuestionHeight = 30;  // the question label's height
  // The fixed note under the question; none when NoteName is null.
  const char* NoteName = nullptr;
  const char* Note = nullptr;
  int NoteHeight = 0;
  int AnswerShift = 0;  // how far a note moves the answer row down
};

struct TRevisionChecklistLayout {
  const char* Name;  // the window's object name
  const char* Caption;
  std::vector<std::pair<const char*, const char*>> Pages;  // component, caption
  std::vector<TRevisionQuestionLayout> Questions;          // in the order of show and save
  bool CentreOnMainWindow;                                 // rather than on the owner
};

// The three pages and five questions on staff (1.1 to 1.5) and the page of
// the inspections, alike in both checklists; a kind adds its own.
TRevisionChecklistLayout StaffPagesLayout(const char* name, const char* caption, bool centreOnMainWindow);

// One answer as the window shows and saves it.
struct TChecklistAnswer {
  int32_t QuestionID = 0;
  std::string Comment;
  bool Answer = false;
  TDateTime NextExamination = 0;
};

class TRevisionChecklistForm : public TVumoForm {
  Q_OBJECT

 public:
  // The controls of one question NN: gbRevisionNN, lblRevisionNN,
  // rbRevisionNNYes, rbRevisionNNNo, lblMassNN, edtRevisionNN, dtpRevisionNN.
  struct TQuestionControls {
    QGroupBox* gbRevision;
    QLabel* lblRevision;
    QLabel* lblNote;  // null without a note
    TRadioButton* rbRevisionYes;
    TRadioButton* rbRevisionNo;
    QLabel* lblMass;
    TEdit* edtRevision;
    TDateTimePicker* dtpRevision;
  };

  int32_t RevisionID = 0;  // 0: a new audit

  QTabWidget* pcAURevision;
  std::vector<QWidget*> TabSheets;  // in page order
  QPushButton* btnOK;
  QPushButton* btnAbbrechen;

  // The controls of question id; throws std::out_of_range for another id.
  const TQuestionControls& Question(int32_t id) const;
  const TRevisionChecklistLayout& Layout() const { return layout_; }

  void btnOKClick();
  // Handlers of the question at index i of the layout.
  void rbRevisionYesClick(size_t i);
  void rbRevisionNoClick(size_t i);
  void edtRevisionExit(size_t i);
  void rbRevisionYesMouseEnter(size_t i);
  void rbRevisionYesMouseLeave(size_t i);

 protected:
  TRevisionChecklistForm(QWidget* owner, const TRevisionChecklistLayout& layout);

  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

  // Question ID -> text of the catalogue; false when it cannot be read.
  virtual bool GetQuestions(std::map<int32_t, std::string>& questions) = 0;
  // Loads the audit of id into the record and hands its answers over; false
  // when it cannot be read.
  virtual bool LoadRevision(int32_t id, std::map<int32_t, TChecklistAnswer>& answers) = 0;
  // The save with the window's answers; its failure box is shown already
  // when it answers false.
  virtual bool StoreRevision(const std::vector<TChecklistAnswer>& answers) = 0;

 private:
  void createComponents();
  void returnFocus(size_t i);

  const TRevisionChecklistLayout& layout_;
  std::vector<TQuestionControls> questions_;
  // The blank the mouse on "Ja" put into an empty measure, to take out again.
  std::vector<bool> blankFromMouse_;
  bool showing_ = false;  // FormShow fills the controls; no exit checks
};

// The checklist over one record class (TRevision, TGAPRevision).
template <class TRecord>
class TRevisionChecklist : public TRevisionChecklistForm {
 public:
  TRecord Revision;

 protected:
  using TRevisionChecklistForm::TRevisionChecklistForm;

  bool GetQuestions(std::map<int32_t, std::string>& questions) override {
    return Revision.GetQuestions(questions);
  }

  bool LoadRevision(int32_t id, std::map<int32_t, TChecklistAnswer>& answers) override {
    Revision.ID = id;
    // An audit that cannot be read is not shown: OK would store it empty.
    try {
      if (!Revision.Load()) return false;
    } catch (const EConvertError&) {
      return false;
    }
    std::map<int32_t, typename TRecord::AnswerType> loaded;
    Revision.GetAnswers(loaded);
    for (const auto& [question, answer] : loaded)
      answers[question] = {answer.QuestionID, answer.Comment, answer.Answer, answer.NextExamination};
    return true;
  }

  bool StoreRevision(const std::vector<TChecklistAnswer>& answers) override {
    const TLoadResult stored = Revision.Load();
    if (stored.IsFailed()) {  // the audit may exist: no second one
      MessageDlg(WithFailureCause(Revision.ID != 0 ? "Aktualisierung der Revision fehlgeschlagen."
                                                   : "Anlegen der Revision fehlgeschlagen."),
                 mtError, mbOK);
      return false;
    }
    const bool exists = static_cast<bool>(stored);
    Revision.ClearAnswers();
    Revision.LastChanged = Date();
    for (const TChecklistAnswer& shown : answers) {
      typename TRecord::AnswerType answer;
      answer.QuestionID = shown.QuestionID;
      answer.Comment = shown.Comment;
      answer.Answer = shown.Answer;
      answer.NextExamination = shown.NextExamination;
      Revision.AddAnswer(answer);
    }
    if (exists) {
      if (Revision.UpdateRecord()) return true;
      MessageDlg(WithFailureCause("Aktualisierung der Revision fehlgeschlagen."), mtError, mbOK);
      return false;
    }
    Revision.RevDate = Date();
    if (Revision.InsertRecord()) return true;
    MessageDlg(WithFailureCause("Anlegen der Revision fehlgeschlagen."), mtError, mbOK);
    return false;
  }
};
