/*
 * Runs the database upgrade, as a whole and one step at a time, on databases in a scratch program
 * folder and compares version, rows, schema, log text and message boxes with fixed values. A
 * fixture first brings the database to the version where a step starts; the test then changes rows
 * or the catalogue file, calls the step, and reads the stored version and a telling query to see
 * whether the step committed or rolled back. Services, handlers, date settings and the logger are
 * process-wide: fixtures and tests reset what they set, and the logger must be stopped before its
 * files are read.
 */
#include "Tvumoupgradesteps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DialogResponder.h"
#include "Encoding.h"
#include "FormatSettings.h"
#include "Qvlogger.h"
#include "Sqlclass.h"
#include "Tvumoconfiguration.h"
#include "UpgradeTestSupport.h"
#include "Vumobadgemigration.h"
#include "Vumocryptofunctions.h"
#include "Vumoinit.h"
#include "Vumoinitsequence.h"
#include "WriteFaultSupport.h"
#include "platform/os/OtherUser.h"

namespace {

namespace fs = std::filesystem;
using qvt::QVVersion;

// Asks the table itself rather than the loaded configuration. Tests read a step's fate from this
// value: the next version after a commit, the version the step started from after a rollback.
std::string StoredVersion() { return QueryText("SELECT DBVersion FROM VUMOConfiguration"); }

// Opens in binary mode, because the tests pass gzip and database files through it and compare them
// byte for byte. A file that cannot be opened gives an empty string, not an error.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class StepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.LoadConfiguration();
    // Step 5.0.1 returns false when no badge migration is installed, so each derived fixture needs
    // this even if its own test is about something else. The services are process-wide, which is
    // why TearDown clears them again.
    InstallRecordUpgradeServices();
  }
  void TearDown() override { SetUpgradeRecordServices({}); }

  std::string DBFolder() const { return folder.Dir() + "/DB"; }
  // Takes a whole script of several statements. ASSERT_TRUE leaves only this helper, not the
  // calling test: after a refused statement the test is marked as failed but still runs its
  // remaining lines.
  void Exec(const std::string& sql) { ASSERT_TRUE(TDBToolkit().Exec(sql)) << sql; }

  TestProgramFolder folder;
  // Must stay declared after folder: members are built in the order of declaration, and this
  // initializer already calls folder.Dir().
  TestRegistry registry{folder.Dir()};
  TDialogResponder responder;
};

// The whole way ------------------------------------------------------------------

class FullUpgradeTest : public StepTest {
 protected:
  void SetUp() override {
    StepTest::SetUp();
    // The 4.9.0 database takes the place of the one the base SetUp loaded. The catalogue has to
    // lie in the DB folder before the upgrade runs, since step 5.0.1 reads it from there and fails
    // without it.
    UseVersion490Database(folder);
    WriteVehicleCatalogue(DBFolder(), SmallVehicleCatalogue());
  }
};

TEST_F(FullUpgradeTest, ReachesExactlyTheFactorySchema) {
  TVUMOUpdater updater;
  // Run returns the number of steps that succeeded. From 4.9.0 to 5.8.0 there are 18, so a step
  // added to or taken from the table changes this number, here and in the tests below that count
  // steps.
  EXPECT_EQ(updater.Run(), 18);
  EXPECT_TRUE(updater.success);
  EXPECT_EQ(StoredVersion(), "5.8.0.0");
  EXPECT_TRUE(responder.Boxes().empty());  // complete control number: no question

  const std::vector<std::string> upgraded = NormalisedSchema("main");
  std::vector<std::string> fresh;
  std::string factoryTemp;
  // Inside the callback the queries go to the factory database, and afterwards to the upgraded one
  // again. That is why the results leave through captured variables and the comparison is made
  // outside.
  WithConnectionOn(TestProgramFolder::FactoryDatabasePath(), [&] {
    fresh = NormalisedSchema("main");
    factoryTemp = QueryText("SELECT count(*) FROM sqlite_master WHERE name = 'VUMOConfiguration_TEMP'");
  });
  // Two empty lists would compare as equal, so a schema that could not be read must stop the test
  // here.
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(upgraded, fresh);
  // Only the upgraded database keeps the configuration of before 5.4.0.
  EXPECT_EQ(QueryText("SELECT DBVersion FROM VUMOConfiguration_TEMP"), "5.4.0.0");
  // Together with the line above, this pins the one wanted difference between the databases: step
  // 5.4.0 keeps the old configuration as VUMOConfiguration_TEMP, a table the factory database does
  // not have.
  EXPECT_EQ(factoryTemp, "0");
}

// Checks the data after all steps have run, where one step's result may have been changed again by
// a later one; the step cases below check each change by itself. Each row packs several columns
// into one text. In SQLite a NULL in a || chain makes the whole chain NULL, and group_concat
// leaves such a row out, so a column that a step failed to fill shows up as a mismatch.
TEST_F(FullUpgradeTest, RowsArriveWhereTheStepsPutThem) {
  TVUMOUpdater updater;
  ASSERT_EQ(updater.Run(), 18);
  struct Expect {
    const char* what;
    const char* sql;
    const char* value;
  };
  // Has to be a named variable that outlives the table: the row for the XML folder keeps just the
  // pointer from c_str().
  const std::string zqxml = folder.Dir() + "/ZQXML";
  // The result masks read as sums of bits: 139264 is 131072 + 8192, bits 17 and 13; 16640 is 16384
  // + 256, bits 14 and 8; 264 is 256 + 8, bits 8 and 3. Queries whose row order matters sort in an
  // inner SELECT, because group_concat takes the rows in the order they reach it.
  const Expect expected[] = {
      {"configuration kept",
       "SELECT TABFileDir || ',' || BackupDir || ',' || AutoBackupInterval FROM VUMOConfiguration",
       "/alt/ZQTAB,/alt/Backups,7"},
      {"motorcycle warning under the AU badge names",
       "SELECT WarnAUBadgeInventory || ',' || WarnAUBadgeInventoryValue FROM VUMOConfiguration", "1,12"},
      {"new configuration values",
       "SELECT WarnInspectionBadgeInventory || ',' || WarnGAPBadgeInventory || ',' || "
       "WarnGAPBadgeInventoryValue "
       "|| ',' || AUImport || ',' || AlwaysAssignAUBadge || ',' || ignoreDuplicatedAUImport || ',' || "
       "GAPActivated "
       "FROM VUMOConfiguration",
       "0,1,15,1,0,0,0"},
      {"XML folder", "SELECT XMLFileDir FROM VUMOConfiguration", zqxml.c_str()},
      {"result masks", "SELECT group_concat(ID || ':' || AUResultBitMask || ':' || AUResult, ' ') FROM AUs",
       "1:139264:1 2:256:1 3:16640:1 4:264:2 5:0:1 6:0:1"},
      {"AU columns",
       "SELECT group_concat(Guideline || UsingErsatzverfahren || IncompleteSurvey, ' ') FROM AUs",
       "400 400 400 400 400 400"},
      {"VIN rows, none for the vehicle without VIN",
       "SELECT group_concat(id_vehicle || ':' || vin || ':' || type, ' ') FROM (SELECT * FROM VINs ORDER BY "
       "id)",
       "1:WVWZZZ1JZXW000001:0 2:WDB12345678901234:0 4:ZFA00000000000004:0"},
      {"view", "SELECT group_concat(ID, ',') FROM viewVehicleVin", "1,2,4"},
      {"vehicle columns",
       "SELECT group_concat(ID || ':' || EmissionCode || ':' || HasNoEmissionCode || HasNoRegistration, ' ') "
       "FROM Vehicle",
       "1::10 2::10 3::10 4::10"},
      {"inspection badges left: receipt, before 2010, deleted AU",
       "SELECT group_concat(ID || ':' || AUID || ':' || BadgeYear, ' ') FROM InspectionBadge",
       "1:0:2009 2:1:2011 5:5:2013"},
      {"their bookings",
       "SELECT group_concat(ID, ',') FROM (SELECT ID FROM BadgesInventory WHERE BadgeTypeID = 1 ORDER BY ID)",
       "1,2,5"},
      {"AU badges: receipt, the existing one, the migrated one",
       "SELECT group_concat(a.AUID || ':' || a.BadgeYear || ':' || b.BadgeDate || ':' || b.Count || ':' || "
       "b.BadgeReasonID, ' ') FROM (SELECT * FROM AUBadge ORDER BY ID) a JOIN BadgesInventory b ON b.ID = "
       "a.BIID",
       "0:2010:2010-01-05:50:11 3:2012:2012-05-02:-1:7 2:2011:2011-03-04:-1:7"},
      {"particulate badge keeps its id", "SELECT ID || ':' || BIID || ':' || Color FROM ParticleBadge",
       "5:8:4"},
      {"reasons", "SELECT group_concat(ID, ',') FROM BadgesReasons", "1,2,3,4,5,6,7,11,12,13"},
      {"badge types", "SELECT Type FROM BadgesTypes WHERE ID = 5", "GAP- / GSP-Siegel"},
      {"VIN types", "SELECT group_concat(id || ':' || description, ' ') FROM VINTypes",
       "0:Undefined 1:Hand 2:OBD"},
      {"person", "SELECT Lastname || ',' || GAPAssignedPerson FROM Persons", "Mustermann,0"},
      {"company", "SELECT Street || ',' || AUControlNumber || ',' || GAPorGSP FROM CompanyData",
       "Hauptstraße 1,AB-1-23-4567-89,0"},
      {"propulsion", "SELECT Name FROM Propulsion WHERE ID = 1", "Flüssiggas"},
      {"user settings", "SELECT count(*) FROM VUMOUserSettings", "3"},
      {"GAP audit questions", "SELECT count(*) FROM GAPRevisionQuestions", "8"},
      {"audits kept", "SELECT Comment FROM RevisionAnswers", "in Ordnung"},
      {"catalogue",
       "SELECT count(*) || ',' || (SELECT count(*) FROM VehicleMode) || ',' || "
       "(SELECT count(*) FROM VehicleType) FROM VehicleManufacturer",
       "3,2,2"},
      {"Windows-1252 line read", "SELECT KBA1 FROM VehicleMode WHERE ID = 2", "LÄ"},
  };
  for (const Expect& e : expected) EXPECT_EQ(QueryText(e.sql), e.value) << e.what;

  // The stored names read back under the installation's key.
  EXPECT_EQ(DecryptCatalogText(QueryText("SELECT Manufacturer FROM VehicleManufacturer WHERE KBA2 = '0588'"),
                               GetCatalogKey()),
            "VOLKSWAGEN");
}

// Goes through InitConfiguration, the program's own start, instead of calling the updater. It does
// not use StepTest, whose SetUp would already load the configuration and install the services, the
// two things the start has to do by itself here.
TEST(StartUpUpgrade, StartOnA490DatabaseBacksUpAndUpgradesWithTheBadgeMigration) {
  TestProgramFolder folder;
  TestRegistry registry(folder.Dir());
  TDialogResponder responder;
  UseVersion490Database(folder);
  ConfigInitialized = false;  // the start loads it itself
  WriteVehicleCatalogue(folder.Dir() + "/DB", SmallVehicleCatalogue());
  SetUpgradeRecordServices({});  // the start installs them

  EXPECT_EQ(InitConfiguration(), kDBVersionCurrent);
  // The backup carries the version the database had before the upgrade, 4.9, shortened to two
  // parts.
  EXPECT_TRUE(fs::is_regular_file(folder.Dir() + "/Backups/VUMO_PreUpgrade_4.9.db"));
  EXPECT_EQ(GetConfigValue("DBVersion"), "5.8.0.0");
  // AU 2 has its new badge only if the migration ran, so this also proves that the start installed
  // the record services after they were cleared above.
  EXPECT_EQ(QueryText("SELECT count(*) FROM AUBadge WHERE AUID = 2"), "1");
  EXPECT_TRUE(responder.Boxes().empty());
  // The services and ProgramVersion would outlive this test; both go back to their empty state so
  // that a later test does not start with them.
  SetUpgradeRecordServices({});
  ProgramVersion = QVVersion();
}

// The catalogue the build lays out holds no statement: an old database is
// upgraded all the way, with empty catalogue tables, and no key is asked for.
TEST(StartUpUpgrade, StartOnA490DatabaseWithTheCatalogueOfTheBuild) {
  TestProgramFolder folder;
  TDialogResponder responder;
  UseVersion490Database(folder);
  ConfigInitialized = false;
  SetUpgradeRecordServices({});
  // Nothing in this test writes a catalogue, so it depends on the file laid out with the program
  // folder. Without that file step 5.0.1 would fail for another reason than the one tested.
  ASSERT_TRUE(fs::is_regular_file(folder.Dir() + "/DB/VUMO-Vehicledata.gz"));

  EXPECT_EQ(InitConfiguration(), kDBVersionCurrent);
  EXPECT_EQ(GetConfigValue("DBVersion"), "5.8.0.0");
  EXPECT_EQ(QueryText("SELECT (SELECT count(*) FROM VehicleManufacturer) || ',' || (SELECT count(*) FROM "
                      "VehicleMode) || ',' || (SELECT count(*) FROM VehicleType)"),
            "0,0,0");
  EXPECT_TRUE(responder.Boxes().empty());
  SetUpgradeRecordServices({});
  ProgramVersion = QVVersion();
}

// One step at a time, on small cases ----------------------------------------------

struct StepCase {
  // Becomes part of the test's name, so it must be unique and may hold only letters, digits and
  // underscores, as GoogleTest demands.
  const char* name;
  // Where the case starts: the fixture brought up to this version, or, when
  // empty, the factory database with DBVersion set to the step's version.
  std::optional<QVVersion> fixtureAt;
  // The version that must be stored when the step begins; with fixtureAt set, both name the same
  // version. The factory database already has the final schema, so a step that adds columns or
  // tables needs the fixture. V5_5_2_ColumnsPresentRollsBack uses this the other way round: on the
  // factory database the columns are already there and the step has to fail.
  QVVersion from;
  bool (*step)();
  // Never null, as the test looks at its first character: an empty text means there is nothing to
  // run. In the failing cases it also plants the obstacle, such as an index whose name the step
  // needs or a date that cannot be read.
  const char* setup;  // statements run before the step
  // False means the step rolled back. The check then has to show the old data, and versionAfter
  // equals the starting version.
  bool result;
  const char* check;  // one value that shows the data change
  const char* expected;
  const char* versionAfter;
};

class StepCaseTest : public StepTest, public ::testing::WithParamInterface<StepCase> {};

// Every case takes the same way: reach the starting version, run the setup, call the step, then
// compare the result, the transaction state, one value and the version. A new step needs a new row
// in the table below, not a new test, as long as one query can show its effect.
TEST_P(StepCaseTest, ChangesItsData) {
  const StepCase& c = GetParam();
  if (c.fixtureAt) {
    UseVersion490Database(folder);
    // Bringing the fixture past 5.0.1 runs the catalogue step as well, so the file must be written
    // before UpgradeFixtureTo. The cases that use the fixture start at 5.2.1 or later.
    WriteVehicleCatalogue(DBFolder(), SmallVehicleCatalogue());
    ASSERT_TRUE(UpgradeFixtureTo(*c.fixtureAt));
  } else {
    ASSERT_TRUE(SetConfigValue("DBVersion", c.from.ToString().StdStr()));
  }
  // Guards both ways of starting: if the fixture had stopped early, the step would run on the
  // wrong schema and its result would mean nothing.
  ASSERT_EQ(StoredVersion(), c.from.ToString().StdStr());
  if (*c.setup) Exec(c.setup);
  EXPECT_EQ(c.step(), c.result);
  // Holds after success and failure alike. A transaction left open would take the statements of
  // the next step into it, and a later rollback would undo both.
  EXPECT_FALSE(DBInTransaction());
  // Example from V5_1_1: bit 13 is 8192. An AU of group 2 dated 2010-01-01 goes from 8193 to 1,
  // while one dated 2009-12-31 keeps 8192, as do the AUs of groups 3 and 4. Example from V5_5_0:
  // 8192 becomes 139264, which is 8192 + 131072, for groups 2, 4 and 5; group 3 keeps 8192, and a
  // mask without bit 13 stays 1.
  EXPECT_EQ(QueryText(c.check), c.expected);
  EXPECT_EQ(StoredVersion(), c.versionAfter);
}

const char* const kNoReasons = "DELETE FROM BadgesReasons WHERE ID IN (12, 13);";
const char* const kVehicles =
    "INSERT INTO Vehicle (ID, LicensePlate, VehicleGroupID) VALUES (1, 'A', 2), (2, 'B', 3), (3, 'C', 4), "
    "(4, 'D', 5);";

// Rows sit in step order, and a failing row often follows the good one of its step. V5_0_0 takes
// the badge year from PlateUntil: 2010 becomes 2013 for AU 1, but a badge without an AU and one
// whose PlateUntil is NULL keep 2009 and 2011. V5_2_0_UnreadableDateFails leaves both years at 0,
// although the first booking's date is readable: the step stores all years or none. V5_3_1 moves
// the date of booking 1 from 2014-01-01 to its GAP's 2014-02-03 and leaves booking 3, which has
// another badge type, alone.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepCaseTest,
    ::testing::Values(
        StepCase{"V4_9_0_VersionOnly",
                 {},
                 DBVersion_4_9_0,
                 UpgradeFrom_4_9_0,
                 "",
                 true,
                 "SELECT count(*) FROM AUs",
                 "0",
                 "5.0.0.0"},
        StepCase{
            "V5_0_0_BadgeYearOfThePlate",
            {},
            DBVersion_5_0_0,
            UpgradeFrom_5_0_0,
            "DELETE FROM BadgesReasons WHERE ID IN (12, 13);"
            "INSERT INTO AUs (ID, PlateUntil) VALUES (1, '2013-06-30'), (2, NULL);"
            "INSERT INTO InspectionBadge VALUES (1, 1, 1, 2010), (2, 2, 0, 2009), (3, 3, 2, 2011);",
            true,
            "SELECT group_concat(ID || ':' || BadgeYear, ' ') || ' ' || (SELECT group_concat(Reason, ',') "
            "FROM BadgesReasons WHERE ID > 11) FROM InspectionBadge",
            "1:2013 2:2009 3:2011 Anfangsbestand,Fehleingabe",
            "5.0.1.0"},
        // The badge years do not decide the step: refused, they stay as they were.
        StepCase{
            "V5_0_0_BadgeYearsRefusedTheStepGoesOn",
            {},
            DBVersion_5_0_0,
            UpgradeFrom_5_0_0,
            "DELETE FROM BadgesReasons WHERE ID IN (12, 13);"
            "INSERT INTO AUs (ID, PlateUntil) VALUES (1, '2013-06-30');"
            "INSERT INTO InspectionBadge VALUES (1, 1, 1, 2010);"
            "CREATE TRIGGER refuse BEFORE UPDATE ON InspectionBadge BEGIN SELECT RAISE(ABORT, 'x'); END;",
            true,
            "SELECT BadgeYear || ',' || (SELECT count(*) FROM BadgesReasons WHERE ID IN (12, 13)) FROM "
            "InspectionBadge",
            "2010,2",
            "5.0.1.0"},
        StepCase{"V5_0_0_ReasonTakenRollsBack",
                 {},
                 DBVersion_5_0_0,
                 UpgradeFrom_5_0_0,
                 "DELETE FROM BadgesReasons WHERE ID = 13;"
                 "INSERT INTO AUs (ID, PlateUntil) VALUES (1, '2013-06-30');"
                 "INSERT INTO InspectionBadge VALUES (1, 1, 1, 2010);",
                 false,
                 "SELECT BadgeYear || ',' || (SELECT count(*) FROM BadgesReasons WHERE ID = 13) FROM "
                 "InspectionBadge",
                 "2010,0",
                 "5.0.0.0"},
        StepCase{"V5_1_1_Bit13From2010BelowGroup3",
                 {},
                 DBVersion_5_1_1,
                 UpgradeFrom_5_1_1,
                 "INSERT INTO Vehicle (ID, LicensePlate, VehicleGroupID) VALUES (1, 'A', 2), (2, 'B', 3), "
                 "(3, 'C', 4);"
                 "INSERT INTO AUs (ID, VehicleID, AUDate, AUResultBitMask) VALUES (1, 1, '2010-01-01', 8193),"
                 " (2, 2, '2011-01-01', 8192), (3, 1, '2009-12-31', 8192), (4, 3, '2011-01-01', 8192);",
                 true,
                 "SELECT group_concat(AUResultBitMask, ',') FROM AUs",
                 "1,8192,8192,8192",
                 "5.1.2.0"},
        StepCase{
            "V5_1_2_Groups4And5AndRepairResult",
            {},
            DBVersion_5_1_2,
            UpgradeFrom_5_1_2,
            "INSERT INTO Vehicle (ID, LicensePlate, VehicleGroupID) VALUES (1, 'A', 2), (2, 'B', 3), (3, "
            "'C', 4),"
            " (4, 'D', 5);"
            "INSERT INTO AUs (ID, VehicleID, AUDate, AUResult, AUResultBitMask) VALUES"
            " (1, 3, '2011-01-01', 1, 8192), (2, 4, '2011-01-01', 1, 8192), (3, 2, '2011-01-01', 1, 8192),"
            " (4, 2, '2011-01-01', 2, 16640), (5, 2, '2011-01-01', 2, 264),"
            " (6, 2, '2011-01-01', 2, 1081600), (7, 2, '2011-01-01', 2, 0);",
            true,
            "SELECT group_concat(AUResult || ':' || AUResultBitMask, ',') FROM AUs",
            "1:0,1:0,1:8192,1:16640,2:264,1:1081600,2:0",
            "5.2.0.0"},
        StepCase{"V5_2_0_YearOfTheBooking",
                 {},
                 DBVersion_5_2_0,
                 UpgradeFrom_5_2_0,
                 "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, Deleted) VALUES"
                 " (1, 2, -1, '2013-05-02', 0), (2, 2, -1, '2013-01-01', 0), (3, 2, -1, '2013-01-01', 1),"
                 " (4, 2, -1, '2009-12-31', 0), (5, 2, -1, '2014-02-02', 0), (6, 1, -1, '2014-02-02', 0);"
                 "INSERT INTO AUBadge (ID, BIID, AUID, BadgeYear) VALUES (1, 1, 10, 0), (2, 2, 11, 2012),"
                 " (3, 3, 12, 0), (4, 4, 13, 0), (5, 5, 14, 2010), (6, 6, 15, 0);",
                 true,
                 "SELECT group_concat(BadgeYear, ',') FROM (SELECT BadgeYear FROM AUBadge ORDER BY ID)",
                 "2013,2012,0,0,2014,0",
                 "5.2.1.0"},
        StepCase{"V5_2_0_NothingToDo",
                 {},
                 DBVersion_5_2_0,
                 UpgradeFrom_5_2_0,
                 "",
                 true,
                 "SELECT count(*) FROM AUBadge",
                 "0",
                 "5.2.1.0"},
        StepCase{"V5_2_0_UnreadableDateFails",
                 {},
                 DBVersion_5_2_0,
                 UpgradeFrom_5_2_0,
                 "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, Deleted) VALUES"
                 " (1, 2, -1, '2013-05-02', 0), (2, 2, -1, '2013-13-45', 0);"
                 "INSERT INTO AUBadge (ID, BIID, AUID, BadgeYear) VALUES (1, 1, 10, 0), (2, 2, 11, 0);",
                 false,
                 "SELECT group_concat(BadgeYear, ',') FROM (SELECT BadgeYear FROM AUBadge ORDER BY ID)",
                 "0,0",
                 "5.2.0.0"},
        StepCase{"V5_2_1_VehiclesWithVINRows", DBVersion_5_2_1, DBVersion_5_2_1, UpgradeFrom_5_2_1, "", true,
                 "SELECT group_concat(id_vehicle || ':' || type, ',') || ' ' || (SELECT count(*) FROM "
                 "viewVehicleVin)"
                 " || ' ' || (SELECT group_concat(BadgeReasonID, ',') FROM (SELECT BadgeReasonID FROM "
                 "BadgesInventory WHERE BadgeTypeID = 2 ORDER BY ID))"
                 " FROM (SELECT * FROM VINs ORDER BY id)",
                 "1:0,2:0,4:0 3 11,7,7", "5.3.0.0"},
        StepCase{"V5_2_1_FailureKeepsTheOldVehicleTable", DBVersion_5_2_1, DBVersion_5_2_1, UpgradeFrom_5_2_1,
                 "CREATE TABLE Protocols (x);", false,
                 "SELECT count(*) FROM pragma_table_info('Vehicle') WHERE name = 'VIN'", "1", "5.2.1.0"},
        StepCase{
            "V5_3_0_GuidelineAndRegistration",
            {},
            DBVersion_5_3_0,
            UpgradeFrom_5_3_0,
            "INSERT INTO Vehicle (ID, LicensePlate, HasNoRegistration) VALUES (1, 'B-X 1', 1), (2, '', 1),"
            " (3, 'C', 0);"
            "INSERT INTO AUs (ID, Guideline) VALUES (1, -1), (2, 5);",
            true,
            "SELECT group_concat(HasNoRegistration, ',') || ' ' || (SELECT group_concat(Guideline, ',') FROM "
            "AUs)"
            " FROM Vehicle",
            "0,0,0 4,5",
            "5.3.1.0"},
        StepCase{
            "V5_3_1_SealDatesAndVINTypes",
            {},
            DBVersion_5_3_1,
            UpgradeFrom_5_3_1,
            "DELETE FROM VINTypes;"
            "INSERT INTO VINTypes VALUES (0, 'Undefined'), (1, 'Hand'), (2, 'Hand-Fahrzeugschein'), (3, "
            "'OBD'),"
            " (4, 'OBD-Fahrzeugschein');"
            "INSERT INTO VINs (id_vehicle, vin, type) VALUES (1, 'A', 0), (1, 'B', 1), (1, 'C', 2), (1, 'D', "
            "3),"
            " (1, 'E', 4);"
            "INSERT INTO GAP (ID, GAPDate) VALUES (1, '2014-02-03'), (2, '2014-05-05');"
            "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate) VALUES (1, 5, -1, '2014-01-01'),"
            " (2, 5, -1, '2014-05-05'), (3, 2, -1, '2014-01-01');"
            "INSERT INTO GAPBadge (ID, BIID, GAPID) VALUES (1, 1, 1), (2, 2, 2), (3, 3, 1);",
            true,
            "SELECT group_concat(type, ',') || ' ' || (SELECT group_concat(id || description, ',') FROM "
            "(SELECT * FROM VINTypes ORDER BY id))"
            " || ' ' || (SELECT group_concat(BadgeDate, ',') FROM (SELECT BadgeDate FROM BadgesInventory "
            "ORDER BY ID))"
            " FROM (SELECT * FROM VINs ORDER BY id)",
            "0,1,1,3,2 0Undefined,1Hand,2OBD 2014-02-03,2014-05-05,2014-01-01",
            "5.4.0.0"},
        StepCase{
            "V5_4_0_ConfigurationRebuilt", DBVersion_5_4_0, DBVersion_5_4_0, UpgradeFrom_5_4_0, "", true,
            "SELECT (SELECT DBVersion || WarnAUBadgeInventoryValue FROM VUMOConfiguration_TEMP) || ' ' ||"
            " WarnAUBadgeInventoryValue || ignoreDuplicatedAUImport || ' ' || (SELECT group_concat("
            "IncompleteSurvey, '') FROM AUs) FROM VUMOConfiguration",
            "5.4.0.012 120 000000", "5.5.0.0"},
        StepCase{"V5_4_0_FailureLeavesTheTableInPlace", DBVersion_5_4_0, DBVersion_5_4_0, UpgradeFrom_5_4_0,
                 "ALTER TABLE AUs ADD COLUMN IncompleteSurvey integer;", false,
                 "SELECT count(*) FROM sqlite_master WHERE name = 'VUMOConfiguration_TEMP'", "0", "5.4.0.0"},
        StepCase{
            "V5_5_0_Bit17ForGroups245",
            {},
            DBVersion_5_5_0,
            UpgradeFrom_5_5_0,
            "INSERT INTO Vehicle (ID, LicensePlate, VehicleGroupID) VALUES (1, 'A', 2), (2, 'B', 3), (3, "
            "'C', 4),"
            " (4, 'D', 5);"
            "INSERT INTO AUs (ID, VehicleID, AUResultBitMask) VALUES (1, 2, 8192), (2, 3, 8192), (3, 1, 1),"
            " (4, 4, 8193), (5, 1, 8192);",
            true,
            "SELECT group_concat(AUResultBitMask, ',') FROM AUs",
            "8192,139264,1,139265,139264",
            "5.5.1.0"},
        StepCase{"V5_5_1_VersionOnly",
                 {},
                 DBVersion_5_5_1,
                 UpgradeFrom_5_5_1,
                 "",
                 true,
                 "SELECT count(*) FROM AUs",
                 "0",
                 "5.5.2.0"},
        StepCase{"V5_5_2_GAPTexts", DBVersion_5_5_2, DBVersion_5_5_2, UpgradeFrom_5_5_2,
                 "INSERT INTO GAP (ID) VALUES (1);", true,
                 "SELECT '[' || VehicleManufacturerText || VehicleTypeText || ']' FROM GAP", "[]", "5.6.0.0"},
        StepCase{"V5_5_2_ColumnsPresentRollsBack",
                 {},
                 DBVersion_5_5_2,
                 UpgradeFrom_5_5_2,
                 "",
                 false,
                 "SELECT count(*) FROM GAP",
                 "0",
                 "5.5.2.0"},
        StepCase{
            "V5_6_0_Indexes", DBVersion_5_6_0, DBVersion_5_6_0, UpgradeFrom_5_6_0, "", true,
            "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE name IN ("
            "'AUBadge_BIID', 'BadgesInventory_ID_desc', 'BadgesInventory_Badgedate_desc') ORDER BY name)",
            "AUBadge_BIID,BadgesInventory_Badgedate_desc,BadgesInventory_ID_desc", "5.6.1.0"},
        StepCase{"V5_6_0_IndexPresentRollsBack", DBVersion_5_6_0, DBVersion_5_6_0, UpgradeFrom_5_6_0,
                 "CREATE INDEX BadgesInventory_ID_desc ON BadgesInventory (ID);", false,
                 "SELECT count(*) FROM sqlite_master WHERE name = 'AUBadge_BIID'", "0", "5.6.0.0"},
        StepCase{"V5_7_0_VersionOnly",
                 {},
                 DBVersion_5_7_0,
                 UpgradeFrom_5_7_0,
                 "",
                 true,
                 "SELECT count(*) FROM AUs",
                 "0",
                 "5.8.0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed step has to leave a database on which the same step can succeed later. The second call
// therefore runs without rebuilding the fixture: what the first attempt left behind is what it
// starts from.
TEST_F(StepTest, FailedRenameStepRunsAgainOnceTheCauseIsGone) {
  UseVersion490Database(folder);
  WriteVehicleCatalogue(DBFolder(), SmallVehicleCatalogue());
  ASSERT_TRUE(UpgradeFixtureTo(DBVersion_5_4_0));
  // Occupies the name that step 5.4.0 gives to the old configuration table, so the rename is
  // refused.
  Exec("CREATE TABLE VUMOConfiguration_TEMP (x);");
  EXPECT_FALSE(UpgradeFrom_5_4_0());
  EXPECT_EQ(StoredVersion(), "5.4.0.0");
  Exec("DROP TABLE VUMOConfiguration_TEMP;");
  EXPECT_TRUE(UpgradeFrom_5_4_0());
  EXPECT_EQ(StoredVersion(), "5.5.0.0");
}

// Step 5.2.0 reads stored dates such as 2013-05-02 while the process-wide settings describe
// month/day/year with slashes. It has to read them all the same and leave the settings as they
// were, both when it succeeds and when it fails.
TEST_F(StepTest, YearStepPutsBackTheDateSettingsItFound) {
  FormatSettings.DateSeparator = '/';
  FormatSettings.ShortDateFormat = "mm/dd/yyyy";
  ASSERT_TRUE(SetConfigValue("DBVersion", "5.2.0.0"));
  Exec(
      "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, Deleted) VALUES (1, 2, -1, "
      "'2013-05-02', 0);"
      "INSERT INTO AUBadge (ID, BIID, AUID, BadgeYear) VALUES (1, 1, 10, 0);");
  EXPECT_TRUE(UpgradeFrom_5_2_0());
  EXPECT_EQ(FormatSettings.DateSeparator, '/');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "mm/dd/yyyy");

  // Second pass, now through the failing exit. The version goes back so that the step applies
  // again, the year returns to 0 so that there is work to do, and the month and day 99 make the
  // date unreadable.
  ASSERT_TRUE(SetConfigValue("DBVersion", "5.2.0.0"));
  Exec("UPDATE AUBadge SET BadgeYear = 0; UPDATE BadgesInventory SET BadgeDate = '2013-99-99';");
  EXPECT_FALSE(UpgradeFrom_5_2_0());
  EXPECT_EQ(FormatSettings.DateSeparator, '/');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "mm/dd/yyyy");
  // The settings belong to the process, so later tests would otherwise read dates with the slashes
  // set here.
  FormatSettings = TFormatSettings();
}

// The vehicle catalogue of step 5.0.1 ------------------------------------------------

class CatalogueTest : public StepTest {
 protected:
  void SetUp() override {
    StepTest::SetUp();
    UseVersion490Database(folder);
    // Stops just before the catalogue step and writes no catalogue, so the file laid out with the
    // program folder is still in place. Tests write their own file, or remove this one, before
    // they call UpgradeFrom_5_0_1.
    ASSERT_TRUE(UpgradeFixtureTo(DBVersion_5_0_1));
  }
  // More AUs of the 4.9.0 fixture, each with its inspection badge and its
  // car, one of them (AU 9) dated with no date.
  void AddAUsWithOneUnreadableDate() {
    // AU 7 gets the date 2011-04-01 and AU 12 gets 2016-04-06; AU 9 gets 2011-31-12, whose month
    // is 31. Bookings and badges take the AU number with a 0 appended, 70 to 120, which keeps them
    // clear of the fixture's low ids. The VALUES without column names fit the tables only as they
    // are at 5.0.1, so this has to run before the step.
    for (int au = 7; au <= 12; ++au) {
      const std::string n = std::to_string(au);
      const std::string date =
          au == 9 ? "2011-31-12" : "201" + std::to_string(au - 6) + "-04-0" + std::to_string(au - 6);
      Exec("INSERT INTO Vehicle VALUES (" + n + ", 'HB-XY " + n +
           "', '0603', 'ABC', NULL, 2, '2005-04-01');"
           "INSERT INTO AUs (ID, VehicleID, AUDate, PlateAssigned, PlateUntil) VALUES (" +
           n + ", " + n + ", '" + date +
           "', 1, '2015-04-30');"
           "INSERT INTO BadgesInventory VALUES (" +
           n + "0, 1, -1, '', '" + date +
           "', 6, 0);"
           "INSERT INTO InspectionBadge VALUES (" +
           n + "0, " + n + "0, " + n + ", 2013);");
    }
  }
  // The text of the log files the step wrote into the program folder.
  std::string LogText() const {
    // Joins all log files in whatever order the directory yields them, so callers may search the
    // text but not rely on its order. The logger queues its entries: without a Stop beforehand the
    // newest lines can be absent. The bytes are Windows-1252, not UTF-8.
    std::string log;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Dir()))
      if (entry.path().extension() == ".QVLog") {
        std::ifstream in(entry.path(), std::ios::binary);
        log += std::string((std::istreambuf_iterator<char>(in)), {});
      }
    return log;
  }
  // Nothing of the step stays: old tables, old version.
  void ExpectUntouched() {
    EXPECT_EQ(StoredVersion(), "5.0.1.0");
    // These four tables are created by step 5.0.1, so finding one of them would mean that part of
    // the step was kept.
    EXPECT_EQ(QueryText("SELECT count(*) FROM sqlite_master WHERE name IN ('AUBadge', 'VehicleManufacturer',"
                        " 'GAP', 'VUMOUserSettings')"),
              "0");
    // The column goes by another name in the upgraded configuration, so the query yields the old
    // 12 only while the old table is in place.
    EXPECT_EQ(QueryText("SELECT WarnMotorCycleBadgeInventoryValue FROM VUMOConfiguration"), "12");
    // The 4.9.0 fixture holds five inspection badges, so this count fits only tests that have not
    // called AddAUsWithOneUnreadableDate.
    EXPECT_EQ(QueryText("SELECT count(*) FROM InspectionBadge"), "5");
    EXPECT_FALSE(DBInTransaction());
  }
};

TEST_F(CatalogueTest, ABadLineRollsTheWholeStepBack) {
  std::vector<std::string> lines = SmallVehicleCatalogue();
  // Placed fourth, behind lines that can be loaded, so the rollback has new tables and rows to
  // undo. The column Nonsense does not exist.
  lines.insert(lines.begin() + 3, "INSERT INTO VehicleManufacturer (KBA2, Nonsense) VALUES ('1', '2');");
  WriteVehicleCatalogue(DBFolder(), lines);
  EXPECT_FALSE(UpgradeFrom_5_0_1());
  ExpectUntouched();
}

// The catalogue file lies in a folder the whole group writes: a line may
// only fill the catalogue tables. Whatever else a line tries fails the step
// before it runs, with the line in the log, and leaves the database as it
// was and every file outside the database alone.
TEST_F(CatalogueTest, ALineThatDoesMoreThanFillTheCatalogueFailsTheStep) {
  const std::string outside = folder.Dir() + "/home";
  const std::string loot = outside + "/loot.sqlite";
  struct Case {
    const char* name;
    std::string line;
  };
  // An allowed kind of statement is not enough: one row inserts into a table outside the
  // catalogue, one reads from such a table, and one calls load_extension among its values. COMMIT
  // matters most for the rollback: if it ran, it would end the step's transaction and make
  // everything up to that line permanent.
  const Case cases[] = {
      {"attach", "ATTACH DATABASE '" + loot + "' AS loot;"},
      {"attach and copy",
       "ATTACH DATABASE '" + loot + "' AS loot; CREATE TABLE loot.persons AS SELECT * FROM Persons;"},
      {"pragma", "PRAGMA writable_schema = 1;"},
      {"trigger", "CREATE TRIGGER wipe AFTER INSERT ON VehicleType BEGIN DELETE FROM AUs; END;"},
      {"drop table", "DROP TABLE AUs;"},
      {"load_extension", "SELECT load_extension('" + outside + "/evil.so');"},
      {"load_extension in an insert", "INSERT INTO VehicleType (KBA2, KBA3, Type) VALUES (load_extension('" +
                                          outside + "/evil.so'), 'A', 'B');"},
      // The same words as a statement of the step's own script, compiled before.
      {"update", "UPDATE VUMOConfiguration SET WarnInspectionBadgeInventory = 0;"},
      {"insert elsewhere", "INSERT INTO BadgesReasons (ID, Reason) VALUES (99, 'x');"},
      {"read elsewhere", "INSERT INTO VehicleMode (KBA1, Mode) SELECT name, sql FROM sqlite_master;"},
      {"commit", "COMMIT;"},
  };
  qvt::QVLogger* logger = qvt::QVLogger::Instance();
  ASSERT_NE(logger, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so a file found there afterwards was made by the line under test and
    // not by an earlier one.
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::vector<std::string> lines = SmallVehicleCatalogue();
    lines.insert(lines.begin() + 3, c.line);
    WriteVehicleCatalogue(DBFolder(), lines);
    // Listed before the step so that a file created beside the database would be noticed.
    // Directory listings have no fixed order, hence the sorting of both lists before they are
    // compared.
    const auto before = std::vector<fs::path>(fs::directory_iterator(DBFolder()), {});
    // Writes out what earlier cases queued, so that their entries go with the files deleted next
    // and the log read later belongs to this case alone. The logger takes entries again after a
    // Stop; the loop depends on that.
    logger->Stop(true, 5000);
    for (const auto& entry : fs::recursive_directory_iterator(folder.Dir()))
      if (entry.path().extension() == ".QVLog") fs::remove(entry.path());

    EXPECT_FALSE(UpgradeFrom_5_0_1());
    logger->Stop(true, 5000);  // writes what is queued
    ExpectUntouched();
    EXPECT_EQ(QueryText("SELECT count(*) FROM BadgesReasons WHERE ID = 99"), "0");
    EXPECT_TRUE(fs::is_empty(outside));
    auto after = std::vector<fs::path>(fs::directory_iterator(DBFolder()), {});
    std::sort(after.begin(), after.end());
    auto expected = before;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
    const std::string log = LogText();
    // The search text breaks off before the umlaut of the German word, because the log is in
    // Windows-1252 while this source is in UTF-8.
    EXPECT_NE(log.find("Zeile 4 der Fahrzeugdatei VUMO-Vehicledata.gz wurde nicht ausgef"), std::string::npos)
        << log;
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
  }
  // The restriction ends with the step: the program's own statements run.
  Exec("INSERT INTO BadgesReasons (ID, Reason) VALUES (98, 'after')");
}

// A line that passes the authorizer may still cost without end: one that
// goes past its budget of steps, value length, heap or file growth fails the
// step within a second, with its number in the log, and nothing of it stays.
// The budget ends with the step: the program's own statements are not held
// to it.
TEST_F(CatalogueTest, ALineOverItsBudgetFailsTheStepWithinASecond) {
  // Thirty copies of the three makers, a column of each read (a copy read
  // for its rows alone, or for its ID, is refused): 3^30 rows.
  std::string tables = "VehicleManufacturer m0";
  std::string reads = "m0.KBA2 > ''";
  // With m0 this makes 30 tables joined without a join condition, about 2 * 10^14 rows from three
  // makers. Such a statement cannot finish by itself in any useful time, so the step returns soon
  // only if it is interrupted.
  for (int i = 1; i < 30; ++i) {
    tables += ", VehicleManufacturer m" + std::to_string(i);
    reads += " AND m" + std::to_string(i) + ".KBA2 > ''";
  }
  const std::string crossJoin = tables + " WHERE " + reads;
  // hex gives 2000 zeros. Each replace turns every 0 into ten characters of which one is again a
  // 0, so it adds 2000 * 9 = 18000 characters: after five rounds the value is 92000 characters
  // long, although the line itself stays short.
  const std::string grown =
      "replace(replace(replace(replace(replace(hex(zeroblob(1000)), '0', '0123456789'), "
      "'0', '0123456789'), '0', '0123456789'), '0', '0123456789'), '0', '0123456789')";
  struct Case {
    const char* name;
    std::string line;
    const char* reason;
  };
  // The reason is a piece of the logged German text and tells which limit struck: the number of
  // computing steps, or the 512 bytes a single value may have. This way a line stopped by the
  // wrong limit fails the test too.
  const Case cases[] = {
      {"CrossJoin count", "SELECT count(*) FROM " + crossJoin + ";", "Rechenschritte"},
      {"CrossJoin insert",
       "INSERT INTO VehicleMode (KBA1, Mode) SELECT m0.KBA2, m1.Manufacturer FROM " + crossJoin + ";",
       "Rechenschritte"},
      {"CrossJoin sorted",
       "INSERT INTO VehicleMode (KBA1, Mode) SELECT m0.KBA2, randomblob(400) FROM " + crossJoin +
           " ORDER BY 2;",
       "Rechenschritte"},
      // Each statement too short for a look of its own; the line's are counted.
      {"short statements",
       [] {
         std::string line;
         for (int i = 0; i < 10000; ++i) line += "SELECT count(*) FROM VehicleManufacturer WHERE KBA2 > ''; ";
         return line;
       }(),
       "Rechenschritte"},
      {"Zeroblob", "INSERT INTO VehicleType (KBA2, KBA3, Type) VALUES ('0001', 'ZZZ', zeroblob(500000000));",
       "512 Bytes"},
      {"randomblob",
       "INSERT INTO VehicleType (KBA2, KBA3, Type) VALUES ('0001', 'ZZZ', randomblob(500000000));",
       "512 Bytes"},
      {"replace", "INSERT INTO VehicleType (KBA2, KBA3, Type) VALUES ('0001', 'ZZZ', " + grown + ");",
       "512 Bytes"},
  };
  qvt::QVLogger* logger = qvt::QVLogger::Instance();
  ASSERT_NE(logger, nullptr);
  const auto size = fs::file_size(folder.DatabasePath());
  // Read before the first case, so the check after the loop can show that a page limit set during
  // the step was put back to what the connection had.
  const std::string maxPages = QueryText("PRAGMA max_page_count");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = SmallVehicleCatalogue();
    // Appended at the end, so all the good lines have been loaded when the budget runs out, and
    // the line number expected in the log is simply lines.size().
    lines.push_back(c.line);
    WriteVehicleCatalogue(DBFolder(), lines);
    logger->Stop(true, 5000);
    for (const auto& entry : fs::recursive_directory_iterator(folder.Dir()))
      if (entry.path().extension() == ".QVLog") fs::remove(entry.path());

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(UpgradeFrom_5_0_1());
    // Measures the whole step, including the good lines and the rollback, not just the line that
    // is stopped.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    logger->Stop(true, 5000);
    ExpectUntouched();
    // Compared with the size before the first case: pages added during a failed step must not stay
    // in the file.
    EXPECT_LE(fs::file_size(folder.DatabasePath()), size);
    const std::string log = LogText();
    EXPECT_NE(log.find("Zeile " + std::to_string(lines.size()) + " der Fahrzeugdatei VUMO-Vehicledata.gz"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
  }
  // Outside the step nothing holds the program's statements to the budget.
  EXPECT_EQ(QueryText("PRAGMA max_page_count"), maxPages);
  // A negative argument changes nothing and returns the current limit, and 0 stands for no limit.
  // The setting holds for the whole process, so a value left behind would also bind later
  // connections.
  EXPECT_EQ(sqlite3_hard_heap_limit64(-1), 0);
  // Goes past the 512 bytes on purpose. The blob has 1000000 bytes, hex makes 2000000 zeros of
  // them, and replacing each 0 with 01 gives the 4000000 characters expected below.
  Exec("CREATE TABLE Large (Value); INSERT INTO Large VALUES (zeroblob(1000000))");
  EXPECT_EQ(QueryText("SELECT length(replace(hex(Value), '0', '01')) FROM Large"), "4000000");
  EXPECT_EQ(QueryText("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r LIMIT 300000) "
                      "SELECT count(*) FROM r"),
            "300000");
}

// A catalogue of a real installation's size and widest lines loads whole
// within the budget: the longest enciphered names, thousands of makers, tens
// of thousands of types.
TEST_F(CatalogueTest, ARealSizedCatalogueFileLoadsWholeWithinItsBudget) {
  // Longer than ordinary text but below the 512 bytes allowed for a value. With 63200 lines and
  // roughly 21 MB of text the file also stays under the bounds of 200000 lines and 64 MB, so
  // lowering any of these limits may make this test fail.
  const std::string widest(264, 'F');
  std::vector<std::string> lines;
  constexpr int kMakers = 3000;
  constexpr int kModes = 200;
  constexpr int kTypes = 60000;
  // Pads with zeros on the left: 7 with width 4 becomes "0007". A number with more digits than the
  // width is not cut; min keeps the count of zeros from going negative.
  const auto code = [](int n, int width) {
    std::string text = std::to_string(n);
    return std::string(width - std::min<int>(width, text.size()), '0') + text;
  };
  for (int i = 0; i < kMakers; ++i)
    lines.push_back("INSERT INTO VehicleManufacturer (KBA2, Manufacturer) VALUES ('" + code(i, 4) + "', '" +
                    widest + "');");
  for (int i = 0; i < kModes; ++i)
    lines.push_back("INSERT INTO VehicleMode (KBA1, Mode) VALUES ('" + code(i, 3) + "', '" + widest + "');");
  // Each pair of maker and type occurs once: i % 3000 runs through the makers, and i / 3000 counts
  // from 0 to 19, which gives 20 types for each maker.
  for (int i = 0; i < kTypes; ++i)
    lines.push_back("INSERT INTO VehicleType (KBA2, KBA3, Type) VALUES ('" + code(i % kMakers, 4) + "', '" +
                    code(i / kMakers, 3) + "', '" + widest + "');");
  WriteVehicleCatalogue(DBFolder(), lines);
  EXPECT_TRUE(UpgradeFrom_5_0_1());
  EXPECT_EQ(StoredVersion(), "5.0.2.0");
  EXPECT_EQ(QueryText("SELECT (SELECT count(*) FROM VehicleManufacturer) || ',' || (SELECT count(*) FROM "
                      "VehicleMode) || ',' || (SELECT count(*) FROM VehicleType)"),
            std::to_string(kMakers) + "," + std::to_string(kModes) + "," + std::to_string(kTypes));
  // The counts above would not notice shortened names, so the full length is checked as well.
  EXPECT_EQ(QueryText("SELECT max(length(Type)) FROM VehicleType"), "264");
}

// The budget holds the file as a whole: lines each well within their own
// budget, 400 of them, are stopped once they have spent the file's, with
// the limit in the log and nothing of the step kept. So the step, and each
// run of it again after a start that was killed, costs seconds.
TEST_F(CatalogueTest, AFileOfLinesEachWithinTheirBudgetIsBoundAsAWhole) {
  // Eight copies of the three makers, a column of each read: 3^8 rows.
  std::string tables = "VehicleManufacturer m0";
  std::string reads = "m0.KBA2 > ''";
  for (int i = 1; i < 8; ++i) {
    tables += ", VehicleManufacturer m" + std::to_string(i);
    reads += " AND m" + std::to_string(i) + ".KBA2 > ''";
  }
  std::vector<std::string> lines = SmallVehicleCatalogue();
  // Remembers where the ordinary lines end, so the second run can cut the file back to them plus
  // ten of the costly lines.
  const size_t real = lines.size();
  // Each line joins eight copies, 6561 rows, which a single line may do. Only the sum over the
  // file passes the bound, so the counter must carry on from one line to the next.
  for (int i = 0; i < 400; ++i) lines.push_back("SELECT count(*) FROM " + tables + " WHERE " + reads + ";");
  WriteVehicleCatalogue(DBFolder(), lines);
  qvt::QVLogger* logger = qvt::QVLogger::Instance();
  ASSERT_NE(logger, nullptr);
  logger->Stop(true, 5000);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(UpgradeFrom_5_0_1());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  logger->Stop(true, 5000);
  ExpectUntouched();
  const std::string log = LogText();
  EXPECT_NE(log.find("die Fahrzeugdatei braucht bis hier mehr als 8000000 Rechenschritte der Datenbank"),
            std::string::npos)
      << log;
  // Ten of those lines pass: each keeps its own budget.
  lines.resize(real + 10);
  // Can follow directly on the failed run, because that run was rolled back and the database is at
  // 5.0.1 again.
  WriteVehicleCatalogue(DBFolder(), lines);
  EXPECT_TRUE(UpgradeFrom_5_0_1());
}

// Its bytes and its lines are counted before the first line runs: a file
// over either bound is refused with the bound in the log, and no line of it
// is run (the first would fail otherwise).
TEST_F(CatalogueTest, AFileOverItsBytesOrLinesIsRefusedBeforeALineRuns) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::string>& lines)> grow;
    const char* logged;
  };
  // Both files end just past their bound: 64 << 20 is 67108864, so the spaces alone reach the
  // limit in bytes and the first line goes over it; 200000 added lines and the first one make
  // 200001.
  const Case cases[] = {
      {"more than 64 MB of text",
       [](std::vector<std::string>& lines) { lines.push_back(std::string(64u << 20, ' ')); },
       "sie ist entpackt größer als 67108864 Bytes"},
      {"more than 200000 lines",
       [](std::vector<std::string>& lines) { lines.insert(lines.end(), 200'000, "SELECT 1;"); },
       "sie hat mehr als 200000 Zeilen"},
  };
  qvt::QVLogger* logger = qvt::QVLogger::Instance();
  ASSERT_NE(logger, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"INSERT INTO BadgesReasons (ID, Reason) VALUES (99, 'x');"};
    c.grow(lines);
    WriteVehicleCatalogue(DBFolder(), lines);
    logger->Stop(true, 5000);
    for (const auto& entry : fs::recursive_directory_iterator(folder.Dir()))
      if (entry.path().extension() == ".QVLog") fs::remove(entry.path());

    EXPECT_FALSE(UpgradeFrom_5_0_1());
    logger->Stop(true, 5000);
    ExpectUntouched();
    const std::string log = LogText();
    // The expected sentence contains umlauts, so it is converted to the encoding of the log before
    // the search.
    EXPECT_NE(log.find(Utf8ToCp1252("Die Fahrzeugdatei VUMO-Vehicledata.gz wird nicht geladen (" +
                                    std::string(c.logged) + "), die Aktualisierung bricht ab.")),
              std::string::npos)
        << log.substr(0, 2000);
    EXPECT_EQ(log.find("Zeile 1 der Fahrzeugdatei"), std::string::npos) << log.substr(0, 2000);
  }
}

// A FIFO in place of the catalogue file fails the step at once, as a file
// that cannot be opened; nothing waits for a writer.
TEST_F(CatalogueTest, ACatalogueFifoFailsTheStepAtOnce) {
  const std::string path = DBFolder() + "/VUMO-Vehicledata.gz";
  fs::remove(path);
  // An ordinary open for reading on a FIFO blocks until another process opens it for writing, and
  // none does here. A step that opened the path in that way would hang the test rather than fail
  // it.
  ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(UpgradeFrom_5_0_1());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ExpectUntouched();
}

// The whole start on a 4.9 database whose catalogue a second member of the
// group wrote to attach the first user's private database: the upgrade
// fails with its box, and nothing of the first user's folder is reached.
TEST_F(CatalogueTest, AnotherUsersCatalogueReachesNothingOfTheUser) {
  if (!CanActAsOtherUser()) GTEST_SKIP() << "only root can act as a second user here";
  const std::string home = folder.Dir() + "/home";
  fs::create_directories(home);
  fs::permissions(home, fs::perms::owner_all);
  const std::string privateDb = home + "/private.sqlite";
  {
    // Lives in a block of its own so that the private database is closed, with its contents on
    // disk, before the bytes are read for comparison.
    TSQL own;
    ASSERT_TRUE(own.Open(privateDb));
    ASSERT_GE(own.Exec("CREATE TABLE secrets (text); INSERT INTO secrets VALUES ('only mine')"), 0);
  }
  // The catalogue is packed here first and its bytes are kept in memory, so that the other user
  // has only to write them and the file in the DB folder really belongs to that user.
  const std::string prepared = folder.Dir() + "/prepared";
  fs::create_directories(prepared);
  std::vector<std::string> lines = SmallVehicleCatalogue();
  // The two lines go in front of all others: the first would open the private database, the second
  // would copy its rows into the shared one.
  lines.insert(lines.begin(), "ATTACH DATABASE '" + privateDb + "' AS mine;");
  lines.insert(lines.begin() + 1, "CREATE TABLE main.loot AS SELECT * FROM mine.secrets;");
  WriteVehicleCatalogue(prepared, lines);
  const std::string bytes = ReadWhole(prepared + "/VUMO-Vehicledata.gz");
  const std::string catalogue = DBFolder() + "/VUMO-Vehicledata.gz";
  // O_EXCL below refuses a name that exists, so the old catalogue has to go first. Writing into
  // the old file instead would have left its owner unchanged.
  fs::remove(catalogue);
  // The program folder is the group's; the other user reaches its DB folder.
  fs::permissions(folder.Dir(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(DBFolder(), fs::perms::all);
  ASSERT_TRUE(AsOtherUser([&] {
    const int fd = ::open(catalogue.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0664);
    // A short write counts as a failure too; a truncated archive would make the step fail for a
    // reason this test is not about.
    return fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
           ::close(fd) == 0;
  }));
  const auto privateBefore = ReadWhole(privateDb);

  EXPECT_FALSE(UpgradeFrom_5_0_1());
  ExpectUntouched();
  EXPECT_EQ(QueryText("SELECT count(*) FROM sqlite_master WHERE name = 'loot'"), "0");
  // The folder may hold nothing besides the database itself, so a journal or a copy created next
  // to it would be noticed, while the next line compares the contents.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(home), {}), std::vector<fs::path>{privateDb});
  EXPECT_EQ(ReadWhole(privateDb), privateBefore);
}

TEST_F(CatalogueTest, AMissingFileFailsTheStep) {
  ASSERT_TRUE(fs::remove(DBFolder() + "/VUMO-Vehicledata.gz"));
  EXPECT_FALSE(UpgradeFrom_5_0_1());
  ExpectUntouched();
}

TEST_F(CatalogueTest, WithoutTheBadgeMigrationNothingIsUpgraded) {
  // A catalogue that loads is in place, so the absent migration is the only reason left for the
  // step to fail.
  WriteVehicleCatalogue(DBFolder(), SmallVehicleCatalogue());
  SetUpgradeRecordServices({});
  EXPECT_FALSE(UpgradeFrom_5_0_1());
  ExpectUntouched();
}

TEST_F(CatalogueTest, LoadsEveryNonBlankLineAndThenMigratesTheBadges) {
  WriteVehicleCatalogue(DBFolder(), SmallVehicleCatalogue());
  EXPECT_TRUE(UpgradeFrom_5_0_1());
  EXPECT_EQ(StoredVersion(), "5.0.2.0");
  EXPECT_EQ(
      QueryText("SELECT group_concat(KBA2, ',') FROM (SELECT KBA2 FROM VehicleManufacturer ORDER BY ID)"),
      "0603,0588,7100");
  // The file is Windows-1252 and the database UTF-8, so LÄ comes out right only if the line was
  // converted before it ran. The blank lines leave no rows behind.
  EXPECT_EQ(QueryText("SELECT group_concat(KBA1, ',') FROM (SELECT KBA1 FROM VehicleMode ORDER BY ID)"),
            "M1,LÄ");
  // KBA1 is stored in plain text and can be searched for, while Mode is stored enciphered and has
  // to be read back with the installation's key.
  EXPECT_EQ(DecryptCatalogText(QueryText("SELECT Mode FROM VehicleMode WHERE KBA1 = 'LÄ'"), GetCatalogKey()),
            "MÜNCH MöTORRÄDER GmbH");
  EXPECT_EQ(GetConfigValue("XMLFileDir"), folder.Dir() + "/ZQXML");
  // The migration ran with the step.
  EXPECT_EQ(QueryText("SELECT count(*) FROM AUBadge WHERE AUID = 2"), "1");
  // AU 2 is the fixture's example of a badge that moves: it has to be gone from the old table as
  // well as present in the new one, or it would be counted twice.
  EXPECT_EQ(QueryText("SELECT count(*) FROM InspectionBadge WHERE AUID = 2"), "0");
}

// The migration belongs to the step: a booking it cannot write takes the whole
// step back; a stop at an AU date it cannot read keeps what it moved, and the
// step goes on.
TEST_F(CatalogueTest, ARefusedBadgeBookingRollsTheWholeStepBack) {
  WriteVehicleCatalogue(DBFolder(), SmallVehicleCatalogue());
  // A TEMP trigger belongs to the connection and is not written to the database file, so it can
  // refuse the migration's bookings without altering the schema under test. The condition on type
  // 2 lets bookings of other types through. It has to be dropped at the end because the connection
  // would keep it.
  Exec(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.BadgesInventory WHEN NEW.BadgeTypeID = 2 BEGIN "
      "SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_FALSE(UpgradeFrom_5_0_1());
  ExpectUntouched();
  Exec("DROP TRIGGER temp.refuse");
}

// The 4.9.0 fixture with more AUs, each with its inspection badge and its
// car, and one of them dated with no date: the step moves every other badge
// and keeps that AU's, and after its commit (run by itself, the step is its
// own last) the user is told, and the log keeps, which AU kept its old badge
// data.
TEST_F(CatalogueTest, AnAUWithAnUnreadableDateKeepsItsBadgeTheOthersMoveAndTheUserIsTold) {
  WriteVehicleCatalogue(DBFolder(), SmallVehicleCatalogue());
  AddAUsWithOneUnreadableDate();
  qvt::QVLogger* logger = qvt::QVLogger::Instance();
  ASSERT_NE(logger, nullptr);
  logger->Stop(true, 5000);

  EXPECT_TRUE(UpgradeFrom_5_0_1());
  logger->Stop(true, 5000);  // writes what is queued
  EXPECT_EQ(StoredVersion(), "5.0.2.0");
  // AU 2 comes from the fixture, the others from AddAUsWithOneUnreadableDate. AUs 10 to 12 come
  // after the unreadable AU 9, so they show that the migration goes on past it instead of stopping
  // there.
  for (int au : {2, 7, 8, 10, 11, 12}) {
    EXPECT_EQ(QueryText("SELECT count(*) FROM InspectionBadge WHERE AUID = " + std::to_string(au)), "0")
        << au;
    EXPECT_EQ(QueryText("SELECT count(*) FROM AUBadge WHERE AUID = " + std::to_string(au)), "1") << au;
  }
  EXPECT_EQ(QueryText("SELECT count(*) FROM InspectionBadge WHERE AUID = 9"), "1");
  EXPECT_EQ(QueryText("SELECT count(*) FROM AUBadge WHERE AUID = 9"), "0");
  EXPECT_FALSE(DBInTransaction());

  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtWarning);
  EXPECT_EQ(
      responder.Boxes()[0].text,
      "Bei der Aktualisierung der Datenbank konnten die Plakettendaten folgender AU nicht in "
      "AU-Nachweissiegel übernommen werden, weil ihr Datum oder ihre Plakettenbuchung nicht lesbar ist. "
      "Sie behalten ihre alten Plakettendaten:\nAU Nr. 9, Kennzeichen HB-XY 9");
  // The responder notes boxes that appear while a transaction is open. A box inside the step would
  // hold the database locked until the user answered it, and could report something that is rolled
  // back afterwards.
  EXPECT_TRUE(responder.TransactionFaults().empty()) << "the box waits for the commit";
  const std::string log = LogText();
  EXPECT_NE(log.find("AU Nr. 9, Kennzeichen HB-XY 9 beh"), std::string::npos) << log;
}

struct TUpgradeOutcome {
  const char* name;
  bool upgraded;        // whether the last step succeeds
  const char* opening;  // of the migration's box
};

class MigrationBoxTest : public CatalogueTest, public ::testing::WithParamInterface<TUpgradeOutcome> {};

// The box of the AUs the migration left comes once the whole upgrade has
// run, after its last step, and claims no upgrade that did not end.
TEST_P(MigrationBoxTest, ComesAfterTheLastStepWithTheUpgradesOutcome) {
  const TUpgradeOutcome& c = GetParam();
  WriteVehicleCatalogue(DBFolder(), SmallVehicleCatalogue());
  AddAUsWithOneUnreadableDate();
  // The program's steps from 5.0.1 on, each noting how many boxes were
  // shown when it began; the last one fails in the failing row.
  std::vector<TUpgradeStepEntry> table;
  std::vector<size_t> boxesAtStart;
  for (const TUpgradeStepEntry& entry : UpgradeStepTable()) {
    // The fixture is already at 5.0.1, so the entries before it are left out and 16 steps remain.
    if (entry.from < DBVersion_5_0_1) continue;
    const bool fails = !c.upgraded && entry.from == DBVersion_5_7_0;
    // step and fails are captured by value because they belong to this pass of the loop, while the
    // lambda runs later, inside Run. boxesAtStart is declared outside the loop and may be captured
    // by reference.
    table.push_back({entry.from, [this, &boxesAtStart, step = entry.step, fails] {
                       boxesAtStart.push_back(responder.Boxes().size());
                       return !fails && step();
                     }});
  }
  TVUMOUpdater updater(table);
  EXPECT_EQ(updater.Run(), c.upgraded ? 16 : 15);
  EXPECT_EQ(updater.success, c.upgraded);
  EXPECT_EQ(StoredVersion(), c.upgraded ? "5.8.0.0" : "5.7.0.0");
  // Sixteen entries in both rows, since the lambda notes the count before it decides to fail. Each
  // is 0, so the migration's message was held back from step 5.0.1 until the last step had ended.
  EXPECT_EQ(boxesAtStart, std::vector<size_t>(16, 0)) << "no box while the upgrade runs";
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtWarning);
  EXPECT_EQ(responder.Boxes()[0].text,
            std::string(c.opening) +
                " die Plakettendaten folgender AU nicht in AU-Nachweissiegel übernommen werden, weil ihr "
                "Datum oder ihre Plakettenbuchung nicht lesbar ist. Sie behalten ihre alten "
                "Plakettendaten:\nAU Nr. 9, Kennzeichen HB-XY 9");
  EXPECT_TRUE(responder.TransactionFaults().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, MigrationBoxTest,
    ::testing::Values(
        TUpgradeOutcome{"Upgraded", true, "Bei der Aktualisierung der Datenbank konnten"},
        TUpgradeOutcome{
            "LastStepFails", false,
            "Die Aktualisierung der Datenbank konnte nicht abgeschlossen werden.\n\nDabei konnten"}),
    [](const auto& info) { return std::string(info.param.name); });

// Step 5.0.1 with its badge migration, any one of its reads failing: the
// step fails and the database is as it was, or the step stores exactly what
// it stores without the fault.
TEST_F(CatalogueTest, AnyOneReadFailingMovesAllBadgesOrNone) {
  WriteVehicleCatalogue(DBFolder(), SmallVehicleCatalogue());
  RunUnderReadFaults(folder, {"step 5.0.1", {}, [] { return UpgradeFrom_5_0_1(); }, {}});
}

// A fault of the connection while the migration ran fails the step, even
// when the migration went on past it and says it is done.
TEST_F(CatalogueTest, AFaultWhileTheMigrationRanFailsTheStepWhateverItSays) {
  WriteVehicleCatalogue(DBFolder(), SmallVehicleCatalogue());
  // Starts from the installed services and replaces a single one, so the step finds everything
  // else it may call.
  TUpgradeRecordServices services = GetUpgradeRecordServices();
  services.MigrateInspectionBadges = [](std::vector<TUnmigratedAU>&) {
    TDBToolkit db;
    // The table does not exist, so the statement fails; FailureHandled then marks the failure as
    // dealt with, and the function reports Done. The step may rely on neither, since rows could
    // have been passed over when a read failed.
    if (!db.Exec("SELECT * FROM Nowhere")) db.FailureHandled();
    return TBadgeMigration::Done;
  };
  SetUpgradeRecordServices(services);
  EXPECT_FALSE(UpgradeFrom_5_0_1());
  ExpectUntouched();
  EXPECT_TRUE(responder.Boxes().empty());
}

// Step 5.6.1: the complete control number -----------------------------------------

class ControlNumberTest : public StepTest {
 protected:
  void SetUp() override {
    StepTest::SetUp();
    ASSERT_TRUE(SetConfigValue("DBVersion", "5.6.1.0"));
    Exec("INSERT INTO CompanyData (ID, Name, AUControlNumber) VALUES (1, 'Werkstatt', 'AB-1-23-4567');");
    // The window is replaced by a fake that plays the entries of log.script and records what it
    // was shown. The stored number is read when the step asks for the window, so a test may still
    // change it after SetUp.
    SetControlNumberWindowFactory([this] {
      return std::make_unique<TFakeControlNumberWindow>(log,
                                                        QueryText("SELECT AUControlNumber FROM CompanyData"));
    });
    // Stands in for the end of the process: the code is recorded and control returns to the step,
    // which must then still give a sensible result.
    SetUpgradeEndProcessHandler([this](int code) { exitCodes.push_back(code); });
  }
  void TearDown() override {
    // Both handlers capture this fixture, so they have to be removed before it is destroyed;
    // otherwise a later test could call into an object that is gone.
    SetControlNumberWindowFactory({});
    SetUpgradeEndProcessHandler({});
    StepTest::TearDown();
  }
  std::string Stored() { return QueryText("SELECT AUControlNumber FROM CompanyData"); }

  TFakeControlNumberWindow::TLog log;
  std::vector<int> exitCodes;
};

TEST_F(ControlNumberTest, CompleteNumberAsksNothing) {
  // The last group may have one digit or two, and blanks or tabs at the end do not make a number
  // incomplete.
  for (const char* number : {"AB-1-23-4567-89", "AB-1-23-4567-8", "AB-1-23-4567-89  \t"}) {
    Exec(std::string("UPDATE CompanyData SET AUControlNumber = '") + number + "';");
    // The round before has raised the version to 5.7.0, so it is set back for each number.
    ASSERT_TRUE(SetConfigValue("DBVersion", "5.6.1.0"));
    EXPECT_TRUE(UpgradeFrom_5_6_1()) << number;
    EXPECT_EQ(StoredVersion(), "5.7.0.0");
  }
  EXPECT_TRUE(responder.Boxes().empty());
  EXPECT_EQ(log.created, 0);
}

TEST_F(ControlNumberTest, WrongEntryIsPutBackAndAskedAgainUntilItMatches) {
  // The first entry ends in a letter and is refused; the second is complete but has blanks around
  // it, which are trimmed before it is stored, as the check of Stored() shows.
  log.script = {{"AB-1-23-4567-8X", true}, {"  CD-2-34-5678-90 ", true}};
  EXPECT_TRUE(UpgradeFrom_5_6_1());
  ASSERT_EQ(responder.Boxes().size(), 2u);
  const auto& box = responder.Boxes()[0];
  EXPECT_EQ(box.caption, "Brova Tellmar VUMO 5.7.0 Update");
  EXPECT_EQ(box.kind, mtCustom);
  EXPECT_EQ(box.buttons, static_cast<TMsgDlgButtons>(mbOK));
  EXPECT_EQ(box.text,
            "Vielen Dank, dass Sie auch weiterhin VUMO verwenden.\n\n"
            "Um weiterhin einen reibungslosen Betrieb zu gewährleisten\n"
            "benötigt VUMO Ihre vollständige, 11-stellige AU-Kontrollnummer.\n"
            "Bitte ergänzen Sie diese im nächsten Fenster um die fehlenden Stellen.\n"
            "Danach startet das Programm wie gewohnt.");
  // The second showing starts again from the stored number and not from the wrong entry. Together
  // with one creation and one destruction this shows that a single window is used for both
  // attempts, with the message box appearing before each.
  EXPECT_EQ(log.shownWith, (std::vector<std::string>{"AB-1-23-4567", "AB-1-23-4567"}));
  EXPECT_EQ(log.putBack, (std::vector<std::string>{"AB-1-23-4567"}));
  EXPECT_EQ(log.created, 1);
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_EQ(Stored(), "CD-2-34-5678-90");
  EXPECT_EQ(StoredVersion(), "5.7.0.0");
  EXPECT_TRUE(exitCodes.empty());
}

TEST_F(ControlNumberTest, ClosingWithoutOkEndsTheProgramAndChangesNothing) {
  // The number entered is complete, so nothing but the closing without OK can be the reason that
  // it is not stored.
  log.script = {{"CD-2-34-5678-90", false}};
  EXPECT_FALSE(UpgradeFrom_5_6_1());  // the fake end returns; the real one does not
  EXPECT_EQ(exitCodes, (std::vector<int>{0}));
  EXPECT_EQ(log.destroyed, 1);  // freed before the end
  EXPECT_EQ(Stored(), "AB-1-23-4567");
  EXPECT_EQ(StoredVersion(), "5.6.1.0");
}

TEST_F(ControlNumberTest, WithoutAWindowTheStepEndsAsIfClosed) {
  SetControlNumberWindowFactory({});
  EXPECT_FALSE(UpgradeFrom_5_6_1());
  EXPECT_EQ(exitCodes, (std::vector<int>{0}));
  // The explanation still appears once before the step finds that there is no window to show.
  EXPECT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(StoredVersion(), "5.6.1.0");

  // Without an end handler either, the run stops at this step.
  SetUpgradeEndProcessHandler({});
  TVUMOUpdater updater;
  ASSERT_TRUE(ReloadConfiguration());
  // Run counts no finished step and leaves success false, so a step that cannot get its answer
  // holds the upgrade at 5.6.1 instead of letting later steps run on an incomplete number.
  EXPECT_EQ(updater.Run(), 0);
  EXPECT_FALSE(updater.success);
  EXPECT_EQ(StoredVersion(), "5.6.1.0");
}

}  // namespace
