// The whole-file check of the start on a file it takes longer to read than a
// writer waits for a lock: a save and an import run meanwhile, and both store
// at once; the check starts again once no write needed the file for a while,
// and gives its verdict.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "AuImportTestSupport.h"
#include "Sqlclass.h"
#include "Vumostartcheck.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class ImportDuringCheckTest : public AuImportTest {
 protected:
  // Fills the file until the check of it takes at least minimum.
  milliseconds FillUntilTheCheckTakes(milliseconds minimum) {
    EXPECT_TRUE(db.Exec("CREATE TABLE Filler (Text text)"));
    milliseconds took{0};
    for (int round = 0; round < 8 && took < minimum; ++round) {
      EXPECT_TRUE(
          db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                  "INSERT INTO Filler SELECT printf('%0500d', i) FROM n"));
      TSQL reader;
      EXPECT_TRUE(reader.OpenReadOnly(folder.DatabasePath()));
      const auto began = steady_clock::now();
      EXPECT_EQ(reader.CheckDatabase(), TSQL::TCheck::Sound);
      took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - began);
    }
    return took;
  }
};

TEST_F(ImportDuringCheckTest, ASaveAndAnImportStoreWhileTheCheckRuns) {
  StoreInspectors();
  const milliseconds checkTakes = FillUntilTheCheckTakes(milliseconds(600));
  ASSERT_GE(checkTakes, milliseconds(600)) << "the file is read too fast to show it";
  // Well below what the check takes: a write that had to wait for it fails.
  DBConnection->SetBusyTimeout(static_cast<int32_t>(checkTakes.count() / 4));
  Drop("otto_cl_gl4_passed.AWN", "gut.AWN");

  std::promise<TSQL::TCheck> verdict;
  auto future = verdict.get_future();
  TDeferredDatabaseCheck check(
      folder.DatabasePath(), [&](TSQL::TCheck result) { verdict.set_value(result); }, milliseconds(300));
  std::this_thread::sleep_for(checkTakes / 6);

  const auto began = steady_clock::now();
  ASSERT_TRUE(db.BeginTransaction());
  EXPECT_TRUE(db.Exec("INSERT INTO Devices (DevName, Manufacturer) VALUES ('AMX 5000', 'Bosch')"));
  EXPECT_TRUE(db.Commit());
  EXPECT_LT(steady_clock::now() - began, checkTakes / 4) << "the save did not wait for the check";

  // The check starts again after the quiet while, and the import meets it.
  std::this_thread::sleep_for(milliseconds(300) + checkTakes / 6);
  Run();
  EXPECT_EQ(status.note, "");
  EXPECT_FALSE(InImport("gut.AWN"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Devices WHERE DevName = 'AMX 5000'"), 1);

  ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(future.get(), TSQL::TCheck::Sound);
  EXPECT_GE(check.GaveWay(), 2) << "to the save and to the import";
}

}  // namespace
