// The main window's menu and its commands.
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "AppPaths.h"
#include "DialogService.h"
#include "DlgWait.h"
#include "FileSystem.h"
#include "Forms.h"
#include "MainForm.h"
#include "ProgramPictures.h"
#include "Tvumoconfiguration.h"
#include "Vumostartcheck.h"

// Builds one menu entry and wires its triggered signal to a click handler of the window through
// ConnectHandler. createMenu keeps the returned pointer in a member, through which
// SetMenuPictures, EnableCommands and the shortcut actions reach the entry later.
QAction* TfrmMain::AddCommand(QMenu* menu, const char* name, const QString& caption,
                              void (TfrmMain::*handler)()) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QString::fromLatin1(name));
  ConnectHandler(item, &QAction::triggered, this, handler);
  return item;
}

// An action of alShortcuts: it carries the shortcut, works while the menu is
// detached and does nothing while the list is suspended. The bound menu item
// shows caption and shortcut.
QAction* TfrmMain::AddAction(const char* name, const QString& caption, const QString& category,
                             const QKeySequence& shortcut, QAction* item) {
  // A QAction created with a QActionGroup as its parent joins that group by itself, so alShortcuts
  // has to exist before the first call.
  auto* action = new QAction(caption, alShortcuts);
  action->setObjectName(QString::fromLatin1(name));
  action->setProperty("category", category);
  // An empty sequence is allowed, as for evtGAPGSPRevision: the action then has no key and the
  // menu entry keeps its plain caption.
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    // The part after the tab is only display text in the menu's shortcut column. The entry gets no
    // shortcut of its own, because the same sequence on two actions would be ambiguous in Qt and
    // trigger neither.
    item->setText(caption + QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText));
  }
  // A shortcut with window context works only while its action belongs to a widget. Adding it to
  // the window itself keeps it alive when the menu bar is hidden.
  addAction(action);
  connect(action, &QAction::triggered, this, [this, item] {
    // Triggering the entry instead of calling a handler sends key and mouse down the same path.
    // Both conditions are read at the key press, so later changes to the entry's enabled state
    // count for the shortcut too.
    if (!shortcutsSuspended_ && item->isEnabled()) item->trigger();
  });
  return action;
}

// Runs in a fixed order: the group first, then the menu entries, then the shortcut actions that
// capture those entries, and last the pictures and enabled states, which use the finished entries
// through their member pointers.
void TfrmMain::createMenu() {
  mnuMain = menuBar();
  mnuMain->setObjectName(QStringLiteral("mnuMain"));
  alShortcuts = new QActionGroup(this);
  alShortcuts->setObjectName(QStringLiteral("alShortcuts"));
  // A group is exclusive by default. Here it only gathers the shortcut actions, so none of them
  // may affect another.
  alShortcuts->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);

  const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;

  // The ampersand marks the menu's Alt letter. The letters differ across the bar, which is why
  // Siegel uses g beside Statistik's S, and Einstellungen uses i beside Erfassen's E.
  mnuDatei = mnuMain->addMenu(QStringLiteral("&Datei"));
  miDatensicherung =
      AddCommand(mnuDatei, "miDatensicherung", "Datensicherung...", &TfrmMain::miDatensicherungClick);
  miSicherungEinspielen = AddCommand(mnuDatei, "miSicherungEinspielen", "Sicherung einspielen...",
                                     &TfrmMain::miSicherungEinspielenClick);
  mnuDatei->addSeparator()->setObjectName(QStringLiteral("miSeparator1"));
  miBeenden = AddCommand(mnuDatei, "miBeenden", "Beenden", &TfrmMain::miBeendenClick);

  mnuErfassen = mnuMain->addMenu(QStringLiteral("&Erfassen"));
  miAU = AddCommand(mnuErfassen, "miAU", "AU", &TfrmMain::miAUClick);
  miGAPGSP = AddCommand(mnuErfassen, "miGAPGSP", "GAP / GSP", &TfrmMain::miGAPGSPClick);
  miFeinstaubplakette = AddCommand(mnuErfassen, "miFeinstaubplakette", "Feinstaubplakette",
                                   &TfrmMain::miFeinstaubplaketteClick);
  FlligeKundenfahrzeuge1 = AddCommand(mnuErfassen, "FlligeKundenfahrzeuge1", "Fällige Kundenfahrzeuge",
                                      &TfrmMain::FlligeKundenfahrzeuge1Click);

  mnuStatistik = mnuMain->addMenu(QStringLiteral("&Statistik"));
  miStatistikAnzeigen =
      AddCommand(mnuStatistik, "miStatistikAnzeigen", "Anzeigen...", &TfrmMain::miStatistikAnzeigenClick);
  miDatenexportInnung = AddCommand(mnuStatistik, "miDatenexportInnung", "Datenexport für KFZ-Innung...",
                                   &TfrmMain::miDatenexportInnungClick);

  mnuSiegel = mnuMain->addMenu(QStringLiteral("Sie&gel"));
  miPlakettenverwaltung = AddCommand(mnuSiegel, "miPlakettenverwaltung", "Siegelverwaltung",
                                     &TfrmMain::miPlakettenverwaltungClick);

  mnuRevisionen = mnuMain->addMenu(QStringLiteral("&Revisionen"));
  miInterneAURevision =
      AddCommand(mnuRevisionen, "miInterneAURevision", "AU-Revision", &TfrmMain::miInterneAURevisionClick);
  miGAPGSPRevision =
      AddCommand(mnuRevisionen, "miGAPGSPRevision", "GAP- / GSP-Revision", &TfrmMain::miGAPGSPRevisionClick);

  mnuEinstellungen = mnuMain->addMenu(QStringLiteral("E&instellungen"));
  miPersonaldaten =
      AddCommand(mnuEinstellungen, "miPersonaldaten", "Personaldaten", &TfrmMain::miPersonaldatenClick);
  miBetriebsdaten =
      AddCommand(mnuEinstellungen, "miBetriebsdaten", "Betriebsdaten", &TfrmMain::miBetriebsdatenClick);
  miGeraetedaten =
      AddCommand(mnuEinstellungen, "miGeraetedaten", "Gerätedaten", &TfrmMain::miGeraetedatenClick);
  mnuEinstellungen->addSeparator()->setObjectName(QStringLiteral("miSeparator3"));
  miProgramm = AddCommand(mnuEinstellungen, "miProgramm", "Programm", &TfrmMain::miProgrammClick);

  mnuHilfe = mnuMain->addMenu(QStringLiteral("&Hilfe"));
  miHilfe = AddCommand(mnuHilfe, "miHilfe", "Hilfe...", &TfrmMain::miHilfeClick);
  mnuHilfe->addSeparator()->setObjectName(QStringLiteral("miSeparator4"));
  miUpdateCheck =
      AddCommand(mnuHilfe, "miUpdateCheck", "Auf Aktualisierungen prüfen...", &TfrmMain::miUpdateCheckClick);
  mnuHilfe->addSeparator()->setObjectName(QStringLiteral("miSeparator5"));
  miInfo = AddCommand(mnuHilfe, "miInfo", "Info...", &TfrmMain::miInfoClick);

  // Some letters serve two commands and are told apart by Alt alone: Ctrl+Alt+B starts the
  // Datensicherung while Ctrl+B opens the Siegelverwaltung, and R and X are shared in the same
  // way. A new shortcut must not repeat a combination in this list.
  evtDatensicherung = AddAction("evtDatensicherung", "Datensicherung...", "Datei", key(ctrlAlt | Qt::Key_B),
                                miDatensicherung);
  evtSicherungEinspielen = AddAction("evtSicherungEinspielen", "Sicherung einspielen...", "Datei",
                                     key(ctrlAlt | Qt::Key_R), miSicherungEinspielen);
  evtBeenden = AddAction("evtBeenden", "Beenden", "Datei", key(ctrl | Qt::Key_X), miBeenden);
  evtAu = AddAction("evtAu", "AU", "Erfassen", key(ctrl | Qt::Key_A), miAU);
  evtGAPGSP = AddAction("evtGAPGSP", "GAP / GSP", "Erfassen", key(ctrl | Qt::Key_G), miGAPGSP);
  evtFeinstaubplakette = AddAction("evtFeinstaubplakette", "Feinstaubplakette", "Erfassen",
                                   key(ctrl | Qt::Key_F), miFeinstaubplakette);
  evtStatistikAnzeigen = AddAction("evtStatistikAnzeigen", "Anzeigen...", "Statistik", key(ctrl | Qt::Key_S),
                                   miStatistikAnzeigen);
  evtDatenExport = AddAction("evtDatenExport", "Datenexport für KFZ-Innung...", "Statistik",
                             key(ctrlAlt | Qt::Key_X), miDatenexportInnung);
  evtSiegelverwaltung = AddAction("evtSiegelverwaltung", "Siegelverwaltung", "Siegel", key(ctrl | Qt::Key_B),
                                  miPlakettenverwaltung);
  evtAURevision =
      AddAction("evtAURevision", "AU-Revision", "Revisionen", key(ctrl | Qt::Key_R), miInterneAURevision);
  evtGAPGSPRevision =
      AddAction("evtGAPGSPRevision", "GAP- / GSP-Revision", "Revisionen", QKeySequence(), miGAPGSPRevision);
  evtProgramm = AddAction("evtProgramm", "Programm", "Einstellungen", key(ctrl | Qt::Key_C), miProgramm);
  evtHilfe = AddAction("evtHilfe", "Hilfe...", "Hilfe", key(ctrl | Qt::Key_H), miHilfe);
  evtInfo = AddAction("evtInfo", "Info...", "Hilfe", key(ctrl | Qt::Key_I), miInfo);

  SetMenuPictures();
  EnableCommands();
}

// Needs every listed entry to have been created already, since each pointer is used without a
// test. An entry added to the menu gets a picture only if it is added here as well.
void TfrmMain::SetMenuPictures() {
  const std::pair<QAction*, const char*> pictures[] = {
      {miDatensicherung, "backup"},
      {miSicherungEinspielen, "restore"},
      {miBeenden, "exit"},
      {miAU, "au"},
      {miGAPGSP, "gap"},
      {miFeinstaubplakette, "particle"},
      {FlligeKundenfahrzeuge1, "customers"},
      {miStatistikAnzeigen, "statistics"},
      {miDatenexportInnung, "export"},
      {miPlakettenverwaltung, "badges"},
      {miInterneAURevision, "audit"},
      {miGAPGSPRevision, "audit"},
      {miPersonaldaten, "persons"},
      {miBetriebsdaten, "company"},
      {miGeraetedaten, "devices"},
      {miProgramm, "settings"},
      {miHilfe, "help"},
      {miUpdateCheck, "update"},
      {miInfo, "info"},
  };
  for (const auto& [item, name] : pictures) item->setIcon(MenuPicture(name));
}

namespace {

// Pairs a command with the member that holds its entry, not with the entry itself. The static
// table below can therefore be built once and be applied to whichever window calls EnableCommands.
struct TCommandItem {
  TMainCommand command;
  QAction* TfrmMain::*item;
};

}  // namespace

// A command is there when its window has been handed in; the others show,
// disabled, so nothing pretends to work.
void TfrmMain::EnableCommands() {
  // miBeenden and miHilfe are not in the table and are never disabled here, because their click
  // handlers do their work without a handler from MainWindowHooks.
  static const TCommandItem kItems[] = {
      {TMainCommand::Datensicherung, &TfrmMain::miDatensicherung},
      {TMainCommand::SicherungEinspielen, &TfrmMain::miSicherungEinspielen},
      {TMainCommand::AU, &TfrmMain::miAU},
      {TMainCommand::GAPGSP, &TfrmMain::miGAPGSP},
      {TMainCommand::Feinstaubplakette, &TfrmMain::miFeinstaubplakette},
      {TMainCommand::FaelligeKundenfahrzeuge, &TfrmMain::FlligeKundenfahrzeuge1},
      {TMainCommand::StatistikAnzeigen, &TfrmMain::miStatistikAnzeigen},
      {TMainCommand::DatenexportInnung, &TfrmMain::miDatenexportInnung},
      {TMainCommand::Siegelverwaltung, &TfrmMain::miPlakettenverwaltung},
      {TMainCommand::AURevision, &TfrmMain::miInterneAURevision},
      {TMainCommand::GAPGSPRevision, &TfrmMain::miGAPGSPRevision},
      {TMainCommand::Personaldaten, &TfrmMain::miPersonaldaten},
      {TMainCommand::Betriebsdaten, &TfrmMain::miBetriebsdaten},
      {TMainCommand::Geraetedaten, &TfrmMain::miGeraetedaten},
      {TMainCommand::Programm, &TfrmMain::miProgramm},
      {TMainCommand::UpdateCheck, &TfrmMain::miUpdateCheck},
      {TMainCommand::Info, &TfrmMain::miInfo},
  };
  for (const TCommandItem& entry : kItems) (this->*entry.item)->setEnabled(CommandEnabled(entry.command));
}

// True only when the table has an entry for the command and that entry holds a callable handler; a
// command registered with an empty handler counts as absent. RunCommand relies on this test before
// it fetches the handler with at().
bool TfrmMain::CommandEnabled(TMainCommand command) const {
  const auto& commands = MainWindowHooks().Commands;
  const auto found = commands.find(command);
  return found != commands.end() && found->second;
}

// While startJobs_ is set, three commands are refused with a message in RunCommand; the others go
// ahead as usual.
bool TfrmMain::HeldByStartJobs(TMainCommand command) const {
  return startJobs_ &&
         (command == TMainCommand::Datensicherung || command == TMainCommand::SicherungEinspielen ||
          command == TMainCommand::DatenexportInnung);
}

// Long commands get the extra handling in RunCommand: waiting for an import, holding the database
// check and being counted in longCommands_. The Innung export is held by the start's jobs but is
// not long, so it runs directly.
bool TfrmMain::IsLongCommand(TMainCommand command) {
  return command == TMainCommand::Datensicherung || command == TMainCommand::SicherungEinspielen;
}

// Takes a command through its gates in order: without a handler it ends silently, during the
// start's jobs it ends with a message, and a long command meeting an import is put aside. What
// passes is run, a long command with the database check on hold and a comparison of the database
// file before and after.
void TfrmMain::RunCommand(TMainCommand command) {
  if (!CommandEnabled(command)) return;
  if (HeldByStartJobs(command)) {
    MessageDlg(
        "VUMO bereitet die Datenbank gerade für schnelle Suchen vor oder erstellt die automatische "
        "Datensicherung (siehe Statusleiste).\nDiese Funktion steht zur Verfügung, sobald das "
        "abgeschlossen ist.",
        mtInformation, mbOK);
    return;
  }
  // Computed once, since it decides on parking the command, on the hold and its release, and on
  // the path the handler takes.
  const bool longCommand = IsLongCommand(command);
  // Asked for between the files of an import run, whose connection it would
  // take away: it goes on once the run has ended.
  if (longCommand && (importRunning || heldCommand_)) {
    // Only the first request is kept. If a Datensicherung is already waiting and a
    // SicherungEinspielen is asked for, the second is dropped and the notice, already showing, is
    // not raised again.
    if (!heldCommand_) {
      heldCommand_ = command;
      ImportWaitNotice(true);
    }
    return;
  }
  // The user's own copy or restore of the file goes first: the start's check
  // waits meanwhile and reads the file afresh afterwards.
  if (longCommand && databaseCheck_) databaseCheck_->Hold();
  // The check may have ended meanwhile (a verdict already on its way, the
  // window closed): the one there is then, if any, goes on.
  struct TResume {
    // The handler may run long enough for the window to be destroyed; the QPointer is null then
    // and the destructor leaves it alone. Being a destructor, it also resumes the check when the
    // handler throws.
    QPointer<TfrmMain> window;
    bool held;
    ~TResume() {
      if (held && window && window->databaseCheck_) window->databaseCheck_->Resume();
    }
  } resume{this, longCommand};
  // A copy: the handler may open windows that change the table.
  const TMainCommandHandler handler = MainWindowHooks().Commands.at(command);
  // Short commands need neither the count nor the file comparison. The resume object still goes
  // out of scope here, but its held flag is false and it does nothing.
  if (!longCommand) {
    handler(*this);
    return;
  }
  // The path is read once and used for both comparisons, so before and after refer to the same
  // place even if the handler changes the configuration.
  const std::string databasePath = GetDatabasePath();
  const std::string before = FileIdentity(databasePath);
  // An exception from the handler passes through this call: the comparison below is then skipped,
  // while the count and the held check are still put right by the destructors.
  RunAsLongCommand([&] { handler(*this); });
  // Another file in the database's place: what the status lines name is
  // not in it, and what the start derives from the records is made for it
  // now (a restore brings none), once the start has come so far; the lists
  // read the records meanwhile.
  if (FileIdentity(databasePath) != before) {
    memStatusMessages->ForgetDatabase();
    // New jobs start only when the start sequence has begun, the window is not closed and no jobs
    // are under way. The held check resumes after this, when the function returns.
    if (startSequenceBegun_ && !closed_ && !startJobs_) StartJobs(false, std::string(), false);
  }
}

// Carries out the long command put aside during an import. WMImportNow queues this call once the
// run has ended.
void TfrmMain::RunHeldCommand() {
  if (!heldCommand_) return;
  const TMainCommand command = *heldCommand_;
  // Emptied before RunCommand is called, which would otherwise see a held command and put this one
  // aside again. The local copy keeps the value.
  heldCommand_.reset();
  ImportWaitNotice(false);
  // The notice is already gone at this point; a window that is closing drops the command.
  if (closed_ || closeRequested) return;
  // Goes through all the gates again, because the state may have changed while it waited; start
  // jobs that began meanwhile lead to their message instead of the command.
  RunCommand(command);
}

// Runs the work with longCommands_ raised, which keeps import ticks and reminders away. The end
// object lowers the count on return and on an exception alike, then catches up on what was put
// off.
void TfrmMain::RunAsLongCommand(const std::function<void()>& run) {
  ++longCommands_;
  struct TEnd {
    TfrmMain& window;
    ~TEnd() {
      // Only the outermost command does the catching up: with two nested ones the count goes from
      // 2 to 1 and returns here, then from 1 to 0 and goes on.
      if (--window.longCommands_ > 0) return;
      if (window.endDriver_) window.endDriver_->stop();
      // A requested end takes precedence over waiting reminders, so no reminder window opens just
      // before the close.
      if (window.endRequested_) {
        // The end that was asked for meanwhile, now.
        TfrmMain* const ending = &window;
        // Queued so that the close comes from the event loop, after the command and RunCommand
        // have returned, and not from inside this destructor. With the window as context, the call
        // is dropped if the window is destroyed first.
        QMetaObject::invokeMethod(
            ending, [ending] { ending->close(); }, Qt::QueuedConnection);
      } else if (window.remindersPending_) {
        // Cleared before posting, because WMShowReminders sets it again if something still stands
        // in the way.
        window.remindersPending_ = false;
        PostMainMessage(&window, kMsgShowReminders);
      }
    }
  } end{*this};
  run();
}

// Notes that the window is to end and pushes the running long command towards its finish, trying
// again every 50 ms. The close itself comes from RunAsLongCommand when the count reaches zero.
void TfrmMain::DriveEnd() {
  endRequested_ = true;
  // Created on the first request and reused afterwards; the window owns it as its parent.
  if (!endDriver_) {
    endDriver_ = new QTimer(this);
    endDriver_->setInterval(50);
    connect(endDriver_, &QTimer::timeout, this, [this] {
      // A tick may still arrive after the last long command has ended. Closing a modal window then
      // would hit one that has nothing to do with it.
      if (longCommands_ == 0) {
        endDriver_->stop();
        return;
      }
      // When the wait dialog accepts the cancel, the tick ends and no box is closed along with it.
      if (DlgWait && DlgWait->CancelWork()) return;
      // A box or picker of the command: closed as its close box does, which
      // answers it the harmless way.
      QWidget* modal = QApplication::activeModalWidget();
      // One box per tick, the active one: of two stacked boxes the upper closes now and the lower
      // on a later tick. The wait dialog is left out, since it is ended through CancelWork.
      if (modal && modal != DlgWait) modal->close();
    });
  }
  // The first attempt is made at once and does not wait for the timer's first tick.
  if (DlgWait) DlgWait->CancelWork();
  endDriver_->start();
}

void TfrmMain::miDatensicherungClick() { RunCommand(TMainCommand::Datensicherung); }
void TfrmMain::miSicherungEinspielenClick() { RunCommand(TMainCommand::SicherungEinspielen); }
// Goes straight to close() without passing RunCommand's gates, so it works whatever handlers are
// registered. The tray menu's Beenden ends up here too.
void TfrmMain::miBeendenClick() { close(); }
void TfrmMain::miAUClick() { RunCommand(TMainCommand::AU); }
void TfrmMain::miGAPGSPClick() { RunCommand(TMainCommand::GAPGSP); }
void TfrmMain::miFeinstaubplaketteClick() { RunCommand(TMainCommand::Feinstaubplakette); }
void TfrmMain::FlligeKundenfahrzeuge1Click() { RunCommand(TMainCommand::FaelligeKundenfahrzeuge); }
void TfrmMain::miStatistikAnzeigenClick() { RunCommand(TMainCommand::StatistikAnzeigen); }
void TfrmMain::miDatenexportInnungClick() { RunCommand(TMainCommand::DatenexportInnung); }
void TfrmMain::miPlakettenverwaltungClick() { RunCommand(TMainCommand::Siegelverwaltung); }
void TfrmMain::miInterneAURevisionClick() { RunCommand(TMainCommand::AURevision); }
void TfrmMain::miGAPGSPRevisionClick() { RunCommand(TMainCommand::GAPGSPRevision); }
void TfrmMain::miPersonaldatenClick() { RunCommand(TMainCommand::Personaldaten); }
void TfrmMain::miBetriebsdatenClick() { RunCommand(TMainCommand::Betriebsdaten); }
void TfrmMain::miGeraetedatenClick() { RunCommand(TMainCommand::Geraetedaten); }

void TfrmMain::miProgrammClick() {
  // Tested here as well as in RunCommand, so that the menu rule below is applied only after the
  // settings could really have been opened.
  if (!CommandEnabled(TMainCommand::Programm)) return;
  RunCommand(TMainCommand::Programm);
  ApplyGAPMenuRule();
}

// The result of the desktop's open is not looked at, as the user sees it.
// Where the desktop has no viewer the open fails without a word of its own,
// so the user is told.
void TfrmMain::miHilfeClick() {
  const std::string guide = JoinPath(GetAppDir(), "VUMO Installationsanleitung.pdf");
  // Two failures are told apart: a missing file is reported with the folder searched, while a file
  // that is there but cannot be opened leads to the advice about a PDF program.
  if (!FileExists(guide)) {
    MessageDlg(
        "Die Installationsanleitung \"VUMO Installationsanleitung.pdf\" wurde im Programmordner nicht "
        "gefunden:\n" +
            GetAppDir(),
        mtError, mbOK);
    return;
  }
  if (!ShellOpen(guide))
    MessageDlg(
        "Die Installationsanleitung konnte nicht geöffnet werden.\nBitte installieren Sie ein Programm "
        "zum Anzeigen von PDF-Dateien.",
        mtError, mbOK);
}

void TfrmMain::miUpdateCheckClick() { RunCommand(TMainCommand::UpdateCheck); }
void TfrmMain::miInfoClick() { RunCommand(TMainCommand::Info); }
