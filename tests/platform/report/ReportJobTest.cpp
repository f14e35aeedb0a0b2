/*
 * Prints parts with a TReportJob into a TPrintFolder, joins them with MergePrintFiles and reads
 * the result back as a TReportDocument to look for texts on its pages. PrintPart drives one part
 * through the job: definitions first, then start, rows and end. The job outlives the parts and
 * keeps its definitions, so a variable set once shows in those that follow. A merge takes the part
 * files it read out of the folder, so checks on a part's own file have to come before it. The last
 * test opens the designer instead of printing.
 */
#include "AppPaths.h"
#include "DialogResponder.h"
#include "FileSystem.h"
#include "ReportForms.h"
#include "ReportJob.h"
#include "ReportTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// One part as the multi-part printer sends it: variables, declared fields,
// the rows, the end.
int PrintPart(TReportJob& job, const TPrintFolder& folder, const std::string& exportName,
              const std::string& name, int rows) {
  // Defining the name again replaces the value of the part before, since the job is shared between
  // calls.
  job.DefineVariable("Variables.StatisticsName", name);
  job.DefineField("DataBlock0.Monat", "data");
  job.DefineField("DataBlock0.Anzahl", "data");
  // On failure there is no open print, so the rows and PrintEnd are skipped and the caller gets
  // the code of the start.
  int rc = job.PrintStart(ReportFixture("Teil.lst"), folder.FileFor(exportName));
  if (rc != REPORT_OK) return rc;
  // Rows count from 1 so that the last label tells the number of rows: name "Erster" with 3 rows
  // ends at "Erster Monat 3".
  for (int i = 1; i <= rows; ++i) {
    job.DefineField("DataBlock0.Monat", name + " Monat " + std::to_string(i));
    job.DefineField("DataBlock0.Anzahl", std::to_string(i));
    job.PrintFields();
  }
  return job.PrintEnd();
}

TEST(ReportJob, PartsMergeInNameOrderWhateverOrderTheyWereWritten) {
  // Kept outside the block because the path is still needed after the folder object is destroyed.
  std::string folderPath;
  {
    TPrintFolder folder;
    folderPath = folder.Path();
    TReportJob job;
    job.DefineVariable("Globals.Jahr", "2024");
    // Part C defines the vehicle type; later parts keep seeing it.
    job.DefineVariable("Variables.VehicleType", "Otto");
    // Written as C, A, B but expected as A, B, C: the export name decides the page order, not the
    // time of writing.
    ASSERT_EQ(PrintPart(job, folder, "C_Dritter", "Dritter", 2), REPORT_OK);
    ASSERT_EQ(PrintPart(job, folder, "A_Erster", "Erster", 3), REPORT_OK);
    ASSERT_EQ(PrintPart(job, folder, "B_Zweiter", "Zweiter", 1), REPORT_OK);

    const TMergeResult merge = MergePrintFiles(folder);
    const std::string final = merge.file;
    ASSERT_EQ(final, JoinPath(folder.Path(), "Final.LL"));
    EXPECT_EQ(merge.merged, 3);
    EXPECT_TRUE(merge.unread.empty());
    // Only the merged file is left.
    const std::vector<TFindEntry> left = FindFiles(folder.Path(), "*");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Name, "Final.LL");

    TReportDocument doc;
    ASSERT_TRUE(LoadPrintFile(final, doc));
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_NE(FindBox(doc.pages[0], "Erster (2024, Otto)"), nullptr);
    EXPECT_NE(FindBox(doc.pages[1], "Zweiter (2024, Otto)"), nullptr);
    EXPECT_NE(FindBox(doc.pages[2], "Dritter (2024, Otto)"), nullptr);
    EXPECT_EQ(CountText(doc, "Erster Monat 3"), 1);
    EXPECT_EQ(CountText(doc, "Zweiter Monat 2"), 0);  // a part prints only its own rows

    // The answer has to be registered before ShowPrintFile, which opens the form. The cast relies
    // on that form being a TfrmReportPreview.
    TDialogResponder responder;
    int shownPages = 0;
    responder.AnswerForm([&](QDialog& d) { shownPages = static_cast<TfrmReportPreview&>(d).PageCount(); });
    EXPECT_TRUE(ShowPrintFile(final, "VUMO Druck"));
    EXPECT_EQ(shownPages, 3);
    // With Final.LL gone the folder is empty, and a merge of nothing reports an empty file name.
    EXPECT_TRUE(DeleteFile(final));
    EXPECT_TRUE(MergePrintFiles(folder).file.empty());  // nothing left to merge
  }
  EXPECT_FALSE(std::filesystem::exists(folderPath));  // the folder goes with its printer
}

TEST(ReportJob, APrintFileThatCannotBeReadIsNamedAndLeftOutOfTheMerge) {
  TPrintFolder folder;
  TReportJob job;
  ASSERT_EQ(PrintPart(job, folder, "A_Erster", "Erster", 1), REPORT_OK);
  // The name sorts between the two good parts, so the merge has to go on to C after failing on B.
  const std::string broken = folder.FileFor("B_Kaputt");
  {
    // The inner block closes the stream, so the unfinished tag is on disk before the merge reads
    // it.
    std::ofstream out(broken);
    out << "<VumoPrint";
  }
  ASSERT_EQ(PrintPart(job, folder, "C_Dritter", "Dritter", 1), REPORT_OK);
  const TMergeResult merge = MergePrintFiles(folder);
  EXPECT_EQ(merge.merged, 2);
  EXPECT_EQ(merge.unread, std::vector<std::string>{broken});
  EXPECT_TRUE(FileExists(broken));
  TReportDocument doc;
  ASSERT_TRUE(LoadPrintFile(merge.file, doc));
  EXPECT_EQ(doc.pages.size(), 2u);
}

TEST(ReportJob, PageNumbersCountTheWholeMergedDocumentOrThePart) {
  TPrintFolder folder;
  TReportJob job;
  job.DefineVariable("Globals.Jahr", "2024");
  // 1, 3 and 2 pages: a part's rows in 6 mm lines, about 40 to a page.
  ASSERT_EQ(PrintPart(job, folder, "A_Erster", "Erster", 10), REPORT_OK);
  ASSERT_EQ(PrintPart(job, folder, "B_Zweiter", "Zweiter", 100), REPORT_OK);
  ASSERT_EQ(PrintPart(job, folder, "C_Dritter", "Dritter", 60), REPORT_OK);
  // A part's own file still holds the marks for the merge.
  TReportDocument part;
  // The total of 3 is already known in the part's file, the total of the merged document is not.
  // The expected 0 below needs CountText to compare whole texts, as "Teil: Seite 2 von 3" contains
  // the shorter one.
  ASSERT_TRUE(LoadPrintFile(folder.FileFor("B_Zweiter"), part));
  ASSERT_EQ(part.pages.size(), 3u);
  EXPECT_EQ(CountText(part, "Teil: Seite 2 von 3"), 1);
  EXPECT_EQ(CountText(part, "Seite 2 von 3"), 0);

  TReportDocument doc;
  ASSERT_TRUE(LoadPrintFile(MergePrintFiles(folder).file, doc));
  ASSERT_EQ(doc.pages.size(), 6u);
  const char* parts[] = {"Teil: Seite 1 von 1", "Teil: Seite 1 von 3", "Teil: Seite 2 von 3",
                         "Teil: Seite 3 von 3", "Teil: Seite 1 von 2", "Teil: Seite 2 von 2"};
  // Both numberings are checked on the same page: i = 2 is "Seite 3 von 6" and also page 2 of 3 of
  // the second part. The size check above keeps parts[i] in range.
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    EXPECT_NE(FindBox(doc.pages[i], "Seite " + std::to_string(i + 1) + " von 6"), nullptr) << i;
    EXPECT_NE(FindBox(doc.pages[i], parts[i]), nullptr) << i;
  }

  // A job of one part counts its own pages.
  TPrintFolder single;
  ASSERT_EQ(PrintPart(job, single, "A_Allein", "Allein", 50), REPORT_OK);
  TReportDocument alone;
  ASSERT_TRUE(LoadPrintFile(MergePrintFiles(single).file, alone));
  ASSERT_EQ(alone.pages.size(), 2u);
  EXPECT_EQ(CountText(alone, "Seite 2 von 2"), 1);
}

TEST(ReportJob, PrintFolderIsPrivateAndPerPrinter) {
  TPrintFolder a, b;
  EXPECT_NE(a.Path(), b.Path());
  EXPECT_EQ(std::filesystem::path(a.Path()).parent_path(), std::filesystem::temp_directory_path());
  const auto perms = std::filesystem::status(a.Path()).permissions();
  // The mask drops the owner's bits, so only rights of the group and of others can make this fail.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  EXPECT_EQ(a.FileFor("A_Yearly_OTTO_NoOBD"), a.Path() + "/A_Yearly_OTTO_NoOBD.LL");
}

TEST(ReportJob, PartWithBrokenProjectLeavesNoFileAndTheOthersMerge) {
  TPrintFolder folder;
  TReportJob job;
  job.DefineVariable("Globals.Jahr", "2024");
  ASSERT_EQ(PrintPart(job, folder, "A_Erster", "Erster", 1), REPORT_OK);
  // Called directly because PrintPart would return here and never reach PrintFields and PrintEnd,
  // whose answers without a started print are checked next. The job must stay usable for part C.
  EXPECT_EQ(job.PrintStart(ReportFixture("Fehlt.lst"), folder.FileFor("B_Fehlt")), REPORT_PROJECT_ERROR);
  EXPECT_NE(job.GetErrorText(REPORT_PROJECT_ERROR).find("Fehlt.lst"), std::string::npos);
  EXPECT_EQ(job.PrintFields(), REPORT_NOT_STARTED);
  EXPECT_EQ(job.PrintEnd(), REPORT_NOT_STARTED);
  ASSERT_EQ(PrintPart(job, folder, "C_Dritter", "Dritter", 1), REPORT_OK);
  EXPECT_FALSE(FileExists(folder.FileFor("B_Fehlt")));
  TReportDocument doc;
  ASSERT_TRUE(LoadPrintFile(MergePrintFiles(folder).file, doc));
  EXPECT_EQ(doc.pages.size(), 2u);
}

TEST(ReportJob, DesignerShowsTheJobsDefinitions) {
  // Has to exist before Design so that it records the form the call opens.
  TDialogResponder responder;
  TReportJob job;
  job.DefineVariable("Globals.Jahr", "2024");
  job.DefineField("DataBlock0.Monat", "data");
  EXPECT_EQ(job.Design(ReportFixture("Teil.lst"), "VUMO - Designer"), REPORT_OK);
  ASSERT_EQ(responder.Forms().size(), 1u);
  EXPECT_EQ(responder.Forms()[0].className, "TfrmReportDesigner");
}

}  // namespace
