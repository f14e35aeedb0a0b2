// Every report project printed from one seeded database as its user prints
// it, its page text (pdftotext -layout, clock and version fixed) compared
// with tests/fixtures/report/golden/<case>.txt, so that a change to any
// printout shows in review. tools/golden writes the files
// (VUMO_WRITE_GOLDEN=1); a missing one is a failure. The same renders show
// that no text of a record is drawn below 7 pt or cut with "…".
#include "ExportInnungCompanion.h"
#include "ReportPainter.h"
#include "ReportText.h"
#include "Reportprinter.h"
#include "StatisticsTestSupport.h"
#include "Tcompany.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"
#include "Treportrun.h"
#include "Tvumoconfiguration.h"
#include "Vumoutils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// In a run with VUMO_WRITE_GOLDEN set the tests write into this folder, otherwise they only read
// it. Both paths come from compile-time macros, so the working directory of the run does not
// matter.
const fs::path kGolden = fs::path(VUMO_FIXTURES_DIR) / "report" / "golden";
const fs::path kReports = fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports";

// Copies taken out of the preview while it is open, so they outlive the dialog. shown stays false
// when no preview came up, which tells that failure apart from a preview with an empty document.
struct TCaptured {
  TReportDocument doc;
  std::string proposedName;
  bool shown = false;
};

// Seeds the database in its constructor, then offers two ways to a printout: Button clicks a
// button of the statistics window, Single fills a data set and prints it directly. Both end in
// Capture, which takes the document out of the preview. The members are public because the case
// lambdas in Cases() work on the fixture from outside the class.
class ReportGolden : public StatisticsTest {
 public:
  ReportGolden() {
    // ID 1 is the row that CompanyVariables and the Begleitausdruck case load again by its number.
    TDBToolkit().Exec(
        "INSERT INTO CompanyData (ID, Name, Street, ZIP, City, Phone, AUControlNumber, GAPControlNumber, "
        "GAPorGSP) VALUES (1, ?, 'Hafenstraße 12', '24103', 'Kiel', '0431 123456', 'AB-1-23-4567-8', '4711', "
        "'1')",
        {"Kfz-Meisterbetrieb Schröder, Groß & Söhne – Abgas- und Gasanlagenprüfung Kiel-Gaarden"});
    folder.LoadConfiguration();
    SetConfigValue("GAPActivated", "1");
    TDBTransaction seed;  // one commit: the seed is written in one go
    inspector = AddPerson("Karl-Heinrich", "Meier-Güßregen");
    AddTraining(inspector, 0, "2018-06-01", "2019-06-05");
    // One AU in each class of the statistics and the evidence sheets.
    struct TAUCase {
      // The number in a plate repeats month and day of its AU: KI-OT 312 is of 2019-03-12, KI-KR
      // 305 of 2019-03-05. A line of a printout can so be traced to its row here; keep this up for
      // new rows.
      const char* plate;
      int group;
      // Stored as the vehicle's EmissionCode. Empty means that the column is left as AddVehicle
      // wrote it.
      const char* esn;
      const char* date;
      int mask;
    };
    // The order counts: the motorcycle must stay last but one, as motorcycleAU is worked out from
    // the last AU's ID. A new row belongs further up, and it also shifts the counts expected in
    // LargeCountsPrintWhole if it falls into their classes.
    const TAUCase aus[] = {
        {"KI-OT 103", 2, "", "2019-01-03", 0},      {"KI-OT 312", 3, "3501", "2019-03-12", 0x20},
        {"KI-OT 415", 3, "0400", "2019-04-15", 0},  {"KI-DP 206", 4, "0400", "2019-02-06", 0},
        {"KI-DL 207", 4, "0600", "2019-02-07", 0},  {"KI-DS 506", 7, "0400", "2019-05-06", 0},
        {"KI-DS 1203", 7, "6600", "2019-12-03", 0}, {"KI-KR 305", 101, "", "2019-03-05", 0},
        {"KI-AU 1224", 2, "", "2019-12-24", 0}};
    // Declared outside the loop because the last row's IDs are needed after it, for motorcycleAU
    // and for AddStockAndAudits.
    int vehicle = 0, au = 0;
    for (const TAUCase& a : aus) {
      vehicle = AddVehicle(a.plate, a.group);
      // The vehicle's ID within the VIN keeps the VINs apart: vehicle 7 gets WVWZZZ1JZ3W70042.
      AddVIN(vehicle, std::string("WVWZZZ1JZ3W") + std::to_string(vehicle) + "0042");
      if (*a.esn) TDBToolkit().Exec("UPDATE Vehicle SET EmissionCode = ? WHERE ID = ?", {a.esn, vehicle});
      au = AddAU({.Date = a.date,
                  .Vehicle = vehicle,
                  .Assigned = 1,
                  .PlateUntil = "2021-03-01",
                  .Mask = a.mask,
                  .Inspector = inspector});
    }
    // au is the ID of the last row, KI-AU 1224; the one before it is KI-KR 305. This relies on the
    // AUs getting consecutive IDs, so nothing else may add an AU inside the loop.
    motorcycleAU = au - 1;
    TDBToolkit().Exec("UPDATE AUs SET Comment = ?, Guideline = 4 WHERE ID = ?",
                      {LongText("Auspuffanlage", 700), motorcycleAU});
    AddStockAndAudits(au, vehicle);
    // GAP/GSP: a GSP with changed papers and long defect remarks, and a GAP
    // of a vehicle without extra information.
    const int gasVehicle = AddVehicle("KI-GA 404", 2);
    AddVIN(gasVehicle, "WVWZZZ1JZ3W404404");
    AddExtInfo(gasVehicle, 1, "0100 7");
    gsp = AddGAP({.Date = "2019-04-04",
                  .Vehicle = gasVehicle,
                  .GasCheck = 0,
                  .Visual = 0,
                  .Functional = 0,
                  .Tightness = 0,
                  .Result = 0,
                  .Inspector = inspector,
                  .LastPrint = "2019-04-05"});
    // A stem of its own for each remark shows in the page text which of the three checks a line
    // belongs to.
    TDBToolkit().Exec(
        "UPDATE GAP SET VisualCheckComment = ?, FunctionalCheckComment = ?, TightnessCheckComment = ? WHERE "
        "ID "
        "= ?",
        {LongText("Leitung", 400), LongText("Magnetventil", 400), LongText("Verschraubung", 400), gsp});
    const int plainVehicle = AddVehicle("KI-GA 505", 2);
    AddVIN(plainVehicle, "WVWZZZ1JZ3W505505");
    // The columns not named here keep AddGAP's defaults. The update that follows has no WHERE, so
    // both checks must be in the table before it runs, or one would lack these values.
    gap = AddGAP({.Date = "2019-05-05", .Vehicle = plainVehicle, .Inspector = inspector});
    // What the entry dialog stores beside the checks.
    TDBToolkit().Exec("UPDATE GAP SET Code = 42, PropulsionID = 2, MoreChanges = 1, Sign = '67*0123'");
    TDBToolkit().Exec("UPDATE VehicleExtInfo SET VehicleManufacturerID = 0, VehicleTypeID = 0");
    AddMovement(5, 11, "2019-03-01");
    // The audit goes in first, since its answer refers to it by the ID returned here.
    const int gasAudit = InsertRow("INSERT INTO GAPRevisions (RevDate) VALUES ('2018-09-09')", {});
    InsertRow(
        "INSERT INTO GAPRevisionAnswers (RevisionID, QuestionID, Answer, Comment, NextExamination) "
        "VALUES (?, 11, 0, 'Gaswarner tauschen', '2018-10-01')",
        {gasAudit});
    InsertRow("INSERT INTO Devices (DevName, Manufacturer, LastService, NextService) VALUES (?, ?, ?, ?)",
              {"DiSmoke 4000", "AVL", "2019-01-10", "2020-01-01"});
    // EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor. A failed commit is reported, yet the test body still runs.
    EXPECT_TRUE(seed.Commit());
  }

  // Words stem1 stem2 … up to about length characters.
  static std::string LongText(const std::string& stem, size_t length) {
    // The running number makes each word unique, so a piece lost or printed twice at a page break
    // shows in the golden text, and "Ende." proves that the end was reached. length is a lower
    // bound: "Leitung" with 400 gives nine words of 9 characters and 32 of 10 with their blanks,
    // 401 in all, and 406 with "Ende.".
    std::string text;
    for (int i = 1; text.size() < length; ++i) text += stem + std::to_string(i) + " ";
    return text + "Ende.";
  }

  // The preview print shows (after the print-options dialog when asked).
  TCaptured Capture(bool optionsDialog, const std::function<void()>& print) {
    TCaptured captured;
    // The answers are laid ready before print() runs, in the order in which the dialogs open. The
    // casts are unchecked, so optionsDialog must say truly whether the options dialog comes first;
    // otherwise a handler would get a dialog of the wrong class.
    if (optionsDialog)
      responder.AnswerForm([](QDialog& d) { static_cast<TfrmReportPrintOptions&>(d).btnOkClick(); });
    // Document and name are copied before the preview is closed. The lambda writes into the local
    // captured, which is complete by the time print() returns.
    responder.AnswerForm([&captured](QDialog& d) {
      auto& preview = static_cast<TfrmReportPreview&>(d);
      captured = {preview.Document(), preview.ProposedFileName(), true};
      preview.btnCloseClick();
    });
    print();
    return captured;
  }

  // A button of the statistics window; the overviews over the whole year.
  TCaptured Button(QPushButton* TfrmStatistics::*button, bool single) {
    // The button is given as a pointer to member because the case table is built without a window;
    // it is resolved against the window that Open hands in.
    TCaptured captured;
    Open([&](TfrmStatistics& f) {
      // These two buttons ask one more form before they print. Its answer has to be laid ready
      // ahead of those in Capture, since that form opens first.
      if (button == &TfrmStatistics::btnPruefuebersicht ||
          button == &TfrmStatistics::btnGAPGSPPruefuebersicht)
        responder.AnswerForm(mrOk);
      // single doubles as Capture's optionsDialog: the buttons for one project pass through the
      // print options, while the cases printing several projects in one go pass false.
      captured = Capture(single, [&] { (f.*button)->click(); });
    });
    return captured;
  }

  // A single report as its own window prints it: the builder, then the
  // window's variables and the builder's.
  TCaptured Single(const std::string& project,
                   const std::function<bool(TReportManager&, TReportVariables&)>& build,
                   const std::function<void(TReportComponent&)>& windowVariables) {
    // project must be a name FindReportKind knows, as its result is dereferenced at once. The kind
    // names the data set class that the report reads from.
    const TReportKind& kind = *FindReportKind(project);
    // Declared ahead of the manager and the component because both work on it until the end of the
    // function; locals are destroyed in reverse order, so it goes last.
    const auto dataSet = CreateReportDataSet(kind.DataSet);
    TReportVariables variables;
    TReportManager manager(dataSet.get());
    // Fills the data set and the variables. It must run before Print, whose callbacks read both.
    EXPECT_TRUE(build(manager, variables)) << project;
    TReportComponent LL;
    LL.DbAddTable(dataSet->Name(), dataSet->Name());
    // Called while Print runs. The captures by reference hold because Print is finished before
    // this function's locals go.
    LL.OnDefineVariables = [&](TReportComponent& sender, bool, int&, bool&) {
      windowVariables(sender);
      for (const auto& [name, value] : variables) sender.DefineVariable(name, value);
    };
    // Hands over one record per call; percentage and last are passed through so that
    // DefineFieldsFromRecord can report the progress and the end of the data.
    LL.OnDefineFields = [&](TReportComponent& sender, bool, int& percentage, bool& last) {
      DefineFieldsFromRecord(sender, *dataSet, percentage, last);
    };
    // The builder has just filled the data set and may have left it on another record; printing is
    // to begin with the first.
    dataSet->First();
    // No options dialog here: Print is called directly with rtPreview, so the preview is the only
    // form to answer.
    return Capture(false, [&] {
      EXPECT_EQ(LL.Print(ReportProjectPath(project), {rtPreview, false, project, {}, nullptr}), REPORT_OK);
    });
  }

  // Static, so that a case can pass it to Single as a plain function. It reads the company from
  // the database again instead of repeating the seeded values.
  static void CompanyVariables(TReportComponent& LL) {
    TCompany company;
    company.ID = 1;
    EXPECT_FALSE(company.Load().IsFailed());
    LL.DefineVariable("Globals.VUMOVersion", GetProgramVersion(0));
    LL.DefineVariable("Globals.Kontrollnummer", company.AUControlNumber);
    DefineCompanyVariables(LL, company);
  }

  // IDs of seeded records, set by the constructor. The cases read them when they run, not when the
  // table is built.
  int inspector = 0, motorcycleAU = 0, gsp = 0, gap = 0;
};

// name serves four purposes: suffix of the test name, name of the golden file, and key in both
// EveryVINPrintsWhole and LargeCountsPrintWhole. Renaming a case means renaming its file and
// looking through those two tests. projects feeds the coverage test, which compares it with the
// files on disk.
struct GoldenCase {
  const char* name;
  std::vector<const char*> projects;  // below resources/Reports
  bool record;                        // a legal record: nothing below 7 pt, nothing cut
  std::function<TCaptured(ReportGolden&)> print;
};

// Cases of one statistics button each.
GoldenCase ButtonCase(const char* name, const char* project, QPushButton* TfrmStatistics::*button,
                      bool record, bool single = true) {
  // button and single are captured by value, as the lambda lives on in the table after this call
  // has returned.
  return {name, {project}, record, [button, single](ReportGolden& g) { return g.Button(button, single); }};
}

// One table for the whole run, built at the first call. Being static it gives the same vector each
// time, which LargeCountsPrintWhole needs: it takes begin() and end() from separate calls and
// keeps a reference to an element.
const std::vector<GoldenCase>& Cases() {
  using F = TfrmStatistics;
  static const std::vector<GoldenCase> cases = {
      ButtonCase("Pruefuebersicht", "Pruefuebersicht.lst", &F::btnPruefuebersicht, true),
      // A list over more pages than one: each page numbered of the total.
      {"PruefuebersichtZweiSeiten",
       {"Pruefuebersicht.lst"},
       true,
       [](ReportGolden& g) {
         // Spreads 60 cars over the year: i = 8 gives day 09, i = 9 gives day 10 without the added
         // zero, and i = 60 gives 2019-01-05. Days stop at 28, so each date exists in February
         // too.
         for (int i = 1; i <= 60; ++i) {
           const int vehicle = AddVehicle("KI-UE " + std::to_string(100 + i), 2);
           AddVIN(vehicle, "WVWZZZ1JZ3W" + std::to_string(100000 + i));
           const std::string day = (i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
           const std::string month = (i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1);
           AddAU({.Date = "2019-" + month + "-" + day,
                  .Vehicle = vehicle,
                  .Assigned = 1,
                  .PlateUntil = "2021-03-01",
                  .Inspector = g.inspector});
         }
         return g.Button(&TfrmStatistics::btnPruefuebersicht, true);
       }},
      ButtonCase("PlakettenbestandNachweissiegel", "PlakettenbestandNachweissiegel.lst",
                 &F::btnBestandsnachweisNachweissiegel, true),
      ButtonCase("PlakettenbestandKFZKlebesiegel", "PlakettenbestandKFZKlebesiegel.lst",
                 &F::btnBestandsnachweisKFZKlebesiegel, true),
      ButtonCase("PlakettenbestandFeinstaub", "PlakettenbestandFeinstaub.lst",
                 &F::btnBestandsnachweisFeinstaub, true),
      ButtonCase("NachweissiegelZuSonderabgaenge", "NachweissiegelZuSonderabgaenge.lst",
                 &F::btnSonderabgaengeNachweissiegel, true),
      ButtonCase("KFZKlebesiegelZuSonderabgaenge", "KFZKlebesiegelZuSonderabgaenge.lst",
                 &F::btnSonderabgaengeKFZKlebesiegel, true),
      ButtonCase("VerklebteKFZKlebesiegel", "VerklebteKFZKlebesiegel.lst", &F::btnVerklebteSiegel, true),
      ButtonCase("FreieKFZKlebesiegel", "FreieKFZKlebesiegel.lst", &F::btnFreieSiegelnummern, true),
      ButtonCase("FeinstaubZuSonderabgaenge", "FeinstaubZuSonderabgaenge.lst", &F::btnSonderabgaengeFeinstaub,
                 true),
      ButtonCase("VerklebteFeinstaub", "VerklebteFeinstaub.lst", &F::btnVerklebteFeinstaub, true),
      ButtonCase("Revision", "Revision.lst", &F::btnRevision, false),
      ButtonCase("Schulungsplan", "Schulungsplan.lst", &F::btnSchulungsplan, false),
      ButtonCase("Personaldaten", "Personaldaten.lst", &F::btnPersonaldaten, true),
      ButtonCase("Pruefmittelliste", "Pruefmittelliste.lst", &F::Button2, false),
      ButtonCase("GAPGSPRevision", "GAPGSPRevision.lst", &F::btnGAPGSPRevision, false),
      ButtonCase("GAPGSPPlakettenZuSonderabgaenge", "GAPGSPPlakettenZuSonderabgaenge.lst",
                 &F::btnGAPGSPSonderAbgaengePlaketten, true),
      ButtonCase("PlakettenbestandGAPGSP", "PlakettenbestandGAPGSP.lst",
                 &F::btnGAPGSPBestandsnachweisPlaketten, true),
      ButtonCase("MaengelStatistikGAPGSP", "MaengelStatistikGAPGSP.lst", &F::btnGAPGSPMaengelstatistik,
                 false),
      ButtonCase("GAPGSPPruefuebersicht", "GAPGSPPruefuebersicht.lst", &F::btnGAPGSPPruefuebersicht, true),
      ButtonCase("PruefnachweiseGAPGSP", "PruefnachweiseGAPGSP.lst", &F::btnPruefnachweiseGAPGSP, true),
      {"AUMaengelstatistik",
       {"AU_OTTO_NoOBD.lst", "AU_OTTO_OBD.lst", "AU_DIESEL_Eu4.lst", "AU_DIESEL_GTEu4.lst", "AU_KRAD.lst"},
       false,
       [](ReportGolden& g) { return g.Button(&F::btnMaengelstatistik, false); }},
      {"PruefnachweiseOtto",
       {"Pruef_OTTO_NoOBD.lst", "Pruef_OTTO_OBD.lst"},
       true,
       [](ReportGolden& g) { return g.Button(&F::btnPruefnachweiseOtto, false); }},
      {"PruefnachweiseDieselBis3_5t",
       {"Pruef_Diesel_EU4.lst", "Pruef_Diesel_GTEU4.lst"},
       true,
       [](ReportGolden& g) { return g.Button(&F::btnPruefnachweiseDieselBis35t, false); }},
      {"PruefnachweiseDieselUeber3_5t",
       {"Pruef_Diesel_EU4.lst", "Pruef_Diesel_GTEU4.lst"},
       true,
       [](ReportGolden& g) { return g.Button(&F::btnPruefnachweiseDieselUeber35t, false); }},
      {"PruefnachweiseKraftrad",
       {"Pruef_KRAD.lst"},
       true,
       [](ReportGolden& g) { return g.Button(&F::btnPruefnachweiseKraftrad, false); }},
      {"Begleitausdruck",
       {"Jahresstatistik/OttoNoOBD.lst", "Jahresstatistik/OttoOBD.lst", "Jahresstatistik/DieselEU4.lst",
        "Jahresstatistik/DieselEU56.lst", "Jahresstatistik/Kraftrad.lst"},
       false,
       [](ReportGolden& g) {
         // Goes round the statistics window: the builder gets the year and the company directly,
         // and the preview comes up from within Print, which returns 0 on success.
         TCompany company;
         company.ID = 1;
         EXPECT_FALSE(company.Load().IsFailed());
         ReportPrinter printer;
         BuildBegleitausdruck(printer, 2019, company);
         return g.Capture(false, [&] { EXPECT_EQ(printer.Print(nullptr), 0) << printer.ErrorText(); });
       }},
      {"AUKNachweis",
       {"AUKNachweis.lst"},
       true,
       [](ReportGolden& g) {
         // Prints the motorcycle's AU with its seeded remark of about 700 characters; the device
         // name is passed as text, as the builder's last argument.
         return g.Single(
             "AUKNachweis.lst",
             [&g](TReportManager& m, TReportVariables& v) {
               return m.FillAUKNachweis(g.motorcycleAU, v, "AVL DiSmoke 4000");
             },
             &ReportGolden::CompanyVariables);
       }},
      {"GAPGSPNachweis",
       {"GAPGSPNachweis.lst"},
       true,
       [](ReportGolden& g) {
         return g.Single(
             "GAPGSPNachweis.lst",
             [&g](TReportManager& m, TReportVariables& v) { return m.FillGAPGSPNachweis(g.gsp, v); },
             [](TReportComponent&) {});
       }},
      // A remark that goes on over a page: the later page's header, and the
      // result and signature with the remark's last lines.
      {"AUKNachweisLangeBemerkung",
       {"AUKNachweis.lst"},
       true,
       [](ReportGolden& g) {
         // Replaces the seeded remark with one of about 4500 characters. This must happen before
         // Single, since the builder is given just the ID of the record.
         TDBToolkit().Exec("UPDATE AUs SET Comment = ? WHERE ID = ?",
                           {ReportGolden::LongText("Auspuffanlage", 4500), g.motorcycleAU});
         return g.Single(
             "AUKNachweis.lst",
             [&g](TReportManager& m, TReportVariables& v) {
               return m.FillAUKNachweis(g.motorcycleAU, v, "AVL DiSmoke 4000");
             },
             &ReportGolden::CompanyVariables);
       }},
      {"GAPGSPNachweisLangeBemerkungen",
       {"GAPGSPNachweis.lst"},
       true,
       [](ReportGolden& g) {
         // Three remarks of about 1500 characters each in place of the seeded 400, so that more
         // than one of them can meet a page break.
         TDBToolkit().Exec(
             "UPDATE GAP SET VisualCheckComment = ?, FunctionalCheckComment = ?, TightnessCheckComment = ? "
             "WHERE ID = ?",
             {ReportGolden::LongText("Leitung", 1500), ReportGolden::LongText("Magnetventil", 1500),
              ReportGolden::LongText("Verschraubung", 1500), g.gsp});
         return g.Single(
             "GAPGSPNachweis.lst",
             [&g](TReportManager& m, TReportVariables& v) { return m.FillGAPGSPNachweis(g.gsp, v); },
             [](TReportComponent&) {});
       }},
      {"GAPGSPNachweisOhneZusatzdaten",
       {"GAPGSPNachweis.lst"},
       true,
       [](ReportGolden& g) {
         // The check of KI-GA 505, the vehicle that was seeded without AddExtInfo.
         return g.Single(
             "GAPGSPNachweis.lst",
             [&g](TReportManager& m, TReportVariables& v) { return m.FillGAPGSPNachweis(g.gap, v); },
             [](TReportComponent&) {});
       }},
      {"FaelligeKundenfahrzeuge",
       {"FaelligeKundenfahrzeuge.lst"},
       false,
       [](ReportGolden& g) {
         // 2021 and 3 match the seed, whose AUs have PlateUntil 2021-03-01. The builder's
         // variables go unused here, so year and month are defined once more as text below; change
         // both places together.
         return g.Single(
             "FaelligeKundenfahrzeuge.lst",
             [](TReportManager& m, TReportVariables&) { return m.FillFaelligeKundenfahrzeuge(2021, 3); },
             [](TReportComponent& LL) {
               LL.DefineVariable("Globals.VUMOVersion", GetProgramVersion(0));
               LL.DefineVariable("Globals.Jahr", "2021");
               LL.DefineVariable("Globals.Monat", "3");
             });
       }},
  };
  return cases;
}

// The page text with what changes from build to build made fixed.
std::string PageText(const TReportDocument& doc, const std::string& pdf) {
  // The text is taken from the finished PDF and not from the boxes, so the PDF writer is tested
  // along with the layout. The version is replaced by a fixed mark, or each new version would
  // change the golden files.
  EXPECT_TRUE(WriteReportPdf(doc, pdf, "golden"));
  return ReplaceAll(PdfText(pdf), GetProgramVersion(0), "<Version>");
}

// A class of its own, so that the TEST_F tests can use the same seed without a parameter.
class ReportGoldenText : public ReportGolden, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(ReportGoldenText, PagesReadAsTheStoredText) {
  const GoldenCase& c = GetParam();
  const TCaptured captured = c.print(*this);
  // The message is evaluated only on failure, so Boxes()[0] is not touched while the list is
  // empty.
  EXPECT_TRUE(responder.Boxes().empty()) << responder.Boxes()[0].text;
  ASSERT_TRUE(captured.shown) << "no preview";
  ASSERT_FALSE(captured.doc.pages.empty());
  // The file name the preview proposes is put ahead of the page text, so a change to it fails the
  // comparison as well.
  const std::string text = "Vorgeschlagener Name: " + captured.proposedName + "\n" +
                           PageText(captured.doc, folder.Dir() + "/" + c.name + ".pdf");
  // A legal record is read whole: no text below 7 pt, none cut short.
  double smallest = 1e9;
  for (const TReportPage& page : captured.doc.pages)
    for (const TReportBox& b : page.boxes) {
      // A box without text has a font size too, but nothing to read; it must not lower the
      // smallest size found.
      if (b.text.empty()) continue;
      smallest = std::min(smallest, b.font.size);
      // The limits hold for legal records, whereas the smallest size is gathered for the other
      // printouts too.
      if (c.record) {
        EXPECT_GE(b.font.size, 7) << b.text;
        EXPECT_EQ(b.text.find("…"), std::string::npos) << b.text;
      }
    }
  // Goes into googletest's result file. With VUMO_SMALLEST set it is also printed to the console.
  RecordProperty("smallest_size", std::to_string(smallest));
  if (std::getenv("VUMO_SMALLEST")) std::printf("smallest %s %.2f\n", c.name, smallest);

  const fs::path golden = kGolden / (std::string(c.name) + ".txt");
  // It is enough that the variable exists; its value is not looked at. The EXPECTs above do not
  // stop the test, so a file is written even if one of them failed: look at the test result as
  // well as at the files.
  if (std::getenv("VUMO_WRITE_GOLDEN")) {
    fs::create_directories(kGolden);
    // Binary, like the reading below, so that line ends are not converted and the comparison is
    // byte for byte.
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden << " is missing: run tools/golden";
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(text, stored.str()) << "the printout changed: look at the diff, then run tools/golden";
}

// googletest takes letters, digits and underscores in a test name and wants it unique; hence
// DieselBis3_5t and no point or hyphen in the case names.
INSTANTIATE_TEST_SUITE_P(Projects, ReportGoldenText, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every column and line that prints a VIN takes any VIN of 17 characters
// whole at its font: an ordinary one, and one of the widest character a VIN
// may hold; the evidence sheets print its last seven.
TEST_F(ReportGolden, EveryVINPrintsWhole) {
  const std::string alphabet = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";  // no I, O, Q
  char widest = alphabet[0];
  // The widest character is measured with the report's own text measure in the default font, not
  // assumed. Of two equally wide ones the first stays.
  for (char c : alphabet)
    if (ReportTextWidth(std::string(1, c), {}) > ReportTextWidth(std::string(1, widest), {})) widest = c;
  // Names of cases, not of projects. A case in neither set is skipped below, so a new report that
  // prints a VIN has to be entered here to be tested.
  const std::set<std::string> withVIN = {"Pruefuebersicht",        "VerklebteKFZKlebesiegel",
                                         "VerklebteFeinstaub",     "GAPGSPPruefuebersicht",
                                         "PruefnachweiseGAPGSP",   "AUKNachweis",
                                         "GAPGSPNachweis",         "GAPGSPNachweisOhneZusatzdaten",
                                         "FaelligeKundenfahrzeuge"},
                              withItsEnd = {"PruefnachweiseOtto", "PruefnachweiseDieselBis3_5t",
                                            "PruefnachweiseDieselUeber3_5t", "PruefnachweiseKraftrad"};
  for (const std::string& vin : {std::string("WVWZZZ1KZ6W000001"), std::string(17, widest)}) {
    // No WHERE: the VIN is given to all vehicles at once, so any line that prints one must show
    // this one. The cases then run one after another on the same database; none of those listed
    // changes the seed in its lambda.
    ASSERT_TRUE(TDBToolkit().Exec("UPDATE VINs SET vin = ?", {vin}));
    for (const GoldenCase& c : Cases()) {
      const bool end = withItsEnd.count(c.name) > 0;
      if (!end && !withVIN.count(c.name)) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + vin);
      const TCaptured captured = c.print(*this);
      // For WVWZZZ1KZ6W000001 the evidence sheets must show W000001.
      const std::string printed = end ? vin.substr(vin.size() - 7) : vin;
      int whole = 0;
      for (const TReportPage& page : captured.doc.pages)
        for (const TReportBox& b : page.boxes) {
          // The box must equal the VIN, not just contain it, so a shortened one does not count.
          // One whole VIN is enough here; the check for "…" covers the other boxes.
          whole += b.text == printed;
          EXPECT_EQ(b.text.find("…"), std::string::npos) << b.text;
        }
      EXPECT_GT(whole, 0) << "no line holds " << printed << " whole";
    }
  }
}

// The yearly statistics and the guild companion with a busy workshop's
// counts: 100 Diesel cars up to Euro 4 in the year, 10,000 AUs of Otto cars
// without OBD in one month. Every count prints whole, none as "…".
TEST_F(ReportGolden, LargeCountsPrintWhole) {
  // month is the beginning of a date with its hyphen, such as "2019-06-". An ASSERT in a lambda
  // leaves the lambda only, so a failed insert is reported while the test goes on.
  const auto bulk = [this](const char* prefix, int count, int group, const char* esn, const char* month) {
    // Counts from 1 to count and makes the plates from it, "KI-DV 1" to "KI-DV 100".
    ASSERT_TRUE(TDBToolkit().Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO Vehicle (LicensePlate, VehicleGroupID, EmissionCode) SELECT ? || i, ?, ? FROM n",
        {count, prefix, group, esn}));
    // One AU for each vehicle found by the plate's prefix, so the prefix must differ from those of
    // the seeded plates or their vehicles would get a second AU. The day comes from the ID:
    // vehicle 30 gives 30 % 28 + 1 = 3, so 2019-06-03.
    ASSERT_TRUE(TDBToolkit().Exec(
        "INSERT INTO AUs (VehicleID, InspectorID, AUDate, AUResult, PlateAssigned, PlateUntil, "
        "AUResultBitMask, Deleted) SELECT ID, ?, ? || printf('%02d', ID % 28 + 1), 1, 1, '2021-03-01', 0, 0 "
        "FROM Vehicle WHERE LicensePlate LIKE ? || '%'",
        {inspector, month, prefix}));
  };
  {
    TDBTransaction seed;
    bulk("KI-DV ", 100, 4, "0400", "2019-06-");
    bulk("KI-MA ", 10000, 2, "", "2019-03-");
    ASSERT_TRUE(seed.Commit());
  }
  for (const char* name : {"AUMaengelstatistik", "Begleitausdruck"}) {
    SCOPED_TRACE(name);
    // The result is dereferenced unchecked, so both names in the loop must stand in Cases().
    const GoldenCase& c = *std::find_if(Cases().begin(), Cases().end(),
                                        [name](const GoldenCase& g) { return std::string(g.name) == name; });
    const TCaptured captured = c.print(*this);
    ASSERT_FALSE(captured.doc.pages.empty());
    std::set<std::string> counts;
    for (const TReportPage& page : captured.doc.pages)
      for (const TReportBox& b : page.boxes) {
        // Only texts beginning with a digit are taken for counts. The cast is needed because
        // isdigit is undefined for negative values, which a byte of an umlaut or "…" can be where
        // char is signed.
        if (b.text.empty() || !std::isdigit(static_cast<unsigned char>(b.text[0]))) continue;
        EXPECT_EQ(b.text.find("…"), std::string::npos) << b.text;
        // Both cases are no legal records, so the limit is the program's own minimum and not the 7
        // pt of the golden test.
        EXPECT_GE(b.font.size, kReportMinSize) << b.text;
        counts.insert(b.text);
      }
    // The year's Diesel cars up to Euro 4 and Otto cars without OBD, the
    // seed's own among them.
    const std::string text = PageText(captured.doc, folder.Dir() + "/" + name + "Gross.pdf");
    // 100 cars and the seeded KI-DP 206 make 101; 10000 cars with KI-OT 103 and KI-AU 1224 make
    // 10002. The gas vehicles are in group 2 as well but have no AU. Each count must fill a box of
    // its own and also be found in the text of the PDF.
    for (const char* count : {"101", "10002"}) {
      EXPECT_TRUE(counts.count(count)) << count;
      EXPECT_NE(text.find(count), std::string::npos) << count << "\n" << text;
    }
  }
}

// Every project under resources/Reports has its golden text, and every
// golden text its case.
TEST(ReportGoldenCoverage, EveryProjectAndEveryStoredText) {
  // As sets, so a project named by several cases, such as AUKNachweis.lst, counts once.
  std::set<std::string> printed, names;
  for (const GoldenCase& c : Cases()) {
    names.insert(std::string(c.name) + ".txt");
    for (const char* p : c.projects) printed.insert(p);
  }
  std::set<std::string> projects;
  // Recursive because of the Jahresstatistik subfolder. generic_string gives forward slashes on
  // Windows too, as the case table writes them.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(kReports))
    if (e.path().extension() == ".lst") projects.insert(fs::relative(e.path(), kReports).generic_string());
  // Fails in both directions: for a project on disk without a case and for a case whose project is
  // gone.
  EXPECT_EQ(printed, projects);
  // Has to be changed by hand with each report added or removed, so that neither happens unnoticed
  // when the table and the folder change together.
  EXPECT_EQ(projects.size(), 38u);
  std::set<std::string> stored;
  // directory_iterator throws on a missing folder. With this test stored stays empty instead, and
  // the comparison below fails listing the names.
  if (fs::is_directory(kGolden))
    for (const fs::directory_entry& e : fs::directory_iterator(kGolden))
      stored.insert(e.path().filename().string());
  // Skipped while the files are being written, as the folder may not be complete yet. The file of
  // a renamed or removed case is not deleted by that run; the next ordinary run reports it here.
  if (!std::getenv("VUMO_WRITE_GOLDEN")) {
    EXPECT_EQ(stored, names);
  }
}

}  // namespace
