/*
 * Drives the preview and print option dialogs the way a user would, by clicks and keys, and checks
 * page state, modal results and the PDF files they save. Modal dialogs block their caller, so the
 * input for them is queued in a TDialogResponder beforehand and runs while the dialog is open.
 * Saving goes from the button through the file picker to the PDF writer, and OnPrinted fires only
 * once a file was written. The last test covers the file name proposed for a report, built from
 * its project, vehicle, date or period.
 */
#include "DialogResponder.h"
#include "ReportForms.h"
#include "ReportPainter.h"
#include "ReportTestSupport.h"
#include "platform/gui/WindowTestSupport.h"

#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Each page carries its own number in its text, so a test can tell which pages reached a file. The
// dash and the umlaut check the encoding on the way.
TReportDocument ThreePages() {
  TReportDocument doc;
  for (int i = 1; i <= 3; ++i) {
    TReportPage page;
    page.boxes.push_back(
        {20, 20, 100, 6, "Seite Nummer " + std::to_string(i) + " – Übersicht", {}, raLeft, false});
    doc.pages.push_back(page);
  }
  return doc;
}

TEST(ReportPreview, OpensOffscreenAndPagesAndZooms) {
  TfrmReportPreview preview(ThreePages(), "Statistik");
  preview.show();
  EXPECT_TRUE(preview.isVisible());
  EXPECT_EQ(preview.windowTitle().toStdString(), "Statistik - Vorschau");
  EXPECT_EQ(preview.lblPage->text().toStdString(), "Seite 1 von 3");
  EXPECT_FALSE(preview.btnPrior->isEnabled());
  preview.btnNext->click();
  EXPECT_EQ(preview.lblPage->text().toStdString(), "Seite 2 von 3");
  preview.btnLast->click();
  // The index counts from 0 while the label counts from 1, so index 2 is page 3 of 3, the last
  // one.
  EXPECT_EQ(preview.PageIndex(), 2);
  EXPECT_FALSE(preview.btnNext->isEnabled());
  preview.btnFirst->click();
  EXPECT_EQ(preview.PageIndex(), 0);

  // Taken before the zoom is changed, as the measure for the start size.
  const int width100 = preview.imgPage->pixmap().width();
  preview.cmbZoom->setCurrentIndex(preview.cmbZoom->findData(200));
  // Found by its stored value 200 rather than by list position, so a new zoom step does not break
  // the test. Rounding to whole pixels may shift the width, so 2 pixels of difference are allowed.
  EXPECT_NEAR(preview.imgPage->pixmap().width(), 2 * width100, 2);
  preview.btnCloseClick();
  EXPECT_FALSE(preview.isVisible());
}

TEST(ReportPreview, EscapeClosesItLikeSchliessen) {
  TDialogResponder responder;
  responder.AnswerForm([](QDialog& d) {
    auto& preview = static_cast<TfrmReportPreview&>(d);
    Activate(preview);
    // The key goes to a focused button, not to the dialog itself, to show that Escape still gets
    // through from a child control.
    Focus(preview.btnNext);
    QTest::keyClick(preview.btnNext, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
  });
  TfrmReportPreview preview(ThreePages(), "Statistik");
  // Closing a preview is no refusal, so Escape gives mrOk here, unlike in the print options, where
  // it gives mrCancel.
  EXPECT_EQ(ExecModal(preview), mrOk);
}

TEST(ReportPrintOptions, EscapeCancelsLikeAbbrechen) {
  TDialogResponder responder;
  responder.AnswerForm([](QDialog& d) {
    auto& options = static_cast<TfrmReportPrintOptions&>(d);
    Activate(options);
    Focus(options.rbPreview);
    QTest::keyClick(options.rbPreview, Qt::Key_Escape);
    EXPECT_FALSE(options.isVisible());
  });
  TfrmReportPrintOptions options("Statistik", rtPreview);
  EXPECT_EQ(ExecModal(options), mrCancel);
}

// The picker proposes the report's name in the folder used last; the
// status bar tells where the file went.
TEST(ReportPreview, SaveAsPdfWritesTheFileAndCountsAsPrinted) {
  QTemporaryDir dir;
  const std::string pdf = dir.path().toStdString() + "/Vorschau.pdf";
  TDialogResponder responder;
  responder.AnswerForm([&](QDialog& d) {
    auto& picker = static_cast<QFileDialog&>(d);
    ASSERT_FALSE(picker.selectedFiles().isEmpty());
    EXPECT_TRUE(picker.selectedFiles().first().endsWith("/Pruefuebersicht_2019.pdf"))
        << picker.selectedFiles().first().toStdString();
    picker.selectFile(QString::fromStdString(pdf));
    // QFileDialog declares accept as protected, so the call goes through the public one of
    // QDialog; being virtual, it still runs the picker's own version.
    static_cast<QDialog&>(picker).accept();
  });
  TfrmReportPreview preview(ThreePages(), "Statistik", nullptr, "Pruefuebersicht_2019.pdf");
  int printed = 0;
  preview.OnPrinted = [&] { ++printed; };
  preview.btnSavePdf->click();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(preview.sbStatus->currentMessage().toStdString(), "Gespeichert: " + pdf);
  // Finding the text of page 3 shows that the whole document was written and not just the page on
  // view, which is still the first.
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Seite Nummer 3 – Übersicht"), std::string::npos) << text;

  std::string proposed;
  responder.AnswerForm([&](QDialog& d) {  // a cancelled picker saves nothing
    proposed = static_cast<QFileDialog&>(d).selectedFiles().value(0).toStdString();
    d.reject();
  });
  preview.btnSavePdf->click();
  EXPECT_EQ(printed, 1);
  // The folder comes from the save before, but the name is the proposed one again and not
  // Vorschau.pdf, which was picked there.
  EXPECT_EQ(proposed, dir.path().toStdString() + "/Pruefuebersicht_2019.pdf") << "the folder used last";
}

// "Als PDF speichern" never writes over a file of the database or into
// something that is no file, nor through a link another member of the
// group planted on the way: the box says why, and nothing changes.
TEST(ReportPreview, SaveAsPdfRefusesTheDatabaseAndWhatIsNoFile) {
  QTemporaryDir dir;
  const std::string program = dir.path().toStdString();
  std::filesystem::create_directories(program + "/DB");
  const char* oldAppDir = std::getenv("VUMO_APP_DIR");
  // Copied before setenv runs, because the pointer from getenv may become invalid once the
  // environment changes. The null check on the pointer later decides between restoring and
  // unsetting.
  const std::string keptAppDir = oldAppDir ? oldAppDir : "";
  setenv("VUMO_APP_DIR", program.c_str(), 1);
  // Each file holds its own name as content, so any write to it shows up in the comparison at the
  // end.
  for (const char* name : {"VUMO.db", "VUMO.db-journal"}) std::ofstream(program + "/DB/" + name) << name;
  // Opening a pipe for writing blocks until someone reads it, so the save has to look at the kind
  // of file before it opens the target; otherwise this test would hang.
  ASSERT_EQ(mkfifo((program + "/pipe.pdf").c_str(), 0644), 0);
  std::filesystem::create_directory(program + "/Ordner.pdf");
  // The name ends in .pdf and looks harmless, but it leads to the database, so the check has to
  // follow the link and judge the file behind it.
  std::filesystem::create_symlink(program + "/DB/VUMO.db", program + "/Verweis.pdf");
  const std::string home = program + "/home";
  std::filesystem::create_directories(home);
  std::filesystem::permissions(home, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(program + "/Gruppe");
  // Group write access is what makes this folder one that others can change. The link placed in it
  // leads to a folder only the owner can enter, so the refusal must come from where the link lies,
  // not from where it leads.
  std::filesystem::permissions(program + "/Gruppe", std::filesystem::perms::owner_all |
                                                        std::filesystem::perms::group_all |
                                                        std::filesystem::perms::set_gid);
  std::filesystem::create_directory_symlink(home, program + "/Gruppe/stick");
  const struct {
    std::string target;
    const char* reason;
  } cases[] = {
      {program + "/DB/VUMO.db", "gehört zur VUMO Datenbank"},
      {program + "/DB/VUMO.db-journal", "gehört zur VUMO Datenbank"},
      {program + "/Verweis.pdf", "gehört zur VUMO Datenbank"},
      {program + "/pipe.pdf", "ist eine Pipe"},
      {program + "/Ordner.pdf", "ist ein Ordner"},
      {program + "/Gruppe/stick/Bericht.pdf",
       "ist ein Verweis in einem Ordner, den auch andere Benutzer ändern können"},
  };
  TfrmReportPreview preview(ThreePages(), "Statistik");
  int printed = 0;
  preview.OnPrinted = [&] { ++printed; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // A new responder for each case, so that the count of one box covers this save alone.
    TDialogResponder responder;
    responder.AnswerForm([&](QDialog& d) {
      static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(c.target));
      d.done(QDialog::Accepted);  // past the picker's own questions
    });
    preview.btnSavePdf->click();
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    EXPECT_NE(responder.Boxes()[0].text.find(c.reason), std::string::npos) << responder.Boxes()[0].text;
    // Calls the writer without any dialog: it has to refuse the same targets itself, since the
    // preview is not the only way to reach it.
    EXPECT_FALSE(WriteReportPdf(ThreePages(), c.target, "Statistik"));
  }
  EXPECT_EQ(printed, 0);
  for (const char* name : {"VUMO.db", "VUMO.db-journal"}) {
    std::ifstream in(program + "/DB/" + name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), name);
  }
  EXPECT_EQ(std::filesystem::status(program + "/pipe.pdf").type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_directory(program + "/Ordner.pdf"));
  EXPECT_TRUE(std::filesystem::is_symlink(program + "/Verweis.pdf"));
  // The link in the group's folder leads here, so an empty folder proves that nothing was written
  // through it.
  EXPECT_TRUE(std::filesystem::is_empty(home));
  if (oldAppDir)
    setenv("VUMO_APP_DIR", keptAppDir.c_str(), 1);
  else
    unsetenv("VUMO_APP_DIR");
}

TEST(ReportPreview, ProposedNameSaysWhatTheFileHolds) {
  // Used wherever a name has neither a date nor a period of its own, so that such files still
  // differ from day to day.
  const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
  EXPECT_EQ(ReportPdfFileName("/opt/vumo/Reports/Pruefuebersicht.lst", "2019"), "Pruefuebersicht_2019.pdf");
  EXPECT_EQ(ReportPdfFileName("/opt/vumo/Reports/Jahresstatistik/OttoOBD.lst", "2020"), "OttoOBD_2020.pdf");
  EXPECT_EQ(ReportPdfFileName("/opt/vumo/Reports/AUKNachweis.lst", ""), "AUKNachweis_" + today + ".pdf");
  EXPECT_EQ(ReportPdfFileName({"Pruefnachweise_Diesel_bis3_5t", "2024"}),
            "Pruefnachweise_Diesel_bis3_5t_2024.pdf");
  // Characters that file systems reserve become underscores, outer spaces and the final dot are
  // dropped, and an empty part is left out together with its separator. The first part becomes
  // a_b_c_d_e_f_g_h_i_j, the second vanishes, and "x." adds _x.
  EXPECT_EQ(ReportPdfFileName({" a/b\\c:d*e?f\"g<h>i|j ", "", "x."}), "a_b_c_d_e_f_g_h_i_j_x.pdf");
  EXPECT_EQ(ReportPdfFileName(std::vector<std::string>{}), "Bericht_" + today + ".pdf");

  // A single report by its variables: the vehicle and date of a record, else its period.
  struct Case {
    const char* project;
    std::vector<std::pair<const char*, const char*>> variables;
    std::string expected;
  };
  // A vehicle with its date wins over the year: 05.03.2019 turns into 2019-03-05, and the Jahr
  // given beside it is not used. Without them the period counts: months 3 to 5 give
  // 2024-03_2024-05, months 1 to 12 are the full year and shrink to 2024, and a single month as
  // both ends is still written twice. Months are padded to two digits, so 5 becomes 05 and the
  // files sort by time.
  const Case cases[] = {
      {"GAPGSPNachweis.lst",
       {{"Globals.Kennzeichen", "HH-GA 12"}, {"Globals.GAPDate", "15.03.2019"}},
       "GAPGSPNachweis_HH-GA_12_2019-03-15.pdf"},
      {"AUKNachweis.lst",
       {{"Globals.Kennzeichen", "KI-KR 305"}, {"Globals.Datum", "05.03.2019"}, {"Globals.Jahr", "2019"}},
       "AUKNachweis_KI-KR_305_2019-03-05.pdf"},
      {"Pruefuebersicht.lst",
       {{"Globals.Jahr", "2024"}, {"Variables.FirstMonth", "3"}, {"Variables.LastMonth", "5"}},
       "Pruefuebersicht_2024-03_2024-05.pdf"},
      {"Pruefuebersicht.lst",
       {{"Globals.Jahr", "2024"}, {"Variables.FirstMonth", "1"}, {"Variables.LastMonth", "12"}},
       "Pruefuebersicht_2024.pdf"},
      {"Pruefuebersicht.lst",
       {{"Globals.Jahr", "2024"}, {"Variables.FirstMonth", "11"}, {"Variables.LastMonth", "11"}},
       "Pruefuebersicht_2024-11_2024-11.pdf"},
      {"FaelligeKundenfahrzeuge.lst",
       {{"Globals.Jahr", "2024"}, {"Globals.Monat", "5"}},
       "FaelligeKundenfahrzeuge_2024-05.pdf"},
      {"FaelligeKundenfahrzeuge.lst",
       {{"Globals.Jahr", "2024"}, {"Globals.Monat", "12"}},
       "FaelligeKundenfahrzeuge_2024-12.pdf"},
      {"Personaldaten.lst", {{"Globals.Jahr", "2024"}}, "Personaldaten_2024.pdf"},
      {"Personaldaten.lst", {}, "Personaldaten_" + today + ".pdf"},
  };
  for (const Case& c : cases) {
    TReportValues variables;
    for (const auto& [name, value] : c.variables) variables.Set(name, value);
    EXPECT_EQ(ReportPdfFileName(std::string("/opt/vumo/Reports/") + c.project, variables), c.expected);
  }
}

}  // namespace
