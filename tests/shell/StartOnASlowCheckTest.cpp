// The start on a file whose check reads for a long time, with the automatic
// backup due, the import on, result files in the inbox and ten automatic
// backups from before: a sound file gets its backup (one old one pruned
// after it), its indexes and its imports once the check has found it sound;
// a damaged file is not written into, copied or imported into before its
// box, and no old backup is lost.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DateTime.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "FormatSettings.h"
#include "MainForm.h"
#include "MainImportStatus.h"
#include "MainWindowTestSupport.h"
#include "ReminderTestSupport.h"
#include "Sqlclass.h"
#include "StatusBar.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "Vumoenvironment.h"
#include "Vumoimportfunctions.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, which the comparisons of the database before
// and after depend on. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Subfolders are left out, and a set makes two listings comparable whatever order the directory
// returns them in.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) names.insert(entry.path().filename().string());
  return names;
}

// Answers as the scripted responder, and keeps the database's bytes as they
// were when the first box came.
class TBytesAtTheBox : public TDialogResponder {
 public:
  explicit TBytesAtTheBox(std::string path) : path_(std::move(path)) {}
  // The bytes are read before the base class handles the box, while Boxes() is still empty. Later
  // boxes leave the first snapshot as it is.
  int AnswerBox(const TMessageBoxInfo& box) override {
    if (Boxes().empty()) bytes = ReadAll(path_);
    return TDialogResponder::AnswerBox(box);
  }
  std::string bytes;

 private:
  std::string path_;
};

const std::vector<std::string> kResultFiles = {"otto_cl_gl4_passed.AWN", "diesel_gl5_failed.AWN",
                                               "motorcycle_gl4_passed.AWN"};

TEST(StartOnASlowCheck, OnlyASoundFileIsWrittenIntoCopiedOrImportedInto) {
  // These settings belong to the whole process; the end of the test puts the defaults back.
  FormatSettings.DateSeparator = '-';
  FormatSettings.ShortDateFormat = "yyyy/mm/dd";
  // Both rounds use the same preparation in a folder of their own and differ only in the damage,
  // so a difference in the outcome comes from the check's verdict.
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "sound");
    TestProgramFolder folder;
    const std::string dir = folder.Dir();
    folder.LoadConfiguration();
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO Persons (Surname, Lastname, AUResponsiblePerson, IsDefault, Deleted) "
                          "VALUES ('Anna', 'Alt', 1, 1, 0)"));
    // Rows enough for the check to be slowed down on.
    ASSERT_GE(DBConnection->Exec("CREATE TABLE Ballast (Text text); WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                                 "ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO Ballast SELECT "
                                 "printf('%0100d', i) FROM n"),
              0);
    SwitchRemindersOff();
    // The backup is switched on with an interval of 0 and the import is on, so both have work at
    // this start. Their folders lie inside the test folder.
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"AutoBackup", "1"},
                                                          {"AutoBackupInterval", "0"},
                                                          {"AUImport", "1"},
                                                          {"TABFileDir", dir + "/ZQTAB"},
                                                          {"BackupDir", dir + "/Backups"},
                                                          {"CheckForUpdates", "0"}})
      ASSERT_TRUE(SetConfigValue(key, value)) << key;
    bool readFailed = false;
    ASSERT_EQ(GetEnvironmentProblems(readFailed), 0);
    ASSERT_FALSE(readFailed);
    // Days 10 to 19 make ten old backups. Their content is never read here; the names tell which
    // one is the oldest.
    for (int day = 10; day < 20; ++day)
      std::ofstream(dir + "/Backups/VUMO_AutoBackup_2020-01-" + std::to_string(day) + "-10-00-00.db") << "x";
    const std::set<std::string> oldBackups = Names(dir + "/Backups");
    for (const std::string& name : kResultFiles) {
      const std::string path = dir + "/ZQTAB/" + name;
      fs::copy_file(fs::path(VUMO_FIXTURES_DIR) / "awn" / name, path);
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    }
    // The damage comes after the last write of the preparation, and the snapshot after the damage.
    // Any later difference from it was therefore made by the start itself.
    if (damaged) DamageDatabaseFile(folder.DatabasePath());
    const std::string before = ReadAll(folder.DatabasePath());

    MainWindowHooks() = TMainWindowHooks();
    // The hook connects the window to the real import, with a status object that lives as long as
    // the run.
    MainWindowHooks().RunAUImport = [](int32_t mode, TfrmMain& main, const bool& closeRequested) {
      TMainImportStatus status(main);
      RunAUImport(mode, status, closeRequested);
    };
    int reminders = 0;
    // Counts instead of showing anything: a sound file must reach this step once, a damaged one
    // never.
    MainWindowHooks().ShowReminders = [&reminders](TfrmMain&) { ++reminders; };
    // Each reading of the check takes 3 s, also one that meets the damage
    // early on.
    MainWindowHooks().StartCheckOpened = [](TSQL& reader) {
      const auto began = std::chrono::steady_clock::now();
      // The start time is captured by value because the handler is called after this hook has
      // returned. Until 3 seconds have passed each call sleeps 5 ms; after that it returns at once
      // and the rest reads at full speed. Returning false lets the reading go on.
      reader.SetProgressHandler(1, [began] {
        if (std::chrono::steady_clock::now() - began < std::chrono::seconds(3))
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
      });
    };
    // Must exist before the window, so that it is there for the first box and can read the file at
    // that moment.
    TBytesAtTheBox responder(folder.DatabasePath());
    responder.Answer(mrNo);
    {
      // The inner block destroys the window before the folders and the database file are looked at
      // below, so what it does while closing is covered too.
      TfrmMain main;
      QElapsedTimer verdict;
      verdict.start();
      ShowAndAwaitStart(main);
      // The lower bound shows that the start really waited for the slowed reading and did not go
      // on without its verdict.
      EXPECT_GE(verdict.elapsed(), 3000) << "the verdict of a reading slowed down";
      if (damaged) {
        ASSERT_EQ(responder.Boxes().size(), 1u);
        EXPECT_EQ(responder.Boxes()[0].text.rfind("Die VUMO Datenbank ist beschädigt:", 0), 0u);
        // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both database files in full on a
        // failure.
        EXPECT_TRUE(responder.bytes == before) << "the file was changed before its box";
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(reminders, 0);
      } else {
        EXPECT_TRUE(responder.Boxes().empty());
        EXPECT_EQ(reminders, 1);
      }
    }
    // The reminder hook refers to a counter of this round, so it has to be dropped before the
    // round ends.
    MainWindowHooks() = TMainWindowHooks();

    const std::set<std::string> backups = Names(dir + "/Backups");
    int leftInInbox = 0;
    for (const std::string& name : kResultFiles) leftInInbox += fs::exists(dir + "/ZQTAB/" + name) ? 1 : 0;
    if (damaged) {
      EXPECT_TRUE(ReadAll(folder.DatabasePath()) == before) << "the damaged file was changed";
      EXPECT_EQ(backups, oldBackups) << "a backup made or lost";
      EXPECT_EQ(leftInInbox, 3) << "a file imported into the damaged database";
    } else {
      // Ten old ones plus the new one, less the one pruned, make ten again. The count alone would
      // also fit a start that did nothing, hence the check that the file of 10 January is gone.
      EXPECT_EQ(backups.size(), 10u);
      EXPECT_EQ(backups.count("VUMO_AutoBackup_2020-01-10-10-00-00.db"), 0u) << "the oldest, pruned";
      EXPECT_EQ(leftInInbox, 0);
      // The count needs a connection again after the window has gone. Three result files must have
      // become three rows.
      folder.OpenConnection();
      TDBRowList rows;
      ASSERT_TRUE(TDBToolkit().Select("SELECT COUNT(*) AS n FROM AUs", rows));
      EXPECT_EQ(rows.front()["n"], "3");
    }
  }
  // These flags are shared by the process as well and would otherwise carry over into later tests.
  DBDirWritable = false;
  ImportDirWritable = false;
  FormatSettings = TFormatSettings();
}

}  // namespace
