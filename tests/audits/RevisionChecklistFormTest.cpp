// The AU and the GAP/GSP checklists, each shown as its list opens it.
#include "RevisionChecklistForm.h"

#include "AuditTestSupport.h"
#include "Controls.h"
#include "DateConvert.h"
#include "MainForm.h"

#include <QEnterEvent>
#include <QTest>

#include <functional>

namespace {

// The base class depends on Kind, so inherited members must be reached through this->, here and in
// the typed tests.
template <class Kind>
class Checklist : public AuditTest<Kind> {
 protected:
  using Form = typename Kind::Checklist;

  // Shows the checklist on audit id as its list does; act works on it.
  int Show(int32_t id, std::function<void(Form&)> act) {
    // The answer has to be registered before the window opens, since ShowModalForm returns only
    // when the window is done. The cast is unchecked: the next dialog to appear must be the
    // checklist.
    this->responder.AnswerForm([act](QDialog& form) { act(static_cast<Form&>(form)); });
    // The last callback hands the audit's ID to the form; 0 stands for a new audit, which gets its
    // row only on saving.
    return ShowModalForm(
        Kind::Slot(), [] { return new Form(nullptr); }, [id](Form& form) { form.RevisionID = id; });
  }
  // 51 for AU and 31 for GAP/GSP. Neither lies on the first page, which the tests on page changes
  // rely on.
  static int LastQuestion() { return Kind::QuestionIDs().back(); }
  // Must agree with the literal "2025-03-14" that the tests expect in RevDate and LastChanged.
  static QDate TodayDate() { return QDate(2025, 3, 14); }
};

using Kinds = ::testing::Types<AUAudits, GAPAudits>;
TYPED_TEST_SUITE(Checklist, Kinds);

TYPED_TEST(Checklist, NewAuditOpensAtJaAndOKStoresEveryAnswerFulfilled) {
  using Form = typename TypeParam::Checklist;
  const std::vector<int> ids = TypeParam::QuestionIDs();
  // Taken out of the catalogue before the window opens. Question 12 must then show an empty text,
  // yet still be answered and stored like the others.
  this->Exec(std::string("DELETE FROM ") + TypeParam::questions + " WHERE ID = 12");
  this->Show(0, [&](Form& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), TypeParam::checklistCaption);
    EXPECT_EQ(f.size(), QSize(673, 444));
    EXPECT_EQ(f.pcAURevision->currentIndex(), 0);
    for (int id : ids) {
      const auto& q = f.Question(id);
      EXPECT_TRUE(q.rbRevisionYes->isChecked()) << id;
      EXPECT_FALSE(q.edtRevision->isEnabled()) << id;
      EXPECT_FALSE(q.dtpRevision->isEnabled()) << id;
      EXPECT_FALSE(q.lblMass->isEnabled()) << id;
      EXPECT_EQ(q.edtRevision->text(), "") << id;
      EXPECT_EQ(q.dtpRevision->date(), this->TodayDate()) << id;
      // One comparison checks both directions: the text is empty for question 12 and filled for
      // the rest.
      EXPECT_EQ(q.lblRevision->text().isEmpty(), id == 12) << id << ": a question missing from the catalogue";
    }
    EXPECT_EQ(f.Question(15).lblRevision->text(), "Liegen die Schulungsbescheinigungen vor?");
    EXPECT_EQ(f.Question(15).gbRevision->title(), "1.5");
    f.btnOK->click();
    EXPECT_FALSE(f.isVisible()) << "saved, the window closes";
  });
  EXPECT_TRUE(this->BoxTexts().empty());
  const TDBRowList audits = this->Audits();
  ASSERT_EQ(audits.size(), 1u);
  EXPECT_EQ(audits[0].at("RevDate"), "2025-03-14");
  EXPECT_EQ(audits[0].at("LastChanged"), "2025-03-14");
  const TDBRowList answers = this->Answers(std::stoi(audits[0].at("ID")));
  ASSERT_EQ(answers.size(), ids.size());
  // Rows and IDs are both ascending, so index i means the same question in each. The date picker
  // showed today, but a fulfilled answer is stored with 1899-12-30 and not with the picker's date.
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(answers[i], (AnsiStringHash{{"QuestionID", std::to_string(ids[i])},
                                          {"Answer", "1"},
                                          {"Comment", ""},
                                          {"NextExamination", "1899-12-30"}}));
}

TYPED_TEST(Checklist, StoredAuditShowsItsOpenPointsAndSavingReplacesTheAnswers) {
  using Form = typename TypeParam::Checklist;
  const int last = this->LastQuestion();
  auto stored = this->AllFulfilled();
  // Index 1 is question 12 in both kinds, as the IDs start with 11, 12. The AU audit is left with
  // 11 rows, the GAP/GSP audit with 7.
  stored.erase(stored.begin() + 1);  // question 12 lacks its row
  // The last entry is still the last question after the erase, so this turns it into the one
  // stored "Nein".
  stored.back() = {last, "0", "Siegel nachbuchen", "2025-06-15"};
  const int32_t id = this->AddAudit("2024-01-02", "2024-01-03", stored);

  this->Show(id, [&](Form& f) {
    EXPECT_EQ(f.pcAURevision->currentIndex(), 0) << "the first page, not the last \"Nein\"";
    const auto& open = f.Question(last);
    EXPECT_TRUE(open.rbRevisionNo->isChecked());
    EXPECT_TRUE(open.edtRevision->isEnabled());
    EXPECT_TRUE(open.dtpRevision->isEnabled());
    EXPECT_EQ(open.edtRevision->text(), "Siegel nachbuchen");
    EXPECT_EQ(open.dtpRevision->date(), QDate(2025, 6, 15));
    const auto& missing = f.Question(12);
    EXPECT_TRUE(missing.rbRevisionNo->isChecked()) << "an answer the audit lacks is open";
    EXPECT_EQ(missing.edtRevision->text(), "");
    EXPECT_TRUE(f.Question(11).rbRevisionYes->isChecked());

    missing.edtRevision->setText("Benennung nachholen");
    missing.dtpRevision->setDate(QDate(2025, 4, 1));
    // Back to "Ja" on a question with a stored measure and date: the save must drop both, as the
    // last check of this test shows.
    f.Question(last).rbRevisionYes->setChecked(true);
    f.btnOK->click();
  });
  EXPECT_TRUE(this->BoxTexts().empty());
  const TDBRowList audits = this->Audits();
  ASSERT_EQ(audits.size(), 1u);
  // The audit date stays as stored, and only the date of the last change moves to today.
  EXPECT_EQ(audits[0].at("RevDate"), "2024-01-02");
  EXPECT_EQ(audits[0].at("LastChanged"), "2025-03-14");
  const TDBRowList answers = this->Answers(id);
  // Old rows are replaced and the missing one is added: 11 rows become 12 for AU, 7 become 8 for
  // GAP/GSP. Rows added on top of the old ones would give 23 or 15.
  ASSERT_EQ(answers.size(), TypeParam::QuestionIDs().size());
  EXPECT_EQ(answers[1], (AnsiStringHash{{"QuestionID", "12"},
                                        {"Answer", "0"},
                                        {"Comment", "Benennung nachholen"},
                                        {"NextExamination", "2025-04-01"}}));
  EXPECT_EQ(answers.back(), (AnsiStringHash{{"QuestionID", std::to_string(last)},
                                            {"Answer", "1"},
                                            {"Comment", ""},
                                            {"NextExamination", "1899-12-30"}}));
}

TYPED_TEST(Checklist, AuditDeletedMeanwhileIsSavedAsANewOne) {
  using Form = typename TypeParam::Checklist;
  const int32_t id = this->AddAudit("2024-01-02", "2024-01-03", this->AllFulfilled());
  this->Show(id, [&](Form& f) {
    // Empties the tables while the checklist still holds the old ID, so OK finds no audit to
    // update.
    this->ClearAudits();
    f.btnOK->click();
  });
  const TDBRowList audits = this->Audits();
  ASSERT_EQ(audits.size(), 1u);
  // Today's date and not 2024-01-02 shows that a new audit was created instead of the old one
  // being restored.
  EXPECT_EQ(audits[0].at("RevDate"), "2025-03-14");
  EXPECT_EQ(this->Answers(std::stoi(audits[0].at("ID"))).size(), TypeParam::QuestionIDs().size());
}

TYPED_TEST(Checklist, NeinAsksForAMeasureBeforeTheFocusLeaves) {
  using Form = typename TypeParam::Checklist;
  const int last = this->LastQuestion();
  this->Show(0, [&](Form& f) {
    // QApplication::focusWidget reports a widget only while its window is active, so tests that
    // check the focus activate the form first.
    Activate(f);
    const auto& q = f.Question(last);
    const int page = f.Layout().Questions.back().Page;
    // On page 0, where the form opens, the page checks below would pass without any change of
    // page.
    ASSERT_NE(page, 0);
    // Choosing "Nein" does three things at once: it turns to the question's page, enables the
    // measure and puts the focus there.
    q.rbRevisionNo->setChecked(true);
    EXPECT_EQ(f.pcAURevision->currentIndex(), page) << "the question's page";
    EXPECT_EQ(QApplication::focusWidget(), q.edtRevision);
    EXPECT_TRUE(q.lblMass->isEnabled());

    // Moving on to the date is already leaving the measure, so the empty field asks and takes the
    // focus back.
    q.dtpRevision->setFocus();
    EXPECT_EQ(this->BoxTexts(), std::vector<std::string>{"Bitte geben Sie eine Maßnahme ein."});
    EXPECT_EQ(this->responder.Boxes().back().kind, mtInformation);
    EXPECT_EQ(QApplication::focusWidget(), q.edtRevision) << "the focus comes back";

    f.pcAURevision->setCurrentIndex(0);  // a change of page is refused alike
    // Lets pending events run, so that the refused page change and the returning focus have
    // settled before they are checked.
    QApplication::processEvents();
    // BoxTexts collects over the whole test: one box from the date picker, a second from the page
    // change.
    EXPECT_EQ(this->BoxTexts().size(), 2u);
    EXPECT_EQ(f.pcAURevision->currentIndex(), page);
    EXPECT_EQ(QApplication::focusWidget(), q.edtRevision);

    // The check is for an empty text and does not trim, so a single blank lets the focus go and
    // the count stays at 2. The mouse handling of "Ja" builds on this.
    q.edtRevision->setText(" ");
    q.dtpRevision->setFocus();
    EXPECT_EQ(this->BoxTexts().size(), 2u) << "one blank is a measure";
    EXPECT_EQ(QApplication::focusWidget(), q.dtpRevision);

    q.rbRevisionYes->setChecked(true);
    EXPECT_EQ(q.edtRevision->text(), "") << "\"Ja\" empties the measure";
    EXPECT_FALSE(q.edtRevision->isEnabled());
    EXPECT_FALSE(q.dtpRevision->isEnabled());
  });
}

// OK by its key (Alt+O) and by the mouse ask alike for the measure of a
// "Nein" being typed, and store it once it is there.
TYPED_TEST(Checklist, OKByKeyOrMouseAsksAlikeForTheMeasure) {
  using Form = typename TypeParam::Checklist;
  // Both ways run through the same checks. The lambdas capture nothing, which lets them convert to
  // the plain function pointer.
  const struct {
    const char* name;
    void (*press)(Form&);
  } ways[] = {
      {"Alt+O",
       [](Form&) {
         // Sent to the widget that has the focus, the measure field, and not to the button,
         // because that is where a user's key press arrives.
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
         QTest::qWait(250);  // the button's pressed look, then its click
       }},
      {"mouse", [](Form& f) { QTest::mouseClick(f.btnOK, Qt::LeftButton); }},
  };
  for (const auto& way : ways) {
    // Each way starts with empty tables and no recorded boxes; otherwise the exact counts below
    // would include the round before.
    this->ClearAudits();
    this->responder.Clear();
    this->Show(0, [&](Form& f) {
      Activate(f);
      const auto& q = f.Question(11);
      q.rbRevisionNo->setChecked(true);
      ASSERT_EQ(QApplication::focusWidget(), q.edtRevision) << way.name;
      // The first press meets an empty measure: one box, the window stays and the focus returns to
      // the field. After typing, the same press saves and closes.
      way.press(f);
      EXPECT_EQ(this->BoxTexts(), std::vector<std::string>{"Bitte geben Sie eine Maßnahme ein."}) << way.name;
      EXPECT_TRUE(f.isVisible()) << way.name;
      EXPECT_EQ(QApplication::focusWidget(), q.edtRevision) << way.name;
      QTest::keyClicks(q.edtRevision, "Schulung planen");
      way.press(f);
      EXPECT_FALSE(f.isVisible()) << way.name;
    });
    // Still one box, so the second press did not ask again.
    EXPECT_EQ(this->BoxTexts().size(), 1u) << way.name;
    const TDBRowList audits = this->Audits();
    ASSERT_EQ(audits.size(), 1u) << way.name;
    const TDBRowList answers = this->Answers(std::stoi(audits[0].at("ID")));
    ASSERT_FALSE(answers.empty()) << way.name;
    // Row 0 is question 11, the lowest ID, which is the one answered "Nein" here.
    EXPECT_EQ(answers[0].at("Answer"), "0") << way.name;
    EXPECT_EQ(answers[0].at("Comment"), "Schulung planen") << way.name;
  }
}

TYPED_TEST(Checklist, ArrowDownFromJaChoosesNeinAndGoesOnToTheMeasure) {
  using Form = typename TypeParam::Checklist;
  this->Show(0, [&](Form& f) {
    Activate(f);
    const auto& q = f.Question(11);
    q.rbRevisionYes->setFocus();
    // The arrow key moves the choice within the radio buttons, so "Nein" is chosen by keyboard
    // alone and the focus has to go on to the measure as it does after a click.
    QTest::keyClick(q.rbRevisionYes, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(q.rbRevisionNo->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), q.edtRevision);
    // A box here would mean that the key's own focus change was taken for leaving the empty
    // measure.
    EXPECT_TRUE(this->BoxTexts().empty()) << "the measure was not left";
  });
}

// Clicking "Ja" takes the focus from the measure, which would ask if it were empty. While the
// mouse is over "Ja", the field therefore holds one blank, which counts as a measure, and gives it
// up when the mouse leaves.
TYPED_TEST(Checklist, TheMouseOnJaLendsAnEmptyMeasureABlankOnly) {
  using Form = typename TypeParam::Checklist;
  this->Show(0, [&](Form& f) {
    Activate(f);
    const auto& q = f.Question(11);
    // The events are sent straight to the button, so the result does not depend on where the real
    // pointer is.
    const auto enter = [&] {
      QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
      QApplication::sendEvent(q.rbRevisionYes, &event);
    };
    const auto leave = [&] {
      QEvent event(QEvent::Leave);
      QApplication::sendEvent(q.rbRevisionYes, &event);
    };
    q.rbRevisionNo->setChecked(true);
    enter();
    EXPECT_EQ(q.edtRevision->text(), " ");
    leave();
    EXPECT_EQ(q.edtRevision->text(), "") << "the blank goes again";

    q.edtRevision->setFocus();
    // With text in the field, entering must not add a blank and leaving must not clear anything.
    QTest::keyClicks(q.edtRevision, "x");
    enter();
    leave();
    EXPECT_EQ(q.edtRevision->text(), "x") << "a typed measure stays";

    // The case the blank exists for: the field is empty, the mouse enters, and the click moves the
    // focus away without a box.
    q.edtRevision->clear();
    enter();
    QTest::mouseClick(q.rbRevisionYes, Qt::LeftButton);
    EXPECT_TRUE(this->BoxTexts().empty()) << "leaving for \"Ja\" needs no measure";
    EXPECT_TRUE(q.rbRevisionYes->isChecked());
    EXPECT_EQ(q.edtRevision->text(), "");
    // By now "Ja" has emptied the field itself; leaving must cope with a blank that is already
    // gone.
    leave();
    EXPECT_EQ(q.edtRevision->text(), "");
  });
}

TYPED_TEST(Checklist, EscapeClosesUnsavedFromAnyControlAndEnterSavesNothing) {
  using Form = typename TypeParam::Checklist;
  // Each entry prepares the form and returns the widget to focus: the pages, an empty measure and
  // the OK button.
  const std::function<QWidget*(Form&)> controls[] = {
      [](Form& f) { return f.pcAURevision; },
      [](Form& f) {
        // "Nein" comes first because the measure is disabled under "Ja", and a disabled widget
        // cannot take the focus.
        f.Question(11).rbRevisionNo->setChecked(true);
        return f.Question(11).edtRevision;  // empty: leaving it would ask
      },
      [](Form& f) { return f.btnOK; },
  };
  for (const auto& control : controls) {
    this->responder.Clear();
    this->Show(0, [&](Form& f) {
      Activate(f);
      control(f)->setFocus();
      QWidget* focused = QApplication::focusWidget();  // the page control's is its tab bar
      // Return is tried on the other controls only; OK is the button meant to save.
      if (focused != f.btnOK) {
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible()) << "Enter saves nothing";
      }
      QTest::keyClick(focused, Qt::Key_Escape);
      EXPECT_FALSE(f.isVisible()) << focused->objectName().toStdString();
    });
    // Holds for the empty measure too: Escape closes the window without asking for it.
    EXPECT_TRUE(this->BoxTexts().empty());
    // Needs no clearing between rounds, as no round may store anything.
    EXPECT_TRUE(this->Audits().empty());
  }
}

TYPED_TEST(Checklist, FailedSaveShowsItsBoxKeepsTheWindowAndLeavesNoAuditWithoutAnswers) {
  using Form = typename TypeParam::Checklist;
  // Refuses rows in the answers table only, so the audit's own row can still be written. That
  // makes the test show whether a write already done is taken back when the answers fail.
  const std::string refuse = std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + TypeParam::answers +
                             " BEGIN SELECT RAISE(ABORT, 'no'); END";
  struct Case {
    const char* name;
    bool existing;
    const char* message;
  };
  const Case cases[] = {
      {"insert", false, "Anlegen der Revision fehlgeschlagen."},
      {"update", true, "Aktualisierung der Revision fehlgeschlagen."},
  };
  for (const Case& c : cases) {
    this->ClearAudits();
    this->responder.Clear();
    const int32_t id = c.existing ? this->AddAudit("2024-01-02", "2024-01-03", this->AllFulfilled()) : 0;
    // Empty for "insert"; for "update" it is one row still saying 2024-01-03, so a changed
    // LastChanged would show up as a difference.
    const TDBRowList before = this->Audits();
    // Must come after AddAudit, whose own answers the trigger would refuse as well.
    this->Exec(refuse);
    this->Show(id, [&](Form& f) {
      f.Question(11).rbRevisionNo->setChecked(true);
      f.Question(11).edtRevision->setText("Benennung");
      f.btnOK->click();
      EXPECT_TRUE(f.isVisible()) << c.name;
      EXPECT_EQ(this->BoxTexts(), std::vector<std::string>{c.message}) << c.name;
      EXPECT_EQ(this->responder.Boxes().back().kind, mtError) << c.name;
      EXPECT_EQ(this->Audits(), before) << c.name << ": nothing written";

      // Dropped inside the open window so that the second click can succeed, and so that the next
      // round can add its audit and create a trigger of the same name.
      this->Exec("DROP TRIGGER refuse");
      f.btnOK->click();  // once more, now that it works
      EXPECT_FALSE(f.isVisible()) << c.name;
    });
    const TDBRowList audits = this->Audits();
    ASSERT_EQ(audits.size(), 1u) << c.name << ": one audit, not two";
    const TDBRowList answers = this->Answers(std::stoi(audits[0].at("ID")));
    ASSERT_EQ(answers.size(), TypeParam::QuestionIDs().size()) << c.name;
    // The measure typed before the failure is saved by the second click, so the failed attempt
    // left the form's input alone.
    EXPECT_EQ(answers[0].at("Comment"), "Benennung") << c.name;
  }
}

class GAPChecklist : public MasterDataTest {};

TEST_F(GAPChecklist, StandsCentredOnTheMainWindowNotOnItsOwner) {
  TfrmMain main;
  main.setGeometry(500, 300, 760, 610);
  // The global points to a local object, so it is set back to nullptr before the test ends;
  // otherwise later tests would see a dangling pointer.
  frmMain = &main;
  QWidget owner;
  owner.setGeometry(0, 0, 200, 100);
  responder.AnswerForm([&](QDialog& form) {
    // The main window's centre lies near (880, 605), the owner's near (100, 50), so the two cannot
    // be confused. Two pixels are allowed for rounding.
    EXPECT_LE((form.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
  });
  ShowModalForm(frmInterneGAPRevision, [&] { return new TfrmInterneGAPRevision(&owner); });
  frmMain = nullptr;
  // Without this count the test would pass even if the form never appeared and the check above
  // never ran.
  EXPECT_EQ(responder.Forms().size(), 1u);
}

}  // namespace
