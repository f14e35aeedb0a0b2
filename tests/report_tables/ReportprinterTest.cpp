/*
 * Exercises the report printer from adding parts through layout and merging to showing the result,
 * mostly with the windows replaced by hooks. The fixture logs the calls to the shared wait hook,
 * and Catch puts in a show step that loads the merged file while it still exists; the tests then
 * check the log, the loaded document, the result code and ErrorText. Show step and parts have to
 * be in place before Print or Design runs. Tests of the real windows queue their answers on a
 * TDialogResponder instead. Some tests change process-wide settings such as TEMP, TMPDIR or the
 * working folder.
 */
#include "Reportprinter.h"

#include "AppPaths.h"
#include "DialogResponder.h"
#include "FileSystem.h"
#include "ReportForms.h"
#include "ReportJob.h"
#include "ReportPainter.h"
#include "ReportResult.h"
#include "ReportTestSupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Compared in full against the wait log, so a new wording in the printer has to be repeated here,
// umlauts and line break included.
const std::string kPrinting =
    "Bitte warten - Ihr Ausdruck wird gerade erstellt.\nBenötigte Formulare werden erzeugt.";
// Also a signal: one test waits for exactly this text to spoil a print file between printing and
// merging.
const std::string kMerging =
    "Bitte warten - Ihr Ausdruck wird gerade erstellt.\nFormulare werden zusammengefügt.";

// A part's table as Teil.lst reads it: "Monat" and "Anzahl".
QVSharedPtr<AbstractReportTable> Table(const std::string& name, int rows) {
  // Starts with no rows and no columns; SetCell makes both as needed. With rows = 0 the part
  // therefore has neither data nor fields.
  QVSharedPtr<AbstractReportTable> table(new AUReportTable(0, false));
  for (int i = 0; i < rows; ++i) {
    // Naming part and row makes each line traceable in the output: "Erster" with i = 2 gives
    // "Erster Monat 3", which the merge test looks for in the PDF.
    table->SetCell(i, "Monat", (name + " Monat " + std::to_string(i + 1)).c_str());
    table->SetCell(i, "Anzahl", std::to_string(i + 1).c_str());
  }
  return table;
}

// The order of the pairs is lost in the map: "StatisticsName" given before "VehicleType" comes
// back after it, because shorter names sort first. A name given twice keeps its last value.
ReportPrinter::VariableMap Variables(Pairs pairs) {
  ReportPrinter::VariableMap map;
  for (const auto& [name, value] : pairs) map[name.c_str()] = value.c_str();
  return map;
}

// Keeps the order of the rows on the form, so comparing the result checks the sorting as well as
// the contents.
Pairs Items(const QTreeWidget& list) {
  Pairs items;
  for (int i = 0; i < list.topLevelItemCount(); ++i)
    items.emplace_back(list.topLevelItem(i)->text(0).toStdString(),
                       list.topLevelItem(i)->text(1).toStdString());
  return items;
}

// Installs a wait hook that writes down every call; the show step keeps
// the merged document as it stood when it was shown.
class ReportPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A reference to the one hook that printing uses; setting the members of a copy would have no
    // effect.
    TReportPrinterWait& wait = ReportPrinterWait();
    // The entries are plain text so that a whole run can be compared at once: SetRange(0, 4, 1) is
    // logged as "range 0 4 1".
    wait.SetText = [this](const std::string& text) { waitLog.push_back("text " + text); };
    wait.SetRange = [this](int min, int max, int step) {
      waitLog.push_back("range " + std::to_string(min) + " " + std::to_string(max) + " " +
                        std::to_string(step));
    };
    wait.StepIt = [this] { waitLog.push_back("step"); };
    wait.Hide = [this] { waitLog.push_back("hide"); };
  }
  // The hooks hold this fixture's address. Left installed, they would write into a destroyed
  // waitLog when a later test prints.
  void TearDown() override { ReportPrinterWait() = {}; }

  // Has to be called before Print. The file is loaded inside the step because it is gone once
  // Print returns.
  void Catch(ReportPrinter& printer) {
    printer.SetShowStep([this](const std::string& file, const std::string& title, QWidget* parent) {
      shownFile = file;
      shownTitle = title;
      shownParent = parent;
      // Set before loading, so has_value() says that the step was reached; whether the file could
      // be read is reported by the check below.
      shown.emplace();
      EXPECT_TRUE(LoadPrintFile(file, *shown));
      // Works on the loaded copy, from which the merge test writes its PDF and in which it expects
      // "Seite 1 von 3".
      NumberJobPages(*shown);
      // Tells the printer that showing worked; false would make Print return an output error.
      return true;
    });
  }

  // Grows over a whole test, so a test that runs several jobs has to clear it in between.
  Strings waitLog;
  // Stays empty until the show step runs, which keeps "nothing shown" apart from "a document
  // without pages shown".
  std::optional<TReportDocument> shown;
  std::string shownFile, shownTitle;
  // Starts as a value that is neither null nor a widget, so that finding nullptr later proves that
  // the step passed it. It is only compared, not dereferenced.
  QWidget* shownParent = reinterpret_cast<QWidget*>(1);
};

TEST_F(ReportPrinterTest, DesignOpensOneDesignerPerPartWithItsNamesAndLeavesTheWaitDialogAlone) {
  ReportPrinter printer;
  printer.SetGlobal("Jahr", "2023");
  // The second value under the same name replaces the first; both designers have to show 2024.
  printer.SetGlobal("Jahr", "2024");
  printer.SetGlobal("Kontrollnummer", "AU-1234");
  ASSERT_TRUE(printer.AddReport(ReportFixture("Teil.lst"), "B_Zweiter", Table("Zweiter", 1),
                                Variables({{"StatisticsName", "Zweiter"}, {"VehicleType", "Otto"}}), false));
  // Table without rows, and so without columns: the part is still added because skipIfEmpty is
  // false, and its designer lists no fields.
  ASSERT_TRUE(printer.AddReport(ReportFixture("Liste.lst"), "A_Erster", Table("Erster", 0),
                                Variables({{"StatisticsName", "Erster"}}), false));

  TDialogResponder responder;
  // Copies of what a designer shows, so that nothing refers to the form after it has closed.
  struct Seen {
    std::string title, project;
    Pairs variables, fields;
  };
  // Filled by two answers that are queued before Design is called, one for each part.
  std::vector<Seen> seen;
  for (int i = 0; i < 2; ++i)
    responder.AnswerForm([&](QDialog& d) {
      // Unchecked cast: it holds as long as Design opens no other kind of dialog.
      auto& designer = static_cast<TfrmReportDesigner&>(d);
      seen.push_back({designer.windowTitle().toStdString(), designer.edtProject->text().toStdString(),
                      Items(*designer.lvVariables), Items(*designer.lvFields)});
    });
  EXPECT_EQ(printer.Design(nullptr), 0);

  // Has to end the test on failure, since the lines below index both entries.
  ASSERT_EQ(seen.size(), 2u);
  // In the order of adding, not of the names; each designer on its own job.
  EXPECT_EQ(seen[0].title, "VUMO - Designer");
  EXPECT_EQ(seen[0].project, ReportFixture("Teil.lst"));
  // In map order: the text type orders shorter names first.
  EXPECT_EQ(seen[0].variables, (Pairs{{"Globals.Jahr", "2024"},
                                      {"Globals.Kontrollnummer", "AU-1234"},
                                      {"Variables.VehicleType", "Otto"},
                                      {"Variables.StatisticsName", "Zweiter"}}));
  EXPECT_EQ(seen[0].fields, (Pairs{{"DataBlock0.Monat", "data"}, {"DataBlock0.Anzahl", "data"}}));
  EXPECT_EQ(seen[1].project, ReportFixture("Liste.lst"));
  // "VehicleType" of the first part does not carry over here, whereas in printing a variable given
  // with one part does reach the parts added after it.
  EXPECT_EQ(seen[1].variables, (Pairs{{"Globals.Jahr", "2024"},
                                      {"Globals.Kontrollnummer", "AU-1234"},
                                      {"Variables.StatisticsName", "Erster"}}));
  EXPECT_TRUE(seen[1].fields.empty());
  EXPECT_TRUE(waitLog.empty());
  EXPECT_TRUE(responder.Boxes().empty());
}

// One call of AddReport and what it has to leave behind. The field added is both the return value
// and whether Parts() grows. hasData speaks of the whole printer: it stays true when a part is
// refused but an earlier one holds a row.
struct AddCase {
  const char* name;
  std::string project;
  std::string exportName;
  int rows;  // -1: no table at all
  bool skipIfEmpty;
  bool added;
  bool hasData;
  std::string earlier = "";  // export name of a part added before, "" none
};

// An export name becomes a file in the print folder ("B_Zweiter" gives B_Zweiter.LL). That is why
// a name with a folder in it, a name already taken and "Final", the name of the merged file, are
// refused. An empty table is left out only together with skipIfEmpty; a missing table or project
// is refused even without it.
const AddCase kAddCases[] = {
    {"RowsAreAdded", "Teil.lst", "A_Teil", 2, true, true, true},
    {"EmptyTableWithoutSkipIsAdded", "Teil.lst", "A_Teil", 0, false, true, false},
    {"EmptyTableWithSkipIsLeftOut", "Teil.lst", "A_Teil", 0, true, false, false},
    {"EmptyProjectIsLeftOut", "", "A_Teil", 2, false, false, false},
    {"NoTableIsLeftOut", "Teil.lst", "A_Teil", -1, false, false, false},
    {"ExportNameWithAFolderIsRefused", "Teil.lst", "../A_Teil", 2, false, false, false},
    {"ExportNameWithASlashIsRefused", "Teil.lst", "sub/A_Teil", 2, false, false, false},
    {"ExportNameOfAnEarlierPartIsRefused", "Teil.lst", "A_Teil", 2, false, false, true, "A_Teil"},
    {"AnotherExportNameIsAdded", "Teil.lst", "B_Teil", 2, false, true, true, "A_Teil"},
    {"ExportNameOfTheMergedFileIsRefused", "Teil.lst", "Final", 2, false, false, false},
};

// Needs no wait hook, because these cases add parts and print nothing.
class ReportPrinterAddTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(ReportPrinterAddTest, AddsOrLeavesOut) {
  const AddCase& c = GetParam();
  ReportPrinter printer;
  // An empty project has to arrive as an empty string, so it does not go through ReportFixture.
  const std::string project = c.project.empty() ? "" : ReportFixture(c.project);
  // -1 gives a null pointer, 0 a table that exists but holds no rows; AddReport has to tell the
  // two apart.
  const auto table = c.rows < 0 ? QVSharedPtr<AbstractReportTable>() : Table("Teil", c.rows);
  // Doubles as the number of parts already there. With an earlier part, a refused one leaves 1 + 0
  // = 1 part and an added one 1 + 1 = 2.
  const size_t before = c.earlier.empty() ? 0 : 1;
  if (before) {
    ASSERT_TRUE(printer.AddReport(ReportFixture("Teil.lst"), c.earlier, Table("Vorher", 1), {}, false));
  }
  EXPECT_EQ(printer.AddReport(project, c.exportName, table, {}, c.skipIfEmpty), c.added);
  EXPECT_EQ(printer.Parts().size(), before + (c.added ? 1u : 0u));
  EXPECT_EQ(printer.HasData(), c.hasData);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Parts, ReportPrinterAddTest, ::testing::ValuesIn(kAddCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportPrinterTest, NoPartsPrintsNothingShowsNothingAndSucceeds) {
  ReportPrinter printer;
  Catch(printer);
  EXPECT_EQ(printer.Print(nullptr), REPORT_OK);
  EXPECT_FALSE(shown.has_value());
  // Both phases run even without parts. The first range is the number of parts plus one, here 0 +
  // 1, for a step taken ahead of the parts; the merge range is the number of parts, here 0.
  EXPECT_EQ(waitLog,
            (Strings{"text " + kPrinting, "range 0 1 1", "step", "text " + kMerging, "range 0 0 1", "hide"}));
}

// Writes a print file of one page that reads "Fremd" at path.
void PlantPrintFile(const std::string& path) {
  TReportDocument doc;
  doc.pages.emplace_back();
  TReportBox box;
  box.text = "Fremd";
  doc.pages.back().boxes.push_back(box);
  // ASSERT leaves only the function it stands in, so after a failed save the calling test goes on.
  ASSERT_TRUE(SavePrintFile(doc, path));
}

TEST_F(ReportPrinterTest, PartsMergeInNameOrderFromAFolderOfTheirOwnAndShowAsOneDocument) {
  // Print files of others, in TEMP and in the working folder, stay as they are.
  QTemporaryDir temp, work;
  const char* oldTemp = std::getenv("TEMP");
  // Copied, because setenv may invalidate the pointer that getenv returned. oldTemp then serves
  // only to tell "not set" from "set".
  const std::string keptTemp = oldTemp ? oldTemp : "";
  setenv("TEMP", temp.path().toStdString().c_str(), 1);
  const std::filesystem::path oldWork = std::filesystem::current_path();
  std::filesystem::current_path(work.path().toStdString());
  const std::string tempFile = JoinPath(temp.path().toStdString(), "A_AU_OTTO_NO_OBD.LL");
  const std::string workFile = JoinPath(work.path().toStdString(), "0_Final.LL");
  PlantPrintFile(tempFile);
  PlantPrintFile(workFile);
  // FileExists alone would not notice a planted file that was overwritten; the time of writing
  // does.
  const auto tempTime = std::filesystem::last_write_time(tempFile);

  // Declared outside the block so that both can be checked after the printer is destroyed.
  std::string folder;
  int result = 0;
  {
    ReportPrinter printer;
    Catch(printer);
    printer.SetGlobal("Jahr", "2024");
    auto vars = Variables({{"StatisticsName", "Zweiter"}, {"VehicleType", "Otto"}});
    ASSERT_TRUE(printer.AddReport(ReportFixture("Teil.lst"), "B_Zweiter", Table("Zweiter", 2), vars, true));
    vars.erase("VehicleType");  // the later parts still see "Otto"
    // One map is reused for all three calls, and the parts must still keep the values of their own
    // call: the PDF has to show three different headings.
    vars["StatisticsName"] = "Dritter";
    ASSERT_TRUE(printer.AddReport(ReportFixture("Teil.lst"), "c_Dritter", Table("Dritter", 1), vars, true));
    vars["StatisticsName"] = "Erster";
    // Added last but expected first: the parts are added as B, c, A and merged as A, B, c.
    ASSERT_TRUE(printer.AddReport(ReportFixture("Teil.lst"), "A_Erster", Table("Erster", 3), vars, true));
    result = printer.Print(nullptr);
    ASSERT_TRUE(shown.has_value());
    folder = std::filesystem::path(shownFile).parent_path().string();
    EXPECT_EQ(std::filesystem::path(shownFile).filename(), "Final.LL");
    EXPECT_NE(folder, temp.path().toStdString());
    EXPECT_FALSE(FileExists(shownFile));  // deleted after the preview
    EXPECT_TRUE(std::filesystem::exists(folder));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));  // and the folder with the printer
  EXPECT_EQ(result, REPORT_OK);
  EXPECT_EQ(shownTitle, "VUMO Druck");
  EXPECT_EQ(shownParent, nullptr);
  // Three parts make a range of 3 + 1 = 4 with four steps, then three merge steps, one for each
  // part.
  EXPECT_EQ(waitLog, (Strings{"text " + kPrinting, "range 0 4 1", "step", "step", "step", "step",
                              "text " + kMerging, "range 0 3 1", "step", "step", "step", "hide"}));

  EXPECT_TRUE(FileExists(tempFile));
  EXPECT_TRUE(FileExists(workFile));
  EXPECT_EQ(std::filesystem::last_write_time(tempFile), tempTime);
  // Has to happen before work is destroyed, which removes the folder the process stands in.
  std::filesystem::current_path(oldWork);
  if (oldTemp)
    setenv("TEMP", keptTemp.c_str(), 1);
  else
    unsetenv("TEMP");

  // As the user sees it: the three parts in name order, page numbers over
  // the whole document, nothing of the planted files.
  ASSERT_EQ(shown->pages.size(), 3u);
  EXPECT_EQ(CountText(*shown, "Fremd"), 0);
  // An absolute path, since the working folder has already been set back.
  const std::string pdf = JoinPath(work.path().toStdString(), "druck.pdf");
  ASSERT_TRUE(WriteReportPdf(*shown, pdf, "VUMO Druck"));
  const std::string text = PdfText(pdf);
  // Heading, last table row and page number of each part. The row numbers follow from the rows
  // given to Table: 3 for Erster, 2 for Zweiter, 1 for Dritter.
  const Strings inOrder = {"Erster (2024, Otto)",  "Erster Monat 3",  "Seite 1 von 3",
                           "Zweiter (2024, Otto)", "Zweiter Monat 2", "Seite 2 von 3",
                           "Dritter (2024, Otto)", "Dritter Monat 1", "Seite 3 von 3"};
  // Each search starts where the last hit ended, so the texts must follow one another in this
  // order; a part or page number in the wrong place is not found.
  size_t at = 0;
  for (const std::string& expected : inOrder) {
    const size_t found = text.find(expected, at);
    ASSERT_NE(found, std::string::npos) << expected << "\n" << text;
    at = found + expected.size();
  }
}

// A part that fails stops the job before anything is shown: a merged
// document without it would look whole. The box names the part's fault.
TEST_F(ReportPrinterTest, APartThatFailsStopsTheJobBeforeAnythingIsShown) {
  // anzahl goes into the only row of the second part. For the missing project it is an ordinary 1,
  // so that only the project can be at fault; for Zahl.lst the twelve digits are the fault.
  struct Case {
    const char* fixture;
    const char* anzahl;
    int result;
    const char* told;
  } const cases[] = {
      {"Fehlt.lst", "1", REPORT_PROJECT_ERROR, "Fehlt.lst"},
      {"Zahl.lst", "123456789012", REPORT_DATA_ERROR, "Die Zahl \"123456789012\" passt nicht in ihr Feld"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // The cases share one fixture, so the log and document of the case before have to go first.
    waitLog.clear();
    shown.reset();
    ReportPrinter printer;
    Catch(printer);
    ASSERT_TRUE(printer.AddReport(ReportFixture("Teil.lst"), "A_Erster", Table("Erster", 1),
                                  Variables({{"StatisticsName", "Erster"}}), false));
    QVSharedPtr<AbstractReportTable> failing = Table("Zweiter", 1);
    failing->SetCell(0, "Anzahl", c.anzahl);
    ASSERT_TRUE(printer.AddReport(ReportFixture(c.fixture), "B_Zweiter", failing, {}, false));
    // A good part behind the failing one shows that the job stops there and does not merely skip a
    // part.
    ASSERT_TRUE(printer.AddReport(ReportFixture("Teil.lst"), "C_Dritter", Table("Dritter", 1),
                                  Variables({{"StatisticsName", "Dritter"}}), false));
    EXPECT_EQ(printer.Print(nullptr), c.result);
    // The step log below adds up to three: one ahead of the parts, one for the good part and one
    // for the failing part.
    EXPECT_NE(printer.ErrorText().find(c.told), std::string::npos) << printer.ErrorText();
    EXPECT_FALSE(shown.has_value());
    // The third part is not laid out, nothing is merged.
    EXPECT_EQ(waitLog, (Strings{"text " + kPrinting, "range 0 4 1", "step", "step", "step", "hide"}));
  }
}

TEST_F(ReportPrinterTest, APrintedPartMissingFromTheMergeIsAnOutputErrorThatNamesIt) {
  // The print folder is made below TMPDIR; the part's file is spoilt
  // between printing and merging, as a full disk would leave it.
  QTemporaryDir temp;
  const char* old = std::getenv("TMPDIR");
  const std::string kept = old ? old : "";
  setenv("TMPDIR", temp.path().toStdString().c_str(), 1);
  std::optional<ReportPrinter> printer;
  // Built while TMPDIR points to the test's folder, since the place of the print folder is settled
  // at construction. The optional lets the printer outlive this step, so the variable can be put
  // back before printing.
  printer.emplace();
  if (old)
    setenv("TMPDIR", kept.c_str(), 1);
  else
    unsetenv("TMPDIR");
  Catch(*printer);
  // Takes the place of the fixture's text logger, so the texts of this job are missing from
  // waitLog.
  ReportPrinterWait().SetText = [&](const std::string& text) {
    if (text != kMerging) return;
    // The name of the print folder is not known here, so each entry below the test's own folder is
    // taken for it. Truncating and writing only the start of a tag leaves a file that exists but
    // cannot be read.
    for (const auto& entry : std::filesystem::directory_iterator(temp.path().toStdString()))
      std::ofstream(entry.path() / "B_Zweiter.LL", std::ios::trunc) << "<VumoPrint";
  };
  for (const char* name : {"A_Erster", "B_Zweiter", "C_Dritter"})
    ASSERT_TRUE(printer->AddReport(ReportFixture("Teil.lst"), name, Table(name, 1), {}, false));
  EXPECT_EQ(printer->Print(nullptr), REPORT_OUTPUT_ERROR);
  EXPECT_NE(printer->ErrorText().find("Der Teil \"B_Zweiter\""), std::string::npos) << printer->ErrorText();
  // Unlike a part that fails in layout, one lost in the merge does not stop the job: the other two
  // are shown, one page each, and the result code tells of the loss.
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->pages.size(), 2u);
}

TEST_F(ReportPrinterTest, AMergedDocumentThatCannotBeShownIsAnOutputError) {
  ReportPrinter printer;
  // A show step reports failure by returning false, which Print must turn into an error of its
  // own.
  printer.SetShowStep([](const std::string&, const std::string&, QWidget*) { return false; });
  ASSERT_TRUE(printer.AddReport(ReportFixture("Teil.lst"), "A_Erster", Table("Erster", 1), {}, false));
  EXPECT_EQ(printer.Print(nullptr), REPORT_OUTPUT_ERROR);
  EXPECT_NE(printer.ErrorText().find("Der Ausdruck konnte nicht angezeigt werden"), std::string::npos)
      << printer.ErrorText();
}

TEST_F(ReportPrinterTest, WithoutAPrintFolderNothingPrintsAndTheReasonIsGiven) {
  // No folder can be made below /proc, not even by root.
  const char* old = std::getenv("TMPDIR");
  const std::string kept = old ? old : "";
  setenv("TMPDIR", "/proc", 1);
  std::optional<ReportPrinter> printer;
  printer.emplace();
  if (old)
    setenv("TMPDIR", kept.c_str(), 1);
  else
    unsetenv("TMPDIR");
  Catch(*printer);
  ASSERT_TRUE(printer->AddReport(ReportFixture("Teil.lst"), "A_Erster", Table("Erster", 1), {}, false));
  // The missing folder comes to light only here: the constructor and AddReport both go through
  // without it.
  EXPECT_EQ(printer->Print(nullptr), -1);
  EXPECT_NE(printer->ErrorText().find("Der Druckordner konnte nicht angelegt werden"), std::string::npos)
      << printer->ErrorText();
  EXPECT_FALSE(shown.has_value());
  // One part gives the range 1 + 1 = 2; only the step ahead of the parts is taken, and no part is
  // laid out.
  EXPECT_EQ(waitLog, (Strings{"text " + kPrinting, "range 0 2 1", "step"}));
}

// "Als PDF speichern" proposes what the job holds (its name, else the first
// part's) with the job's year.
TEST_F(ReportPrinterTest, ThePreviewBlocksTheProgramAlsoWithoutAParentAndProposesTheJobsPdfName) {
  ReportPrinter printer;
  printer.SetGlobal("Jahr", "2019");
  ASSERT_TRUE(printer.AddReport(ReportFixture("Teil.lst"), "A_Erster", Table("Erster", 1), {}, false));
  // Comes from the project file Teil.lst, not from the export name A_Erster, followed by the
  // global "Jahr".
  EXPECT_EQ(printer.PdfFileName(), "Teil_2019.pdf");
  printer.SetPdfName("Pruefnachweise_Diesel_bis3_5t");
  EXPECT_EQ(printer.PdfFileName(), "Pruefnachweise_Diesel_bis3_5t_2019.pdf");
  // An empty name brings back the one taken from the first part, which the picker then has to
  // propose.
  printer.SetPdfName({});
  TDialogResponder responder;
  Qt::WindowModality modality = Qt::NonModal;
  int pages = 0;
  std::string title, proposed;
  // No Catch here, so the real preview opens. The click at the end opens the file picker while
  // this answer is still running, and the picker uses up the second answer; the values are
  // therefore read before the click.
  responder.AnswerForm([&](QDialog& d) {
    modality = d.windowModality();
    pages = static_cast<TfrmReportPreview&>(d).PageCount();
    title = d.windowTitle().toStdString();
    static_cast<TfrmReportPreview&>(d).btnSavePdf->click();
  });
  responder.AnswerForm([&](QDialog& d) {
    // value(0) gives an empty string when nothing is proposed, so the check at the end fails with
    // a message instead of an invalid access.
    proposed = static_cast<QFileDialog&>(d).selectedFiles().value(0).toStdString();
    d.reject();
  });
  EXPECT_EQ(printer.Print(nullptr), REPORT_OK);
  ASSERT_EQ(responder.Forms().size(), 2u);  // as they closed: the picker inside the preview first
  EXPECT_EQ(responder.Forms()[0].className, "QFileDialog");
  EXPECT_EQ(responder.Forms()[1].className, "TfrmReportPreview");
  EXPECT_EQ(modality, Qt::ApplicationModal);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(title, "VUMO Druck - Vorschau");
  // Only the end is compared, as the folder depends on where the test runs.
  EXPECT_TRUE(proposed.ends_with("/Teil_2019.pdf")) << proposed;
}

TEST(ReportPrinterResultText, GivesTheFixedTextsAndOtherwiseTheEngines) {
  // Code, engine text, expected text. For -11 the fixed text wins over the engine's "egal"; -10
  // has no fixed text and passes the engine's on; -42 has neither, so the number itself is shown.
  const std::tuple<int, std::string, std::string> cases[] = {
      {0, "", "Der Vorgang wurde erfolgreich abgeschlossen."},
      {-11, "egal",
       "Es wurde kein Drucker gefunden. Bitte installieren Sie mindestens einen Drucker auf diesem "
       "Computer."},
      {-17, "", "Keine Daten zur Auswertung vorhanden."},
      {-99, "", "Der Vorgang wurde abgebrochen."},
      {-10, "Projekt fehlt.", "Projekt fehlt."},
      {-42, "", "Es ist ein unbekannter Fehler aufgetreten: -42"},
  };
  for (const auto& [code, engine, expected] : cases)
    EXPECT_EQ(ReportPrinter::ResultText(code, engine), expected) << code;
}

}  // namespace
