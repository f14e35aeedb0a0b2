/*
 * Builds an audit checklist from a layout table, fills it from a record and gathers the answers
 * for saving. The constructor makes the controls first and then connects their handlers by
 * question index; FormShow loads the texts and, for an existing audit, its answers. Clicks on "Ja"
 * and "Nein" switch the measure and date, and btnOKClick passes the result to StoreRevision.
 * questions_, blankFromMouse_ and layout_.Questions share one index, so their order must stay the
 * same. Reading and storing go through virtual methods that a record-specific class supplies.
 */
#include "RevisionChecklistForm.h"

#include "Controls.h"
#include "DateConvert.h"
#include "MainForm.h"

#include <QApplication>
#include <QProxyStyle>
#include <QTabBar>
#include <QTimer>

#include <stdexcept>

namespace {

constexpr int kGroupLeft = 4;
constexpr int kGroupWidth = 638;

// Tabs as narrow as their captions allow, so that all six pages of the AU
// checklist stand side by side.
class TCompactTabStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    // Only the horizontal space around a tab's caption changes; other metrics come from the
    // underlying style.
    if (metric == PM_TabBarTabHSpace) return 12;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

// Returns a fresh copy that a kind can extend. Page 2 has no question yet, and added pages start
// at index 3. With the default height of 105 the boxes on page 0 cover 3 to 108, 129 to 234 and
// 248 to 353, so they do not overlap.
TRevisionChecklistLayout StaffPagesLayout(const char* name, const char* caption, bool centreOnMainWindow) {
  return {name,
          caption,
          {{"TabSheet2", "Personal (Seite 1)"},
           {"TabSheet3", "Personal (Seite 2)"},
           {"TabSheet4", "Abgasuntersuchungen"}},
          {
              {.ID = 11, .Number = "1.1", .Page = 0, .Top = 3},
              {.ID = 12, .Number = "1.2", .Page = 0, .Top = 129},
              {.ID = 13, .Number = "1.3", .Page = 0, .Top = 248},
              {.ID = 14, .Number = "1.4", .Page = 1, .Top = 3},
              {.ID = 15, .Number = "1.5", .Page = 1, .Top = 129},
          },
          centreOnMainWindow};
}

TRevisionChecklistForm::TRevisionChecklistForm(QWidget* owner, const TRevisionChecklistLayout& layout)
    : TVumoForm(owner), layout_(layout) {
  createComponents();
  using F = TRevisionChecklistForm;
  ConnectHandler(btnOK, &QPushButton::clicked, this, &F::btnOKClick);
  ConnectHandler(btnAbbrechen, &QPushButton::clicked, this, [](F* form) { form->setModalResult(mrCancel); });
  // The handlers capture the index, not the controls' address, and look the question up when they
  // run.
  for (size_t i = 0; i < questions_.size(); ++i) {
    const TQuestionControls& q = questions_[i];
    ConnectHandler(q.rbRevisionYes, &TRadioButton::OnClick, this,
                   [i](F* form) { form->rbRevisionYesClick(i); });
    ConnectHandler(q.rbRevisionNo, &TRadioButton::OnClick, this,
                   [i](F* form) { form->rbRevisionNoClick(i); });
    ConnectHandler(q.rbRevisionYes, &TRadioButton::OnMouseEnter, this,
                   [i](F* form) { form->rbRevisionYesMouseEnter(i); });
    ConnectHandler(q.rbRevisionYes, &TRadioButton::OnMouseLeave, this,
                   [i](F* form) { form->rbRevisionYesMouseLeave(i); });
    ConnectExit(q.edtRevision, [this, i] { edtRevisionExit(i); });
  }
}

void TRevisionChecklistForm::createComponents() {
  setObjectName(layout_.Name);
  setWindowTitle(layout_.Caption);
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(673, 444);
  // FormKeyPress relies on this to see Esc while a control of the form has the focus.
  setKeyPreview(true);

  pcAURevision = new QTabWidget(this);
  pcAURevision->setObjectName("pcAURevision");
  pcAURevision->setGeometry(8, 8, 657, 393);
  auto* tabStyle = new TCompactTabStyle;
  // setStyle does not take ownership, so the tab bar is made the parent and deletes the style with
  // itself.
  tabStyle->setParent(pcAURevision->tabBar());
  pcAURevision->tabBar()->setStyle(tabStyle);
  for (const auto& [name, caption] : layout_.Pages) {
    auto* page = new QWidget;
    page->setObjectName(name);
    pcAURevision->addTab(page, caption);
    TabSheets.push_back(page);
  }

  QFont questionFont = font();
  questionFont.setPointSize(9);
  questionFont.setBold(true);
  for (const TRevisionQuestionLayout& def : layout_.Questions) {
    const std::string nn = std::to_string(def.ID);
    // Joins prefix, question ID and suffix: ID 21 with "rbRevision" and "Yes" gives
    // "rbRevision21Yes".
    const auto name = [&nn](const char* prefix, const char* suffix = "") {
      return QString::fromStdString(prefix + nn + suffix);
    };
    TQuestionControls q{};
    // at() throws when a layout names a page that was not created, instead of placing the box
    // nowhere.
    q.gbRevision = new QGroupBox(def.Number, TabSheets.at(size_t(def.Page)));
    q.gbRevision->setObjectName(name("gbRevision"));
    q.gbRevision->setGeometry(kGroupLeft, def.Top, kGroupWidth, def.Height);

    q.lblRevision = NewLabel(q.gbRevision, nullptr, QString(), 8, 16, 622, def.QuestionHeight);
    q.lblRevision->setObjectName(name("lblRevision"));
    q.lblRevision->setFont(questionFont);
    q.lblRevision->setWordWrap(true);
    q.lblRevision->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (def.NoteName) {
      q.lblNote =
          NewLabel(q.gbRevision, def.NoteName, def.Note, 8, 18 + def.QuestionHeight, 622, def.NoteHeight);
      q.lblNote->setWordWrap(true);
      q.lblNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    // Moves the whole answer row by the same amount. With a shift of 16 the "Maßnahme:" label goes
    // from 48 to 64, "Ja" from 56 to 72 and the edit from 64 to 80.
    const int shift = def.AnswerShift;
    q.rbRevisionYes = new TRadioButton("Ja", q.gbRevision);
    q.rbRevisionYes->setObjectName(name("rbRevision", "Yes"));
    q.rbRevisionYes->setGeometry(8, 56 + shift, 60, 17);
    q.rbRevisionYes->setChecked(true);
    q.rbRevisionNo = new TRadioButton("Nein", q.gbRevision);
    q.rbRevisionNo->setObjectName(name("rbRevision", "No"));
    q.rbRevisionNo->setGeometry(8, 72 + shift, 60, 17);
    q.lblMass = NewLabel(q.gbRevision, nullptr, "Maßnahme:", 80, 48 + shift, 100);
    q.lblMass->setObjectName(name("lblMass"));
    q.edtRevision = NewEdit(q.gbRevision, nullptr, 80, 64 + shift, 274);
    q.edtRevision->setObjectName(name("edtRevision"));
    q.dtpRevision = new TDateTimePicker(q.gbRevision);
    q.dtpRevision->setObjectName(name("dtpRevision"));
    q.dtpRevision->setGeometry(362, 64 + shift, 90, 21);
    // Matches the preset "Ja", which needs neither measure nor date; rbRevisionNoClick enables the
    // three.
    for (QWidget* control : {static_cast<QWidget*>(q.lblMass), static_cast<QWidget*>(q.edtRevision),
                             static_cast<QWidget*>(q.dtpRevision)})
      control->setEnabled(false);
    questions_.push_back(q);
  }
  blankFromMouse_.assign(questions_.size(), false);

  btnOK = new QPushButton("&OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(253, 410, 75, 25);
  btnAbbrechen = new QPushButton("&Abbrechen", this);
  btnAbbrechen->setObjectName("btnAbbrechen");
  btnAbbrechen->setGeometry(345, 410, 75, 25);
  // No default button: Enter saves nothing.
  // Made last, they follow the page control and its pages in the tab order.
  for (QPushButton* button : {btnOK, btnAbbrechen}) button->setAutoDefault(false);
}

const TRevisionChecklistForm::TQuestionControls& TRevisionChecklistForm::Question(int32_t id) const {
  for (size_t i = 0; i < questions_.size(); ++i)
    if (layout_.Questions[i].ID == id) return questions_[i];
  throw std::out_of_range("no question " + std::to_string(id));
}

void TRevisionChecklistForm::FormShow() {
  showing_ = true;
  struct Done {
    // The destructor lowers the flag on each way out, also on the early returns after a failed
    // load; otherwise edtRevisionExit would stay silent for good.
    bool& flag;
    ~Done() { flag = false; }
  } done{showing_};

  if (layout_.CentreOnMainWindow && frmMain && frmMain != parentWidget())
    move(frmMain->frameGeometry().center() -
         QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));

  const QDate today = DateToQDate(Date());
  // Set for all questions, so one switched to "Nein" later offers today until a stored date
  // replaces it.
  for (const TQuestionControls& q : questions_) q.dtpRevision->setDate(today);

  // Answers to questions that cannot be read are no audit.
  std::map<int32_t, std::string> texts;
  if (!GetQuestions(texts)) {
    CloseAfterFailedLoad("Die Revision konnte nicht geladen werden.");
    return;
  }
  for (size_t i = 0; i < questions_.size(); ++i) {
    // A question without a catalogue text keeps its controls and shows an empty label.
    const auto text = texts.find(layout_.Questions[i].ID);
    questions_[i].lblRevision->setText(text == texts.end() ? QString()
                                                           : QString::fromStdString(text->second));
  }

  if (RevisionID != 0) {
    std::map<int32_t, TChecklistAnswer> answers;
    if (!LoadRevision(RevisionID, answers)) {
      CloseAfterFailedLoad("Die Revision konnte nicht geladen werden.");
      return;
    }
    // Goes by the layout, not by the loaded answers, so an answer whose ID the layout lacks is not
    // shown.
    for (size_t i = 0; i < questions_.size(); ++i) {
      const TQuestionControls& q = questions_[i];
      const auto answer = answers.find(layout_.Questions[i].ID);
      if (answer != answers.end() && answer->second.Answer) {
        q.rbRevisionYes->setChecked(true);
        continue;
      }
      // A question the stored audit lacks is open, as its printout shows it.
      q.rbRevisionNo->setChecked(true);
      if (answer == answers.end()) continue;
      q.edtRevision->setText(QString::fromStdString(answer->second.Comment));
      q.dtpRevision->setDate(DateToQDate(answer->second.NextExamination));
    }
  }
  // rbRevisionNoClick turns to the page of its question, so the first page is chosen again after
  // the filling.
  pcAURevision->setCurrentIndex(0);
  pcAURevision->setFocus();
}

void TRevisionChecklistForm::rbRevisionYesClick(size_t i) {
  const TQuestionControls& q = questions_.at(i);
  // Disabled before it is cleared: disabling a focused edit takes the focus away, and an exit
  // check set off by that must still find the text.
  q.edtRevision->setEnabled(false);
  q.edtRevision->clear();
  // The mouse's blank went with the clearing, so nothing is left for the mouse-leave handler to
  // remove.
  blankFromMouse_[i] = false;
  q.dtpRevision->setEnabled(false);
  q.lblMass->setEnabled(false);
}

void TRevisionChecklistForm::rbRevisionNoClick(size_t i) {
  const TQuestionControls& q = questions_.at(i);
  // Enabling comes before the focus change below, since a disabled edit does not accept the focus.
  q.edtRevision->setEnabled(true);
  q.dtpRevision->setEnabled(true);
  q.lblMass->setEnabled(true);
  pcAURevision->setCurrentIndex(layout_.Questions[i].Page);
  if (QApplication::focusWidget() == q.rbRevisionYes) {
    // An arrow key chooses "Nein" before it moves the focus onto it, so the
    // measure takes the focus after that.
    QTimer::singleShot(0, q.edtRevision, [edit = q.edtRevision] { edit->setFocus(); });
    return;
  }
  q.edtRevision->setFocus();
}

void TRevisionChecklistForm::edtRevisionExit(size_t i) {
  if (showing_ || !questions_.at(i).edtRevision->text().isEmpty()) return;
  MessageDlg("Bitte geben Sie eine Maßnahme ein.", mtInformation, mbOK);
  returnFocus(i);
}

void TRevisionChecklistForm::returnFocus(size_t i) {
  const int page = layout_.Questions[i].Page;
  TEdit* edit = questions_[i].edtRevision;
  // On the same page the focus can go back at once; no switch is under way.
  if (pcAURevision->currentIndex() == page) {
    edit->setFocus();
    return;
  }
  // Left by a change of page: the page control is still switching, so the
  // edit's page comes back once it is done.
  QTimer::singleShot(0, this, [this, page, edit] {
    pcAURevision->setCurrentIndex(page);
    edit->setFocus();
  });
}

// Works as a pair with rbRevisionYesMouseLeave. Entering turns "" into " " and sets the flag, so
// edtRevisionExit lets the focus go; leaving without a click turns it back into "". A click on
// "Ja" clears both itself.
void TRevisionChecklistForm::rbRevisionYesMouseEnter(size_t i) {
  TEdit* edit = questions_.at(i).edtRevision;
  // One blank lets the focus leave an empty measure for this radio button.
  if (!edit->text().isEmpty()) return;
  edit->setText(" ");
  blankFromMouse_[i] = true;
}

void TRevisionChecklistForm::rbRevisionYesMouseLeave(size_t i) {
  TEdit* edit = questions_.at(i).edtRevision;
  // Only the mouse's own blank goes; a measure the user typed stays.
  if (blankFromMouse_[i] && edit->text() == " ") edit->clear();
  // Lowered even when the text was changed meanwhile, so a later visit does not take out a blank
  // the user typed.
  blankFromMouse_[i] = false;
}

void TRevisionChecklistForm::btnOKClick() {
  // The focus is back in an empty measure: its exit check has just asked
  // for it (a click on OK leaves the edit, so does OK by its key).
  for (const TQuestionControls& q : questions_)
    if (QApplication::focusWidget() == q.edtRevision && q.edtRevision->isEnabled() &&
        q.edtRevision->text().isEmpty())
      return;
  // Built in layout order with one entry per question, since StoreRevision replaces the record's
  // answers with this list.
  std::vector<TChecklistAnswer> answers;
  for (size_t i = 0; i < questions_.size(); ++i) {
    const TQuestionControls& q = questions_[i];
    TChecklistAnswer answer;
    answer.QuestionID = layout_.Questions[i].ID;
    if (q.rbRevisionYes->isChecked()) {
      // Comment stays empty and NextExamination stays 0 for a "Ja", whatever date the disabled
      // picker still holds.
      answer.Answer = true;
    } else {
      answer.Comment = q.edtRevision->text().toStdString();
      answer.NextExamination = QDateToDate(q.dtpRevision->date());
    }
    answers.push_back(std::move(answer));
  }
  // After a failed save the window stays open with its entries, so the user can try again or
  // cancel.
  if (StoreRevision(answers)) close();
}

void TRevisionChecklistForm::FormKeyPress(char16_t& key) {
  // 27 is Esc. It takes the same way as a click on btnAbbrechen, so nothing is stored, and key is
  // zeroed to mark it as used.
  if (key == 27) {
    key = 0;
    btnAbbrechen->click();
  }
}
