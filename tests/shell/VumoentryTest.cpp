/*
 * Drives the decisions at the start of VUMO against a real program folder on disk and checks what
 * the user is told. A test first brings the database, its folder, the lock file or the environment
 * into a state and queues the user's answers, then calls the start function. Afterwards it
 * compares the decision, the message boxes, the files and whether DBConnection still exists. The
 * start works on process-wide state (DBConnection, ProgramVersion, ConfigInitialized, ConfigMap,
 * RestoreInstalled), so tests that run several cases reopen the connection or clear that state for
 * each round. Where a case swaps or damages the database file itself, the connection is closed
 * first and opened again at the end.
 */
#include "Vumoentry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "FileSystem.h"
#include "PermissionBitsSupport.h"
#include "SingleInstance.h"
#include "Sqlclass.h"
#include "Tvumoconfiguration.h"
#include "Vumobackup.h"
#include "Vumoinit.h"
#include "Vumoinitsequence.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

namespace fs = std::filesystem;

// The box texts are written out here in full and compared whole, so a change of wording in the
// program has to be made here too. This opening belongs to boxes that end the start with OK only.
const std::string kEndPrefix =
    "Initialisierung der VUMO Datenbankkonfiguration fehlgeschlagen. VUMO kann nicht gestartet werden.\n";
// Prefix and suffix enclose the reason in boxes that leave the choice to the user with Yes and No.
const std::string kAskPrefix =
    "Es trat ein Fehler bei der Initialisierung der VUMO Datenbankkonfiguration auf:\n";
const std::string kAskSuffix =
    "\n\nDie Integrität der Datenbank ist möglicherweise gefährdet!\nMöchten Sie VUMO trotzdem starten?";
const std::string kNewer = "VUMO Datenbank ist neuer als das Programm selbst.";

class StartDecision : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.LoadConfiguration();
    ProgramVersion = qvt::QVVersion(5, 8, 38, 0);
  }
  // ProgramVersion is global, so it is put back for the tests that run later in the same process.
  void TearDown() override { ProgramVersion = qvt::QVVersion(); }

  // Gives the bare names of one folder, without descending. A set makes two listings comparable
  // whatever order the file system returns them in. The iterator throws when the folder cannot be
  // read, so call this only while its permission bits allow it.
  static std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }
  // Reads the file byte for byte, for before-and-after comparisons. A file that cannot be opened
  // gives an empty string, not an error.
  std::string ReadDatabase() const {
    std::ifstream in(folder.DatabasePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Replaces earlier content. The temporary stream is closed at the end of its statement, so the
  // bytes are in the file when the method returns.
  void WriteFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  // The pre-upgrade backup of this program's version at path, with the
  // inspector marker, and this program's factory database beside the
  // database, which is as a newer program left it.
  void WritePreUpgradeBackup(const std::string& path, const std::string& marker) {
    // Both copies are taken before the last step raises the version of the live database. The
    // ASSERT lines leave only this helper, not the calling test.
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(folder.DatabasePath(), path, fs::copy_options::overwrite_existing);
    fs::copy_file(folder.DatabasePath(), folder.Dir() + "/DB/VUMO-Factory.db",
                  fs::copy_options::skip_existing);
    TSQL backup;
    ASSERT_TRUE(backup.Open(path));
    // The two values fill the two placeholders in order: the version, then the marker's Lastname.
    // Setting the version matters on a second call, when the copied file already says 5.9.0.0. The
    // marker row exists only in the backup, so finding it later in the live database proves the
    // backup was put there.
    ASSERT_GE(backup.ExecBound("UPDATE VUMOConfiguration SET DBVersion = ?; "
                               "INSERT INTO Persons (Lastname) VALUES (?)",
                               {"5.8.0.0", marker}),
              0);
    ASSERT_TRUE(SetConfigValue("DBVersion", "5.9.0.0"));
  }
  // The inspectors of the database file, read after the start has ended.
  std::string Inspectors() {
    // Uses a connection of its own, because DBConnection is gone once a start has ended. Each name
    // is followed by a semicolon, in ID order, so one inspector "Vorher" gives "Vorher;". An empty
    // table gives an empty string, which stays distinct from a file that does not open.
    TSQL reader;
    if (!reader.Open(folder.DatabasePath())) return "<unreadable>";
    std::string names;
    reader.ExecEach("SELECT Lastname FROM Persons ORDER BY ID", {},
                    [&names](const std::vector<std::string>&, const std::vector<std::string>& values) {
                      names += values[0] + ";";
                    });
    return names;
  }

  TestProgramFolder folder;
  // Collects the boxes in the order they come and gives the queued answers, so answers must be
  // queued before the call that shows the box.
  TDialogResponder responder;
};

// One pair of result and extended code, with the box and the decision expected for it. Without a
// box the kind, buttons and text are fillers and are not compared.
struct TDecisionCase {
  const char* name;
  int32_t result;
  int32_t code;
  int answer;  // to the one box, when one comes
  // Expected return value, and at the same time whether DBConnection must still exist afterwards.
  bool goesOn;
  bool box;
  TMsgDlgType kind;
  TMsgDlgButtons buttons;
  std::string text;
};

TEST_F(StartDecision, EachResultGivesItsBoxAndDecision) {
  // Result -1 is split by its code: -5, -7 and -8 ask and follow the answer, -9 and -10 end
  // without a word, the others end with an OK box. Code -6 gives one box here because no
  // pre-upgrade backup exists; with one, the restore is offered first.
  const std::vector<TDecisionCase> cases = {
      {"ready", 0, 0, mrNone, true, false, mtError, mbOK, ""},
      {"upgrade incomplete, start anyway", -1, -5, mrYes, true, true, mtError, mbYesNo,
       kAskPrefix + "Update der Datenbank auf aktuelle VUMO Programmversion schlug fehl." + kAskSuffix},
      {"upgrade incomplete, do not start", -1, -5, mrNo, false, true, mtError, mbYesNo,
       kAskPrefix + "Update der Datenbank auf aktuelle VUMO Programmversion schlug fehl." + kAskSuffix},
      {"version unreadable", -1, -7, mrNo, false, true, mtError, mbYesNo,
       kAskPrefix + "Version der VUMO Datenbank kann nicht ermittelt werden." + kAskSuffix},
      {"general upgrade failure", -1, -8, mrYes, true, true, mtError, mbYesNo,
       kAskPrefix + "Genereller Fehler beim Update der Datenbank auf die aktuelle VUMO Programmversion." +
           kAskSuffix},
      {"first-start dialog not confirmed", -1, -9, mrNone, false, false, mtError, mbOK, ""},
      {"pre-upgrade backup failed, already told", -1, -10, mrNone, false, false, mtError, mbOK, ""},
      {"no database", -1, -2, mrNone, false, true, mtError, mbOK,
       kEndPrefix + "Erweiterter Fehlercode (VUMO_INITCFG_ERROR): -2"},
      {"open failed", -1, -3, mrNone, false, true, mtError, mbOK,
       kEndPrefix + "Erweiterter Fehlercode (VUMO_INITCFG_ERROR): -3"},
      {"no configuration", -1, -4, mrNone, false, true, mtError, mbOK,
       kEndPrefix + "Erweiterter Fehlercode (VUMO_INITCFG_ERROR): -4"},
      {"newer database without backup", -1, -6, mrNone, false, true, mtError, mbOK, kEndPrefix + kNewer},
      {"unknown result", -7, 12, mrNone, false, true, mtError, mbOK,
       "Unbekannter Fehler in VUMO Initsequenz. VUMO kann nicht gestartet werden.\n\nFehlercode "
       "(VUMO_INITSEQUENCE_ERROR): -7\nErweiterter Fehlercode: 12"},
  };
  for (const TDecisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    // A round that ended the start has dropped the connection, so each round needs it opened
    // again.
    folder.OpenConnection();
    // Only the Yes/No boxes get a scripted answer; mrNone marks the cases without a choice.
    if (c.answer != mrNone) responder.Answer(c.answer);
    EXPECT_EQ(HandleInitSequenceResult(c.result, c.code), c.goesOn);
    // Must be an ASSERT, since the lines below index the first box. It ends the whole test, so
    // later cases do not run after a failure here.
    ASSERT_EQ(responder.Boxes().size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(responder.Boxes()[0].kind, c.kind);
      EXPECT_EQ(responder.Boxes()[0].buttons, c.buttons);
      EXPECT_EQ(responder.Boxes()[0].text, c.text);
    }
    // Ending drops the connection; going on keeps it for the main window.
    EXPECT_EQ(DBConnection != nullptr, c.goesOn);
  }
}

// An upgrade that could not finish names the backup made before it.
TEST_F(StartDecision, AnUnfinishedUpgradeNamesThePreUpgradeBackup) {
  // The factory shape holds what step 5.5.2 adds: that step fails.
  ASSERT_TRUE(SetConfigValue("DBVersion", "5.5.2.0"));
  const int32_t result = CheckDatabaseVersion();
  ASSERT_EQ(result, kDBVersionUpgradeIncomplete);
  const std::string backup = folder.Dir() + "/Backups/VUMO_PreUpgrade_5.5.db";
  EXPECT_EQ(LastPreUpgradeBackup(), backup);
  EXPECT_TRUE(fs::is_regular_file(backup));
  responder.Answer(mrNo);
  // Only two numbers are handed over, so the path in the box rests on what CheckDatabaseVersion
  // left behind. The two calls must stay in this order.
  EXPECT_FALSE(HandleInitSequenceResult(-1, result));
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text,
            kAskPrefix +
                "Update der Datenbank auf aktuelle VUMO Programmversion schlug fehl."
                "\nDie Datensicherung vor dem Update liegt in \"" +
                backup + "\"." + kAskSuffix);
}

// The mask is passed as the extended code, one bit for each finding. The expected lines stand in
// the order the box must show them.
struct TEnvironmentCase {
  const char* name;
  int32_t mask;
  std::vector<std::string> lines;
  // Set when one of the two inspector lines is expected: both bring the note that AU data cannot
  // be imported.
  bool inspectorNote;
};

TEST_F(StartDecision, EnvironmentFindingsAreListedInOrderAndNeverStopTheStart) {
  const std::string db = "\n- Keine Änderungsrechte im VUMO Datenbankverzeichnis.";
  const std::string importWrite = "\n- Keine Änderungsrechte im AU Importverzeichnis.";
  const std::string importReach = "\n- Auf das AU Importverzeichnis kann nicht zugegriffen werden.";
  const std::string backup = "\n- Auf das Standard Backupverzeichnis kann nicht zugegriffen werden.";
  const std::string none = "\n- Es wurde kein Prüfer angelegt und kein Standardprüfer festgelegt.";
  const std::string noDefault = "\n- Es wurde kein Standardprüfer festgelegt.";
  // 0x3F sets six bits but gives five lines. Bits 0x10 and 0x08 together (0x18) give only the line
  // that there is no inspector at all, while 0x08 alone gives the line about the missing default
  // inspector.
  const std::vector<TEnvironmentCase> cases = {
      {"database and backup folder", 0x05, {db, backup}, false},
      {"both inspector bits", 0x18, {none}, true},
      {"no default inspector", 0x08, {noDefault}, true},
      {"all findings", 0x3F, {db, importWrite, importReach, backup, none}, true},
  };
  for (const TEnvironmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    // The expected text is built like the box: head, one line per finding, the note if due, then
    // the closing request. The head ends with a line break and each finding starts with one, so a
    // blank line stands between them.
    std::string expected = "Es wurden folgende Probleme in der VUMO Umgebung festgestellt:\n";
    for (const std::string& line : c.lines) expected += line;
    if (c.inspectorNote)
      expected +=
          "\n\n  (Solange kein Standardprüfer festgelegt wird, ist \n  der Import von AU Daten nicht "
          "möglich.)";
    expected += "\n\nBitte prüfen Sie die VUMO- bzw. Systemkonfiguraton.";
    EXPECT_TRUE(HandleInitSequenceResult(-3, c.mask));
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    EXPECT_EQ(responder.Boxes()[0].buttons, mbOK);
    EXPECT_EQ(responder.Boxes()[0].text, expected);
    // Findings are only told: the connection stays for the main window.
    EXPECT_NE(DBConnection, nullptr);
  }
}

TEST_F(StartDecision, NewerDatabaseOffersThePreUpgradeBackupFromBackups) {
  // The configured folder lacks the file; the program folder's Backups holds it.
  fs::create_directories(folder.Dir() + "/Configured");
  SetConfigValue("BackupDir", folder.Dir() + "/Configured");
  WritePreUpgradeBackup(folder.Dir() + "/Backups/VUMO_PreUpgrade_5.8.db", "Vorher");
  // Answers the offer only. The second box is plain information and needs no scripted choice.
  responder.Answer(mrYes);
  // False although the restore succeeds: the connection is dropped and the user has to start VUMO
  // again on the restored data.
  EXPECT_FALSE(HandleInitSequenceResult(-1, -6));
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtWarning);
  EXPECT_EQ(responder.Boxes()[0].buttons, mbYesNo);
  EXPECT_NE(
      responder.Boxes()[0].text.find("Soll die vor dem letzten Update erstellte Datensicherung eingespielt"),
      std::string::npos);
  EXPECT_EQ(responder.Boxes()[1].kind, mtInformation);
  EXPECT_EQ(responder.Boxes()[1].text,
            "Datenbestand der vorherigen Version wurde aktiviert. Bitte starten Sie VUMO neu.");
  EXPECT_EQ(DBConnection, nullptr);
  EXPECT_EQ(Inspectors(), "Vorher;");
  // The newer data is kept beside the backups, as any restore keeps it.
  int kept = 0;
  // Adds 1 for each name that starts with the prefix. The newer database is kept in the configured
  // folder, although the backup was found in the program folder's Backups.
  for (const std::string& name : Entries(folder.Dir() + "/Configured"))
    kept += name.rfind(kBeforeRestorePrefix, 0) == 0;
  EXPECT_EQ(kept, 1);
}

TEST_F(StartDecision, NewerDatabasePrefersTheConfiguredBackupFolder) {
  fs::create_directories(folder.Dir() + "/Configured");
  SetConfigValue("BackupDir", folder.Dir() + "/Configured");
  // Both folders hold a backup of the same name. The different markers show which one was
  // restored.
  WritePreUpgradeBackup(folder.Dir() + "/Backups/VUMO_PreUpgrade_5.8.db", "Programmordner");
  WritePreUpgradeBackup(folder.Dir() + "/Configured/VUMO_PreUpgrade_5.8.db", "Eingestellt");
  responder.Answer(mrYes);
  EXPECT_FALSE(HandleInitSequenceResult(-1, -6));
  EXPECT_EQ(Inspectors(), "Eingestellt;");
}

TEST_F(StartDecision, DecliningTheRestoreEndsWithTheNewerDatabaseBox) {
  WritePreUpgradeBackup(folder.Dir() + "/Backups/VUMO_PreUpgrade_5.8.db", "Vorher");
  // Read only after the helper has run, because that raises DBVersion in this file. From here on
  // the bytes must not change.
  const std::string database = ReadDatabase();
  responder.Answer(mrNo);
  EXPECT_FALSE(HandleInitSequenceResult(-1, -6));
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_EQ(responder.Boxes()[1].text, kEndPrefix + kNewer);
  EXPECT_EQ(ReadDatabase(), database);
  EXPECT_EQ(DBConnection, nullptr);
}

// The pre-upgrade backup is checked as any backup a restore puts back: one
// that is no sound database of this program, or whose place cannot take it,
// leaves the database as it is, and the failure is told. One that is in
// place but on which the database does not open is told as such, with where
// the newer database is kept.
TEST_F(StartDecision, AFailedCopyBackIsReportedAsFailure) {
  const std::string backup = folder.Dir() + "/Backups/VUMO_PreUpgrade_5.8.db";
  // Lives outside the cases because one of them starts the hold in the middle of the restore, and
  // it has to last until HandleInitSequenceResult has returned.
  std::optional<TPermissionBitsHold> bits;
  // Code -6 is passed in directly below, so a case need not make the live database newer itself;
  // the first one only writes a text file where the backup is sought. The case with the folder
  // must stay last, since it leaves no database file behind for a further round.
  const struct {
    const char* name;
    std::function<void()> prepare;
    bool installed;  // the backup is in the database's place afterwards
  } cases[] = {
      {"no database", [&] { WriteFile(backup, "the state before the upgrade"); }, false},
      {"cut short",
       [&] {
         WritePreUpgradeBackup(backup, "Vorher");
         fs::resize_file(backup, fs::file_size(backup) / 2);
       },
       false},
      {"in place, but the database does not open on it",
       [&] {
         WritePreUpgradeBackup(backup, "Vorher");
         // The hook takes all rights from the file once the backup stands in the database's place,
         // so the copy itself succeeds and only the reopening fails.
         RestoreInstalled = [&] {
           bits.emplace();
           fs::permissions(folder.DatabasePath(), fs::perms::none);
         };
       },
       true},
      {"a folder in the database's place",
       [&] {
         // The helper copies the live database, so it has to run before that file is removed. The
         // connection is closed before its file goes away.
         WritePreUpgradeBackup(backup, "Vorher");
         folder.CloseConnection();
         fs::remove(folder.DatabasePath());
         fs::create_directories(folder.DatabasePath());
       },
       false},
  };
  const std::string kFailed =
      "Datenbestand der vorherigen Version konnte nicht aktiviert werden. Die VUMO Datenbank wurde nicht "
      "verändert.";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.OpenConnection();
    folder.LoadConfiguration();
    // Taken before the case is prepared, as the state that a failed restore must leave or keep.
    const std::string inspectors = Inspectors();
    c.prepare();
    responder.Clear();
    responder.Answer(mrYes);
    EXPECT_FALSE(HandleInitSequenceResult(-1, -6));
    // Asked before the reset, which ends the hold. If the hold had no effect, the reopening would
    // not have been refused and the case would prove nothing.
    const bool bitsHeld = bits && bits->Held();
    bits.reset();
    // The hook is global and captures locals of this test by reference, so it must not outlive the
    // round.
    RestoreInstalled = nullptr;
    ASSERT_FALSE(responder.Boxes().empty());
    EXPECT_EQ(responder.Boxes().back().kind, mtError);
    EXPECT_EQ(DBConnection, nullptr);
    if (c.installed) {
      ASSERT_TRUE(bitsHeld) << "the database's place must refuse the reopen";
      // The hook left the file without any rights; they have to return before the checks can read
      // it.
      fs::permissions(folder.DatabasePath(), fs::perms::owner_read | fs::perms::owner_write);
      std::string kept;
      // The name of the kept file is not known beforehand, so it is found by its prefix. The box
      // must then name exactly this path.
      for (const std::string& name : Entries(folder.Dir() + "/Backups"))
        if (name.rfind(kBeforeRestorePrefix, 0) == 0) kept = folder.Dir() + "/Backups/" + name;
      ASSERT_FALSE(kept.empty());
      EXPECT_EQ(responder.Boxes().back().text,
                "Datenbestand der vorherigen Version wurde eingespielt, die VUMO Datenbank lässt sich danach "
                "aber nicht öffnen. Die Datenbank der neueren Version liegt in \"" +
                    kept + "\". Bitte starten Sie VUMO neu.");
      // The backup was a copy of the live database with one more row, so the old names come first
      // and the marker last.
      EXPECT_EQ(Inspectors(), inspectors + "Vorher;") << "the backup is in place";
      // Puts the newer database back over the restored one. This shows that the kept file is
      // complete and also gives the next round its starting state.
      fs::copy_file(kept, folder.DatabasePath(), fs::copy_options::overwrite_existing);
      EXPECT_EQ(Inspectors(), inspectors) << "the newer database is kept whole";
      fs::remove(kept);
      continue;
    }
    EXPECT_EQ(responder.Boxes().back().text, kFailed);
    if (fs::is_directory(folder.DatabasePath())) continue;  // the last case: its place is as it was
    EXPECT_EQ(Inspectors(), inspectors) << "the database is as it was";
  }
  // The refused restore must not clear away the folder that stands in the database's place.
  EXPECT_TRUE(fs::is_directory(folder.DatabasePath()));
}

// Without a safe folder for the lock the start ends with its reason: it never
// runs unguarded.
TEST_F(StartDecision, AnUnsafeLockFolderEndsTheStart) {
  // Without XDG_RUNTIME_DIR the lock folder is sought below TMPDIR, named by the user's number:
  // user 1000 gets tmp/vumo-1000. It is made beforehand with rights for everyone, so the claim
  // meets an existing folder that it must refuse.
  const std::string temp = folder.Dir() + "/tmp";
  const std::string fallback = temp + "/vumo-" + std::to_string(::getuid());
  fs::create_directories(fallback);
  fs::permissions(fallback, fs::perms::all, fs::perm_options::replace);  // open to everyone
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Copied at once, because the pointer from getenv may not survive later changes to the
  // environment.
  const std::string savedRuntime = runtime ? runtime : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", temp.c_str(), 1);
  {
    // Made after the environment is changed and gone before it is put back, so the whole life of
    // the instance sees the prepared folder.
    TSingleInstance instance("VUMOMain");
    EXPECT_EQ(ClaimSingleInstance(instance), TInstanceClaim::Failed);
  }
  unsetenv("TMPDIR");
  // Set again only if it was set before: an empty variable is not the same as a missing one.
  if (runtime) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  EXPECT_EQ(responder.Boxes()[0].text.rfind("VUMO kann nicht gestartet werden.", 0), 0u);
  EXPECT_NE(responder.Boxes()[0].text.find(fallback), std::string::npos);
  // The refusal must come before a lock file is made in the open folder.
  EXPECT_FALSE(fs::exists(fallback + "/VUMOMain.lock"));
}

// The lock beside the database keeps out a second VUMO whatever runtime
// folder it chose: one that cannot reach the running one is told and ends;
// once the first has ended the start goes on and holds the lock itself.
TEST_F(StartDecision, TheLockBesideTheDatabaseLetsOneVumoRun) {
  // Stands for the VUMO that is already running. All the locks here belong to one process, so the
  // test needs a lock that also keeps two TFileLock objects of the same process apart.
  TFileLock running;
  ASSERT_EQ(running.Take(DatabaseLockPath()), TFileLock::ETake::Taken);
  {
    TFileLock second;
    EXPECT_FALSE(ClaimDatabaseLock(second));
    EXPECT_FALSE(second.Held());
  }
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  EXPECT_EQ(responder.Boxes()[0].text, "VUMO kann nicht gestartet werden.\n\nDie VUMO Datenbank\n" +
                                           folder.DatabasePath() +
                                           "\nwird bereits von einem anderen laufenden VUMO verwendet.");
  // The file may stay behind; what counts is that the lock on it is given up, and then the next
  // claim succeeds without a box.
  running.Release();
  responder.Clear();
  TFileLock third;
  EXPECT_TRUE(ClaimDatabaseLock(third));
  EXPECT_TRUE(third.Held());
  EXPECT_TRUE(responder.Boxes().empty());
}

// Something in the lock file's place would let a second VUMO in: the start
// stops with a box that names it. A database folder where no lock file can
// be made lets the start go on (the environment check tells that folder).
TEST_F(StartDecision, ALockFileThatCannotBeTakenStopsTheStartWhenSomethingStandsInItsPlace) {
  const std::string path = DatabaseLockPath();
  const std::string dbDir = fs::path(path).parent_path().string();
  const std::string head = "VUMO kann nicht gestartet werden.\n\nDie Sperrdatei der VUMO Datenbank\n" + path;
  const std::string tail = "\n\nBitte entfernen Sie sie oder wenden Sie sich an Ihren Systemverwalter.";
  const std::string notRegular =
      head + "\nist keine gewöhnliche Datei (sondern ein Ordner, ein Verweis oder ein Gerät)." + tail;
  const std::string unopenable = head + "\nkann nicht geöffnet werden." + tail;
  // Links are refused even when they lead to a regular file, here the database itself. The
  // unreadable entry is a regular file and so gets the other text. In the last case nothing stands
  // at the path and nothing can be made there, so the start goes on.
  const struct {
    const char* name;
    std::function<void()> place;
    bool bitsHold;
    std::string box;  // empty: the start goes on
  } cases[] = {
      {"Directory", [&] { fs::create_directory(path); }, false, notRegular},
      {"DanglingLink", [&] { fs::create_symlink(folder.Dir() + "/nirgends", path); }, false, notRegular},
      {"LinkToAFile", [&] { fs::create_symlink(folder.DatabasePath(), path); }, false, notRegular},
      {"Fifo", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, false, notRegular},
      {"Unreadable",
       [&] {
         std::ofstream(path) << "";
         fs::permissions(path, fs::perms::none);
       },
       true, unopenable},
      {"ReadOnlyFolder", [&] { fs::permissions(dbDir, fs::perms::owner_read | fs::perms::owner_exec); }, true,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    c.place();
    {
      const TPermissionBitsHold bits;
      // Permission bits do not stop root, so the cases that depend on them need the hold to be in
      // effect.
      if (c.bitsHold) {
        ASSERT_TRUE(bits.Held());
      }
      TFileLock lock;
      EXPECT_EQ(ClaimDatabaseLock(lock), c.box.empty());
      // Holds for the read-only folder too: there the start goes on without having a lock.
      EXPECT_FALSE(lock.Held());
    }
    // Entries can be removed only from a folder one may write to, so the rights return before the
    // clean-up.
    fs::permissions(dbDir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    if (c.box.empty()) {
      EXPECT_TRUE(responder.Boxes().empty());
    } else {
      ASSERT_EQ(responder.Boxes().size(), 1u);
      EXPECT_EQ(responder.Boxes()[0].kind, mtError);
      EXPECT_EQ(responder.Boxes()[0].text, c.box);
    }
    std::error_code ec;
    // Removes a link itself and not its target, so the database survives the case that links to
    // it.
    fs::remove_all(path, ec);
  }
}

// Something other than a file in the database's place stops the start with
// a box that names the path and what stands there; no factory copy is tried
// and nothing is created. A link is not followed, not even to a file: the
// database folder is the whole group's.
TEST_F(StartDecision, WhatStandsInTheDatabasesPlaceIsToldAndEndsTheStart) {
  const std::string path = folder.DatabasePath();
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO Persons (Surname, Lastname, AUResponsiblePerson, IsDefault, Deleted) "
                        "VALUES ('Anna', 'Alt', 1, 1, 0)"));
  folder.CloseConnection();
  const std::string kept = folder.Dir() + "/Kept.db";
  // The database is moved aside whole, so the place is free for each case and one of the links can
  // point to the real file.
  fs::rename(path, kept);
  // The parent folder is missing as well, so a start that followed the link and created anything
  // there would be noticed.
  const std::string nowhere = folder.Dir() + "/nirgends/VUMO.db";
  const std::string elsewhere = folder.Dir() + "/Anderswo";
  const struct {
    const char* name;
    std::function<void()> place;
    std::string what;
  } cases[] = {
      {"Directory", [&] { fs::create_directory(path); }, "ein Ordner"},
      {"DanglingLink", [&] { fs::create_symlink(nowhere, path); },
       "ein Verweis auf \"" + nowhere + "\", wo nichts steht"},
      {"LinkToADirectory",
       [&] {
         fs::create_directory(elsewhere);
         fs::create_symlink(elsewhere, path);
       },
       "ein Verweis auf \"" + elsewhere + "\", dort steht ein Ordner"},
      {"Fifo", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, "eine Pipe (FIFO)"},
      {"LinkToTheFile", [&] { fs::create_symlink(kept, path); }, "ein Verweis auf \"" + kept + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    // Both belong to the process and would carry over from the round before; cleared, they let
    // InitSequence begin as in a fresh program.
    ConfigInitialized = false;
    ConfigMap.clear();
    c.place();
    // Listed after the object is in place, so it belongs to the expected content and only
    // additions by the start make a difference.
    const std::set<std::string> before = Entries(folder.Dir() + "/DB");
    int32_t code = 0;
    const int32_t result = InitSequence(code);
    ASSERT_EQ(result, kInitSequenceConfigFailed);
    EXPECT_EQ(code, kInitConfigNotAFile);
    EXPECT_EQ(DBConnection, nullptr);
    EXPECT_FALSE(HandleInitSequenceResult(result, code));
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    EXPECT_EQ(responder.Boxes()[0].text,
              kEndPrefix + "An der Stelle der VUMO Datenbank\n" + path + "\nsteht keine Datei, sondern " +
                  c.what +
                  ".\n\nBitte stellen Sie die Datenbankdatei dorthin zurück oder wenden Sie sich an Ihren "
                  "Systemverwalter.");
    EXPECT_EQ(Entries(folder.Dir() + "/DB"), before) << "nothing made in the database folder";
    EXPECT_FALSE(fs::exists(nowhere)) << "nothing made where the link points";
    std::error_code ec;
    // Takes away the link but not what it points to, so the kept database remains. The target
    // folder of the other link is therefore removed separately.
    fs::remove_all(path, ec);
    fs::remove_all(elsewhere, ec);
  }
  fs::rename(kept, path);
  folder.OpenConnection();
}

// A start the permission bits refuse, as a user outside the group meets it:
// the end box keeps its code and names the folder or file and the group;
// nothing is made. A failure of another cause keeps its box as it was.
TEST_F(StartDecision, ARefusedStartSaysWhyInTheEndBox) {
  const std::string db = folder.Dir() + "/DB";
  const std::string factory = db + "/VUMO-Factory.db";
  // Builds the added paragraph for the refused path. It names the path that blocks the way, which
  // may be a folder above the database file.
  const auto line = [](const std::string& path) {
    return "\n\nKeine Berechtigung für " + path + ". Gehört Ihr Benutzer zur Gruppe „vumo“?";
  };
  // A first start is one without a database file. With a closed DB folder the factory copy cannot
  // be made, and the box names that folder. Without a factory file the code is the same, but no
  // permission is at fault and the extra line must be missing.
  const struct {
    const char* name;
    bool firstStart;
    const char* closed;  // below the program folder ("" the folder itself); nullptr: none
    fs::perms bits;
    int32_t code;
    std::string refused;  // empty: no line
  } cases[] = {
      {"DatabaseFolder", false, "/DB", fs::perms::none, kInitConfigOpenFailed, db},
      {"ProgramFolder", false, "", fs::perms::none, kInitConfigOpenFailed, folder.Dir()},
      {"DatabaseFile", false, "/DB/VUMO.db", fs::perms::none, kInitConfigOpenFailed, folder.DatabasePath()},
      {"FirstStartInAFolderNotToWrite", true, "/DB", fs::perms::owner_read | fs::perms::owner_exec,
       kInitConfigNoDatabase, db},
      {"FirstStartWithoutTheFactoryFile", true, nullptr, fs::perms::none, kInitConfigNoDatabase, ""},
  };
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO Persons (Surname, Lastname, AUResponsiblePerson, IsDefault, Deleted) "
                        "VALUES ('Anna', 'Alt', 1, 1, 0)"));
  folder.CloseConnection();
  // Lies in the program folder and not in DB, so it does not show up in the listings compared
  // below.
  const std::string kept = folder.Dir() + "/Kept.db";
  fs::copy_file(folder.DatabasePath(), kept);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    ConfigInitialized = false;
    ConfigMap.clear();
    fs::remove(factory);
    // Each round sets up its files anew: either the database alone, or no database and, unless the
    // case is about its absence, the factory file.
    if (c.firstStart) {
      fs::remove(folder.DatabasePath());
      if (c.closed) fs::copy_file(kept, factory);
    } else {
      fs::copy_file(kept, folder.DatabasePath(), fs::copy_options::overwrite_existing);
    }
    // Listed before the bits are changed, as a closed folder could not be read.
    const std::set<std::string> before = Entries(db);
    if (c.closed) fs::permissions(folder.Dir() + c.closed, c.bits);
    int32_t result = 0, code = 0;
    {
      const TPermissionBitsHold bits;
      if (!bits.Held()) GTEST_SKIP() << "root here cannot give up its rights over the bits";
      // The box is made within the hold as well, so the refusal still stands when its text is put
      // together.
      result = InitSequence(code);
      EXPECT_FALSE(HandleInitSequenceResult(result, code));
    }
    // The rights must return before the folder is listed again and before the next round replaces
    // files in it.
    if (c.closed) fs::permissions(folder.Dir() + c.closed, fs::perms::owner_all);
    EXPECT_EQ(result, kInitSequenceConfigFailed);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(DBConnection, nullptr);
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    EXPECT_EQ(responder.Boxes()[0].buttons, mbOK);
    EXPECT_EQ(responder.Boxes()[0].text,
              kEndPrefix + "Erweiterter Fehlercode (VUMO_INITCFG_ERROR): " + std::to_string(c.code) +
                  (c.refused.empty() ? "" : line(c.refused)));
    EXPECT_EQ(Entries(db), before) << "nothing made in the database folder";
  }
  // The first-start rounds removed the database, so it is put back before the connection is opened
  // for the rest of the fixture.
  fs::copy_file(kept, folder.DatabasePath(), fs::copy_options::overwrite_existing);
  fs::remove(kept);
  folder.OpenConnection();
}

// Answers like the scripted responder, and runs act after each box, as a
// user who does something before answering.
class TActingResponder : public TDialogResponder {
 public:
  std::function<void()> act;
  int AnswerBox(const TMessageBoxInfo& box) override {
    // The box is recorded and its answer chosen first, then act runs, and only then does the
    // caller get the answer. A lock released in act is therefore gone before the start acts on
    // Retry.
    const int answer = TDialogResponder::AnswerBox(box);
    if (act) act();
    return answer;
  }
};

// The start while another program holds the database: told so, with the
// choice to try again; nothing of the database is touched.
TEST_F(StartDecision, ALockedDatabaseIsToldWithARetry) {
  struct Case {
    const char* name;
    int answer;
    bool releaseAtTheBox;
    bool goesOn;
  };
  // Cancelling keeps the lock in place throughout. In the other case the lock is released while
  // the box is open, so the second try can open the database.
  const Case cases[] = {{"cancelled", mrCancel, false, false}, {"tried again", mrRetry, true, true}};
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO Persons (Surname, Lastname, IsDefault, Deleted) VALUES "
                        "('Anna', 'Alt', 1, 0)"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.CloseConnection();
    ConfigInitialized = false;
    ConfigMap.clear();
    // Read before the lock is taken and compared only after it has been given up and the other
    // connection closed.
    const std::string before = ReadDatabase();
    TSQL other;
    ASSERT_TRUE(other.Open(folder.DatabasePath()));
    // The second connection plays the other program: its exclusive transaction holds the database
    // until the ROLLBACK.
    ASSERT_GE(other.Exec("BEGIN EXCLUSIVE"), 0);
    // Receives the boxes instead of the fixture's responder while it lives, and is made anew for
    // each case.
    TActingResponder user;
    user.Answer(c.answer);
    if (c.releaseAtTheBox) user.act = [&other] { other.Exec("ROLLBACK"); };

    int32_t code = 0;
    const int32_t result = RunInitSequence(code);
    ASSERT_GE(user.Boxes().size(), 1u);
    EXPECT_EQ(user.Boxes()[0].kind, mtError);
    EXPECT_EQ(user.Boxes()[0].buttons, mbRetry | mbCancel);
    EXPECT_NE(user.Boxes()[0].text.find("wird von einem anderen Programm verwendet"), std::string::npos);
    // The locked result may be left only when the user cancelled; after a release and a retry the
    // sequence must have got past it.
    EXPECT_EQ(result == kInitSequenceConfigFailed && code == kInitConfigLocked, !c.releaseAtTheBox);
    user.Clear();
    // RunInitSequence has already shown the box about the lock, so after a cancel this call only
    // ends the start and adds no second one.
    const bool goesOn = HandleInitSequenceResult(result, code);
    if (!c.goesOn) {
      EXPECT_FALSE(goesOn);
      EXPECT_TRUE(user.Boxes().empty()) << "told once";
      EXPECT_EQ(DBConnection, nullptr);
    }
    // After a retry the transaction has already ended; the result of this call is not looked at.
    other.Exec("ROLLBACK");
    other.Close();
    if (!c.goesOn) {
      EXPECT_TRUE(ReadDatabase() == before);
    }
  }
  folder.OpenConnection();
}

// The start on a database that cannot be read as ours (a damaged schema,
// random bytes, zeros, zero bytes, a destroyed header, no configuration
// table) or that cannot be started with (a damaged page of the inspectors or
// of the configuration, a configuration without its row) offers the restore
// of a backup; the damaged file is kept, the backup
// replaces it, and the start ends.
TEST_F(StartDecision, ADamagedDatabaseOffersTheRestoreOfABackup) {
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO Persons (ID, Surname, Lastname, IsDefault, Deleted) VALUES "
                        "(1, 'Anna', 'Gesichert', 1, 0)"));
  folder.CloseConnection();
  const std::string backup = folder.Dir() + "/USB/Sicherung.db";
  fs::create_directories(folder.Dir() + "/USB");
  // Copied while the database is sound and closed. It serves as the file the user picks and as the
  // source from which each round starts.
  fs::copy_file(folder.DatabasePath(), backup);
  // The restore checks the backup against the factory database the program brings.
  fs::copy_file(TestProgramFolder::FactoryDatabasePath(), folder.Dir() + "/DB/VUMO-Factory.db");

  for (const TUnreadableDatabase& kind : UnreadableDatabases()) {
    SCOPED_TRACE(kind.name);
    // Emptied for each kind of damage, so that the count of kept files at the end covers this kind
    // alone.
    fs::remove_all(folder.Dir() + "/Backups");
    fs::create_directories(folder.Dir() + "/Backups");
    fs::remove(folder.DatabasePath());
    fs::copy_file(backup, folder.DatabasePath());
    // The damage is done to a fresh copy each time, so the kinds do not add up.
    kind.make(folder.DatabasePath());
    const std::string damaged = ReadDatabase();

    struct Case {
      const char* name;
      int answer;
    };
    // The order matters: declining leaves the damaged file untouched, so the second round meets
    // the same damage, and the checks after the loop look at the restored state.
    for (const Case& c : {Case{"declined", mrNo}, Case{"restored", mrYes}}) {
      SCOPED_TRACE(c.name);
      ConfigInitialized = false;
      ConfigMap.clear();
      responder.Clear();
      int32_t code = 0;
      const int32_t result = RunInitSequence(code);
      ASSERT_EQ(result, kInitSequenceConfigFailed);
      ASSERT_EQ(code, kInitConfigDamaged);
      // The answers are queued in the order they are asked for: the offer, the file to restore,
      // then the warning. After No the last two are not needed.
      responder.Answer(c.answer);
      responder.AnswerFile(backup);
      responder.Answer(mrOk);  // the warning before the restore
      // False in both cases, since a successful restore also ends the start and asks for a new
      // one.
      EXPECT_FALSE(HandleInitSequenceResult(result, code));
      ASSERT_GE(responder.Boxes().size(), 1u);
      EXPECT_EQ(responder.Boxes()[0].buttons, mbYesNo);
      EXPECT_EQ(responder.Boxes()[0].text.rfind("Die VUMO Datenbank ist beschädigt:", 0), 0u);
      EXPECT_EQ(DBConnection, nullptr);
      if (c.answer == mrNo) {
        EXPECT_EQ(responder.Boxes().size(), 1u);
        // Compared as a truth value, so a failure does not print the whole binary file.
        EXPECT_TRUE(ReadDatabase() == damaged);
      }
    }
    // Looks at the boxes of the restored round, which are still there because the responder is
    // cleared only at the start of a round.
    EXPECT_EQ(responder.Boxes().back().text,
              "Sicherung erfolgreich eingelesen.\r\n\r\nBitte starten Sie VUMO neu.");
    {
      TSQL restored;
      ASSERT_TRUE(restored.Open(folder.DatabasePath()));
      EXPECT_EQ(restored.CheckDatabase(true), TSQL::TCheck::Sound);
    }
    // Exactly one kept file is expected over both rounds: declining keeps none, and restoring
    // keeps the damaged file unchanged, byte for byte.
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(folder.Dir() + "/Backups"))
      if (entry.path().filename().string().rfind(kBeforeRestorePrefix, 0) == 0) {
        ++kept;
        std::ifstream in(entry.path(), std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == damaged)
            << "the damaged file, kept";
      }
    EXPECT_EQ(kept, 1);
  }
  folder.OpenConnection();
}

}  // namespace
