// The single reports of the statistics window, printed from a seeded
// database into PDF through the preview, and the ways a print ends.
#include "StatisticsTestSupport.h"
#include "Statisticsmonthselectform.h"
#include "Tvumoconfiguration.h"

#include <QRadioButton>

namespace {

namespace fs = std::filesystem;

// The constructor runs anew for each test and seeds the database before the test body opens the
// statistics window, so the tests work on known rows. The expected texts of the reports come
// largely from this seed, with ISO dates printed the German way: 2019-03-12 appears as 12.03.2019.
// Changing a plate, date or amount here means changing the expectations below.
class StatisticsReports : public StatisticsTest {
 protected:
  StatisticsReports() {
    AddCompany();
    // The configuration is loaded before the value is set. GAPActivated has to be 1 before a
    // window opens, because the window shows its GAP/GSP controls and fills their audit list by
    // it.
    folder.LoadConfiguration();
    SetConfigValue("GAPActivated", "1");
    const int inspector = AddPerson("Karl", "Meier");
    AddTraining(inspector, 0, "2018-06-01", "2019-06-05");
    // Both variables live outside the loop on purpose: afterwards they hold the last vehicle,
    // KI-AU 1224, and its December test, which the stock and audit rows are then tied to.
    int vehicle = 0, au = 0;
    // January, March and December are far enough apart for a month range to pick one test and
    // leave out the others.
    for (const auto& [plate, date] :
         {std::pair{"KI-AU 103", "2019-01-03"}, {"KI-AU 312", "2019-03-12"}, {"KI-AU 1224", "2019-12-24"}}) {
      vehicle = AddVehicle(plate, 2);
      // Index 6 is the first digit after "KI-AU ", so KI-AU 312 gives WVWZZZ1JZ3W3.
      AddVIN(vehicle, std::string("WVWZZZ1JZ3W") + plate[6]);
      au = AddAU({.Date = date,
                  .Vehicle = vehicle,
                  .Assigned = 1,
                  .PlateUntil = "2021-03-01",
                  .Inspector = inspector});
    }
    // Two audits: the newer one, of 3 March 2018, stands first in the list.
    AddStockAndAudits(au, vehicle);
    // GAP/GSP: a test of April with its vehicle, a receipt of seals, an audit.
    const int gasVehicle = AddVehicle("KI-GA 404", 2);
    AddVIN(gasVehicle, "WVWZZZ1JZ3W404404");
    AddExtInfo(gasVehicle, 1);
    AddGAP({.Date = "2019-04-04",
            .Vehicle = gasVehicle,
            .Visual = 0,
            .Result = 0,
            .Inspector = inspector,
            .LastPrint = "2019-04-05"});
    // The gas reports look for this movement as 01.03.2019 with the amount 11.
    AddMovement(5, 11, "2019-03-01");
    // InsertRow returns the id of the new row, which links the answer below to its audit.
    const int gasAudit = InsertRow("INSERT INTO GAPRevisions (RevDate) VALUES ('2018-09-09')", {});
    InsertRow(
        "INSERT INTO GAPRevisionAnswers (RevisionID, QuestionID, Answer, Comment, NextExamination) "
        "VALUES (?, 11, 0, 'Gaswarner tauschen', '2018-10-01')",
        {gasAudit});
    // This is the only device row added here. The repeated print and the print without data both
    // count on that.
    InsertRow("INSERT INTO Devices (DevName, Manufacturer, LastService, NextService) VALUES (?, ?, ?, ?)",
              {"DiSmoke 4000", "AVL", "2019-01-10", "2020-01-01"});
  }

  std::string Pdf(const std::string& name) const { return folder.Dir() + "/" + name + ".pdf"; }
};

// One row describes one report: which button prints it and what must be readable in the PDF
// afterwards.
struct ButtonCase {
  // The name serves as test name and as PDF file name, so it has to be unique and made of letters,
  // digits or underscores.
  const char* name;
  // A pointer to member, because the window exists only while Open runs; the test binds it to the
  // live window with f.*c.button.
  QPushButton* TfrmStatistics::*button;
  std::vector<std::string> texts;  // besides the control number
  // The default suits the AU reports. Rows for GAP/GSP reports override it with GSP-4711, so a
  // report printing the wrong one of the two numbers fails.
  const char* controlNumber = "AB-1-23-4567-8";
};

const ButtonCase kButtons[] = {
    {"Pruefuebersicht",
     &TfrmStatistics::btnPruefuebersicht,
     {"12.03.2019", "KI-AU 312", "Meier, Karl", "2019"}},
    {"Nachweissiegel", &TfrmStatistics::btnBestandsnachweisNachweissiegel, {"37", "2019"}},
    {"KFZKlebesiegel", &TfrmStatistics::btnBestandsnachweisKFZKlebesiegel, {"23", "2019"}},
    {"Feinstaub", &TfrmStatistics::btnBestandsnachweisFeinstaub, {"19", "2019"}},
    {"NachweissiegelZuSonderabgaenge",
     &TfrmStatistics::btnSonderabgaengeNachweissiegel,
     {"01.02.2019", "37"}},
    {"KFZKlebesiegelZuSonderabgaenge",
     &TfrmStatistics::btnSonderabgaengeKFZKlebesiegel,
     {"02.04.2019", "23"}},
    {"VerklebteSiegel", &TfrmStatistics::btnVerklebteSiegel, {"24.12.2019", "KI-AU 1224", "K000124"}},
    {"FreieSiegelnummern", &TfrmStatistics::btnFreieSiegelnummern, {"K000125"}},
    {"FeinstaubZuSonderabgaenge", &TfrmStatistics::btnSonderabgaengeFeinstaub, {"03.05.2019", "19"}},
    {"VerklebteFeinstaub", &TfrmStatistics::btnVerklebteFeinstaub, {"05.05.2019", "KI-AU 1224", "0603"}},
    {"Revision", &TfrmStatistics::btnRevision, {"03.03.2018", "Fachkraft benennen", "01.04.2018"}},
    {"Schulungsplan", &TfrmStatistics::btnSchulungsplan, {"Meier", "2019"}},
    {"Personaldaten", &TfrmStatistics::btnPersonaldaten, {"Meier", "05.06.2019"}},
    {"Pruefmittelliste", &TfrmStatistics::Button2, {"DiSmoke 4000", "AVL", "01.01.2020"}},
    {"GAPGSPRevision", &TfrmStatistics::btnGAPGSPRevision, {"09.09.2018", "Gaswarner tauschen"}, "GSP-4711"},
    {"GAPGSPZuSonderabgaenge",
     &TfrmStatistics::btnGAPGSPSonderAbgaengePlaketten,
     {"01.03.2019", "11"},
     "GSP-4711"},
    {"GAPGSPBestandsnachweis",
     &TfrmStatistics::btnGAPGSPBestandsnachweisPlaketten,
     {"11", "2019"},
     "GSP-4711"},
    {"GAPGSPMaengelstatistik", &TfrmStatistics::btnGAPGSPMaengelstatistik, {"Sichtprüfung", "1"}, "GSP-4711"},
    {"GAPGSPPruefuebersicht",
     &TfrmStatistics::btnGAPGSPPruefuebersicht,
     {"04.04.2019", "KI-GA 404"},
     "GSP-4711"},
    {"PruefnachweiseGAPGSP", &TfrmStatistics::btnPruefnachweiseGAPGSP, {"KI-GA 404"}, "GSP-4711"},
};

class StatisticsButtons : public StatisticsReports, public ::testing::WithParamInterface<ButtonCase> {};

// The click runs the dialogs modally, so their answers must be queued before it. The PDF is read
// only after Open has returned and the window is closed.
TEST_P(StatisticsButtons, PrintsItsDataWithTheControlNumber) {
  const ButtonCase& c = GetParam();
  const std::string pdf = Pdf(c.name);
  Open([&](TfrmStatistics& f) {
    QPushButton* button = f.*c.button;
    // A disabled button ignores click() and would show up only as a missing PDF. The assertion
    // leaves just the lambda, so the checks after Open still run.
    ASSERT_TRUE(button->isEnabled());
    // These two reports ask for the months before they print, so this answer has to be queued
    // ahead of the one for the print options.
    if (button == f.btnPruefuebersicht || button == f.btnGAPGSPPruefuebersicht)
      responder.AnswerForm(mrOk);  // the whole year
    AnswerPrintIntoPdf(responder, pdf);
    button->click();
  });
  // The streamed text is evaluated only when the check fails, and then there is at least one box,
  // so index 0 exists.
  EXPECT_TRUE(responder.Boxes().empty()) << responder.Boxes()[0].text;
  const std::string text = PdfText(pdf);
  // Stopping here keeps a missing PDF from being reported once more for each expected text.
  ASSERT_FALSE(text.empty()) << "no PDF";
  for (const std::string& expected : c.texts)
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_NE(text.find(c.controlNumber), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Reports, StatisticsButtons, ::testing::ValuesIn(kButtons),
                         [](const auto& info) { return std::string(info.param.name); });

// The badge years depend on the year entered: 2009 gives one year and two zeros, 2010 gives itself
// and the next, 2015 gives 2014 to 2016. Unused places hold "0" rather than being left out.
TEST_F(StatisticsReports, AuSealProofSetsItsBadgeYearsAndTheyStayForLaterReports) {
  const std::pair<const char*, std::vector<std::string>> years[] = {
      {"2009", {"2009", "0", "0"}}, {"2010", {"2010", "2011", "0"}}, {"2015", {"2014", "2015", "2016"}}};
  Open([&](TfrmStatistics& f) {
    for (const auto& [year, badgeYears] : years) {
      f.edtYear->setText(year);
      // Cancelling is enough, as the variables are already set when the print options appear and
      // can be read after the click.
      responder.AnswerForm(mrCancel);  // the print options: cancelled, silently
      f.btnBestandsnachweisNachweissiegel->click();
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.ReportVariables["Globals.Jahreszahl_Jahr" + std::to_string(i)], badgeYears[i])
            << year << i;
    }
    // A different report is designed in the same window, and the variables of the seal proof must
    // still be among its own.
    const auto variables = DesignedVariables(f, f.btnSchulungsplan);
    for (const char* name : {"Plakettenbestand.Bestand_Vorjahr0", "Globals.Jahreszahl_Jahr2"})
      EXPECT_NE(
          std::find_if(variables.begin(), variables.end(), [&](const auto& v) { return v.first == name; }),
          variables.end())
          << name;
  });
  EXPECT_TRUE(responder.Boxes().empty());
}

// The same report is printed twice from one window, first for March alone and then for the whole
// year, so the second print also shows that the earlier range does not stick.
TEST_F(StatisticsReports, TestOverviewOfAMonthRangeOrTheWholeYear) {
  const std::string march = Pdf("maerz"), year = Pdf("jahr");
  Open([&](TfrmStatistics& f) {
    responder.AnswerForm([](QDialog& d) {
      auto& months = static_cast<TfrmStatisticsMonthSelect&>(d);
      // The lists count from 0, so index 2 is March; the same month in both lists makes a range of
      // one month.
      Choose(months.cmbMonthFrom, 2);
      Choose(months.cmbMonthTo, 2);
      months.btnOk->click();
    });
    AnswerPrintIntoPdf(responder, march);
    f.btnPruefuebersicht->click();
    // Closing this dialog does not cancel the report, so the print options still follow and need
    // their answer.
    responder.AnswerForm([](QDialog& d) { d.close(); });  // the month dialog closed: the whole year
    AnswerPrintIntoPdf(responder, year);
    f.btnPruefuebersicht->click();
  });
  const std::string inMarch = PdfText(march), inYear = PdfText(year);
  EXPECT_NE(inMarch.find("Prüfungsübersicht März 2019"), std::string::npos) << inMarch;
  // This heading cannot match the March one, where the month stands between the word and the year.
  EXPECT_NE(inYear.find("Prüfungsübersicht 2019"), std::string::npos) << inYear;
  EXPECT_NE(inMarch.find("KI-AU 312"), std::string::npos);
  // The January test has to be absent; finding only the March plate would not prove that the range
  // filters.
  EXPECT_EQ(inMarch.find("KI-AU 103"), std::string::npos);
  for (const char* plate : {"KI-AU 103", "KI-AU 312", "KI-AU 1224"})
    EXPECT_NE(inYear.find(plate), std::string::npos) << plate;
}

TEST_F(StatisticsReports, OverviewsAndGasRecordsWithoutDataSaySoAndPrintNothing) {
  // The number is how many forms are recorded once the window has closed, the statistics window
  // included.
  const std::pair<QPushButton * TfrmStatistics::*, size_t> buttons[] = {
      {&TfrmStatistics::btnPruefuebersicht, 2},  // the month dialog and the window
      {&TfrmStatistics::btnGAPGSPPruefuebersicht, 2},
      {&TfrmStatistics::btnPruefnachweiseGAPGSP, 1}};
  for (const auto& [button, forms] : buttons) {
    // Boxes and forms add up over the rounds, so the counts below hold only after clearing.
    responder.Clear();
    Open([&](TfrmStatistics& f) {
      // The seeded tests are all of 2019, which leaves 2018 without data.
      f.edtYear->setText("2018");
      if (forms == 2) responder.AnswerForm(mrOk);
      (f.*button)->click();
    });
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].text, "Keine Daten zur Auswertung vorhanden.");
    // The box remembers whether the wait cursor was shown while it was up; the next check looks at
    // the cursor after everything has closed.
    EXPECT_FALSE(responder.Boxes()[0].waitCursor);
    EXPECT_FALSE(WaitCursorShown());
    EXPECT_EQ(responder.Forms().size(), forms) << "no print";
  }
}

// The first half picks the older audit, since the newest is preselected and would print without
// any choice. The second half removes the audits and expects a request to choose one.
TEST_F(StatisticsReports, ChecklistOfTheChosenAuditOrABoxWithoutOne) {
  const std::string pdf = Pdf("revision");
  Open([&](TfrmStatistics& f) {
    Choose(f.cmbRevisionSelect, 1);
    AnswerPrintIntoPdf(responder, pdf);
    f.btnRevision->click();
    EXPECT_EQ(f.ReportVariables["AURevision.RevisionsDatum"], "02.05.2017");
  });
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Alte Massnahme"), std::string::npos) << text;
  // This measure belongs to the newer audit, so finding it would mean the choice was ignored.
  EXPECT_EQ(text.find("Fachkraft benennen"), std::string::npos) << text;

  const std::pair<QPushButton * TfrmStatistics::*, const char*> withoutAudit[] = {
      {&TfrmStatistics::btnRevision, "Bitte eine AU-Revision wählen!"},
      {&TfrmStatistics::btnGAPGSPRevision, "Bitte eine GAP/GSP-Revision wählen!"}};
  // The rows are deleted between two windows because the audit lists are filled when a window
  // opens.
  TDBToolkit().Exec("DELETE FROM Revisions");
  TDBToolkit().Exec("DELETE FROM GAPRevisions");
  for (const auto& [button, text] : withoutAudit) {
    responder.Clear();
    Open([&](TfrmStatistics& f) { (f.*button)->click(); });
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].text, text);
    EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
    EXPECT_FALSE(responder.Boxes()[0].waitCursor);
    EXPECT_EQ(responder.Forms().size(), 1u) << "nothing printed";
  }
}

// The table is kept by the window between clicks and must be refilled, not extended: a second
// click that only appended would raise the count above 2.
TEST_F(StatisticsReports, TwoClicksPrintTheSameRecords) {
  Open([&](TfrmStatistics& f) {
    for (int click = 0; click < 2; ++click) {
      responder.AnswerForm(mrCancel);
      f.Button2->click();
      EXPECT_EQ(f.VTPruefmittelliste->RecordCount(), 2) << click;  // the empty one and the device
      // The current data set has to point at the table of the report just built, as the records
      // are collected through it.
      EXPECT_EQ(f.CurrentDataSet, f.VTPruefmittelliste.get());
    }
  });
}

// How a print ends, and what the user is told.
struct EndCase {
  const char* name;
  // Runs after the seed and before the window opens, so it can take away a row, a table or a
  // project file.
  std::function<void(const std::string& programDir)> arrange;
  // Queues the answers just before the click; it stays empty where no print options are expected.
  std::function<void(TDialogResponder&)> answer;  // the print options
  const char* box;                                // nullptr: none; "" any text
  // An empty text is found in any string, so "" here demands nothing.
  const char* boxHolds;
};

// All four cases use the device list and differ only in what is broken or answered: no rows, a
// cancelled print, a removed project file, a dropped table.
const EndCase kEnds[] = {
    {"NoDevicesIsNoData", [](const std::string&) { TDBToolkit().Exec("DELETE FROM Devices"); },
     [](TDialogResponder& r) {
       r.AnswerForm([](QDialog& d) { static_cast<TfrmReportPrintOptions&>(d).btnOkClick(); });
     },
     "Keine Daten zur Auswertung vorhanden.", ""},
    {"CancelledIsSilent", [](const std::string&) {}, [](TDialogResponder& r) { r.AnswerForm(mrCancel); },
     nullptr, ""},
    {"MissingProjectGivesTheEnginesText",
     [](const std::string& dir) { fs::remove(dir + "/Reports/Pruefmittelliste.lst"); },
     [](TDialogResponder& r) {
       r.AnswerForm([](QDialog& d) { static_cast<TfrmReportPrintOptions&>(d).btnOkClick(); });
     },
     "", "Pruefmittelliste.lst"},
    {"ThrowingBuilderIsShown", [](const std::string&) { TDBToolkit().Exec("DROP TABLE Devices"); },
     [](TDialogResponder&) {}, "", "Datenbank"},
};

class StatisticsPrintEnds : public StatisticsReports, public ::testing::WithParamInterface<EndCase> {};

// Whatever ends the print, the wait cursor must be gone, both while a box is shown and after the
// window has closed.
TEST_P(StatisticsPrintEnds, TellsTheUserWithTheCursorDown) {
  const EndCase& c = GetParam();
  c.arrange(folder.Dir());
  Open([&](TfrmStatistics& f) {
    c.answer(responder);
    f.Button2->click();
  });
  EXPECT_FALSE(WaitCursorShown());
  // A null box means silence is expected, so the checks of the box's content are skipped.
  if (!c.box) {
    EXPECT_TRUE(responder.Boxes().empty()) << responder.Boxes()[0].text;
    return;
  }
  ASSERT_EQ(responder.Boxes().size(), 1u);
  const auto& box = responder.Boxes()[0];
  // An empty text means the wording comes from elsewhere and only the part in boxHolds is checked.
  if (*c.box) {
    EXPECT_EQ(box.text, c.box);
  }
  EXPECT_NE(box.text.find(c.boxHolds), std::string::npos) << box.text;
  EXPECT_EQ(box.kind, mtError);
  EXPECT_FALSE(box.waitCursor);
}

INSTANTIATE_TEST_SUITE_P(Ends, StatisticsPrintEnds, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatisticsReports, NoPrinterIsTold) {
  // The result depends on the machine: with a printer installed the message cannot appear and the
  // job would really go to it.
  if (ReportPrinterAvailable()) GTEST_SKIP() << "this machine has a printer installed";
  Open([&](TfrmStatistics& f) {
    responder.AnswerForm([](QDialog& d) {
      auto& options = static_cast<TfrmReportPrintOptions&>(d);
      // The printer has to be chosen before OK is handled, since OK acts on the choice.
      options.rbPrinter->setChecked(true);
      options.btnOkClick();
    });
    f.Button2->click();
  });
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(
      responder.Boxes()[0].text,
      "Es wurde kein Drucker gefunden. Bitte installieren Sie mindestens einen Drucker auf diesem Computer.");
}

}  // namespace
