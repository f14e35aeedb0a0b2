/*
 * Checks that the stored database version selects the upgrade step a run begins with, and that the
 * later steps follow in ascending order until one fails or none is left. The fixture loads the
 * configuration, stores a starting version and builds steps that record their key and write the
 * next version. The tests then compare the run's count with that record and with the version found
 * in the table. The version exists twice, in the loaded ConfigMap and in VUMOConfiguration, so a
 * test must keep both in mind. The runner of line-by-line SQL scripts is tested as well.
 */
#include "Tvumoupdater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "Tvumoconfiguration.h"
#include "Tvumoupgradesteps.h"

namespace {

using qvt::QVVersion;

// Ascending order matters: TestSteps takes each entry's successor as the version its step writes,
// and the expected counts follow from the positions. 5.5.1 is the 14th of 18, so a run from there
// takes 5 steps.
const std::vector<QVVersion> kStepVersions = {
    DBVersion_4_9_0, DBVersion_5_0_0, DBVersion_5_0_1, DBVersion_5_0_2, DBVersion_5_1_0, DBVersion_5_1_1,
    DBVersion_5_1_2, DBVersion_5_2_0, DBVersion_5_2_1, DBVersion_5_3_0, DBVersion_5_3_1, DBVersion_5_4_0,
    DBVersion_5_5_0, DBVersion_5_5_1, DBVersion_5_5_2, DBVersion_5_6_0, DBVersion_5_6_1, DBVersion_5_7_0};

std::string StoredVersion() {
  TDBRowList rows;
  if (!TDBToolkit().Select("SELECT DBVersion FROM VUMOConfiguration", rows)) return "<none>";
  return rows.front()["DBVersion"];
}

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override { folder.LoadConfiguration(); }

  // Goes through SetConfigValue because GetDBVersion answers from the loaded map, which a plain
  // UPDATE of the table leaves as it was.
  void StoreVersion(const std::string& text) { ASSERT_TRUE(SetConfigValue("DBVersion", text)); }

  // Steps at every real key; each records its key and writes the next version,
  // as the program's steps do. failAt names a step that fails instead.
  std::vector<TUpgradeStepEntry> TestSteps(const QVVersion& failAt = QVVersion()) {
    std::vector<TUpgradeStepEntry> table;
    for (size_t i = 0; i < kStepVersions.size(); ++i) {
      const QVVersion from = kStepVersions[i];
      const QVVersion next = i + 1 < kStepVersions.size() ? kStepVersions[i + 1] : DBVersion_5_8_0;
      // The versions are copied since they end with the loop pass, while this refers to the
      // fixture, which must outlive the steps.
      table.push_back({from, [this, from, next, failAt] {
                         // Recorded before the failure check, so a failing step appears in ran
                         // although Run does not count it.
                         ran.push_back(from.ToString(3).StdStr());
                         if (from == failAt) return false;
                         TDBToolkit db;
                         return SetDBVersion(db, next);
                       }});
    }
    return table;
  }

  TestProgramFolder folder;
  std::vector<std::string> ran;
};

struct RunCase {
  const char* name;
  const char* stored;
  int steps;
  const char* first;  // first step that ran, "" for none
  const char* after;  // DBVersion afterwards
};

class UpdaterRunTest : public UpdaterTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(UpdaterRunTest, RunsFromTheExactStoredVersionOn) {
  const RunCase& c = GetParam();
  StoreVersion(c.stored);
  TVUMOUpdater updater(TestSteps());
  EXPECT_EQ(updater.Run(), c.steps);
  EXPECT_TRUE(updater.success);
  // Stops the test on a mismatch, so that front() and back() are not called on an empty vector.
  ASSERT_EQ(ran.size(), static_cast<size_t>(c.steps));
  if (c.steps > 0) {
    EXPECT_EQ(ran.front(), c.first);
    EXPECT_EQ(ran.back(), "5.7.0");
  }
  EXPECT_EQ(StoredVersion(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Versions, UpdaterRunTest,
                         ::testing::Values(RunCase{"Oldest", "4.9.0.0", 18, "4.9.0", "5.8.0.0"},
                                           RunCase{"Middle", "5.5.1.0", 5, "5.5.1", "5.8.0.0"},
                                           RunCase{"ThreePartText", "5.5.1", 5, "5.5.1", "5.8.0.0"},
                                           RunCase{"Current", "5.8.0.0", 0, "", "5.8.0.0"},
                                           RunCase{"BelowOldest", "4.8.0.0", 0, "", "4.8.0.0"},
                                           RunCase{"BetweenKeys", "5.0.3.0", 0, "", "5.0.3.0"},
                                           RunCase{"BuildNotZero", "5.5.1.1", 0, "", "5.5.1.1"},
                                           RunCase{"Empty", "", 0, "", ""},
                                           RunCase{"Unreadable", "V5.5.1", 0, "", "V5.5.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdaterTest, StepsRunInAscendingOrderWritingEachNextVersion) {
  StoreVersion("5.4.0.0");
  std::vector<std::string> seen;
  std::vector<TUpgradeStepEntry> table = TestSteps();
  // Registered out of order; the map orders them.
  std::reverse(table.begin(), table.end());
  for (TUpgradeStepEntry& entry : table) {
    // Copied before entry.step is replaced, or the wrapper would call itself without end.
    TUpgradeStep inner = entry.step;
    entry.step = [inner, &seen] {
      seen.push_back(StoredVersion());
      return inner();
    };
  }
  TVUMOUpdater updater(table);
  EXPECT_EQ(updater.Run(), 7);
  EXPECT_EQ(seen, (std::vector<std::string>{"5.4.0.0", "5.5.0.0", "5.5.1.0", "5.5.2.0", "5.6.0.0", "5.6.1.0",
                                            "5.7.0.0"}));
  EXPECT_EQ(StoredVersion(), "5.8.0.0");
}

TEST_F(UpdaterTest, FailingStepEndsTheRunAndTheNextRunStartsThere) {
  StoreVersion("5.1.0.0");
  TVUMOUpdater failing(TestSteps(DBVersion_5_2_1));
  EXPECT_EQ(failing.Run(), 4);  // the failing step is not counted
  EXPECT_FALSE(failing.success);
  EXPECT_EQ(ran, (std::vector<std::string>{"5.1.0", "5.1.1", "5.1.2", "5.2.0", "5.2.1"}));
  EXPECT_EQ(StoredVersion(), "5.2.1.0");

  ASSERT_TRUE(ReloadConfiguration());
  ran.clear();
  TVUMOUpdater next(TestSteps());
  EXPECT_EQ(next.Run(), 10);
  EXPECT_TRUE(next.success);
  EXPECT_EQ(ran.front(), "5.2.1");
  EXPECT_EQ(StoredVersion(), "5.8.0.0");
}

TEST_F(UpdaterTest, AVersionRegisteredTwiceKeepsItsFirstStep) {
  StoreVersion("5.1.2.0");
  int first = 0, second = 0;
  TVUMOUpdater updater(
      {{DBVersion_5_1_2, [&] { return ++first > 0; }}, {DBVersion_5_1_2, [&] { return ++second > 0; }}});
  // These steps write no version, yet the one kept runs just once.
  EXPECT_EQ(updater.steps.size(), 1u);
  EXPECT_EQ(updater.Run(), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(UpdaterTest, GetDBVersionReadsTheLoadedMapWithoutAddingKeys) {
  ASSERT_TRUE(TDBToolkit().Exec("UPDATE VUMOConfiguration SET DBVersion = '5.0.0.0'"));
  TVUMOUpdater updater(std::vector<TUpgradeStepEntry>{});
  EXPECT_EQ(updater.GetDBVersion(), "5.8.0.0");  // not re-read from the table
  ConfigMap.erase("DBVersion");
  EXPECT_EQ(updater.GetDBVersion(), "");
  // Looking up the erased key with operator[] would have inserted it again.
  EXPECT_EQ(ConfigMap.count("DBVersion"), 0u);
}

TEST_F(UpdaterTest, SetDBVersionWritesTheFourPartText) {
  TDBToolkit db;
  EXPECT_TRUE(SetDBVersion(db, QVVersion(5, 6, 1, 0)));
  EXPECT_EQ(StoredVersion(), "5.6.1.0");
}

TEST_F(UpdaterTest, ProgramStepsAreRegisteredAtTheKnownVersionsInOrder) {
  const std::vector<TUpgradeStepEntry>& table = UpgradeStepTable();
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_NE(std::find(kStepVersions.begin(), kStepVersions.end(), table[i].from), kStepVersions.end())
        << table[i].from.ToString().StdStr();
    EXPECT_TRUE(static_cast<bool>(table[i].step));
    if (i > 0) {
      // Equal neighbours are allowed, since a version registered twice keeps its first step.
      EXPECT_FALSE(table[i].from < table[i - 1].from);
    }
  }
  TVUMOUpdater updater;
  EXPECT_LE(updater.steps.size(), kStepVersions.size());
  // The current version has no step.
  EXPECT_EQ(updater.Run(), 0);
  EXPECT_TRUE(updater.success);
}

TEST_F(UpdaterTest, LineScriptRunsEachLineAndStopsAtTheFirstFailure) {
  TDBToolkit db;
  // Mixes the line ends CRLF, LF and a lone CR with indented, blank and comment lines; had the
  // comment been run, 99 would be among the values.
  const std::string script =
      "  CREATE TABLE T (A integer);\r\n"
      "-- a comment: INSERT INTO T VALUES (99);\n"
      "\t\n"
      "INSERT INTO T VALUES (1);\r"
      "\tINSERT INTO T VALUES (2);  \n"
      "\n";
  EXPECT_TRUE(RunLineScript(db, script));
  TDBRowList rows;
  ASSERT_TRUE(db.Select("SELECT group_concat(A) AS A FROM T", rows));
  EXPECT_EQ(rows.front()["A"], "1,2");

  EXPECT_FALSE(RunLineScript(db,
                             "INSERT INTO T VALUES (3);\nINSERT INTO NoSuchTable VALUES (4);\n"
                             "INSERT INTO T VALUES (5);"));
  ASSERT_TRUE(db.Select("SELECT group_concat(A) AS A FROM T", rows));
  // The 3 stays because lines before the failure are not undone, and the 5 after it is never
  // inserted.
  EXPECT_EQ(rows.front()["A"], "1,2,3");
  EXPECT_TRUE(RunLineScript(db, ""));
}

}  // namespace
