// The import folder shared by two databases and swapped for a link: each
// database settles only its own claims, a run works only in the folder it
// opened, and names that are no UTF-8 are kept apart.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "AuImportTestSupport.h"
#include "FileSystem.h"
#include "Protocoluploader.h"
#include "Sqlclass.h"
#include "UserInterface.h"

namespace {

namespace fs = std::filesystem;

// A passed AU of 2015 with its badge; the plate and VIN tell files apart.
std::string ResultFile(int i, const std::string& guideline = "5") {
  char vin[32];
  std::snprintf(vin, sizeof vin, "WVWZZZ1JZXW%06d", i);
  return R"(<RESULTS><RESULTSHEADER><VEHICLE><IDENT><REGISTRATION>B-K )" + std::to_string(i) +
         R"(</REGISTRATION><KEY2>0603</KEY2><KEY3>123</KEY3><VIN SOURCE="OBD">)" + vin +
         R"(</VIN></IDENT></VEHICLE></RESULTSHEADER><RESULT GL=")" + guideline +
         R"(" METHOD="GAS_OBD_CATALYST">)"
         R"(<HEADER><END_TEST>02.03.2015</END_TEST><OPERATOR><NAME>Meier</NAME></OPERATOR>)"
         R"(</HEADER><SUMMARY><MEAS OBJECT="GAS_OBD"><VALUE RESULT="1"/></MEAS>)"
         R"(<MEAS OBJECT="PERMISSION"><VALUE RESULT="1"/></MEAS></SUMMARY></RESULT></RESULTS>)";
}

std::string FileName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "K%03d.AWN", i);
  return name;
}

// What the run does between two files.
std::function<void()> gBetweenFiles;
void BetweenFiles() {
  if (gBetweenFiles) gBetweenFiles();
}
class TBetweenFiles {
 public:
  explicit TBetweenFiles(std::function<void()> what) {
    gBetweenFiles = std::move(what);
    TUserInterface ui;
    ui.processMessages = BetweenFiles;
    kept = SetUserInterface(ui);
  }
  ~TBetweenFiles() {
    SetUserInterface(kept);
    gBetweenFiles = {};
  }

 private:
  TUserInterface kept;
};

// Two processes in step: each writes one byte and waits for the other's;
// once the other has ended, no more waiting.
struct TLockstep {
  int out = -1;
  int in = -1;
  bool on = false;
  void Step() {
    if (!on) return;
    char byte = 1;
    if (write(out, &byte, 1) != 1 || read(in, &byte, 1) != 1) on = false;
  }
};

class ImportFolderTest : public AuImportTest {
 protected:
  ~ImportFolderTest() override { SetImportMachineHook({}); }
  std::string ClaimsTop() const { return importDir + "/" + kImportClaimFolder; }
  // A run of the program of programDir in a process of its own, so that
  // this one holds none of its locks. killedAfterCommit: it ends, as a kill
  // would end it, right after the commit of the first file it stores,
  // before that file's claim is deleted. whileReading is called in it
  // before each file is parsed. True when it ended there or said "Bereit.".
  bool RunAsChild(const std::string& programDir, bool killedAfterCommit = false,
                  const std::function<void(std::string_view)>& whileReading = {}) {
    const pid_t child = fork();
    if (child == 0) {
      setenv("VUMO_APP_DIR", programDir.c_str(), 1);
      DBConnection = new TSQL;  // the parent's connection is never used here
      if (!DBConnection->Open(programDir + "/DB/VUMO.db")) _exit(2);
      SetAwnParseHook(whileReading);
      struct TKilledAfterCommit : TRecordingStatus {
        bool killed = false;
        void AddStatusLine(const std::string& text, std::unique_ptr<TMemStatusInfoBlock> info) override {
          if (killed && info) _exit(0);
          TRecordingStatus::AddStatusLine(text, std::move(info));
        }
      } childStatus;
      childStatus.killed = killedAfterCommit;
      const bool close = false;
      RunAUImport(1, childStatus, close);
      _exit(childStatus.progress == "Bereit." ? 0 : 3);
    }
    int wstatus = 0;
    return child > 0 && waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus) &&
           WEXITSTATUS(wstatus) == 0;
  }
  // A run as the program of programDir: this one's, or another's.
  void RunAs(const std::string& programDir) {
    if (programDir == folder.Dir())
      Run();
    else
      AsProgram(programDir, [&] { Run(); });
  }
  static bool HasLine(const TRecordingStatus& status, const std::string& text) {
    return std::any_of(status.lines.begin(), status.lines.end(),
                       [&](const TRecordedLine& line) { return line.text == text; });
  }
  static std::string WaitingLine(const std::string& programDir) {
    return "Dateien, die VUMO im Programmordner " + programDir +
           " zum Einlesen genommen hat, bleiben im AU Importverzeichnis, bis dessen Datenbank gelesen werden "
           "kann.";
  }
  std::vector<std::string> ClaimFolders() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(ClaimsTop())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A second program folder: a copy of this database as it is now, in a
  // folder of its own.
  std::string SecondProgram() {
    const std::string second = folder.Dir() + "/zweit";
    fs::create_directories(second + "/DB");
    fs::copy_file(folder.DatabasePath(), second + "/DB/VUMO.db");
    return second;
  }
  // Runs call as the program of programDir: its folder and its database in
  // place of this program's, which are back afterwards.
  static void AsProgram(const std::string& programDir, const std::function<void()>& call) {
    const std::string kept = std::getenv("VUMO_APP_DIR");
    setenv("VUMO_APP_DIR", programDir.c_str(), 1);
    TSQL connection;
    ASSERT_TRUE(connection.Open(programDir + "/DB/VUMO.db"));
    TSQL* const keptConnection = DBConnection;
    DBConnection = &connection;
    call();
    DBConnection = keptConnection;
    setenv("VUMO_APP_DIR", kept.c_str(), 1);
  }
  // This program's claim folder, as any run that claimed a file leaves it.
  // Its run takes its lock first, which frees the other program's that this
  // process held while it ran as that program.
  void OwnClaimsFolderMade() const {
    fs::create_directories(ClaimsTop() + "/" + OwnClaimFolder() + "/" + kImportAttemptFolder);
  }
  static int CountIn(const std::string& programDir, const std::string& sql) {
    TSQL connection;
    if (!connection.OpenReadOnly(programDir + "/DB/VUMO.db") || connection.Exec(sql) != 1) return -1;
    std::string value;
    connection.GetValue(0, 0, value);
    return std::stoi(value);
  }
  static std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (fs::is_directory(dir))
      for (const auto& e : fs::directory_iterator(dir))
        if (!e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The files below dir, with their bytes, links as where they point.
  static std::map<std::string, std::string> Tree(const std::string& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      const std::string relative = fs::relative(e.path(), dir).string();
      tree[relative] = e.is_symlink()     ? "-> " + fs::read_symlink(e.path()).string()
                       : e.is_directory() ? "/"
                                          : ReadBytes(e.path().string());
    }
    return tree;
  }
  static std::set<std::string> PlatesIn(TSQL& connection) {
    std::set<std::string> plates;
    const int32_t rows = connection.Exec(
        "SELECT v.LicensePlate FROM AUs a JOIN Vehicle v ON v.ID = a.VehicleID JOIN Protocols p ON "
        "p.id_AU = a.ID AND p.importSuccess = 1");
    for (int32_t row = 0; row < rows; ++row) {
      std::string plate;
      connection.GetValue(0, row, plate);
      EXPECT_TRUE(plates.insert(plate).second) << plate << " twice in one database";
    }
    return plates;
  }
};

// Two program folders whose databases share one import folder, run at the
// same time: the second starts while the first reads a file it has claimed
// (its claims are there to be taken), and then both go file by file in
// step, claiming the same names at once. Every file is stored in exactly one
// of them, and none is left claimed.
TEST_F(ImportFolderTest, TwoDatabasesSharingOneImportFolderStoreEachFileInOne) {
  constexpr int kFiles = 40;
  StoreInspectors();
  SetConfigValue("ignoreDuplicatedAUImport", "1");  // the claims alone must keep a file from doubling
  for (int i = 0; i < kFiles; ++i) DropText(FileName(i), ResultFile(i));
  // The second program folder: a copy of this database, in a folder of its
  // own, with the same settings.
  const std::string second = folder.Dir() + "/zweit";
  fs::create_directories(second + "/DB");
  fs::copy_file(folder.DatabasePath(), second + "/DB/VUMO.db");

  // A write to a process that has ended fails instead of ending this one.
  struct TNoPipeSignal {
    void (*kept)(int) = signal(SIGPIPE, SIG_IGN);
    ~TNoPipeSignal() { signal(SIGPIPE, kept); }
  } noPipeSignal;
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(toChild[1]);
    close(toParent[0]);
    setenv("VUMO_APP_DIR", second.c_str(), 1);
    DBConnection = new TSQL;  // the parent's connection is never used here
    if (!DBConnection->Open(second + "/DB/VUMO.db")) _exit(2);
    char go = 0;
    if (read(toChild[0], &go, 1) != 1) _exit(3);
    TLockstep step{toParent[1], toChild[0], true};
    TRecordingStatus childStatus;
    const bool close = false;
    {
      const TBetweenFiles between([&] { step.Step(); });
      RunAUImport(1, childStatus, close);
    }
    _exit(childStatus.progress == "Bereit." ? 0 : 4);
  }
  close(toChild[0]);
  close(toParent[1]);
  TLockstep step{toChild[1], toParent[0], false};
  // Inside the first file's reading, with its claims made: the other starts,
  // and the two wait for each other from here on.
  bool childStarted = false;
  SetAwnParseHook([&](std::string_view) {
    if (childStarted) return;
    childStarted = true;
    char go = 1;
    ASSERT_EQ(write(step.out, &go, 1), 1);
    step.on = true;
    if (read(step.in, &go, 1) != 1) step.on = false;
  });
  {
    const TBetweenFiles between([&] { step.Step(); });
    Run();
  }
  SetAwnParseHook({});
  close(toChild[1]);
  step.out = -1;
  int wstatus = 0;
  ASSERT_EQ(waitpid(child, &wstatus, 0), child);
  close(toParent[0]);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << wstatus;
  EXPECT_EQ(status.progress, "Bereit.") << status.note;

  TSQL other;
  ASSERT_TRUE(other.Open(second + "/DB/VUMO.db"));
  const std::set<std::string> here = PlatesIn(*DBConnection);
  const std::set<std::string> there = PlatesIn(other);
  std::set<std::string> both;
  std::set_intersection(here.begin(), here.end(), there.begin(), there.end(),
                        std::inserter(both, both.end()));
  EXPECT_TRUE(both.empty()) << *both.begin() << " stored in both";
  EXPECT_EQ(here.size() + there.size(), static_cast<size_t>(kFiles));
  EXPECT_FALSE(here.empty());
  EXPECT_FALSE(there.empty());
  EXPECT_TRUE(FilesIn(importDir).empty());
  EXPECT_TRUE(FilesIn(importDir + "/FAILED").empty());
  for (const auto& e : fs::directory_iterator(ClaimsTop()))
    if (e.is_directory()) {
      EXPECT_TRUE(FilesIn(e.path().string()).empty()) << e.path();
    }
}

// The claims of another database are left alone while its program runs
// (holds their lock). Once it is gone they are settled against its database
// only: one that cannot be read (no note names it, or it is not where the
// note says) keeps them where they are, and the run says once which
// program folder holds them.
TEST_F(ImportFolderTest, ClaimsOfAnotherDatabaseWaitForItsProgramOrItsDatabase) {
  StoreInspectors();
  const std::string others = ClaimsTop() + "/db-1-2";
  fs::create_directories(others + "/attempts");
  std::ofstream(others + "/fremd.AWN", std::ios::binary) << ResultFile(1);
  Age(others + "/fremd.AWN");
  const struct {
    const char* name;
    bool running;
    std::string note;
    std::string line;
  } cases[] = {
      {"running", true, "", ""},
      {"gone, no note", false, "",
       "Dateien, die VUMO (.vumo-import/db-1-2) zum Einlesen genommen hat, bleiben im AU Importverzeichnis, "
       "bis dessen Datenbank gelesen werden kann."},
      {"gone, its database not there", false, folder.Dir() + "/weg/DB/VUMO.db\n" + folder.Dir() + "/weg\n",
       ""},  // said once already
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.note.empty()) std::ofstream(ClaimsTop() + "/db-1-2.db", std::ios::binary) << c.note;
    TFileLock lock;
    if (c.running) {
      TFolder top;
      ASSERT_EQ(top.Open(ClaimsTop()), TFolder::EOpen::Opened);
      ASSERT_EQ(lock.Take(top, "db-1-2.lock"), TFileLock::ETake::Taken);
    }
    status = TRecordingStatus();
    Run();
    EXPECT_EQ(status.progress, "Bereit.") << status.note;
    EXPECT_EQ(FilesIn(others), std::vector<std::string>{"fremd.AWN"});
    EXPECT_TRUE(FilesIn(importDir).empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols"), 0);
    if (c.line.empty()) {
      EXPECT_TRUE(status.lines.empty());
    } else {
      ASSERT_EQ(status.lines.size(), 1u);
      EXPECT_EQ(status.lines[0].text, c.line);
    }
  }
}

// A program killed after the commit of its files and before their claims
// were deleted, and gone: another database on the same import folder
// settles those claims against the database that made them, read only.
// Stored there as imported or as a duplicate, a claim is deleted; stored as
// failed, it goes to FAILED; not stored at all, it goes back and is
// imported like any file. Nothing is stored twice, none is called a
// duplicate, every claim's attempt mark ends with it; a database not where
// its note says keeps its claims, the run naming its program folder, until
// it is back.
TEST_F(ImportFolderTest, ClaimsOfAKilledProgramAreSettledInItsOwnDatabase) {
  StoreInspectors();
  const std::string other = SecondProgram();
  std::string othersClaims;
  AsProgram(other, [&] {
    SetConfigValue("ignoreDuplicatedAUImport", "0");
    DropText("stored.AWN", ResultFile(1));
    DropText("failed.AWN", ResultFile(2, "6"));
    DropText("double.AWN", ResultFile(3));
    Run();
    DropText("duplicate.AWN", ResultFile(3));
    Run();
    othersClaims = ClaimsTop() + "/" + OwnClaimFolder();
  });
  ASSERT_EQ(status.lines.size(), 4u);
  ASSERT_EQ(CountIn(other, "SELECT COUNT(*) FROM AUs"), 2);
  OwnClaimsFolderMade();
  fs::remove(importDir + "/FAILED/failed.AWN");
  // As the kill after each commit left them (one killed before its commit),
  // each with the mark of its reading.
  const std::map<std::string, std::string> claimed = {{"stored.AWN", ResultFile(1)},
                                                      {"failed.AWN", ResultFile(2, "6")},
                                                      {"duplicate.AWN", ResultFile(3)},
                                                      {"never.AWN", ResultFile(4)}};
  for (const auto& [name, bytes] : claimed) {
    std::ofstream(othersClaims + "/" + name, std::ios::binary) << bytes;
    std::ofstream(othersClaims + "/attempts/" + name, std::ios::binary) << "1";
    Age(othersClaims + "/" + name);
  }
  const std::string away = other + "/DB-weg";
  fs::rename(other + "/DB", away);

  status = TRecordingStatus();
  Run();
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_EQ(status.lines[0].text, "Dateien, die VUMO im Programmordner " + other +
                                      " zum Einlesen genommen hat, bleiben im AU Importverzeichnis, bis "
                                      "dessen Datenbank gelesen werden kann.");
  EXPECT_EQ(FilesIn(othersClaims).size(), claimed.size());

  fs::rename(away, other + "/DB");
  status = TRecordingStatus();
  Run();
  EXPECT_EQ(status.progress, "Bereit.") << status.note;
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_TRUE(status.lines[0].hasInfo) << status.lines[0].text;
  EXPECT_NE(status.lines[0].text.find("never.AWN"), std::string::npos) << status.lines[0].text;
  EXPECT_TRUE(FilesIn(othersClaims).empty());
  EXPECT_TRUE(FilesIn(othersClaims + "/attempts").empty());
  EXPECT_TRUE(FilesIn(importDir).empty());
  EXPECT_EQ(FilesIn(importDir + "/FAILED"), std::vector<std::string>{"failed.AWN"});
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
  EXPECT_EQ(CountIn(other, "SELECT COUNT(*) FROM AUs"), 2);
  EXPECT_EQ(CountIn(other, "SELECT COUNT(*) FROM Protocols"), 4);
}

// A database whose folder moved between a kill after its commit and its
// next start (copied to another disk or renamed on its own, a link left at
// its old place or not) keeps its identity and settles its claim as its
// own: not stored twice, not called a duplicate, and no other claim folder
// is left behind. A copy of the folder that runs beside its original gets
// an identity of its own.
TEST_F(ImportFolderTest, OwnClaimsSurviveAMovedDatabaseFolderAndACopyGetsItsOwn) {
  StoreInspectors();
  DropText("K.AWN", ResultFile(1));
  Run();
  ASSERT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
  const std::string identity = OwnClaimFolder();
  const std::vector<std::string> claimFolders = ClaimFolders();
  folder.CloseConnection();
  const struct {
    const char* name;
    bool copied;  // else renamed
    bool linkLeft;
  } cases[] = {
      {"copied to another disk", true, false},
      {"renamed", false, false},
      {"copied, a link left at its old place", true, true},
      {"renamed, a link left at its old place", false, true},
  };
  std::string program = folder.Dir();  // whose DB reaches the database
  std::string database = folder.Dir() + "/DB";
  int place = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string moved = folder.Dir() + "/ort" + std::to_string(++place);
    fs::create_directories(moved);
    if (c.copied) {
      fs::copy(database, moved + "/DB", fs::copy_options::recursive);
      fs::remove_all(database);
    } else {
      fs::rename(database, moved + "/DB");
    }
    database = moved + "/DB";
    if (fs::is_symlink(program + "/DB")) fs::remove(program + "/DB");
    if (c.linkLeft)
      fs::create_directory_symlink(database, program + "/DB");
    else
      program = moved;
    AsProgram(program, [&] {
      EXPECT_EQ(OwnClaimFolder(), identity);
      for (const char* ignoreDuplicates : {"1", "0"}) {
        SCOPED_TRACE(ignoreDuplicates);
        SetConfigValue("ignoreDuplicatedAUImport", ignoreDuplicates);
        std::ofstream(ClaimsTop() + "/" + identity + "/K.AWN", std::ios::binary) << ResultFile(1);
        status = TRecordingStatus();
        Run();
        EXPECT_EQ(status.progress, "Bereit.") << status.note;
        EXPECT_TRUE(status.lines.empty()) << status.lines[0].text;
        EXPECT_TRUE(FilesIn(ClaimsTop() + "/" + identity).empty());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
      }
    });
    EXPECT_EQ(ClaimFolders(), claimFolders);
  }
  const std::string copy = folder.Dir() + "/kopie";
  fs::create_directories(copy);
  fs::copy(database, copy + "/DB", fs::copy_options::recursive);
  std::string copied;
  AsProgram(copy, [&] { copied = OwnClaimFolder(); });
  EXPECT_NE(copied, identity);
  AsProgram(program, [&] { EXPECT_EQ(OwnClaimFolder(), identity); });
  EXPECT_EQ(ReadBytes(database + "/" + kImportIdentityFile).substr(0, identity.size() - 3),
            identity.substr(3));
}

// A program folder set up on a second computer from a copy of the first
// one's, taken while its program was storing a file, at the same path: the
// copy takes an identity of its own at its first start, so the claim the
// first one's program left when it was killed after that commit waits for
// that program, which settles it as its own. The file is stored once.
TEST_F(ImportFolderTest, AClaimLeftByAKilledProgramIsNotSettledByItsCloneOnAnotherComputer) {
  StoreInspectors();
  SetConfigValue("ignoreDuplicatedAUImport", "1");  // only the claim keeps a file from being stored twice
  SetImportMachineHook([] { return std::string("erster"); });
  DropText("K1.AWN", ResultFile(1));
  ASSERT_TRUE(RunAsChild(folder.Dir()));
  const std::string clone = folder.Dir() + "/klon";
  DropText("K2.AWN", ResultFile(2));
  ASSERT_TRUE(RunAsChild(folder.Dir(), true, [&](std::string_view) {
    fs::create_directories(clone);
    fs::copy(folder.Dir() + "/DB", clone + "/DB", fs::copy_options::recursive);
  }));
  const std::string identity = OwnClaimFolder();
  ASSERT_EQ(FilesIn(ClaimsTop() + "/" + identity), std::vector<std::string>{"K2.AWN"});
  ASSERT_EQ(CountIn(clone, "SELECT COUNT(*) FROM AUs"), 1);

  // The second computer: the copy at the first one's path.
  folder.CloseConnection();
  const std::string first = folder.Dir() + "/erster";
  fs::create_directories(first);
  fs::rename(folder.Dir() + "/DB", first + "/DB");
  fs::rename(clone + "/DB", folder.Dir() + "/DB");
  folder.OpenConnection();
  SetImportMachineHook([] { return std::string("zweiter"); });
  DropText("K3.AWN", ResultFile(3));
  status = TRecordingStatus();
  Run();
  EXPECT_EQ(status.progress, "Bereit.") << status.note;
  EXPECT_NE(OwnClaimFolder(), identity);
  EXPECT_TRUE(HasLine(status, WaitingLine(folder.Dir())));
  EXPECT_EQ(FilesIn(ClaimsTop() + "/" + identity), std::vector<std::string>{"K2.AWN"});
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);  // K1 as copied, and K3

  // The first computer again.
  folder.CloseConnection();
  fs::rename(folder.Dir() + "/DB", clone + "/DB");
  fs::rename(first + "/DB", folder.Dir() + "/DB");
  folder.OpenConnection();
  SetImportMachineHook([] { return std::string("erster"); });
  status = TRecordingStatus();
  Run();
  EXPECT_EQ(status.progress, "Bereit.") << status.note;
  EXPECT_TRUE(status.lines.empty()) << status.lines[0].text;
  EXPECT_EQ(OwnClaimFolder(), identity);
  EXPECT_TRUE(FilesIn(ClaimsTop() + "/" + identity).empty());
  TSQL second;
  ASSERT_TRUE(second.OpenReadOnly(clone + "/DB/VUMO.db"));
  EXPECT_EQ(PlatesIn(*DBConnection), (std::set<std::string>{"B-K 1", "B-K 2"}));
  EXPECT_EQ(PlatesIn(second), (std::set<std::string>{"B-K 1", "B-K 3"}));
}

// A copy of a program folder, made between two runs, whose original then
// claimed again, was killed after a commit and was renamed: the copy,
// started first, takes an identity of its own, and the original, started
// under its new name, settles its claim as its own. The file is stored once.
TEST_F(ImportFolderTest, AClaimLeftByAKilledProgramIsNotSettledByACopyWhileItsOriginalIsRenamed) {
  StoreInspectors();
  SetConfigValue("ignoreDuplicatedAUImport", "1");
  DropText("K1.AWN", ResultFile(1));
  ASSERT_TRUE(RunAsChild(folder.Dir()));
  const std::string copy = folder.Dir() + "/kopie";
  fs::create_directories(copy);
  fs::copy(folder.Dir() + "/DB", copy + "/DB", fs::copy_options::recursive);
  DropText("K2.AWN", ResultFile(2));
  ASSERT_TRUE(RunAsChild(folder.Dir(), true));
  const std::string identity = OwnClaimFolder();
  ASSERT_EQ(FilesIn(ClaimsTop() + "/" + identity), std::vector<std::string>{"K2.AWN"});
  folder.CloseConnection();
  const std::string renamed = folder.Dir() + "/umbenannt";
  fs::create_directories(renamed);
  fs::rename(folder.Dir() + "/DB", renamed + "/DB");

  AsProgram(copy, [&] {
    status = TRecordingStatus();
    Run();
    EXPECT_EQ(status.progress, "Bereit.") << status.note;
    EXPECT_NE(OwnClaimFolder(), identity);
    EXPECT_TRUE(HasLine(status, WaitingLine(folder.Dir())))
        << (status.lines.empty() ? "" : status.lines[0].text);
  });
  EXPECT_EQ(FilesIn(ClaimsTop() + "/" + identity), std::vector<std::string>{"K2.AWN"});
  EXPECT_EQ(CountIn(copy, "SELECT COUNT(*) FROM AUs"), 1);
  AsProgram(renamed, [&] {
    status = TRecordingStatus();
    Run();
    EXPECT_EQ(status.progress, "Bereit.") << status.note;
    EXPECT_EQ(OwnClaimFolder(), identity);
  });
  EXPECT_TRUE(FilesIn(ClaimsTop() + "/" + identity).empty());
  EXPECT_EQ(CountIn(renamed, "SELECT COUNT(*) FROM AUs"), 2);
  EXPECT_EQ(CountIn(copy, "SELECT COUNT(*) FROM AUs"), 1);
  fs::rename(renamed + "/DB", folder.Dir() + "/DB");
  folder.OpenConnection();
}

// A copy of a program folder that runs while its original, renamed, runs
// too: the lock of their identity is the original's, so the copy takes one
// of its own and imports, where it would be told at every run that the lock
// is taken.
TEST_F(ImportFolderTest, ClaimsOfACopyRunningBesideItsRenamedOriginalAreItsOwn) {
  StoreInspectors();
  DropText("K1.AWN", ResultFile(1));
  ASSERT_TRUE(RunAsChild(folder.Dir()));
  const std::string identity = OwnClaimFolder();
  const std::string copy = folder.Dir() + "/kopie";
  fs::create_directories(copy);
  fs::copy(folder.Dir() + "/DB", copy + "/DB", fs::copy_options::recursive);
  folder.CloseConnection();
  const std::string renamed = folder.Dir() + "/umbenannt";
  fs::create_directories(renamed);
  fs::rename(folder.Dir() + "/DB", renamed + "/DB");
  // The original's program runs: it holds the identity's lock.
  TFileLock running;
  ASSERT_EQ(running.Take(ClaimsTop() + "/" + identity + ".lock"), TFileLock::ETake::Taken);
  DropText("K2.AWN", ResultFile(2));
  EXPECT_TRUE(RunAsChild(copy));
  EXPECT_EQ(CountIn(copy, "SELECT COUNT(*) FROM AUs"), 2);
  EXPECT_TRUE(FilesIn(importDir).empty());
  EXPECT_EQ(ClaimFolders().size(), 6u);  // two folders, their locks and notes
  running.Release();
  AsProgram(renamed, [&] {
    DropText("K3.AWN", ResultFile(3));
    status = TRecordingStatus();
    Run();
    EXPECT_EQ(status.progress, "Bereit.") << status.note;
    EXPECT_TRUE(status.lines.size() == 1 && status.lines[0].hasInfo);
    EXPECT_EQ(OwnClaimFolder(), identity);
  });
  EXPECT_EQ(CountIn(renamed, "SELECT COUNT(*) FROM AUs"), 2);
  fs::rename(renamed + "/DB", folder.Dir() + "/DB");
  folder.OpenConnection();
}

// A claim lock that no program of this database can hold (a member planted
// a folder, a pipe or a link under its name, or holds a lock on it while no
// other program uses the database) is told and left as it is: the database
// takes a new identity, and the import goes on.
TEST_F(ImportFolderTest, APlantedClaimLockIsToldAndLeftAndTheImportGoesOn) {
  StoreInspectors();
  const std::string planted =
      " der Importdateien dieser Datenbank ist keine Sperrdatei von VUMO und bleibt, wie sie ist. Die "
      "Datenbank "
      "nimmt ihre Importdateien von nun an unter einer eigenen Kennung.";
  TFileLock held;
  const struct {
    const char* name;
    std::function<void(const std::string&)> plant;
    std::string told;  // after "Die Sperre .vumo-import/db-….lock"
  } cases[] = {
      {"a folder", [](const std::string& lock) { fs::create_directory(lock); }, planted},
      {"a pipe", [](const std::string& lock) { ASSERT_EQ(mkfifo(lock.c_str(), 0660), 0); }, planted},
      {"a link", [&](const std::string& lock) { fs::create_symlink(folder.Dir() + "/weg", lock); }, planted},
      {"a lock held",
       [&](const std::string& lock) {
         std::ofstream(lock).flush();
         ASSERT_EQ(held.Take(lock), TFileLock::ETake::Taken);
       },
       " der Importdateien dieser Datenbank hält ein anderes Programm, obwohl keines sonst diese Datenbank "
       "verwendet. Die Datenbank nimmt ihre Importdateien von nun an unter einer eigenen Kennung."},
  };
  int plate = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = folder.Dir() + "/p" + std::to_string(++plate);
    fs::create_directories(program + "/DB");
    fs::copy_file(folder.DatabasePath(), program + "/DB/VUMO.db");
    AsProgram(program, [&] {
      // Its claim folder, as a run left it.
      const std::string name = OwnClaimFolder();
      fs::create_directories(ClaimsTop() + "/" + name + "/" + kImportAttemptFolder);
      const std::string lock = ClaimsTop() + "/" + name + ".lock";
      c.plant(lock);
      const fs::file_type kind = fs::symlink_status(lock).type();
      DropText(FileName(plate), ResultFile(plate));
      status = TRecordingStatus();
      Run();
      EXPECT_EQ(status.progress, "Bereit.") << status.note;
      ASSERT_EQ(status.lines.size(), 2u);
      EXPECT_EQ(status.lines[0].text,
                "Die Sperre " + std::string(kImportClaimFolder) + "/" + name + ".lock" + c.told);
      EXPECT_TRUE(status.lines[1].hasInfo) << status.lines[1].text;
      EXPECT_NE(OwnClaimFolder(), name);
      EXPECT_EQ(fs::symlink_status(lock).type(), kind);
      DropText(FileName(plate + 10), ResultFile(plate + 10));
      status = TRecordingStatus();
      Run();
      EXPECT_EQ(status.progress, "Bereit.") << status.note;
      ASSERT_EQ(status.lines.size(), 1u);
      EXPECT_TRUE(status.lines[0].hasInfo) << status.lines[0].text;
    });
    EXPECT_EQ(CountIn(program, "SELECT COUNT(*) FROM AUs"), 2);
    held.Release();
  }
}

// A database file put in the database's place (a backup restored) takes a
// new identity: the claims the file it replaced left are settled against
// the new one, their marks with them, and their claim folder goes with its
// lock and note.
TEST_F(ImportFolderTest, AClaimOfADatabaseFileReplacedInItsPlaceIsSettledAndItsFolderGoes) {
  StoreInspectors();
  DropText("K1.AWN", ResultFile(1));
  Run();
  const std::string identity = OwnClaimFolder();
  const std::string claims = ClaimsTop() + "/" + identity;
  std::ofstream(claims + "/K2.AWN", std::ios::binary) << ResultFile(2);  // killed before its commit
  std::ofstream(claims + "/" + kImportAttemptFolder + "/" + AttemptMarkName("K2.AWN")) << "1";
  Age(claims + "/K2.AWN");
  folder.CloseConnection();
  fs::copy_file(folder.DatabasePath(), folder.DatabasePath() + ".sicherung");
  fs::rename(folder.DatabasePath() + ".sicherung", folder.DatabasePath());
  folder.OpenConnection();
  int32_t whileRead = 0;
  SetAwnParseHook([&](std::string_view) {
    whileRead = ReadAttemptMark(ClaimsTop() + "/" + OwnClaimFolder() + "/" + kImportAttemptFolder + "/" +
                                AttemptMarkName("K2.AWN"));
  });
  status = TRecordingStatus();
  Run();
  SetAwnParseHook({});
  EXPECT_EQ(status.progress, "Bereit.") << status.note;
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_TRUE(status.lines[0].hasInfo) << status.lines[0].text;
  EXPECT_EQ(whileRead, 2);
  EXPECT_NE(OwnClaimFolder(), identity);
  EXPECT_EQ(ClaimFolders(), (std::vector<std::string>{OwnClaimFolder(), OwnClaimFolder() + ".db",
                                                      OwnClaimFolder() + ".lock"}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);
}

// The attempt mark of a gone program's claim ends with the claim, whoever
// settles it: a later file of the same name whose reading that program's
// end broke off once is read again, not set aside.
TEST_F(ImportFolderTest, TheAttemptMarkOfAGoneProgramsClaimEndsWithTheClaim) {
  StoreInspectors();
  const std::string other = SecondProgram();
  std::string othersClaims;
  AsProgram(other, [&] {
    DropText("first.AWN", ResultFile(9));
    Run();
    othersClaims = ClaimsTop() + "/" + OwnClaimFolder();
  });
  OwnClaimsFolderMade();
  // Its reading of K.AWN broken off once: never stored there.
  const auto killedWhileReading = [&](const std::string& bytes) {
    std::ofstream(othersClaims + "/K.AWN", std::ios::binary) << bytes;
    Age(othersClaims + "/K.AWN");
    const std::string mark = othersClaims + "/attempts/K.AWN";
    const int count = fs::exists(mark) ? std::stoi(ReadBytes(mark)) : 0;
    std::ofstream(mark, std::ios::binary | std::ios::trunc) << count + 1;
  };
  killedWhileReading(ResultFile(1));
  status = TRecordingStatus();
  Run();  // this program puts it back and imports it
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
  EXPECT_FALSE(fs::exists(othersClaims + "/attempts/K.AWN"));

  killedWhileReading(ResultFile(2));  // another file of that name
  AsProgram(other, [&] {
    status = TRecordingStatus();
    Run();
    EXPECT_EQ(status.progress, "Bereit.") << status.note;
    ASSERT_EQ(status.lines.size(), 1u);
    EXPECT_TRUE(status.lines[0].hasInfo) << status.lines[0].text;
    EXPECT_TRUE(FilesIn(importDir + "/FAILED").empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);
  });
}

// A file whose reading ends the program, read by two programs in turns (or
// by one twice): each takes over the other's claim with its attempt mark,
// so after the second ending the next run sets the file aside with its
// line, unread, whichever program makes it; nothing of it is stored. The
// marks are never named as result files, a file of the longest name too.
TEST_F(ImportFolderTest, TheAttemptMarksOfAFileThatEndsTheReaderTravelBetweenTwoPrograms) {
  StoreInspectors();
  const std::string other = SecondProgram();
  const std::string longest = std::string(251, 'B') + ".AWN";
  const struct {
    const char* name;
    std::vector<std::string> programs;  // the two that end on it, then the one that sets it aside
  } orders[] = {
      {"one program", {folder.Dir(), folder.Dir(), folder.Dir()}},
      {"two in turns", {folder.Dir(), other, folder.Dir()}},
      {"two in turns, the other first", {other, folder.Dir(), other}},
  };
  int plate = 0;
  for (const std::string& name : {std::string("brecher.AWN"), longest}) {
    const std::string mark = AttemptMarkName(name);
    EXPECT_LE(mark.size(), 255u);
    EXPECT_FALSE(MatchesMask(mark, "*.AWN") || MatchesMask(mark, "*.TAB")) << mark;
    for (const auto& order : orders) {
      SCOPED_TRACE(std::string(order.name) + ", " + name.substr(0, 12));
      const std::string breaker = "B-K " + std::to_string(++plate) + "<";
      DropText(name, ResultFile(plate));
      const auto ends = [&](std::string_view bytes) {
        if (bytes.find(breaker) != std::string_view::npos) _exit(0);
      };
      for (int i = 0; i < 2; ++i) ASSERT_TRUE(RunAsChild(order.programs[i], false, ends));
      bool readAgain = false;
      SetAwnParseHook(
          [&](std::string_view bytes) { readAgain |= bytes.find(breaker) != std::string_view::npos; });
      status = TRecordingStatus();
      RunAs(order.programs[2]);
      SetAwnParseHook({});
      EXPECT_FALSE(readAgain);
      ASSERT_EQ(status.lines.size(), 1u);
      EXPECT_EQ(status.lines[0].text, name + ": VUMO wurde zweimal beendet, während die Datei " + name +
                                          " eingelesen wurde. Die Datei wird zur Prüfung beiseitegelegt.");
      EXPECT_EQ(status.progress, "Bereit.") << status.note;
      ASSERT_TRUE(fs::exists(importDir + "/FAILED/" + name));
      fs::remove(importDir + "/FAILED/" + name);
      EXPECT_TRUE(FilesIn(importDir).empty());
      for (const auto& e : fs::recursive_directory_iterator(ClaimsTop()))
        EXPECT_FALSE(e.is_regular_file() && e.path().parent_path() != ClaimsTop()) << e.path();
    }
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs") + CountIn(other, "SELECT COUNT(*) FROM AUs"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols") + CountIn(other, "SELECT COUNT(*) FROM Protocols"), 0);
}

// The import folder replaced by a link while a run works in it, by a
// member who may change the folder it stands in: the run goes on in the
// folder it opened and puts the files it claimed ahead back there; the
// next run refuses the link. Nothing where the link points is read, moved
// or deleted, and no folder is made there.
TEST_F(ImportFolderTest, AnImportFolderSwappedForALinkIsNotFollowed) {
  StoreInspectors();
  constexpr int kFiles = 20;
  for (int i = 0; i < kFiles; ++i) DropText(FileName(i), ResultFile(i));
  const std::string elsewhere = folder.Dir() + "/anderswo";
  fs::create_directories(elsewhere + "/sub");
  for (int i = 100; i < 103; ++i)
    std::ofstream(elsewhere + "/" + FileName(i), std::ios::binary) << ResultFile(i);
  std::ofstream(elsewhere + "/sub/" + FileName(0), std::ios::binary) << ResultFile(0);
  for (const auto& e : fs::recursive_directory_iterator(elsewhere)) Age(e.path().string());
  const auto before = Tree(elsewhere);
  const std::string real = importDir + ".echt";

  {
    const TBetweenFiles swap([&] {
      if (status.progress != "Importiere AU Datensatz 2 von 20.") return;
      fs::permissions(folder.Dir(), fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
      fs::rename(importDir, real);
      fs::create_directory_symlink(elsewhere, importDir);
      closeRequested = true;  // ends the run after this file: the claims ahead go back
    });
    Run();
  }
  EXPECT_EQ(status.lines.size(), 2u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);
  std::vector<std::string> waiting;
  for (int i = 2; i < kFiles; ++i) waiting.push_back(FileName(i));
  std::vector<std::string> left;
  for (const std::string& name : FilesIn(real))
    if (name.ends_with(".AWN")) left.push_back(name);
  EXPECT_EQ(left, waiting);
  EXPECT_TRUE(FilesIn(real + "/" + kImportClaimFolder + "/" + OwnClaimFolder()).empty());
  EXPECT_EQ(Tree(elsewhere), before);

  closeRequested = false;
  status = TRecordingStatus();
  Run();
  EXPECT_EQ(status.note, PlantedLinkText(importDir) + " AU Import nicht durchgeführt.");
  EXPECT_TRUE(status.lines.empty());
  EXPECT_EQ(Tree(elsewhere), before);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);
}

// A folder the start refuses as import folder is refused by every run too,
// whatever the start found, reached through the installation's own link
// too: nothing in it is read, moved or deleted, and no folder is made there.
TEST_F(ImportFolderTest, FoldersTheStartRefusesAreRefusedByTheRun) {
  StoreInspectors();
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"Database", folder.Dir() + "/DB"},
      {"ProgramFolder", folder.Dir()},
      {"Failed", importDir + "/FAILED"},
      {"LinkToTheDatabase", folder.Dir() + "/zum-db"},
  };
  fs::create_directory_symlink(folder.Dir() + "/DB", folder.Dir() + "/zum-db");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string real = fs::canonical(c.path).string();
    std::ofstream(real + "/fremd.AWN", std::ios::binary) << ResultFile(1);
    Age(real + "/fremd.AWN");
    SetConfigValue("TABFileDir", c.path);
    const auto before = Tree(real);
    status = TRecordingStatus();
    Run();
    EXPECT_EQ(status.note, "Das AU Importverzeichnis " + c.path +
                               " ist ein Ordner des Programms selbst oder kein Ordner für Importdateien. AU "
                               "Import nicht durchgeführt.");
    EXPECT_TRUE(status.lines.empty());
    EXPECT_EQ(Tree(real), before);
    fs::remove(real + "/fremd.AWN");
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 0);
}

// An import folder the installation reaches through a link of its own (the
// device software's share, linked where the program folder has its ZQTAB)
// is resolved by the environment check and imported; a link a member
// planted in a folder the group writes is refused by the check, with its
// finding, and by every run, which touches nothing behind it. The
// configuration keeps the folder as typed.
TEST_F(ImportFolderTest, AnImportFolderReachedThroughLinks) {
  StoreInspectors();
  const struct {
    const char* name;
    std::string typed;
    std::string real;  // where the files are
    bool imported;
  } cases[] = {
      {"the installation's link", importDir, folder.Dir() + "/Geraet", true},
      {"a member's link", folder.Dir() + "/Eingang/Geraet", folder.Dir() + "/anderswo", false},
  };
  fs::rename(importDir, cases[0].real);
  fs::create_directory_symlink(cases[0].real, importDir);
  fs::create_directories(folder.Dir() + "/Eingang");
  fs::permissions(folder.Dir() + "/Eingang",
                  fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
  fs::create_directories(cases[1].real);
  fs::create_directory_symlink(cases[1].real, cases[1].typed);
  int plate = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetConfigValue("TABFileDir", c.typed);
    ++plate;
    std::ofstream(c.real + "/" + FileName(plate), std::ios::binary) << ResultFile(plate);
    Age(c.real + "/" + FileName(plate));
    const auto before = Tree(c.real);
    EXPECT_EQ(GetEnvironmentProblems() & kEnvImportDirNotWritable, c.imported ? 0 : kEnvImportDirNotWritable);
    status = TRecordingStatus();
    Run();
    EXPECT_EQ(GetConfigValue("TABFileDir"), c.typed);
    if (c.imported) {
      EXPECT_EQ(status.progress, "Bereit.") << status.note;
      ASSERT_EQ(status.lines.size(), 1u);
      EXPECT_TRUE(status.lines[0].hasInfo) << status.lines[0].text;
      EXPECT_TRUE(FilesIn(c.real).empty());
      EXPECT_TRUE(fs::is_directory(c.real + "/FAILED"));
    } else {
      EXPECT_EQ(status.note,
                "Keine Änderungsrechte auf AU Importverzeichnis oder Datenbank. AU Import (*.TAB) nicht "
                "durchgeführt.");
      EXPECT_TRUE(status.lines.empty());
      EXPECT_EQ(Tree(c.real), before);
    }
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
}

// A folder above the import folder, in a folder the group writes, swapped
// by a member for a link after the start checked it: the run refuses the
// link, naming it, and nothing where it points is read, moved or deleted.
TEST_F(ImportFolderTest, AFolderAboveTheImportFolderSwappedForALinkAfterTheCheckIsNotFollowed) {
  StoreInspectors();
  const std::string shared = folder.Dir() + "/Eingang";
  const std::string above = shared + "/Netz";
  const std::string typed = above + "/Geraet";
  const std::string elsewhere = folder.Dir() + "/anderswo";
  fs::create_directories(typed);
  fs::permissions(shared, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
  fs::create_directories(elsewhere + "/Geraet");
  std::ofstream(elsewhere + "/Geraet/" + FileName(1), std::ios::binary) << ResultFile(1);
  Age(elsewhere + "/Geraet/" + FileName(1));
  const auto before = Tree(elsewhere);
  SetConfigValue("TABFileDir", typed);
  ASSERT_EQ(GetEnvironmentProblems() & kEnvImportDirNotWritable, 0);

  fs::rename(above, above + ".echt");
  fs::create_directory_symlink(elsewhere, above);
  status = TRecordingStatus();
  Run();
  EXPECT_EQ(status.note, PlantedLinkText(above) + " AU Import nicht durchgeführt.");
  EXPECT_TRUE(status.lines.empty());
  EXPECT_EQ(Tree(elsewhere), before);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 0);
}

// Names that are no UTF-8 are kept in Protocols byte for byte: each byte
// that is none as "%" and its hex digits, a "%" of the name as "%25", so no
// two names fall together, and a UTF-8 name stays as it is.
TEST_F(ImportFolderTest, NamesThatAreNoUtf8AreStoredApart) {
  StoreInspectors();
  const struct {
    std::string name;
    std::string stored;
  } cases[] = {
      {"b\xE9.AWN", "b%E9.AWN"},
      {"b\xE8.AWN", "b%E8.AWN"},
      {"b\xC3\xA9.AWN", "b\xC3\xA9.AWN"},  // bé.AWN
      {"b%E9.AWN", "b%25E9.AWN"},
      {"b\xC5\x82.AWN", "b%C5%82.AWN"},  // a letter the database's text cannot hold
  };
  int plate = 0;
  for (const auto& c : cases) DropText(c.name, ResultFile(++plate));
  Run();
  EXPECT_EQ(status.progress, "Bereit.") << status.note;
  plate = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(ProtocolUploader::StoredName(c.name, 260), c.stored);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols p JOIN AUs a ON a.ID = p.id_AU JOIN Vehicle v ON v.ID = "
                    "a.VehicleID WHERE p.filename = ? AND p.importSuccess = 1 AND v.LicensePlate = ?",
                    {c.stored, "B-K " + std::to_string(++plate)}),
              1);
  }
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT filename) FROM Protocols"), static_cast<int>(std::size(cases)));
  // Shortened by whole escapes only.
  EXPECT_EQ(ProtocolUploader::StoredName("ab\xE9", 4), "ab");
}

}  // namespace
