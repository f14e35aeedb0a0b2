// The main window's backup and restore beside its import run, its
// reminders and an end asked for meanwhile.
#include "MainForm.h"
#include "MainWindowTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "DlgWait.h"
#include "FileSystem.h"
#include "Sqlclass.h"
#include "TerminationSignals.h"
#include "TrayIcon.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"
#include "UserInterface.h"
#include "Vumobackup.h"
#include "Vumobadgemigration.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The name of the person with ID 1 in the database file at path.
std::string PersonIn(const std::string& path) {
  TSQL file;
  std::string name = "<none>";
  if (file.OpenReadOnly(path) && file.Exec("SELECT Lastname FROM Persons WHERE ID = 1") == 1)
    file.GetValue(0, 0, name);
  return name;
}

// The wait window as it is now: shown, modal, its text, and whether its bar
// moves without a share.
std::string WaitWindowState() {
  if (!DlgWait || !DlgWait->isVisible()) return "hidden";
  const bool busy = DlgWait->progBar->minimum() == 0 && DlgWait->progBar->maximum() == 0;
  return DlgWait->lblCaption->text().toStdString() + (DlgWait->isModal() ? " (modal" : " (modeless") +
         (busy ? ", busy)" : ")");
}

// A program folder with its database, a person "Aktuell" in it, and the
// main window with the program's own backup and restore commands.
class MainWindowLongWork : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.LoadConfiguration();
    ProgramVersion = qvt::QVVersion(5, 8, 38, 0);
    InstallRecordUpgradeServices();
    ASSERT_GE(DBConnection->Exec("INSERT INTO Persons (ID, Lastname) VALUES (1, 'Aktuell')"), 0);
    ASSERT_TRUE(SetConfigValue("AutoBackup", "0"));
    ASSERT_TRUE(SetConfigValue("AUImport", "0"));
    MainWindowHooks() = TMainWindowHooks();
    // As the program entry hands them in, with what a test does around them.
    MainWindowHooks().Commands[TMainCommand::Datensicherung] = [this](TfrmMain& window) {
      if (beforeCommand) beforeCommand(window);
      (void)BackupDatabaseCommand();
      if (afterCommand) afterCommand(window);
    };
    MainWindowHooks().Commands[TMainCommand::SicherungEinspielen] = [this](TfrmMain& window) {
      if (beforeCommand) beforeCommand(window);
      (void)RestoreDatabaseCommand();
      if (afterCommand) afterCommand(window);
    };
    MainWindowHooks().ShowReminders = [this](TfrmMain&) {
      events.push_back(DBConnection && DBConnection->IsOpen() ? "reminders" : "reminders without database");
    };
    TTrayIcon::SetSystemTrayProbe([] { return true; });
    fs::create_directory(Elsewhere());
  }
  void TearDown() override {
    delete main;
    frmMain = nullptr;
    MainWindowHooks() = TMainWindowHooks();
    TTrayIcon::SetSystemTrayProbe({});
    ProgramVersion = qvt::QVVersion();
  }

  std::string Elsewhere() const { return folder.Dir() + "/USB"; }
  // A copy of the database with the person "Gesichert".
  std::string MakeBackup() {
    const std::string path = Elsewhere() + "/Sicherung.db";
    fs::copy_file(folder.DatabasePath(), path, fs::copy_options::overwrite_existing);
    TSQL backup;
    EXPECT_TRUE(backup.Open(path));
    EXPECT_GE(backup.Exec("UPDATE Persons SET Lastname = 'Gesichert'"), 0);
    return path;
  }
  TfrmMain& Show() {
    main = new TfrmMain;
    frmMain = main;
    ShowAndAwaitStart(*main);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    events.clear();
    return *main;
  }
  // The window gone with its connection; the next one starts on the
  // database with the person "Aktuell".
  void CloseAndStartAgain() {
    delete main;
    main = nullptr;
    frmMain = nullptr;
    folder.OpenConnection();
    folder.LoadConfiguration();
    ASSERT_GE(DBConnection->Exec("UPDATE Persons SET Lastname = 'Aktuell'"), 0);
    ASSERT_TRUE(SetConfigValue("AUImport", "0"));
    MainWindowHooks().RunAUImport = {};
  }
  // The import run: files of one AU each, a status line with its record,
  // the window's events let through after each as the import does.
  void ImportRun(int files, const std::function<void(int file, TfrmMain&)>& afterFile) {
    MainWindowHooks().RunAUImport = [this, files, afterFile](int32_t, TfrmMain& frm,
                                                             const bool& closeRequested) {
      for (int file = 0; file < files && !closeRequested; ++file) {
        frm.memStatusMessages->AddLine("AU " + std::to_string(file), {kStatusItemImportedAU, 100 + file});
        events.push_back("file " + std::to_string(file));
        afterFile(file, frm);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
      }
      events.push_back("import ends");
    };
  }
  void RunImportNow(TfrmMain& frm) {
    ASSERT_TRUE(SetConfigValue("AUImport", "1"));
    PostMainMessage(&frm, kMsgImportNow);
    QCoreApplication::sendPostedEvents();
  }

  TestProgramFolder folder;
  TDialogResponder responder;
  TfrmMain* main = nullptr;
  Strings events;
  std::function<void(TfrmMain&)> beforeCommand, afterCommand;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A backup or restore asked for between the files of an import run waits,
// the wait window saying so, until the run has ended, then goes on; the
// reminders asked for meanwhile open after it. The run's status lines stay,
// and those of the replaced database open nothing after the restore.
TEST_F(MainWindowLongWork, AnImportRunHoldsABackupOrRestoreUntilItsEnd) {
  const std::string backup = MakeBackup();
  const std::string target = Elsewhere() + "/Kopie.db";
  struct Case {
    const char* name;
    void (TfrmMain::*click)();
    std::string chosen;
    std::string personAfter;
    bool linesOpen;
  };
  const Case cases[] = {
      {"backup", &TfrmMain::miDatensicherungClick, target, "Aktuell", true},
      {"restore", &TfrmMain::miSicherungEinspielenClick, backup, "Gesichert", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    TfrmMain& frm = Show();
    std::vector<int32_t> opened;
    MainWindowHooks().OpenAUEntry = [&](TfrmMain&, int32_t id) { opened.push_back(id); };
    beforeCommand = [&](TfrmMain& window) {
      events.push_back(std::string("command, import ") + (window.ImportRunning() ? "running" : "ended") +
                       ", wait window " + WaitWindowState());
    };
    responder.AnswerFile(c.chosen);
    responder.Answer(mrOk);
    Strings waitDuring;
    ImportRun(4, [&](int file, TfrmMain& running) {
      if (file == 1) {
        (running.*c.click)();
        (running.*c.click)();  // asked twice: done once
        PostMainMessage(&running, kMsgShowReminders);
      }
      if (file >= 1) waitDuring.push_back(WaitWindowState());
    });
    RunImportNow(frm);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frm.CommandWaitsForImport() && !frm.LongCommandRunning(); }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (Strings{"file 0", "file 1", "file 2", "file 3", "import ends",
                               "command, import ended, wait window hidden", "reminders"}));
    EXPECT_EQ(waitDuring, Strings(3, "Der AU Import läuft noch. Bitte warten... (modal, busy)"));
    EXPECT_EQ(WaitWindowState(), "hidden");
    EXPECT_EQ(PersonIn(folder.DatabasePath()), c.personAfter);
    // Every line of the run is still there.
    ASSERT_EQ(frm.memStatusMessages->count(), 4);
    frm.memStatusMessages->setCurrentRow(2);
    frm.memStatusMessagesDblClick();
    EXPECT_EQ(opened, c.linesOpen ? std::vector<int32_t>{102} : std::vector<int32_t>{});
    // A line of the database now in place opens its record.
    frm.memStatusMessages->AddLine("AU 9", {kStatusItemImportedAU, 109});
    frm.memStatusMessages->setCurrentRow(4);
    frm.memStatusMessagesDblClick();
    EXPECT_EQ(opened.back(), 109);
    beforeCommand = {};
    CloseAndStartAgain();
  }
}

// While a restore runs, from its picker to its last box, no import starts
// and the reminders wait; both come once it is over.
TEST_F(MainWindowLongWork, NoImportStartsAndNoRemindersOpenBesideARestore) {
  const std::string backup = MakeBackup();
  TfrmMain& frm = Show();
  ImportRun(1, [](int, TfrmMain&) {});
  ASSERT_TRUE(SetConfigValue("AUImport", "1"));
  // As the picker's and the boxes' loops let the timer's messages through.
  beforeCommand = [&](TfrmMain& window) {
    events.push_back("restore begins");
    window.tmAUImportPollingTimer();
    PostMainMessage(&window, kMsgShowReminders);
    QCoreApplication::sendPostedEvents();
  };
  afterCommand = [&](TfrmMain& window) {
    window.tmAUImportPollingTimer();
    QCoreApplication::sendPostedEvents();
    events.push_back("restore ends");
  };
  responder.AnswerFile(backup);
  responder.Answer(mrOk);
  frm.miSicherungEinspielenClick();
  QCoreApplication::sendPostedEvents();
  // The restored file's lookup work runs first, as at a start.
  AwaitStartJobs(frm);
  frm.tmAUImportPollingTimer();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(events, (Strings{"restore begins", "restore ends", "reminders", "file 0", "import ends"}));
  EXPECT_EQ(PersonIn(folder.DatabasePath()), "Gesichert");
}

// A restore brings nothing of what the program derives from the records
// (here a count a backup poisoned): the running program makes it for the
// restored file at once, beside the window, and holds the import meanwhile;
// the lists read the records until it is made. The start's import and
// reminders do not come again.
TEST_F(MainWindowLongWork, ARestoredBackupGetsItsKeptAndSearchTablesAtOnce) {
  ASSERT_GE(
      DBConnection->Exec("INSERT INTO AUs (ID, VehicleID, AUDate, Deleted, IncompleteMask) VALUES (1, 0, "
                         "'2019-05-02', 0, 0)"),
      0);
  TfrmMain& frm = Show();
  ASSERT_TRUE(MissingLookupIndexes(*DBConnection).empty()) << "made at the start";
  const std::string backup = MakeBackup();
  {
    TSQL file;
    ASSERT_TRUE(file.Open(backup));
    ASSERT_GE(file.Exec("UPDATE vumo_idx_count_AUs SET Records = 5000"), 0);
  }
  ImportRun(1, [](int, TfrmMain&) {});
  ASSERT_TRUE(SetConfigValue("AUImport", "1"));
  std::string inPlace = "<not seen>";
  afterCommand = [&](TfrmMain&) {
    // As the restore has left it, before anything runs beside the window.
    inPlace = std::to_string(TablesInPlace(*DBConnection).size()) + " in place, " +
              (LookupStatisticsLaidIn(*DBConnection) ? "statistics" : "no statistics");
  };
  responder.AnswerFile(backup);
  responder.Answer(mrOk);
  frm.miSicherungEinspielenClick();
  EXPECT_EQ(inPlace, "0 in place, no statistics");
  EXPECT_TRUE(frm.StartJobsRunning());
  frm.tmAUImportPollingTimer();
  QCoreApplication::sendPostedEvents();
  AwaitStartJobs(frm);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(events, Strings{}) << "no import beside the jobs, nor the start's import and reminders";
  EXPECT_TRUE(MissingLookupIndexes(*DBConnection).empty());
  EXPECT_TRUE(LookupStatisticsLaidIn(*DBConnection));
  TDBRowList counts;
  ASSERT_TRUE(TDBToolkit().Select(
      "SELECT group_concat(AUDate || ' ' || Records) AS c FROM vumo_idx_count_AUs", counts));
  EXPECT_EQ(counts[0]["c"], "2019-05-02 1");
  frm.tmAUImportPollingTimer();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(events, (Strings{"file 0", "import ends"}));
}

// The long work of the tests' commands: at the start of the long work
// endAt of the command (counted from 0) the end is asked for from the
// work's thread, and the work waits for the cancel (a few seconds at most)
// as a long copy would go on meanwhile, then runs.
struct TEndingRunner {
  static inline TLongWorkRunner window = nullptr;
  static inline int endAt = -1;
  static inline int calls = 0;
  static inline std::function<void()> trigger;
  static inline std::atomic<bool> cancelSeen{false};
  static void Run(TLongWork& progress, const std::function<void()>& work) {
    const int call = calls++;
    window(progress, [&] {
      if (call == endAt) {
        trigger();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!progress.Cancelled() && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancelSeen = progress.Cancelled();
      }
      work();
    });
  }
};

// An end asked for during a backup or restore (the session's end, SIGTERM,
// SIGHUP, "Beenden") ends the program: the work is cancelled as
// "Abbrechen" does and the database left as it was; a restore past
// installing finishes first.
TEST_F(MainWindowLongWork, AnEndAskedForDuringLongWorkEndsTheProgram) {
  const std::string backup = MakeBackup();
  const std::string target = Elsewhere() + "/Kopie.db";
  OnTerminationSignal([] {
    if (frmMain) frmMain->close();
  });
  struct Case {
    const char* name;
    TMainCommand command;
    int endAt;  // -1: once the new file is installed
    const char* trigger;
    std::string personAfter;
    bool cancelled;
  };
  const Case cases[] = {
      {"SIGTERM while the backup is read", TMainCommand::SicherungEinspielen, 0, "SIGTERM", "Aktuell", true},
      {"SIGHUP while it is checked", TMainCommand::SicherungEinspielen, 1, "SIGHUP", "Aktuell", true},
      {"Beenden while the database is kept", TMainCommand::SicherungEinspielen, 2, "Beenden", "Aktuell",
       true},
      {"SIGTERM after installing", TMainCommand::SicherungEinspielen, -1, "SIGTERM", "Gesichert", false},
      {"Beenden after installing", TMainCommand::SicherungEinspielen, -1, "Beenden", "Gesichert", false},
      {"SIGTERM during a backup", TMainCommand::Datensicherung, 0, "SIGTERM", "Aktuell", true},
  };
  const TLongWorkRunner before = SetLongWorkRunner(&TEndingRunner::Run);
  TEndingRunner::window = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    fs::remove(target);
    TfrmMain& frm = Show();
    const std::string databaseBefore = ReadAll(folder.DatabasePath());
    QSignalSpy closed(&frm, &TfrmMain::MainWindowClosed);
    const std::string trigger = c.trigger;
    const auto pull = [trigger] {
      if (trigger == "SIGTERM") ::kill(::getpid(), SIGTERM);
      if (trigger == "SIGHUP") ::kill(::getpid(), SIGHUP);
      if (trigger != "Beenden") return;
      if (QThread::currentThread() == qApp->thread())
        frmMain->miBeendenClick();
      else
        QMetaObject::invokeMethod(
            frmMain, [] { frmMain->miBeendenClick(); }, Qt::QueuedConnection);
    };
    TEndingRunner::calls = 0;
    TEndingRunner::endAt = c.endAt;
    TEndingRunner::trigger = pull;
    TEndingRunner::cancelSeen = false;
    RestoreInstalled = c.endAt < 0 ? std::function<void()>(pull) : std::function<void()>();
    responder.AnswerFile(c.command == TMainCommand::Datensicherung ? target : backup);
    responder.Answer(mrOk);
    if (c.command == TMainCommand::Datensicherung)
      frm.miDatensicherungClick();
    else
      frm.miSicherungEinspielenClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, 5000)) << "the program did not end";
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(DBConnection, nullptr);
    EXPECT_EQ(TEndingRunner::cancelSeen.load(), c.cancelled);
    if (c.cancelled) {
      EXPECT_TRUE(ReadAll(folder.DatabasePath()) == databaseBefore) << "the database changed";
      EXPECT_FALSE(fs::exists(target));
      ASSERT_FALSE(responder.Boxes().empty());
      EXPECT_EQ(responder.Boxes().back().text, "Der Vorgang wurde abgebrochen.");
    }
    EXPECT_EQ(PersonIn(folder.DatabasePath()), c.personAfter);
    RestoreInstalled = {};
    CloseAndStartAgain();
  }
  SetLongWorkRunner(before);
  OnTerminationSignal({});
}

}  // namespace
