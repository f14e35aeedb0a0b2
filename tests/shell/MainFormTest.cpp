/*
 * Drives the real main window against a throwaway program folder and checks its start, its
 * imports, its closing and its tray behaviour. The fixture replaces the import and the reminders
 * with hooks that record calls, and most tests write settings first, then show the window, then
 * compare the status bar, backup files and recorded calls. Hooks, settings and form answers have
 * to be in place before the step that uses them, because the window runs its start sequence while
 * the show helper is still waiting. Several tests pump the Qt event queue by hand, so that a
 * posted message arrives at a chosen moment. The timing tests slow down or lock the database and
 * measure how long the window's own thread was held up.
 */
#include "MainForm.h"
#include "MainWindowTestSupport.h"
#include "ProgramConfigurationForm.h"
#include "ShellCommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DateTime.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "DlgWait.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "MainImportStatus.h"
#include "Qvlogger.h"
#include "Sqlclass.h"
#include "StatusBar.h"
#include "TaskbarNotificationForm.h"
#include "Tdbtoolkit_old.h"
#include "TrayIcon.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"
#include "Vumoenvironment.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// One recorded call of the import hook. runningDuring is ImportRunning() as read inside the call,
// so a mark that is set too late shows up as false.
struct TImportCall {
  int32_t mode;
  bool runningDuring;
};

// Each reading connection of the start's check reads for at least readFor.
std::function<void(TSQL&)> SlowReadings(std::chrono::milliseconds readFor) {
  // readFor is captured by value because the returned function is kept in a hook and called after
  // SlowReadings has returned.
  return [readFor](TSQL& reader) {
    const auto began = std::chrono::steady_clock::now();
    // The clock starts when the connection is handed over, so each connection gets its own full
    // delay. Until readFor has passed, every call of the handler sleeps 5 ms; after that the
    // reading runs on at its normal speed.
    reader.SetProgressHandler(100, [began, readFor] {
      if (std::chrono::steady_clock::now() - began < readFor)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // False lets the statement go on: the handler stretches the reading but does not break it
      // off.
      return false;
    });
  };
}

// A program folder with its database, the hooks as a test sets them and a
// desktop with a system tray.
class MainWindow : public ::testing::Test {
 protected:
  // The hooks are global, so they are put back to their defaults before the recording ones go in.
  // The lambdas hold this, which is why TearDown has to take them out again.
  void SetUp() override {
    folder.LoadConfiguration();
    MainWindowHooks() = TMainWindowHooks();
    MainWindowHooks().RunAUImport = [this](int32_t mode, TfrmMain& main, const bool&) {
      imports.push_back({mode, main.ImportRunning()});
    };
    MainWindowHooks().ShowReminders = [this](TfrmMain&) { ++reminders; };
    // The probe reads trayExists when it is called, so a test can switch the tray off by setting
    // the member before it creates the window.
    TTrayIcon::SetSystemTrayProbe([this] { return trayExists; });
    // No backup unless a test asks for one.
    SetConfig("AutoBackup", "0");
  }
  // The window goes first, while the hooks and the probe it may still call are in place. Tests
  // that never created one leave main null, and deleting null does nothing.
  void TearDown() override {
    delete main;
    MainWindowHooks() = TMainWindowHooks();
    TTrayIcon::SetSystemTrayProbe({});
  }

  // A failed ASSERT returns from this helper, not from the calling test, which then runs on with
  // the failure recorded.
  void SetConfig(const std::string& key, const std::string& value) {
    ASSERT_TRUE(SetConfigValue(key, value));
  }

  // Creates and shows the main window and runs the messages it posted.
  TfrmMain& Show() {
    // The old pointer is overwritten without a delete, so a test that shows a second window must
    // delete the first one itself, as AutomaticBackupRunsWhenDue does.
    main = new TfrmMain;
    ShowAndAwaitStart(*main);
    return *main;
  }

  // Returns a fresh list of names in no particular order. The directory iterator throws if the
  // folder is missing, so a test that removes Backups cannot call this.
  std::vector<std::string> Backups() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Dir() + "/Backups"))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // Reads through main, so a window must exist. The lines come back in row order, which lets a
  // test address the first message as element 0.
  std::vector<std::string> StatusLines() const {
    std::vector<std::string> lines;
    for (int row = 0; row < main->memStatusMessages->count(); ++row)
      lines.push_back(main->memStatusMessages->LineText(row));
    return lines;
  }

  // Declared first and therefore destroyed last, after the responder and the recorded calls.
  TestProgramFolder folder;
  TDialogResponder responder;
  TfrmMain* main = nullptr;
  std::vector<TImportCall> imports;
  int reminders = 0;
  bool trayExists = true;
};

// Covers the whole start with backup and import switched on: each group below checks the trace
// that one step leaves behind.
TEST_F(MainWindow, FirstShowRunsTheStartSequence) {
  SetConfig("AutoBackup", "1");
  SetConfig("AutoBackupInterval", "0");
  SetConfig("AUImport", "1");
  SetConfig("GAPActivated", "0");
  TfrmMain& frm = Show();

  EXPECT_EQ(FormatSettings.DateSeparator, '-');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy/mm/dd");
  ASSERT_NE(DlgWait, nullptr);
  EXPECT_EQ(DlgWait->parent(), &frm);

  qvt::QVLogger* logger = qvt::QVLogger::Instance();
  ASSERT_NE(logger, nullptr);
  EXPECT_TRUE(logger->IsRunning());
  EXPECT_EQ(logger->SetLevel(63), 63u);

  ASSERT_EQ(Backups().size(), 1u);
  // rfind with position 0 can match at index 0 alone, so a result of 0 means that the name starts
  // with the prefix. The rest of the name is left open.
  EXPECT_EQ(Backups()[0].rfind("VUMO_AutoBackup_", 0), 0u);
  ASSERT_EQ(StatusLines().size(), 1u);
  EXPECT_EQ(StatusLines()[0], "Automatische Datensicherung wurde erfolgreich durchgeführt: Datei: " +
                                  folder.Dir() + "/Backups/" + Backups()[0]);
  // The backup line carries no record id, so a double-click on it has nothing to open.
  EXPECT_EQ(frm.memStatusMessages->ItemObject(0), nullptr);
  EXPECT_EQ(frm.sbStatus->PanelText(0), "Bereit.");
  EXPECT_EQ(frm.sbStatus->PanelText(1), "Automatische Datensicherung erfolgreich durchgeführt.");
  EXPECT_EQ(GetConfigValue("LastBackupDate"), FormatDateTime("yyyy-mm-dd", Date()));

  ASSERT_EQ(imports.size(), 1u);
  // The mode follows the AUImport setting: "1" arrives as 1 here, and "0" arrives as 0 in
  // WithoutImportSettingNoImportIsAskedForButTheRemindersAre.
  EXPECT_EQ(imports[0].mode, 1);
  EXPECT_TRUE(imports[0].runningDuring);
  EXPECT_FALSE(frm.ImportRunning());
  EXPECT_EQ(reminders, 1);

  EXPECT_TRUE(frm.TrayIcon()->IsAdded());
  EXPECT_FALSE(frm.Wiederherstellen->isEnabled());
  EXPECT_EQ(frm.centralWidget()->width(), 760);
  // The sum is checked and not the two heights, because the status bar may grow by a line and the
  // central widget then gives up that height.
  EXPECT_EQ(frm.centralWidget()->height() + frm.sbStatus->height(), 610);
  EXPECT_FALSE(frm.miGAPGSP->isVisible());
  EXPECT_FALSE(frm.miGAPGSPRevision->isVisible());
  EXPECT_EQ(frm.windowTitle().toStdString(), "VUMO Version 5");
  EXPECT_TRUE(responder.Boxes().empty());
}

// The window shows before the whole database is read. However long the
// check reads, nothing of the start's own (the backup, the import, the
// reminders) comes before its verdict; meanwhile the status bar says so,
// the window works and the user's save goes on.
TEST_F(MainWindow, TheStartWaitsForTheCheckHoweverLongItReads) {
  SetConfig("AutoBackup", "1");
  SetConfig("AutoBackupInterval", "0");
  SetConfig("AUImport", "1");
  // 20000 rows of 100 digits make about 2 MB of text, so the check has enough to read for the
  // progress handler to be called again and again.
  ASSERT_EQ(DBConnection->Exec("CREATE TABLE Filler (Text text); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                               "SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO Filler SELECT "
                               "printf('%0100d', i) FROM n"),
            0);
  // Three seconds of reading against 2.5 seconds of watching below leave half a second of margin:
  // the verdict cannot be there yet when the expectations run.
  MainWindowHooks().StartCheckOpened = SlowReadings(std::chrono::seconds(3));
  // The save below breaks a reading off; the next one follows soon.
  MainWindowHooks().StartRetryAfter = std::chrono::milliseconds(300);
  // The window is shown directly and not through Show(), which would wait for the end of the start
  // and miss the state in between.
  main = new TfrmMain;
  main->show();
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 2500) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_FALSE(main->DatabaseChecked());
  EXPECT_EQ(main->sbStatus->PanelText(0), "Die Datenbank wird geprüft …");
  EXPECT_TRUE(main->isEnabled());
  EXPECT_TRUE(Backups().empty());
  EXPECT_TRUE(imports.empty());
  EXPECT_EQ(reminders, 0);
  // A timer tick before the verdict imports nothing.
  main->tmAUImportPollingTimer();
  // Delivers just this message type to the window, so an import asked for by the timer is handled
  // now while other posted events stay queued.
  QCoreApplication::sendPostedEvents(main, kMsgImportNow);
  EXPECT_TRUE(imports.empty());
  QElapsedTimer save;
  save.start();
  {
    // The save uses the window's own connection while the check is still reading on another. The
    // block ends the transaction before the time is taken.
    TDBTransaction transaction;
    EXPECT_TRUE(TDBToolkit().Exec("INSERT INTO Devices (DevName) VALUES ('AMX 5000')"));
    EXPECT_TRUE(transaction.Commit()) << DBConnection->FaultText();
  }
  EXPECT_LT(save.elapsed(), 500) << "the save waited for the check";

  // The window is already visible; the call serves to wait for the rest of the start. The reading
  // broken off by the save begins anew with its own three seconds, so 3000 ms is a lower bound.
  ShowAndAwaitStart(*main);
  EXPECT_GE(waited.elapsed(), 3000);
  EXPECT_EQ(Backups().size(), 1u);
  EXPECT_EQ(imports.size(), 1u);
  EXPECT_EQ(reminders, 1);
  EXPECT_EQ(main->sbStatus->PanelText(0), "Bereit.");
  EXPECT_TRUE(responder.Boxes().empty());
}

// One length of a foreign lock. read says whether the query gets its answer, shown whether the
// wait window appears meanwhile.
struct TWindowLockWaitCase {
  const char* name;
  std::chrono::milliseconds heldFor;
  bool read;
  bool shown;
};

// The values sit around two limits, the delay of about 1000 ms before the window shows and the
// busy timeout of 2500 ms set in the test: 300 is below both, 1500 lies between them, 30000 is
// beyond both.
const TWindowLockWaitCase kWindowLockWaits[] = {
    {"ReleasedWithinASecond", std::chrono::milliseconds(300), true, false},
    {"ReleasedAfterASecondAndAHalf", std::chrono::milliseconds(1500), true, true},
    {"HeldPastTheTimeout", std::chrono::milliseconds(30000), false, true},
};

// When the wait window is shown, and with which text.
class TShownSpy : public QObject {
 public:
  // The spy watches as an event filter. Qt drops a filter when it is destroyed, so a spy per case
  // can be put on the same DlgWait.
  explicit TShownSpy(QWidget* watched) { watched->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Takes the first show alone, and reads caption and bar at that moment: by the time the
    // blocked query returns, the window is hidden and both are back to their resting values.
    if (event->type() == QEvent::Show && shownAt < 0) {
      shownAt = since.elapsed();
      text = DlgWait->lblCaption->text().toStdString();
      // A QProgressBar whose minimum and maximum are both 0 shows a moving busy bar instead of a
      // percentage.
      busy = DlgWait->progBar->minimum() == 0 && DlgWait->progBar->maximum() == 0;
    }
    // The base class returns false, so the watched window still gets the event.
    return QObject::eventFilter(watched, event);
  }
  // The test must start this timer before the blocked read, since shownAt is measured from it.
  QElapsedTimer since;
  // -1 stands for "not shown" and doubles as the guard that keeps later shows from overwriting the
  // first.
  qint64 shownAt = -1;
  std::string text;
  bool busy = false;
};

// A read of the window's thread under another program's lock shows the
// wait window with a moving bar after about a second and hides it when the
// wait ends, the bar as it was; the read answers, or fails after one busy
// timeout.
TEST_F(MainWindow, ALockWaitShowsTheWaitWindow) {
  // The window is created but not shown. Its constructor already provides DlgWait, which is all
  // that this test needs.
  main = new TfrmMain;
  ASSERT_NE(DlgWait, nullptr);
  DBConnection->SetBusyTimeout(2500);
  for (const TWindowLockWaitCase& c : kWindowLockWaits) {
    SCOPED_TRACE(c.name);
    TShownSpy spy(DlgWait);
    int32_t rows = 0;
    qint64 took = 0;
    {
      TTimedOtherProgramLock lock(folder.DatabasePath(), c.heldFor);
      ASSERT_TRUE(lock.Held());
      spy.since.start();
      // Runs on the window's thread and blocks it. The result is the number of rows: COUNT(*)
      // gives one row, hence 1 on success, and -1 stands for a failed read.
      rows = DBConnection->Exec("SELECT COUNT(*) FROM Devices");
      took = spy.since.elapsed();
    }
    EXPECT_EQ(rows, c.read ? 1 : -1);
    if (!c.read) {
      // The lock outlasts the timeout, so the read must use up its 2500 ms, but once: a second
      // full wait would come to about 5000 ms.
      EXPECT_GE(took, 2500);
      EXPECT_LT(took, 3000);
    }
    if (c.shown) {
      // The window is due after about a second; the range allows a little for timer resolution and
      // a slow machine.
      EXPECT_GE(spy.shownAt, 950);
      EXPECT_LT(spy.shownAt, 1300);
      EXPECT_EQ(spy.text, "Warte auf die Datenbank...");
      EXPECT_TRUE(spy.busy);
    } else {
      EXPECT_EQ(spy.shownAt, -1);
    }
    EXPECT_FALSE(DlgWait->isVisible());
    EXPECT_EQ(DlgWait->lblCaption->text().toStdString(), "Bitte Warten...");
    EXPECT_EQ(DlgWait->progBar->maximum(), 100);
    // The case that runs into the timeout leaves a fault on the shared connection, which has to be
    // gone before it is used further.
    DBConnection->ClearFault();
  }
  DBConnection->SetBusyTimeout(5000);
}

// A damage the check finds is told with the offer of a restore, and the
// window closes without backup, import or reminders.
TEST_F(MainWindow, ADamageFoundAfterTheShowIsToldAndEndsTheRun) {
  SetConfig("AutoBackup", "1");
  SetConfig("AutoBackupInterval", "0");
  SetConfig("AUImport", "1");
  // The file is damaged before the window exists, so that the check of the start is what comes
  // across it.
  DamageDatabaseFile(folder.DatabasePath());
  main = new TfrmMain;
  QSignalSpy closed(main, &TfrmMain::MainWindowClosed);
  // The answer is queued beforehand because the question opens while ShowAndAwaitStart is running.
  // mrNo turns the restore down.
  responder.Answer(mrNo);
  ShowAndAwaitStart(*main);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text.rfind("Die VUMO Datenbank ist beschädigt:", 0), 0u);
  EXPECT_EQ(responder.Boxes()[0].buttons, mbYesNo);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(Backups().empty());
  EXPECT_TRUE(imports.empty());
  EXPECT_EQ(reminders, 0);
}

// The start's jobs on a large file (its lookup indexes, then the due
// backup) run off the window's thread and connection: the window stays
// enabled and answers all along, takes keys, and a save of the user's goes
// on; only the commands that copy, replace or read the whole file say that
// they must wait. The import and the reminders come after the jobs.
TEST_F(MainWindow, TheWindowWorksWhileTheStartJobsRun) {
  SetConfig("AutoBackup", "1");
  SetConfig("AutoBackupInterval", "0");
  SetConfig("AUImport", "1");
  // 400000 rows with 80 random hex characters each, over 30 MB, keep the jobs busy long enough to
  // be observed. Row i = 36, for example, gets vehicle 36, the date 1991-01-09 and the plate month
  // 1993-01.
  ASSERT_GE(
      DBConnection->Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
                         "INSERT INTO AUs (VehicleID, AUDate, PlateUntil, Comment) SELECT i % 5000, "
                         "printf('%d-%02d-%02d', 1990 + i % 35, 1 + i % 12, 1 + i % 28), "
                         "printf('%d-%02d', 1992 + i % 35, 1 + i % 12), hex(randomblob(40)) FROM n"),
      0);
  MainWindowHooks().StartRetryAfter = std::chrono::milliseconds(300);
  int auOpened = 0, backupsAsked = 0;
  // The commands are set before the window is created, since a command without a hook is disabled
  // and its keys would do nothing.
  MainWindowHooks().Commands[TMainCommand::AU] = [&auOpened](TfrmMain&) { ++auOpened; };
  MainWindowHooks().Commands[TMainCommand::Datensicherung] = [&backupsAsked](TfrmMain&) { ++backupsAsked; };
  main = new TfrmMain;
  main->show();
  // Qt shortcuts work in the active window, so the key clicks further down depend on this.
  QApplication::setActiveWindow(main);
  QElapsedTimer waited, sincePump;
  waited.start();
  sincePump.start();
  // saveTook starts at -1 so that a save which never ran can be told from one that took 0 ms.
  qint64 largestGap = 0, saveTook = -1;
  bool sawJobsRunning = false, typed = false;
  // Ends when the check has its verdict and the jobs are done, or after 60 seconds, so that a
  // hanging job fails the test instead of blocking it.
  while ((!main->DatabaseChecked() || main->StartJobsRunning()) && waited.elapsed() < 60000) {
    // The state is taken before and after the pumping; a gap counts just when the jobs ran at both
    // ends of it.
    const bool wasRunning = main->StartJobsRunning();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 gap = sincePump.restart();
    // While the jobs run; the first paint and the verdict come before them,
    // and their end writes the backup's date on the window's thread.
    if (wasRunning && main->StartJobsRunning()) largestGap = std::max(largestGap, gap);
    if (!main->StartJobsRunning()) continue;
    sawJobsRunning = true;
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(DlgWait->isVisible());
    EXPECT_TRUE(main->StartJobsProgress()->isVisible());
    EXPECT_TRUE(imports.empty());
    EXPECT_EQ(reminders, 0);
    // Keys and save are tried once, in the first round that finds the jobs running. Later rounds
    // go on measuring the gaps.
    if (typed) continue;
    typed = true;
    QTest::keyClick(main, Qt::Key_A, Qt::ControlModifier);
    // The backup command copies the whole file, so this key must lead to the message box counted
    // below and not to the hook.
    QTest::keyClick(main, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    QElapsedTimer save;
    save.start();
    TDBTransaction transaction;
    TDBRowList rows;
    EXPECT_TRUE(TDBToolkit().Select("SELECT COUNT(*) AS n FROM Persons", rows));
    EXPECT_TRUE(TDBToolkit().Exec("INSERT INTO Devices (DevName) VALUES ('AMX 5000')"));
    EXPECT_TRUE(transaction.Commit()) << DBConnection->FaultText();
    saveTook = save.elapsed();
    // The save ran inside this loop and has its own limit, so its time is kept out of the window's
    // gaps.
    sincePump.restart();
  }
  ASSERT_FALSE(main->StartJobsRunning());
  // Without this the expectations inside the loop might never have run, and the test would pass
  // without having checked anything.
  ASSERT_TRUE(sawJobsRunning);
  EXPECT_LT(largestGap, 100) << "ms without an answer of the window";
  EXPECT_GE(saveTook, 0);
  EXPECT_LT(saveTook, 1000) << "the save waited for the jobs";
  EXPECT_EQ(auOpened, 1) << "Ctrl+A";
  EXPECT_EQ(backupsAsked, 0) << "Ctrl+Alt+B";
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text.rfind("VUMO bereitet die Datenbank gerade", 0), 0u);
  // The import and the reminders may still be queued when the jobs end, so the queue is emptied
  // before they are counted.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(main->StartJobsProgress()->isVisible());
  EXPECT_EQ(Backups().size(), 1u);
  EXPECT_TRUE(MissingLookupIndexes(*DBConnection).empty());
  EXPECT_EQ(imports.size(), 1u);
  EXPECT_EQ(reminders, 1);
}

// One setting of the automatic backup. The two settings are texts because the configuration stores
// texts, and some cases hold words on purpose.
struct TBackupCase {
  const char* name;
  std::string autoBackup;
  std::string interval;
  int daysSinceLast;
  bool written;
};

// A backup is due when at least the interval has passed: 7 days of 7 write one, 6 of 7 do not. An
// interval of "x" is taken as 0, so 0 days are enough.
TEST_F(MainWindow, AutomaticBackupRunsWhenDue) {
  const std::vector<TBackupCase> cases = {
      {"interval 0: every start", "1", "0", 0, true},
      {"seven days of seven", "1", "7", 7, true},
      {"six days of seven", "1", "7", 6, false},
      {"only the value 1 switches it on", "2", "0", 100, false},
      {"a typed text is off", "ja", "0", 100, false},
      {"an interval that is no number counts as 0", "1", "x", 0, true},
  };
  for (const TBackupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new start. The pointer is set to null so that TearDown cannot delete the
    // same window twice if the case ends early.
    delete main;
    main = nullptr;
    // Backups() has already collected the names, so removing files does not disturb a running
    // directory iterator.
    for (const auto& file : Backups()) fs::remove(folder.Dir() + "/Backups/" + file);
    SetConfig("AutoBackup", c.autoBackup);
    SetConfig("AutoBackupInterval", c.interval);
    const std::string last = FormatDateTime("yyyy-mm-dd", Date() - c.daysSinceLast);
    SetConfig("LastBackupDate", last);
    Show();
    EXPECT_EQ(Backups().size(), c.written ? 1u : 0u);
    EXPECT_EQ(StatusLines().size(), c.written ? 1u : 0u);
    if (!c.written) {
      // A start without a backup must leave the date alone. Otherwise every start would push the
      // due day ahead and the interval would never be reached.
      EXPECT_EQ(GetConfigValue("LastBackupDate"), last);
    }
  }
}

TEST_F(MainWindow, FailedAutomaticBackupIsReportedInTheStatusOnly) {
  fs::remove_all(folder.Dir() + "/Backups");
  SetConfig("BackupDir", "");
  SetConfig("AutoBackup", "1");
  SetConfig("AutoBackupInterval", "0");
  SetConfig("LastBackupDate", "2020-01-01");
  TfrmMain& frm = Show();
  EXPECT_EQ(frm.sbStatus->PanelText(1), "Automatische Datensicherung fehlgeschlagen.");
  EXPECT_EQ(frm.sbStatus->PanelText(0), "Bereit.");
  ASSERT_EQ(StatusLines().size(), 1u);
  EXPECT_EQ(StatusLines()[0], "Automatische Datensicherung konnte nicht erstellt werden.");
  // The date stays at the last good backup. Were it moved on failure, an interval of seven days
  // would put off the next try by a week.
  EXPECT_EQ(GetConfigValue("LastBackupDate"), "2020-01-01");
  EXPECT_TRUE(responder.Boxes().empty());
}

// Words stand where the start expects numbers. Reminders, tray icon and window size come from
// separate steps, so checking them all shows that no conversion ended the sequence.
TEST_F(MainWindow, SettingsThatAreNoNumberDoNotCutTheSequenceShort) {
  SetConfig("AutoBackup", "an");
  SetConfig("AUImport", "");
  SetConfig("GAPActivated", "vielleicht");
  TfrmMain& frm = Show();
  EXPECT_TRUE(imports.empty());
  EXPECT_EQ(reminders, 1);
  EXPECT_TRUE(frm.TrayIcon()->IsAdded());
  EXPECT_FALSE(frm.miGAPGSP->isVisible());
  EXPECT_EQ(frm.centralWidget()->width(), 760);
  EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(MainWindow, WithoutImportSettingNoImportIsAskedForButTheRemindersAre) {
  SetConfig("AUImport", "0");
  SetConfig("GAPActivated", "1");
  TfrmMain& frm = Show();
  EXPECT_TRUE(imports.empty());
  EXPECT_EQ(reminders, 1);
  EXPECT_TRUE(frm.miGAPGSP->isVisible());
  EXPECT_TRUE(frm.miGAPGSPRevision->isVisible());
  // The timer's message still calls the run, which then does nothing.
  PostMainMessage(&frm, kMsgImportNow);
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0].mode, 0);
  // With mode 0 the hook is called without the running mark, unlike the run with mode 1 in the
  // first test.
  EXPECT_FALSE(imports[0].runningDuring);
}

TEST_F(MainWindow, NoTrayMeansNoIconAndMinimisingKeepsTheWindow) {
  // Set before Show(), since the window asks for the tray during its start.
  trayExists = false;
  TfrmMain& frm = Show();
  EXPECT_FALSE(frm.TrayIcon()->IsAdded());
  frm.ApplicationEventsMinimize();
  // Without an icon there would be no way back to a hidden window, so it stays visible and the
  // notice about the tray is not shown either.
  EXPECT_TRUE(frm.isVisible());
  EXPECT_TRUE(responder.Forms().empty());
}

TEST_F(MainWindow, ImportMessagesDuringARunStartNoSecondRun) {
  SetConfig("AUImport", "1");
  int nested = 0;
  // Plays an import that pumps events in the middle of its work. Both ways to ask for a run are
  // tried, the message itself and the timer; a second run would raise nested to 2.
  MainWindowHooks().RunAUImport = [&](int32_t, TfrmMain& frm, const bool&) {
    ++nested;
    EXPECT_TRUE(frm.ImportRunning());
    // Timer ticks arriving while the run lets pending events run.
    PostMainMessage(&frm, kMsgImportNow);
    frm.tmAUImportPollingTimer();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };
  TfrmMain& frm = Show();
  EXPECT_EQ(nested, 1);
  EXPECT_FALSE(frm.ImportRunning());
}

// The reminders of the start open once its import run has ended, though the
// run lets pending events run after each file; an import the timer asks for
// while they are open runs at once.
TEST_F(MainWindow, TheRemindersOpenAfterTheStartImportAndHoldNoRun) {
  SetConfig("AUImport", "1");
  std::vector<std::string> events;
  MainWindowHooks().RunAUImport = [&](int32_t, TfrmMain&, const bool&) {
    events.push_back("import begins");
    // Three rounds of pumping stand for three files. Reminders that were merely queued at the
    // start would open in one of them and appear between "import begins" and "import ends".
    for (int file = 0; file < 3; ++file) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
    events.push_back("import ends");
  };
  MainWindowHooks().ShowReminders = [&](TfrmMain& frm) {
    events.push_back("reminders open");
    // As the reminders' own loop runs the timer's message.
    frm.tmAUImportPollingTimer();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    events.push_back("reminders closed");
  };
  Show();
  // The second import lies inside the reminders, so they do not hold the running mark. It brings
  // up no second round of reminders either.
  EXPECT_EQ(events, (std::vector<std::string>{"import begins", "import ends", "reminders open",
                                              "import begins", "import ends", "reminders closed"}));
}

TEST_F(MainWindow, ARunThatThrowsClearsTheRunningMark) {
  SetConfig("AUImport", "1");
  MainWindowHooks().RunAUImport = [](int32_t, TfrmMain&, const bool&) { throw std::runtime_error("kaputt"); };
  TfrmMain& frm = Show();
  // A mark left standing would make the window turn away later imports, as it does during a real
  // run. The exception's text goes to the user in a message box.
  EXPECT_FALSE(frm.ImportRunning());
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text, "kaputt");
}

TEST_F(MainWindow, ClosingDuringAnImportWaitsForTheRunsEnd) {
  // Import is off during the start, so that the single run of this test is the one posted below,
  // after the hook has been replaced.
  SetConfig("AUImport", "0");
  TfrmMain& frm = Show();
  QSignalSpy closed(&frm, &TfrmMain::MainWindowClosed);
  SetConfig("AUImport", "1");
  int filesAfterClose = -1;
  // closeRequested is a reference, so the run sees the change the moment close() sets it, without
  // asking the window.
  MainWindowHooks().RunAUImport = [&](int32_t, TfrmMain& running, const bool& closeRequested) {
    for (int file = 0; file < 5; ++file) {
      // The request comes in the third round and is noticed in the same one: file is 2, the flag
      // is read right after, and filesAfterClose becomes 2.
      if (file == 2) running.close();
      if (closeRequested) {
        filesAfterClose = file;
        break;
      }
    }
    // While the run is on the stack, the window and the connection have to stay, since the import
    // still uses both. The close takes effect once the hook has returned.
    EXPECT_TRUE(running.isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_NE(DBConnection, nullptr);
  };
  PostMainMessage(&frm, kMsgImportNow);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(filesAfterClose, 2);
  EXPECT_TRUE(frm.CloseRequested());
  EXPECT_FALSE(frm.isVisible());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(DBConnection, nullptr);
  EXPECT_FALSE(frm.TrayIcon()->IsAdded());
}

TEST_F(MainWindow, StatusLinesKeepTheirRecordIds) {
  std::vector<int32_t> opened;
  MainWindowHooks().OpenAUEntry = [&](TfrmMain&, int32_t id) { opened.push_back(id); };
  TfrmMain& frm = Show();
  frm.memStatusMessages->AddLine("AU importiert", {kStatusItemImportedAU, 42});
  frm.memStatusMessages->AddLine("Automatische Datensicherung konnte nicht erstellt werden.");
  frm.memStatusMessages->AddLine("AU importiert", {kStatusItemImportedAU, 7});
  // Asserted because the next line reads through the pointer.
  ASSERT_NE(frm.memStatusMessages->ItemObject(0), nullptr);
  EXPECT_EQ(frm.memStatusMessages->ItemObject(0)->Value, 42);
  EXPECT_EQ(frm.memStatusMessages->ItemObject(1), nullptr);
  EXPECT_EQ(frm.memStatusMessages->ItemObject(2)->Value, 7);
  // There are three lines, so row 3 is out of range and gives null, just like a line without an
  // id.
  EXPECT_EQ(frm.memStatusMessages->ItemObject(3), nullptr);

  // Row 1 has no record id and opens nothing. Rows 2 and 0 follow, so the ids arrive as 7 and then
  // 42, which shows that the id belongs to the row and not to the order of the clicks.
  for (int row : {1, 2, 0}) {
    frm.memStatusMessages->setCurrentRow(row);
    frm.memStatusMessagesDblClick();
  }
  EXPECT_EQ(opened, (std::vector<int32_t>{7, 42}));

  frm.close();
  EXPECT_EQ(frm.memStatusMessages->ItemObject(0), nullptr);
}

// A run that refuses the import folder, or finds none, says why in the
// status bar's second panel: the note is read whole in the window as the
// start sizes it, a line more where it needs one, and the status list stays
// above the bar.
TEST_F(MainWindow, TheImportsNoteIsReadWhole) {
  // The two flags are global and outlive the test, so their values are kept here and put back at
  // the end.
  const bool dbWritable = DBDirWritable;
  const bool importWritable = ImportDirWritable;
  const struct {
    const char* name;
    bool importDirWritable;
    const char* note;
  } cases[] = {
      {"the import folder refused", false,
       "Keine Änderungsrechte auf AU Importverzeichnis oder Datenbank. AU Import (*.TAB) nicht "
       "durchgeführt."},
      {"no import folder", true,
       "Einlesen der AU Importdateien (*.TAB) fehlgeschlagen. In der Konfiguration angegebener Pfad ist "
       "möglicherweise ungültig."},
  };
  fs::remove_all(folder.Dir() + "/ZQTAB");
  SetConfig("TABFileDir", folder.Dir() + "/Eingang");
  SetConfig("AUImport", "1");
  // Runs the real import with the window's own status object in place of the recorder, so that the
  // notes come from the code that writes them in use.
  MainWindowHooks().RunAUImport = [](int32_t mode, TfrmMain& frm, const bool& closeRequested) {
    TMainImportStatus status(frm);
    RunAUImport(mode, status, closeRequested);
  };
  DBDirWritable = true;
  ImportDirWritable = false;
  TfrmMain& frm = Show();
  // Direct children alone are taken, so labels nested deeper in the bar cannot shift the panel
  // index.
  const QList<QLabel*> panels = frm.sbStatus->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(panels.size(), 2);
  const QLabel& note = *panels[1];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImportDirWritable = c.importDirWritable;
    PostMainMessage(&frm, kMsgImportNow);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(frm.sbStatus->PanelText(1), c.note);
    // Where the label puts its text: inside its frame, past its indent.
    QRect room = note.contentsRect();
    // A framed QLabel without an explicit indent moves its text in by half the width of an "x";
    // the usable room is narrower by that amount.
    room.setLeft(room.left() + note.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2);
    // Measures the text wrapped to the width of the room. If it needs more lines than fit, the
    // result is taller than the room and contains() fails.
    const QRect needed =
        note.fontMetrics().boundingRect(room, Qt::TextWordWrap | note.alignment(), note.text());
    EXPECT_TRUE(room.contains(needed)) << "needs " << needed.width() << " x " << needed.height() << ", has "
                                       << room.width() << " x " << room.height();
    // Finds a label that is big enough but cut off by its parent or covered by a sibling: the
    // visible part would then be smaller than its rectangle.
    const QRect shown = note.visibleRegion().boundingRect();
    EXPECT_EQ(shown, note.rect()) << "shows " << shown.width() << " x " << shown.height() << " of "
                                  << note.width() << " x " << note.height();
    EXPECT_EQ(panels[0]->width(), 300);
    EXPECT_EQ(frm.centralWidget()->width(), 760);
    // An extra line in the bar comes out of the central widget. A bar of 40, for example, leaves
    // 570, and the list then has to end at 555.
    EXPECT_EQ(frm.centralWidget()->height() + frm.sbStatus->height(), 610);
    const QRect list = frm.memStatusMessages->geometry();
    EXPECT_EQ(list.y() + list.height(), frm.centralWidget()->height() - 15);
  }
  DBDirWritable = dbWritable;
  ImportDirWritable = importWritable;
}

TEST_F(MainWindow, CommandsWithoutTheirWindowAreDisabled) {
  int programmRuns = 0;
  // The one command with a hook here. It changes the setting as the configuration window would, so
  // the menu can be checked right after it.
  MainWindowHooks().Commands[TMainCommand::Programm] = [&](TfrmMain&) {
    ++programmRuns;
    SetConfigValue("GAPActivated", "1");
  };
  SetConfig("GAPActivated", "0");
  TfrmMain& frm = Show();
  EXPECT_FALSE(frm.miAU->isEnabled());
  EXPECT_FALSE(frm.miStatistikAnzeigen->isEnabled());
  EXPECT_FALSE(frm.miDatensicherung->isEnabled());
  EXPECT_FALSE(frm.AUErfassen->isEnabled());
  // Ending the program, the help and the configuration stay available, while the commands above
  // them have no hook and are disabled.
  EXPECT_TRUE(frm.miBeenden->isEnabled());
  EXPECT_TRUE(frm.miHilfe->isEnabled());
  EXPECT_TRUE(frm.miProgramm->isEnabled());
  EXPECT_TRUE(frm.Einstellungen->isEnabled());
  EXPECT_EQ(frm.miAU->text().toStdString(), "AU\tStrg+A");  // German key names, as the users know them
  EXPECT_EQ(frm.evtBeenden->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));

  // The configuration's GAP switch shows at once.
  frm.evtProgramm->trigger();
  // The window has to read the setting again after the command has returned, as no restart and no
  // change of the active window happens here.
  EXPECT_EQ(programmRuns, 1);
  EXPECT_TRUE(frm.miGAPGSP->isVisible());
}

// GAP/GSP switched on in the program configuration shows "GAP / GSP" in
// "Erfassen" and makes Ctrl+G work at once, without a restart; switched off
// where a window opened over the main window reaches the configuration (the
// stock book, the reminders), both go as soon as the main window is in front
// again.
TEST_F(MainWindow, SwitchingGAPGSPOnShowsItsCommandAndShortcutAtOnce) {
  int gapRuns = 0;
  MainWindowHooks().Commands[TMainCommand::GAPGSP] = [&](TfrmMain&) { ++gapRuns; };
  InstallShellCommands(MainWindowHooks());
  // Replaced after InstallShellCommands, so that the installed command cannot take the place of
  // this one. It switches the setting off behind the main window's back.
  MainWindowHooks().Commands[TMainCommand::Siegelverwaltung] = [](TfrmMain&) {
    ASSERT_TRUE(SetConfigValue("GAPActivated", "0"));
  };
  SetConfig("GAPActivated", "0");
  TfrmMain& frm = Show();
  QApplication::setActiveWindow(&frm);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
  // Lists the visible entries in menu order with their key text, so a wrong position shows as well
  // as a missing entry.
  const auto erfassen = [&] {
    Strings shown;
    for (QAction* item : frm.mnuErfassen->actions())
      if (item->isVisible()) shown.push_back(item->text().toStdString());
    return shown;
  };
  EXPECT_EQ(erfassen(), (Strings{"AU\tStrg+A", "Feinstaubplakette\tStrg+F", "Fällige Kundenfahrzeuge"}));
  QTest::keyClick(&frm, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(gapRuns, 0) << "switched off";

  // Queued before the key click, since the configuration is open and waiting for its answer while
  // keyClick is still running.
  responder.AnswerForm([](QDialog& form) {
    auto& configuration = static_cast<TfrmProgramConfiguration&>(form);
    configuration.cbGAPActivate->setChecked(true);
    configuration.btnSpeichern->click();
  });
  QTest::keyClick(&frm, Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(responder.Forms().size(), 1u) << "Ctrl+C opened no configuration";
  EXPECT_EQ(GetConfigValue("GAPActivated"), "1");
  EXPECT_EQ(erfassen(), (Strings{"AU\tStrg+A", "GAP / GSP\tStrg+G", "Feinstaubplakette\tStrg+F",
                                 "Fällige Kundenfahrzeuge"}));
  EXPECT_TRUE(frm.miGAPGSPRevision->isVisible());
  QTest::keyClick(&frm, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(gapRuns, 1) << "Ctrl+G";

  // Switched off from the stock book's way: the main window comes back to
  // the front when the windows over it close.
  QTest::keyClick(&frm, Qt::Key_B, Qt::ControlModifier);
  QWidget other;
  other.show();
  // Another window takes the front and gives it back, which stands for closing a window over the
  // main one and makes it read the setting again.
  QApplication::setActiveWindow(&other);
  QApplication::setActiveWindow(&frm);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
  EXPECT_FALSE(frm.miGAPGSP->isVisible());
  EXPECT_FALSE(frm.miGAPGSPRevision->isVisible());
  QTest::keyClick(&frm, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(gapRuns, 1) << "switched off again";
}

// A window that may refuse to close.
class TStubbornForm : public TVumoForm {
 public:
  using TVumoForm::TVumoForm;
  // Read at each close, so a test can let the same window refuse first and give way later.
  bool refuse = false;

 protected:
  void FormCloseQuery(bool& canClose) override { canClose = !refuse; }
};

TEST_F(MainWindow, BeendenClosesAnOpenModalWindowFirst) {
  TfrmMain& frm = Show();
  QSignalSpy closed(&frm, &TfrmMain::MainWindowClosed);
  auto* modal = new TStubbornForm(&frm);
  modal->setWindowModality(Qt::ApplicationModal);
  modal->show();
  ASSERT_EQ(QApplication::activeModalWidget(), modal);

  modal->refuse = true;
  frm.BeendenClick();
  // A close that was merely queued would be carried out here, so the expectations also rule out a
  // delayed one.
  QCoreApplication::processEvents();
  EXPECT_TRUE(modal->isVisible());
  EXPECT_TRUE(frm.isVisible());
  EXPECT_NE(DBConnection, nullptr);

  modal->refuse = false;
  frm.BeendenClick();
  // The modal window closes within the click, while the main window follows in the next round of
  // events. The visible window and the open connection just below mark that order.
  EXPECT_FALSE(modal->isVisible());
  EXPECT_TRUE(frm.isVisible());
  EXPECT_NE(DBConnection, nullptr);
  QCoreApplication::processEvents();
  EXPECT_FALSE(frm.isVisible());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(DBConnection, nullptr);
  // The main window is its parent and still exists until TearDown; a child deleted first takes
  // itself off the parent's list, so it is not deleted twice.
  delete modal;
}

TEST_F(MainWindow, MinimisingShowsTheNoticeOnceAndRestoringBringsTheMenuBack) {
  SetConfig("WindowHideState", "2");
  TfrmMain& frm = Show();
  // Ticking the box is what sets bit 0 of WindowHideState on OK: 2 becomes 3 and bit 1 is kept.
  responder.AnswerForm([](QDialog& form) {
    auto& notice = static_cast<TfrmTaskbarNotification&>(form);
    notice.cbShowAgain->setChecked(true);
    notice.btnOk->click();
  });
  frm.ApplicationEventsMinimize();
  ASSERT_EQ(responder.Forms().size(), 1u);
  EXPECT_EQ(responder.Forms()[0].result, mrOk);
  EXPECT_EQ(GetConfigValue("WindowHideState"), "3");
  EXPECT_FALSE(frm.isVisible());
  // isHidden() tells whether the menu itself was hidden. isVisible() would be false anyway, since
  // its window is not on the screen.
  EXPECT_TRUE(frm.mnuMain->isHidden());
  EXPECT_TRUE(frm.Wiederherstellen->isEnabled());

  // A left double-click on the icon restores.
  PostMainMessage(&frm, kMsgTrayNotify, kTrayLeftDoubleClick);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(frm.isVisible());
  EXPECT_FALSE(frm.mnuMain->isHidden());
  EXPECT_FALSE(frm.Wiederherstellen->isEnabled());

  // Bit 0 set: no notice, the menu stays.
  frm.ApplicationEventsMinimize();
  // Still the one form from the first time, so no second notice was opened.
  EXPECT_EQ(responder.Forms().size(), 1u);
  EXPECT_FALSE(frm.isVisible());
  EXPECT_FALSE(frm.mnuMain->isHidden());

  // A single left click does nothing; a second start's message shows the window.
  PostMainMessage(&frm, kMsgTrayNotify, kTrayLeftButtonUp);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(frm.isVisible());
  PostMainMessage(&frm, kMsgShowAgain);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(frm.isVisible());

  // A right-button release opens the tray menu.
  PostMainMessage(&frm, kMsgTrayNotify, kTrayRightButtonUp);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(frm.PopupMenu->isVisible());
  // The popup is closed so that it does not stay open beyond the test and take the input.
  frm.PopupMenu->hide();
}

TEST_F(MainWindow, ConfirmingTheNoticeWithoutTheTickBringsItAgain) {
  SetConfig("WindowHideState", "0");
  TfrmMain& frm = Show();
  // The notice is confirmed without the tick, so bit 0 stays clear and the setting remains "0".
  responder.AnswerForm(mrOk);
  frm.ApplicationEventsMinimize();
  EXPECT_EQ(GetConfigValue("WindowHideState"), "0");
  // The window must be back before it can be minimised again, and the second notice gets its own
  // queued answer.
  frm.WiederherstellenClick();
  responder.AnswerForm(mrOk);
  frm.ApplicationEventsMinimize();
  EXPECT_EQ(responder.Forms().size(), 2u);
  EXPECT_EQ(responder.Forms()[0].className, "TfrmTaskbarNotification");
}

}  // namespace
