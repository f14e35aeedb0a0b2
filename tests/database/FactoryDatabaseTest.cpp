// The factory database as the build wrote it from resources/DB/factory.sql.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "DbTestSupport.h"
#include "Tdbtoolkit_old.h"

namespace {

// Checks a private copy of the factory database through the toolkit. GoogleTest builds a new
// fixture for each test, so rows that one test inserts are not there for the next.
class FactoryDatabaseTest : public ::testing::Test {
 protected:
  // Returns a set, so comparisons do not depend on the order in which the schema lists its
  // objects.
  std::set<std::string> Names(const std::string& type) {
    TDBRowList rows;
    db.Select("SELECT name FROM sqlite_master WHERE type = ?", rows, {type});
    std::set<std::string> names;
    for (auto& row : rows) names.insert(row["name"]);
    return names;
  }
  std::string Value(const std::string& query) {
    TDBRowList rows;
    if (!db.Select(query, rows)) return "<none>";
    return rows[0].begin()->second;
  }

  // Declared before db, so the connection is open when db is made and closes only after db is
  // gone.
  TestProgramFolder folder;
  TDBToolkit db;
};

TEST_F(FactoryDatabaseTest, TheBuildWroteIt) {
  EXPECT_TRUE(std::filesystem::is_regular_file(TestProgramFolder::FactoryDatabasePath()));
  EXPECT_EQ(std::filesystem::path(TestProgramFolder::FactoryDatabasePath()).filename(), "VUMO-Factory.db");
}

TEST_F(FactoryDatabaseTest, HoldsTheFinalSchema) {
  // The comparison is exact: a table added to the schema fails the test just as a missing one
  // does. SQLite itself creates sqlite_sequence when a table uses AUTOINCREMENT.
  const std::set<std::string> tables = {"AUBadge",
                                        "AUs",
                                        "BadgesInventory",
                                        "BadgesReasons",
                                        "BadgesTypes",
                                        "CompanyData",
                                        "Devices",
                                        "GAP",
                                        "GAPBadge",
                                        "GAPRevisionAnswers",
                                        "GAPRevisionQuestions",
                                        "GAPRevisions",
                                        "GlueBadge",
                                        "InspectionBadge",
                                        "Measurements",
                                        "ParticleBadge",
                                        "Persons",
                                        "PersonsRelAUCheckPermissions",
                                        "Propulsion",
                                        "Protocols",
                                        "RevisionAnswers",
                                        "RevisionQuestions",
                                        "Revisions",
                                        "VINTypes",
                                        "VINs",
                                        "Vehicle",
                                        "VehicleExtInfo",
                                        "VehicleGroups",
                                        "VehicleManufacturer",
                                        "VehicleMode",
                                        "VehicleType",
                                        "VUMOConfiguration",
                                        "VUMOUserSettings",
                                        "sqlite_sequence"};
  EXPECT_EQ(Names("table"), tables);
  EXPECT_EQ(Names("view"), std::set<std::string>{"viewVehicleVin"});
  // Only the presence of these is checked, because SQLite also lists automatic indexes of its own
  // for unique and primary keys.
  for (const char* index :
       {"VehicleManufacturer_Index_KBA2", "VehicleMode_Index_KBA1", "VehicleType_Index_KBA2_KBA3",
        "id_vehicle", "AUBadge_BIID", "BadgesInventory_ID_desc", "BadgesInventory_Badgedate_desc"})
    EXPECT_EQ(Names("index").count(index), 1u) << index;
}

TEST_F(FactoryDatabaseTest, ConfigurationRowHasNoEmptyNumber) {
  TDBRowList rows;
  ASSERT_TRUE(db.Select("SELECT * FROM VUMOConfiguration", rows));
  ASSERT_EQ(rows.size(), 1u);
  // A column added to the configuration table has to be counted here too.
  EXPECT_EQ(rows[0].size(), 35u);
  EXPECT_EQ(rows[0]["DBVersion"], "5.8.0.0");
  EXPECT_EQ(rows[0]["LastBackupDate"], "1899-12-30");
  for (const auto& [key, value] : rows[0]) {
    // The three folder settings may be empty; in every other column an empty value fails and is
    // named.
    if (key == "TABFileDir" || key == "BackupDir" || key == "XMLFileDir") continue;
    EXPECT_FALSE(value.empty()) << key;
  }
}

// Rows with fixed IDs, compared as text, so even a count is written as "3". The inner ORDER BY
// gives group_concat its order; the joined list then shows missing, extra and changed IDs at once.
TEST_F(FactoryDatabaseTest, FixedRows) {
  struct Case {
    const char* query;
    const char* value;
  };
  const Case cases[] = {
      {"SELECT Type FROM BadgesTypes WHERE ID = 2", "AU-Nachweissiegel"},
      {"SELECT Type FROM BadgesTypes WHERE ID = 4", "Feinstaub"},
      {"SELECT Type FROM BadgesTypes WHERE ID = 5", "GAP- / GSP-Siegel"},
      {"SELECT Reason FROM BadgesReasons WHERE ID = 7", "Siegel verklebt"},
      {"SELECT Reason FROM BadgesReasons WHERE ID = 12", "Anfangsbestand"},
      {"SELECT Reason FROM BadgesReasons WHERE ID = 13", "Fehleingabe"},
      {"SELECT Name FROM Propulsion WHERE ID = 1", "Flüssiggas"},
      {"SELECT description FROM VINTypes WHERE id = 2", "OBD"},
      {"SELECT COUNT(*) FROM VINTypes", "3"},
      {"SELECT value FROM VUMOUserSettings WHERE setting = 'SEARCH_FIELDS_AUDATAFORM_SGAU'", "48"},
      {"SELECT group_concat(ID) FROM (SELECT ID FROM VehicleGroups ORDER BY ID)", "1,2,3,4,5,6,7,8,100,101"},
      {"SELECT group_concat(ID) FROM (SELECT ID FROM RevisionQuestions ORDER BY ID)",
       "11,12,13,14,15,21,22,31,41,42,43,51"},
      {"SELECT group_concat(ID) FROM (SELECT ID FROM GAPRevisionQuestions ORDER BY ID)",
       "11,12,13,14,15,21,22,31"},
      {"SELECT COUNT(*) FROM Persons", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Value(c.query), c.value) << c.query;
}

TEST_F(FactoryDatabaseTest, DefaultsTheRecordsRelyOn) {
  // Names three columns only, so the others must come from the schema's defaults.
  ASSERT_TRUE(db.Exec("INSERT INTO GlueBadge (BIID, NumberPrefix, BadgeNumber) VALUES (1, 'A-B', 7)"));
  // In SQLite "||" with a NULL gives NULL, so "0/0/0" also proves that none of the three columns
  // was left NULL.
  EXPECT_EQ(Value("SELECT BIAID || '/' || AUID || '/' || ParticleBadgeID FROM GlueBadge"), "0/0/0");

  // A vehicle without VIN rows is missing from the view.
  ASSERT_TRUE(
      db.Exec("INSERT INTO Vehicle (ID, LicensePlate) VALUES (1, 'HH-A 1');"
              "INSERT INTO Vehicle (ID, LicensePlate) VALUES (2, 'HH-B 2');"
              "INSERT INTO VINs (id_vehicle, vin, type) VALUES (1, 'WVW123', 1);"));
  // Both vehicles exist, but only vehicle 1 got a row in VINs, so its ID stands alone.
  EXPECT_EQ(Value("SELECT group_concat(ID) FROM viewVehicleVin"), "1");
  // Vehicle 2 was inserted with an ID and a plate only, so these are defaults. A NULL in any of
  // them would make the whole text NULL instead of "10".
  EXPECT_EQ(Value("SELECT HasNoEmissionCode || HasNoRegistration || EmissionCode FROM Vehicle"
                  " WHERE ID = 2"),
            "10");

  // Numbers written as text are stored as numbers, so "Deleted = 0" finds them.
  ASSERT_TRUE(db.Insert("AUs", {{"Deleted", "0"}, {"IncompleteMask", "33554432"}}));
  // 33554432 is 2 to the power of 25, a single bit, so the mask test comes to 33554432 > 0 for the
  // inserted row. The count of 1 needs both conditions to hold on values passed in as text.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM AUs WHERE (IncompleteMask & 33554432) > 0 AND Deleted = 0"), "1");
}

}  // namespace
