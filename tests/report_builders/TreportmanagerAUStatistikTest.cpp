// The AU result statistics and the defect statistics of a vehicle group:
// their lines in order, and each line counting what its own count query
// counts.
#include "DbTestSupport.h"
#include "Exceptions.h"
#include "MonthNames.h"
#include "ReportBuilderTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Treportqueries.h"

#include <gtest/gtest.h>

#include <source_location>

#include <memory>
#include <random>

namespace {

// Fixture that holds one "VTMaengelstatistik" data set, which both the result statistics and the
// defect statistics fill. A test seeds AUs where it needs them, runs a Fill method through a
// TReportManager on the data set, and reads the records back with Labels and Line. Before the same
// data set is filled a second time it has to be cleared, or the old lines would still be found.
class AUStatistik : public ::testing::Test {
 protected:
  AUStatistik() : dataSet(CreateReportDataSet("VTMaengelstatistik")) {}

  // After a defect statistics run the first label is "", because that report opens with an empty
  // record; the result statistics have no such record.
  std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (const TRecordTexts& record : Records(*dataSet)) labels.push_back(record.at("Mangel"));
    return labels;
  }
  // The record labelled label: its months from January, then Summe.
  std::vector<std::string> Line(const std::string& label) {
    // The first record with the label wins, so a label that occurred twice would show only its
    // first line here; the order and number of lines are checked through Labels.
    for (const TRecordTexts& record : Records(*dataSet))
      if (record.at("Mangel") == label) {
        std::vector<std::string> counts;
        // The field names are the month abbreviations, so the result has 13 entries: index 0 is
        // January, 11 December and 12 the sum.
        for (const TMonthName& month : kMonthNames) counts.push_back(record.at(month.abbreviated));
        counts.push_back(record.at("Summe"));
        return counts;
      }
    // The failure is not fatal. The empty vector returned after it differs from any 13 expected
    // counts, so the caller's comparison fails too.
    ADD_FAILURE() << "no line " << label;
    return {};
  }
  static std::vector<std::string> Zeros() { return std::vector<std::string>(13, "0"); }

  // Declared before dataSet, so the folder is set up before the data set is created and is torn
  // down after it.
  TestProgramFolder folder;
  std::unique_ptr<TVirtualTable> dataSet;
};

// These three lines stand in both statistics in the same order, directly before the badge year
// lines where there are any.
const std::vector<std::string> kResults = {"Anzahl Fahrzeuge", "Bestanden", "Nicht bestanden"};

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Nothing is seeded: only the lines, their order and their constant fields matter here, not the
// counts. The cases show that groups 100 and 101 get no badge year lines even when three years are
// asked for, and that a group without test points keeps "Keine" and the result lines.
TEST_F(AUStatistik, DefectStatisticsLinesOfAGroupInOrder) {
  const std::vector<std::string> badges19 = {"Prüfplakette zugeteilt für 2019",
                                             "Prüfplakette zugeteilt für 2020",
                                             "Prüfplakette zugeteilt für 2021"};
  struct TCase {
    const char* name;
    // badgeYears is the number of "Prüfplakette zugeteilt für" lines asked for, counted up from
    // year: 2019 with 3 gives 2019, 2020 and 2021, and 0 gives none.
    int year, group, badgeYears;
    std::vector<std::string> labels;  // after the empty record; group 3: 19
  } cases[] = {
      {"Group3", 2019, 3, 3,
       Concat({{"Keine", "Leerlaufdrehzahl", "Lambda im erhöhten Leerlauf", "CO-Gehalt bei erhöhtem Leerlauf",
                "Sichtprüfung (Kontrollleuchte)", "Status Kontrollleuchte", "Ansteuerung Kontrollleuchte",
                "Prüfbereitschaft", "Signale Regelsonden", "Fehlerspeicher", "Kein Kommunikationsaufbau"},
               kResults,
               badges19,
               {"Prüfnachweissiegel verklebt", "Plakette bzw. Siegel nicht zugeteilt"}})},
      {"Group3WithoutBadgeYears", 2019, 3, 0,
       Concat({{"Keine", "Leerlaufdrehzahl", "Lambda im erhöhten Leerlauf", "CO-Gehalt bei erhöhtem Leerlauf",
                "Sichtprüfung (Kontrollleuchte)", "Status Kontrollleuchte", "Ansteuerung Kontrollleuchte",
                "Prüfbereitschaft", "Signale Regelsonden", "Fehlerspeicher", "Kein Kommunikationsaufbau"},
               kResults,
               {"Prüfnachweissiegel verklebt", "Plakette bzw. Siegel nicht zugeteilt"}})},
      {"Group101", 2019, 101, 3,
       Concat({{"Keine", "Erhöhte Leerlaufdrehzahl", "CO-Gehalt bei erhöhtem Leerlauf"},
               kResults,
               {"Prüfnachweissiegel verklebt", "Prüfnachweissiegel nicht zugeteilt"}})},
      {"Group100Before2010", 2009, 100, 3,
       Concat({{"Keine", "Leerlaufdrehzahl", "CO-Gehalt bei Leerlauf"},
               kResults,
               {"Prüfnachweissiegel verklebt", "Prüfnachweissiegel nicht zugeteilt"}})},
      {"Group5", 2019, 5, 1,
       Concat({{"Keine", "Sichtprüfung (Bis 31.12.2009)", "Beschleunigungszeit", "Trübungswert",
                "Abregeldrehzahl", "Leerlaufdrehzahl"},
               kResults,
               {"Prüfplakette zugeteilt für 2019", "Prüfnachweissiegel verklebt",
                "Plakette bzw. Siegel nicht zugeteilt"}})},
      {"GroupOutsideTheTable", 2019, 8, 3,
       Concat({{"Keine"},
               kResults,
               badges19,
               {"Prüfnachweissiegel verklebt", "Plakette bzw. Siegel nicht zugeteilt"}})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's data set, so each starts by emptying it.
    dataSet->Clear();
    TReportManager(dataSet.get()).FillMaengelstatistikAU(c.year, c.group, c.badgeYears);
    const std::vector<TRecordTexts> records = Records(*dataSet);
    // One more than the labels, for the empty record at the front. The check is fatal because the
    // code below takes records[0] and labels.begin() + 1.
    ASSERT_EQ(records.size(), c.labels.size() + 1);
    for (const auto& [field, value] : records[0]) EXPECT_EQ(value, "") << field;
    const std::vector<std::string> labels = Labels();
    EXPECT_EQ(std::vector<std::string>(labels.begin() + 1, labels.end()), c.labels);
    for (std::size_t r = 1; r < records.size(); ++r) {
      EXPECT_EQ(records[r].at("FahrzeugGruppenID"), std::to_string(c.group));
      const std::string& label = records[r].at("Mangel");
      const bool badgeLine = label.starts_with("Prüfplakette zugeteilt für ");
      // AddData holds the distance of the badge year from the report year, read here from the last
      // four characters of the label: "… für 2021" in the 2019 report gives "2". On other lines it
      // stays empty.
      EXPECT_EQ(records[r].at("AddData"),
                badgeLine ? std::to_string(std::stoi(label.substr(label.size() - 4)) - c.year) : "")
          << label;
    }
  }
}

// The same AUs are reported for 2009 and for 2010. In 2009 the badge year lines count by the year
// the badge runs to, while in 2010 they are still listed but stay at zero, although the AU of
// 2010-03-01 runs to 2012.
TEST_F(AUStatistik, ResultStatisticsCountBadgeYearsOnlyBefore2010) {
  TDBTransaction seeding;
  const int car = AddVehicle("B-A 1", 3), krad = AddVehicle("B-K 1", 101);
  AddAU({"2009-02-01", car, 1, 1, "2009-12-31"});
  AddAU({"2009-02-02", car, 1, 1, "2011-02-28"});
  AddAU({"2009-05-03", krad, 1, 1, "2010-05-31"});
  AddAU({"2009-05-04", car, 0, 0});
  AddAU({"2010-03-01", car, 1, 1, "2012-03-31"});
  AddAU({"2010-03-02", krad, 0, 0});
  // The rows are committed before the first report is filled; a failed commit is reported here and
  // not only through wrong counts.
  EXPECT_TRUE(seeding.Commit());

  TReportManager(dataSet.get()).FillErgebnisstatistikAU(2009, 3);
  EXPECT_EQ(Labels(), Concat({kResults,
                              {"Prüfplakette zugeteilt für 2009", "Prüfplakette zugeteilt für 2010",
                               "Prüfplakette zugeteilt für 2011", "Prüfnachweissiegel verklebt",
                               "Plakette bzw. Siegel nicht zugeteilt"}}))
      << "no empty record";
  const std::vector<TRecordTexts> records = Records(*dataSet);
  // The result statistics run over all groups, so their records carry group 0, unlike the defect
  // statistics, which carry the group asked for.
  for (const TRecordTexts& record : records) EXPECT_EQ(record.at("FahrzeugGruppenID"), "0");
  // Index 3 is the first badge year line, after the three result lines; its distance from 2009 is
  // 0, and that of the third badge line, index 5, is 2.
  EXPECT_EQ(records[3].at("AddData"), "0");
  EXPECT_EQ(records[5].at("AddData"), "2");
  EXPECT_EQ(records[0].at("AddData"), "");
  using L = std::vector<std::string>;
  // AUs are counted, not distinct vehicles: the same car was tested twice in February and gives 2.
  // With one AU each of the car and the group 101 vehicle in May the sum is 4.
  EXPECT_EQ(Line("Anzahl Fahrzeuge"), (L{"0", "2", "0", "0", "2", "0", "0", "0", "0", "0", "0", "0", "4"}));
  EXPECT_EQ(Line("Prüfplakette zugeteilt für 2009"),
            (L{"0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1"}));
  // The one badge for 2010 belongs to the group 101 vehicle, so these lines do not leave out
  // groups above 100.
  EXPECT_EQ(Line("Prüfplakette zugeteilt für 2010"),
            (L{"0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "1"}));
  EXPECT_EQ(Line("Prüfplakette zugeteilt für 2011"),
            (L{"0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1"}));
  // Only the May AU of the group 101 vehicle counts; the two passed February AUs of the car, group
  // 3, do not.
  EXPECT_EQ(Line("Prüfnachweissiegel verklebt"),
            (L{"0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "1"}))
      << "before 2010 only groups above 100";

  dataSet->Clear();
  TReportManager(dataSet.get()).FillErgebnisstatistikAU(2010, 3);
  for (const char* label : {"Prüfplakette zugeteilt für 2010", "Prüfplakette zugeteilt für 2011",
                            "Prüfplakette zugeteilt für 2012"})
    EXPECT_EQ(Line(label), Zeros()) << label;
  // From 2010 on the car's AU counts here as well, so March shows the passed AU of group 3.
  EXPECT_EQ(Line("Prüfnachweissiegel verklebt"),
            (L{"0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1"}));
  EXPECT_EQ(Line("Nicht bestanden"), (L{"0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1"}));

  dataSet->Clear();
  // With no badge years asked for, the badge lines vanish altogether instead of showing zeros.
  TReportManager(dataSet.get()).FillErgebnisstatistikAU(2009, 0);
  EXPECT_EQ(Labels(),
            Concat({kResults, {"Prüfnachweissiegel verklebt", "Plakette bzw. Siegel nicht zugeteilt"}}));
}

// "Keine" takes the AUs whose defect bits all lie outside the group's mask, so an AU can carry
// defect bits and still count there. The masks meant are those listed in PointsOf: 0x6E0243 for
// group 3 and 0x3C01 for group 4.
TEST_F(AUStatistik, BitsOutsideAGroupsMaskCountUnderKeine) {
  TDBTransaction seeding;
  const int otto = AddVehicle("B-O 3", 3), diesel = AddVehicle("B-D 4", 4);
  AddAU({"2019-04-01", otto, 1, 1, "2021-04-30", 0x100});
  AddAU({"2019-04-02", otto, 1, 1, "2021-04-30", 0x10000 | 0x100000});
  AddAU({"2019-04-03", diesel, 1, 1, "2021-04-30", 0x10000 | 0x100000});
  AddAU({"2019-04-04", diesel, 0, 1, "2021-04-30", 0x800});
  EXPECT_TRUE(seeding.Commit());
  const auto april = [](int count) {
    std::vector<std::string> line(13, "0");
    // Index 3 is April and 12 the sum; with all AUs in April both hold the same number.
    line[3] = line[12] = std::to_string(count);
    return line;
  };

  TReportManager(dataSet.get()).FillMaengelstatistikAU(2019, 3, 3);
  // Both AUs of the group 3 vehicle count: 0x100 as well as 0x10000 | 0x100000 have no bit in
  // common with 0x6E0243. The first also counts under "Prüfbereitschaft", since that line asks for
  // its own bit and not for the mask.
  EXPECT_EQ(Line("Keine"), april(2));
  EXPECT_EQ(Line("Prüfbereitschaft"), april(1));
  for (const char* label : {"Leerlaufdrehzahl", "Fehlerspeicher", "Kein Kommunikationsaufbau"})
    EXPECT_EQ(Line(label), Zeros()) << label;

  dataSet->Clear();
  TReportManager(dataSet.get()).FillMaengelstatistikAU(2019, 4, 3);
  // 0x800 lies in 0x3C01, so the second diesel AU counts under "Trübungswert" and not here; the
  // first has only bits outside the mask and is the one counted.
  EXPECT_EQ(Line("Keine"), april(1));
  EXPECT_EQ(Line("Trübungswert"), april(1));
  EXPECT_EQ(Line("Nicht bestanden"), april(1));
}

// The lines as their own count queries give them, through AddMonthRow.
class ReferenceLines {
 public:
  ReferenceLines(TDataSet& dataSet, int year) : manager(&dataSet), year(year) {}

  // Their count queries are the test's own statements, not the program's.
  void Line(const std::string& label, int kind, std::initializer_list<TSqlArg> args, int group,
            const std::string& extra = "") {
    const TStatementCaller reference(std::source_location::current());
    // Kind 0 means a line without a count query: the empty pattern goes on unformatted, and the
    // line is listed with zeros, as for badge years from 2010 on.
    const std::string pattern = kind > 0 ? TReportManager::SqlAUStatistik(year, kind) : std::string();
    manager.AddMonthRow(pattern.empty() ? pattern : FormatSqlPattern(pattern, args), label, group, extra);
  }
  void Bit(int bit, const std::string& label, int group) {
    // Lives until the method returns, so the statement AddMonthRow runs falls within its scope.
    const TStatementCaller reference(std::source_location::current());
    manager.AddMonthRow(FormatSqlPattern(TReportManager::SqlMaengelByBit(year, bit), {group}), label, group,
                        "");
  }

  TReportManager manager;
  int year;
};

// The mask goes into the "Keine" query; the bits give the defect lines in the order of the report,
// which is not the order of the bit values.
struct TGroupPoints {
  int mask;
  std::vector<std::pair<int, const char*>> bits;
};

// Mask and bits are kept apart because they need not agree: groups 3, 6 and 7 list 0x100,
// "Prüfbereitschaft", but their masks lack it. For group 1 they do agree: 0x201D is 0x2000 + 0x10
// + 0x8 + 0x4 + 0x1, its five lines.
TGroupPoints PointsOf(int group) {
  const std::pair<int, const char*> idle{0x1, "Leerlaufdrehzahl"}, lambda{0x2, "Lambda im erhöhten Leerlauf"},
      timing{0x4, "Zündzeitpunkt"}, dwell{0x8, "Schließwinkel"}, co{0x10, "CO-Gehalt bei Leerlauf"},
      raised{0x20, "Erhöhte Leerlaufdrehzahl"}, coRaised{0x40, "CO-Gehalt bei erhöhtem Leerlauf"},
      loop{0x80, "Regelkreisprüfung"}, ready{0x100, "Prüfbereitschaft"}, memory{0x200, "Fehlerspeicher"},
      governed{0x400, "Abregeldrehzahl"}, opacity{0x800, "Trübungswert"},
      accel{0x1000, "Beschleunigungszeit"}, visual{0x2000, "Sichtprüfung (Bis 31.12.2009)"},
      lampVisual{0x20000, "Sichtprüfung (Kontrollleuchte)"}, lampOn{0x40000, "Ansteuerung Kontrollleuchte"},
      lampStatus{0x80000, "Status Kontrollleuchte"}, probes{0x200000, "Signale Regelsonden"},
      noComm{0x400000, "Kein Kommunikationsaufbau"};
  switch (group) {
    case 1:
      return {0x201D, {idle, timing, dwell, co, visual}};
    case 2:
      return {0x20D7, {idle, timing, co, lambda, coRaised, loop, visual}};
    case 3:
      return {0x6E0243,
              {idle, lambda, coRaised, lampVisual, lampStatus, lampOn, ready, probes, memory, noComm}};
    case 4:
    case 5:
      return {0x3C01, {visual, accel, opacity, governed, idle}};
    case 6:
    case 7:
      return {0x4E1E01,
              {idle, accel, opacity, governed, lampVisual, lampStatus, lampOn, ready, memory, noComm}};
    case 100:
      return {0x11, {idle, co}};
    case 101:
      return {0x60, {raised, coRaised}};
    default:
      return {0, {}};
  }
}

// AUs around 2009, 2010 and 2019 with every kind of odd value the conditions
// meet: NULL and unknown groups, results and assignments, dates that are
// no dates, masks with bits of no test point, deleted and NULL Deleted.
void SeedBusyYears() {
  // A fixed seed, so a run can be repeated with the same rows. Adding or moving a draw changes all
  // rows after it.
  std::mt19937 random(4711);
  // Each entry has the same chance, so repeating a value in the list makes it more frequent:
  // Deleted is 0 in four of six draws.
  const auto pick = [&](const std::vector<TSQLParam>& values) { return values[random() % values.size()]; };
  TDBTransaction seeding;
  std::vector<int> vehicles;
  // Three vehicles for each of twelve groups, 36 in all, among them groups NULL and 0 and group 8,
  // which PointsOf does not know.
  for (TSQLParam group :
       {TSQLParam(1), TSQLParam(2), TSQLParam(3), TSQLParam(4), TSQLParam(5), TSQLParam(6), TSQLParam(7),
        TSQLParam(8), TSQLParam(100), TSQLParam(101), TSQLParam(), TSQLParam(0)})
    for (int i = 0; i < 3; ++i) vehicles.push_back(AddVehicle("S-" + std::to_string(vehicles.size()), group));
  const int bits[] = {0x1,     0x2,     0x4,     0x8,     0x10,     0x20,     0x40,
                      0x80,    0x100,   0x200,   0x400,   0x800,    0x1000,   0x2000,
                      0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000, 0x400000};
  for (int i = 0; i < 1500; ++i) {
    // The three report years stand twice and the years around them once, so rows just outside a
    // report's year are there to be wrongly counted.
    const int years[] = {2008, 2009, 2009, 2010, 2010, 2011, 2018, 2019, 2019, 2020};
    const int year = years[random() % std::size(years)];
    char date[16];
    // Days stop at 28, so the date exists in every month.
    std::snprintf(date, sizeof date, "%d-%02d-%02d", year, 1 + int(random() % 12), 1 + int(random() % 28));
    int mask = 0;
    // Up to three draws, and the same bit may come twice; a mask thus has zero to three bits.
    for (int b = 0, n = int(random() % 4); b < n; ++b) mask |= bits[random() % std::size(bits)];
    char until[16];
    // Runs to the AU's year or one of the two after it, the span the three badge year lines cover.
    std::snprintf(until, sizeof until, "%d-%02d-01", year + int(random() % 3), 1 + int(random() % 12));
    TAUSeed au;
    au.Date = random() % 50 == 0 ? TSQLParam("kein Datum") : TSQLParam(date);
    au.Vehicle = random() % 40 == 0 ? 9999 : vehicles[random() % vehicles.size()];
    au.Result = pick({0, 1, 2, 1, 0, TSQLParam()});
    au.Assigned = pick({0, 1, 1, 2, TSQLParam()});
    au.PlateUntil = pick({TSQLParam(until), TSQLParam(until), TSQLParam("1899-12-30"), TSQLParam()});
    au.Mask = random() % 30 == 0 ? TSQLParam() : TSQLParam(mask);
    au.Deleted = pick({0, 0, 0, 0, 1, TSQLParam()});
    AddAU(au);
  }
  EXPECT_TRUE(seeding.Commit());
}

// Compares the Fill methods with ReferenceLines over the random rows. Whole records are compared,
// so order, labels, group, AddData and all counts must agree.
TEST_F(AUStatistik, EveryRecordEqualsItsLinesCountQuery) {
  SeedBusyYears();
  const auto reference = CreateReportDataSet("VTMaengelstatistik");
  for (int year : {2009, 2010, 2019}) {
    SCOPED_TRACE(year);
    dataSet->Clear();
    reference->Clear();
    TReportManager(dataSet.get()).FillErgebnisstatistikAU(year, 3);
    ReferenceLines part(*reference, year);
    part.Line("Anzahl Fahrzeuge", 6, {}, 0);
    part.Line("Bestanden", 7, {}, 0);
    part.Line("Nicht bestanden", 8, {}, 0);
    // Before 2010 each badge line has its query, kind 9, with the badge year as argument; from
    // 2010 on kind 0 gives the zero line.
    for (int i = 0; i < 3; ++i)
      part.Line("Prüfplakette zugeteilt für " + std::to_string(year + i), year < 2010 ? 9 : 0, {year + i}, 0,
                std::to_string(i));
    part.Line("Prüfnachweissiegel verklebt", 13, {}, 0);
    part.Line("Plakette bzw. Siegel nicht zugeteilt", 10, {}, 0);
    EXPECT_EQ(Records(*dataSet), Records(*reference));

    for (int group : {1, 2, 3, 4, 5, 6, 7, 8, 100, 101}) {
      SCOPED_TRACE(group);
      dataSet->Clear();
      reference->Clear();
      TReportManager(dataSet.get()).FillMaengelstatistikAU(year, group, 3);
      // The defect statistics open with an empty record, so the reference needs one too before its
      // first line.
      reference->Append();
      reference->Post();
      const TGroupPoints points = PointsOf(group);
      // The query takes the mask first and then the group.
      part.Line("Keine", 11, {points.mask, group}, group);
      for (const auto& [bit, label] : points.bits) part.Bit(bit, label, group);
      part.Line("Anzahl Fahrzeuge", 1, {group}, group);
      part.Line("Bestanden", 2, {group}, group);
      part.Line("Nicht bestanden", 3, {group}, group);
      if (group < 100)
        for (int i = 0; i < 3; ++i)
          part.Line("Prüfplakette zugeteilt für " + std::to_string(year + i), year < 2010 ? 4 : 0,
                    {year + i, group}, group, std::to_string(i));
      // Group 100 before 2010 gets a zero line here: the query runs only for groups above 100, or
      // for every group from 2010 on.
      part.Line("Prüfnachweissiegel verklebt", group > 100 || year >= 2010 ? 12 : 0, {group}, group);
      part.Line(std::string(group < 100 ? "Plakette bzw. Siegel" : "Prüfnachweissiegel") + " nicht zugeteilt",
                5, {group}, group);
      EXPECT_EQ(Records(*dataSet), Records(*reference));
    }
  }
}

TEST_F(AUStatistik, ARefusedStatementRaisesAndAppendsNothing) {
  ASSERT_TRUE(TDBToolkit().Exec("DROP TABLE AUs"));
  EXPECT_THROW(TReportManager(dataSet.get()).FillErgebnisstatistikAU(2019, 3), EDatabaseError);
  EXPECT_THROW(TReportManager(dataSet.get()).FillMaengelstatistikAU(2019, 3, 3), EDatabaseError);
  // Not even the empty record that opens the defect statistics may be left behind when the
  // statement fails.
  EXPECT_EQ(dataSet->RecordCount(), 0);
}

}  // namespace
