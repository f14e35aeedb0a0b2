// The main window's life cycle: creation, first show, resizing and closing.
#include "MainForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QShowEvent>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include "AppPaths.h"
#include "DateTime.h"
#include "DialogService.h"
#include "DlgWait.h"
#include "FormatSettings.h"
#include "MainFormSupport.h"
#include "ProgramPictures.h"
#include "Qvlogger.h"
#include "Sqlclass.h"
#include "StatusBar.h"
#include "Strings.h"
#include "TrayIcon.h"
#include "Tvumoconfiguration.h"
#include "Vumobackup.h"
#include "Vumoentry.h"
#include "Vumostartcheck.h"

TfrmMain* frmMain = nullptr;

namespace {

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

void PostMainMessage(QObject* window, int message, int lParam) {
  if (window) QCoreApplication::postEvent(window, new TMainMessageEvent(message, lParam));
}

TMainWindowHooks& MainWindowHooks() {
  static TMainWindowHooks hooks;
  return hooks;
}

TStatusListBox::TStatusListBox(QWidget* parent) : QListWidget(parent) {}

TStatusListBox::~TStatusListBox() = default;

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

const TStatusItemObject* TStatusListBox::ItemObject(int row) const {
  if (row < 0 || row >= static_cast<int>(objects_.size())) return nullptr;
  return objects_[row].get();
}

void TStatusListBox::FreeItemObjects() {
  for (auto& object : objects_) object.reset();
}

namespace {

// A statement of the window thread that waits for another program's lock
// shows the wait dialog after a second, unless a printout uses it already.
// Only paint and window-system events run meanwhile: the main window holds
// back its own messages while the connection waits.
void ShowLockWait(const TSQL& connection, bool waiting) {
  static bool shownHere = false;
  if (!DlgWait || &connection != DBConnection || QThread::currentThread() != DlgWait->thread()) return;
  if (waiting) {
    if (!DlgWait->isVisible()) {
      DlgWait->lblCaption->setText(QStringLiteral("Die VUMO Datenbank ist belegt. Bitte warten..."));
      DlgWait->show();
      DlgWait->raise();
      shownHere = true;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } else if (shownHere) {
    shownHere = false;
    DlgWait->hide();
  }
}

}  // namespace

TfrmMain::TfrmMain(QWidget* owner) : QMainWindow(owner) {
  createComponents();
  DlgWait = new TDlgWait(this);
  TSQL::SetLockWaitNotice(ShowLockWait);
  RunGuarded([this] { FormCreate(); });
}

TfrmMain::~TfrmMain() {
  databaseCheck_.reset();
  TSQL::SetLockWaitNotice({});
  if (updateNotifierThread) {
    updateNotifierThread->requestInterruption();
    updateNotifierThread->wait();
  }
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

  move(0, 90);
  const int menuHeight = menuBar()->sizeHint().height();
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
  ApplyGAPMenuRule();
  shortcutsSuspended_ = false;
}

void TfrmMain::StartDatabaseCheck() {
  const QPointer<TfrmMain> window(this);
  databaseCheck_ = std::make_unique<TDeferredDatabaseCheck>(
      GetDatabasePath(),
      [window](TSQL::TCheck check) {
        // From the worker thread: the verdict is handled on the window's
        // thread, and not at all once the window is gone.
        QMetaObject::invokeMethod(
            window.data(),
            [window, check] {
              if (window) window->DatabaseCheckDone(check);
            },
            Qt::QueuedConnection);
      },
      checkQuietBeforeRestart);
  // The check of a large file gives way to every write and may take long:
  // the start goes on without its verdict after a while, and a damage it
  // finds later is told then.
  QTimer::singleShot(verdictWait, this, [this] {
    if (!startSequenceRan_ && !closed_) RunGuarded([this] { RunStartSequence(); });
  });
}

void TfrmMain::DatabaseCheckDone(TSQL::TCheck check) {
  databaseCheck_.reset();
  databaseChecked_ = true;
  if (closed_) return;
  // A check that could not run (the file held by another program) is no
  // finding: the start goes on as it did before the check.
  if (check == TSQL::TCheck::Damaged || check == TSQL::TCheck::NoDatabase) {
    // Not in the middle of an import's file: told when the run has ended.
    if (importRunning)
      damagePending_ = true;
    else
      RunGuarded([this] { TellDamageAndClose(); });
    return;
  }
  if (!startSequenceRan_) RunGuarded([this] { RunStartSequence(); });
}

void TfrmMain::TellDamageAndClose() {
  damagePending_ = false;
  OfferRestoreOfDamagedDatabase();
  close();
}

void TfrmMain::RunStartSequence() {
  startSequenceRan_ = true;
  // A stored value that is no number counts as its factory default here, so
  // one typed setting cannot skip the import, reminders and tray icon.
  if (StrToIntDef(ConfigValueOrEmpty("AutoBackup"), 0) == 1) RunAutomaticBackup();
  if (StrToIntDef(ConfigValueOrEmpty("AUImport"), 0) > 0) PostMainMessage(this, kMsgImportNow);
  PostMainMessage(this, kMsgShowReminders);
}

void TfrmMain::RunAutomaticBackup() {
  TDateTime last = 0;
  if (!TryStrToDateTime(ConfigValueOrEmpty("LastBackupDate"), last)) last = 0;
  const int interval = StrToIntDef(ConfigValueOrEmpty("AutoBackupInterval"), 0);
  const TDateTime today = Date();
  const bool due = interval == 0 || today >= static_cast<double>(static_cast<long long>(last)) + interval;
  if (!due) return;

  sbStatus->SetPanelText(0, "Führe automatische Datensicherung durch...");
  // The text is seen while the copy runs on this thread.
  sbStatus->repaint();
  std::string path;
  if (BackupToDirectory(path, std::string()) == kBackupDone) {
    SetConfigValue("LastBackupDate", FormatDateTime("yyyy-mm-dd", today));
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

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  RunGuarded([this] { FormResize(); });
}

void TfrmMain::FormResize() {
  const QRect client = pnlClient->rect();
  imgBackground->setGeometry(client);
  LoadBackgroundPicture();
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
  // An open modal window is closed first, so nothing pulls the database away
  // under it; when it refuses, so does the main window.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != this) {
    event->ignore();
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
  closed_ = true;
  event->accept();
  Q_EMIT MainWindowClosed();
}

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
  if (DBConnection) {
    DBConnection->Close();
    delete DBConnection;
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
