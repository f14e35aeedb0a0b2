// "Fällige Kundenfahrzeuge": the AUs whose badge runs out in a month, one
// line each with date, plate and first VIN.
#include "DbTestSupport.h"
#include "ReportBuilderTestSupport.h"
#include "Treportdatasets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks which AUs FillFaelligeKundenfahrzeuge lists for a month of 2019. A table of cases seeds
// AUs with vehicles and VINs, runs the fill and compares the lines; two more tests count the
// records and look at the query plan. The month is matched against plateUntil and not against the
// AU's own date. The defaults describe an AU due in March, so a case states just what differs.
struct TDueAU {
  std::string date;
  std::string plate;  // a new vehicle; "" for the vehicle of the AU before
  // Read just when plate is given: an AU on the vehicle before adds no VIN, whatever stands here.
  std::vector<std::string> vins = {"WVWZZZ1JZXW000001"};
  TSQLParam plateUntil = "2019-03-15";
  TSQLParam assigned = 1;
  TSQLParam deleted = 0;
};

// month has a default, but expected comes after it, so a case that expects lines has to write the
// month too.
struct TDueCase {
  const char* name;
  std::vector<TDueAU> aus;
  int month = 3;
  // LetzteAU, Kennzeichen, VIN per line; none: false
  std::vector<std::vector<std::string>> expected;
};

// GoogleTest finds this overload by the argument's type and shows the case name instead of the
// object's bytes.
void PrintTo(const TDueCase& c, std::ostream* os) { *os << c.name; }

// March 31st is still due and April 1st is not, and the year counts too, so 2018-03-10 is left
// out. An AU also needs assigned 1, no deleted flag, a validity and a VIN on its vehicle: in the
// second case five of six drop out.
const TDueCase kDueCases[] = {
    {"any day of the month",
     {{"2017-03-01", "HH-A 1", {"VIN1"}, "2019-03-01"},
      {"2017-03-20", "HH-A 2", {"VIN2"}, "2019-03-31"},
      {"2017-03-25", "HH-A 3", {"VIN3"}, "2019-04-01"},
      {"2016-03-10", "HH-A 4", {"VIN4"}, "2018-03-10"}},
     3,
     {{"01.03.2017", "HH-A 1", "VIN1"}, {"20.03.2017", "HH-A 2", "VIN2"}}},
    {"no badge, deleted, no VIN, no validity",
     {{"2017-03-01", "HH-B 1", {"VIN1"}, "2019-03-15", 0},
      {"2017-03-02", "HH-B 2", {"VIN2"}, "2019-03-15", 1, 1},
      {"2017-03-03", "HH-B 3", {}, "2019-03-15"},
      {"2017-03-04", "HH-B 4", {"VIN4"}, ""},
      {"2017-03-04", "HH-B 5", {"VIN5"}, TSQLParam()},
      {"2017-03-05", "HH-B 6", {"VIN6"}, "2019-03-15"}},
     3,
     {{"05.03.2017", "HH-B 6", "VIN6"}}},
    {"two VINs give one line with the first",
     {{"2017-03-01", "HH-C 1", {"FIRSTVIN", "SECONDVIN"}}},
     3,
     {{"01.03.2017", "HH-C 1", "FIRSTVIN"}}},
    {"two AUs of one vehicle in date order",
     {{"2017-03-09", "HH-D 1", {"VIN1"}, "2019-03-20"}, {"2017-03-02", "", {}, "2019-03-05"}},
     3,
     {{"02.03.2017", "HH-D 1", "VIN1"}, {"09.03.2017", "HH-D 1", "VIN1"}}},
    {"a single-digit month",
     {{"2017-05-01", "HH-E 1", {"VIN1"}, "2019-05-31"}},
     5,
     {{"01.05.2017", "HH-E 1", "VIN1"}}},
    {"month 13 finds none", {{"2017-03-01", "HH-F 1", {"VIN1"}, "2019-03-15"}}, 13, {}},
    {"month 0 finds none", {{"2017-03-01", "HH-F 2", {"VIN1"}, "2019-03-15"}}, 0, {}},
    {"none due", {{"2017-03-01", "HH-G 1", {"VIN1"}, "2019-04-15"}}, 3, {}},
};

class DueCustomerVehicles : public ::testing::TestWithParam<TDueCase> {
 protected:
  DueCustomerVehicles() : dataSet(CreateReportDataSet("VTKundenfahrzeuge")) {}

  TestProgramFolder folder;
  std::unique_ptr<TVirtualTable> dataSet;
};

TEST_P(DueCustomerVehicles, OneLinePerDueAUAfterTheEmptyOne) {
  const TDueCase& c = GetParam();
  // Kept from one AU to the next, because an empty plate reuses the last vehicle. The first AU of
  // a case therefore needs a plate.
  int vehicle = 0;
  for (const TDueAU& au : c.aus) {
    if (!au.plate.empty()) {
      vehicle = AddVehicle(au.plate);
      for (const std::string& vin : au.vins) AddVIN(vehicle, vin);
    }
    AddAU({au.date, vehicle, 1, au.assigned, au.plateUntil, 0, au.deleted});
  }
  const bool filled = TReportManager(dataSet.get()).FillFaelligeKundenfahrzeuge(2019, c.month);
  if (c.expected.empty()) {
    EXPECT_FALSE(filled);
    EXPECT_EQ(dataSet->RecordCount(), 0) << "nothing appended, not even the empty record";
    return;
  }
  ASSERT_TRUE(filled);
  // The order counts as well: HH-D 1 gets its AU of the 9th first, and the one of the 2nd must
  // still come before it.
  EXPECT_EQ(DataRows(*dataSet, {"LetzteAU", "Kennzeichen", "VIN"}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DueCustomerVehicles, ::testing::ValuesIn(kDueCases));

TEST_F(DueCustomerVehicles, ThreeDueAUsGiveFourRecords) {
  for (int i = 1; i <= 3; ++i) {
    const int vehicle = AddVehicle("HH-X " + std::to_string(i));
    AddVIN(vehicle, "VIN" + std::to_string(i));
    AddAU({"2017-03-0" + std::to_string(i), vehicle, 1, 1, "2019-03-1" + std::to_string(i)});
  }
  ASSERT_TRUE(TReportManager(dataSet.get()).FillFaelligeKundenfahrzeuge(2019, 3));
  EXPECT_EQ(dataSet->RecordCount(), 4);
  EXPECT_EQ(DataRows(*dataSet, {"Kennzeichen"}).size(), 3u) << "the first record is the empty one";
}

// The month's AUs are found through their PlateUntil index and each one's
// vehicle and VIN looked up: the history is never read whole.
TEST_F(DueCustomerVehicles, ReadsTheMonthsAUsThroughTheirIndex) {
  const int vehicle = AddVehicle("HH-Y 1");
  AddVIN(vehicle, "VIN1");
  AddAU({"2017-03-01", vehicle, 1, 1, "2019-03-11"});
  // Counts the checked statements. Without the comparison with 1 at the end, a fill whose SQL no
  // longer names PlateUntil would pass unchecked.
  int planned = 0;
  for (const std::string& sql : StatementsRunBy(
           [&] { EXPECT_TRUE(TReportManager(dataSet.get()).FillFaelligeKundenfahrzeuge(2019, 3)); })) {
    if (sql.find("PlateUntil") == std::string::npos) continue;
    ++planned;
    std::string lines;
    for (const std::string& line :
         QueryPlanWithLookupIndexes(sql, size_t(std::count(sql.begin(), sql.end(), '?'))))
      lines += line + "\n";
    EXPECT_NE(lines.find("SEARCH a USING INDEX vumo_idx_AUs_PlateUntil"), std::string::npos) << lines;
    // No table may be read whole, so the lookups of vehicle and VIN have to go through an index or
    // key too.
    EXPECT_EQ(lines.find("SCAN"), std::string::npos) << lines;
  }
  EXPECT_EQ(planned, 1);
}

}  // namespace
