// The whole-file check of the start, slowed down until it reads longer than
// a writer waits for a lock: a save and an import run meanwhile and both
// store at once; the check gives way to each, reads again once no write
// needed the file for a while, and gives its verdict.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "AuImportTestSupport.h"
#include "Sqlclass.h"
#include "Vumostartcheck.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kBusyTimeout(1000);
// Each reading lasts at least this long, unless a writer breaks it off.
constexpr milliseconds kReadingTakes(3 * kBusyTimeout);
constexpr milliseconds kQuiet(300);

class ImportDuringCheckTest : public AuImportTest {
 protected:
  ImportDuringCheckTest() {
    StoreInspectors();
    // Rows enough for the check's engine steps to be slowed down on.
    EXPECT_TRUE(
        db.Exec("CREATE TABLE Filler (Text text); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                "FROM n WHERE i < 20000) INSERT INTO Filler SELECT printf('%0100d', i) FROM n"));
    DBConnection->SetBusyTimeout(static_cast<int32_t>(kBusyTimeout.count()));
  }
  ~ImportDuringCheckTest() override { DBConnection->SetBusyTimeout(5000); }

  TDeferredDatabaseCheck::TOptions SlowReadings() {
    TDeferredDatabaseCheck::TOptions options;
    options.quietBeforeRestart = kQuiet;
    options.opened = [this](TSQL& reader) {
      const int n = ++readings;
      const auto began = steady_clock::now();
      reader.SetProgressHandler(100, [this, n, began] {
        const auto took = steady_clock::now() - began;
        // Only the check statement itself takes this long.
        if (took >= milliseconds(100)) underWay = n;
        if (took < kReadingTakes) std::this_thread::sleep_for(milliseconds(5));
        return false;
      });
    };
    return options;
  }
  // Until the n-th reading is in its check statement.
  void AwaitReading(int n) {
    const auto until = steady_clock::now() + std::chrono::seconds(20);
    while (underWay < n && steady_clock::now() < until) std::this_thread::sleep_for(milliseconds(5));
    ASSERT_EQ(underWay.load(), n);
  }

  std::atomic<int> readings{0};
  std::atomic<int> underWay{0};
};

TEST_F(ImportDuringCheckTest, ASaveAndAnImportStoreWhileTheCheckRuns) {
  Drop("otto_cl_gl4_passed.AWN", "gut.AWN");
  std::promise<TSQL::TCheck> verdict;
  auto future = verdict.get_future();
  const auto checkBegan = steady_clock::now();
  TDeferredDatabaseCheck check(
      folder.DatabasePath(), [&](TSQL::TCheck result) { verdict.set_value(result); }, SlowReadings());

  AwaitReading(1);
  const auto saveBegan = steady_clock::now();
  ASSERT_TRUE(db.BeginTransaction());
  EXPECT_TRUE(db.Exec("INSERT INTO Devices (DevName, Manufacturer) VALUES ('AMX 5000', 'Bosch')"));
  EXPECT_TRUE(db.Commit()) << DBConnection->FaultText();
  const auto saveTook = steady_clock::now() - saveBegan;
  // A save that waited for the check would take the busy timeout; half of
  // it leaves a loaded machine's commit its time.
  EXPECT_LT(saveTook, kBusyTimeout / 2) << "the save waited for the check";

  // The check reads again after the quiet while, and the import meets it.
  AwaitReading(2);
  const auto importBegan = steady_clock::now();
  Run();
  const auto importTook = steady_clock::now() - importBegan;
  EXPECT_EQ(status.note, "");
  EXPECT_FALSE(InImport("gut.AWN"));
  EXPECT_FALSE(InFailed("gut.AWN"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Devices WHERE DevName = 'AMX 5000'"), 1);

  ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(future.get(), TSQL::TCheck::Sound);
  EXPECT_GE(steady_clock::now() - checkBegan, kReadingTakes) << "the verdict of a whole reading";
  EXPECT_GE(check.GaveWay(), 2) << "to the save and to the import";
  EXPECT_EQ(readings.load(), check.GaveWay() + 1);
  std::cout << "save " << std::chrono::duration_cast<milliseconds>(saveTook).count() << " ms, import "
            << std::chrono::duration_cast<milliseconds>(importTook).count() << " ms during the check\n";
}

}  // namespace
