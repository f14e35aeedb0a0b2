// The main window's own messages, the import polling, the status list and
// the tray icon with minimising to it.
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "DialogService.h"
#include "MainForm.h"
#include "MainFormSupport.h"
#include "Strings.h"
#include "TaskbarNotificationForm.h"
#include "TrayIcon.h"
#include "Tvumoconfiguration.h"

std::string ConfigValueOrEmpty(const std::string& key) {
  const auto found = ConfigMap.find(key);
  return found == ConfigMap.end() ? std::string() : found->second;
}

bool TfrmMain::event(QEvent* event) {
  switch (static_cast<int>(event->type())) {
    case kMsgImportNow:
      RunGuarded([this] { WMImportNow(); });
      return true;
    case kMsgShowReminders:
      RunGuarded([this] { WMShowReminders(); });
      return true;
    case kMsgTrayNotify:
      RunGuarded([&] { OnNotifyIcon(static_cast<TMainMessageEvent*>(event)->LParam); });
      return true;
    case kMsgShowAgain:
      RunGuarded([this] { ShowMainWindow(); });
      return true;
    case QEvent::WindowActivate:
      // The GAP/GSP switch may have been set in a window opened from another
      // one (the stock book, the reminders): the menu follows it once the
      // main window is back in front.
      RunGuarded([this] { ApplyGAPMenuRule(); });
      return QMainWindow::event(event);
    default:
      return QMainWindow::event(event);
  }
}

void TfrmMain::tmAUImportPollingTimer() { PostMainMessage(this, kMsgImportNow); }

void TfrmMain::WMImportNow() {
  // A pass is under way; its own pending events brought us here. Before the
  // check of the database has found it sound, while the start's jobs run and
  // after a damage was found, a timer tick imports nothing, nor while a
  // statement waits for a lock or a backup or restore runs beside the window.
  if (importRunning || closed_ || !startSequenceBegun_ || startJobs_ || lockWaitShown_ || databaseDamaged_ ||
      LongWorkRunning() || longCommands_ > 0 || heldCommand_)
    return;
  const int32_t mode = StrToIntDef(ConfigValueOrEmpty("AUImport"), 0);
  if (mode > 0) importRunning = true;
  {
    // Cleared also when the run throws, or the window could never close.
    struct ClearRunning {
      bool& running;
      ~ClearRunning() { running = false; }
    } clearRunning{importRunning};
    if (const auto& run = MainWindowHooks().RunAUImport) {
      const auto runCopy = run;
      runCopy(mode, *this, closeRequested);
    }
  }
  if (closeRequested) {
    // The end goes first; a backup or restore asked for meanwhile is dropped.
    heldCommand_.reset();
    ImportWaitNotice(false);
    close();
    return;
  }
  if (heldCommand_) {
    // From the event loop, not from inside the import's message: the
    // reminders follow the command.
    QMetaObject::invokeMethod(
        this, [this] { RunGuarded([this] { RunHeldCommand(); }); }, Qt::QueuedConnection);
    return;
  }
  if (remindersPending_) {
    remindersPending_ = false;
    PostMainMessage(this, kMsgShowReminders);
  }
}

void TfrmMain::WMShowReminders() {
  if (closed_) return;
  if (lockWaitShown_ || (LongWorkRunning() && longCommands_ == 0)) {
    QTimer::singleShot(200, this, [this] { PostMainMessage(this, kMsgShowReminders); });
    return;
  }
  // Let through by the run's own pending events: a modal window now would
  // hold the run until it closed. Beside a backup or restore the
  // connection may be closed or about to go.
  if (importRunning || heldCommand_ || longCommands_ > 0) {
    remindersPending_ = true;
    return;
  }
  if (const auto& show = MainWindowHooks().ShowReminders) {
    const auto showCopy = show;
    showCopy(*this);
  }
}

void TfrmMain::OnNotifyIcon(int mouseMessage) {
  switch (mouseMessage) {
    case kTrayLeftDoubleClick:
      WiederherstellenClick();
      break;
    case kTrayRightButtonUp:
      PopupMenu->popup(QCursor::pos());
      break;
    default:
      break;
  }
}

void TfrmMain::ShowMainWindow() {
  showNormal();
  raise();
  activateWindow();
}

void TfrmMain::NotifyIcon(bool add) {
  if (add)
    trayIcon->Add(windowIcon(), windowTitle());
  else
    trayIcon->Remove();
}

void TfrmMain::createTrayMenu() {
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  const auto add = [this](const char* name, const QString& caption, void (TfrmMain::*handler)()) {
    QAction* item = PopupMenu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    ConnectHandler(item, &QAction::triggered, this, handler);
    return item;
  };
  Wiederherstellen = add("Wiederherstellen", "Wiederherstellen", &TfrmMain::WiederherstellenClick);
  AUErfassen = add("AUErfassen", "AU-Erfassen", &TfrmMain::AUErfassenClick);
  Einstellungen = add("Einstellungen", "Einstellungen", &TfrmMain::EinstellungenClick);
  Beenden = add("Beenden", "Beenden", &TfrmMain::BeendenClick);
  Wiederherstellen->setEnabled(false);
  // Their windows come with the AU list and the configuration dialog.
  AUErfassen->setEnabled(CommandEnabled(TMainCommand::AU));
  Einstellungen->setEnabled(CommandEnabled(TMainCommand::Programm));
}

void TfrmMain::WiederherstellenClick() {
  mnuMain->setVisible(true);
  Wiederherstellen->setEnabled(false);
  showNormal();
  raise();
  activateWindow();
}

void TfrmMain::AUErfassenClick() {
  WiederherstellenClick();
  miAUClick();
}

void TfrmMain::EinstellungenClick() {
  WiederherstellenClick();
  miProgrammClick();
}

void TfrmMain::BeendenClick() { miBeendenClick(); }

void TfrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  if (change->oldState() & Qt::WindowMinimized) return;
  // After the platform has finished minimising.
  QMetaObject::invokeMethod(
      this, [this] { RunGuarded([this] { ApplicationEventsMinimize(); }); }, Qt::QueuedConnection);
}

void TfrmMain::ApplicationEventsMinimize() {
  // Without a tray there is nothing to come back through: the window stays
  // minimised in the task bar.
  if (!trayIcon->IsAdded()) return;
  const int32_t hideState = StrToIntDef(ConfigValueOrEmpty("WindowHideState"), 0);
  if ((hideState & 1) == 0) {
    if (frmTaskbarNotification) return;
    mnuMain->setVisible(false);
    TfrmTaskbarNotification* notice = nullptr;
    try {
      notice = new TfrmTaskbarNotification(this);
    } catch (...) {
      notice = nullptr;
    }
    if (!notice) {
      MessageDlg("Formular konnte nicht erstellt werden.", mtError, mbOK);
      return;
    }
    frmTaskbarNotification = notice;
    notice->ShowModal();
    delete notice;
    frmTaskbarNotification = nullptr;
  }
  hide();
  Wiederherstellen->setEnabled(true);
}

void TfrmMain::memStatusMessagesDblClick() {
  const TStatusItemObject* object = memStatusMessages->ItemObject(memStatusMessages->currentRow());
  if (!object || object->Kind != kStatusItemImportedAU) return;
  if (const auto& open = MainWindowHooks().OpenAUEntry) {
    const auto openCopy = open;
    openCopy(*this, object->Value);
  }
}
