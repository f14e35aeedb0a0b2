// Every year and month filter of the printouts, the statistics and the lists
// keeps exactly the stored dates that a filter by strftime kept, also for
// texts the program never writes but a restored or hand-edited database may
// hold, while it reads the period through the date column's index.
#include "DbTestSupport.h"
#include "Lists.h"
#include "ReportBuilderTestSupport.h"
#include "Strings.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Tvumoindexes.h"
#include "Vehiclefilterproxys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Canonical days beside texts that are no day, or another one than they
// seem: a time with a zone falls on the day before or after; "2019-02-30"
// counts in February.
const char* const kDateTexts[] = {"2019-05-10",
                                  "10.05.2019",
                                  "2019-7-4",
                                  "2019-13-01",
                                  "",
                                  "2019-12-31",
                                  "2020-01-01",
                                  "2018-12-31",
                                  "2019-02-30",
                                  "2019-12-31 23:30-05:00",
                                  "2020-01-01 00:30+05:00",
                                  "2019-07-04 08:15:00"};

using TTexts = std::vector<std::string>;

// Runs a reference query and returns its values in row order. Only the first entry of a row is
// taken, so the query must select a single column. A negative result from Query fails the test and
// shows the SQL.
TTexts Column(const std::string& sql) {
  TDBRowList rows;
  EXPECT_GE(TDBToolkit().Query(sql, rows), 0) << sql;
  TTexts texts;
  for (AnsiStringHash& row : rows) texts.push_back(row.begin()->second);
  return texts;
}

// Returns one field of the filled records in their order. The loop starts at 1 because the
// builders read through it put an empty record first; a builder without one would lose its first
// line here.
TTexts Field(TDataSet& dataSet, const std::string& field) {
  TTexts texts;
  const std::vector<TRecordTexts> records = Records(dataSet);
  for (size_t r = 1; r < records.size(); ++r) texts.push_back(records[r].at(field));
  return texts;
}

// The twelve month counts of a month statistics line.
TTexts MonthCounts(TDataSet& dataSet, const std::string& label) {
  // The line is found by its label, not its position, so this works with and without an empty
  // first record. The count comes before at, which needs the field to exist.
  for (const TRecordTexts& record : Records(dataSet))
    if (record.count("Mangel") && record.at("Mangel") == label) {
      TTexts months;
      for (const char* m :
           {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"})
        months.push_back(record.at(m));
      return months;
    }
  // The failure is recorded here, and the empty list cannot equal the twelve expected counts
  // either.
  ADD_FAILURE() << "no line " << label;
  return {};
}

// The counts of a strftime query grouped by month, for each of the twelve.
TTexts ByMonth(const std::string& sql) {
  TDBRowList rows;
  EXPECT_GE(TDBToolkit().Query(sql, rows), 0) << sql;
  // GROUP BY returns no row for a month without dates, so the twelve places start at "0" and only
  // months found are overwritten. Month "05" goes to index 4; a month that is no number from 1 to
  // 12 is dropped.
  TTexts months(12, "0");
  for (AnsiStringHash& row : rows)
    if (const int m = StrToIntDef(row["Month"], 0); m >= 1 && m <= 12) months[m - 1] = row["N"];
  return months;
}

// Stores one vehicle, AU, GAP and badge receipt for each date text, so the same odd dates reach
// every table the filters read.
class DateFilters : public ::testing::Test {
 protected:
  DateFilters() {
    TDBTransaction seed;
    const int inspector = AddPerson("Karl", "Meier");
    for (size_t i = 0; i < std::size(kDateTexts); ++i) {
      // The plate carries the index of its date text, so a wrong result names the text: D-10
      // stands for "2020-01-01 00:30+05:00", which is still 31 December 2019 in UTC.
      const std::string plate = "D-" + std::to_string(i);
      const TSQLParam date = std::string(kDateTexts[i]);
      const int vehicle = AddVehicle(plate, 3);
      // The remainder keeps the VIN at 17 characters. Vehicles 10 and 11 therefore repeat the VINs
      // of 0 and 1, which does no harm as the results are compared by plate.
      AddVIN(vehicle, "WVWZZZ1JZ3W00000" + std::to_string(i % 10));
      // The same text serves as test date and as PlateUntil, so the cases on vehicles due meet the
      // same odd dates as those on the year.
      AddAU({.Date = date, .Vehicle = vehicle, .Assigned = 1, .PlateUntil = date, .Inspector = inspector});
      // Each receipt's count its own bit: a sum tells which receipts it holds.
      const int receipt = AddMovement(3, 1 << i, date, 0, 1);
      // The plate goes into the comment because the case on special issues compares the
      // Erläuterung field with this column.
      TDBToolkit().Exec("UPDATE BadgesInventory SET Comment = ? WHERE ID = ?", {plate, receipt});
      AddGAP({.Date = date, .Vehicle = vehicle, .Inspector = inspector});
    }
    EXPECT_TRUE(seed.Commit());
  }

  // As a member it is set up before the constructor body stores its rows, and it lasts until the
  // test ends.
  TestProgramFolder folder;
};

TEST_F(DateFilters, EveryPeriodKeepsWhatStrftimeKept) {
  // Ends inside an open quote: a case adds its first month, the closing quote and the upper limit.
  // Comparing months as text works because %m always has two digits. May to July should give D-0
  // and D-11, December D-5 and D-10.
  const std::string overview =
      "SELECT v.LicensePlate FROM AUs aus JOIN Vehicle v ON v.ID = aus.VehicleID WHERE aus.Deleted = 0 AND "
      "strftime('%Y', aus.AUDate) = '2019' AND strftime('%m', aus.AUDate) >= '";
  // Begins at FROM so that it serves both the list of plates and the counts by month.
  const std::string gapYear =
      "FROM GAP gap LEFT JOIN Vehicle v ON v.ID = gap.VehicleID WHERE gap.Deleted = 0 AND "
      "strftime('%Y', gap.GAPDate) = '2019'";
  // The program's side is a function, not a result, because it has to run again once the indexes
  // exist. An empty strftimeForm marks a month statistic, whose reference comes from the
  // statistics array below.
  struct TCase {
    const char* name;
    std::function<TTexts()> program;
    std::string strftimeForm;
  };
  // Wraps a fill call into a function that creates a new dataset at each run, so the second pass
  // does not append to the records of the first. It captures by copy, as its parameters are gone
  // by the time a case runs.
  const auto builder = [](const char* dataSetName, const char* field,
                          std::function<bool(TReportManager&)> fill) {
    return [=] {
      const auto dataSet = CreateReportDataSet(dataSetName);
      TReportManager manager(dataSet.get());
      fill(manager);
      return Field(*dataSet, field);
    };
  };
  // With the month each vehicle counts in.
  const auto plates = [](const VehicleList& list) {
    TTexts texts;
    for (const auto& vehicle : list)
      texts.push_back(vehicle->LicensePlate.StdStr() + " " + std::to_string(vehicle->Month));
    return texts;
  };
  // The cast drops the leading zero, so both sides read like "D-0 5".
  const std::string plateAndMonth =
      "SELECT v.LicensePlate || ' ' || CAST(strftime('%m', aus.AUDate) AS INT) FROM AUs aus JOIN Vehicle v "
      "ON "
      "v.ID = aus.VehicleID WHERE aus.Deleted = 0 AND strftime('%Y', aus.AUDate) = '2019'";
  // The plates a list window shows, in the order of the plates.
  const auto listed = [](bool read, const auto& rows) {
    EXPECT_TRUE(read);
    TTexts texts;
    for (const auto& row : rows) texts.push_back(row.licensePlate);
    // Only the set of plates is compared, not the list's own order. Sorting as text puts D-10
    // before D-2, just as the reference query does.
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  // Both sides of a case must give the same texts in the same order, so most references repeat an
  // ORDER BY. The two statistics without a query of their own must stay in this order: GAP/GSP
  // first, then AU.
  const TCase cases[] = {
      {"test overview of the year",
       builder("VTPruefuebersicht", "Kennzeichen",
               [](TReportManager& m) { return m.FillPruefuebersicht(2019, 1, 12); }),
       overview + "01' AND strftime('%m', aus.AUDate) <= '12' ORDER BY aus.AUDate, aus.ID"},
      {"test overview of May to July",
       builder("VTPruefuebersicht", "Kennzeichen",
               [](TReportManager& m) { return m.FillPruefuebersicht(2019, 5, 7); }),
       overview + "05' AND strftime('%m', aus.AUDate) <= '07' ORDER BY aus.AUDate, aus.ID"},
      {"test overview of December",
       builder("VTPruefuebersicht", "Kennzeichen",
               [](TReportManager& m) { return m.FillPruefuebersicht(2019, 12, 12); }),
       overview + "12' AND strftime('%m', aus.AUDate) <= '12' ORDER BY aus.AUDate, aus.ID"},
      {"vehicles due in December",
       builder("VTKundenfahrzeuge", "Kennzeichen",
               [](TReportManager& m) { return m.FillFaelligeKundenfahrzeuge(2019, 12); }),
       "SELECT v.LicensePlate FROM AUs a JOIN Vehicle v ON v.ID = a.VehicleID WHERE "
       "strftime('%m.%Y', a.PlateUntil) = '12.2019' AND a.PlateAssigned > 0 AND a.Deleted = 0 "
       "ORDER BY a.AUDate, a.ID"},
      {"vehicles due in July",
       builder("VTKundenfahrzeuge", "Kennzeichen",
               [](TReportManager& m) { return m.FillFaelligeKundenfahrzeuge(2019, 7); }),
       "SELECT v.LicensePlate FROM AUs a JOIN Vehicle v ON v.ID = a.VehicleID WHERE "
       "strftime('%m.%Y', a.PlateUntil) = '07.2019' AND a.PlateAssigned > 0 AND a.Deleted = 0 "
       "ORDER BY a.AUDate, a.ID"},
      {"glue seal receipts and special issues",
       builder("VTZuSonderabgaenge", "Erläuterung",
               [](TReportManager& m) { return m.FillZuSonderabgaenge(2019, 3); }),
       "SELECT Comment FROM BadgesInventory WHERE BadgeTypeID = 3 AND BadgeReasonID NOT IN (6, 7) AND "
       "strftime('%Y', BadgeDate) = '2019' AND Deleted != 1 ORDER BY BadgeDate, ID"},
      {"glue seal stock carried into 2020",
       [] {
         // The result here is the carried stock, not a field. With one bit for each receipt the
         // sum is 1 + 32 + 128 + 256 + 1024 + 2048 = 3489, so a date wrongly kept or dropped can
         // be read from the difference.
         const auto dataSet = CreateReportDataSet("VTPlakettenbestandKFZKlebesiegel");
         int carried = 0;
         TReportManager(dataSet.get()).FillPlakettenbestandKFZKlebesiegel(2020, carried);
         return TTexts{std::to_string(carried)};
       },
       "SELECT SUM(Count) FROM BadgesInventory WHERE BadgeTypeID = 3 AND "
       "strftime('%Y', BadgeDate) < '2020' AND Deleted != 1"},
      {"glue seal receipts of each month",
       [] {
         // Months without receipts must show 0, which is why the reference generates the months 01
         // to 12 itself. December holds receipts 5 and 10: 32 + 1024 = 1056.
         const auto dataSet = CreateReportDataSet("VTPlakettenbestandKFZKlebesiegel");
         int carried = 0;
         TReportManager(dataSet.get()).FillPlakettenbestandKFZKlebesiegel(2019, carried);
         return Field(*dataSet, "Zugang");
       },
       "SELECT COALESCE((SELECT SUM(b.Count) FROM BadgesInventory b WHERE b.BadgeTypeID = 3 AND b.Deleted != "
       "1 "
       "AND strftime('%Y', b.BadgeDate) = '2019' AND strftime('%m', b.BadgeDate) = m.Month), 0) FROM "
       "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
       "SELECT printf('%02d', i) AS Month FROM n) m"},
      {"GAP/GSP test overview",
       builder("VTPruefuebersichtGAPGSP", "Kennzeichen",
               [](TReportManager& m) { return m.FillGAPGSPPruefuebersicht(2019, 1, 12); }),
       "SELECT v.LicensePlate " + gapYear + " AND gap.PlateAssigned = 1 ORDER BY gap.GAPDate, gap.ID"},
      {"GAP/GSP defect statistics",
       [] {
         const auto dataSet = CreateReportDataSet("VTMaengelstatistikGAPGSP");
         TReportManager(dataSet.get()).FillMaengelstatistikGAPGSP(2019);
         return MonthCounts(*dataSet, "Anzahl Fahrzeuge");
       },
       ""},
      {"AU result statistics",
       [] {
         const auto dataSet = CreateReportDataSet("VTMaengelstatistik");
         // This builder writes no empty first record, which does not matter to a search by label.
         TReportManager(dataSet.get()).FillErgebnisstatistikAU(2019, 3);
         return MonthCounts(*dataSet, "Anzahl Fahrzeuge");
       },
       ""},
      {"vehicles of the year's statistics", [&] { return plates(VehicleList(2019, 0)); },
       plateAndMonth + " ORDER BY aus.ID"},
      {"vehicles of the year's statistics without VINs",
       [&] { return plates(VehicleList(2019, 0, TVehicleVins::Skipped)); },
       plateAndMonth + " ORDER BY aus.ID"},
      {"vehicles of December's evidence sheets", [&] { return plates(VehicleList(2019, 12)); },
       plateAndMonth + " AND strftime('%m', aus.AUDate) = '12' ORDER BY aus.ID"},
      {"AU list of 2019",
       [&] {
         std::vector<TAURow> rows;
         const bool read = TAUList().Load(TDBToolkit(), {.firstYear = 2019, .lastYear = 2019}, 0, rows);
         return listed(read, rows);
       },
       "SELECT v.LicensePlate FROM AUs aus JOIN Vehicle v ON v.ID = aus.VehicleID WHERE "
       "strftime('%Y', aus.AUDate) = '2019' ORDER BY v.LicensePlate"},
      {"GAP/GSP list of 2018 to 2019",
       [&] {
         // Both years belong to the range, so D-7 of 31 December 2018 is in, while D-9 is out: its
         // zone moves it into 2020.
         std::vector<TGAPRow> rows;
         const bool read = TGAPList().Load(TDBToolkit(), {.firstYear = 2018, .lastYear = 2019}, 0, rows);
         return listed(read, rows);
       },
       "SELECT v.LicensePlate FROM GAP gap JOIN Vehicle v ON v.ID = gap.VehicleID WHERE "
       "strftime('%Y', gap.GAPDate) BETWEEN '2018' AND '2019' ORDER BY v.LicensePlate"},
  };
  // Used in the order of the cases that have no query of their own.
  const std::string statistics[] = {
      "SELECT strftime('%m', gap.GAPDate) AS Month, COUNT(*) AS N " + gapYear + " GROUP BY 1",
      "SELECT strftime('%m', aus.AUDate) AS Month, COUNT(*) AS N FROM AUs aus JOIN Vehicle v ON v.ID = "
      "aus.VehicleID WHERE aus.Deleted = 0 AND strftime('%Y', aus.AUDate) = '2019' GROUP BY 1"};
  // Twice: as the date column's index reads it, and as a scan of the table.
  for (const bool indexed : {false, true}) {
    // The first pass runs without the lookup indexes. They are created only before the second, on
    // the same rows, so a difference between the passes can come only from the way the dates are
    // read. If creating them fails the test stops, as the second pass would merely repeat the
    // first.
    if (indexed) {
      ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
    }
    // Starts again at 0 in each pass; carried over, it would read past the end of the two
    // statistics.
    int monthly = 0;
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (indexed ? ", indexed" : ""));
      const TTexts expected =
          c.strftimeForm.empty() ? ByMonth(statistics[monthly++]) : Column(c.strftimeForm);
      EXPECT_EQ(c.program(), expected);
    }
  }
}

}  // namespace
