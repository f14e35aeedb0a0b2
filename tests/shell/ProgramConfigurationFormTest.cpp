/*
 * Operates the configuration dialog against a test program folder and compares three places: its
 * controls, the ConfigMap in memory and the row in the database. Two tables link configuration
 * keys to controls by member pointer, so that the same loops serve filling, saving and defaults.
 * Show runs the dialog modally and lets the passed function act on it while it is open; StoredRow
 * then reads back what was saved. Answers to message boxes and folder pickers are queued in the
 * responder and have to be there before the step that raises the question, since that step waits
 * for the answer.
 */
#include "ProgramConfigurationForm.h"

#include "AppPaths.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "Tvumoconfiguration.h"
#include "Vumoentry.h"
#include "Vumoenvironment.h"
#include "platform/gui/WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

using Form = TfrmProgramConfiguration;

// Ties a key to its edit field. The member pointer is applied to whichever form a test has open,
// as in form.*c.edit. factoryDefault is also the text that an emptied number field is saved as.
struct TTextControl {
  const char* key;
  TEdit* Form::*edit;
  const char* factoryDefault;  // null for the folders
};
// The loops number the fields by counting along this table and skip the entries with a null
// default. A check has to skip the same entries as the loop that wrote the values, or its numbers
// shift.
const TTextControl kTextControls[] = {
    {"BackupDir", &Form::edtBackupDir, nullptr},
    {"TABFileDir", &Form::edtTABFileDir, nullptr},
    {"AutoBackupInterval", &Form::edtBackupInterval, "7"},
    {"BackupWarnInterval", &Form::edtBackupWarnInterval, "14"},
    {"WarnGlueBadgeInventoryValue", &Form::edtWarnGlueBadgeInventoryValue, "0"},
    {"WarnTrainingDays", &Form::edtWarnTrainingDays, "30"},
    {"WarnServiceDays", &Form::edtWarnServiceDays, "14"},
    {"WarnCalibrationDays", &Form::edtWarnCalibrationDays, "14"},
    {"WarnAUBadgeInventoryValue", &Form::edtWarnAUBadgeInventoryValue, "10"},
    {"WarnGAPBadgeInventoryValue", &Form::edtWarnGAPBadgeInventoryValue, "15"},
    {"WarnParticleBadgeInventoryValue", &Form::edtWarnParticleBadgeInventoryValue, "10"},
};

// Ties a key to a check box whose state is saved as "1" or "0".
struct TFlagControl {
  const char* key;
  TCheckBox* Form::*box;
};
// EnableGlueBadge and AUImport are left out, because they hold bit sets rather than a plain flag
// and have tests of their own.
const TFlagControl kFlagControls[] = {
    {"BackupWarn", &Form::chkBackupWarn},
    {"WarnGlueBadgeInventory", &Form::chkWarnGlueBadgeInventory},
    {"WarnTraining", &Form::chkWarnTraining},
    {"WarnService", &Form::chkWarnService},
    {"WarnCalibration", &Form::chkWarnCalibration},
    {"AutoBackup", &Form::chkAutoBackup},
    {"WarnAUBadgeInventory", &Form::chkWarnAUBadgeInventory},
    {"WarnGAPBadgeInventory", &Form::chkWarnGAPBadgeInventory},
    {"WarnParticleBadgeInventory", &Form::chkWarnParticleBadgeInventory},
    {"CheckForUpdates", &Form::chkCheckForUpdates},
    {"AlwaysAssignAUBadge", &Form::chkAlwaysAssignAUBadge},
    {"AutoStart", &Form::chkAutoStart},
    {"GAPActivated", &Form::cbGAPActivate},
    {"ignoreDuplicatedAUImport", &Form::cbxIgnoreDuplicateImport},
};

std::string Text(const TEdit* edit) { return edit->text().toStdString(); }

// A file that cannot be opened gives an empty string, so a check that searches for text in it
// fails instead of crashing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A program folder with the factory configuration loaded, its backup and
// import folders present, and a private autostart folder.
class ProgramConfiguration : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.LoadConfiguration();
    backupDir = folder.Dir() + "/Backups";
    importDir = folder.Dir() + "/ZQTAB";
    std::filesystem::create_directories(backupDir);
    std::filesystem::create_directories(importDir);
    // Both folders go only into ConfigMap, after the load that would overwrite them. The database
    // row takes them over when a test saves the dialog.
    ConfigMap["BackupDir"] = backupDir;
    ConfigMap["TABFileDir"] = importDir;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because the pointer from getenv may no longer hold the old value after
    // setenv. An unset variable is kept apart from an empty one.
    savedConfigHome = config ? std::optional<std::string>(config) : std::nullopt;
    // Sends the autostart entry into the test folder, so that saving with the box ticked leaves
    // the user's own autostart folder alone.
    setenv("XDG_CONFIG_HOME", (folder.Dir() + "/config").c_str(), 1);
    std::filesystem::create_directories(folder.Dir() + "/config/autostart");
  }
  void TearDown() override {
    // Setting an empty string would not undo the change for a variable that did not exist before,
    // so it is removed in that case.
    if (savedConfigHome)
      setenv("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  std::string AutostartEntry() const { return folder.Dir() + "/config/autostart/VUMO.desktop"; }

  // Shows the dialog; act works on it while it is open.
  int Show(std::function<void(Form&)> act) {
    // Queued before the dialog opens, because ShowModalForm comes back only after the dialog has
    // closed. The cast relies on the answered dialog being this form.
    responder.AnswerForm([act](QDialog& dialog) { act(static_cast<Form&>(dialog)); });
    return ShowModalForm(frmProgramConfiguration, [] { return new Form(nullptr); });
  }
  // The configuration row as stored in the database.
  AnsiStringHash StoredRow() {
    // LoadConfiguration overwrites ConfigMap, so the map is put aside and restored afterwards. A
    // test can therefore look at the database without losing its values in memory.
    const AnsiStringHash before = ConfigMap;
    // A failed load is reported without leaving the method, so ConfigMap is restored in that case
    // too.
    EXPECT_TRUE(LoadConfiguration());
    AnsiStringHash row = ConfigMap;
    ConfigMap = before;
    return row;
  }

  TestProgramFolder folder;
  TDialogResponder responder;
  std::string backupDir;
  std::string importDir;
  // Holds no value if the variable was unset before the test.
  std::optional<std::string> savedConfigHome;
};

TEST_F(ProgramConfiguration, FillsEveryControlFromTheConfigurationMap) {
  std::map<std::string, std::string> texts;
  int n = 100;
  for (const TTextControl& c : kTextControls) {
    // Gives the nine number fields 101 to 109. Distinct values expose two fields that were
    // swapped, which equal ones would hide.
    if (c.factoryDefault) ConfigMap[c.key] = std::to_string(++n);
    texts[c.key] = ConfigMap[c.key];
  }
  // Has to come after the loop, whose ConfigMap[c.key] would create the key again. A missing key
  // must show as an empty field.
  ConfigMap.erase("WarnServiceDays");
  texts["WarnServiceDays"] = "";
  std::map<std::string, bool> ticked;
  const char* const flagTexts[] = {"1", "0", "2"};
  int i = 0;
  for (const TFlagControl& c : kFlagControls) {
    ConfigMap[c.key] = flagTexts[i % 3];
    // The increment stands here, in the second use of i, so that value and expectation belong to
    // the same flag: index 0 gets "1", index 1 "0", index 2 "2", index 3 "1" again.
    ticked[c.key] = i++ % 3 == 0;  // exactly "1" ticks; "2" shows a cleared box
  }

  Form form;
  for (const TTextControl& c : kTextControls) EXPECT_EQ(Text(form.*c.edit), texts[c.key]) << c.key;
  for (const TFlagControl& c : kFlagControls) EXPECT_EQ((form.*c.box)->isChecked(), ticked[c.key]) << c.key;
  // Reading the map with the index operator would add the missing key. The count shows that the
  // form does not do that.
  EXPECT_EQ(ConfigMap.count("WarnServiceDays"), 0u) << "filling leaves ConfigMap alone";
  EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(ProgramConfiguration, BitSetsDriveTheirBoxes) {
  struct Case {
    const char* glue;
    bool particle, au;
  };
  // Bit 0 belongs to the particle box and bit 1 to the AU box, so "2" ticks AU alone and "3",
  // being 1 + 2, ticks both.
  for (const Case& c :
       {Case{"0", false, false}, Case{"1", true, false}, Case{"2", false, true}, Case{"3", true, true}}) {
    SCOPED_TRACE(c.glue);
    ConfigMap["EnableGlueBadge"] = c.glue;
    // The form is built after the map has been changed, because the constructor fills the
    // controls; the dialog need not be shown for that.
    Form form;
    EXPECT_EQ(form.chkEnableGlueBadgeParticle->isChecked(), c.particle);
    EXPECT_EQ(form.chkEnableGlueBadgeAU->isChecked(), c.au);
  }
  // Here only bit 0 counts: "2" leaves the import off although it is not zero, and "3" turns it
  // on. The folder field is enabled together with the box.
  for (const auto& [import, on] : {std::pair{"0", false}, {"1", true}, {"2", false}, {"3", true}}) {
    SCOPED_TRACE(import);
    ConfigMap["AUImport"] = import;
    Form form;
    EXPECT_EQ(form.chkTABImport->isChecked(), on);
    EXPECT_EQ(form.edtTABFileDir->isEnabled(), on);
  }
  EXPECT_TRUE(responder.Boxes().empty()) << "no glue-seal question while filling";
}

TEST_F(ProgramConfiguration, SavesEveryKeyBackAndKeepsTheOthers) {
  // Sets bit 1 as well, for which the dialog has no box. Saving is expected to drop it and write
  // "1".
  ConfigMap["AUImport"] = "3";
  const std::string dbVersion = ConfigMap["DBVersion"];
  const std::string lastBackup = ConfigMap["LastBackupDate"];
  // A key without a control in this dialog, stored beforehand to show that saving does not lose
  // it.
  ASSERT_TRUE(SetConfigValue("WindowHideState", "1"));
  std::map<std::string, bool> flags;
  std::string newBackupDir = backupDir + "/neu";
  // The folder must exist for BackupDirAccessible to be true after the save.
  std::filesystem::create_directories(newBackupDir);

  const int result = Show([&](Form& form) {
    form.edtBackupDir->setText(QString::fromStdString(newBackupDir));
    // The fields get 201 to 209, which fit their limit of three characters. The check further down
    // starts from 200 again and counts in the same order.
    int n = 200;
    for (const TTextControl& c : kTextControls)
      if (c.factoryDefault) (form.*c.edit)->setText(QString::number(++n));
    for (const TFlagControl& c : kFlagControls) {
      (form.*c.box)->setChecked(!(form.*c.box)->isChecked());
      // Reads the box back after flipping it, so the expectation is the state the form really has,
      // which differs from the one it was filled with.
      flags[c.key] = (form.*c.box)->isChecked();
    }
    form.chkEnableGlueBadgeParticle->setChecked(false);
    // setChecked raises the question before it returns, so the answer must already be waiting.
    responder.Answer(mrYes);  // the glue-seal question
    form.chkEnableGlueBadgeAU->setChecked(true);
    form.btnSpeichern->click();
    EXPECT_FALSE(form.isVisible()) << "a successful save closes the dialog";
  });
  // The dialog returns mrCancel after a successful save as well, so the result does not tell a
  // caller whether anything was saved.
  EXPECT_EQ(result, mrCancel);
  ASSERT_FALSE(responder.Boxes().empty());
  // The last box holds the findings of the environment check, which misses an inspector in the
  // factory database. The confirmation is therefore the one before it.
  EXPECT_EQ(responder.Boxes()[responder.Boxes().size() - 2].text,
            "Die VUMO Konfiguration wurde aktualisiert.");

  // Runs the same checks on the map in memory and on the database row, which must agree after a
  // save.
  for (const AnsiStringHash& row : {ConfigMap, StoredRow()}) {
    EXPECT_EQ(row.at("BackupDir"), newBackupDir);
    EXPECT_EQ(row.at("TABFileDir"), importDir);
    int n = 200;
    for (const TTextControl& c : kTextControls) {
      if (c.factoryDefault) {
        EXPECT_EQ(row.at(c.key), std::to_string(++n)) << c.key;
      }
    }
    for (const TFlagControl& c : kFlagControls) EXPECT_EQ(row.at(c.key), flags[c.key] ? "1" : "0") << c.key;
    // The particle box was cleared and the AU box ticked, which leaves bit 1 alone.
    EXPECT_EQ(row.at("EnableGlueBadge"), "2");
    EXPECT_EQ(row.at("AUImport"), "1") << "only the import bit is written";
    EXPECT_EQ(row.at("DBVersion"), dbVersion);
    EXPECT_EQ(row.at("LastBackupDate"), lastBackup);
    EXPECT_EQ(row.at("WindowHideState"), "1");
  }
  EXPECT_TRUE(BackupDirAccessible) << "the environment flags describe the new folders";
}

TEST_F(ProgramConfiguration, SavingRunsTheEnvironmentCheckAndShowsItsFindings) {
  const std::string missing = folder.Dir() + "/gibt-es-nicht";
  Show([&](Form& form) {
    form.edtBackupDir->setText(QString::fromStdString(missing));
    form.btnSpeichern->click();
  });
  EXPECT_FALSE(BackupDirAccessible);
  // The confirmation comes first and the findings second; the missing folder does not prevent the
  // save.
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_EQ(responder.Boxes()[0].text, "Die VUMO Konfiguration wurde aktualisiert.");
  const TDialogResponder::TShownBox& findings = responder.Boxes()[1];
  EXPECT_EQ(findings.kind, mtError);
  // The factory database holds no inspector yet.
  EXPECT_EQ(findings.text, EnvironmentProblemsText(kEnvBackupDirMissing | kEnvNoInspector));
  // The literal sentence is checked in addition, because the comparison above uses the same
  // function as the program and would not notice a wrong text in it.
  EXPECT_NE(findings.text.find("\n- Auf das Standard Backupverzeichnis kann nicht zugegriffen werden."),
            std::string::npos);
  EXPECT_EQ(StoredRow().at("BackupDir"), missing) << "a missing folder is still saved";

  // Without this the boxes of the first save would stay in the list and the indexes below would
  // point at them.
  responder.Clear();
  Show([&](Form& form) {
    form.edtBackupDir->setText(QString::fromStdString(backupDir));
    form.btnSpeichern->click();
  });
  EXPECT_TRUE(BackupDirAccessible);
  ASSERT_EQ(responder.Boxes().size(), 2u);
  // With the folder back in place one finding is left, which shows that the flags are worked out
  // anew at each save.
  EXPECT_EQ(responder.Boxes()[1].text, EnvironmentProblemsText(kEnvNoInspector));
}

TEST_F(ProgramConfiguration, GlueSealBitsAreStoredAsOneNumber) {
  // The particle box is worth 1 and the AU box 2, and the sum is stored as text.
  for (const auto& [particle, au, stored] :
       {std::tuple{false, false, "0"}, {true, false, "1"}, {false, true, "2"}, {true, true, "3"}}) {
    SCOPED_TRACE(stored);
    // The names from the structured binding are captured as copies with an initializer, since
    // C++17 does not allow a lambda to capture them directly.
    Show([&, particle = particle, au = au](Form& form) {
      // The round for "2" leaves the AU box ticked in the stored value. Ticking it again in the
      // next round would change nothing and raise no question, so it is cleared first.
      form.chkEnableGlueBadgeAU->setChecked(false);
      form.chkEnableGlueBadgeParticle->setChecked(particle);
      // Queued only when the question will come; otherwise the answer would be left over for a
      // later box.
      if (au) responder.Answer(mrYes);
      form.chkEnableGlueBadgeAU->setChecked(au);
      form.btnSpeichern->click();
    });
    EXPECT_EQ(StoredRow().at("EnableGlueBadge"), stored);
  }
}

TEST_F(ProgramConfiguration, NumberFieldsTakeDigitsOnlyAlsoWhenPasted) {
  Form form;
  form.show();
  TEdit* edit = form.edtWarnTrainingDays;
  ASSERT_TRUE(ActivateAt(form, edit));
  edit->clear();
  QTest::keyClicks(edit, "1a-2");
  EXPECT_EQ(Text(edit), "12");
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(Text(edit), "1");
  // The field holds "1" at this point, so "2" and "3" fit and the "4" is dropped.
  QTest::keyClicks(edit, "234");
  EXPECT_EQ(Text(edit), "123") << "three characters at most";

  // Typing drops single characters, but a paste with a non-digit is refused whole: "4x" does not
  // become "4", and " 5" is not trimmed.
  for (const auto& [pasted, after] : {std::pair{"4x", ""}, {" 5", ""}, {"-1", ""}, {"42", "42"}}) {
    SCOPED_TRACE(pasted);
    edit->clear();
    QGuiApplication::clipboard()->setText(pasted);
    edit->paste();
    EXPECT_EQ(Text(edit), after);
  }
}

TEST_F(ProgramConfiguration, EmptiedNumberFieldsAreSavedAsTheirFactoryDefault) {
  Show([](Form& form) {
    for (const TTextControl& c : kTextControls)
      if (c.factoryDefault) (form.*c.edit)->clear();
    form.btnSpeichern->click();
  });
  const AnsiStringHash row = StoredRow();
  for (const TTextControl& c : kTextControls) {
    if (c.factoryDefault) {
      EXPECT_EQ(row.at(c.key), c.factoryDefault) << c.key;
    }
  }
  EXPECT_EQ(row.at("BackupDir"), backupDir) << "the folders are saved as typed";
}

TEST_F(ProgramConfiguration, FolderCheckMarksAMissingFolderAndAsksToCorrect) {
  const std::string missing = folder.Dir() + "/gibt-es-nicht";
  Form form;
  form.show();
  // The check runs when the field loses the focus, so the field must really have it first.
  ASSERT_TRUE(ActivateAt(form, form.edtBackupDir));
  // Taken before any check has run, as the colour that a corrected field must return to.
  const QColor normal = form.edtBackupDir->palette().color(QPalette::Base);

  form.edtBackupDir->setText(QString::fromStdString(missing));
  responder.Answer(mrYes);
  // Moving the focus away sets off the folder check, and the queued Yes is used up before this
  // call returns.
  form.edtBackupInterval->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtConfirmation);
  EXPECT_EQ(responder.Boxes()[0].buttons, mbYesNo);
  EXPECT_EQ(responder.Boxes()[0].text,
            "Auf das Verzeichnis \"" + missing + "\" kann nicht zugegriffen werden! Korrigieren?");
  EXPECT_EQ(QApplication::focusWidget(), form.edtBackupDir) << "Yes goes back into the field";
  EXPECT_EQ(form.edtBackupDir->palette().color(QPalette::Base), normal);

  // The text is still the missing folder, so leaving the field asks again. No lets the focus move
  // on and paints the field red instead.
  responder.Answer(mrNo);
  form.edtBackupInterval->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(QApplication::focusWidget(), form.edtBackupInterval);
  EXPECT_EQ(form.edtBackupDir->palette().color(QPalette::Base), QColor(Qt::red));

  form.edtBackupDir->setFocus(Qt::TabFocusReason);
  // A correct path removes the red only once the field is left again, since that is when the check
  // runs.
  form.edtBackupDir->setText(QString::fromStdString(backupDir));
  form.edtBackupInterval->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(responder.Boxes().size(), 2u) << "an existing folder asks nothing";
  EXPECT_EQ(form.edtBackupDir->palette().color(QPalette::Base), normal);

  form.edtTABFileDir->setFocus(Qt::TabFocusReason);
  // An empty path is treated like a folder that cannot be reached and asks too, with nothing
  // between the quotation marks.
  form.edtTABFileDir->clear();
  form.edtBackupInterval->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(responder.Boxes().size(), 3u);
  EXPECT_EQ(responder.Boxes()[2].text,
            "Auf das Verzeichnis \"\" kann nicht zugegriffen werden! Korrigieren?");
}

TEST_F(ProgramConfiguration, FolderPickersFillTheirFields) {
  Form form;
  // This folder need not exist: the picker's result goes straight into the field, and the check on
  // leaving the field does not run.
  responder.AnswerFolder("/srv/backup");
  form.sbtnSelectBackupDir->click();
  responder.CancelFolder();
  form.sbtnSelectTABFileDir->click();
  ASSERT_EQ(responder.Folders().size(), 2u);
  EXPECT_EQ(responder.Folders()[0].title, "Standard Backup Verzeichnis auswählen...");
  // The picker opens at the path that the field shows at that moment.
  EXPECT_EQ(responder.Folders()[0].startPath, backupDir);
  EXPECT_EQ(responder.Folders()[1].title, "TAB Importverzeichnis für AU Daten auswählen...");
  EXPECT_EQ(Text(form.edtBackupDir), "/srv/backup");
  EXPECT_EQ(Text(form.edtTABFileDir), importDir) << "a cancelled picker leaves the field";
  EXPECT_TRUE(responder.Boxes().empty()) << "no folder check after the picker";
}

// A folder whose path the database cannot hold is refused where it is
// chosen or typed; the stored folder stays, nothing is stored as "?".
TEST_F(ProgramConfiguration, FoldersTheDatabaseCannotNameAreRefused) {
  for (const TUnstorableText& text : kUnstorableTexts) {
    responder.Clear();
    Show([&](Form& form) {
      // Puts the unstorable characters behind an otherwise usable path, so the refusal is due to
      // them alone.
      responder.AnswerFolder(backupDir + "/Sicherung " + text.text);
      form.sbtnSelectBackupDir->click();
      EXPECT_EQ(Text(form.edtBackupDir), backupDir) << text.text << ": the chosen folder is refused";
      // The field needs the focus for the paste. A failed ASSERT leaves only this lambda, and the
      // test goes on after Show.
      ASSERT_TRUE(ActivateAt(form, form.edtTABFileDir)) << text.text;
      Paste(form.edtTABFileDir, QString::fromUtf8(text.text));
      EXPECT_EQ(Text(form.edtTABFileDir), importDir) << text.text << ": the pasted one too";
      form.btnSpeichern->click();
    });
    // The refused choice and the refused paste give the first two boxes, in that order. The save
    // adds its own after them, so the number is only a lower limit.
    ASSERT_GE(responder.Boxes().size(), 2u) << text.text;
    EXPECT_EQ(responder.Boxes()[0].text, text.box) << text.text;
    EXPECT_EQ(responder.Boxes()[1].text, text.box) << text.text;
    const AnsiStringHash row = StoredRow();
    EXPECT_EQ(row.at("BackupDir"), backupDir) << text.text;
    EXPECT_EQ(row.at("TABFileDir"), importDir) << text.text;
  }
}

TEST_F(ProgramConfiguration, GlueSealForAUPrintoutsAsksForConfirmation) {
  Form form;
  responder.Answer(mrNo);
  form.chkEnableGlueBadgeAU->setChecked(true);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
  EXPECT_EQ(responder.Boxes()[0].buttons, mbYesNo);
  EXPECT_EQ(
      responder.Boxes()[0].text,
      "Diese Option dient nicht zur Verwaltung roter Klebenachweissiegel. Die Verwaltung dieser Siegel wird "
      "von VUMO nicht unterstützt. Sind Sie sicher dass Sie diese Funktion aktivieren möchten?");
  // The box is cleared again by the program, and that change must not raise the question once
  // more; the box count below confirms it.
  EXPECT_FALSE(form.chkEnableGlueBadgeAU->isChecked())
      << "No clears the box again, without a second question";
  EXPECT_EQ(responder.Boxes().size(), 1u);

  responder.Answer(mrYes);
  form.chkEnableGlueBadgeAU->setChecked(true);
  EXPECT_TRUE(form.chkEnableGlueBadgeAU->isChecked());
  form.chkEnableGlueBadgeAU->setChecked(false);
  EXPECT_EQ(responder.Boxes().size(), 2u) << "clearing asks nothing";
}

TEST_F(ProgramConfiguration, ResetRestoresTheStoredConfiguration) {
  // Both values are set in the map without saving. The form takes them over when it is built, and
  // the reset has to bring them back.
  ConfigMap["EnableGlueBadge"] = "2";
  ConfigMap["GAPActivated"] = "1";
  Form form;
  form.show();
  form.edtWarnTrainingDays->setText("99");
  form.chkEnableGlueBadgeAU->setChecked(false);
  form.cbGAPActivate->setChecked(false);
  // isHidden tells whether the control itself was hidden, independent of whether its parents are
  // on the screen.
  EXPECT_TRUE(form.chkWarnGAPBadgeInventory->isHidden());

  responder.Answer(mrCancel);
  form.btnReset->click();
  EXPECT_EQ(Text(form.edtWarnTrainingDays), "99") << "Cancel changes nothing";

  responder.Answer(mrOk);
  form.btnReset->click();
  // The two boxes are the reset questions, one cancelled and one accepted. Ticking the AU box
  // again during the reset would add a third if it asked as a user's click does.
  ASSERT_EQ(responder.Boxes().size(), 2u) << "no glue-seal question on reset";
  EXPECT_EQ(responder.Boxes()[1].text,
            "Änderungen verwerfen und Einstellungen auf momentan gespeicherte Konfiguration zurücksetzen?");
  EXPECT_EQ(responder.Boxes()[1].buttons, mbOKCancel);
  EXPECT_EQ(Text(form.edtWarnTrainingDays), ConfigMap["WarnTrainingDays"]);
  EXPECT_TRUE(form.chkEnableGlueBadgeAU->isChecked());
  EXPECT_TRUE(form.cbGAPActivate->isChecked());
  EXPECT_FALSE(form.chkWarnGAPBadgeInventory->isHidden()) << "the GAP/GSP row follows the box";
  EXPECT_FALSE(form.edtWarnGAPBadgeInventoryValue->isHidden());
}

TEST_F(ProgramConfiguration, GAPRowFollowsTheStoredSettingOnShowAndIsSavedWhileHidden) {
  ConfigMap["GAPActivated"] = "0";
  Show([](Form& form) {
    EXPECT_TRUE(form.chkWarnGAPBadgeInventory->isHidden());
    EXPECT_TRUE(form.edtWarnGAPBadgeInventoryValue->isHidden());
    // The values are set although the controls are hidden, to show that saving does not skip them.
    form.edtWarnGAPBadgeInventoryValue->setText("25");
    form.chkWarnGAPBadgeInventory->setChecked(false);
    form.btnSpeichern->click();
  });
  EXPECT_EQ(StoredRow().at("WarnGAPBadgeInventoryValue"), "25");
  EXPECT_EQ(StoredRow().at("WarnGAPBadgeInventory"), "0");
}

TEST_F(ProgramConfiguration, EscapeClosesWithoutSavingOrAsking) {
  const std::string before = ConfigMap["WarnTrainingDays"];
  const int result = Show([this](Form& form) {
    form.edtWarnTrainingDays->setText("77");
    ASSERT_TRUE(ActivateAt(form, form.edtWarnTrainingDays));
    // Sent to the edit field and not to the dialog, so the test also covers that the field passes
    // Escape on.
    QTest::keyClick(form.edtWarnTrainingDays, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_TRUE(responder.Boxes().empty());
  // Compares with the value taken from the map before the dialog opened, so the typed "77" must
  // not have reached the database.
  EXPECT_EQ(StoredRow().at("WarnTrainingDays"), before);
}

TEST_F(ProgramConfiguration, AutostartEntryFollowsTheBoxOnlyWhenSaved) {
  Show([](Form& form) {
    form.chkAutoStart->setChecked(true);
    form.btnSpeichern->click();
  });
  const std::string entry = ReadFile(AutostartEntry());
  // The program path is expected in quotation marks, which keeps a path with spaces together as
  // one command.
  EXPECT_NE(entry.find("Exec=\"" + GetAppFileName() + "\""), std::string::npos) << entry;

  Show([](Form& form) {
    form.chkAutoStart->setChecked(false);
    form.btnSpeichern->click();
  });
  EXPECT_FALSE(std::filesystem::exists(AutostartEntry()));

  // A failed save leaves the entry as it was and keeps the dialog open.
  ConfigInitialized = false;
  // With ConfigInitialized false the save fails. The ticked box must then not create an autostart
  // entry, since configuration and entry would disagree.
  Show([](Form& form) {
    form.chkAutoStart->setChecked(true);
    form.btnSpeichern->click();
    EXPECT_TRUE(form.isVisible());
  });
  // This is a global variable, so it is set back before anything else relies on a loaded
  // configuration.
  ConfigInitialized = true;
  EXPECT_FALSE(std::filesystem::exists(AutostartEntry()));
  ASSERT_FALSE(responder.Boxes().empty());
  EXPECT_EQ(responder.Boxes().back().kind, mtError);
  EXPECT_EQ(responder.Boxes().back().text, "Das Speichern der VUMO Konfiguration schlug fehl.");
}

}  // namespace
