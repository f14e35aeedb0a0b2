// The first start on a fresh program folder: the data start-up opens the
// inspector dialog in first-start mode through the installed function.
#include "NewPersonDataForm.h"

#include "PermissionBitsSupport.h"
#include "Vumobackup.h"

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "Sqlclass.h"
#include "Tdbtoolkit_old.h"
#include "Vumoenvironment.h"
#include "Vumoinitsequence.h"
#include "platform/gui/WindowTestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compared in full by the tests, so a change of wording in the dialog has to be made here too.
const char* const kNotice =
    "Sie starten VUMO zum ersten Mal!\n\n"
    "Damit Sie VUMO verwenden können, muss zuerst ein Standardprüfer angelegt werden.\n\n"
    "Sollten Sie eine Datensicherung einspielen wollen, klicken Sie bitte auf den Knopf \"Datensicherung "
    "einspielen\" unten rechts\n\n"
    "Bei einem Klick auf \"Abbrechen\" beendet sich das Programm.";

// A program folder as after the installation: only the factory database.
class FirstStart : public ::testing::Test {
 protected:
  // Turns the test folder into one that has not been started yet and sets the process-wide state
  // the start depends on: the environment variable, the installed dialog function and the pending
  // notice.
  FirstStart() : folder(false) {
    // Copied into a string at once, because the setenv below may invalidate the pointer that
    // getenv returned.
    if (const char* old = std::getenv("VUMO_REGISTRY_DIR")) savedRegistry = old, hadRegistry = true;
    setenv("VUMO_REGISTRY_DIR", folder.Dir().c_str(), 1);
    // Leaves no database under its working name, so the start has to begin from the factory one.
    fs::rename(folder.DatabasePath(), folder.Dir() + "/DB/VUMO-Factory.db");
    // The setter hands back the function installed before, which the destructor puts in place
    // again.
    previous = SetFirstStartInspectorDialog(ShowFirstStartInspectorDialog);
    // A global that is used up when the notice is shown, so it has to be set again for each test.
    firstStartNoticePending = true;
  }
  // Restores what outlives the test. A variable that was unset before is unset again and not left
  // empty, which is why hadRegistry is kept apart from the saved text.
  ~FirstStart() override {
    SetFirstStartInspectorDialog(previous);
    if (hadRegistry)
      setenv("VUMO_REGISTRY_DIR", savedRegistry.c_str(), 1);
    else
      unsetenv("VUMO_REGISTRY_DIR");
  }

  // Queues act for the dialog that a later InitSequence opens. Locals that act holds by reference
  // must therefore still exist when InitSequence runs.
  void OnDialog(std::function<void(TfrmNewPersonDataForm&)> act) {
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmNewPersonDataForm&>(form)); });
  }
  // The paint that shows the notice, and the event that opens it after.
  static void Paint(TfrmNewPersonDataForm& form) {
    // The first pass delivers what the showing of the window left pending, repaint paints at once,
    // and the second pass runs the event which that paint has queued. Without the last one the
    // notice would not be open yet.
    QApplication::processEvents();
    form.repaint();
    QApplication::processEvents();
  }
  // The leading :: is needed, as the plain name would find this method itself.
  std::vector<std::string> BoxTexts() const { return ::BoxTexts(responder); }
  // A backup of this program's database with its own default inspector.
  std::string Backup() const {
    // Must be called before the start, while the factory database is still as installed. The copy
    // is opened through a connection of its own that ends with this method, so the program's
    // connection is not involved. copy_file creates no folders, so Backups has to exist.
    const std::string backup = folder.Dir() + "/Backups/VUMO-DB-Backup-2025-01-01.db";
    fs::copy_file(folder.Dir() + "/DB/VUMO-Factory.db", backup);
    TSQL sql;
    EXPECT_TRUE(sql.Open(backup));
    EXPECT_GE(
        sql.Exec("INSERT INTO Persons (Surname, Lastname, IsDefault, Deleted) VALUES ('Rita', 'Rück', 1, 0)"),
        0);
    return backup;
  }
  // Reads through the program's own database access and so sees what the start has opened, not the
  // backup file.
  static TDBRowList Rows(const std::string& sql) {
    TDBRowList rows;
    TDBToolkit().Select(sql, rows);
    return rows;
  }

  // Declared first and therefore destroyed last, after the responder.
  TestProgramFolder folder;
  TDialogResponder responder;
  TFirstStartInspectorDialog previous;
  std::string savedRegistry;
  // Tells a variable that was set to an empty text from one that was not set.
  bool hadRegistry = false;
};

TEST_F(FirstStart, ConfirmedDialogStoresTheDefaultInspectorAndTheStartGoesOn) {
  // Set inside the dialog and checked after the start. If the dialog did not open, it stays false
  // and the check fails.
  bool firstStartMode = false;
  OnDialog([&](TfrmNewPersonDataForm& f) {
    firstStartMode = f.firstStartMode();
    EXPECT_FALSE(f.btnImportBackup->isHidden());
    EXPECT_TRUE(f.btnImportBackup->isEnabled());
    EXPECT_TRUE(f.rbPerson->isChecked()) << "a responsible default inspector is preselected";
    EXPECT_TRUE(f.cbDefaultChecker->isChecked());
    // Lets the notice come up, which the check of the box texts expects as the one box of this
    // start.
    Paint(f);
    QTest::keyClicks(f.edtName, "Erst");
    QTest::keyClicks(f.edtFirstName, "Erna");
    // Two permissions are ticked, which the last check finds again as two rows of
    // PersonsRelAUCheckPermissions.
    f.cbOtto->setChecked(true);
    f.cbDiesel7->setChecked(true);
    f.cbBeauftragter->setChecked(true);
    f.btnOK->click();
  });
  int32_t detail = 0;
  const int32_t result = InitSequence(detail);
  EXPECT_TRUE(firstStartMode);
  // Another result than success is accepted, since a bare folder may still lack other things. What
  // must not happen is that the configuration step fails.
  ASSERT_NE(result, kInitSequenceConfigFailed) << detail;
  if (result == kInitSequenceEnvironment) {
    // Here detail is a set of flags, and the two that speak of a missing inspector have to be
    // clear after the dialog has stored one.
    EXPECT_EQ(detail & (kEnvNoDefaultInspector | kEnvNoInspector), 0);
  }
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNotice});
  ASSERT_EQ(responder.Forms().size(), 1u);
  EXPECT_EQ(responder.Forms()[0].className, "TfrmNewPersonDataForm");
  // The global pointer must be cleared when the dialog has gone, or a later use would reach a
  // deleted form.
  EXPECT_EQ(frmNewPersonDataForm, nullptr);

  EXPECT_TRUE(hasDefaultInspector());
  const TDBRowList persons = Rows("SELECT * FROM Persons");
  // Stops the test here if the count is wrong, before persons[0] is used.
  ASSERT_EQ(persons.size(), 1u);
  EXPECT_EQ(persons[0].at("Lastname"), "Erst");
  EXPECT_EQ(persons[0].at("IsDefault"), "1");
  EXPECT_EQ(persons[0].at("AUResponsiblePerson"), "1");
  EXPECT_EQ(persons[0].at("AUAssignedPerson"), "1");
  EXPECT_EQ(Rows("SELECT * FROM PersonsRelAUCheckPermissions WHERE PersonID = " + persons[0].at("ID")).size(),
            2u);
}

// Cancelling has to reach the caller twice: as the failed configuration result and as the detail
// that the dialog was not confirmed.
TEST_F(FirstStart, CancelledDialogEndsTheStart) {
  OnDialog([](TfrmNewPersonDataForm& f) { f.btnAbbrechen->click(); });
  int32_t detail = 0;
  EXPECT_EQ(InitSequence(detail), kInitSequenceConfigFailed);
  EXPECT_EQ(detail, kInitConfigDialogNotConfirmed);
  EXPECT_EQ(responder.Forms().at(0).result, mrCancel);
  EXPECT_TRUE(Rows("SELECT * FROM Persons").empty());
}

// One dialog goes through three steps: two paints that may bring the notice once, an OK that is
// refused while the tick is missing, and Escape, which ends it like Abbrechen.
TEST_F(FirstStart, OkWithoutTheDefaultTickIsRefusedAndTheNoticeComesOncePerRun) {
  OnDialog([&](TfrmNewPersonDataForm& f) {
    Paint(f);
    // A second paint of the same dialog. The exact list of boxes below fails if it brings the
    // notice again.
    Paint(f);
    f.edtName->setText("Erst");
    f.edtFirstName->setText("Erna");
    f.cbDefaultChecker->setChecked(false);
    f.btnOK->click();
    EXPECT_TRUE(f.isVisible());
    // Gives the window and its field the focus, so that the key goes the way a user's key would,
    // from the field up to the dialog.
    QApplication::setActiveWindow(&f);
    f.edtName->setFocus();
    QTest::keyClick(f.edtName, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible()) << "Escape is Abbrechen";
  });
  int32_t detail = 0;
  EXPECT_EQ(InitSequence(detail), kInitSequenceConfigFailed);
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{
                kNotice,
                "Damit Sie VUMO verwenden können, muss zuerst ein Standardprüfer angelegt werden.\n"
                "Sollten Sie später noch andere Benutzer anlegen wollen, finden Sie hierfür eine Option "
                "unter Einstellungen->Personaldaten"}));
  EXPECT_TRUE(Rows("SELECT * FROM Persons").empty());

  // shown again in the same run, the dialog brings no second notice
  responder.Clear();
  // Called directly this time, without the start sequence. The pending flag was used up by the
  // first dialog and is not set again, so the paint brings no box.
  OnDialog([](TfrmNewPersonDataForm& f) {
    Paint(f);
    f.btnAbbrechen->click();
  });
  EXPECT_FALSE(ShowFirstStartInspectorDialog());
  EXPECT_TRUE(BoxTexts().empty());
}

// Tries three choices in one dialog: no file, a file that is no database and a real backup. The
// first two must leave the dialog open, and the third closes it as confirmed.
TEST_F(FirstStart, RestoringABackupConfirmsTheDialog) {
  const std::string backup = Backup();
  const std::string notADatabase = folder.Dir() + "/Backups/notes.db";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // dialog reads the file.
  std::ofstream(notADatabase) << "keine Datenbank";

  OnDialog([&](TfrmNewPersonDataForm& f) {
    responder.CancelFile();
    f.btnImportBackup->click();
    EXPECT_TRUE(f.isVisible()) << "a cancelled choice keeps the dialog";
    EXPECT_TRUE(responder.Boxes().empty());

    responder.AnswerFile(notADatabase);
    f.btnImportBackup->click();
    EXPECT_TRUE(f.isVisible());
    // Stops here if fewer boxes came, since back() below needs at least one.
    ASSERT_GE(responder.Boxes().size(), 2u) << "the restore's own box, then the dialog's";
    EXPECT_EQ(responder.Boxes().back().text, "Es trat ein Fehler beim Importieren der Datensicherung auf.");
    // Drops the boxes and file dialogs recorded so far. The checks after the start therefore speak
    // of the real backup alone, with no box and one file dialog.
    responder.Clear();

    responder.AnswerFile(backup);
    f.btnImportBackup->click();
  });
  // Runs before the queued handler does, as the dialog opens within InitSequence. Without it the
  // notice could appear among the boxes that are expected to be empty.
  firstStartNoticePending = false;
  int32_t detail = 0;
  const int32_t result = InitSequence(detail);
  ASSERT_NE(result, kInitSequenceConfigFailed) << detail;
  // The text after << is evaluated when the check fails, and then there is a box for front() to
  // return.
  EXPECT_TRUE(responder.Boxes().empty()) << responder.Boxes().front().text;
  EXPECT_EQ(responder.Forms().at(0).result, mrOk);
  ASSERT_EQ(responder.Files().size(), 1u);
  EXPECT_FALSE(responder.Files()[0].info.save);
  const TDBRowList persons = Rows("SELECT Lastname FROM Persons");
  // One person, the one from the backup, shows that the restored database has taken the place of
  // the other.
  ASSERT_EQ(persons.size(), 1u);
  EXPECT_EQ(persons[0].at("Lastname"), "Rück");
}

// A backup put in place on which the database then does not open: the
// restore tells where the replaced database is, and the start ends, as
// nothing could be stored.
TEST_F(FirstStart, ARestoredBackupOnWhichTheDatabaseDoesNotOpenEndsTheStart) {
  const std::string backup = Backup();
  // Filled by the hook alone, so an empty value later means that the hook did not run.
  std::optional<TPermissionBitsHold> bits;
  // Called once the backup has been put in place. Taking the permissions away at that moment lets
  // the restore itself succeed and the reopening fail.
  RestoreInstalled = [&] {
    bits.emplace();
    fs::permissions(folder.Dir() + "/DB/VUMO.db", fs::perms::none);
  };
  OnDialog([&](TfrmNewPersonDataForm& f) {
    responder.AnswerFile(backup);
    f.btnImportBackup->click();
  });
  firstStartNoticePending = false;
  int32_t detail = 0;
  const int32_t result = InitSequence(detail);
  // Has to be read before bits is reset.
  const bool held = bits && bits->Held();
  // The hold, the hook and the file's permissions are undone before the first ASSERT. An ASSERT
  // leaves the test at once, and the hook would then still refer to locals that are gone.
  bits.reset();
  RestoreInstalled = nullptr;
  fs::permissions(folder.Dir() + "/DB/VUMO.db", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(held) << "the database's place must refuse the reopen";
  EXPECT_EQ(result, kInitSequenceConfigFailed);
  ASSERT_FALSE(responder.Forms().empty());
  EXPECT_EQ(responder.Forms().at(0).result, mrCancel);
  std::string kept;
  // The name of the kept database is known by its beginning alone, so the folder is searched for
  // it. The full path is needed for the text expected below.
  for (const auto& entry : fs::directory_iterator(folder.Dir() + "/Backups"))
    if (entry.path().filename().string().starts_with("VUMO_VorWiederherstellung_"))
      kept = entry.path().string();
  ASSERT_FALSE(kept.empty());
  ASSERT_FALSE(responder.Boxes().empty());
  EXPECT_EQ(responder.Boxes().front().text,
            "Sicherung eingelesen, die VUMO Datenbank lässt sich danach aber nicht öffnen. Die bisherige "
            "Datenbank liegt in \"" +
                kept + "\".\r\n\r\nBitte starten Sie VUMO neu.");
  // The restore has told its own story here, so the dialog must not add its general import error,
  // as it does for a file that is no database.
  for (const std::string& text : BoxTexts())
    EXPECT_NE(text, "Es trat ein Fehler beim Importieren der Datensicherung auf.");
}

}  // namespace
