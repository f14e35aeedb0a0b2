// "Prüfungsübersicht": one line per AU of the months, in date order, and the
// project printed from it.
#include "DbTestSupport.h"
#include "Exceptions.h"
#include "ReportBuilderTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Tvumoindexes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TOverviewCase {
  // Becomes part of the test name, so it must be unique and consist of letters, digits and
  // underscores.
  const char* name;
  int year;
  // 0 prints "Nein", while 1 and 2 both print "Ja".
  TSQLParam result = 1;
  // Decides the printed validity for an AU before 2010; from 2010 on the badge rows do.
  TSQLParam plateUntil = "2011-05-31";
  // One row is added per entry, so an empty list means an AU without a badge row, which differs
  // from a row holding year 0.
  std::vector<int> badgeYears;  // AUBadge rows
  // Added in this order, so the first entry gets the lower ID.
  std::vector<std::string> vins = {"WVWZZZ1JZXW000001"};
  // Printed as text: 3 is "Otto mit OBD", 4 "Diesel bis 3,5 t" and 101 "Kraftrad mit G-Kat". For
  // 55 there is no text, and the AU is listed with the field empty.
  int group = 3;
  bool inspector = true;
  // VIN, Fahrzeugtyp, PlaketteGueltigBis, Bestanden, VerantwortlichePerson
  std::vector<std::string> expected;
};

// Keeps the test output to the name of the case; GoogleTest would otherwise print the bytes of the
// struct.
void PrintTo(const TOverviewCase& c, std::ostream* os) { *os << c.name; }

class Pruefuebersicht : public ::testing::TestWithParam<TOverviewCase> {
 protected:
  Pruefuebersicht() : dataSet(CreateReportDataSet("VTPruefuebersicht")) {}

  // Declared before the data set and therefore constructed first and destroyed last.
  TestProgramFolder folder;
  std::unique_ptr<TVirtualTable> dataSet;
};

const std::string kVIN = "WVWZZZ1JZXW000001";

// Builds one AU with its vehicle, VINs, inspector and badge rows from the case, fills the list and
// compares its single line. The steps follow the links: the AU needs the IDs of vehicle and
// person, and the badge rows need the ID of the AU.
TEST_P(Pruefuebersicht, OneLineForTheAU) {
  const TOverviewCase& c = GetParam();
  const int vehicle = AddVehicle("HH-AB 123", c.group);
  for (const std::string& vin : c.vins) AddVIN(vehicle, vin);
  // Person 0 stands for no inspector. The AU must still be listed, and its name field then holds
  // only the separator ", ".
  const int person = c.inspector ? AddPerson("Max", "Mustermann") : 0;
  const std::string date = std::to_string(c.year) + "-03-14";
  const int au = AddAU({date, vehicle, c.result, 1, c.plateUntil, 0, 0, person});
  // The booking is given as 0, so the row is tied to the list through its AU alone.
  for (int badgeYear : c.badgeYears) AddAUBadge(0, au, badgeYear);

  ASSERT_TRUE(TReportManager(dataSet.get()).FillPruefuebersicht(c.year, 1, 12));
  const std::vector<TRecordTexts> records = Records(*dataSet);
  // One empty record and one line. Two badge rows or two VINs must not double the AU, so the size
  // is checked before the line is read.
  ASSERT_EQ(records.size(), 2u);
  for (const auto& [field, value] : records[0]) EXPECT_EQ(value, "") << field;
  const TRecordTexts& line = records[1];
  EXPECT_EQ(line.at("Pruefungsdatum"), "14.03." + std::to_string(c.year));
  EXPECT_EQ(line.at("Kennzeichen"), "HH-AB 123");
  // Compared as one vector, so a failure shows the five fields side by side.
  EXPECT_EQ((std::vector<std::string>{line.at("VIN"), line.at("Fahrzeugtyp"), line.at("PlaketteGueltigBis"),
                                      line.at("Bestanden"), line.at("VerantwortlichePerson")}),
            c.expected);
}

// The year 2010 divides the cases. In 2009 the date 2011-05-31 prints as "05/2011", the zero date
// 1899-12-30 as nothing and a failed AU as "-". In 2015 the badge year counts: 2017 prints even
// for a failed AU, while year 0 or no badge row prints nothing, although the date says 2017-03-31.
// With VINs "WVWZZZ9" and "AAAA1" the one added first prints, not the alphabetically lower one.
INSTANTIATE_TEST_SUITE_P(
    Lines, Pruefuebersicht,
    ::testing::Values(TOverviewCase{"Before2010FailedShowsADash",
                                    2009,
                                    0,
                                    "2011-05-31",
                                    {},
                                    {kVIN},
                                    3,
                                    true,
                                    {kVIN, "Otto mit OBD", "-", "Nein", "Mustermann, Max"}},
                      TOverviewCase{"Before2010ValidityAsMonthAndYear",
                                    2009,
                                    1,
                                    "2011-05-31",
                                    {2011},
                                    {kVIN},
                                    3,
                                    true,
                                    {kVIN, "Otto mit OBD", "05/2011", "Ja", "Mustermann, Max"}},
                      TOverviewCase{"Before2010ValidityNeverSet",
                                    2009,
                                    1,
                                    "1899-12-30",
                                    {},
                                    {kVIN},
                                    3,
                                    true,
                                    {kVIN, "Otto mit OBD", "", "Ja", "Mustermann, Max"}},
                      TOverviewCase{"From2010TheBadgeYear",
                                    2015,
                                    1,
                                    "2017-03-31",
                                    {2017},
                                    {kVIN},
                                    3,
                                    true,
                                    {kVIN, "Otto mit OBD", "2017", "Ja", "Mustermann, Max"}},
                      TOverviewCase{"From2010AFailedAUShowsItsBadgeYear",
                                    2015,
                                    0,
                                    "1899-12-30",
                                    {2017},
                                    {kVIN},
                                    3,
                                    true,
                                    {kVIN, "Otto mit OBD", "2017", "Nein", "Mustermann, Max"}},
                      TOverviewCase{"From2010NoBadgeRow",
                                    2015,
                                    1,
                                    "2017-03-31",
                                    {},
                                    {kVIN},
                                    3,
                                    true,
                                    {kVIN, "Otto mit OBD", "", "Ja", "Mustermann, Max"}},
                      TOverviewCase{"From2010BadgeYearZero",
                                    2015,
                                    1,
                                    "2017-03-31",
                                    {0},
                                    {kVIN},
                                    3,
                                    true,
                                    {kVIN, "Otto mit OBD", "", "Ja", "Mustermann, Max"}},
                      TOverviewCase{"TwoBadgeRowsListOnce",
                                    2015,
                                    1,
                                    "2017-03-31",
                                    {2017, 2017},
                                    {kVIN},
                                    4,
                                    true,
                                    {kVIN, "Diesel bis 3,5 t", "2017", "Ja", "Mustermann, Max"}},
                      TOverviewCase{"ResultTwoPassed",
                                    2015,
                                    2,
                                    "2017-03-31",
                                    {2017},
                                    {kVIN},
                                    101,
                                    true,
                                    {kVIN, "Kraftrad mit G-Kat", "2017", "Ja", "Mustermann, Max"}},
                      TOverviewCase{"NoInspector",
                                    2015,
                                    1,
                                    "2017-03-31",
                                    {2017},
                                    {kVIN},
                                    3,
                                    false,
                                    {kVIN, "Otto mit OBD", "2017", "Ja", ", "}},
                      TOverviewCase{"TwoVINsTheLowerID",
                                    2015,
                                    1,
                                    "2017-03-31",
                                    {2017},
                                    {"WVWZZZ9", "AAAA1"},
                                    3,
                                    true,
                                    {"WVWZZZ9", "Otto mit OBD", "2017", "Ja", "Mustermann, Max"}},
                      TOverviewCase{"NoVINListedEmpty",
                                    2015,
                                    1,
                                    "2017-03-31",
                                    {2017},
                                    {},
                                    3,
                                    true,
                                    {"", "Otto mit OBD", "2017", "Ja", "Mustermann, Max"}},
                      TOverviewCase{"UnknownGroupListedEmpty",
                                    2015,
                                    1,
                                    "2017-03-31",
                                    {2017},
                                    {kVIN},
                                    55,
                                    true,
                                    {kVIN, "", "2017", "Ja", "Mustermann, Max"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Tests of this class use TEST_F and have no parameter, so they must not call GetParam.
class PruefuebersichtRange : public Pruefuebersicht {};

// The dates go in unsorted. 2019-02-28 and 2019-06-01 miss the range from March to May by one day,
// 2019-03-01 and 2019-05-31 are its first and last day, and 2018-04-01 has a matching month in the
// wrong year.
TEST_F(PruefuebersichtRange, TheMonthsOfTheYearInDateOrderAfterAnEmptyRecord) {
  TDBTransaction seeding;
  const int vehicle = AddVehicle("HH-AB 123", 3);
  AddVIN(vehicle, kVIN);
  for (const char* date :
       {"2019-05-31", "2019-02-28", "2019-03-01", "2019-06-01", "2019-04-10", "2018-04-01"})
    AddAU({date, vehicle});
  // Dated inside the range but with the last value set to 1, which keeps this AU off the list.
  AddAU({"2019-04-01", vehicle, 1, 0, "1899-12-30", 0, 1});
  EXPECT_TRUE(seeding.Commit());

  ASSERT_TRUE(TReportManager(dataSet.get()).FillPruefuebersicht(2019, 3, 5));
  std::vector<std::string> dates;
  for (const TRecordTexts& record : Records(*dataSet)) dates.push_back(record.at("Pruefungsdatum"));
  EXPECT_EQ(dates, (std::vector<std::string>{"", "01.03.2019", "10.04.2019", "31.05.2019"}));

  // July to December holds no AU. May to March is a reversed range and matches nothing, although
  // AUs exist between the two months; the bounds are not swapped.
  for (auto [first, last] : {std::pair{7, 12}, std::pair{5, 3}}) {
    dataSet->Clear();
    EXPECT_FALSE(TReportManager(dataSet.get()).FillPruefuebersicht(2019, first, last))
        << first << "-" << last;
    EXPECT_EQ(dataSet->RecordCount(), 0);
  }
}

// An AU with two badge rows prints the latest of them (the highest ID),
// whichever year it holds and whatever index reads the rows.
TEST_F(PruefuebersichtRange, OfTwoBadgeRowsTheLatestPrints) {
  // The vehicle is added outside the transactions below, so it is there for all four passes.
  const int vehicle = AddVehicle("HH-AB 123", 3);
  AddVIN(vehicle, kVIN);
  // The first round reads the rows without the lookup indexes, the second with them. An index can
  // change the order in which rows are found, so the result must not depend on that order.
  for (const bool indexed : {false, true}) {
    if (indexed) {
      // Created outside the transaction below, so the indexes remain for both pairs of the second
      // round.
      ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
    }
    // Both orders are tried because picking the highest or the lowest year would pass one of them
    // by chance.
    for (const auto& [first, latest] : {std::pair{2020, 2021}, std::pair{2021, 2020}}) {
      SCOPED_TRACE(std::to_string(first) + ", then " + std::to_string(latest) + (indexed ? ", indexed" : ""));
      // Left without a commit, so the AU of this pass is gone before the next. Otherwise the count
      // of two records below would fail from the second pass on.
      TDBTransaction isolated;
      const int au = AddAU({"2019-03-14", vehicle, 1, 1, "2021-03-31"});
      AddAUBadge(0, au, first);
      AddAUBadge(0, au, latest);
      // Removes the records of the previous pass, which the transaction does not cover.
      dataSet->Clear();
      ASSERT_TRUE(TReportManager(dataSet.get()).FillPruefuebersicht(2019, 1, 12));
      const std::vector<TRecordTexts> records = Records(*dataSet);
      ASSERT_EQ(records.size(), 2u);
      EXPECT_EQ(records[1].at("PlaketteGueltigBis"), std::to_string(latest));
    }
  }
}

TEST_F(PruefuebersichtRange, ARefusedStatementRaisesAndAppendsNothing) {
  // An AU inside the range exists, so an empty data set afterwards shows that the failure came
  // before the first append.
  AddAU({"2019-04-01", AddVehicle("HH-AB 123", 3)});
  ASSERT_TRUE(TDBToolkit().Exec("DROP TABLE AUBadge"));
  EXPECT_THROW(TReportManager(dataSet.get()).FillPruefuebersicht(2019, 1, 12), EDatabaseError);
  EXPECT_EQ(dataSet->RecordCount(), 0);
}

// Fills the list once for the whole year and prints it with several sets of month variables. Those
// change the title, not the records.
TEST_F(PruefuebersichtRange, PrintsPlatesDatesResultsAndInspectors) {
  TDBTransaction seeding;
  const int person = AddPerson("Erika", "Musterfrau");
  const int car = AddVehicle("HH-AB 123", 3), van = AddVehicle("B-XY 9", 4);
  AddVIN(car, kVIN);
  AddAUBadge(0, AddAU({"2019-03-14", car, 1, 1, "2021-03-31", 0, 0, person}), 2021);
  // The counterpart to the car: a failed AU with badge year 0 and a vehicle without a VIN, which
  // must still print its plate, date and "Nein".
  AddAUBadge(0, AddAU({"2019-04-02", van, 0, 0, "1899-12-30", 0x800, 0, person}), 0);
  EXPECT_TRUE(seeding.Commit());
  ASSERT_TRUE(TReportManager(dataSet.get()).FillPruefuebersicht(2019, 1, 12));

  const std::string text = PrintedText("Pruefuebersicht.lst", *dataSet, 2019, {}, folder.Dir());
  for (const char* expected :
       {"AU-4711", "HH-AB 123", "B-XY 9", "14.03.2019", "02.04.2019", kVIN.c_str(), "Otto mit OBD",
        "Diesel bis 3,5 t", "2021", "Ja", "Nein", "Musterfrau, Erika", "Seite 1 von 1"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

  // The title names the months the window asked for, or only the year for all of them.
  const struct {
    // Passed to the project as variables. An empty map gives the same title as months 1 to 12, and
    // equal months give a single name: 12 and 12 print "Dezember".
    TReportVariables months;
    const char* title;
  } titles[] = {
      {{}, "Prüfungsübersicht 2019"},
      {{{"Variables.FirstMonth", "1"}, {"Variables.LastMonth", "12"}}, "Prüfungsübersicht 2019"},
      {{{"Variables.FirstMonth", "3"}, {"Variables.LastMonth", "5"}}, "Prüfungsübersicht März – Mai 2019"},
      {{{"Variables.FirstMonth", "12"}, {"Variables.LastMonth", "12"}}, "Prüfungsübersicht Dezember 2019"}};
  for (const auto& t : titles) {
    // Both projects print from the same data set, so they have to accept the same fields.
    for (const char* project : {"Pruefuebersicht.lst", "GAPGSPPruefuebersicht.lst"}) {
      SCOPED_TRACE(project);
      const std::string printed = PrintedText(project, *dataSet, 2019, t.months, folder.Dir());
      std::string title = t.title;
      // Replaces the first space, so "Prüfungsübersicht 2019" becomes "Prüfungsübersicht GAP/GSP
      // 2019" and one table of titles serves both projects.
      if (std::string(project) != "Pruefuebersicht.lst") title.replace(title.find(' '), 1, " GAP/GSP ");
      EXPECT_NE(printed.find(title), std::string::npos) << title << "\n" << printed;
      // The search for the title would not notice an extra range elsewhere on the page. The dash
      // may appear just where the title has one, which is for March to May.
      EXPECT_EQ(printed.find(" – ") != std::string::npos,
                std::string(t.title).find(" – ") != std::string::npos);
    }
  }
}

}  // namespace
