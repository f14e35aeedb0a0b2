// The printouts of several parts: the yearly AU defect statistics and the
// monthly evidence sheets, through the real printer and its preview, with
// the wait dialog's calls recorded.
#include "ReportTablesTestSupport.h"
#include "Reporttablebuilders.h"
#include "StatisticsTestSupport.h"
#include "Vehicleproxyyearly.h"

#include <array>
#include <filesystem>
#include <tuple>

namespace {

// One designer the run opened: its project and variables.
struct TDesigned {
  // The text of the designer's project field, path included. The tests compare its last component
  // through FileName, as the folder differs from run to run.
  std::string project;
  // Keyed as the designer lists them, with the prefix "Variables." or "Globals.". Tests that
  // expect a variable to be absent ask with count(), since at() throws on a missing key.
  std::map<std::string, std::string> variables;
};

// Fixture for the printouts of the window. It swaps the handlers of the shared ReportPrinterWait()
// for recorders writing to waitLog, so a test can read the range, the steps and the final hide of
// a run, and it puts the old handlers back at the end.
class StatisticsPrintouts : public StatisticsTest {
 protected:
  // The copy in saved is taken in the initializer list, before the body overwrites the handlers;
  // taken later, it would hold the recorders themselves. The base class has set up the program
  // folder by then, so the company and the inspector can be stored.
  StatisticsPrintouts() : saved(ReportPrinterWait()) {
    AddCompany();
    inspector = AddPerson("Karl", "Meier");
    TReportPrinterWait& wait = ReportPrinterWait();
    // Each entry starts with its kind, so a text can't be mistaken for a step when Steps() counts.
    // The handlers capture this and are valid only while the fixture lives.
    wait.SetText = [this](const std::string& text) { waitLog.push_back("text " + text); };
    // Keeps the maximum alone, the figure that depends on the printout; the other two arguments
    // are dropped.
    wait.SetRange = [this](int, int maximum, int) { waitLog.push_back("range " + std::to_string(maximum)); };
    wait.StepIt = [this] { waitLog.push_back("step"); };
    wait.Hide = [this] { waitLog.push_back("hide"); };
    wait.Show = [this] { waitLog.push_back("show"); };
  }
  // Runs before waitLog and the base members are destroyed, so the shared object is left with no
  // handler that points into a dead fixture.
  ~StatisticsPrintouts() override { ReportPrinterWait() = saved; }

  // An AU of a new vehicle; esn is its emission key (empty: none).
  void AddVehicleAU(const std::string& plate, int group, const std::string& date,
                    const std::string& esn = "") {
    // The plate must not be empty: its last character becomes the twelfth of the VIN. "KI-OT 7"
    // gives WVWZZZ1JZ3W723456, 17 characters, which is why the sheet tests look for "W723456".
    // Vehicles of one test need plates with different endings if their VINs are to differ.
    const int vehicle = AddVehicle(plate, group);
    AddVIN(vehicle, "WVWZZZ1JZ3W" + plate.substr(plate.size() - 1) + "23456");
    // With an empty key the column keeps what AddVehicle stored.
    if (!esn.empty()) TDBToolkit().Exec("UPDATE Vehicle SET EmissionCode = ? WHERE ID = ?", {esn, vehicle});
    AddAU({.Date = date, .Vehicle = vehicle, .Assigned = 1, .Inspector = inspector});
  }

  // Clicks button with the designer option; count designers are answered.
  std::vector<TDesigned> Designed(QPushButton* TfrmStatistics::*button, size_t count) {
    // Filled by the designer answers while the click is running and returned after Open is done,
    // so the references captured below stay valid. Its size is the number of designers that really
    // opened, which may be less than count.
    std::vector<TDesigned> designed;
    Open([&](TfrmStatistics& f) {
      // The answers have to be lined up before the click, because the designers open and close
      // within it. Offering one more than expected lets a test notice a surplus part.
      for (size_t i = 0; i < count; ++i)
        responder.AnswerForm([&designed](QDialog& d) {
          // The cast is unchecked, so the forms opened during the click must be designers. With
          // the option below set, no preview is expected here.
          auto& designer = static_cast<TfrmReportDesigner&>(d);
          TDesigned part{designer.edtProject->text().toStdString(), {}};
          for (int row = 0; row < designer.lvVariables->topLevelItemCount(); ++row)
            part.variables[designer.lvVariables->topLevelItem(row)->text(0).toStdString()] =
                designer.lvVariables->topLevelItem(row)->text(1).toStdString();
          designed.push_back(part);
        });
      f.chkOpenInDesigner->setChecked(true);
      (f.*button)->click();
      // Checked straight after the click: the run has to give the window back before the handler
      // returns.
      EXPECT_TRUE(f.isEnabled());
    });
    return designed;
  }

  // Compares whole entries, so "step" matches but a "text ..." entry does not.
  size_t Steps() const { return std::count(waitLog.begin(), waitLog.end(), "step"); }

  // Declared ahead of the other members and filled in the constructor's initializer list; the
  // destructor writes it back.
  TReportPrinterWait saved;
  int inspector = 0;
  std::vector<std::string> waitLog;
};

// Accepts both separators, as the project paths may hold either. "\Reports\AU_KRAD.lst" gives
// "AU_KRAD.lst"; without a separator npos + 1 wraps to 0 and the whole text is returned.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// No AU is stored here, and still the seventeen parts appear: a yearly statistic is printed for an
// empty year too, unlike an evidence sheet, which needs an AU.
TEST_F(StatisticsPrintouts, YearlyStatisticsAreSeventeenPartsWithTheVariablesOfTheirMoment) {
  const std::vector<TDesigned> parts = Designed(&TfrmStatistics::btnMaengelstatistik, 17);
  ASSERT_EQ(parts.size(), 17u);
  // operator[] starts a new project at 0, so the map ends as a count per file: 4 + 8 + 1 + 1 + 3 =
  // 17.
  std::map<std::string, int> projects;
  for (const TDesigned& part : parts) ++projects[FileName(part.project)];
  EXPECT_EQ(projects, (std::map<std::string, int>{{"AU_DIESEL_Eu4.lst", 4},
                                                  {"AU_DIESEL_GTEu4.lst", 8},
                                                  {"AU_KRAD.lst", 1},
                                                  {"AU_OTTO_NoOBD.lst", 1},
                                                  {"AU_OTTO_OBD.lst", 3}}));
  // Samples at the places where the variables change. A null vehicleType means the part has no
  // such variable. The motorcycle part, 16, still shows "Diesel über 3.5 t": a value set for the
  // diesel parts stays in the variables handed to later ones.
  const struct {
    size_t part;
    const char* name;
    const char* vehicleType;
  } expected[] = {{0, "Ottomotor ohne OBD (Pkw; bis Euro 4/IV)", nullptr},
                  {3, "Ottomotor mit OBD (Pkw; bis Euro 6/VI)", nullptr},
                  {4, "Diesel bis 3,5 t (Pkw; bis Euro 4)", "Diesel bis 3,5 t"},
                  {9, "Diesel bis 3,5 t (Lkw/Busse; bis Euro VI)", "Diesel bis 3,5 t"},
                  {10, "Diesel über 3.5 t (Pkw; bis Euro 4)", "Diesel über 3.5 t"},
                  {16, "Kraftrad", "Diesel über 3.5 t"}};
  for (const auto& e : expected) {
    const auto& variables = parts[e.part].variables;
    EXPECT_EQ(variables.at("Variables.StatisticsName"), e.name) << e.part;
    // A missing variable and an empty one both read as "" here; count() comes first so that at()
    // can't throw.
    EXPECT_EQ(variables.count("Variables.VehicleType") ? variables.at("Variables.VehicleType") : "",
              e.vehicleType ? e.vehicleType : "")
        << e.part;
    EXPECT_EQ(variables.at("Globals.Kontrollnummer"), "AB-1-23-4567-8");
    EXPECT_EQ(variables.at("Globals.Jahr"), "2019");
  }
  EXPECT_TRUE(responder.Boxes().empty());
  EXPECT_EQ(
      waitLog.front(),
      "text Bitte warten - Ihr Ausdruck wird gerade erstellt.\nErforderliche Daten werden zusammengetragen.");
  // One more than the seventeen parts.
  EXPECT_EQ(waitLog[1], "range 18");
  // The wait dialog has to be hidden as the last thing of the run, after the final step.
  EXPECT_EQ(waitLog.back(), "hide");
  EXPECT_FALSE(WaitCursorShown());
}

// Calls the builder twice with one shared VehicleList. The first part takes the vehicle out of the
// running, so the second, with the same proxy, counts none. That is what keeps an AU from being
// counted in two categories, and it makes the order of the calls matter.
TEST_F(StatisticsPrintouts, YearlyPartCountsAMarchAUInItsThirdRowAndOnlyInTheFirstCategory) {
  AddVehicleAU("KI-OT 1", 2, "2019-03-12");
  ReportPrinter printer;
  // With -1 in place of a month the list covers the whole year, as the March AU found below shows.
  VehicleList year(2019, -1);
  ReportPrinter::VariableMap variables{{"StatisticsName", "A"}};
  EXPECT_TRUE(AddYearlyStatisticsReport(printer, "A.lst", "A_X", &FillReportTable<VehicleProxyOttoNoOBD>,
                                        year, variables, false));
  // Changed between the two calls to prove that a part holds its own copy of the variables: the
  // first must still say "A" after this.
  variables["StatisticsName"] = "again";
  EXPECT_TRUE(AddYearlyStatisticsReport(printer, "A.lst", "B_X", &FillReportTable<VehicleProxyOttoNoOBD>,
                                        year, variables, false));
  ASSERT_EQ(printer.Parts().size(), 2u);
  const AbstractReportTable& first = *printer.Parts()[0].table;
  // One row per month counted from 0, so March is row 2 and February, checked as the empty
  // neighbour, is row 1.
  ASSERT_EQ(first.RowCount(), 12u);
  EXPECT_EQ(std::string(first.CellText(2, 0).CStr()), "März");
  // Set by FindColumn; it has no meaning until that call has returned true, hence the ASSERT.
  std::uint32_t column = 0;
  ASSERT_TRUE(first.FindColumn("GKat_Anzahl_Fahrzeuge", column));
  EXPECT_EQ(std::string(first.CellText(2, column).CStr()), "1");
  EXPECT_EQ(std::string(first.CellText(1, column).CStr()), "0");
  EXPECT_EQ(printer.Parts()[0].variables.at("StatisticsName"), "A")
      << "the part keeps its moment's variables";
  const AbstractReportTable& second = *printer.Parts()[1].table;
  // Looked up anew, since the index belongs to the table it was asked of.
  ASSERT_TRUE(second.FindColumn("GKat_Anzahl_Fahrzeuge", column));
  EXPECT_EQ(std::string(second.CellText(2, column).CStr()), "0") << "the vehicle went to the first";
}

// One read of the year serves the seventeen statistics, and it reads no VIN:
// their tables show none.
TEST_F(StatisticsPrintouts, YearlyStatisticsReadTheYearOnceWithoutVINs) {
  // The AU gives the year something to read, so the count of statements isn't taken from an empty
  // run.
  AddVehicleAU("KI-OT 1", 2, "2019-03-12");
  // Keeps the statements that read the AUs and drops the rest, such as those for other tables. The
  // match is on the exact text "FROM AUs", so a query written in another case or spacing would
  // slip through.
  std::vector<std::string> ofAUs;
  for (const std::string& sql : StatementsRunBy([] {
         ReportPrinter printer;
         AddYearlyStatisticsParts(printer, 2019);
       }))
    if (sql.find("FROM AUs") != std::string::npos) ofAUs.push_back(sql);
  ASSERT_EQ(ofAUs.size(), 1u);
  EXPECT_EQ(ofAUs.front(), VehicleList::QueryText(TVehicleVins::Skipped));
}

// The same run without the designer: the parts go through the preview into one PDF. "Seite 17 von
// 17" shows both that the numbering runs through and that a part fills one page here.
TEST_F(StatisticsPrintouts, YearlyStatisticsPrintIntoOnePreview) {
  AddVehicleAU("KI-OT 1", 2, "2019-03-12");
  const std::string pdf = folder.Dir() + "/jahr.pdf";
  Open([&](TfrmStatistics& f) {
    // Must be arranged before the click, which opens the preview and returns after it is closed.
    AnswerPreviewIntoPdf(responder, pdf);
    f.btnMaengelstatistik->click();
    EXPECT_TRUE(f.isEnabled());
  });
  // The streamed text is evaluated only when the expectation fails, that is when a box exists, so
  // indexing the first box does no harm in a passing run.
  EXPECT_TRUE(responder.Boxes().empty()) << responder.Boxes()[0].text;
  const std::string text = PdfText(pdf);
  for (const char* name :
       {"Ottomotor ohne OBD (Pkw; bis Euro 4/IV)", "Diesel über 3.5 t (Lkw/Busse; bis Euro VI)", "Kraftrad",
        "März", "Kontrollnummer: AB-1-23-4567-8", "Seite 17 von 17"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

// The smallest evidence run: one AU, hence one part. Months and categories without an AU give
// none.
TEST_F(StatisticsPrintouts, EvidenceOfAMarchAUIsOnePartWithItsMonth) {
  AddVehicleAU("KI-OT 1", 2, "2019-03-12");
  const std::vector<TDesigned> parts = Designed(&TfrmStatistics::btnPruefnachweiseOtto, 1);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(FileName(parts[0].project), "Pruef_OTTO_NoOBD.lst");
  EXPECT_EQ(parts[0].variables.at("Variables.Month"), "März");
  EXPECT_EQ(parts[0].variables.at("Variables.StatisticsName"), "Ottomotor ohne OBD bis (bis Euro 4/IV)");
  // The Otto sheets carry no vehicle type; the variable is absent, not empty.
  EXPECT_EQ(parts[0].variables.count("Variables.VehicleType"), 0u);
  EXPECT_EQ(Steps(), 4u) << "one month with AUs, four categories";
  // Twelve months times four categories. The range is set for the full year, while a month without
  // AUs takes no steps, so the run ends far below it.
  EXPECT_EQ(waitLog[1], "range 48");
  EXPECT_EQ(responder.Forms().size(), 2u) << "one designer and the window";
}

// The sheets of a printout as PDF: its AUs (group, key, date, plate) and
// what the pages must hold.
struct SheetCase {
  // Becomes the suffix of the test name, so it may hold only letters, digits and underscores and
  // must be unique in the table.
  const char* name;
  // A pointer to member, because the window doesn't exist yet when the table is built; it is
  // applied to the opened window with f.*.
  QPushButton* TfrmStatistics::*button;
  std::vector<std::tuple<int, const char*, const char*, const char*>> aus;
  // Searched for anywhere in the text of the PDF, without regard to page or order.
  std::vector<const char*> texts;
};

// The "W723456" kind of text is the VIN's tail, derived by AddVehicleAU from the last digit of the
// plate. In the second case one car and one truck of the same group and month differ in their key,
// so they land on two sheets and the pages count to 2.
const SheetCase kSheets[] = {
    {"OttoWithoutOBD",
     &TfrmStatistics::btnPruefnachweiseOtto,
     {{2, "", "2019-03-12", "KI-OT 7"}},
     {"Prüfnachweis", "März", "KI-OT 7", "W723456", "X", "Ottomotor ohne OBD bis (bis Euro 4/IV)",
      "AB-1-23-4567-8", "Seite 1 von 1"}},
    {"HeavyDieselCarAndTruck",
     &TfrmStatistics::btnPruefnachweiseDieselUeber35t,
     {{7, "0400", "2019-05-06", "KI-PK 4"}, {7, "6600", "2019-05-07", "KI-LK 6"}},
     {"Prüfnachweis Mai 2019", "KI-PK 4", "W423456", "KI-LK 6", "W623456", "X", "Diesel über 3,5 t",
      "Diesel über 3,5 t (Pkw; bis Euro 4)", "Diesel über 3,5 t (Lkw; bis Euro 6)", "Trübungswert",
      "Seite 1 von 2", "Seite 2 von 2"}},
};

// A class of its own because TEST_P needs the parameter interface and a suite may have just one
// fixture class; StatisticsPrintouts itself stays usable with TEST_F.
class StatisticsSheets : public StatisticsPrintouts, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(StatisticsSheets, PrintThePlatesAndTheirMarks) {
  // The tuple holds group, key, date, plate, but AddVehicleAU takes plate, group, date, key. Both
  // orders mix strings, so a swap would compile.
  for (const auto& [group, esn, date, plate] : GetParam().aus) AddVehicleAU(plate, group, date, esn);
  const std::string pdf = folder.Dir() + "/sheets.pdf";
  Open([&](TfrmStatistics& f) {
    AnswerPreviewIntoPdf(responder, pdf);
    (f.*GetParam().button)->click();
  });
  EXPECT_TRUE(responder.Boxes().empty()) << responder.Boxes()[0].text;
  const std::string text = PdfText(pdf);
  // The whole text goes into the failure message, since a missing word alone doesn't show what was
  // printed.
  for (const char* expected : GetParam().texts)
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Printouts, StatisticsSheets, ::testing::ValuesIn(kSheets),
                         [](const auto& info) { return std::string(info.param.name); });

// Groups 100 and 101 share one motorcycle category, so the two March AUs stand on one sheet and
// the April one makes the second part. The run is done twice, first through the designer for the
// variables, then through the preview for the pages.
TEST_F(StatisticsPrintouts, MotorcycleSheetsOfAMonthInOneJob) {
  AddVehicleAU("KI-KR 3", 100, "2019-03-05");
  AddVehicleAU("KI-KR 4", 101, "2019-03-06");
  AddVehicleAU("KI-KR 5", 101, "2019-04-06");
  const std::vector<TDesigned> parts = Designed(&TfrmStatistics::btnPruefnachweiseKraftrad, 2);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(FileName(parts[0].project), "Pruef_KRAD.lst");
  EXPECT_EQ(parts[0].variables.at("Variables.Month"), "März");
  EXPECT_EQ(parts[1].variables.at("Variables.Month"), "April");
  EXPECT_EQ(parts[0].variables.at("Variables.StatisticsName"), "Kraftrad");
  EXPECT_EQ(parts[0].variables.count("Variables.VehicleType"), 0u);
  // Twelve months times a single category; two of the months have AUs, which gives the two steps.
  EXPECT_EQ(waitLog[1], "range 12");
  EXPECT_EQ(Steps(), 2u);

  // Drops the record of the designer run before the second one starts.
  waitLog.clear();
  const std::string pdf = folder.Dir() + "/krad.pdf";
  Open([&](TfrmStatistics& f) {
    AnswerPreviewIntoPdf(responder, pdf);
    f.btnPruefnachweiseKraftrad->click();
    EXPECT_TRUE(f.isEnabled());
  });
  const std::string text = PdfText(pdf);
  for (const char* expected : {"KI-KR 3", "KI-KR 4", "KI-KR 5", "W323456", "Kraftrad", "März", "April",
                               "2019", "AB-1-23-4567-8", "Seite 1 von 2", "Seite 2 von 2"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// A vehicle without an emission key. The test leaves open how many parts it gives and looks at the
// first, which must name its class in both the vehicle type and the statistic.
TEST_F(StatisticsPrintouts, HeavyDieselSheetsNameTheirClass) {
  AddVehicleAU("KI-LK 5", 5, "2019-06-05");
  const std::vector<TDesigned> parts = Designed(&TfrmStatistics::btnPruefnachweiseDieselUeber35t, 2);
  ASSERT_FALSE(parts.empty());
  // The evidence sheets write the class with a comma, the yearly parts with a point ("3.5 t"). The
  // texts are compared exactly, so the two can't share a constant.
  EXPECT_EQ(parts[0].variables.at("Variables.VehicleType"), "Diesel über 3,5 t");
  EXPECT_EQ(parts[0].variables.at("Variables.Month"), "Juni");
  // rfind with position 0 can match only at the start, so this is a test for the prefix; the
  // category in the brackets is left open.
  EXPECT_EQ(parts[0].variables.at("Variables.StatisticsName").rfind("Diesel über 3,5 t (", 0), 0u);
  // Twelve months, two passes (cars, then trucks) and three categories in each: 12 * 2 * 3 = 72.
  // The six steps are those of June alone.
  EXPECT_EQ(waitLog[1], "range 72");
  EXPECT_EQ(Steps(), 6u) << "one month in each pass, three categories each";
}

// One AU of a vehicle and the parts it gives: project, category and month,
// and as the printer holds them, their export names.
struct EvidenceCase {
  const char* name;
  int group;
  const char* esn;
  const char* date;
  QPushButton* TfrmStatistics::*button;
  // Must name the same printout as button, because the case is run both through the window and
  // through AddEvidenceParts.
  TEvidenceKind kind;
  // In each array: project file, StatisticsName, Month, in the order the test compares them.
  std::vector<std::array<const char*, 3>> parts;
  // The last letter is the month as NumberToLetter gives it: C for March, L for December. Where
  // there are several categories, the first letter is the category's place: the truck categories
  // follow three for cars, so "D" is the first of them and "F" the third. Motorcycles have one
  // category and no such letter.
  std::vector<std::string> exportNames;
};

// Group and key together choose the category. Group 7 appears twice, with "0400" as a car up to
// Euro 4 and "6600" as a truck up to Euro 6; group 4 with "0600" shows a truck that the car pass
// must leave alone.
const EvidenceCase kEvidenceCases[] = {
    {"Euro5OttoInMarch",
     3,
     "3501",
     "2019-03-12",
     &TfrmStatistics::btnPruefnachweiseOtto,
     TEvidenceKind::Otto,
     {{"Pruef_OTTO_OBD.lst", "Ottomotor mit OBD bis (bis Euro 5/V)", "März"}},
     {"C_ST_Otto_EU5_C"}},
    {"HeavyDieselCarOfEuro4OnlyInItsClass",
     7,
     "0400",
     "2019-05-06",
     &TfrmStatistics::btnPruefnachweiseDieselUeber35t,
     TEvidenceKind::DieselOver35t,
     {{"Pruef_Diesel_EU4.lst", "Diesel über 3,5 t (Pkw; bis Euro 4)", "Mai"}},
     {"A_ST_Diesel_PKW_GT35_EU4_E"}},
    {"HeavyDieselTruckOfEuro6InDecember",
     7,
     "6600",
     "2019-12-03",
     &TfrmStatistics::btnPruefnachweiseDieselUeber35t,
     TEvidenceKind::DieselOver35t,
     {{"Pruef_Diesel_GTEU4.lst", "Diesel über 3,5 t (Lkw; bis Euro 6)", "Dezember"}},
     {"F_ST_Diesel_LKW_GT35_EU6_L"}},
    {"LightDieselTruckInTheSecondPass",
     4,
     "0600",
     "2019-02-06",
     &TfrmStatistics::btnPruefnachweiseDieselBis35t,
     TEvidenceKind::DieselUpTo35t,
     {{"Pruef_Diesel_EU4.lst", "Diesel bis 3,5 t (Lkw; bis Euro 4)", "Februar"}},
     {"D_ST_Diesel_LKW_EU4_B"}},
    {"MotorcycleInMarch",
     101,
     "",
     "2019-03-05",
     &TfrmStatistics::btnPruefnachweiseKraftrad,
     TEvidenceKind::Motorcycle,
     {{"Pruef_KRAD.lst", "Kraftrad", "März"}},
     {"ST_Krad_C"}},
};

class StatisticsEvidenceParts : public StatisticsPrintouts,
                                public ::testing::WithParamInterface<EvidenceCase> {};

TEST_P(StatisticsEvidenceParts, GoesIntoItsCategoryOnly) {
  const EvidenceCase& c = GetParam();
  AddVehicleAU("KI-EV 1", c.group, c.date, c.esn);
  // One designer more than expected is offered; an extra part would take it.
  const std::vector<TDesigned> parts = Designed(c.button, c.parts.size() + 1);
  // Guards the loop, which indexes both lists with the same i.
  ASSERT_EQ(parts.size(), c.parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(FileName(parts[i].project), c.parts[i][0]) << i;
    EXPECT_EQ(parts[i].variables.at("Variables.StatisticsName"), c.parts[i][1]) << i;
    EXPECT_EQ(parts[i].variables.at("Variables.Month"), c.parts[i][2]) << i;
  }
  EXPECT_TRUE(responder.Boxes().empty());

  // The designer doesn't show export names, so the parts are gathered once more straight into a
  // printer, from the same database.
  ReportPrinter printer;
  AddEvidenceParts(printer, c.kind, 2019, {});
  std::vector<std::string> exportNames;
  for (const auto& part : printer.Parts()) exportNames.push_back(part.exportFileName);
  EXPECT_EQ(exportNames, c.exportNames);
}

INSTANTIATE_TEST_SUITE_P(Categories, StatisticsEvidenceParts, ::testing::ValuesIn(kEvidenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two AUs of one month and one group, told apart by the key alone. If the car pass used up the
// month's vehicles, the truck pass would find nothing and the second part would be missing. Three
// designers are offered to catch a part too many.
TEST_F(StatisticsPrintouts, TheCarPassAndTheTruckPassEachLoadTheMonth) {
  AddVehicleAU("KI-PK 1", 4, "2019-02-06", "0400");
  AddVehicleAU("KI-LK 2", 4, "2019-02-07", "0600");
  const std::vector<TDesigned> parts = Designed(&TfrmStatistics::btnPruefnachweiseDieselBis35t, 3);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].variables.at("Variables.StatisticsName"), "Diesel bis 3,5 t (Pkw; bis Euro 4)");
  EXPECT_EQ(parts[1].variables.at("Variables.StatisticsName"), "Diesel bis 3,5 t (Lkw; bis Euro 4)");
  EXPECT_EQ(parts[1].variables.at("Variables.Month"), "Februar");
  // The one month is stepped through in both passes: 2 * 3 categories.
  EXPECT_EQ(Steps(), 6u);
}

// Every part of a printout as the print receives it: project, export name,
// variables and the table's cells.
std::vector<std::string> PartTexts(const ReportPrinter& printer) {
  // Turns each part into one text, so two printers can be compared with a plain vector comparison
  // and a failure shows the differing cells.
  std::vector<std::string> texts;
  for (const ReportPrinter::ReportData& part : printer.Parts()) {
    std::string text = part.projectFile + "|" + part.exportFileName + "\n";
    for (const auto& [name, value] : part.variables) text += name.StdStr() + "=" + value.StdStr() + "\n";
    texts.push_back(text + part.table->ToCSV(";", "\n").StdStr());
  }
  return texts;
}

// Compares the two ways of feeding AddEvidenceParts: the default, which reads the year once, and a
// loader that queries month by month. They must give the same parts in the same order, down to the
// cells.
TEST_F(StatisticsPrintouts, EvidenceFromOneReadOfTheYearIsWhatEachMonthsOwnQueryGives) {
  // Every group, key, first registration and defect kind over all months,
  // inserted out of date order, with AUs of other years and deleted ones.
  static const int groups[] = {1, 2, 3, 4, 5, 6, 7, 100, 101};
  // There are 9 groups, 8 keys and 5 registrations, lengths without a common factor, so i % 9, i %
  // 8 and i % 5 meet in every combination within 360 rounds; 600 rounds cover them. Changing a
  // list's length can break this.
  static const char* const keys[] = {"0400", "0456", "3501", "36AB", "0601", "0690", "66AA", ""};
  static const char* const registrations[] = {"2003-05-01", "2007-02-03", "2012-06-07", "2016-09-10", ""};
  // The six masks share factors with the groups and the keys, so they are mixed in but don't meet
  // every combination of the others.
  static const int masks[] = {0, 0x1, 0x11, 0x20000, 0x6, 0x100};
  const TDBToolkit db;
  // Spans the 600 rounds of inserts and is committed before the first part is gathered.
  ASSERT_TRUE(db.BeginTransaction());
  for (int i = 0; i < 600; ++i) {
    const int vehicle = AddVehicle("KI-S " + std::to_string(i), groups[i % 9]);
    // Six digits from 100000 on bring the VIN to 17 characters and keep it unique.
    AddVIN(vehicle, "WVWZZZ1JZ3W" + std::to_string(100000 + i));
    TDBToolkit().Exec("UPDATE Vehicle SET EmissionCode = ?, InitialRegistration = ? WHERE ID = ?",
                      {keys[i % 8], registrations[i % 5], vehicle});
    // Adding 101 and cutting the first digit pads to two places: i = 1 gives 7, 108, "08". As 7
    // and 12 have no common factor, the months all occur, in the order 01, 08, 03, 10 and so on,
    // so the insertion order is not the date order.
    const std::string month = std::to_string(101 + (i * 7) % 12).substr(1);
    // Every thirteenth AU belongs to 2018 and must show up in neither printer.
    const int year = i % 13 == 0 ? 2018 : 2019;
    // The day runs from 10 to 27, two digits without padding and valid in February as well.
    AddAU({.Date = std::to_string(year) + "-" + month + "-" + std::to_string(10 + i % 18),
           .Vehicle = vehicle,
           .Result = i % 7 != 0 ? 1 : 0,
           .Assigned = i % 3 != 0 ? 1 : 0,
           .Mask = masks[i % 6],
           .Deleted = i % 17 == 0 ? 1 : 0,
           .Inspector = inspector});
  }
  ASSERT_TRUE(db.Commit());

  for (TEvidenceKind kind : {TEvidenceKind::Otto, TEvidenceKind::DieselUpTo35t, TEvidenceKind::DieselOver35t,
                             TEvidenceKind::Motorcycle}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ReportPrinter fromYear;
    AddEvidenceParts(fromYear, kind, 2019, {});
    ReportPrinter byMonth;
    // The extra argument replaces the source of the vehicles: called with a month, it returns a
    // list from that month's own query.
    AddEvidenceParts(byMonth, kind, 2019, {}, [](int month) { return VehicleList(2019, month); });
    // Without a lower bound, two empty printouts would pass as equal.
    EXPECT_GE(fromYear.Parts().size(), 3u);
    EXPECT_EQ(PartTexts(fromYear), PartTexts(byMonth));
  }
}

// An AU with two or three inspection badge rows (a file from before version
// 5) stands once on its month's evidence sheet and counts once in its yearly
// statistic; the deleted one with its rows is in neither.
TEST_F(StatisticsPrintouts, AnAUCountsOnceWhateverItsBadgeRowsOnTheEvidenceSheetAndInTheStatistic) {
  LoadDatabaseFixture("badge-rows.sql");
  ReportPrinter evidence;
  AddEvidenceParts(evidence, TEvidenceKind::Otto, 2019, {});
  // The fixture's AUs fall into one month and one category, so a second part would mean that an AU
  // was sorted twice.
  ASSERT_EQ(evidence.Parts().size(), 1u);
  const AbstractReportTable& sheet = *evidence.Parts()[0].table;
  std::uint32_t plate = 0;
  ASSERT_TRUE(sheet.FindColumn("LicencePlate", plate));
  std::vector<std::string> plates;
  for (std::uint32_t row = 0; row < sheet.RowCount(); ++row)
    plates.push_back(sheet.CellText(row, plate).StdStr());
  // The exact list rules out a repeated plate as well as the deleted AU.
  EXPECT_EQ(plates, (std::vector<std::string>{"KI-BR 1", "KI-BR 2", "KI-BR 3"}));

  ReportPrinter yearly;
  AddYearlyStatisticsParts(yearly, 2019);
  ASSERT_FALSE(yearly.Parts().empty());
  // The first yearly part is the one for Otto engines without OBD, as the test of the seventeen
  // parts shows.
  const AbstractReportTable& otto = *yearly.Parts()[0].table;
  std::uint32_t vehicles = 0;
  ASSERT_TRUE(otto.FindColumn("GKat_Anzahl_Fahrzeuge", vehicles));
  // The same three AUs as the three plates above; counting badge rows would give more.
  EXPECT_EQ(otto.CellText(2, vehicles).StdStr(), "3") << "March";
}

TEST_F(StatisticsPrintouts, AMissingCompanyGivesAnEmptyControlNumber) {
  // Takes back the record that the fixture's constructor stored.
  TDBToolkit().Exec("DELETE FROM CompanyData");
  AddVehicleAU("KI-KR 3", 100, "2019-03-05");
  const std::vector<TDesigned> parts = Designed(&TfrmStatistics::btnPruefnachweiseKraftrad, 1);
  ASSERT_EQ(parts.size(), 1u);
  // The variable has to exist with an empty value: at() would throw if it were left out.
  EXPECT_EQ(parts[0].variables.at("Globals.Kontrollnummer"), "");
  EXPECT_EQ(parts[0].variables.at("Globals.Jahr"), "2019");
}

// The pages of a PDF, split at the form feeds pdftotext puts between them.
std::vector<std::string> Pages(const std::string& text) {
  // Text before each form feed becomes a page, even an empty one. What follows the last form feed
  // counts only if it holds more than spaces and line breaks, so "a\fb\f" and "a\fb" both give two
  // pages.
  std::vector<std::string> pages;
  size_t from = 0;
  // The search sits in the condition, so at is known in the body; from moves past the form feed,
  // which belongs to no page.
  for (size_t at; (at = text.find('\f', from)) != std::string::npos; from = at + 1)
    pages.push_back(text.substr(from, at - from));
  if (from < text.size() && text.find_first_not_of(" \n", from) != std::string::npos)
    pages.push_back(text.substr(from));
  return pages;
}

// The AUs are stored month by month, both categories in each. The pages must come out the other
// way round: the category without OBD for March and April, then the one with OBD for March and
// April.
TEST_F(StatisticsPrintouts, MergedSheetsRunByCategoryThenMonth) {
  AddVehicleAU("KI-AM 1", 2, "2019-03-04");
  AddVehicleAU("KI-CM 2", 3, "2019-03-05", "3501");
  AddVehicleAU("KI-AA 3", 2, "2019-04-04");
  AddVehicleAU("KI-CA 4", 3, "2019-04-05", "3501");
  const std::string pdf = folder.Dir() + "/reihenfolge.pdf";
  Open([&](TfrmStatistics& f) {
    AnswerPreviewIntoPdf(responder, pdf);
    f.btnPruefnachweiseOtto->click();
  });
  EXPECT_TRUE(responder.Boxes().empty()) << responder.Boxes()[0].text;
  const std::vector<std::string> pages = Pages(PdfText(pdf));
  const std::array<const char*, 4> plates = {"KI-AM 1", "KI-AA 3", "KI-CM 2", "KI-CA 4"};
  // Checked before the loop, which reads pages, plates and months with one index.
  ASSERT_EQ(pages.size(), plates.size());
  const std::array<const char*, 4> months = {"März", "April", "März", "April"};
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_NE(pages[i].find(plates[i]), std::string::npos) << i << "\n" << pages[i];
    EXPECT_NE(pages[i].find(months[i]), std::string::npos) << i << "\n" << pages[i];
    // The numbering must follow the merged order, so the page for "KI-AA 3" is "Seite 2 von 4"
    // although its AU was stored third.
    EXPECT_NE(pages[i].find("Seite " + std::to_string(i + 1) + " von 4"), std::string::npos) << i;
  }
}

// An AU exists, so the empty result below comes from the missing year and not from missing data.
TEST_F(StatisticsPrintouts, WithoutAYearNothingIsGathered) {
  AddVehicleAU("KI-KR 3", 100, "2019-03-05");
  Open([this](TfrmStatistics& f) {
    f.edtYear->clear();
    // In a lambda a failed ASSERT leaves the lambda only; the expectations after Open would still
    // run.
    ASSERT_EQ(f.Year, 0);
    f.btnPruefnachweiseKraftrad->click();
    EXPECT_TRUE(f.isEnabled());
  });
  // Not even the wait dialog is set up, so the run ends before its first text. Compare the runs
  // without data, which do end with "hide".
  EXPECT_TRUE(waitLog.empty());
  EXPECT_EQ(responder.Forms().size(), 1u) << "no preview";
}

// How an evidence run ends without a part, and what the user is told.
struct EvidenceEnd {
  const char* name;
  // Takes the base fixture because the struct stands before StatisticsEvidenceEnds, which uses it
  // as its parameter.
  std::function<void(StatisticsPrintouts&)> arrange;
  QPushButton* TfrmStatistics::*button;
  // The steps taken until the run ended, which tells how far it got.
  size_t steps;
  // A part of the message, not the whole.
  const char* boxHolds;
};

// Opens the protected helpers to the lambdas of the table, which are no members. Their static_cast
// down to this class holds because TEST_P passes *this, an object of it.
class StatisticsEvidenceEnds : public StatisticsPrintouts, public ::testing::WithParamInterface<EvidenceEnd> {
 public:
  void Add(const std::string& plate, int group, const std::string& date) { AddVehicleAU(plate, group, date); }
  std::string Dir() const { return folder.Dir(); }
};

// The steps show where a run stops. Without AUs, or without the table, it takes none. AUs of the
// wrong kind still send their month through the categories: four for Otto, two passes of three for
// diesel, one for motorcycles. An empty result and a failed read must give different texts.
const EvidenceEnd kEvidenceEnds[] = {
    {"NoAUsInTheYear", [](StatisticsPrintouts&) {}, &TfrmStatistics::btnPruefnachweiseOtto, 0,
     "Keine Daten zur Auswertung vorhanden."},
    {"OnlyDieselInAnOttoPrintout",
     [](StatisticsPrintouts& t) { static_cast<StatisticsEvidenceEnds&>(t).Add("KI-DI 1", 4, "2019-05-02"); },
     &TfrmStatistics::btnPruefnachweiseOtto, 4, "Keine Daten zur Auswertung vorhanden."},
    {"OnlyOttoInADieselPrintout",
     [](StatisticsPrintouts& t) { static_cast<StatisticsEvidenceEnds&>(t).Add("KI-OT 1", 2, "2019-05-02"); },
     &TfrmStatistics::btnPruefnachweiseDieselBis35t, 6, "Keine Daten zur Auswertung vorhanden."},
    {"NoMotorcycles",
     [](StatisticsPrintouts& t) { static_cast<StatisticsEvidenceEnds&>(t).Add("KI-OT 1", 2, "2019-05-02"); },
     &TfrmStatistics::btnPruefnachweiseKraftrad, 1, "Keine Daten zur Auswertung vorhanden."},
    {"NoAUsForHeavyDiesel", [](StatisticsPrintouts&) {}, &TfrmStatistics::btnPruefnachweiseDieselUeber35t, 0,
     "Keine Daten zur Auswertung vorhanden."},
    {"AUsThatCannotBeRead", [](StatisticsPrintouts&) { TDBToolkit().Exec("DROP TABLE AUs"); },
     &TfrmStatistics::btnPruefnachweiseOtto, 0, "aus der Datenbank gelesen"},
    {"AUsThatCannotBeReadForMotorcycles", [](StatisticsPrintouts&) { TDBToolkit().Exec("DROP TABLE AUs"); },
     &TfrmStatistics::btnPruefnachweiseKraftrad, 0, "aus der Datenbank gelesen"},
    {"MissingProjectGivesTheEnginesText",
     [](StatisticsPrintouts& t) {
       static_cast<StatisticsEvidenceEnds&>(t).Add("KI-KR 3", 100, "2019-03-05");
       // Removes the project from the test's own copy of the reports, made by the base fixture, so
       // other tests keep theirs.
       std::filesystem::remove(static_cast<StatisticsEvidenceEnds&>(t).Dir() + "/Reports/Pruef_KRAD.lst");
     },
     // One step for the month, two of the printer for its part.
     &TfrmStatistics::btnPruefnachweiseKraftrad, 3, "Pruef_KRAD.lst"},
};

TEST_P(StatisticsEvidenceEnds, TellsTheUserWithTheWindowBack) {
  GetParam().arrange(*this);
  Open([this](TfrmStatistics& f) {
    (f.*GetParam().button)->click();
    EXPECT_TRUE(f.isEnabled());
  });
  // Exactly one box, so an error isn't followed by a second message about missing data; it also
  // guards the index below.
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_NE(responder.Boxes()[0].text.find(GetParam().boxHolds), std::string::npos)
      << responder.Boxes()[0].text;
  // The state noted with the box: the wait cursor must be gone while the user reads it, not just
  // after the run.
  EXPECT_FALSE(responder.Boxes()[0].waitCursor);
  EXPECT_EQ(Steps(), GetParam().steps);
  EXPECT_EQ(waitLog.back(), "hide");
  EXPECT_FALSE(WaitCursorShown());
}

INSTANTIATE_TEST_SUITE_P(Ends, StatisticsEvidenceEnds, ::testing::ValuesIn(kEvidenceEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// A yearly run that cannot gather or print tells why, with the window,
// the cursor and the wait dialog back.
// A part that cannot be printed stops the whole printout: no preview of the
// others, which numbered through would look whole.
TEST_F(StatisticsPrintouts, YearlyRunThatFailsTellsWhyWithTheWindowBack) {
  // The rounds share one program folder and the first fault stays in place. In the second round
  // the project is missing as well, yet the box must speak of the database: the AUs are read
  // before the missing project can be reported.
  const struct {
    std::function<void()> arrange;
    const char* boxHolds;
  } ends[] = {
      {[this] { std::filesystem::remove(folder.Dir() + "/Reports/AU_KRAD.lst"); }, "AU_KRAD.lst"},
      {[] { TDBToolkit().Exec("DROP TABLE AUs"); }, "aus der Datenbank gelesen"},
  };
  for (const auto& [arrange, boxHolds] : ends) {
    arrange();
    // Boxes and forms add up over both rounds, so each round is judged by what it added.
    const size_t before = responder.Boxes().size(), forms = responder.Forms().size();
    // Without this, back() could return the "hide" of the round before.
    waitLog.clear();
    Open([&](TfrmStatistics& f) {
      f.btnMaengelstatistik->click();
      EXPECT_TRUE(f.isEnabled());
    });
    // The one added form is the statistics window itself; a preview would make it two.
    EXPECT_EQ(responder.Forms().size(), forms + 1) << "no preview: " << boxHolds;
    ASSERT_EQ(responder.Boxes().size(), before + 1) << boxHolds;
    const auto& box = responder.Boxes()[before];
    EXPECT_NE(box.text.find(boxHolds), std::string::npos) << box.text;
    EXPECT_FALSE(box.waitCursor) << boxHolds;
    EXPECT_EQ(waitLog.back(), "hide") << boxHolds;
    EXPECT_FALSE(WaitCursorShown()) << boxHolds;
  }
}

// With the designer option a run without data stays silent, whereas the same run without the
// option shows "Keine Daten zur Auswertung vorhanden.". No designer answer is offered, and the one
// form counted is the window.
TEST_F(StatisticsPrintouts, DesignerWithoutAPartOpensNothingAndSaysNothing) {
  EXPECT_TRUE(Designed(&TfrmStatistics::btnPruefnachweiseDieselBis35t, 0).empty());
  EXPECT_TRUE(responder.Boxes().empty());
  EXPECT_EQ(responder.Forms().size(), 1u);
}

// A plain TEST, as these functions need neither database nor window.
TEST(StatisticsMonthNames, NamesAndLetters) {
  // Months count from 1. Outside 1 to 12 the name is empty, which 0, 13 and -1 check at both ends.
  const std::pair<int, const char*> names[] = {{0, ""},          {1, "Januar"}, {3, "März"},
                                               {12, "Dezember"}, {13, ""},      {-1, ""}};
  for (const auto& [month, name] : names) EXPECT_EQ(MonthName(month), name) << month;
  // The letters count from 1 as well and go past the twelve months, up to 26 for 'Z'. The export
  // names in kEvidenceCases end in these letters.
  const std::pair<int, char> letters[] = {{1, 'A'}, {3, 'C'}, {12, 'L'}, {26, 'Z'}};
  for (const auto& [number, letter] : letters) EXPECT_EQ(NumberToLetter(number), letter) << number;
}

}  // namespace
