// The companion printout as the guild export's run prints it: through the
// real printer and preview, saved as PDF, with the wait dialog's calls
// recorded and the failures that must not stop the run.
#include "ExportInnungCompanionPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "GuildExportTestSupport.h"
#include "ReportBuilderTestSupport.h"
#include "ReportResult.h"
#include "ReportTestSupport.h"
#include "Reportprinter.h"
#include "Tcompany.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"

namespace {

namespace fs = std::filesystem;

const std::string kWaitText =
    "text Bitte warten - Ihr Ausdruck wird gerade erstellt.\nErforderliche Daten werden zusammengetragen.";

// pdftotext of one page in the order the page was drawn; "" for no page.
std::string PdfPageText(const std::string& pdf, int page) {
  const std::string command = "pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page) +
                              " '" + pdf + "' - 2>/dev/null";
  std::string text;
  if (FILE* out = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    pclose(out);
  }
  return text;
}

// A table row's cells as pdftotext gives them, one a line.
std::string Cells(const std::string& spaced) {
  std::string lines = spaced;
  std::replace(lines.begin(), lines.end(), ' ', '\n');
  return lines + "\n";
}

class CompanionPrintTest : public ::testing::Test {
 protected:
  CompanionPrintTest() {
    fs::copy(fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports", folder.Dir() + "/Reports",
             fs::copy_options::recursive);
    ProgramVersion = qvt::QVVersion(5, 8, 38, 0);
    TReportPrinterWait& wait = ReportPrinterWait();
    wait.SetText = [this](const std::string& text) { waitLog.push_back("text " + text); };
    wait.SetRange = [this](int min, int max, int step) {
      waitLog.push_back("range " + std::to_string(min) + " " + std::to_string(max) + " " +
                        std::to_string(step));
    };
    wait.Show = [this] { waitLog.push_back("show"); };
    wait.Hide = [this] { waitLog.push_back("hide"); };
    company.AUControlNumber = "AB-1-23-4567-8";
  }
  ~CompanionPrintTest() override {
    ReportPrinterWait() = {};
    ProgramVersion = qvt::QVVersion();
  }

  static void AddYearAU(int group, const char* date) {
    AddAU({.Date = date, .Vehicle = AddVehicle("B-QA 1", group)});
  }

  TestProgramFolder folder;
  TDialogResponder responder;
  TCompany company;
  std::vector<std::string> waitLog;
};

TEST_F(CompanionPrintTest, TheSeventeenPartsReachThePreviewAsOneDocument) {
  AddYearAU(1, "2019-01-10");
  AddYearAU(1, "2019-12-10");
  AddYearAU(100, "2019-06-01");
  const std::string pdf = folder.Dir() + "/begleit.pdf";
  AnswerPreviewIntoPdf(responder, pdf);
  EXPECT_EQ(PrintBegleitausdruck(nullptr, 2019, company), REPORT_OK);

  EXPECT_TRUE(responder.Boxes().empty());
  ASSERT_GE(waitLog.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(waitLog.begin(), waitLog.begin() + 3),
            (std::vector<std::string>{kWaitText, "range 0 17 1", "show"}));
  EXPECT_EQ(waitLog.back(), "hide");

  // Page by page in reading order: the parts in order A to Q, each year's
  // counts in its one row, the page numbers over the whole printout.
  struct TPage {
    int page;
    std::vector<std::string> holds;
  };
  const TPage pages[] = {
      {1,
       {"AU-Jahresstatistik 2019", "Kontrollnummer: AB-1-23-4567-8", "Ottomotor ohne OBD (bis Euro 4/IV)",
        "2019", Cells("0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 2 2 0"), "Seite 1 von 17", "VUMO 5.8.38"}},
      {2, {"Ottomotor mit OBD (bis Euro 4/IV)", "Otto", "Seite 2 von 17"}},
      {16, {"Diesel über 3,5 t (LKW und Busse; bis Euro VI)", "Diesel über 3.5 t", "Seite 16 von 17"}},
      {17, {"Kraftrad", "2019", Cells("1 0 0 1 1 0 0 0 0 0 0 0"), "Seite 17 von 17"}},
  };
  for (const TPage& page : pages) {
    const std::string text = PdfPageText(pdf, page.page);
    for (const std::string& expected : page.holds)
      EXPECT_NE(text.find(expected), std::string::npos) << page.page << ": " << expected << "\n" << text;
  }
  EXPECT_EQ(PdfPageText(pdf, 18), "");
}

// What goes wrong after the archive is written: told in a box, the wait
// dialog hidden, no exception to the run.
struct TFailureCase {
  const char* name;
  std::function<void(const std::string& programFolder)> spoil;
  bool previewShown;
  const char* told;  // what the one box says, in part
};

class CompanionPrintFailureTest : public CompanionPrintTest,
                                  public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(CompanionPrintFailureTest, IsToldAndTheRunGoesOn) {
  AddYearAU(1, "2019-03-10");
  GetParam().spoil(folder.Dir());
  bool previewShown = false;
  responder.AnswerForm([&previewShown](QDialog&) { previewShown = true; });
  int result = REPORT_OK;
  ASSERT_NO_THROW(result = PrintBegleitausdruck(nullptr, 2019, company));
  EXPECT_NE(result, REPORT_OK);
  EXPECT_EQ(previewShown, GetParam().previewShown);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  const std::string& told = responder.Boxes()[0].text;
  EXPECT_NE(told.find(GetParam().told), std::string::npos) << told;
  EXPECT_FALSE(responder.Boxes()[0].waitCursor);
  ASSERT_FALSE(waitLog.empty());
  EXPECT_EQ(waitLog.back(), "hide");
}

const TFailureCase kFailures[] = {
    // A part that cannot be printed stops the printout before anything is
    // shown: the other sixteen numbered through would look whole.
    {"AMissingProjectStopsThePrint",
     [](const std::string& dir) { fs::remove(dir + "/Reports/Jahresstatistik/Kraftrad.lst"); }, false,
     "Kraftrad.lst"},
    {"AFigureThatCannotBeWholeStopsThePrint",
     [](const std::string& dir) {
       const std::string project = dir + "/Reports/Jahresstatistik/OttoNoOBD.lst";
       std::string text = ReadBytes(project);
       for (size_t at; (at = text.find("width=\"7.5\"")) != std::string::npos;)
         text.replace(at, 11, "width=\"1\"");
       std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
     },
     false, "passt nicht in ihr Feld"},
    {"AFailedQueryShowsItsMessage",
     [](const std::string&) { ASSERT_TRUE(TDBToolkit().Exec("ALTER TABLE AUs RENAME TO AUsGone")); }, false,
     "konnten nicht aus der Datenbank gelesen werden"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompanionPrintFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
