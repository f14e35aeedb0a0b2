#include "Vehiclefilterproxys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "Exceptions.h"
#include "ReportTablesTestSupport.h"
#include "Strings.h"
#include "Tdbtoolkit_old.h"

namespace {

class VehicleListTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadDatabaseFixture("vehicle-list.sql"); }

  static std::vector<std::string> Plates(const VehicleList& list) {
    std::vector<std::string> plates;
    for (const auto& vehicle : list) plates.push_back(vehicle->LicensePlate.StdStr());
    std::sort(plates.begin(), plates.end());
    return plates;
  }
  static const Vehicle& ByPlate(const VehicleList& list, const char* plate) {
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& v) { return v->LicensePlate == plate; });
    if (it == list.end()) throw std::runtime_error(std::string("no vehicle ") + plate);
    return **it;
  }

  TestProgramFolder folder;
};

// Once per AU: AU 1 has two badge rows, AU 3 three.
const std::vector<std::string> kYear2018 = {"B-AB 1", "B-AB 2", "B-AB 3", "B-AB 4",
                                            "B-AB 5", "B-AB 7", "M-ÄÖ 6"};
const std::vector<std::string> kMarch2018 = {"B-AB 1", "B-AB 2"};

TEST_F(VehicleListTest, MonthOutsideOneToTwelveLoadsTheWholeYearOncePerAUWhateverItsBadgeRows) {
  // AU 1 with two badge rows and AU 3 with three are one vehicle each; the
  // deleted AU 7 (with its badge row) and the AUs of 2017 and 2019 are never
  // loaded.
  for (int month : {-1, 0, 13}) {
    SCOPED_TRACE(month);
    const VehicleList list(2018, month);
    EXPECT_EQ(Plates(list), kYear2018);
  }
}

TEST_F(VehicleListTest, MonthThreeLoadsOnlyMarch) {
  const VehicleList list(2018, 3);
  EXPECT_EQ(Plates(list), kMarch2018);
  for (const auto& vehicle : list) EXPECT_EQ(vehicle->Month, 3);
}

TEST_F(VehicleListTest, TheYearByMonthIsEachMonthsOwnLoadInItsOrder) {
  const std::array<VehicleList, 12> months = VehicleList(2018, -1).ByMonth();
  size_t total = 0;
  for (int month = 1; month <= 12; ++month) {
    SCOPED_TRACE(month);
    const VehicleList own(2018, month);
    ASSERT_EQ(months[month - 1].size(), own.size());
    for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(months[month - 1][i]->vin, own[i]->vin) << i;
    total += own.size();
  }
  EXPECT_EQ(total, kYear2018.size());
}

// The year is read through the date index, in the order of its AUs as a
// scan of the table gave it before there was an index.
TEST_F(VehicleListTest, TheYearComesThroughTheDateIndexInTheOrderOfItsAUs) {
  const auto inOrder = [](const VehicleList& list) {
    std::vector<std::string> plates;
    for (const auto& vehicle : list)
      plates.push_back(vehicle->LicensePlate.StdStr() + "|" + vehicle->vin.StdStr());
    return plates;
  };
  const std::vector<std::string> scanned = inOrder(VehicleList(2018, -1));
  const std::vector<std::string> plan = QueryPlanWithLookupIndexes(VehicleList::QueryText(), 2);
  EXPECT_TRUE(std::any_of(plan.begin(), plan.end(), [](const std::string& line) {
    return line.find("vumo_idx_AUs_AUDate") != std::string::npos;
  })) << ::testing::PrintToString(plan);
  EXPECT_EQ(inOrder(VehicleList(2018, -1)), scanned);
  EXPECT_EQ(Plates(VehicleList(2018, 3)), kMarch2018);
}

// Each load reads the period through the date index and each AU's vehicle by
// its key, and no badge row (the first VIN through its vehicle's index in the
// VINs' order, none sorted); a load for a statistic that only counts reads
// no VIN. Plain stored days come as the
// index reads them; a day stored otherwise makes the load read the period
// again, sorting only its rows into the order of the AUs.
struct TPlanCase {
  const char* name;
  TVehicleVins vins;
  const char* day;                              // stored for AU 2; nullptr: the fixture's
  std::vector<std::vector<std::string>> plans;  // of the statements run, in order
};

TEST_F(VehicleListTest, EachLoadReadsThePeriodThroughTheDateIndexAndTheVehiclesByTheirKey) {
  const std::string year = "SEARCH aus USING INDEX vumo_idx_AUs_AUDate (AUDate>? AND AUDate<?)";
  const std::string vehicle = "SEARCH v USING INTEGER PRIMARY KEY (rowid=?)";
  const std::string vin = "SEARCH VINs USING COVERING INDEX vumo_idx_VINs_Vehicle (id_vehicle=?)";
  const std::string sorted = "USE TEMP B-TREE FOR ORDER BY";
  const std::vector<std::string> read = {year, vehicle, "CORRELATED SCALAR SUBQUERY 1", vin};
  const std::vector<std::string> skipped = {year, vehicle};
  const TPlanCase cases[] = {
      {"Read", TVehicleVins::Read, nullptr, {read}},
      {"Skipped", TVehicleVins::Skipped, nullptr, {skipped}},
      {"ReadWithATime",
       TVehicleVins::Read,
       "2018-03-20 10:00",
       {read, {year, vehicle, "CORRELATED SCALAR SUBQUERY 1", vin, sorted}}},
      {"SkippedWithATime", TVehicleVins::Skipped, "2018-03-20 10:00", {skipped, {year, vehicle, sorted}}},
  };
  for (const TPlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDBTransaction undo;
    if (c.day) {
      ASSERT_TRUE(TDBToolkit().Exec("UPDATE AUs SET AUDate = ? WHERE ID = 2", {std::string(c.day)}));
    }
    const std::vector<std::string> run = StatementsRunBy([&] { VehicleList(2018, -1, c.vins); });
    ASSERT_EQ(run.size(), c.plans.size());
    const std::size_t params[] = {VehicleList::QueryParams(2018, -1).size(),
                                  VehicleList::ReadDaysQueryParams(2018, -1).size()};
    for (std::size_t i = 0; i < run.size(); ++i)
      EXPECT_EQ(QueryPlanWithLookupIndexes(run[i], params[i]), c.plans[i]) << i;
  }
}

TEST_F(VehicleListTest, WithoutVINsTheSameVehiclesComeInTheSameOrder) {
  const VehicleList read(2018, -1);
  const VehicleList skipped(2018, -1, TVehicleVins::Skipped);
  ASSERT_EQ(skipped.size(), read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(read[i]->LicensePlate.StdStr());
    EXPECT_EQ(skipped[i]->LicensePlate, read[i]->LicensePlate);
    EXPECT_EQ(skipped[i]->Month, read[i]->Month);
    EXPECT_EQ(skipped[i]->dateInitialReg, read[i]->dateInitialReg);
    EXPECT_EQ(skipped[i]->maengel, read[i]->maengel);
    EXPECT_EQ(skipped[i]->ersatzverfahren, read[i]->ersatzverfahren);
    EXPECT_EQ(skipped[i]->vin, "");
  }
  EXPECT_EQ(ByPlate(read, "B-AB 1").vin, "WVWZZZ9ZZ00000001");
}

TEST_F(VehicleListTest, LoadAppendsEveryTimeAndTellsAnEmptyYear) {
  VehicleList list;
  EXPECT_TRUE(list.Load(2018, 3));
  EXPECT_TRUE(list.Load(2018, 3));
  EXPECT_EQ(list.size(), 2 * kMarch2018.size());
  EXPECT_FALSE(list.Load(2016, -1));
  EXPECT_EQ(list.size(), 2 * kMarch2018.size());
  EXPECT_TRUE(VehicleList(2016, -1).empty());
}

TEST_F(VehicleListTest, AFailedQueryThrowsInsteadOfGivingAnEmptyList) {
  ASSERT_TRUE(TDBToolkit().Exec("ALTER TABLE AUs RENAME TO AUsGone"));
  EXPECT_THROW(VehicleList(2018, -1), EDatabaseError);
  VehicleList list;
  EXPECT_THROW(list.Load(2018, 3), EDatabaseError);
  EXPECT_TRUE(list.empty());
}

TEST_F(VehicleListTest, RowsBecomeVehiclesAsStored) {
  const VehicleList list(2018, -1);
  const Vehicle& first = ByPlate(list, "B-AB 1");
  EXPECT_EQ(first.vin, "WVWZZZ9ZZ00000001");    // the lowest-id VIN row
  EXPECT_EQ(first.dateInitialReg, 1136073600);  // 2006-01-01 00:00 UTC
  EXPECT_EQ(first.esn, "0400");
  EXPECT_EQ(first.vehicleGroup, 2);
  EXPECT_EQ(first.Month, 3);
  EXPECT_EQ(first.auPassed, 1);
  EXPECT_EQ(first.plateAssigned, 1);
  EXPECT_TRUE(first.IsDefectOBD());

  const Vehicle& second = ByPlate(list, "B-AB 2");
  EXPECT_EQ(second.maengel, 0x11u);
  EXPECT_EQ(second.auPassed, 0);
  EXPECT_EQ(second.vin, "");
  EXPECT_FALSE(second.IsDefectOBD());  // registered 2005-12-31

  EXPECT_EQ(ByPlate(list, "B-AB 3").esn, " 0400");  // the leading blank stays
  EXPECT_EQ(ByPlate(list, "B-AB 3").esn.Length(), 5u);

  // No registration as NULL, as empty text and as the zero date.
  for (const char* plate : {"B-AB 5", "M-ÄÖ 6", "B-AB 7"}) {
    SCOPED_TRACE(plate);
    EXPECT_EQ(ByPlate(list, plate).dateInitialReg, 0);
  }
  EXPECT_EQ(ByPlate(list, "B-AB 5").Month, 12);
  EXPECT_EQ(ByPlate(list, "B-AB 5").auPassed, 2);
}

// Whatever the stored registration, its seconds are those strftime('%s')
// gives, and a value 32 bits cannot hold is no date.
TEST_F(VehicleListTest, TheRegistrationIsItsSecondsAsStrftimeGivesThem) {
  const TSQLParam registrations[] = {std::string("2006-01-01 12:30:45.678"),
                                     std::string("2006-01-01T10:00+02:00"),
                                     std::string("2023-02-31"),
                                     std::string("2006-01-01 "),
                                     std::string("12:00"),
                                     std::string("9999-12-31"),
                                     std::string("garbage"),
                                     1136073600};
  for (const TSQLParam& registration : registrations) {
    SCOPED_TRACE(registration.Kind() == TSQLParam::EKind::Text ? registration.Text()
                                                               : std::to_string(registration.Integer()));
    ASSERT_TRUE(TDBToolkit().Exec("UPDATE Vehicle SET InitialRegistration = ? WHERE ID = 1", {registration}));
    TDBRowList rows;
    ASSERT_EQ(TDBToolkit().Query("SELECT CAST(strftime('%s', InitialRegistration) AS INT) AS s FROM Vehicle "
                                 "WHERE ID = 1",
                                 rows),
              1);
    EXPECT_EQ(ByPlate(VehicleList(2018, 3), "B-AB 1").dateInitialReg, StrToIntDef(rows[0]["s"], 0));
  }
}

TEST_F(VehicleListTest, LampCheckMeansTheSubstituteProcedureOnlyForGroupsWithoutOBD) {
  const VehicleList list(2018, 7);
  // Group 4 from 1999 with bit 0x20000 and a stored flag of 0.
  EXPECT_TRUE(ByPlate(list, "B-AB 3").ersatzverfahren);
  EXPECT_TRUE(ByPlate(list, "B-AB 3").IsDefectOBD());
  // The same AU of a group-3 vehicle.
  EXPECT_FALSE(ByPlate(list, "B-AB 4").ersatzverfahren);
  EXPECT_FALSE(ByPlate(list, "B-AB 4").IsDefectOBD());
  // Stored flag without the bit, no registration date.
  const VehicleList december(2018, 12);
  EXPECT_TRUE(ByPlate(december, "B-AB 5").ersatzverfahren);
  EXPECT_TRUE(ByPlate(december, "B-AB 5").IsDefectOBD());
}

std::string Describe(const QVSharedPtr<Vehicle>& v) {
  return v->LicensePlate.StdStr() + "|" + v->vin.StdStr() + "|" + std::to_string(v->dateInitialReg) + "|" +
         v->esn.StdStr() + "|" + std::to_string(v->vehicleGroup) + "|" + std::to_string(v->Month) + "|" +
         std::to_string(v->maengel) + "|" + std::to_string(v->auPassed) + "|" +
         std::to_string(v->ersatzverfahren) + "|" + std::to_string(v->plateAssigned);
}

// What a load of the period gives, and what ReadVehicle gives for the rows of
// the query that reads the days through the engine's date functions: the
// vehicles, or the refusal.
struct TLoadAndRead {
  std::vector<std::string> loaded, read;
  std::string loadRefused, readRefused;
};

TLoadAndRead LoadAndRead(std::int32_t month) {
  TLoadAndRead both;
  VehicleList list;
  try {
    list.Load(2018, month);
  } catch (const EConvertError& e) {
    both.loadRefused = e.Message();
  }
  for (const auto& vehicle : list) both.loaded.push_back(Describe(vehicle));
  try {
    TDBToolkit().SelectEach(
        VehicleList::ReadDaysQueryText(), VehicleList::ReadDaysQueryParams(2018, month),
        [&](const TDBRow& row) { both.read.push_back(Describe(VehicleList::ReadVehicle(row))); });
  } catch (const EConvertError& e) {
    both.readRefused = e.Message();
  }
  return both;
}

// The load reads a number the engine holds as that number and any other
// value from its text: whatever a column holds, the load gives the vehicles,
// or the refusal, that ReadVehicle gives for the rows' texts.
struct TStoredValueCase {
  const char* column;  // "table.column" of AU 2 or its vehicle
  const char* value;   // as SQL writes it
};

TEST_F(VehicleListTest, ALoadGivesWhatTheRowsTextsGiveWhateverAColumnHolds) {
  const char* const values[] = {"4",    "'4'", "' 4'",  "4.0",        "4.5",   "-3",
                                "NULL", "''",  "x'34'", "8589934596", "'0x4'", "2147483648"};
  const char* const columns[] = {"Vehicle.VehicleGroupID", "AUs.AUResultBitMask",
                                 "AUs.AUResult",           "AUs.UsingErsatzverfahren",
                                 "AUs.PlateAssigned",      "Vehicle.InitialRegistration"};
  int stored = 0;
  for (const char* column : columns) {
    for (const char* value : values) {
      const std::string qualified = column;
      const std::string table = qualified.substr(0, qualified.find('.'));
      SCOPED_TRACE(qualified + " = " + value);
      TDBTransaction undo;
      // A value the schema refuses cannot be stored, so never read.
      if (!TDBToolkit().Exec("UPDATE " + table + " SET " + qualified.substr(table.size() + 1) + " = " +
                             value + " WHERE ID = 2"))
        continue;
      ++stored;
      const TLoadAndRead both = LoadAndRead(3);
      EXPECT_EQ(both.loaded, both.read);
      EXPECT_EQ(both.loadRefused, both.readRefused);
    }
  }
  EXPECT_GE(stored, 60);
}

// A day stored as a plain "yyyy-mm-dd" day that its month has is read as it
// is, in one query; any other stored day or registration makes the load ask
// the engine's date functions, so every stored text gives what they give.
struct TStoredDayCase {
  const char* column;  // "table.column" of AU 2 or its vehicle
  const char* value;   // as SQL writes it
  bool plain;          // read without the engine's date functions
};

TEST_F(VehicleListTest, AStoredDayGivesWhatTheEnginesDateFunctionsGive) {
  const TStoredDayCase cases[] = {
      {"AUs.AUDate", "'2018-03-20'", true},
      {"AUs.AUDate", "'2018-02-28'", true},
      {"AUs.AUDate", "'2018-01-01'", true},
      {"AUs.AUDate", "'2017-12-31'", true},  // the day before the year
      {"AUs.AUDate", "'2019-01-01'", true},  // the day after it
      {"AUs.AUDate", "'2018-02-29'", false},
      {"AUs.AUDate", "'2018-04-31'", false},
      {"AUs.AUDate", "'2018-03-00'", false},
      {"AUs.AUDate", "'2018-13-01'", false},
      {"AUs.AUDate", "'2018-3-20'", false},
      {"AUs.AUDate", "'2018-03-20 10:00'", false},
      {"AUs.AUDate", "'2017-12-31 24:00'", false},
      {"AUs.AUDate", "'2018-12-31T23:59:59Z'", false},
      {"AUs.AUDate", "'2018-03-2x'", false},
      {"AUs.AUDate", "'2018-03-20 '", false},
      {"Vehicle.InitialRegistration", "'2000-02-29'", true},
      {"Vehicle.InitialRegistration", "'0000-01-01'", true},
      {"Vehicle.InitialRegistration", "'9999-12-31'", true},
      {"Vehicle.InitialRegistration", "'1899-12-30'", true},
      {"Vehicle.InitialRegistration", "'2038-01-19'", true},
      {"Vehicle.InitialRegistration", "'2038-01-20'", true},
      {"Vehicle.InitialRegistration", "''", true},
      {"Vehicle.InitialRegistration", "NULL", true},
      {"Vehicle.InitialRegistration", "'1900-02-29'", false},
      {"Vehicle.InitialRegistration", "'2006-01-01 12:00'", false},
      {"Vehicle.InitialRegistration", "'2006-1-1'", false},
      {"Vehicle.InitialRegistration", "'-0001-01-01'", false},
      {"Vehicle.InitialRegistration", "2453736.5", false},
  };
  for (const TStoredDayCase& c : cases) {
    const std::string qualified = c.column;
    const std::string table = qualified.substr(0, qualified.find('.'));
    SCOPED_TRACE(qualified + " = " + c.value);
    TDBTransaction undo;
    ASSERT_TRUE(TDBToolkit().Exec("UPDATE " + table + " SET " + qualified.substr(table.size() + 1) + " = " +
                                  c.value + " WHERE ID = 2"));
    EXPECT_EQ(StatementsRunBy([] { VehicleList(2018, -1); }).size(), c.plain ? 1u : 2u);
    for (std::int32_t month : {-1, 1, 2, 3, 4, 5, 12}) {
      SCOPED_TRACE(month);
      const TLoadAndRead both = LoadAndRead(month);
      EXPECT_EQ(both.loaded, both.read);
      EXPECT_EQ(both.loadRefused, both.readRefused);
    }
  }
}

TEST(ReadVehicleTest, StrictColumnsRefuseEmptyOrNonNumericText) {
  const std::vector<std::string> names = {"LicensePlate",  "vehicleGroup",  "auDay",
                                          "maengel",       "auPassed",      "ersatzverfahren",
                                          "plateAssigned", "dateInitialReg"};
  const std::vector<std::string> good = {"B-X 1", "4", "2018-01-05", "0", "1", "0", "0", "x"};
  const QVSharedPtr<Vehicle> vehicle = VehicleList::ReadVehicle(TDBRow(names, good));
  EXPECT_EQ(vehicle->Month, 1);
  EXPECT_EQ(vehicle->dateInitialReg, 0);
  EXPECT_EQ(vehicle->esn, "");  // a column the row lacks reads as empty text
  for (std::size_t column = 1; column + 1 < names.size(); ++column) {
    for (const char* bad : {"", "x"}) {
      SCOPED_TRACE(names[column] + "=" + bad);
      std::vector<std::string> values = good;
      values[column] = bad;
      EXPECT_THROW(VehicleList::ReadVehicle(TDBRow(names, values)), EConvertError);
    }
  }
}

// The AUs before the broken one in the order of the AUs stay, whatever
// order the date index reads them in: AU 6 of January comes after AU 4.
struct TBrokenRowCase {
  const char* name;
  int month;
  int vehicle, group;  // the vehicle without its group, and the group it had
  const char* reason;
  std::vector<std::string> kept;
};

TEST_F(VehicleListTest, ARowThatDoesNotConvertEndsTheLoadNamingItsAUAndKeepingTheVehiclesBefore) {
  const TBrokenRowCase cases[] = {
      {"March",
       3,
       2,
       2,
       "Die AU 2 vom 20.03.2018 mit dem Kennzeichen \"B-AB 2\" hat einen ungültigen Wert",
       {"B-AB 1"}},
      {"WholeYear",
       -1,
       4,
       3,
       "Die AU 4 vom 02.07.2018 mit dem Kennzeichen \"B-AB 4\" hat einen ungültigen Wert",
       {"B-AB 1", "B-AB 2", "B-AB 3"}},
  };
  for (const TBrokenRowCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(TDBToolkit().Exec("UPDATE Vehicle SET VehicleGroupID = NULL WHERE ID = ?", {c.vehicle}));
    VehicleList list;
    std::string reason;
    try {
      list.Load(2018, c.month);
    } catch (const EConvertError& e) {
      reason = e.Message();
    }
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    EXPECT_NE(reason.find("keine gültige ganze Zahl"), std::string::npos) << reason;
    EXPECT_EQ(Plates(list), c.kept);
    EXPECT_TRUE(VehicleList(2018, 12).size() == 1);  // the connection works on
    ASSERT_TRUE(
        TDBToolkit().Exec("UPDATE Vehicle SET VehicleGroupID = ? WHERE ID = ?", {c.group, c.vehicle}));
  }
}

struct DefectCase {
  const char* name;
  std::uint32_t maengel;
  std::uint32_t mask;
  bool expected;
};

const DefectCase kDefectCases[] = {
    {"NoDefectAgainstMaskZero", 0, 0, true}, {"AnyDefectAgainstMaskZero", 1, 0, false},
    {"PartOfTheMask", 0x10, 0x11, false},    {"TheMaskAndMore", 0x31, 0x11, true},
    {"ExactlyTheMask", 0x11, 0x11, true},
};

class HasDefectsTest : public ::testing::TestWithParam<DefectCase> {};

TEST_P(HasDefectsTest, EveryBitOfTheMaskOrNoDefectForMaskZero) {
  const DefectCase& c = GetParam();
  EXPECT_EQ(MakeVehicle({.defects = c.maengel})->HasDefects(c.mask), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Masks, HasDefectsTest, ::testing::ValuesIn(kDefectCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DefectOBDCase {
  const char* name;
  std::int32_t group;
  std::int32_t registration;
  bool ersatzverfahren;
  bool expected;
};

const DefectOBDCase kDefectOBDCases[] = {
    {"Group2On2005_12_31", 2, 1135987200, false, false},
    {"Group2On2006_01_01", 2, 1136073600, false, true},
    {"Group2AtTheLimit", 2, 1136070000, false, true},
    {"Group2OneSecondBefore", 2, 1136069999, false, false},
    {"Group4NoDate", 4, 0, false, false},
    {"Group4NoDateSubstitute", 4, 0, true, true},
    {"Group5LargestValueIsNoDate", 5, 2147483647, false, false},
    {"Group5LargestValueSubstitute", 5, 2147483647, true, true},
    {"Group3WithOBD", 3, 1136073600, true, false},
    {"Group6WithOBD", 6, 1136073600, true, false},
    {"Group1", 1, 1136073600, true, false},
};

class IsDefectOBDTest : public ::testing::TestWithParam<DefectOBDCase> {};

TEST_P(IsDefectOBDTest, GroupsWithoutOBDFrom2006OrBySubstitute) {
  const DefectOBDCase& c = GetParam();
  const auto vehicle =
      MakeVehicle({.group = c.group, .registration = c.registration, .ersatzverfahren = c.ersatzverfahren});
  EXPECT_EQ(vehicle->IsDefectOBD(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, IsDefectOBDTest, ::testing::ValuesIn(kDefectOBDCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
