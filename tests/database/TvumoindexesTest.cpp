// The lookup indexes a start creates beside the schema.
#include "Tvumoindexes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "DbTestSupport.h"
#include "Sqlclass.h"
#include "Tvumokepttables.h"

namespace {

std::set<std::string> Rows(const std::string& sql) {
  std::set<std::string> values;
  const int32_t rows = DBConnection->Exec(sql);
  for (int32_t row = 0; row < rows; ++row) {
    std::string value;
    DBConnection->GetValue(0, row, value);
    values.insert(value);
  }
  return values;
}

std::set<std::string> Names(const std::vector<TLookupIndex>& indexes) {
  std::set<std::string> names;
  for (const TLookupIndex& index : indexes) names.insert(index.Name);
  return names;
}

// What is neither a lookup index nor a table kept in step with its
// triggers, the engine's tables behind it and the index of its key.
const std::string kSchemaBesideIndexes =
    "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master WHERE name NOT LIKE "
    "'vumo\\_idx\\_%' ESCAPE '\\' AND tbl_name NOT LIKE 'vumo\\_idx\\_%' ESCAPE '\\'";

TEST(LookupIndexes, AreCreatedOnceWhenMissingAndChangeNothingElse) {
  TestProgramFolder folder;
  const std::set<std::string> schema = Rows(kSchemaBesideIndexes);
  const std::set<std::string> version = Rows("SELECT DBVersion FROM VUMOConfiguration");

  const std::vector<TLookupIndex> missing = MissingLookupIndexes(*DBConnection);
  EXPECT_EQ(Names(missing), Names(LookupIndexes()));  // the factory database holds none
  for (const TLookupIndex& index : LookupIndexes())
    EXPECT_EQ(std::string(index.Name).rfind("vumo_idx_", 0), 0u) << index.Name;
  std::size_t done = 0;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, missing, [&] { ++done; }));
  EXPECT_EQ(done, LookupIndexes().size());

  EXPECT_TRUE(MissingLookupIndexes(*DBConnection).empty());
  // Each search table's own name among them; its triggers and the engine's
  // tables behind it are named after it, as a kept table's own indexes are.
  std::set<std::string> made = Names(LookupIndexes());
  for (const TLookupIndex& index : LookupIndexes())
    if (index.Kept)
      for (const auto& [name, statement] : index.Kept->indexes) made.insert(name);
  EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE type IN ('index', 'table') AND name LIKE "
                 "'vumo\\_idx\\_%' ESCAPE '\\' AND name NOT LIKE 'vumo\\_idx\\_search\\_%\\_%' ESCAPE '\\'"),
            made);
  // No schema version: tables, views and the version an older program reads
  // stay as they were.
  EXPECT_EQ(Rows(kSchemaBesideIndexes), schema);
  EXPECT_EQ(Rows("SELECT DBVersion FROM VUMOConfiguration"), version);
  EXPECT_EQ(DBConnection->CheckDatabase(), TSQL::TCheck::Sound);
  // Creating them again changes nothing and fails nothing.
  EXPECT_TRUE(CreateLookupIndexes(*DBConnection, LookupIndexes()));
}

// The movements the stock proofs judge apart are every stored date but a
// plain day, and a plain day is one the engine's date() gives back as it is;
// NULL is in neither.
TEST(LookupIndexes, TakeEveryDateButAPlainDayForOdd) {
  TestProgramFolder folder;
  const struct {
    const char* value;  // as written in SQL
    const char* odd;
  } cases[] = {
      {"'2019-05-05'", "0"},
      {"'2019-02-30'", "0"},
      {"'2019-02-31'", "0"},
      {"'0000-01-01'", "0"},
      {"'9999-12-31'", "0"},
      {"'2019-02-32'", "1"},
      {"'2019-13-01'", "1"},
      {"'2019-00-01'", "1"},
      {"'2019-01-00'", "1"},
      {"'10.05.2019'", "1"},
      {"'12:30:00.0'", "1"},
      {"'2458000.50'", "1"},
      {"'2019-7-4'", "1"},
      {"''", "1"},
      {"' 2019-05-05'", "1"},
      {"'2019-05-05 '", "1"},
      {"'2019-05-05 10:00'", "1"},
      {"'2019-12-31 23:30-01:00'", "1"},
      {"'now'", "1"},
      {"2458000", "1"},
      {"2458000.5", "1"},
      {"x'323031392d30352d3035'", "1"},
      {"NULL", ""},
  };
  std::string values;
  for (const auto& c : cases) values += std::string(values.empty() ? "" : ", ") + "(" + c.value + ")";
  const int32_t rows = DBConnection->Exec("SELECT " + OddDayCondition("column1") +
                                          ", date(column1) IS column1 FROM (VALUES " + values + ")");
  ASSERT_EQ(rows, int32_t(std::size(cases)));
  for (int32_t row = 0; row < rows; ++row) {
    SCOPED_TRACE(cases[row].value);
    std::string odd, kept;
    DBConnection->GetValue(0, row, odd);
    DBConnection->GetValue(1, row, kept);
    EXPECT_EQ(odd, cases[row].odd);
    if (odd == "0") {
      EXPECT_EQ(kept, "1");
    }
  }
}

TEST(LookupIndexes, OneThatCannotBeMadeLeavesTheOthersAndIsMissingStill) {
  TestProgramFolder folder;
  ASSERT_GE(DBConnection->Exec("DROP TABLE GlueBadge"), 0);
  EXPECT_FALSE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  EXPECT_EQ(Names(MissingLookupIndexes(*DBConnection)),
            (std::set<std::string>{"vumo_idx_GlueBadge_BIAID", "vumo_idx_GlueBadge_Number",
                                   "vumo_idx_GlueBadge_AUID", "vumo_idx_GlueBadge_ParticleBadgeID",
                                   "vumo_idx_GlueBadge_PrefixIssue"}));
}

}  // namespace

// The planner is told of a large workshop in every file: a row for every
// index of the schema and of the start, and for nothing else, laid in once
// and read by the connection at once.
TEST(LookupStatistics, NameEveryIndexAreLaidInOnceAndPlannedWith) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  std::set<std::string> told, tables;
  for (const TLookupStatistic& s : LookupStatistics()) {
    (s.Index ? told : tables).insert(s.Index ? s.Index : s.Table);
    if (s.Index) {
      EXPECT_TRUE(tables.contains(s.Table)) << s.Index << ": its table's row comes first";
    }
  }
  // The catalogue's small tables keep the engine's own guesses.
  EXPECT_EQ(
      told,
      Rows("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name NOT IN "
           "('VehicleManufacturer', 'VehicleMode', 'VehicleType')"));

  EXPECT_FALSE(LookupStatisticsLaidIn(*DBConnection));  // the factory database holds none
  const std::string query =
      "EXPLAIN QUERY PLAN SELECT ID FROM Vehicle WHERE VehicleGroupID = 3 AND KBA2 = '0603'";
  ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
  EXPECT_TRUE(LookupStatisticsLaidIn(*DBConnection));
  ASSERT_EQ(DBConnection->Exec(query), 1);
  std::string plan;
  DBConnection->GetValue(3, 0, plan);
  EXPECT_EQ(plan, "SEARCH Vehicle USING INDEX vumo_idx_Vehicle_KBA2 (KBA2=?)");

  // A row changed by anyone is put back as it was; laying them in again
  // changes nothing.
  ASSERT_GE(DBConnection->Exec("UPDATE sqlite_stat1 SET stat = '10 10' WHERE idx = 'vumo_idx_Vehicle_KBA2'"),
            0);
  EXPECT_FALSE(LookupStatisticsLaidIn(*DBConnection));
  ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
  ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
  EXPECT_TRUE(LookupStatisticsLaidIn(*DBConnection));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM sqlite_stat1"),
            std::set<std::string>{std::to_string(LookupStatistics().size())});
  EXPECT_EQ(DBConnection->CheckDatabase(), TSQL::TCheck::Sound);
}

namespace {

// The IDs a search table finds for its query in column.
std::set<std::string> Found(const std::string& table, const std::string& column, const std::string& query) {
  std::set<std::string> ids;
  const int32_t rows =
      DBConnection->ExecBound("SELECT rowid FROM " + table + " WHERE " + column + " MATCH ?", {query});
  for (int32_t row = 0; row < rows; ++row) {
    std::string id;
    DBConnection->GetValue(0, row, id);
    ids.insert(id);
  }
  return ids;
}

}  // namespace

// A search table holds what its table holds through every write, and is
// made anew whole when a trigger of it is gone (its table made anew beneath
// it), since writes may have passed it by meanwhile.
// A schema that cannot be read says nothing of the search tables and the
// kept tables: they are not made anew from every record then, while an
// index (made only if it is not there) may still be asked for.
TEST(SearchTables, AreNotTakenForMissingWhenTheSchemaCannotBeRead) {
  TSQL closed;
  const std::vector<TLookupIndex> missing = MissingLookupIndexes(closed);
  EXPECT_FALSE(missing.empty());
  for (const TLookupIndex& index : missing) EXPECT_FALSE(KeptInStep(index)) << index.Name;
}

TEST(SearchTables, KeepInStepWithEveryWriteAndAreMadeAnewWhenATriggerIsGone) {
  TestProgramFolder folder;
  TSQL& db = *DBConnection;
  ASSERT_GE(
      db.Exec("INSERT INTO Vehicle (ID, LicensePlate, KBA2, KBA3) VALUES (1, 'HH-AB 12', '0603', NULL), "
              "(2, 'B-XY 9', NULL, '123'); INSERT INTO VINs (id, id_vehicle, vin, type) VALUES (7, 1, "
              "'WVWZZZ1JZ', 1)"),
      0);
  EXPECT_FALSE(SearchTablesInPlace(db));
  ASSERT_TRUE(CreateLookupIndexes(db, MissingLookupIndexes(db)));
  EXPECT_TRUE(SearchTablesInPlace(db));
  EXPECT_EQ(Found("vumo_idx_search_Vehicle", "LicensePlate", "\"ab 1\""), (std::set<std::string>{"1"}));
  EXPECT_EQ(Found("vumo_idx_search_Vehicle", "KBA3", "\"123\""), (std::set<std::string>{"2"}));
  EXPECT_EQ(Found("vumo_idx_search_VINs", "vin", "\"ZZZ\""), (std::set<std::string>{"7"}));

  ASSERT_GE(
      db.Exec("UPDATE Vehicle SET LicensePlate = 'HH-CD 34' WHERE ID = 1; DELETE FROM Vehicle WHERE ID = "
              "2; INSERT INTO Vehicle (ID, LicensePlate) VALUES (3, 'HH-AB 15'); UPDATE VINs SET vin = "
              "'WAUZZZ8' WHERE id = 7; INSERT INTO VINs (id, id_vehicle, vin, type) VALUES (8, 3, "
              "'WVWZZZ2', 1)"),
      0);
  EXPECT_EQ(Found("vumo_idx_search_Vehicle", "LicensePlate", "\"ab 1\""), (std::set<std::string>{"3"}));
  EXPECT_EQ(Found("vumo_idx_search_Vehicle", "LicensePlate", "\"cd 3\""), (std::set<std::string>{"1"}));
  EXPECT_TRUE(Found("vumo_idx_search_Vehicle", "KBA3", "\"123\"").empty());
  EXPECT_EQ(Found("vumo_idx_search_VINs", "vin", "\"ZZZ\""), (std::set<std::string>{"7", "8"}));
  EXPECT_EQ(Found("vumo_idx_search_VINs", "vin", "\"WVW\""), (std::set<std::string>{"8"}));
  EXPECT_EQ(db.CheckDatabase(true), TSQL::TCheck::Sound);

  ASSERT_GE(db.Exec("DROP TRIGGER vumo_idx_search_Vehicle_inserted; INSERT INTO Vehicle (ID, LicensePlate) "
                    "VALUES (4, 'HH-AB 16')"),
            0);
  EXPECT_FALSE(SearchTablesInPlace(db));
  const std::vector<TLookupIndex> missing = MissingLookupIndexes(db);
  EXPECT_EQ(Names(missing), (std::set<std::string>{"vumo_idx_search_Vehicle"}));
  ASSERT_TRUE(CreateLookupIndexes(db, missing));
  EXPECT_TRUE(SearchTablesInPlace(db));
  EXPECT_EQ(Found("vumo_idx_search_Vehicle", "LicensePlate", "\"ab 1\""), (std::set<std::string>{"3", "4"}));
}

namespace {

// The rows of a kept table that the table made anew from the records would
// not hold, and those it would hold that the kept one lacks, as stored
// (a text is no number, a NULL one value).
int32_t StaleRows(const TLookupIndex& kept) {
  const std::string& fill = kept.Kept->fill;
  const std::string fresh = "SELECT * FROM (" + fill.substr(fill.find(" SELECT ") + 1) + ")";
  const std::string table = std::string("SELECT * FROM ") + kept.Name;
  std::set<std::string> counted = Rows("SELECT (SELECT COUNT(*) FROM (" + table + " EXCEPT " + fresh +
                                       ")) + (SELECT COUNT(*) FROM (" + fresh + " EXCEPT " + table + "))");
  return counted.size() == 1 ? std::stoi(*counted.begin()) : -1;
}

}  // namespace

// Every kept table holds, after every kind of write, what the table made
// anew from the records holds: the counts of the stored values of every
// AU, inspection and vehicle with a VIN, and the records the sorts by a
// vehicle's column put apart, the sums of the stock figures; a write
// undone, or a statement failing halfway, leaves nothing behind. One whose
// trigger is gone is made anew whole.
TEST(KeptTables, HoldAfterEveryWriteWhatTheRecordsGiveAndAreMadeAnewWhenATriggerIsGone) {
  TestProgramFolder folder;
  TSQL& db = *DBConnection;
  ASSERT_GE(
      db.Exec(
          "INSERT INTO Vehicle (ID, LicensePlate, VehicleGroupID) VALUES (1, 'HH-A 1', 3), (2, 'HH-B "
          "2', 3), (3, 'HH-C 3', 100), (4, 'HH-D 4', NULL); INSERT INTO VINs (id, id_vehicle, vin, "
          "type) VALUES (1, 1, 'VA1', 1), (2, 1, 'VB1', 1), (3, 3, 'VC3', 1), (4, 9, 'VX9', 1); "
          "INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, Deleted, IncompleteMask) VALUES (1, 1, 1, "
          "'2019-03-01', 0, 0), (2, 2, 0, '2019-03-01', 0, 0), (3, 9, 1, '2020-01-01', 1, 4), (4, NULL, "
          "NULL, NULL, NULL, NULL); INSERT INTO GAP (ID, VehicleID, GAPDate, Deleted) VALUES (1, 1, "
          "'2019-03-01', 0), (2, 3, NULL, NULL)"),
      0);
  // Movements of every stored form: deleted as NULL, 0, 1 and other; a
  // count NULL, real or text; one with two badge rows, one with none, a
  // badge row without its movement, a year or colour as text.
  ASSERT_GE(
      db.Exec("INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, Deleted) VALUES (1, 2, 10, 0), (2, "
              "2, 5, NULL), (3, 2, 4, 1), (4, 2, 7, 2), (5, 2, NULL, 0), (6, 2, 6, 0), (7, 4, 20, 0), "
              "(8, 4, 2.5, 0), (9, 3, 'x', 'x'), (10, 5, 3, 0); INSERT INTO AUBadge (BIID, BadgeYear) "
              "VALUES (1, 2010), (2, 0), (3, 2010), (4, 2011), (5, 2011), (6, 2011), (6, 2012), (99, "
              "2011), (1, 'x'); INSERT INTO ParticleBadge (BIID, Color) VALUES (7, 2), (8, '3'), (99, 4)"),
      0);
  std::vector<TLookupIndex> kept;
  for (const TLookupIndex& index : LookupIndexes())
    if (index.Kept) kept.push_back(index);
  ASSERT_EQ(kept.size(), 13u);
  ASSERT_TRUE(CreateLookupIndexes(db, MissingLookupIndexes(db)));
  struct TWrite {
    const char* name;
    const char* sql;
  };
  const TWrite writes[] = {
      {"AUs stored",
       "INSERT INTO AUs (VehicleID, InspectorID, AUDate, Deleted, IncompleteMask) VALUES (1, 1, "
       "'2019-03-01', "
       "0, 0), (4, '2', '2019-03-02', 0, 33554432), (0, 'x', 'x', 'x', 2.0)"},
      {"AUs stored from a query",
       "INSERT INTO AUs (VehicleID, AUDate, Deleted, IncompleteMask) SELECT "
       "VehicleID, AUDate, 1, 0 FROM AUs WHERE ID <= 3"},
      {"an AU's date, deletion and mask changed",
       "UPDATE AUs SET AUDate = '2021-05-05', Deleted = 1, IncompleteMask = 1024 WHERE ID = 1"},
      {"an AU's inspector changed, another's removed",
       "UPDATE AUs SET InspectorID = CASE ID WHEN 1 THEN 2 WHEN 2 THEN NULL ELSE InspectorID END"},
      {"AUs written again as they were", "UPDATE AUs SET AUDate = AUDate, Deleted = Deleted"},
      {"an AU moved to a vehicle without a VIN, another to one with",
       "UPDATE AUs SET VehicleID = CASE ID WHEN 1 "
       "THEN 2 WHEN 2 THEN 3 ELSE VehicleID END"},
      {"an AU's ID changed", "UPDATE AUs SET ID = 100 WHERE ID = 2"},
      {"AUs deleted", "DELETE FROM AUs WHERE ID IN (3, 4)"},
      {"a vehicle's first VIN", "INSERT INTO VINs (id_vehicle, vin, type) VALUES (2, 'VD2', 1)"},
      {"a vehicle's second VIN", "INSERT INTO VINs (id_vehicle, vin, type) VALUES (2, 'VE2', 1)"},
      {"a vehicle's last VIN gone", "DELETE FROM VINs WHERE id_vehicle = 3"},
      {"VINs moved to other vehicles",
       "UPDATE VINs SET id_vehicle = CASE id_vehicle WHEN 1 THEN 4 WHEN 2 THEN 3 "
       "ELSE id_vehicle END"},
      {"a VIN changed but not moved", "UPDATE VINs SET vin = 'VZ', id_vehicle = id_vehicle"},
      {"a vehicle's group changed", "UPDATE Vehicle SET VehicleGroupID = 101 WHERE ID = 4"},
      {"a vehicle's ID changed to one its VINs name", "UPDATE Vehicle SET ID = 9 WHERE ID = 3"},
      {"a vehicle stored whose ID VINs name already",
       "INSERT INTO VINs (id_vehicle, vin, type) VALUES (7, 'VF7', 1); INSERT INTO Vehicle (ID, "
       "LicensePlate, "
       "VehicleGroupID) VALUES (7, 'HH-F 7', 2)"},
      {"a vehicle deleted", "DELETE FROM Vehicle WHERE ID = 4"},
      {"vehicle extensions stored, moved, deleted",
       "INSERT INTO VehicleExtInfo (VehicleID, KBA1) VALUES (1, 'K1'), (9, NULL), (2, 'K2'); UPDATE "
       "VehicleExtInfo SET VehicleID = 7 WHERE VehicleID = 9; DELETE FROM VehicleExtInfo WHERE VehicleID = "
       "2"},
      {"GAP/GSP inspections stored, changed, moved, deleted",
       "INSERT INTO GAP (VehicleID, GAPDate, Deleted) VALUES (1, '2019-03-01', 0), (2, '2019-04-01', 1), (7, "
       "'2019-05-01', 0); UPDATE GAP SET Deleted = 1, GAPDate = '2018-01-01' WHERE ID = 1; UPDATE GAP SET "
       "VehicleID = 9 WHERE VehicleID = 7; DELETE FROM GAP WHERE ID = 2"},
      {"the dates of inspections without a shown vehicle changed",
       "UPDATE GAP SET GAPDate = '2017-07-07' WHERE VehicleID = 9; UPDATE GAP SET GAPDate = NULL WHERE "
       "VehicleID = 9 AND ID > 3"},
      {"movements booked with their badge rows",
       "INSERT INTO BadgesInventory (BadgeTypeID, Count, Deleted) VALUES (2, -1, 0), (4, 1, 0); INSERT INTO "
       "AUBadge (BIID, BadgeYear) SELECT MAX(ID) - 1, 2012 FROM BadgesInventory; INSERT INTO ParticleBadge "
       "(BIID, Color) SELECT MAX(ID), 4 FROM BadgesInventory"},
      {"the badge row of a movement stored before it",
       "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, Deleted) VALUES (99, 2, 8, 0)"},
      {"movements deleted softly, restored, their counts and kinds changed",
       "UPDATE BadgesInventory SET Deleted = 1 WHERE ID = 1; UPDATE BadgesInventory SET Deleted = 0 WHERE "
       "ID IN (2, 3); UPDATE BadgesInventory SET Count = 3000000000 WHERE ID = 4; UPDATE BadgesInventory SET "
       "BadgeTypeID = 4 WHERE ID = 6; UPDATE BadgesInventory SET Count = Count"},
      {"badge rows moved to other years, colours and movements",
       "UPDATE AUBadge SET BadgeYear = 2013 WHERE BIID = 4; UPDATE AUBadge SET BIID = 10 WHERE BIID = 5; "
       "UPDATE ParticleBadge SET Color = NULL WHERE BIID = 7; UPDATE ParticleBadge SET BIID = 6 WHERE BIID = "
       "8"},
      {"a movement's ID changed", "UPDATE BadgesInventory SET ID = 50 WHERE ID = 1"},
      {"movements and badge rows deleted",
       "DELETE FROM BadgesInventory WHERE ID IN (2, 50); DELETE FROM AUBadge WHERE BIID = 3; DELETE FROM "
       "ParticleBadge WHERE BIID = 99"},
      {"writes rolled back",
       "BEGIN; INSERT INTO AUs (VehicleID, AUDate, Deleted, IncompleteMask) VALUES (1, "
       "'2019-03-01', 0, 0); DELETE FROM VINs; DELETE FROM GAP; ROLLBACK"},
      {"writes undone to a savepoint",
       "SAVEPOINT s; UPDATE AUs SET Deleted = 0; INSERT INTO VINs (id_vehicle, "
       "vin, type) VALUES (2, 'VG2', 1); UPDATE BadgesInventory SET Deleted = 1; DELETE FROM AUBadge; "
       "ROLLBACK "
       "TO s; RELEASE s"},
  };
  for (const TWrite& write : writes) {
    SCOPED_TRACE(write.name);
    ASSERT_GE(db.Exec(write.sql), 0);
    for (const TLookupIndex& table : kept) EXPECT_EQ(StaleRows(table), 0) << table.Name;
  }
  // A statement that fails at its second row takes the first one's counts
  // back with it.
  EXPECT_LT(db.Exec("INSERT INTO AUs (VehicleID, AUDate, Deleted, IncompleteMask, Guideline) VALUES (1, "
                    "'2019-03-01', 0, 0, 5), (1, '2019-03-01', 0, 0, NULL)"),
            0);
  for (const TLookupIndex& table : kept) EXPECT_EQ(StaleRows(table), 0) << table.Name;
  EXPECT_LT(
      db.Exec("INSERT INTO BadgesInventory (BadgeTypeID, Count, Deleted) VALUES (2, 1, 0), (NULL, 1, 0)"), 0);
  for (const TLookupIndex& table : kept) EXPECT_EQ(StaleRows(table), 0) << table.Name;
  EXPECT_EQ(TablesInPlace(db).size(), kept.size() + 2);  // the search tables too
  EXPECT_EQ(db.CheckDatabase(true), TSQL::TCheck::Sound);

  ASSERT_GE(db.Exec(std::string("DROP TRIGGER ") + kept[0].Kept->triggers.back().first +
                    "; UPDATE AUs SET Deleted = 1 - Deleted"),
            0);
  EXPECT_FALSE(TablesInPlace(db).contains(kept[0].Name));
  const std::vector<TLookupIndex> missing = MissingLookupIndexes(db);
  EXPECT_EQ(Names(missing), (std::set<std::string>{kept[0].Name}));
  ASSERT_TRUE(CreateLookupIndexes(db, missing));
  EXPECT_TRUE(TablesInPlace(db).contains(kept[0].Name));
  EXPECT_EQ(StaleRows(kept[0]), 0);

  // One of an earlier shape (the inspections' set of IDs alone, without
  // their dates and its index of the list's order) is made anew too.
  const TLookupIndex& gaps = *std::find_if(
      kept.begin(), kept.end(), [](const TLookupIndex& t) { return t.Name == kGAPWithoutVehicle; });
  ASSERT_GE(db.Exec(std::string("DROP TABLE ") + kGAPWithoutVehicle + "; CREATE TABLE " + kGAPWithoutVehicle +
                    " (ID integer PRIMARY KEY); INSERT INTO " + kGAPWithoutVehicle + " SELECT ID FROM GAP"),
            0);
  EXPECT_FALSE(TablesInPlace(db).contains(kGAPWithoutVehicle));
  EXPECT_EQ(Names(MissingLookupIndexes(db)), (std::set<std::string>{kGAPWithoutVehicle}));
  ASSERT_TRUE(CreateLookupIndexes(db, MissingLookupIndexes(db)));
  EXPECT_TRUE(TablesInPlace(db).contains(kGAPWithoutVehicle));
  EXPECT_EQ(StaleRows(gaps), 0);
}
