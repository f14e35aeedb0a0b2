// The start's jobs on their own thread and connections: the planner's
// statistics are laid in and the program's connection plans with them; the
// lookup indexes give way to a save and are made after it; a backup copy a save went into
// is made again; ending the jobs early breaks them off and leaves no copy.
#include "Vumostartjobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DbTestSupport.h"
#include "Sqlclass.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoindexes.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kQuiet(200);

class StartJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.LoadConfiguration();
    // Rows enough for making an index to be slowed down on.
    ASSERT_GE(DBConnection->Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                 "20000) INSERT INTO AUs (VehicleID, AUDate) SELECT i % 500, "
                                 "printf('20%02d-01-01', i % 25) FROM n"),
              0);
    ASSERT_FALSE(MissingLookupIndexes(*DBConnection).empty());
  }

  TStartJobs::TPlan Plan() const {
    TStartJobs::TPlan plan;
    plan.databasePath = folder.DatabasePath();
    plan.indexes = MissingLookupIndexes(*DBConnection);
    plan.quietBeforeRetry = kQuiet;
    return plan;
  }
  // Each statement of the index connection takes its time for the first
  // seconds; underWay once one has been slowed down a while, so an index
  // is being made then, not the schema read.
  void SlowIndexes(TStartJobs::TPlan& plan, milliseconds slowFor) {
    plan.opened = [this, slowFor](TSQL& writer) {
      const auto until = steady_clock::now() + slowFor;
      writer.SetProgressHandler(100, [this, until, steps = 0]() mutable {
        if (steady_clock::now() >= until) return false;
        if (++steps >= 25) underWay = true;
        std::this_thread::sleep_for(milliseconds(2));
        return false;
      });
    };
  }
  // A save as the windows make it: read first, then write, in one
  // transaction; how long it took.
  milliseconds Save(const std::string& name) {
    const auto began = steady_clock::now();
    TDBTransaction transaction;
    TDBRowList rows;
    EXPECT_TRUE(TDBToolkit().Select("SELECT COUNT(*) AS n FROM Persons", rows));
    EXPECT_TRUE(TDBToolkit().Exec("INSERT INTO Devices (DevName) VALUES (?)", {name}))
        << DBConnection->FaultText();
    EXPECT_TRUE(transaction.Commit()) << DBConnection->FaultText();
    return std::chrono::duration_cast<milliseconds>(steady_clock::now() - began);
  }
  static bool AwaitFinished(const TStartJobs& jobs) {
    const auto until = steady_clock::now() + std::chrono::seconds(30);
    while (!jobs.Finished() && steady_clock::now() < until) std::this_thread::sleep_for(milliseconds(5));
    return jobs.Finished();
  }
  std::vector<std::string> Backups() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Dir() + "/Backups"))
      names.push_back(entry.path().filename().string());
    return names;
  }

  TestProgramFolder folder;
  std::atomic<bool> underWay{false};
};

TEST_F(StartJobsTest, AnIndexGivesWayToASaveThatReadFirstAndIsMadeAfterIt) {
  TStartJobs::TPlan plan = Plan();
  SlowIndexes(plan, milliseconds(3000));
  TStartJobs jobs(std::move(plan));
  const auto until = steady_clock::now() + std::chrono::seconds(10);
  while (!underWay && steady_clock::now() < until) std::this_thread::sleep_for(milliseconds(2));
  ASSERT_TRUE(underWay);

  EXPECT_LT(Save("AMX 5000").count(), 500) << "the save waited for the index";
  ASSERT_TRUE(AwaitFinished(jobs));
  EXPECT_GE(jobs.GaveWay(), 1);
  EXPECT_TRUE(jobs.IndexesMade());
  EXPECT_EQ(jobs.Progress(), 1000);
  EXPECT_TRUE(MissingLookupIndexes(*DBConnection).empty());
  TDBRowList rows;
  ASSERT_TRUE(TDBToolkit().Select("SELECT COUNT(*) AS n FROM Devices WHERE DevName = 'AMX 5000'", rows));
  EXPECT_EQ(rows.front()["n"], "1");
}

// The program's connection, open all along, plans with the statistics from
// its next statement on.
TEST_F(StartJobsTest, TheStatisticsAreLaidInAndTheOpenConnectionPlansWithThem) {
  // Each time another text: an explanation kept compiled is not planned again.
  const auto plan = [](const std::string& kba2) {
    EXPECT_GE(DBConnection->Exec("SELECT COUNT(*) FROM Persons"), 0);
    EXPECT_EQ(
        DBConnection->Exec("EXPLAIN QUERY PLAN SELECT ID FROM Vehicle WHERE VehicleGroupID = 3 AND KBA2 = '" +
                           kba2 + "'"),
        1);
    std::string line;
    DBConnection->GetValue(3, 0, line);
    return line;
  };
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  ASSERT_GE(DBConnection->Exec("ANALYZE"), 0);  // a file analysed by someone: its own rows
  ASSERT_EQ(plan("0603"), "SEARCH Vehicle USING INDEX vumo_idx_Vehicle_VehicleGroupID (VehicleGroupID=?)");
  TStartJobs::TPlan statistics = Plan();
  ASSERT_TRUE(statistics.indexes.empty());
  statistics.statistics = true;
  TStartJobs jobs(std::move(statistics));
  ASSERT_TRUE(AwaitFinished(jobs));
  EXPECT_TRUE(jobs.StatisticsLaidIn());
  EXPECT_EQ(jobs.Progress(), 1000);
  EXPECT_TRUE(LookupStatisticsLaidIn(*DBConnection));
  EXPECT_EQ(plan("0604"), "SEARCH Vehicle USING INDEX vumo_idx_Vehicle_KBA2 (KBA2=?)");
}

TEST_F(StartJobsTest, ACopyASaveWentIntoIsMadeAgain) {
  TStartJobs::TPlan plan = Plan();
  plan.indexes.clear();
  plan.backup = true;
  plan.backupFolder = folder.Dir() + "/Backups";
  int copies = 0;
  // The first copy: a save of another connection lands before it is judged.
  const std::string path = folder.DatabasePath();
  plan.copyWritten = [&copies, path] {
    if (++copies > 1) return;
    TSQL other;
    ASSERT_TRUE(other.Open(path));
    ASSERT_GE(other.Exec("INSERT INTO Devices (DevName) VALUES ('Nachgetragen')"), 0);
  };
  TStartJobs jobs(std::move(plan));
  ASSERT_TRUE(AwaitFinished(jobs));
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(jobs.BackupResult(), kBackupDone);
  ASSERT_EQ(Backups().size(), 1u);
  TSQL copy;
  ASSERT_TRUE(copy.OpenReadOnly(jobs.BackupPath()));
  ASSERT_EQ(copy.Exec("SELECT COUNT(*) FROM Devices WHERE DevName = 'Nachgetragen'"), 1);
  std::string count;
  copy.GetValue(0, 0, count);
  EXPECT_EQ(count, "1") << "the copy made after the save";
}

TEST_F(StartJobsTest, EndingEarlyBreaksOffWithoutACopy) {
  TStartJobs::TPlan plan = Plan();
  // Only those of the rows seeded, each long enough to be ended in.
  std::erase_if(plan.indexes, [](const TLookupIndex& index) { return std::string(index.Table) != "AUs"; });
  ASSERT_FALSE(plan.indexes.empty());
  SlowIndexes(plan, std::chrono::seconds(60));
  plan.backup = true;
  plan.backupFolder = folder.Dir() + "/Backups";
  const auto began = steady_clock::now();
  milliseconds ending{};
  {
    auto jobs = std::make_unique<TStartJobs>(std::move(plan));
    const auto until = steady_clock::now() + std::chrono::seconds(10);
    while (!underWay && steady_clock::now() < until) std::this_thread::sleep_for(milliseconds(2));
    ASSERT_TRUE(underWay);
    const auto end = steady_clock::now();
    jobs.reset();
    ending = std::chrono::duration_cast<milliseconds>(steady_clock::now() - end);
  }
  EXPECT_LT(steady_clock::now() - began, std::chrono::seconds(5));
  // The index under way is broken off, not waited for.
  EXPECT_LT(ending, milliseconds(100));
  EXPECT_TRUE(Backups().empty());
  EXPECT_FALSE(MissingLookupIndexes(*DBConnection).empty()) << "the index under way was not made";
}

// A save goes into every copy: the backup is tried as often as the plan
// allows, then the jobs end, so the import and the reminders are not held
// back for as long as the workshop saves.
TEST_F(StartJobsTest, ACopyASaveGoesIntoEveryTimeIsTriedAsOftenAsThePlanAllows) {
  TStartJobs::TPlan plan = Plan();
  plan.indexes.clear();
  plan.backup = true;
  plan.backupFolder = folder.Dir() + "/Backups";
  plan.quietBeforeRetry = milliseconds(10);
  const int attempts = plan.attempts;
  std::atomic<int> copies{0};
  const std::string path = folder.DatabasePath();
  plan.copyWritten = [&copies, path] {
    ++copies;
    TSQL other;
    ASSERT_TRUE(other.Open(path));
    ASSERT_GE(other.Exec("INSERT INTO Devices (DevName) VALUES ('Nachgetragen')"), 0);
  };
  TStartJobs jobs(std::move(plan));
  ASSERT_TRUE(AwaitFinished(jobs));
  EXPECT_EQ(copies, attempts);
  EXPECT_EQ(jobs.BackupResult(), kBackupWrittenInto);
  EXPECT_TRUE(Backups().empty());
}

// A failure of CREATE INDEX that is no give-way (here a database the engine
// only reads) is not waited out: each index is tried once, and the next
// start tries again.
TEST_F(StartJobsTest, AnIndexThatFailsOtherwiseIsTriedOnce) {
  TStartJobs::TPlan plan = Plan();
  folder.CloseConnection();
  {
    // A file format write version above 2: the engine opens it for reading only.
    std::fstream file(folder.DatabasePath(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(18);
    file.put('\x03');
    ASSERT_TRUE(file.good());
  }
  folder.OpenConnection();
  ASSERT_LT(DBConnection->Exec("INSERT INTO Devices (DevName) VALUES ('x')"), 0) << "the file is writable";
  TStartJobs jobs(std::move(plan));
  ASSERT_TRUE(AwaitFinished(jobs));
  EXPECT_EQ(jobs.GaveWay(), 0) << "a failure taken for a give-way is tried again";
  EXPECT_FALSE(jobs.IndexesMade());
  EXPECT_EQ(jobs.Progress(), 1000);
  EXPECT_FALSE(MissingLookupIndexes(*DBConnection).empty());
}

}  // namespace
