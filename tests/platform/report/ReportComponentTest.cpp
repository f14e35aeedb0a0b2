/*
 * Drives TReportComponent through whole jobs: it collects data from the handlers of a test window,
 * renders or prints it with a project file, and checks result codes, output and call order. The
 * variables handler runs first, then the fields handler once for the declaration and once per
 * record, until it reports the last one. Print asks its dialogs before that data pass, so a
 * cancelled job or an absent printer leaves the handlers uncalled. Dialogs are modal, so a test
 * queues its answers in the responder before it calls Print or Design.
 */
#include "DialogResponder.h"
#include "ReportComponent.h"
#include "ReportForms.h"
#include "ReportTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The rows carry umlauts and ß, which must survive the way into a PDF, and the names are texts,
// which the failing sum further down relies on.
const std::vector<std::vector<std::string>> kRows = {
    {"HH-AB 123", "Müller, Jörg", "3"},
    {"M-ÄÖ 77", "Weiß, Günther", "0"},
    {"B-XY 9", "Straßer, Ute", "12"},
};

TEST(ReportProtocol, DeclarationUsesUpTheEmptyFirstRecord) {
  TReportWindow w;
  w.Fill(kRows);
  std::vector<int> percentages;
  std::vector<bool> lastFlags;
  // Stands in for the window's fields handler, so it has to log "fields" itself; the check of the
  // call order counts these entries.
  w.LL.OnDefineFields = [&](TReportComponent& sender, bool designMode, int& percentage, bool& last) {
    EXPECT_FALSE(designMode);
    w.calls.push_back("fields");
    DefineFieldsFromRecord(sender, w.VTTest, percentage, last);
    percentages.push_back(percentage);
    lastFlags.push_back(last);
  };
  TReportData data;
  ASSERT_EQ(w.LL.CollectData(data), REPORT_OK);

  // Variables first, then the declaration and one call per data record.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"variables", "fields", "fields", "fields", "fields"}));
  // Four calls walk the empty record and three rows. The values fit a position that has already
  // moved on: 2 of 4, 3 of 4, 4 of 4, and then the end, which stays at 100. The third call is thus
  // at 100 without being the last, so only the flag tells the end, not the percentage.
  EXPECT_EQ(percentages, (std::vector<int>{50, 75, 100, 100}));
  EXPECT_EQ(lastFlags, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(*data.declaredFields.Find("VTTest.Kennzeichen"), "");  // the empty record
  // The declaration took the empty record, so row i of the input is record i of the data, with no
  // shift by one.
  ASSERT_EQ(data.records.size(), 3u);
  for (size_t i = 0; i < kRows.size(); ++i) {
    EXPECT_EQ(*data.records[i].Find("VTTest.Kennzeichen"), kRows[i][0]);
    EXPECT_EQ(*data.records[i].Find("VTTest.Name"), kRows[i][1]);
    EXPECT_EQ(*data.records[i].Find("VTTest.Anzahl"), kRows[i][2]);
  }
  EXPECT_EQ(*data.variables.Find("Globals.Jahr"), "2024");
}

TEST(ReportProtocol, NoRecordAfterTheDeclarationIsNoData) {
  struct Case {
    const char* name;
    bool emptyFirst;
    std::vector<std::vector<std::string>> rows;
  };
  // Both inputs end the same way: with no record at all there is nothing to declare from, and with
  // only the empty one the declaration uses it up.
  const Case cases[] = {{"empty dataset", false, {}}, {"only the empty record", true, {}}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    TReportWindow w;
    w.Fill(c.rows, c.emptyFirst);
    TReportData data;
    EXPECT_EQ(w.LL.CollectData(data), REPORT_NO_DATA) << c.name;

    // Collecting has walked through the dataset, so it is filled again to give Print the same
    // start.
    w.Fill(c.rows, c.emptyFirst);
    TReportPrintOptions options;
    options.target = rtPdfFile;
    options.pdfFile = dir.path().toStdString() + "/leer.pdf";
    EXPECT_EQ(w.LL.Print(ReportFixture("Liste.lst"), options), REPORT_NO_DATA) << c.name;
    // The missing data must be noticed before the output file is created, or an empty PDF would
    // stay behind.
    EXPECT_FALSE(std::filesystem::exists(options.pdfFile)) << c.name;
  }
}

TEST(ReportProtocol, ThreeRowsRenderAsThreeTableLines) {
  TReportWindow w;
  w.Fill(kRows);
  TReportData data;
  ASSERT_EQ(w.LL.CollectData(data), REPORT_OK);
  const TReportDocument doc = RenderReport(LoadReportProject(ReportFixture("Liste.lst")), data);
  ASSERT_EQ(doc.pages.size(), 1u);
  // Frames of the first column: the heading and one per record, no blank line.
  int frames = 0;
  // Adds 1 for each framed box at x = 15, the left edge of the first column. One heading and three
  // records give 4; a fifth frame would mean that the empty record was printed too.
  for (const TReportBox& b : doc.pages[0].boxes) frames += b.frame && b.x == 15;
  EXPECT_EQ(frames, 4);
  EXPECT_NE(FindBox(doc.pages[0], "Erste Zeile der Seite: HH-AB 123"), nullptr);
  EXPECT_NE(FindBox(doc.pages[0], "Müller, Jörg"), nullptr);
}

TEST(ReportPrint, PdfCarriesTheTextWithUmlauts) {
  QTemporaryDir dir;
  TReportWindow w;
  w.Fill(kRows);
  int printed = 0;
  w.LL.OnPrinted = [&] { ++printed; };
  TReportPrintOptions options;
  options.target = rtPdfFile;
  options.pdfFile = dir.path().toStdString() + "/Liste.pdf";
  options.title = "Prüfungsübersicht";
  ASSERT_EQ(w.LL.Print(ReportFixture("Liste.lst"), options), REPORT_OK);
  EXPECT_EQ(printed, 1);
  // Reads the text back out of the finished file, so it also proves that the umlauts are stored as
  // characters that can be extracted, not just drawn as shapes.
  const std::string text = PdfText(options.pdfFile);
  ASSERT_FALSE(text.empty()) << "pdftotext gave nothing";
  for (const char* expected :
       {"Prüfungsübersicht 2024", "Kontrollnummer: AU-1234", "HH-AB 123", "Müller, Jörg", "M-ÄÖ 77",
        "Weiß, Günther", "Straßer, Ute", "Verantwortliche Person", "Seite 1 von 1"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_FALSE(w.LL.Printing());
}

TEST(ReportPrint, CancellingTheOptionsPrintsNothing) {
  TDialogResponder responder;
  responder.AnswerForm(mrCancel);
  TReportWindow w;
  w.Fill(kRows);
  TReportPrintOptions options;  // preview with the options dialog
  EXPECT_EQ(w.LL.Print(ReportFixture("Liste.lst"), options), REPORT_CANCELLED);
  EXPECT_TRUE(w.calls.empty());  // no data pass
  ASSERT_EQ(responder.Forms().size(), 1u);
  EXPECT_EQ(responder.Forms()[0].className, "TfrmReportPrintOptions");
}

TEST(ReportPrint, OptionsThenPreviewShowsTheRenderedPages) {
  TDialogResponder responder;
  // Answers are used in the order they were queued: this one meets the options dialog, the next
  // one the preview. The casts rely on that order, and the class name checked further down
  // confirms it for the preview.
  responder.AnswerForm([](QDialog& d) {
    auto& options = static_cast<TfrmReportPrintOptions&>(d);
    options.rbPreview->setChecked(true);
    options.btnOk->click();
  });
  // Filled inside the answer, while the preview is still open; the dialog belongs to the Print
  // call and is not reached from here afterwards.
  int pages = 0;
  std::string label;
  responder.AnswerForm([&](QDialog& d) {
    auto& preview = static_cast<TfrmReportPreview&>(d);
    pages = preview.PageCount();
    label = preview.lblPage->text().toStdString();
  });
  TReportWindow w;
  std::vector<std::vector<std::string>> rows;
  // Ninety rows are more than one page can hold, so the page count in the label has something to
  // show.
  for (int i = 0; i < 90; ++i) rows.push_back({"K-" + std::to_string(i), "Name", std::to_string(i)});
  w.Fill(rows);
  int printed = 0;
  w.LL.OnPrinted = [&] { ++printed; };
  TReportPrintOptions options;
  options.title = "Statistik";
  EXPECT_EQ(w.LL.Print(ReportFixture("Liste.lst"), options), REPORT_OK);
  ASSERT_EQ(responder.Forms().size(), 2u);
  EXPECT_EQ(responder.Forms()[1].className, "TfrmReportPreview");
  EXPECT_GE(pages, 2);
  EXPECT_EQ(label, "Seite 1 von " + std::to_string(pages));
  EXPECT_EQ(printed, 0);  // looking at the preview prints nothing
}

TEST(ReportPrint, NoPrinterOnlyMattersForThePrinter) {
  // The result depends on the machine: with a printer installed the job would really go out, so
  // the test is skipped there.
  if (ReportPrinterAvailable()) GTEST_SKIP() << "this machine has a printer installed";
  TReportWindow w;
  w.Fill(kRows);
  TReportPrintOptions options;
  options.target = rtPrinter;
  // With the options dialog off and no responder set up, nothing may wait for an answer.
  options.showOptionsDialog = false;
  EXPECT_EQ(w.LL.Print(ReportFixture("Liste.lst"), options), REPORT_NO_PRINTER);
  // The printer is checked before any handler runs, so the job fails without a pass over the data.
  EXPECT_TRUE(w.calls.empty());
  EXPECT_FALSE(w.LL.GetErrorText(REPORT_NO_PRINTER).empty());
}

TEST(ReportPrint, ProjectFaultsGiveTheirCodeAndText) {
  TReportWindow w;
  w.Fill(kRows);
  TReportPrintOptions options;
  options.showOptionsDialog = false;
  const std::string missing = ReportFixture("Fehlt.lst");
  EXPECT_EQ(w.LL.Print(missing, options), REPORT_PROJECT_ERROR);
  // The text names the very path that failed, so it comes from the last Print call and not from a
  // fixed table of codes.
  EXPECT_NE(w.LL.GetErrorText(REPORT_PROJECT_ERROR).find(missing), std::string::npos);
  EXPECT_EQ(w.LL.GetErrorText(-12345), "");  // unknown codes have no text of the engine
}

TEST(ReportPrint, ValueThatDoesNotFitTheProjectIsAnErrorAndPrintsNothing) {
  QTemporaryDir dir;
  const std::string project = WriteTempFile(dir.path().toStdString(), "Summe.lst", R"(<Report>
    <Table dataset="VTTest"><Column field="Kennzeichen"/>
      <Total text="Summe ${sum:VTTest.Name}"/></Table></Report>)");
  TReportWindow w;
  w.Fill(kRows);  // names are no numbers
  TReportPrintOptions options;
  options.target = rtPdfFile;
  options.pdfFile = dir.path().toStdString() + "/summe.pdf";
  EXPECT_EQ(w.LL.Print(project, options), REPORT_DATA_ERROR);
  const std::string text = w.LL.GetErrorText(REPORT_DATA_ERROR);
  EXPECT_NE(text.find("Summe.lst (Zeile 3)"), std::string::npos) << text;
  // The sum reaches the name of the first row, which is no number, and the error quotes that value
  // so that the user can find the record.
  EXPECT_NE(text.find("\"Müller, Jörg\""), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(options.pdfFile));
  EXPECT_FALSE(ReportResultText(REPORT_DATA_ERROR).empty());
}

TEST(ReportDesign, DesignerListsWhatTheHandlersDefineAndOpensTheFile) {
  TDialogResponder responder;
  std::vector<std::string> variables, fields;
  responder.AnswerForm([&](QDialog& d) {
    auto& designer = static_cast<TfrmReportDesigner&>(d);
    for (int i = 0; i < designer.lvVariables->topLevelItemCount(); ++i)
      variables.push_back(designer.lvVariables->topLevelItem(i)->text(0).toStdString());
    for (int i = 0; i < designer.lvFields->topLevelItemCount(); ++i)
      fields.push_back(designer.lvFields->topLevelItem(i)->text(0).toStdString());
    designer.btnOpen->click();
  });
  TReportWindow w;
  w.Fill(kRows);
  bool designMode = false;
  // Replaces the window's handler to catch the design flag; it still defines the fields, since the
  // designer's list is made from what this call declares.
  w.LL.OnDefineFields = [&](TReportComponent& sender, bool design, int& percentage, bool& last) {
    designMode = design;
    DefineFieldsFromRecord(sender, w.VTTest, percentage, last);
  };
  const std::string project = ReportFixture("Liste.lst");
  EXPECT_EQ(w.LL.Design(project, "Statistik"), REPORT_OK);
  EXPECT_TRUE(designMode);
  EXPECT_EQ(variables, (std::vector<std::string>{"Globals.Jahr", "Globals.Kontrollnummer"}));
  EXPECT_EQ(fields, (std::vector<std::string>{"VTTest.Kennzeichen", "VTTest.Name", "VTTest.Anzahl"}));
  // The button hands the project file to the system's document opener, which the responder
  // records, so the path can be compared.
  EXPECT_EQ(responder.OpenedDocuments(), std::vector<std::string>{project});
}

}  // namespace
