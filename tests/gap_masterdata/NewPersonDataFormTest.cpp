/*
 * Drives the inspector dialog through its widgets and checks what reaches the database, which
 * message boxes appear and where the focus lands. Tests that need a modal result queue an action
 * on the responder, open the dialog and read the tables once it has closed; those about colours,
 * focus or role boxes build the form on the stack and end it with done. They share the fixture's
 * database, ConfigMap, the responder's record of boxes and forms, and a test date of 14 March
 * 2025. Configuration and rows must be in place before the dialog opens, because it reads them to
 * fill itself.
 */
#include "NewPersonDataForm.h"

#include "VUMONotifierForm.h"
#include "shell/ReminderTestSupport.h"

#include "DateConvert.h"
#include "GuiTypes.h"
#include "MasterDataTestSupport.h"
#include "Tvumoconfiguration.h"

#include <QTest>

#include <functional>
#include <set>

namespace {

// Reads the background role of the label's palette, which is where the red of an overdue repeat
// training shows up.
QColor LabelColor(QLabel* label) { return label->palette().color(QPalette::Window); }

// Person ID 0 opens the dialog for a new person, any other ID for a stored one. The result of Show
// is the modal result, so a test can tell mrOk from mrCancel after the dialog is gone.
class NewPersonDataForm : public MasterDataTest {
 protected:
  // Opens the dialog as the inspector list does; act works on it while open.
  int Show(int32_t personID, std::function<void(TfrmNewPersonDataForm&)> act, bool firstStart = false) {
    // The answer is queued before the modal call, which does not return until the dialog closes.
    // The static_cast checks nothing, so the next form to open has to be this dialog.
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmNewPersonDataForm&>(form)); });
    return ShowModalForm(
        frmNewPersonDataForm, [] { return new TfrmNewPersonDataForm(nullptr); },
        [&](TfrmNewPersonDataForm& form) {
          form.setFirstStartMode(firstStart);
          form.PersonID = personID;
        });
  }

  // The values are raw SQL in the column order below, so text needs its own quotes. Surname holds
  // the first name and Lastname the family name: 'Max', 'Muster' appears as Max in edtFirstName
  // and Muster in edtName.
  static int32_t AddPerson(const std::string& values) {
    TDBToolkit().Exec(
        "INSERT INTO Persons (Surname, Lastname, IdentString, AUResponsiblePerson, AUAssignedPerson, "
        "GAPAssignedPerson, IsDefault, Deleted) VALUES (" +
        values + ")");
    // Takes the highest ID as that of the row just inserted, so call it before anything else adds
    // a person.
    return std::stoi(Rows("SELECT max(ID) AS id FROM Persons")[0]["id"]);
  }
};

TEST_F(NewPersonDataForm, NewPersonIsStoredTrimmedWithRolesTrainingsAndDefault) {
  const int result = Show(0, [](TfrmNewPersonDataForm& f) {
    EXPECT_EQ(f.windowTitle(), "Personaldaten");
    EXPECT_EQ(f.size(), QSize(595, 594));
    EXPECT_TRUE(f.btnImportBackup->isHidden());
    EXPECT_TRUE(f.rbFachkraft->isChecked());
    // The default flag is open only to rbPerson; with rbFachkraft chosen, as on a new form, the
    // box stays disabled.
    EXPECT_FALSE(f.cbDefaultChecker->isEnabled());
    EXPECT_TRUE(f.dtpLetzteSchulungOtto->isHidden());
    // today 14 March 2025: repeat due 3/2028, planned 1 March 2028
    EXPECT_EQ(f.lblOtto->text(), "3/2028");
    EXPECT_EQ(f.dtpGeplanteSchulungOtto->date(), QDate(2028, 3, 1));

    // The blanks around the three texts are there to be trimmed: "  Mustermann " has to arrive in
    // the table as "Mustermann".
    QTest::keyClicks(f.edtName, "  Mustermann ");
    QTest::keyClicks(f.edtFirstName, " Max");
    QTest::keyClicks(f.edtIdentString, " MM01  ");
    f.rbPerson->setChecked(true);
    EXPECT_TRUE(f.cbDefaultChecker->isEnabled());
    f.cbDefaultChecker->setChecked(true);
    f.cbStellvertreter->setChecked(true);
    f.cbGAPBeauftragter->setChecked(true);
    f.cbOtto->setChecked(true);
    EXPECT_FALSE(f.dtpLetzteSchulungOtto->isHidden());
    EXPECT_FALSE(f.lblOtto->isHidden());
    f.dtpLetzteSchulungOtto->setDate(QDate(2024, 12, 5));
    // The change handler is called directly after the date is set. It adds three years and plans
    // the first of that month: 5 December 2024 gives the label 12/2027 and the plan 1 December
    // 2027.
    f.dtpLetzteSchulungOttoChange();
    EXPECT_EQ(f.lblOtto->text(), "12/2027");
    EXPECT_EQ(f.dtpGeplanteSchulungOtto->date(), QDate(2027, 12, 1));
    // Kraftrad is ticked with its dates left alone, so its row must carry the defaults: last
    // training today, 2025-03-14, and the plan 2028-03-01.
    f.cbKraftrad->setChecked(true);
    f.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_TRUE(BoxTexts().empty());
  // The global pointer must be null again after closing, or later code would reach a dialog that
  // no longer exists.
  EXPECT_EQ(frmNewPersonDataForm, nullptr);

  const TDBRowList persons = Rows("SELECT * FROM Persons");
  ASSERT_EQ(persons.size(), 1u);
  const auto& p = persons[0];
  EXPECT_EQ(p.at("Lastname"), "Mustermann");
  EXPECT_EQ(p.at("Surname"), "Max");
  EXPECT_EQ(p.at("IdentString"), "MM01");
  // The role codes: rbPerson is stored as 1 and rbFachkraft as 0 in AUResponsiblePerson. In the
  // two assignment columns 1 stands for the Beauftragter box, 2 for the Stellvertreter box and 0
  // for neither.
  EXPECT_EQ(p.at("AUResponsiblePerson"), "1");
  EXPECT_EQ(p.at("AUAssignedPerson"), "2");
  EXPECT_EQ(p.at("GAPAssignedPerson"), "1");
  EXPECT_EQ(p.at("IsDefault"), "1");
  EXPECT_EQ(p.at("Deleted"), "0");

  // The sort makes the indexes below dependable: permission 0 is Otto, permission 3 Kraftrad.
  // Unticked trainings get no row, hence exactly two.
  const TDBRowList perms = Rows("SELECT * FROM PersonsRelAUCheckPermissions WHERE PersonID = " + p.at("ID") +
                                " ORDER BY AUPermID");
  ASSERT_EQ(perms.size(), 2u);
  EXPECT_EQ(perms[0].at("AUPermID"), "0");
  EXPECT_EQ(perms[0].at("LastTraining"), "2024-12-05");
  EXPECT_EQ(perms[0].at("NextTraining"), "2027-12-01");
  EXPECT_EQ(perms[1].at("AUPermID"), "3");
  EXPECT_EQ(perms[1].at("LastTraining"), "2025-03-14");
  EXPECT_EQ(perms[1].at("NextTraining"), "2028-03-01");
}

// A last training typed as German users type it is stored so, the planned
// one follows the rule, and the keys reach no other row.
TEST_F(NewPersonDataForm, TrainingDatesAreStoredAsTyped) {
  // Pointers to members let one test body work on different widgets of the form; f.*row.check
  // picks the box on the dialog currently open.
  struct Row {
    const char* name;
    int permission;
    TCheckBox* TfrmNewPersonDataForm::*check;
    TDateTimePicker* TfrmNewPersonDataForm::*last;
    TCheckBox* TfrmNewPersonDataForm::*nextCheck;  // where Tab goes next
  };
  const Row rows[] = {
      {"Otto", 0, &TfrmNewPersonDataForm::cbOtto, &TfrmNewPersonDataForm::dtpLetzteSchulungOtto,
       &TfrmNewPersonDataForm::cbOtto},
      {"Diesel bis 7,5 t", 1, &TfrmNewPersonDataForm::cbDiesel7,
       &TfrmNewPersonDataForm::dtpLetzteSchulungDiesel7, &TfrmNewPersonDataForm::cbDiesel2},
  };
  for (const Row& row : rows) {
    for (const TDateTyping& typing : kDateTypings) {
      // Both tables are emptied for each pass, since a permission row left over from the pass
      // before would break the count of one below.
      Exec("DELETE FROM Persons; DELETE FROM PersonsRelAUCheckPermissions");
      const std::string name = std::string(row.name) + ", " + typing.name;
      Show(0, [&](TfrmNewPersonDataForm& f) {
        // A failing ASSERT inside the lambda leaves only the lambda, not the test; the checks
        // after Show still run.
        ASSERT_TRUE(ActivateAt(f, f.edtName));
        QTest::keyClicks(f.edtName, "Mustermann");
        QTest::keyClicks(f.edtFirstName, "Max");
        Click(f.*row.check);
        TypeDate(f.*row.last, typing);
        EXPECT_EQ(QApplication::focusWidget(), f.*row.nextCheck) << name;
        // The box reached by Tab may be ticked only if it is the row's own. For Otto that is
        // cbOtto itself, ticked by the click; for Diesel bis 7,5 t it is cbDiesel2, which must
        // still be clear, proving that no typed key toggled it.
        EXPECT_EQ((f.*row.nextCheck)->isChecked(), row.nextCheck == row.check) << name;
        f.btnOK->click();
      });
      // The second argument is the date the picker shows before typing starts, which for a new
      // person is today.
      const QDate typed = TypedDate(typing, QDate(2025, 3, 14));
      const TDBRowList perms = Rows("SELECT * FROM PersonsRelAUCheckPermissions");
      ASSERT_EQ(perms.size(), 1u) << name;
      EXPECT_EQ(perms[0].at("AUPermID"), std::to_string(row.permission)) << name;
      EXPECT_EQ(perms[0].at("LastTraining"), typed.toString("yyyy-MM-dd").toStdString()) << name;
      EXPECT_EQ(perms[0].at("NextTraining"),
                QDate(typed.year() + 3, typed.month(), 1).toString("yyyy-MM-dd").toStdString())
          << name;
      EXPECT_TRUE(BoxTexts().empty()) << name;
    }
  }
}

// A name with a character the database cannot hold: the character is
// refused where it is typed, the rest is stored, nothing as "?".
TEST_F(NewPersonDataForm, NameCharactersTheDatabaseCannotHoldAreRefused) {
  for (const TUnstorableText& text : kUnstorableTexts) {
    Exec("DELETE FROM Persons");
    // Without this the boxes of earlier texts would still be counted, and the comparison with
    // exactly one box would fail from the second text on.
    responder.Clear();
    Show(0, [&](TfrmNewPersonDataForm& f) {
      ASSERT_TRUE(ActivateAt(f, f.edtName));
      TypeText(f.edtName, QString::fromUtf8(text.text));
      QTest::keyClicks(f.edtFirstName, "Max");
      f.btnOK->click();
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{text.box}) << text.text;
    const TDBRowList persons = Rows("SELECT * FROM Persons");
    ASSERT_EQ(persons.size(), 1u) << text.text;
    // Only the refused character is missing; the rest of the name is saved and the dialog closes
    // normally.
    EXPECT_EQ(persons[0].at("Lastname"), text.kept) << text.text;
  }
}

TEST_F(NewPersonDataForm, NewPersonWithoutTrainingsHasNoPermissionRowsAndOnlyOneDefaultRemains) {
  // The seventh value makes Anna Alt the current default inspector. Saving Nina Neu with the tick
  // has to take the flag from her, as only one person may hold it.
  const int32_t old = AddPerson("'Anna', 'Alt', '', 1, 0, 0, 1, 0");
  Show(0, [](TfrmNewPersonDataForm& f) {
    f.edtName->setText("Neu");
    f.edtFirstName->setText("Nina");
    f.rbPerson->setChecked(true);
    f.cbDefaultChecker->setChecked(true);
    f.btnOK->click();
  });
  EXPECT_TRUE(Rows("SELECT * FROM PersonsRelAUCheckPermissions").empty());
  const TDBRowList defaults = Rows("SELECT ID, Lastname FROM Persons WHERE IsDefault = 1");
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_EQ(defaults[0].at("Lastname"), "Neu");
  EXPECT_NE(defaults[0].at("ID"), std::to_string(old));
}

TEST_F(NewPersonDataForm, StoredPersonIsShownAndSavedBack) {
  ConfigMap["GAPActivated"] = "0";
  // a specialist still flagged as default, two Otto rows and a hidden GAP row
  const int32_t id = AddPerson("'Max', 'Muster', 'MM', 0, 1, 2, 1, 0");
  // Permission 0 appears twice, and the 2022 row is both inserted last and dated latest.
  // Permission 4 is GAP, whose widgets are hidden while GAPActivated is "0".
  Exec("INSERT INTO PersonsRelAUCheckPermissions VALUES (" + std::to_string(id) +
       ", 0, '2020-01-10', '2023-01-01'), (" + std::to_string(id) + ", 4, '2023-06-01', '2026-06-01'), (" +
       std::to_string(id) + ", 0, '2022-05-17', '2025-05-01')");
  Show(id, [](TfrmNewPersonDataForm& f) {
    EXPECT_EQ(f.edtName->text(), "Muster");
    EXPECT_EQ(f.edtFirstName->text(), "Max");
    EXPECT_EQ(f.edtIdentString->text(), "MM");
    EXPECT_TRUE(f.rbFachkraft->isChecked());
    EXPECT_FALSE(f.cbDefaultChecker->isChecked()) << "a specialist is never shown as default";
    EXPECT_TRUE(f.cbBeauftragter->isChecked());
    EXPECT_TRUE(f.cbGAPStellvertreter->isChecked());
    EXPECT_TRUE(f.cbOtto->isChecked());
    EXPECT_EQ(f.dtpLetzteSchulungOtto->date(), QDate(2022, 5, 17)) << "the later row wins";
    EXPECT_EQ(f.dtpGeplanteSchulungOtto->date(), QDate(2025, 5, 1));
    EXPECT_EQ(f.lblOtto->text(), "5/2025");
    EXPECT_EQ(LabelColor(f.lblOtto), ColorToQColor(clBtnHighlight)) << "due in May, today is March";
    EXPECT_TRUE(f.cbGAP->isHidden());
    // The hidden box still carries the stored tick. Saving goes by the ticks, so without it the
    // GAP training would be lost for anyone editing the person with GAP switched off.
    EXPECT_TRUE(f.cbGAP->isChecked());
    EXPECT_TRUE(f.dtpLetzteSchulungGAP->isHidden());
    EXPECT_TRUE(f.gbPersonData3->isHidden());
    f.btnOK->click();
  });
  const auto p = Rows("SELECT * FROM Persons")[0];
  // The stored flag was 1, but a specialist cannot be default, so merely opening and saving clears
  // it.
  EXPECT_EQ(p.at("IsDefault"), "0");
  EXPECT_EQ(p.at("AUAssignedPerson"), "1");
  EXPECT_EQ(p.at("GAPAssignedPerson"), "2");
  const TDBRowList perms = Rows("SELECT * FROM PersonsRelAUCheckPermissions ORDER BY AUPermID");
  // Three rows became two: saving writes one row per ticked training, which folds the two Otto
  // rows into one and keeps the hidden GAP row.
  ASSERT_EQ(perms.size(), 2u);
  EXPECT_EQ(perms[0].at("LastTraining"), "2022-05-17");
  EXPECT_EQ(perms[1].at("AUPermID"), "4");
  EXPECT_EQ(perms[1].at("LastTraining"), "2023-06-01");
  EXPECT_EQ(perms[1].at("NextTraining"), "2026-06-01");
}

TEST_F(NewPersonDataForm, GapRowsShowWhenSwitchedOn) {
  ConfigMap["GAPActivated"] = "1";
  // The last value marks the person as deleted; the save at the end must not bring them back.
  const int32_t id = AddPerson("'Max', 'Muster', '', 1, 0, 0, 0, 1");
  Exec("INSERT INTO PersonsRelAUCheckPermissions VALUES (" + std::to_string(id) +
       ", 5, '2024-02-01', '2027-02-01')");
  Show(id, [](TfrmNewPersonDataForm& f) {
    EXPECT_FALSE(f.gbPersonData3->isHidden());
    EXPECT_FALSE(f.cbGAP->isHidden());
    // A date picker shows only when its training is both available and ticked. GAP has no row
    // here, while permission 5, GSP, does.
    EXPECT_TRUE(f.dtpLetzteSchulungGAP->isHidden()) << "GAP not ticked";
    EXPECT_FALSE(f.cbGSP->isHidden());
    EXPECT_FALSE(f.dtpLetzteSchulungGSP->isHidden());
    EXPECT_TRUE(f.rbPerson->isChecked());
    f.btnOK->click();
  });
  EXPECT_EQ(Rows("SELECT Deleted FROM Persons")[0].at("Deleted"), "1") << "a deleted person stays deleted";
}

TEST_F(NewPersonDataForm, RepeatTrainingTurnsRedOnlyAfterItsMonth) {
  struct Case {
    const char* name;
    int year, month, day;
    bool red;
  };
  // With a last training on 5 December 2024 the repeat is due in 12/2027. The last day of that
  // month is still fine and 1 January 2028 is not, although month 1 is smaller than 12, so the
  // year has to count as well. December 2026 has the same month but an earlier year.
  const Case cases[] = {
      {"due this month", 2027, 12, 31, false},
      {"month after", 2028, 1, 1, true},
      {"a year early", 2026, 12, 31, false},
  };
  for (const Case& c : cases) {
    // Today is set before the form is built, because the untouched pickers take their starting
    // date from it.
    SetToday(c.year, c.month, c.day);
    TfrmNewPersonDataForm form;
    form.show();
    form.dtpLetzteSchulungDiesel2->setDate(QDate(2024, 12, 5));
    form.dtpLetzteSchulungDiesel2Change();
    EXPECT_EQ(LabelColor(form.lblDiesel2), ColorToQColor(c.red ? clRed : clBtnHighlight)) << c.name;
    // Otto still has today as its last training, so its repeat lies three years ahead and must not
    // turn red along with the Diesel label.
    EXPECT_EQ(LabelColor(form.lblOtto), ColorToQColor(clBtnHighlight)) << c.name << ": last training today";
    form.done(mrCancel);
  }
}

// The dates are checked when the focus leaves a picker, so each step sets the focus, changes the
// date and moves on. The steps build on each other: the dates corrected in one are the starting
// point of the next.
TEST_F(NewPersonDataForm, LeavingTheTrainingDatesCorrectsThem) {
  TfrmNewPersonDataForm form;
  form.show();
  // Focus changes reach widgets only in an active window; without this the checks on leaving would
  // not run.
  Activate(form);
  // The Kraftrad pickers are hidden until the box is ticked, and a hidden widget cannot take the
  // focus.
  form.cbKraftrad->setChecked(true);

  // today passes; tomorrow is set back to today, and label and plan follow
  form.dtpLetzteSchulungKraftrad->setFocus();
  form.dtpLetzteSchulungKraftrad->setDate(QDate(2025, 3, 14));
  form.dtpGeplanteSchulungKraftrad->setFocus();
  EXPECT_TRUE(BoxTexts().empty());
  form.dtpLetzteSchulungKraftrad->setFocus();
  form.dtpLetzteSchulungKraftrad->setDate(QDate(2025, 3, 15));
  // A plan far off the rule shows that the correction recalculates it: with the last training back
  // at 14 March 2025 it must return to 1 March 2028 instead of staying in 2030.
  form.dtpGeplanteSchulungKraftrad->setDate(QDate(2030, 1, 1));
  form.edtName->setFocus();
  ASSERT_EQ(BoxTexts(),
            std::vector<std::string>{"Der Termin der letzten Schulung darf nicht in der Zukunft liegen."});
  EXPECT_EQ(form.dtpLetzteSchulungKraftrad->date(), QDate(2025, 3, 14));
  EXPECT_EQ(form.dtpGeplanteSchulungKraftrad->date(), QDate(2028, 3, 1));
  EXPECT_EQ(form.lblKraftrad->text(), "3/2028");
  // After a correction the focus returns to the picker concerned, although edtName was to receive
  // it, so the user sees which date was changed.
  EXPECT_EQ(QApplication::focusWidget(), form.dtpLetzteSchulungKraftrad);

  // the same day passes; a day before the last training becomes the day after it
  responder.Clear();
  form.dtpGeplanteSchulungKraftrad->setFocus();
  form.dtpGeplanteSchulungKraftrad->setDate(QDate(2025, 3, 14));
  form.edtName->setFocus();
  EXPECT_TRUE(BoxTexts().empty());
  form.dtpGeplanteSchulungKraftrad->setFocus();
  // The last training is 14 March 2025. The 14th was accepted as the plan just above, the 13th is
  // too early and becomes the 15th.
  form.dtpGeplanteSchulungKraftrad->setDate(QDate(2025, 3, 13));
  form.edtName->setFocus();
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{
                "Der Termin für die geplante Schulung darf nicht vor dem Termin der letzten Schulung "
                "liegen."});
  EXPECT_EQ(form.dtpGeplanteSchulungKraftrad->date(), QDate(2025, 3, 15));
  EXPECT_EQ(QApplication::focusWidget(), form.dtpGeplanteSchulungKraftrad);

  // a last training beyond the year 9996 keeps its planned date
  responder.Clear();
  // Three years on from 9997 is 10000, beyond the four-digit years a Qt date picker holds. The
  // label still shows the calculated month, but the plan stays at the 15 March 2025 left by the
  // step before.
  form.dtpLetzteSchulungKraftrad->setDate(QDate(9997, 1, 1));
  form.dtpLetzteSchulungKraftradChange();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Bitte geben Sie ein gültiges Datum ein."});
  EXPECT_EQ(form.dtpGeplanteSchulungKraftrad->date(), QDate(2025, 3, 15));
  EXPECT_EQ(form.lblKraftrad->text(), "1/10000");
  form.done(mrCancel);
}

// The boxes work in two independent pairs, and ticking one clears only its partner. Mouse and
// space bar are both tried, as either can toggle a check box.
TEST_F(NewPersonDataForm, RoleBoxesOfAPairExcludeEachOther) {
  TfrmNewPersonDataForm form;
  form.show();
  form.cbBeauftragter->setChecked(true);
  form.cbGAPBeauftragter->setChecked(true);
  QTest::mouseClick(form.cbStellvertreter, Qt::LeftButton);
  EXPECT_TRUE(form.cbStellvertreter->isChecked());
  EXPECT_FALSE(form.cbBeauftragter->isChecked());
  EXPECT_TRUE(form.cbGAPBeauftragter->isChecked()) << "the other pair is not touched";

  QTest::keyClick(form.cbGAPStellvertreter, Qt::Key_Space);
  EXPECT_TRUE(form.cbGAPStellvertreter->isChecked());
  EXPECT_FALSE(form.cbGAPBeauftragter->isChecked());

  // Clicking a ticked box clears it without ticking the partner, so a person may have neither role
  // of a pair.
  QTest::mouseClick(form.cbStellvertreter, Qt::LeftButton);  // both may be clear
  EXPECT_FALSE(form.cbStellvertreter->isChecked());
  EXPECT_FALSE(form.cbBeauftragter->isChecked());
  form.done(mrCancel);
}

// Keys that only move the focus or close never touch a role; tabbing through
// the whole dialog keeps both roles of both pairs for the save.
TEST_F(NewPersonDataForm, DialogKeysLeaveTheRolesAlone) {
  // Switched on so that the GAP role boxes are visible; Tab passes over hidden widgets.
  ConfigMap["GAPActivated"] = "1";
  const int result = Show(0, [](TfrmNewPersonDataForm& f) {
    QTest::keyClicks(f.edtName, "Muster");
    QTest::keyClicks(f.edtFirstName, "Max");
    f.cbBeauftragter->setChecked(true);
    f.cbGAPStellvertreter->setChecked(true);
    // Space is left out on purpose, being the key that does toggle a box. The keys go to the two
    // clear boxes as well, since ticking one of those would clear its partner.
    const Qt::Key keys[] = {Qt::Key_Tab,  Qt::Key_Backtab, Qt::Key_Up, Qt::Key_Down,
                            Qt::Key_Left, Qt::Key_Right,   Qt::Key_A,  Qt::Key_Shift};
    for (QCheckBox* box : {f.cbBeauftragter, f.cbStellvertreter, f.cbGAPBeauftragter, f.cbGAPStellvertreter})
      for (const Qt::Key key : keys) QTest::keyClick(box, key);
    EXPECT_TRUE(f.cbBeauftragter->isChecked());
    EXPECT_TRUE(f.cbGAPStellvertreter->isChecked());

    // Round the dialog with Tab and back with Shift+Tab, as a user does.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.edtName->setFocus();
    std::set<QWidget*> visited;
    // Forty steps each way are meant to be more than one round of the dialog. Every key goes to
    // the widget that has the focus at that moment, so the walk follows the real tab order.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab})
      for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        visited.insert(focus);
        QTest::keyClick(focus, key);
      }
    // Without this check the role checks below would also pass if Tab had never reached the two
    // ticked boxes.
    for (QWidget* box :
         {static_cast<QWidget*>(f.cbBeauftragter), static_cast<QWidget*>(f.cbGAPStellvertreter)})
      EXPECT_TRUE(visited.count(box)) << box->objectName().toStdString();
    EXPECT_TRUE(f.cbBeauftragter->isChecked());
    EXPECT_FALSE(f.cbStellvertreter->isChecked());
    EXPECT_TRUE(f.cbGAPStellvertreter->isChecked());
    f.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  const TDBRowList persons = Rows("SELECT AUAssignedPerson, GAPAssignedPerson FROM Persons");
  ASSERT_EQ(persons.size(), 1u);
  EXPECT_EQ(persons[0].at("AUAssignedPerson"), "1");
  EXPECT_EQ(persons[0].at("GAPAssignedPerson"), "2");
}

TEST_F(NewPersonDataForm, SpecialistLosesTheDefaultFlag) {
  TfrmNewPersonDataForm form;
  form.show();
  // rbPerson comes first because it is what enables the default box; going back to rbFachkraft
  // then has to clear the tick as well as disable the box.
  form.rbPerson->setChecked(true);
  form.cbDefaultChecker->setChecked(true);
  form.rbFachkraft->setChecked(true);
  EXPECT_FALSE(form.cbDefaultChecker->isChecked());
  EXPECT_FALSE(form.cbDefaultChecker->isEnabled());
  form.done(mrCancel);
}

TEST_F(NewPersonDataForm, MissingNamesAndCancelStoreNothing) {
  struct Case {
    const char* name;
    const char* lastname;
    const char* firstname;
  };
  // Three blanks count as no name, since names are trimmed before they are judged.
  const Case cases[] = {{"first name of blanks", "Muster", "   "}, {"no family name", "", "Max"}};
  for (const Case& c : cases) {
    responder.Clear();
    bool stillOpen = false;
    const int result = Show(0, [&](TfrmNewPersonDataForm& f) {
      f.edtName->setText(c.lastname);
      f.edtFirstName->setText(c.firstname);
      f.btnOK->click();
      // Read before Escape closes the dialog, and kept outside the lambda so that it can be
      // checked after Show returns.
      stillOpen = f.isVisible();
      EXPECT_EQ(f.edtName->text(), c.lastname);
      Activate(f);
      f.edtName->setFocus();
      QTest::keyClick(f.edtName, Qt::Key_Escape);
      EXPECT_FALSE(f.isVisible()) << "Escape is Abbrechen";
    });
    EXPECT_TRUE(stillOpen) << c.name;
    EXPECT_EQ(result, mrCancel) << c.name;
    // One box in all: OK complains once, and leaving with Escape asks nothing further.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Bitte Namen und Vornamen der Person eintragen."})
        << c.name;
  }
  EXPECT_TRUE(Rows("SELECT * FROM Persons").empty());
}

TEST_F(NewPersonDataForm, FailedSaveKeepsTheDialogOpenAndTheRetryUpdatesTheSameRow) {
  // With its table renamed, writing the permission row fails while Persons can still be written,
  // so the save breaks off partway.
  Exec("ALTER TABLE PersonsRelAUCheckPermissions RENAME TO Saved");
  const int result = Show(0, [&](TfrmNewPersonDataForm& f) {
    f.edtName->setText("Muster");
    f.edtFirstName->setText("Max");
    f.cbOtto->setChecked(true);
    f.btnOK->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Eintragen der Personendaten fehlgeschlagen."});
    EXPECT_EQ(responder.Boxes().back().kind, mtError);
    EXPECT_EQ(f.edtName->text(), "Muster");

    // The table gets its name back while the dialog is still open, so the second OK is a retry
    // from the same form object.
    Exec("ALTER TABLE Saved RENAME TO PersonsRelAUCheckPermissions");
    f.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(BoxTexts().size(), 1u);
  // Two attempts, one person: the first must not leave a row behind that the second adds to.
  EXPECT_EQ(Rows("SELECT * FROM Persons").size(), 1u);
  EXPECT_EQ(Rows("SELECT * FROM PersonsRelAUCheckPermissions").size(), 1u);
}

// A default inspector saved without the tick whose flag cannot be cleared:
// the save's box with its cause, the dialog open with what was typed, the
// flag kept; the next OK clears it.
TEST_F(NewPersonDataForm, FailedClearingOfTheDefaultKeepsTheDialogOpen) {
  const int32_t id = AddPerson("'Max', 'Muster', '', 1, 0, 0, 1, 0");
  // The clearing alone finds no room on the disk.
  Exec("CREATE TABLE Filler (Data blob)");
  // Fires only when an update turns IsDefault from 1 to 0, and then tries to store a million
  // bytes. Other changes to the person go through, so only the clearing fails. A TEMP trigger
  // belongs to its own connection, so the dialog has to save over the same one.
  Exec(
      "CREATE TEMP TRIGGER fill BEFORE UPDATE OF IsDefault ON main.Persons WHEN OLD.IsDefault = 1 AND "
      "NEW.IsDefault = 0 BEGIN INSERT INTO Filler VALUES (zeroblob(1000000)); END");
  // Freezes the database at its present number of pages, so the trigger's insert ends in SQLite's
  // "full" error. It has to come after the person and the Filler table are created, as those may
  // still need new pages.
  Exec("PRAGMA max_page_count = " + Rows("PRAGMA page_count").at(0).at("page_count"));
  const int result = Show(id, [&](TfrmNewPersonDataForm& f) {
    ASSERT_TRUE(f.cbDefaultChecker->isChecked());
    f.cbDefaultChecker->setChecked(false);
    f.edtIdentString->setText("MM");
    f.btnOK->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Aktualisierung der Personendaten fehlgeschlagen.\n"
                                                   "Der Datenträger der Datenbank ist voll."});
    EXPECT_EQ(responder.Boxes().back().kind, mtError);
    EXPECT_FALSE(f.cbDefaultChecker->isChecked());
    EXPECT_EQ(f.edtIdentString->text(), "MM");
    // The form shows the flag cleared while the table still has it; only a successful save may
    // bring the two together.
    EXPECT_EQ(Rows("SELECT IsDefault FROM Persons").at(0).at("IsDefault"), "1");

    // Dropping the trigger is enough, though the page limit remains: changing one flag and a short
    // text needs no new page.
    Exec("DROP TRIGGER fill");
    f.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(BoxTexts().size(), 1u);
  const TDBRowList persons = Rows("SELECT IdentString, IsDefault FROM Persons");
  ASSERT_EQ(persons.size(), 1u);
  EXPECT_EQ(persons[0].at("IdentString"), "MM");
  EXPECT_EQ(persons[0].at("IsDefault"), "0");
}

// An inspector gone meanwhile is not entered anew under an empty form.
TEST_F(NewPersonDataForm, UnknownPersonIDIsToldAndEntersNothing) {
  // No person has ID 77, as the table is empty. The action fills in valid names and presses OK,
  // which for ID 0 would store a new person; here it must leave no row.
  EXPECT_EQ(Show(77,
                 [](TfrmNewPersonDataForm& f) {
                   f.edtName->setText("Muster");
                   f.edtFirstName->setText("Max");
                   f.btnOK->click();
                 }),
            mrCancel);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Die Prüferdaten konnten nicht geladen werden."});
  EXPECT_TRUE(Rows("SELECT ID FROM Persons").empty());
}

// The reminders' training line opens the dialog on its inspector, as the
// program entry installs it; moving the planned training past the limit and
// saving settles the line.
TEST_F(NewPersonDataForm, TrainingReminderOpensTheInspectorAndGoesOnceTheTrainingIsMoved) {
  ConfigMap["GAPActivated"] = "0";
  // All reminders go off and only the training one comes back on, so the single line expected
  // below can come from nothing else.
  SwitchRemindersOff();
  ASSERT_TRUE(SetConfigValue("WarnTraining", "1"));
  ASSERT_TRUE(SetConfigValue("WarnTrainingDays", "30"));
  // A second person, who is the default and has the lower ID, shows that the dialog opens on the
  // inspector named in the line and not simply on the first or default one.
  AddPerson("'Anna', 'Alt', '', 0, 0, 0, 1, 0");
  const int32_t id = AddPerson("'Max', 'Muster', 'MM', 0, 0, 0, 0, 0");
  // The plan of 1 April 2025 is 18 days after today and so within the 30-day limit. The later move
  // to 1 September is well outside it.
  Exec("INSERT INTO PersonsRelAUCheckPermissions VALUES (" + std::to_string(id) +
       ", 0, '2022-04-01', '2025-04-01')");
  NotifierOpeners()[kNotifyTraining] = [](QWidget& owner, int32_t personId) {
    return ShowPersonDialog(&owner, personId);
  };
  // The openers outlive the test, so the destructor empties them on every way out, including the
  // early return of a failed ASSERT.
  struct ClearOpeners {
    ~ClearOpeners() { NotifierOpeners().clear(); }
  } clearOpeners;

  // Built only after settings, rows and opener are in place, because the list is already filled
  // once the constructor is done.
  TfrmVUMONotifier reminders;
  ASSERT_EQ(reminders.lbNotifications->count(), 1);
  EXPECT_EQ(reminders.lbNotifications->item(0)->text(),
            "Für Prüfer \"Muster, Max\" ist am 01.04.2025 eine OTTO Schulung geplant.");
  responder.AnswerForm([&reminders](QDialog& dialog) {
    auto& f = static_cast<TfrmNewPersonDataForm&>(dialog);
    EXPECT_EQ(f.parentWidget(), &reminders);
    EXPECT_EQ(f.edtName->text(), "Muster");
    EXPECT_EQ(f.dtpGeplanteSchulungOtto->date(), QDate(2025, 4, 1));
    f.dtpGeplanteSchulungOtto->setDate(QDate(2025, 9, 1));
    f.btnOK->click();
  });
  reminders.lbNotifications->setCurrentRow(0);
  // Returns only when the person dialog has closed, so the answer above must be queued first and
  // the results can be read right after.
  reminders.lbNotificationsDblClick();
  ASSERT_EQ(responder.Forms().size(), 1u);
  EXPECT_EQ(responder.Forms()[0].className, "TfrmNewPersonDataForm");
  EXPECT_EQ(responder.Forms()[0].result, mrOk);
  EXPECT_EQ(Rows("SELECT NextTraining FROM PersonsRelAUCheckPermissions")[0]["NextTraining"], "2025-09-01");
  // The same notifier object has dropped the line, so the list is read anew after the dialog ends
  // with OK.
  EXPECT_EQ(reminders.lbNotifications->count(), 0);
}

}  // namespace
