/*
 * Takes the program from its start to its end: it claims the locks against a second running VUMO,
 * opens the database through the init sequence, turns the result into messages and a decision, and
 * then runs the main window. The instance lock is taken first, then the database lock, and only
 * then may InitSequence work on the database. HandleInitSequenceResult alone decides whether the
 * window opens. The global DBConnection is shared by these steps, and each path that stops after
 * the sequence drops it. Both restore offers end the start, whatever their outcome.
 */
#include "Vumoentry.h"

#include <QObject>

#include "AppPaths.h"
#include "Application.h"
#include "DialogService.h"
#include "FileSystem.h"
#include "MainForm.h"
#include "ProgramPictures.h"
#include "SingleInstance.h"
#include "Sqlclass.h"
#include "TerminationSignals.h"
#include "Tvumoconfiguration.h"
#include "Vumobackup.h"
#include "Vumoenvironment.h"
#include "Vumoinit.h"
#include "Vumoinitsequence.h"

namespace {

const char* const kInstanceName = "VUMOMain";
const char* const kNewerDatabaseText = "VUMO Datenbank ist neuer als das Programm selbst.";
// The group whose members share the data, as the package makes it.
const char* const kInstallationGroup = VUMO_GROUP;

// Can be called repeatedly, as the pointer is null afterwards. That is needed: after a restore
// offer the connection is dropped there and again in HandleInitSequenceResult.
void DropConnection() {
  if (!DBConnection) return;
  DBConnection->Close();
  delete DBConnection;
  DBConnection = nullptr;
}

std::string Decimal(int32_t value) { return std::to_string(value); }

}  // namespace

// Each set bit adds its own line. With kEnvDBDirNotWritable and kEnvNoInspector set, the text
// lists two problems and then the hint about the AU import.
std::string EnvironmentProblemsText(int32_t mask) {
  std::string text = "Es wurden folgende Probleme in der VUMO Umgebung festgestellt:\n";
  if (mask & kEnvDBDirNotWritable) text += "\n- Keine Änderungsrechte im VUMO Datenbankverzeichnis.";
  if (mask & kEnvImportDirNotWritable) text += "\n- Keine Änderungsrechte im AU Importverzeichnis.";
  if (mask & kEnvImportDirMissing) text += "\n- Auf das AU Importverzeichnis kann nicht zugegriffen werden.";
  if (mask & kEnvBackupDirMissing)
    text += "\n- Auf das Standard Backupverzeichnis kann nicht zugegriffen werden.";
  // Having no inspector includes having no default one, so only the first of the two is told even
  // if both bits are set.
  if (mask & kEnvNoInspector)
    text += "\n- Es wurde kein Prüfer angelegt und kein Standardprüfer festgelegt.";
  else if (mask & kEnvNoDefaultInspector)
    text += "\n- Es wurde kein Standardprüfer festgelegt.";
  if (mask & (kEnvNoInspector | kEnvNoDefaultInspector))
    text +=
        "\n\n  (Solange kein Standardprüfer festgelegt wird, ist \n  der Import von AU Daten nicht möglich.)";
  text += "\n\nBitte prüfen Sie die VUMO- bzw. Systemkonfiguraton.";
  return text;
}

// True means that the user agreed and has been told the outcome, even if the restore failed. False
// means that there is no backup or the user declined; the caller then shows its own text.
bool OfferPreUpgradeRestore() {
  // Program version 5.8 looks for "VUMO_PreUpgrade_5.8.db", so only a backup bearing this
  // program's own first two version parts is offered.
  const std::string name = "VUMO_PreUpgrade_" + GetProgramVersion(1) + "." + GetProgramVersion(2) + ".db";
  const std::string backupDir = GetConfigValue("BackupDir");
  std::string source;
  // The configured directory counts only if the file is really there; otherwise the Backups folder
  // of the program is tried.
  if (!backupDir.empty() && FileExists(JoinPath(backupDir, name)))
    source = JoinPath(backupDir, name);
  else
    source = JoinPath(JoinPath(GetAppDir(), "\\Backups"), name);
  if (!FileExists(source)) return false;

  const int answer = MessageDlg(
      "Diese Programmversion von VUMO ist älter als die VUMO Version, mit der die Datenbank zuletzt "
      "bearbeitet "
      "wurde. VUMO kann daher nicht gestartet werden.\n\nWenn Sie fortfahren verlieren Sie alle Änderungen, "
      "die "
      "mit der neueren Version von VUMO durchgeführt wurden!\n\nSoll die vor dem letzten Update erstellte "
      "Datensicherung eingespielt und diese VUMO Version verwendet werden?",
      mtWarning, mbYesNo);
  if (answer != mrYes) return false;

  // Checked and installed as any restore; the start ends either way.
  std::string keptAt;
  const int32_t restored = RestorePreUpgradeBackup(source, keptAt);
  // Dropped before the boxes below and for every result, because this run does not go on with the
  // database.
  DropConnection();
  // Kept apart from the failures below: here the data has already been replaced, so a text saying
  // that the database is unchanged would be wrong. keptAt tells the user where the newer one lies.
  if (restored == kRestoreInstalledNotReopened) {
    MessageDlg(
        "Datenbestand der vorherigen Version wurde eingespielt, die VUMO Datenbank lässt sich danach aber "
        "nicht öffnen. Die Datenbank der neueren Version liegt in \"" +
            keptAt + "\". Bitte starten Sie VUMO neu.",
        mtError, mbOK);
    return true;
  }
  if (restored != kRestoreDone) {
    MessageDlg(
        "Datenbestand der vorherigen Version konnte nicht aktiviert werden. Die VUMO Datenbank wurde "
        "nicht verändert.",
        mtError, mbOK);
    return true;
  }
  MessageDlg("Datenbestand der vorherigen Version wurde aktiviert. Bitte starten Sie VUMO neu.",
             mtInformation, mbOK);
  return true;
}

// Shows a message only for Failed. Running is returned silently, and the caller then hands over to
// the other instance.
TInstanceClaim ClaimSingleInstance(TSingleInstance& instance) {
  const TInstanceClaim claim = instance.Claim();
  if (claim != TInstanceClaim::Failed) return claim;
  const std::string lock = instance.LockPath();
  // The message names the folder, not the lock: "/a/b/x.lock" gives "/a/b". Without a lock path
  // the fallback directory is named.
  const std::string folder =
      lock.empty() ? TSingleInstance::FallbackRuntimeDir() : lock.substr(0, lock.rfind('/'));
  MessageDlg(
      "VUMO kann nicht gestartet werden.\n\nDie Sperre gegen einen zweiten, gleichzeitigen "
      "Programmstart kann nicht sicher angelegt werden. Der Ordner\n" +
          folder +
          "\nmuss ein echter Ordner (kein Verweis) sein, der Ihnen gehört und für andere Benutzer "
          "gesperrt ist.\n\nBitte wenden Sie sich an Ihren Systemverwalter.",
      mtError, mbOK);
  return claim;
}

// Lies next to the database and is derived from its path, so programs using the same database path
// meet at the same lock.
std::string DatabaseLockPath() { return GetDatabasePath() + ".lock"; }

// True lets the start go on, which includes the case that no lock file could be made. When it
// returns false, the user has either been told or been handed over to the running VUMO.
bool ClaimDatabaseLock(TFileLock& lock) {
  const std::string path = DatabaseLockPath();
  const TFileLock::ETake take = lock.Take(path);
  // Something in the lock's place would let a second VUMO in: the start
  // stops. A folder where no lock file can be made only warns (environment).
  if (take == TFileLock::ETake::NotRegular || take == TFileLock::ETake::Unopenable) {
    MessageDlg("VUMO kann nicht gestartet werden.\n\nDie Sperrdatei der VUMO Datenbank\n" + path +
                   (take == TFileLock::ETake::NotRegular
                        ? "\nist keine gewöhnliche Datei (sondern ein Ordner, ein Verweis oder ein Gerät)."
                        : "\nkann nicht geöffnet werden.") +
                   "\n\nBitte entfernen Sie sie oder wenden Sie sich an Ihren Systemverwalter.",
               mtError, mbOK);
    return false;
  }
  if (take != TFileLock::ETake::HeldElsewhere) return true;
  // The running one notes where it listens.
  if (TSingleInstance::HandOverTo(TFileLock::ReadNote(path))) return false;
  MessageDlg("VUMO kann nicht gestartet werden.\n\nDie VUMO Datenbank\n" + GetDatabasePath() +
                 "\nwird bereits von einem anderen laufenden VUMO verwendet.",
             mtError, mbOK);
  return false;
}

// Repeats the whole sequence for as long as the database is locked and the user chooses to retry.
// Any other result goes back at once. After "Abbrechen" the locked code is returned, and
// HandleInitSequenceResult ends the start without a second box.
int32_t RunInitSequence(int32_t& code) {
  for (;;) {
    // Reset for each round, so that a code from the round before cannot be taken for the new one.
    code = 0;
    const int32_t result = InitSequence(code);
    if (result != kInitSequenceConfigFailed || code != kInitConfigLocked) return result;
    const int answer = MessageDlg(
        "Die VUMO Datenbank wird von einem anderen Programm verwendet:\n" + GetDatabasePath() +
            "\n\nBitte beenden Sie das andere Programm oder warten Sie, bis es fertig ist, und wählen Sie "
            "dann \"Wiederholen\". \"Abbrechen\" beendet VUMO.",
        mtError, mbRetry | mbCancel);
    if (answer != mrRetry) return result;
  }
}

void OfferRestoreOfDamagedDatabase() {
  const int answer = MessageDlg(
      "Die VUMO Datenbank ist beschädigt:\n" + GetDatabasePath() +
          "\n\nVUMO kann mit ihr nicht gestartet werden, sonst gehen weitere Daten verloren.\n\nMöchten "
          "Sie jetzt eine Datensicherung einspielen? Die beschädigte Datenbank wird dabei im "
          "Backupverzeichnis aufbewahrt.",
      mtError, mbYesNo);
  // Its outcome is told in its boxes, and the start ends either way.
  if (answer == mrYes) (void)RestoreDatabaseCommand();
}

// Returns whether the main window may open. On true the connection is left as it is for the
// window; on false it has been dropped.
bool HandleInitSequenceResult(int32_t result, int32_t code) {
  if (result == kInitSequenceReady) return true;
  if (result == kInitSequenceEnvironment) {
    // The findings never stop the start.
    MessageDlg(EnvironmentProblemsText(code), mtError, mbOK);
    return true;
  }
  if (result != kInitSequenceConfigFailed) {
    MessageDlg(
        "Unbekannter Fehler in VUMO Initsequenz. VUMO kann nicht gestartet werden.\n\nFehlercode "
        "(VUMO_INITSEQUENCE_ERROR): " +
            Decimal(result) + "\nErweiterter Fehlercode: " + Decimal(code),
        mtError, mbOK);
    DropConnection();
    return false;
  }

  // The two variables together choose the ending. Text with end set gives an error box, text
  // without it asks whether to start anyway, and end without text stops silently because the user
  // already knows.
  std::string text;
  bool end = false;
  switch (code) {
    // Leaves end false, as do the next two cases: the user may still choose to start with the
    // database as it is.
    case kDBVersionUpgradeIncomplete:
      text = "Update der Datenbank auf aktuelle VUMO Programmversion schlug fehl.";
      if (!LastPreUpgradeBackup().empty())
        text += "\nDie Datensicherung vor dem Update liegt in \"" + LastPreUpgradeBackup() + "\".";
      break;
    case kDBVersionUnreadable:
      text = "Version der VUMO Datenbank kann nicht ermittelt werden.";
      break;
    case -8:
      text = "Genereller Fehler beim Update der Datenbank auf die aktuelle VUMO Programmversion.";
      break;
    // Not confirmed first-start dialog, or a failed pre-upgrade backup the
    // user has been told of already.
    case kInitConfigDialogNotConfirmed:
    case kDBVersionBackupFailed:
      end = true;
      break;
    // Told already, with the choice to try again.
    case kInitConfigLocked:
      end = true;
      break;
    case kInitConfigDamaged:
      // The text stays empty, so no general error box follows the offer.
      OfferRestoreOfDamagedDatabase();
      end = true;
      break;
    case kInitConfigNotAFile:
      text = "An der Stelle der VUMO Datenbank\n" + GetDatabasePath() + "\nsteht keine Datei, sondern " +
             WhatStandsAt(GetDatabasePath()) +
             ".\n\nBitte stellen Sie die Datenbankdatei dorthin zurück oder wenden Sie sich an Ihren "
             "Systemverwalter.";
      end = true;
      break;
    case kDBVersionNewer:
      end = true;
      // When a restore was tried, its outcome has been told and the text stays empty. Otherwise
      // the user learns here that the database is newer than the program.
      if (!OfferPreUpgradeRestore()) text = kNewerDatabaseText;
      break;
    default:
      text = "Erweiterter Fehlercode (VUMO_INITCFG_ERROR): " + Decimal(code);
      // A user outside the group is told why, and what makes the start work.
      if (const std::string refused = RefusedDatabaseAccess(code); !refused.empty())
        text += "\n\nKeine Berechtigung für " + refused + ". Gehört Ihr Benutzer zur Gruppe „" +
                std::string(kInstallationGroup) + "“?";
      end = true;
      break;
  }

  if (end && !text.empty()) {
    MessageDlg(
        "Initialisierung der VUMO Datenbankkonfiguration fehlgeschlagen. VUMO kann nicht gestartet "
        "werden.\n" +
            text,
        mtError, mbOK);
  } else if (!end && !text.empty()) {
    const int answer = MessageDlg(
        "Es trat ein Fehler bei der Initialisierung der VUMO Datenbankkonfiguration "
        "auf:\n" +
            text +
            "\n\nDie Integrität der Datenbank ist möglicherweise gefährdet!\nMöchten "
            "Sie VUMO trotzdem starten?",
        mtError, mbYesNo);
    if (answer == mrNo) end = true;
  }
  if (end) {
    DropConnection();
    return false;
  }
  return true;
}

// Returns 0 on every path, a refused start included, so the exit code does not tell whether VUMO
// ran.
int VumoMain(int argc, char** argv) {
  // Declared outside the try block, so it still exists when the handler at the end deals with an
  // exception.
  VumoApplication application(argc, argv);
  SetApplicationFont();
  // Every window and the tray show the program's own icon.
  QApplication::setWindowIcon(ProgramIcon());
  try {
    // This and databaseLock live until the try block ends. In a normal run they therefore outlast
    // the main window and the connection.
    TSingleInstance instance(kInstanceName);
    const TInstanceClaim claim = ClaimSingleInstance(instance);
    // ClaimSingleInstance has already told the user why.
    if (claim == TInstanceClaim::Failed) return 0;
    if (claim == TInstanceClaim::Running) {
      // Without a listener the other one is still starting: end silently.
      instance.HandOver();
      return 0;
    }

    TFileLock databaseLock;
    if (!ClaimDatabaseLock(databaseLock)) return 0;

    int32_t code = 0;
    const int32_t result = RunInitSequence(code);
    if (!HandleInitSequenceResult(result, code)) return 0;

    QApplication::setApplicationName(QStringLiteral("VUMO 5"));
    // The main window alone ends the run (it may hide itself in the tray).
    QApplication::setQuitOnLastWindowClosed(false);
    frmMain = new TfrmMain(nullptr);
    // Queued, so quit runs from the event loop after the window's own close handling has returned.
    QObject::connect(frmMain, &TfrmMain::MainWindowClosed, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Needs frmMain, so it comes after the window's creation. The callback only posts a message,
    // which the window handles in its own time. The socket path is noted in the database lock only
    // when listening works; ClaimDatabaseLock of a later start reads it there to hand over.
    if (instance.Listen([] { PostMainMessage(frmMain, kMsgShowAgain); }))
      databaseLock.WriteNote(instance.SocketPath());
    // Ending the session or the process asks the main window to close, as
    // "Beenden" does.
    OnTerminationSignal([] {
      // frmMain is null again once the window has been deleted, and a signal may still come then.
      if (frmMain) frmMain->close();
    });
    frmMain->show();
    application.exec();
    // The window goes before the connection, so that what it owns can still reach the database
    // while it is being destroyed.
    delete frmMain;
    frmMain = nullptr;
    DropConnection();
  } catch (...) {
    HandleCurrentException();
    // The exception may have come before or after the database was opened; DropConnection copes
    // with both.
    DropConnection();
  }
  return 0;
}
