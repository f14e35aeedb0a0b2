#pragma once
// The main window: the program's hub and the owner of its run. It sets the
// program's date format, owns the wait dialog, starts the logger, runs the
// automatic backup, polls for AU result files, keeps the status list and
// the tray icon, and hands its menu commands to the windows of the other
// folders through MainWindowHooks.
#include <QEvent>
#include <QListWidget>
#include <QMainWindow>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DlgWait.h"
#include "Sqlclass.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QKeySequence;
class QProgressBar;
class QThread;
class QTimer;
class TDeferredDatabaseCheck;
class TStartJobs;
class TStatusBar;
class TTrayIcon;
class TfrmMain;

// The main window's own messages; each is a custom event whose type is the number.
constexpr int kMsgImportNow = 1059;      // import now
constexpr int kMsgShowReminders = 1324;  // open the reminders window
constexpr int kMsgTrayNotify = 1325;     // tray icon: lParam holds the mouse message
constexpr int kMsgShowAgain = 1326;      // show the window again (a second start)

class TMainMessageEvent : public QEvent {
 public:
  explicit TMainMessageEvent(int message, int lParam = 0)
      : QEvent(static_cast<QEvent::Type>(message)), LParam(lParam) {}
  int Message() const { return static_cast<int>(type()); }
  int LParam;
};

// Posts message to window; it is handled from the event loop.
void PostMainMessage(QObject* window, int message, int lParam = 0);

// The object a status line may carry: kind 1 is an AU record the import
// stored, value its ID. The list owns it until the main window closes.
struct TStatusItemObject {
  int32_t Kind = 0;
  int32_t Value = 0;
};
constexpr int32_t kStatusItemImportedAU = 1;

// The status list: lines of text, some with an item object.
class TStatusListBox : public QListWidget {
 public:
  explicit TStatusListBox(QWidget* parent = nullptr);
  ~TStatusListBox() override;

  void AddLine(const std::string& text);
  void AddLine(const std::string& text, const TStatusItemObject& object);
  std::string LineText(int row) const;
  // Null for a line without object, a freed one, one of a database that
  // has been replaced, or a row out of range.
  const TStatusItemObject* ItemObject(int row) const;
  // The database has been replaced (a restore): the lines stay, but what
  // they name is not in it, so they open nothing from now on.
  void ForgetDatabase();
  void FreeItemObjects();

 private:
  std::vector<std::unique_ptr<TStatusItemObject>> objects_;    // one per line
  std::vector<std::unique_ptr<TStatusItemObject>> forgotten_;  // of replaced databases
};

// The menu commands whose windows live in other folders.
enum class TMainCommand {
  Datensicherung,
  SicherungEinspielen,
  AU,
  GAPGSP,
  Feinstaubplakette,
  FaelligeKundenfahrzeuge,
  StatistikAnzeigen,
  DatenexportInnung,
  Siegelverwaltung,
  AURevision,
  GAPGSPRevision,
  Personaldaten,
  Betriebsdaten,
  Geraetedaten,
  Programm,
  UpdateCheck,
  Info,
};

// Opens the command's window with the main window as owner (ShowModalForm).
using TMainCommandHandler = std::function<void(TfrmMain& owner)>;

// What the program entry fills in before it creates the main window. A
// command without handler shows in the menu, disabled.
struct TMainWindowHooks {
  std::map<TMainCommand, TMainCommandHandler> Commands;
  // The AU import run: mode is AUImport read leniently; it reports through
  // the main window's sbStatus and memStatusMessages, lets pending events run
  // after each file and stops after the current file once closeRequested is set.
  std::function<void(int32_t mode, TfrmMain& main, const bool& closeRequested)> RunAUImport;
  // Message 1324: collect the reminders and show their window when any is due.
  std::function<void(TfrmMain& main)> ShowReminders;
  // Double-click on an imported AU's status line: open its entry dialog.
  std::function<void(TfrmMain& main, int32_t auId)> OpenAUEntry;
  // With CheckForUpdates on: the started update-check thread. Closing the
  // main window asks it to stop (requestInterruption) and waits for it.
  std::function<std::unique_ptr<QThread>(TfrmMain& main)> StartUpdateCheck;
  // Given each reading connection of the start's whole-file check before it
  // reads, and the connection that makes the start's lookup indexes.
  std::function<void(TSQL& reader)> StartCheckOpened;
  std::function<void(TSQL& writer)> StartJobsOpened;
  // How long no write may have needed the file before the start's check or
  // jobs try again what gave way to it; how long, too, before the check reads
  // again a file it could not read at all.
  std::chrono::milliseconds StartRetryAfter{10000};
};
TMainWindowHooks& MainWindowHooks();

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* owner = nullptr);
  ~TfrmMain() override;

  bool ImportRunning() const { return importRunning; }
  bool CloseRequested() const { return closeRequested; }
  // A backup or restore runs, from its picker to its last box.
  bool LongCommandRunning() const { return longCommands_ > 0; }
  // A backup or restore asked for during an import run waits for its end.
  bool CommandWaitsForImport() const { return heldCommand_.has_value(); }
  // The check of the whole database, started at the first show, has given
  // its verdict: sound or damaged.
  bool DatabaseChecked() const { return databaseChecked_; }
  // The start's jobs on the database (the missing lookup indexes, the due
  // automatic backup) still run on their thread.
  bool StartJobsRunning() const { return startJobs_ != nullptr; }
  // The progress of those jobs, in the status bar while they run.
  QProgressBar* StartJobsProgress() const { return startJobsBar_; }
  bool CommandEnabled(TMainCommand command) const;
  TTrayIcon* TrayIcon() const { return trayIcon; }

  // Life cycle.
  void FormCreate();
  void FormShow();
  // allow false keeps the window open.
  void FormClose(bool& allow);
  void FormResize();

  // Commands.
  void miDatensicherungClick();
  void miSicherungEinspielenClick();
  void miBeendenClick();
  void miAUClick();
  void miGAPGSPClick();
  void miFeinstaubplaketteClick();
  void FlligeKundenfahrzeuge1Click();
  void miStatistikAnzeigenClick();
  void miDatenexportInnungClick();
  void miPlakettenverwaltungClick();
  void miInterneAURevisionClick();
  void miGAPGSPRevisionClick();
  void miPersonaldatenClick();
  void miBetriebsdatenClick();
  void miGeraetedatenClick();
  void miProgrammClick();
  void miHilfeClick();
  void miUpdateCheckClick();
  void miInfoClick();

  // Messages, polling, status list and tray.
  void tmAUImportPollingTimer();
  void WMImportNow();
  void WMShowReminders();
  void OnNotifyIcon(int mouseMessage);
  void ShowMainWindow();
  void NotifyIcon(bool add);
  void WiederherstellenClick();
  void AUErfassenClick();
  void EinstellungenClick();
  void BeendenClick();
  void ApplicationEventsMinimize();
  void memStatusMessagesDblClick();

  // Components.
  QWidget* pnlClient = nullptr;
  QLabel* imgBackground = nullptr;
  TStatusBar* sbStatus = nullptr;
  TStatusListBox* memStatusMessages = nullptr;
  QMenuBar* mnuMain = nullptr;
  QActionGroup* alShortcuts = nullptr;
  QTimer* tmAUImportPolling = nullptr;
  QMenu* PopupMenu = nullptr;
  TTrayIcon* trayIcon = nullptr;

  QMenu* mnuDatei = nullptr;
  QMenu* mnuErfassen = nullptr;
  QMenu* mnuStatistik = nullptr;
  QMenu* mnuSiegel = nullptr;
  QMenu* mnuRevisionen = nullptr;
  QMenu* mnuEinstellungen = nullptr;
  QMenu* mnuHilfe = nullptr;

  QAction* miDatensicherung = nullptr;
  QAction* miSicherungEinspielen = nullptr;
  QAction* miBeenden = nullptr;
  QAction* miAU = nullptr;
  QAction* miGAPGSP = nullptr;
  QAction* miFeinstaubplakette = nullptr;
  QAction* FlligeKundenfahrzeuge1 = nullptr;
  QAction* miStatistikAnzeigen = nullptr;
  QAction* miDatenexportInnung = nullptr;
  QAction* miPlakettenverwaltung = nullptr;
  QAction* miInterneAURevision = nullptr;
  QAction* miGAPGSPRevision = nullptr;
  QAction* miPersonaldaten = nullptr;
  QAction* miBetriebsdaten = nullptr;
  QAction* miGeraetedaten = nullptr;
  QAction* miProgramm = nullptr;
  QAction* miHilfe = nullptr;
  QAction* miUpdateCheck = nullptr;
  QAction* miInfo = nullptr;

  QAction* evtDatensicherung = nullptr;
  QAction* evtSicherungEinspielen = nullptr;
  QAction* evtBeenden = nullptr;
  QAction* evtAu = nullptr;
  QAction* evtGAPGSP = nullptr;
  QAction* evtFeinstaubplakette = nullptr;
  QAction* evtStatistikAnzeigen = nullptr;
  QAction* evtDatenExport = nullptr;
  QAction* evtSiegelverwaltung = nullptr;
  QAction* evtAURevision = nullptr;
  QAction* evtGAPGSPRevision = nullptr;
  QAction* evtProgramm = nullptr;
  QAction* evtHilfe = nullptr;
  QAction* evtInfo = nullptr;

  QAction* Wiederherstellen = nullptr;
  QAction* AUErfassen = nullptr;
  QAction* Einstellungen = nullptr;
  QAction* Beenden = nullptr;

 Q_SIGNALS:
  // The window has closed for good; the program entry ends its event loop.
  void MainWindowClosed();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void createComponents();
  void createMenu();
  void createTrayMenu();
  QAction* AddCommand(QMenu* menu, const char* name, const QString& caption, void (TfrmMain::*handler)());
  QAction* AddAction(const char* name, const QString& caption, const QString& category,
                     const QKeySequence& shortcut, QAction* item);
  void LoadBackgroundPicture();
  void SetMenuPictures();
  bool AutomaticBackupDue() const;
  void AutomaticBackupDone(int32_t result, const std::string& path);
  // The jobs run off the window's thread and connection, the window usable
  // meanwhile; the import and the reminders follow when they end.
  void StartJobsTick();
  void FinishStartJobs();
  void ContinueStartSequence();
  // The start reads the whole database only once the window shows. Nothing
  // of the program's own accord (the indexes, the automatic backup, the
  // import) writes into the file or copies it before the verdict "sound",
  // however long the check takes; the reminders wait for it too. A damaged
  // database is told, a restore offered, and the window closes; nothing of
  // the program's own writes into it again.
  void StartDatabaseCheck();
  void DatabaseCheckDone(TSQL::TCheck check);
  void DamagedDatabaseFound();
  void RunStartSequence();
  // Starts the jobs on their thread: the lookup work the database lacks
  // (the lookup indexes, search and kept tables, the statistics) and, with
  // backup, the automatic backup into backupFolder; false, and nothing
  // started, when there is nothing to do. continueStart: the import and the
  // reminders follow when the jobs end, as at the start.
  bool StartJobs(bool backup, const std::string& backupFolder, bool continueStart);
  // The commands that copy, replace or read the whole file cannot run beside
  // the start's jobs; what they are is said instead.
  bool HeldByStartJobs(TMainCommand command) const;
  // A statement of the window's thread that waits for a lock shows the wait
  // window after about a second, until the wait ends.
  void LockWaitNotice(bool waiting);
  void ApplyGAPMenuRule();
  void RunCommand(TMainCommand command);
  // Commands that close the connection and copy or replace the file.
  static bool IsLongCommand(TMainCommand command);
  // The wait window while a command waits for the import run's end.
  void ImportWaitNotice(bool waiting);
  void RunHeldCommand();
  // Runs what copies or replaces the database (a backup, a restore) as one
  // long command: no import starts and no reminders open meanwhile, and an
  // end asked for meanwhile is done when it is over.
  void RunAsLongCommand(const std::function<void()>& run);
  // An end asked for during a long command: what it waits for is cancelled
  // as "Abbrechen" does, every box or picker it brings is closed, until it
  // has returned.
  void DriveEnd();
  void EnableCommands();

  std::unique_ptr<QThread> updateNotifierThread;
  std::unique_ptr<TDeferredDatabaseCheck> databaseCheck_;
  std::unique_ptr<TStartJobs> startJobs_;
  QTimer* startJobsTimer_ = nullptr;
  QProgressBar* startJobsBar_ = nullptr;
  bool databaseChecked_ = false;
  bool startSequenceBegun_ = false;
  bool continueStart_ = false;  // of the running start jobs
  bool databaseDamaged_ = false;
  bool lockWaitShown_ = false;
  TDlgWait::TKept lockWaitKept_;
  bool importRunning = false;
  bool closeRequested = false;
  // The reminders asked for while an import run or a long command was under
  // way: they open when it has ended, so their window never holds the run
  // and never reads with the connection closed.
  bool remindersPending_ = false;
  int longCommands_ = 0;
  std::optional<TMainCommand> heldCommand_;
  bool importWaitShown_ = false;
  TDlgWait::TKept importWaitKept_;
  bool endRequested_ = false;
  QTimer* endDriver_ = nullptr;
  bool shown_ = false;
  bool closed_ = false;
  bool shortcutsSuspended_ = true;
};

// The main window while it exists.
extern TfrmMain* frmMain;
