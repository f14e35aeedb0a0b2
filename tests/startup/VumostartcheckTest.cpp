// The start's deferred check: the header and schema read at opening, the
// whole file read on a thread and connection of its own.
#include "Vumostartcheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "DbTestSupport.h"
#include "Sqlclass.h"
#include "Tdbtoolkit_old.h"
#include "Vumoinit.h"

namespace {

namespace fs = std::filesystem;

struct TCheckCase {
  const char* name;
  std::function<void(const std::string& path)> prepare;
  TSQL::TCheck atOpening;  // CheckHeaderAndSchema
  TSQL::TCheck deferred;   // the worker's verdict
};

const TCheckCase kCheckCases[] = {
    {"Sound", [](const std::string&) {}, TSQL::TCheck::Sound, TSQL::TCheck::Sound},
    {"DamagedDataPage", DamageDatabaseFile, TSQL::TCheck::Sound, TSQL::TCheck::Damaged},
    {"DamagedSchema", DamageDatabaseSchema, TSQL::TCheck::Damaged, TSQL::TCheck::Damaged},
    {"NoDatabase",
     [](const std::string& path) { std::ofstream(path, std::ios::trunc) << std::string(8192, 'T'); },
     TSQL::TCheck::NoDatabase, TSQL::TCheck::NoDatabase},
    // Nothing to open: not checked, which is no finding of damage.
    {"Missing", [](const std::string& path) { fs::remove(path); }, TSQL::TCheck::Damaged,
     TSQL::TCheck::Locked},
};

class DeferredCheck : public ::testing::TestWithParam<TCheckCase> {
 protected:
  TestProgramFolder folder{false};
};

TEST_P(DeferredCheck, GivesTheEnginesVerdictOnceFromItsOwnThread) {
  const std::string path = folder.DatabasePath();
  GetParam().prepare(path);
  TSQL opened;
  if (fs::exists(path) && opened.Open(path))
    EXPECT_EQ(opened.CheckHeaderAndSchema(), GetParam().atOpening);
  else
    EXPECT_EQ(opened.CheckHeaderAndSchema(), TSQL::TCheck::Damaged);
  opened.Close();

  std::promise<TSQL::TCheck> verdict;
  int calls = 0;
  const auto caller = std::this_thread::get_id();
  std::thread::id worker;
  {
    TDeferredDatabaseCheck check(path, [&](TSQL::TCheck result) {
      ++calls;
      worker = std::this_thread::get_id();
      verdict.set_value(result);
    });
    auto future = verdict.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(future.get(), GetParam().deferred);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_NE(worker, caller);
  EXPECT_FALSE(fs::exists(path + "-journal")) << "read only";
}

INSTANTIATE_TEST_SUITE_P(Files, DeferredCheck, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ended while it may still read: the interrupted read is never told as
// damage, and nothing is told after the end.
TEST(DeferredCheckEnd, AnInterruptedCheckTellsNothing) {
  TestProgramFolder folder(false);
  for (int run = 0; run < 20; ++run) {
    std::vector<TSQL::TCheck> verdicts;
    {
      TDeferredDatabaseCheck check(folder.DatabasePath(), [&](TSQL::TCheck v) { verdicts.push_back(v); });
    }
    for (TSQL::TCheck v : verdicts) EXPECT_EQ(v, TSQL::TCheck::Sound) << run;
    EXPECT_LE(verdicts.size(), 1u);
  }
}

// The start leaves the search for set-aside AUs to the deferred check: its
// answer is in HasIncompleteAUs when the verdict comes.
TEST(DeferredCheckSetAside, FindsSetAsideAUsBeforeTheVerdict) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> aus;  // IncompleteMask, Deleted
    bool found;
  };
  const Case cases[] = {
      {"no AU", {}, false},
      {"other bits only", {{0x1 | 0x4, 0}}, false},
      {"set aside but deleted", {{0x2000000, 1}}, false},
      {"set aside", {{0x1, 0}, {0x2000000 | 0x8, 0}}, true},
  };
  for (const Case& c : cases) {
    TestProgramFolder folder;
    for (const auto& [mask, deleted] : c.aus)
      ASSERT_TRUE(
          TDBToolkit().Exec("INSERT INTO AUs (IncompleteMask, Deleted) VALUES (?, ?)", {mask, deleted}))
          << c.name;
    HasIncompleteAUs = !c.found;
    std::promise<bool> atVerdict;
    TDeferredDatabaseCheck check(folder.DatabasePath(),
                                 [&](TSQL::TCheck) { atVerdict.set_value(HasIncompleteAUs); });
    auto future = atVerdict.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready) << c.name;
    EXPECT_EQ(future.get(), c.found) << c.name;
  }
  HasIncompleteAUs = false;
}

}  // namespace
