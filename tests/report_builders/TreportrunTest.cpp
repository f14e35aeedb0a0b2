// A window's run of one report: dataset registered and emptied, one builder,
// the kind's message when it finds nothing, the project below "\Reports\"
// printed from the first record, the print result's box.
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "ReportTestSupport.h"
#include "Treportrun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// What the window of the due vehicles holds: its dataset and LL with the
// standard handlers.
class ReportRunTest : public ::testing::Test {
 protected:
  // Puts the real project file below the test's own program folder, where RunReport is expected to
  // look for it, and sets the handlers that a window would set.
  ReportRunTest()
      : dataSet(CreateReportDataSet("VTKundenfahrzeuge")),
        kind(*FindReportKind("FaelligeKundenfahrzeuge.lst")) {
    fs::create_directories(folder.Dir() + "/Reports");
    fs::copy_file(fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports" / "FaelligeKundenfahrzeuge.lst",
                  folder.Dir() + "/Reports/FaelligeKundenfahrzeuge.lst");
    // Month "05" and year "2024" are what the first test finds again in the PDF as "im Mai 2024
    // fällig".
    LL.OnDefineVariables = [](TReportComponent& sender, bool, int&, bool&) {
      sender.DefineVariable("Globals.Monat", "05");
      sender.DefineVariable("Globals.Jahr", "2024");
    };
    LL.OnDefineFields = [this](TReportComponent& sender, bool, int& percentage, bool& last) {
      DefineFieldsFromRecord(sender, *dataSet, percentage, last);
    };
  }

  // Appends an empty record and then one per plate, three in all, to whatever the dataset already
  // holds. The result true tells RunReport that there is something to print. Being static, it can
  // be passed as a builder without an object.
  static bool FillTwoVehicles(TReportManager& manager) {
    TDataSet& ds = *manager.DataSet;
    ds.Append();
    ds.Post();
    for (const char* plate : {"HH-AB 123", "B-XY 9"}) {
      ds.Append();
      ds.FieldByName("LetzteAU")->SetAsString("02.05.2022");
      ds.FieldByName("Kennzeichen")->SetAsString(plate);
      ds.Post();
    }
    return true;
  }

  // Only the builder and the print step vary between the tests. The lambdas passed in capture
  // locals of the test by reference, so the run must not be used after the test body ends.
  TReportRun Run(std::function<bool(TReportManager&)> build, std::function<int(const std::string&)> print) {
    return TReportRun{kind, LL, *dataSet, std::move(build), std::move(print), {}};
  }

  TestProgramFolder folder;
  TDialogResponder responder;
  // Declared before LL and thus destroyed after it: LL's field handler reads this dataset through
  // the fixture.
  std::unique_ptr<TVirtualTable> dataSet;
  const TReportKind& kind;
  TReportComponent LL;
};

TEST_F(ReportRunTest, BuildsIntoTheEmptiedDataSetAndPrintsTheProjectFromItsFirstRecord) {
  // Leaves three records behind, so the count of 0 seen by the builder below can only come from
  // RunReport emptying the dataset first.
  TReportManager earlierRun(dataSet.get());
  FillTwoVehicles(earlierRun);
  ASSERT_EQ(dataSet->RecordCount(), 3);
  // -1 is no possible count, which tells a builder that was never called from one that saw an
  // empty dataset.
  int recordsSeenByBuilder = -1;
  std::string printedProject;
  const std::string pdf = folder.Dir() + "/out.pdf";
  const TReportRunResult result = RunReport(Run(
      [&](TReportManager& manager) {
        EXPECT_EQ(manager.DataSet, dataSet.get());
        recordsSeenByBuilder = manager.DataSet->RecordCount();
        return FillTwoVehicles(manager);
      },
      [&](const std::string& project) {
        printedProject = project;
        // The builder's last Append moved the cursor off the first record, and RecNo counts from
        // 1; a run that did not go back would lose the records before the cursor.
        EXPECT_EQ(dataSet->RecNo(), 1);
        // Prints for real and passes the engine's result on, so REPORT_OK below stands for an
        // actual PDF.
        return LL.Print(project, {rtPdfFile, false, "Fällige Kundenfahrzeuge", pdf, nullptr});
      }));
  EXPECT_TRUE(result.Built);
  EXPECT_EQ(result.PrintResult, REPORT_OK);
  EXPECT_EQ(recordsSeenByBuilder, 0);
  EXPECT_EQ(LL.Tables(), std::vector<std::string>{"VTKundenfahrzeuge"});
  EXPECT_EQ(printedProject, folder.Dir() + "/Reports/FaelligeKundenfahrzeuge.lst");
  EXPECT_TRUE(responder.Boxes().empty());
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("HH-AB 123"), std::string::npos) << text;
  EXPECT_NE(text.find("B-XY 9"), std::string::npos) << text;
  EXPECT_NE(text.find("im Mai 2024 fällig"), std::string::npos) << text;
}

TEST_F(ReportRunTest, BuilderFindingNothingShowsTheKindsMessageAndPrintsNothing) {
  bool printed = false;
  // The comma expression notes the call and still returns a print result; the flag staying false
  // proves that the print step was skipped.
  const TReportRunResult result = RunReport(Run(
      [](TReportManager&) { return false; }, [&](const std::string&) { return printed = true, REPORT_OK; }));
  EXPECT_FALSE(result.Built);
  EXPECT_FALSE(printed);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  EXPECT_EQ(responder.Boxes()[0].text, "Keine fälligen Fahrzeuge in diesem Monat gefunden.");
}

TEST_F(ReportRunTest, PrintResultsAndTheirBoxes) {
  struct TCase {
    const char* name;
    int result;
    bool windowText;  // the window gives its own texts
    const char* box;  // nullptr: no box
  } cases[] = {
      {"done", REPORT_OK, false, nullptr},
      {"cancelled", REPORT_CANCELLED, false, nullptr},
      {"no data, window's text", REPORT_NO_DATA, true, "Keine fälligen Fahrzeuge in diesem Monat gefunden."},
      {"no printer, engine's text", REPORT_NO_PRINTER, false, "Es wurde kein Drucker gefunden."},
      {"unknown code", -1234, false, "Es ist ein unbekannter Fehler aufgetreten: -1234"},
      {"window shows nothing for a code", REPORT_NO_PRINTER, true, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The responder collects boxes across cases; without this the size check would count those of
    // earlier ones.
    responder.Clear();
    // The print step only returns the code of the case. The builder has to succeed, or the run
    // would end before printing.
    TReportRun run = Run(FillTwoVehicles, [&](const std::string&) { return c.result; });
    if (c.windowText)
      run.ResultText = [](int code) {
        return code == REPORT_NO_DATA ? std::string("Keine fälligen Fahrzeuge in diesem Monat gefunden.")
                                      : std::string();
      };
    // The code reaches the caller unchanged, whether or not a box was shown for it.
    EXPECT_EQ(RunReport(run).PrintResult, c.result);
    if (!c.box) {
      EXPECT_TRUE(responder.Boxes().empty());
      continue;
    }
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    EXPECT_EQ(responder.Boxes()[0].text, c.box);
  }
}

}  // namespace
