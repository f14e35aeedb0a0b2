// The main window's life cycle: creation, first show, resizing and closing.
#include "MainForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QShowEvent>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "AppPaths.h"
#include "DateTime.h"
#include "DialogService.h"
#include "DlgWait.h"
#include "FormatSettings.h"
#include "MainFormSupport.h"
#include "ProgramPictures.h"
#include "Qvlogger.h"
#include "ScreenFit.h"
#include "Sqlclass.h"
#include "StatusBar.h"
#include "Strings.h"
#include "TrayIcon.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"
#include "Vumobackup.h"
#include "Vumoentry.h"
#include "Vumostartcheck.h"
#include "Vumostartjobs.h"

TfrmMain* frmMain = nullptr;

namespace {

// What the start does in the status bar's first panel meanwhile.
constexpr const char* kCheckingText = "Die Datenbank wird geprüft …";
constexpr const char* kIndexesText = "Die Datenbank wird für schnelle Suchen vorbereitet...";
constexpr const char* kBackupText = "Führe automatische Datensicherung durch...";

// The client area as designed, and the one the window takes when first shown.
constexpr int kDesignClientWidth = 481;
constexpr int kDesignClientHeight = 344;
constexpr int kShownClientWidth = 760;
constexpr int kShownClientHeight = 610;
// The status list keeps its distance to the left, right and bottom edges.
constexpr int kListLeft = 8;
constexpr int kListRightMargin = 8;
constexpr int kListBottomMargin = 15;
constexpr int kListHeight = 113;

}  // namespace

// The posted event belongs to Qt's queue, which deletes it after delivery, so it must come from
// new. A null window makes the call do nothing.
void PostMainMessage(QObject* window, int message, int lParam) {
  if (window) QCoreApplication::postEvent(window, new TMainMessageEvent(message, lParam));
}

// The static is built at the first call, so the handlers can be filled in before a main window
// exists, and each caller gets the same instance.
TMainWindowHooks& MainWindowHooks() {
  static TMainWindowHooks hooks;
  return hooks;
}

TStatusListBox::TStatusListBox(QWidget* parent) : QListWidget(parent) {}

TStatusListBox::~TStatusListBox() = default;

// The null keeps objects_ as long as the list, so a row number serves as index into both. A line
// added with addItem alone would shift the objects of later lines.
void TStatusListBox::AddLine(const std::string& text) {
  addItem(QString::fromStdString(text));
  objects_.push_back(nullptr);
}

void TStatusListBox::AddLine(const std::string& text, const TStatusItemObject& object) {
  addItem(QString::fromStdString(text));
  objects_.push_back(std::make_unique<TStatusItemObject>(object));
}

std::string TStatusListBox::LineText(int row) const {
  const QListWidgetItem* line = item(row);
  return line ? line->text().toStdString() : std::string();
}

// The list keeps ownership: the pointer holds only until FreeItemObjects or the list's end. A row
// of -1, as Qt gives for no current row, returns null.
const TStatusItemObject* TStatusListBox::ItemObject(int row) const {
  if (row < 0 || row >= static_cast<int>(objects_.size())) return nullptr;
  return objects_[row].get();
}

// Moving out of a unique_ptr leaves null in its place, so ItemObject finds nothing for these rows
// while the row count stays right. The objects themselves live on in forgotten_, which keeps a
// pointer handed out earlier valid until FreeItemObjects.
void TStatusListBox::ForgetDatabase() {
  for (auto& object : objects_)
    if (object) forgotten_.push_back(std::move(object));
}

// Only the objects go; the emptied entries stay, so rows and objects_ still match and lines can be
// added afterwards.
void TStatusListBox::FreeItemObjects() {
  for (auto& object : objects_) object.reset();
  forgotten_.clear();
}

TfrmMain::TfrmMain(QWidget* owner) : QMainWindow(owner) {
  createComponents();
  DlgWait = new TDlgWait(this);
  // The notice is registered with the class and not with this window, so it holds a QPointer,
  // which turns null when the window goes. It lets through only waits of the window's own
  // connection on the window's own thread, because widgets may not be touched from another one.
  const QPointer<TfrmMain> window(this);
  TSQL::SetLockWaitNotice([window](const TSQL& connection, bool waiting) {
    if (window && &connection == DBConnection && QThread::currentThread() == window->thread())
      window->LockWaitNotice(waiting);
  });
  // This comes last because FormCreate measures pnlClient and sbStatus for the picture and hands
  // the window to the update hook, so the components must exist by then.
  RunGuarded([this] { FormCreate(); });
}

TfrmMain::~TfrmMain() {
  // The notice is taken away first, so that no lock wait during the steps below calls into a
  // window that is being destroyed.
  TSQL::SetLockWaitNotice({});
  databaseCheck_.reset();
  startJobs_.reset();  // waits for the thread
  // A QThread must not be destroyed while it runs, so the thread is asked to stop and then waited
  // for. After a normal close FormClose has already reset the pointer and this is skipped.
  if (updateNotifierThread) {
    updateNotifierThread->requestInterruption();
    updateNotifierThread->wait();
  }
  // The wait window is a child and is deleted later by the base class destructor. The global is
  // cleared here, while parent() can still be asked.
  if (DlgWait && DlgWait->parent() == this) DlgWait = nullptr;
  if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::createComponents() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("VUMO Version 5"));
  QIcon icon = ProgramIcon();
  if (icon.isNull()) icon = QApplication::windowIcon();
  setWindowIcon(icon);

  pnlClient = new QWidget(this);
  setCentralWidget(pnlClient);
  imgBackground = new QLabel(pnlClient);
  imgBackground->setObjectName(QStringLiteral("imgBackground"));
  imgBackground->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  sbStatus = new TStatusBar({300, -1}, this);
  sbStatus->setObjectName(QStringLiteral("sbStatus"));
  sbStatus->SetPanelText(0, "Bereit.");
  setStatusBar(sbStatus);
  startJobsBar_ = new QProgressBar(sbStatus);
  startJobsBar_->setObjectName(QStringLiteral("pbStartJobs"));
  // StartJobsTick puts Progress() in unscaled, so that value counts in thousandths: 250 is a
  // quarter.
  startJobsBar_->setRange(0, 1000);
  startJobsBar_->setTextVisible(false);
  startJobsBar_->setFixedSize(120, 14);
  sbStatus->addPermanentWidget(startJobsBar_);
  startJobsBar_->hide();

  memStatusMessages = new TStatusListBox(pnlClient);
  memStatusMessages->setObjectName(QStringLiteral("memStatusMessages"));
  memStatusMessages->setCursor(Qt::PointingHandCursor);
  memStatusMessages->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
  ConnectHandler(memStatusMessages, &QListWidget::itemDoubleClicked, this,
                 &TfrmMain::memStatusMessagesDblClick);

  createMenu();
  createTrayMenu();

  tmAUImportPolling = new QTimer(this);
  tmAUImportPolling->setObjectName(QStringLiteral("tmAUImportPolling"));
  tmAUImportPolling->setInterval(15000);
  ConnectHandler(tmAUImportPolling, &QTimer::timeout, this, &TfrmMain::tmAUImportPollingTimer);
  tmAUImportPolling->start();

  trayIcon = new TTrayIcon(this);
  trayIcon->OnNotify = [this](int mouseMessage) { PostMainMessage(this, kMsgTrayNotify, mouseMessage); };

  // From here on a resize of pnlClient runs FormResize, which uses imgBackground, sbStatus and
  // memStatusMessages, so all three must have been created above.
  pnlClient->installEventFilter(this);
  move(0, 90);
  const int menuHeight = menuBar()->sizeHint().height();
  // The menu bar takes its height from the window, so it is added to keep the designed client
  // area. Qt holds back resize events while a window is hidden, hence the direct call of
  // FormResize below.
  resize(kDesignClientWidth, kDesignClientHeight + menuHeight);
  FormResize();
}

void TfrmMain::FormCreate() {
  FormatSettings.DateSeparator = '-';
  FormatSettings.ShortDateFormat = "yyyy/mm/dd";
  LoadBackgroundPicture();
  if (StrToIntDef(ConfigValueOrEmpty("CheckForUpdates"), 0) != 0 && MainWindowHooks().StartUpdateCheck)
    updateNotifierThread = MainWindowHooks().StartUpdateCheck(*this);
}

void TfrmMain::LoadBackgroundPicture() {
  const QRect client = pnlClient->rect();
  // The width is the client's own, while the height counts the status bar in. At the first show
  // that makes 760 by 610, within 770 by 620, so the normal picture is taken; a larger window gets
  // the large one.
  const bool normal = client.width() <= 770 && client.height() + sbStatus->height() <= 620;
  const std::string path =
      JoinPath(GetAppDir(), normal ? "\\Icons\\Background.jpg" : "\\Icons\\Background_Large.jpg");
  QPixmap picture;
  // Without the picture the window shows its plain background.
  if (!picture.load(QString::fromStdString(path))) {
    imgBackground->clear();
    imgBackground->setProperty("pictureFile", QString());
    return;
  }
  imgBackground->setPixmap(picture);
  imgBackground->setProperty("pictureFile", QString::fromStdString(path));
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous shows come from the window system, for instance after minimizing, and later ones
  // from the program. Neither may run FormShow again, which would start a second database check.
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  RunGuarded([this] { FormShow(); });
}

void TfrmMain::FormShow() {
  if (qvt::QVLogger* logger = qvt::QVLogger::Instance()) {
    logger->SetLevel(qvt::QVLogLevel::Error | qvt::QVLogLevel::Warning | qvt::QVLogLevel::Info |
                     qvt::QVLogLevel::DebugRaw | qvt::QVLogLevel::DebugMiddle | qvt::QVLogLevel::DebugFine);
    if (!logger->IsRunning()) logger->Start(qvt::QVStringA());
  }
  shortcutsSuspended_ = true;

  StartDatabaseCheck();

  NotifyIcon(true);
  Wiederherstellen->setEnabled(false);

  const int menuHeight = mnuMain->isVisible() ? mnuMain->height() : 0;
  setFixedSize(kShownClientWidth, kShownClientHeight + menuHeight);
  FitIntoScreen(*this);
  ApplyGAPMenuRule();
  shortcutsSuspended_ = false;
}

void TfrmMain::StartDatabaseCheck() {
  sbStatus->SetPanelText(0, kCheckingText);
  const QPointer<TfrmMain> window(this);
  TDeferredDatabaseCheck::TOptions options;
  options.opened = MainWindowHooks().StartCheckOpened;
  options.quietBeforeRestart = MainWindowHooks().StartRetryAfter;
  databaseCheck_ = std::make_unique<TDeferredDatabaseCheck>(
      GetDatabasePath(),
      [window](TSQL::TCheck check) {
        // From the worker thread: the verdict is handled on the window's thread,
        // and not at all once the window is gone.
        QMetaObject::invokeMethod(
            window.data(),
            [window, check] {
              // The window may go between the posting of this call and its turn in the event loop,
              // so the pointer is tested again here, on the window's thread.
              if (window) window->DatabaseCheckDone(check);
            },
            Qt::QueuedConnection);
      },
      std::move(options));
}

// Takes the verdict on the window's thread. While the program is busy it calls itself again every
// 200 ms with the same verdict; after that, Locked starts a new check later, Sound goes on to
// RunStartSequence, and every other value is handled as damage.
void TfrmMain::DatabaseCheckDone(TSQL::TCheck check) {
  // Not from inside a statement's wait for a lock, nor beside a backup or
  // restore, which has the database closed.
  if (lockWaitShown_ || LongWorkRunning()) {
    QTimer::singleShot(200, this, [this, check] { DatabaseCheckDone(check); });
    return;
  }
  // The check object is dropped only once the verdict is taken up. A verdict already queued when
  // the window closed still arrives here, and closed_ stops it.
  databaseCheck_.reset();
  if (closed_) return;
  // A file the check could not read (held by another program) is neither
  // sound nor damaged: it is read again after a while, and the start waits.
  if (check == TSQL::TCheck::Locked) {
    const auto again = MainWindowHooks().StartRetryAfter;
    // The count is in milliseconds, 10000 by default, so the next try comes after ten seconds.
    // databaseChecked_ stays false until then.
    QTimer::singleShot(static_cast<int>(again.count()), this, [this] {
      if (!closed_) StartDatabaseCheck();
    });
    return;
  }
  databaseChecked_ = true;
  if (check != TSQL::TCheck::Sound) {
    databaseDamaged_ = true;
    sbStatus->SetPanelText(0, "Bereit.");
    DamagedDatabaseFound();
    return;
  }
  RunGuarded([this] { RunStartSequence(); });
}

void TfrmMain::DamagedDatabaseFound() {
  if (closed_) return;
  RunGuarded([this] {
    RunAsLongCommand([] { OfferRestoreOfDamagedDatabase(); });
    // The window is closed only after the long command has returned, since closeEvent refuses
    // while one is under way.
    close();
  });
}

// Only a change of state acts. A second "waiting" must not call ShowNotice again, or lockWaitKept_
// would hold the notice itself instead of what was there before. The flag is set before the window
// is touched, because calls to DlgWait let events run, and DatabaseCheckDone must then already see
// the wait.
void TfrmMain::LockWaitNotice(bool waiting) {
  if (!DlgWait) return;
  if (waiting && !lockWaitShown_) {
    lockWaitShown_ = true;
    lockWaitKept_ = DlgWait->ShowNotice(QString::fromUtf8("Warte auf die Datenbank..."), false);
  } else if (!waiting && lockWaitShown_) {
    lockWaitShown_ = false;
    DlgWait->EndNotice(lockWaitKept_);
  }
  // Painted, but no input is taken meanwhile; a statement of the connection
  // from a handler run here fails at once.
  if (lockWaitShown_) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmMain::ImportWaitNotice(bool waiting) {
  // Repeated calls with the same state end here, so each start is paired with one end and
  // importWaitKept_ is not overwritten.
  if (!DlgWait || waiting == importWaitShown_) return;
  importWaitShown_ = waiting;
  if (waiting)
    importWaitKept_ =
        DlgWait->ShowNotice(QString::fromUtf8("Der AU Import läuft noch. Bitte warten..."), true);
  else
    DlgWait->EndNotice(importWaitKept_);
}

void TfrmMain::RunStartSequence() {
  startSequenceBegun_ = true;
  sbStatus->SetPanelText(0, "Bereit.");
  // A stored value that is no number counts as its factory default here, so
  // one typed setting cannot skip the import, reminders and tray icon.
  bool backup = false;
  std::string backupFolder;
  // Only the value 1 turns the automatic backup on. When it is due but no folder is found, the
  // failure is reported at once and the start goes on without it.
  if (StrToIntDef(ConfigValueOrEmpty("AutoBackup"), 0) == 1 && AutomaticBackupDue()) {
    backup = FindBackupFolder(backupFolder);
    if (!backup) AutomaticBackupDone(kBackupNoFolder, std::string());
  }
  // The import and reminders follow exactly one way: directly when there is no job, otherwise from
  // FinishStartJobs.
  if (!StartJobs(backup, backupFolder, true)) ContinueStartSequence();
}

bool TfrmMain::StartJobs(bool backup, const std::string& backupFolder, bool continueStart) {
  TStartJobs::TPlan plan;
  plan.databasePath = GetDatabasePath();
  plan.backup = backup;
  plan.backupFolder = backupFolder;
  // Without an open connection nothing can be asked about indexes or statistics, so only a backup
  // can then give the jobs work.
  if (DBConnection && DBConnection->IsOpen()) {
    plan.indexes = MissingLookupIndexes(*DBConnection);
    plan.statistics = !LookupStatisticsLaidIn(*DBConnection);
  }
  if (!plan.backup && plan.indexes.empty() && !plan.statistics) return false;
  // Set only after the early return, so a call that starts nothing leaves the flag as it was.
  continueStart_ = continueStart;
  plan.opened = MainWindowHooks().StartJobsOpened;
  plan.quietBeforeRetry = MainWindowHooks().StartRetryAfter;
  // The plan is read here for the last time before it is moved into the jobs. If lookup work is
  // planned its text comes first, and StartJobsTick changes it once the backup begins.
  sbStatus->SetPanelText(0, plan.indexes.empty() && !plan.statistics ? kBackupText : kIndexesText);
  startJobsBar_->setValue(0);
  startJobsBar_->show();
  startJobs_ = std::make_unique<TStartJobs>(std::move(plan));
  if (!startJobsTimer_) {
    startJobsTimer_ = new QTimer(this);
    startJobsTimer_->setInterval(50);
    ConnectHandler(startJobsTimer_, &QTimer::timeout, this, &TfrmMain::StartJobsTick);
  }
  startJobsTimer_->start();
  return true;
}

void TfrmMain::StartJobsTick() {
  if (!startJobs_) return;
  startJobsBar_->setValue(startJobs_->Progress());
  if (startJobs_->BackingUp()) sbStatus->SetPanelText(0, kBackupText);
  if (startJobs_->Finished()) FinishStartJobs();
}

void TfrmMain::FinishStartJobs() {
  if (!startJobs_) return;
  if (startJobsTimer_) startJobsTimer_->stop();
  // Moving the jobs out makes StartJobsRunning() false before the steps below run, while the local
  // pointer keeps result and path readable until the method ends.
  const std::unique_ptr<TStartJobs> jobs = std::move(startJobs_);
  startJobsBar_->hide();
  sbStatus->SetPanelText(0, "Bereit.");
  if (closed_) return;
  // BackingUp() is asked after the jobs have finished, so it must stay true once the backup stage
  // was reached; otherwise its result would go unreported.
  if (jobs->BackingUp()) AutomaticBackupDone(jobs->BackupResult(), jobs->BackupPath());
  if (continueStart_) ContinueStartSequence();
}

// Both steps are posted, not called, so they run from the event loop, the import message ahead of
// the reminders.
void TfrmMain::ContinueStartSequence() {
  if (StrToIntDef(ConfigValueOrEmpty("AUImport"), 0) > 0) PostMainMessage(this, kMsgImportNow);
  PostMainMessage(this, kMsgShowReminders);
}

// Dates count in days with the time as fraction, and the cast drops the time. A last backup at
// 45000.75 with interval 7 is due again from day 45007 on, whatever the hour. An unreadable date
// counts as day 0 and so makes the backup due; interval 0 makes it due at each start.
bool TfrmMain::AutomaticBackupDue() const {
  TDateTime last = 0;
  if (!TryStrToDateTime(ConfigValueOrEmpty("LastBackupDate"), last)) last = 0;
  const int interval = StrToIntDef(ConfigValueOrEmpty("AutoBackupInterval"), 0);
  const TDateTime today = Date();
  return interval == 0 || today >= static_cast<double>(static_cast<long long>(last)) + interval;
}

void TfrmMain::AutomaticBackupDone(int32_t result, const std::string& path) {
  if (result == kBackupDone) {
    // The date is stored only on success, so a failed backup does not put off the next attempt by
    // an interval.
    SetConfigValue("LastBackupDate", FormatDateTime("yyyy-mm-dd", Date()));
    sbStatus->SetPanelText(1, "Automatische Datensicherung erfolgreich durchgeführt.");
    memStatusMessages->AddLine("Automatische Datensicherung wurde erfolgreich durchgeführt: Datei: " + path);
  } else {
    sbStatus->SetPanelText(1, "Automatische Datensicherung fehlgeschlagen.");
    memStatusMessages->AddLine("Automatische Datensicherung konnte nicht erstellt werden.");
  }
  sbStatus->SetPanelText(0, "Bereit.");
}

void TfrmMain::ApplyGAPMenuRule() {
  const bool gap = StrToIntDef(ConfigValueOrEmpty("GAPActivated"), 0) != 0;
  miGAPGSP->setVisible(gap);
  miGAPGSPRevision->setVisible(gap);
}

// The list keeps to the client's bottom, which also moves when the status
// bar grows for a longer note.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pnlClient && event->type() == QEvent::Resize) RunGuarded([this] { FormResize(); });
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::FormResize() {
  const QRect client = pnlClient->rect();
  imgBackground->setGeometry(client);
  LoadBackgroundPicture();
  // The list is placed from the bottom up: in a client of 760 by 588 it starts at 588 - 15 - 113 =
  // 460 and is 760 - 8 - 8 = 744 wide. The max keeps the width from going negative in a very
  // narrow window.
  memStatusMessages->setGeometry(kListLeft, client.height() - kListBottomMargin - kListHeight,
                                 std::max(0, client.width() - kListLeft - kListRightMargin), kListHeight);
  const int imageBottom = imgBackground->y() + imgBackground->height();
  if (memStatusMessages->y() + memStatusMessages->height() > imageBottom)
    memStatusMessages->move(memStatusMessages->x(), imageBottom - 9 - memStatusMessages->height());
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  // During a backup or restore the end is remembered and done once it is
  // over; its work is cancelled where it still can be.
  if (longCommands_ > 0) {
    event->ignore();
    DriveEnd();
    return;
  }
  // A command waiting for the import run gives way to the end: the run
  // stops after its file and the window closes.
  if (heldCommand_) {
    // The held command is dropped before the notice ends, since ending it can let events run. The
    // notice is modal, so it must be gone before the active modal window is looked up below.
    heldCommand_.reset();
    ImportWaitNotice(false);
  }
  // An open modal window is closed first, so nothing pulls the database away
  // under it; when it refuses, so does the main window.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != this) {
    event->ignore();
    // The new close is queued so that the modal window's own event loop can return first. It
    // passes through all checks again, so stacked modal windows are closed one after another.
    if (modal->close())
      QMetaObject::invokeMethod(
          this, [this] { close(); }, Qt::QueuedConnection);
    else {
      modal->raise();
      modal->activateWindow();
    }
    return;
  }
  bool allow = true;
  RunGuarded([&] { FormClose(allow); });
  if (!allow) {
    event->ignore();
    return;
  }
  // Set before the signal, so a further close request is accepted at the top without a second
  // clean-up or a second signal.
  closed_ = true;
  event->accept();
  Q_EMIT MainWindowClosed();
}

// While an import runs the close is refused and closeRequested, which the run watches, is set.
// Otherwise whatever may use the database is ended first, and only then the connection.
void TfrmMain::FormClose(bool& allow) {
  if (importRunning) {
    allow = false;
    closeRequested = true;
    return;
  }
  // No import may start on the connection that goes now, and a check still
  // reading the file is broken off.
  tmAUImportPolling->stop();
  databaseCheck_.reset();
  // A start job still running is broken off.
  if (startJobs_) {
    if (startJobsTimer_) startJobsTimer_->stop();
    startJobs_.reset();
    startJobsBar_->hide();
  }
  if (DBConnection) {
    DBConnection->Close();
    delete DBConnection;
    // Other methods test DBConnection before using it, so it must be null once the object is
    // deleted.
    DBConnection = nullptr;
  }
  if (updateNotifierThread) {
    updateNotifierThread->requestInterruption();
    updateNotifierThread->wait();
    updateNotifierThread.reset();
  }
  memStatusMessages->FreeItemObjects();
  NotifyIcon(false);
}
