// The import killed at random moments: a child process imports 50 result
// files and is killed with SIGKILL, again and again, then a last run ends the
// work. Nothing may be stored twice, half or not at all. A file whose reading
// was killed twice in a row is set aside into FAILED unstored, as a file that
// crashes the program would be; every other file is stored. The seed is
// printed; VUMO_CRASH_SEED repeats a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "AuImportTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 50;
constexpr auto kKillingTime = std::chrono::seconds(12);

std::string Vin(int i) {
  char vin[32];
  std::snprintf(vin, sizeof vin, "WVWZZZ1JZXW%06d", i);
  return vin;
}

// A passed AU of 2015 with its badge: stored with an AU badge booking.
std::string ResultFile(int i) {
  return R"(<RESULTS><RESULTSHEADER><VEHICLE><IDENT><REGISTRATION>B-K )" + std::to_string(i) +
         R"(</REGISTRATION><KEY2>0603</KEY2><KEY3>123</KEY3><VIN SOURCE="OBD">)" + Vin(i) +
         R"(</VIN></IDENT></VEHICLE></RESULTSHEADER><RESULT GL="5" METHOD="GAS_OBD_CATALYST">)"
         R"(<HEADER><END_TEST>02.03.2015</END_TEST><OPERATOR><NAME>Meier</NAME></OPERATOR>)"
         R"(</HEADER><SUMMARY><MEAS OBJECT="GAS_OBD"><VALUE RESULT="1"/></MEAS>)"
         R"(<MEAS OBJECT="PERMISSION"><VALUE RESULT="1"/></MEAS></SUMMARY></RESULT></RESULTS>)";
}

class ImportCrashTest : public AuImportTest {
 protected:
  // The import in a child of its own connection, as the program of
  // programDir (this one when empty); returns the child's id.
  pid_t StartChild(const std::string& programDir = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (!programDir.empty()) setenv("VUMO_APP_DIR", programDir.c_str(), 1);
      DBConnection = new TSQL;
      if (!DBConnection->Open(programDir.empty() ? folder.DatabasePath() : programDir + "/DB/VUMO.db"))
        _exit(2);
      TRecordingStatus childStatus;
      const bool close = false;
      RunAUImport(1, childStatus, close);
      _exit(childStatus.progress == "Bereit." ? 0 : 3);
    }
    return pid;
  }
  std::string ClaimDir() const { return importDir + "/" + kImportClaimFolder + "/" + claimFolder; }
  static std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (fs::is_directory(dir))
      for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    return names;
  }
  std::string claimFolder;
  int FilesLeft() const {
    size_t left = 0;
    for (const std::string& dir : {importDir, ClaimDir(), importDir + "/FAILED"}) left += FilesIn(dir).size();
    return int(left);
  }
};

TEST_F(ImportCrashTest, KilledAtRandomMomentsStoresEveryFileOnce) {
  StoreInspectors();
  SetConfigValue("ignoreDuplicatedAUImport", "1");  // the claim alone must keep out duplicates
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "K%03d.AWN", i);
    DropText(name, ResultFile(i));
  }

  unsigned seed = std::random_device{}();
  if (const char* given = std::getenv("VUMO_CRASH_SEED")) seed = std::strtoul(given, nullptr, 10);
  std::printf("crash test seed %u (VUMO_CRASH_SEED=%u repeats it)\n", seed, seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 100000);

  claimFolder = OwnClaimFolder();
  folder.CloseConnection();
  int kills = 0;
  const auto end = std::chrono::steady_clock::now() + kKillingTime;
  while (std::chrono::steady_clock::now() < end) {
    const pid_t child = StartChild();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    int wstatus = 0;
    if (waitpid(child, &wstatus, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &wstatus, 0);
      ++kills;
    } else {
      ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << "seed " << seed;
      if (FilesLeft() == 0) break;  // the last one finished all the work
    }
  }
  std::printf("crash test: %d kills, %d of %d files imported before the last run\n", kills,
              kFiles - FilesLeft(), kFiles);

  // The last run finishes.
  folder.OpenConnection();
  status = TRecordingStatus();
  Run();
  EXPECT_EQ(status.progress, "Bereit.") << "seed " << seed << ": " << status.note;

  EXPECT_TRUE(FilesIn(importDir).empty()) << "seed " << seed;
  EXPECT_TRUE(FilesIn(ClaimDir()).empty()) << "seed " << seed;
  // Set aside after two killed readings: each takes two kills, and is not stored.
  std::set<std::string> setAside;
  for (const std::string& name : FilesIn(importDir + "/FAILED")) {
    ASSERT_EQ(name.size(), 8u) << name;
    setAside.insert(Vin(std::stoi(name.substr(1, 3))));
  }
  EXPECT_LE(int(setAside.size()) * 2, kills) << "seed " << seed;
  if (!setAside.empty())
    std::printf("crash test: %zu files set aside after two killed readings\n", setAside.size());
  const int stored = kFiles - int(setAside.size());
  TDBRowList rows;
  ASSERT_TRUE(db.Select("PRAGMA integrity_check", rows));
  EXPECT_EQ(rows[0].begin()->second, "ok") << "seed " << seed;
  ASSERT_TRUE(
      db.Select("SELECT vi.vin AS vin, COUNT(*) AS n FROM AUs a JOIN VINs vi ON "
                "vi.id_vehicle = a.VehicleID GROUP BY vi.vin",
                rows));
  std::set<std::string> vins;
  for (auto& row : rows) {
    EXPECT_EQ(row["n"], "1") << row["vin"] << ", seed " << seed;
    EXPECT_EQ(setAside.count(row["vin"]), 0u) << row["vin"] << " set aside and stored, seed " << seed;
    vins.insert(row["vin"]);
  }
  EXPECT_EQ(vins.size(), static_cast<size_t>(stored)) << "seed " << seed;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), stored) << "seed " << seed;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs a WHERE NOT EXISTS (SELECT 1 FROM Protocols p "
                  "WHERE p.id_AU = a.ID AND p.importSuccess = 1)"),
            0)
      << "seed " << seed;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols"), stored) << "seed " << seed;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs a WHERE NOT EXISTS (SELECT 1 FROM AUBadge b JOIN "
                  "BadgesInventory i ON i.ID = b.BIID WHERE b.AUID = a.ID AND i.Count = -1)"),
            0)
      << "seed " << seed;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), stored) << "seed " << seed;
}

// Two programs whose databases share the import folder, started in turns
// and killed at random moments: every file is stored once, in one of the
// two databases, whichever program settles the claims the other left.
TEST_F(ImportCrashTest, TwoProgramsKilledInTurnsStoreEveryFileOnce) {
  StoreInspectors();
  SetConfigValue("ignoreDuplicatedAUImport", "1");  // the claims alone must keep out duplicates
  const std::string second = folder.Dir() + "/zweit";
  fs::create_directories(second + "/DB");
  fs::copy_file(folder.DatabasePath(), second + "/DB/VUMO.db");
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "K%03d.AWN", i);
    DropText(name, ResultFile(i));
  }
  unsigned seed = std::random_device{}();
  if (const char* given = std::getenv("VUMO_CRASH_SEED")) seed = std::strtoul(given, nullptr, 10);
  std::printf("crash test seed %u (VUMO_CRASH_SEED=%u repeats it)\n", seed, seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 100000);
  folder.CloseConnection();
  const std::string programs[] = {folder.Dir(), second};
  int kills = 0;
  const auto end = std::chrono::steady_clock::now() + kKillingTime / 2;
  for (int turn = 0; std::chrono::steady_clock::now() < end; ++turn) {
    const pid_t child = StartChild(programs[turn % 2]);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    int wstatus = 0;
    if (waitpid(child, &wstatus, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &wstatus, 0);
      ++kills;
    } else {
      // A run may find the other's lock taken by a settling run: it ends
      // and waits for the next.
      ASSERT_TRUE(WIFEXITED(wstatus) && (WEXITSTATUS(wstatus) == 0 || WEXITSTATUS(wstatus) == 3))
          << "seed " << seed;
    }
  }
  std::printf("crash test: %d kills of two programs\n", kills);
  // Each finishes its own claims and the other's.
  for (const std::string& program : {programs[0], programs[1], programs[0]}) {
    const pid_t child = StartChild(program);
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << "seed " << seed;
  }

  EXPECT_TRUE(FilesIn(importDir).empty()) << "seed " << seed;
  for (const auto& e : fs::directory_iterator(importDir + "/" + kImportClaimFolder))
    if (e.is_directory()) {
      EXPECT_TRUE(FilesIn(e.path().string()).empty()) << e.path() << ", seed " << seed;
    }
  std::set<std::string> setAside;
  for (const std::string& name : FilesIn(importDir + "/FAILED"))
    setAside.insert(Vin(std::stoi(name.substr(1, 3))));
  EXPECT_LE(int(setAside.size()) * 2, kills) << "seed " << seed;
  std::map<std::string, int> stored;
  for (const std::string& program : programs) {
    TSQL connection;
    ASSERT_TRUE(connection.OpenReadOnly(program + "/DB/VUMO.db"));
    const int32_t rows = connection.Exec(
        "SELECT vi.vin FROM AUs a JOIN VINs vi ON vi.id_vehicle = a.VehicleID JOIN Protocols p ON p.id_AU = "
        "a.ID AND p.importSuccess = 1");
    for (int32_t row = 0; row < rows; ++row) {
      std::string vin;
      connection.GetValue(0, row, vin);
      ++stored[vin];
    }
  }
  for (int i = 0; i < kFiles; ++i) {
    const std::string vin = Vin(i);
    EXPECT_EQ(stored[vin], setAside.count(vin) ? 0 : 1) << vin << ", seed " << seed;
  }
}

}  // namespace
