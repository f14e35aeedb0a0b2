// "Fällige Kundenfahrzeuge": month and year of the window, their checks, and
// the list printed for the month.
#include "CustomerCarsForm.h"

#include "DateTime.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "ReportForms.h"
#include "ReportRenderer.h"
#include "ReportTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Treportmanager.h"
#include "platform/gui/WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives the window for due customer cars as a user would, with clicks, keys and pasted text, and
// checks its month and year, its message boxes and the PDF it prints. The constructor prepares a
// program folder and sets the clock to 14 May 2019, so the expected month and year are fixed. Show
// hands a handler to the responder and then opens the window; the handler works on the live
// controls, while checks after Show look at what the responder recorded. AddDueAU puts rows
// straight into the tables, and tests that need them call it before Show. A dialog opened from
// inside the window needs its own handler queued before the click that opens it.
class CustomerCars : public ::testing::Test {
 protected:
  CustomerCars() {
    folder.LoadConfiguration();
    const TDateTime today = EncodeDate(2019, 5, 14);
    // Captured by value, because the clock function is called long after the constructor's local
    // has gone.
    SetClock([today] { return today; });
    fs::create_directories(folder.Dir() + "/Reports");
    // Without copy options an existing target is an error, so the folder must not hold this report
    // yet.
    fs::copy_file(fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports" / "FaelligeKundenfahrzeuge.lst",
                  folder.Dir() + "/Reports/FaelligeKundenfahrzeuge.lst");
  }
  // The clock outlives the fixture; without this the fixed date would leak into tests that run
  // later in the same process.
  ~CustomerCars() override { SetClock({}); }

  // Opens the window as the main window does; act works on it while open.
  int Show(std::function<void(TfrmCustomerCars&)> act) {
    // Queued before the window opens, since OpenCustomerCarsWindow does not come back to the test
    // until the window is done.
    responder.AnswerForm([act](QDialog& form) {
      auto& f = static_cast<TfrmCustomerCars&>(form);
      Activate(f);
      act(f);
    });
    OpenCustomerCarsWindow(nullptr);
    // mrNone stands for "no form was recorded", which keeps front() off an empty list.
    return responder.Forms().empty() ? mrNone : responder.Forms().front().result;
  }

  // A vehicle with one VIN and its AU with a badge valid until plateUntil.
  static void AddDueAU(const std::string& date, const std::string& plate, const std::string& vin,
                       const std::string& plateUntil) {
    // The vehicle's new ID ties the VIN and the AU to it, so the vehicle goes in first. A failing
    // ASSERT leaves this helper alone: the test is marked failed but runs on with incomplete data.
    TDBToolkit db;
    int32_t vehicle = 0;
    ASSERT_TRUE(db.InsertGetId("Vehicle", {{"LicensePlate", plate}}, vehicle));
    ASSERT_TRUE(db.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)", {vehicle, vin}));
    ASSERT_TRUE(db.Exec(
        "INSERT INTO AUs (VehicleID, AUDate, PlateAssigned, PlateUntil, Deleted) VALUES (?, ?, 1, ?, 0)",
        {vehicle, date, plateUntil}));
  }

  std::vector<std::string> BoxTexts() const { return ::BoxTexts(responder); }

  TestProgramFolder folder;
  TDialogResponder responder;
};

TEST_F(CustomerCars, ShowsTodaysMonthAndYearAndEscapeCloses) {
  const int result = Show([](TfrmCustomerCars& f) {
    EXPECT_EQ(f.windowTitle(), "Fällige Kundenfahrzeuge");
    EXPECT_EQ(f.edtMonat->text(), "5") << "no leading zero";
    EXPECT_EQ(f.edtJahr->text(), "2019");
    EXPECT_EQ(f.Month, 5);
    EXPECT_EQ(f.Year, 2019);
    EXPECT_FALSE(f.chkOpenInDesigner->isVisible());
    EXPECT_FALSE(f.chkOpenInDesigner->isChecked());
    // The key goes to an edit rather than to the form, so this also shows that the edit lets
    // Escape through to the dialog.
    QTest::keyClick(f.edtJahr, Qt::Key_Escape);
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(CustomerCars, UpDownsWrapRound) {
  struct TCase {
    const char* name;
    // Pointers to members, because the table is built before a window exists; f.*c.edit picks the
    // control once it does.
    TEdit* TfrmCustomerCars::*edit;
    TUpDown* TfrmCustomerCars::*upDown;
    const char* from;
    int button;  // 0 up, 1 down
    const char* to;
  } cases[] = {
      {"month up", &TfrmCustomerCars::edtMonat, &TfrmCustomerCars::udMonat, "11", 0, "12"},
      {"month past 12", &TfrmCustomerCars::edtMonat, &TfrmCustomerCars::udMonat, "12", 0, "1"},
      {"month below 1", &TfrmCustomerCars::edtMonat, &TfrmCustomerCars::udMonat, "1", 1, "12"},
      {"year past 2099", &TfrmCustomerCars::edtJahr, &TfrmCustomerCars::udJahr, "2099", 0, "1990"},
      {"year below 1990", &TfrmCustomerCars::edtJahr, &TfrmCustomerCars::udJahr, "1990", 1, "2099"},
  };
  // All cases share one window, and each sets its own start text first. The end state is therefore
  // that of the last row for each edit: month 12 from "below 1" and year 2099 from "below 1990".
  Show([&](TfrmCustomerCars& f) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.name);
      (f.*c.edit)->setText(c.from);
      QTest::mouseClick(c.button == 0 ? (f.*c.upDown)->UpButton() : (f.*c.upDown)->DownButton(),
                        Qt::LeftButton);
      EXPECT_EQ((f.*c.edit)->text().toStdString(), c.to);
    }
    EXPECT_EQ(f.Month, 12);
    EXPECT_EQ(f.Year, 2099);
    EXPECT_TRUE(responder.Boxes().empty());
  });
}

TEST_F(CustomerCars, OnlyDigitsReachTheEditsTypedOrPasted) {
  Show([&](TfrmCustomerCars& f) {
    for (TEdit* edit : {f.edtMonat, f.edtJahr}) {
      edit->setFocus();
      // The cursor goes behind the text without a selection, so a character let through would be
      // added, giving "5a" for instance, and nothing is replaced.
      edit->end(false);
      QTest::keyClicks(edit, "a-");
      QApplication::clipboard()->setText("x-");
      edit->paste();
    }
    EXPECT_EQ(f.edtMonat->text(), "5");
    EXPECT_EQ(f.edtJahr->text(), "2019");
    EXPECT_EQ(f.Month, 5);
    EXPECT_EQ(f.Year, 2019);

    f.edtMonat->setFocus();
    f.edtMonat->selectAll();
    // With "5" selected, the paste replaces it: "1x1" loses its x and becomes 11. Backspace then
    // leaves "1", and Month has to follow both changes at once, without the edit being left.
    QApplication::clipboard()->setText("1x1");
    f.edtMonat->paste();
    EXPECT_EQ(f.Month, 11) << "pasted digits count, the rest is filtered out as typed";
    QTest::keyClick(f.edtMonat, Qt::Key_Backspace);
    EXPECT_EQ(f.Month, 1);
  });
}

TEST_F(CustomerCars, LeavingAnEditOutsideItsRangeKeepsTheFocusThere) {
  const char* const yearBox = "Bitte ein gültiges Jahr zur Erstellung der Statistik eingeben.";
  const char* const monthBox = "Bitte einen gültigen Monat zur Erstellung der Statistik eingeben.";
  struct TCase {
    const char* name;
    bool year;
    const char* text;
    const char* box;  // nullptr: accepted
  } cases[] = {
      {"1989", true, "1989", yearBox},     {"2100", true, "2100", yearBox},
      {"2099", true, "2099", nullptr},     {"1990", true, "1990", nullptr},
      {"empty year", true, "", yearBox},   {"month 0", false, "0", monthBox},
      {"month 13", false, "13", monthBox}, {"month 12", false, "12", nullptr},
  };
  Show([&](TfrmCustomerCars& f) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Drops the boxes of the case before, so the comparison below sees this case's box alone.
      responder.Clear();
      TEdit* edit = c.year ? f.edtJahr : f.edtMonat;
      edit->setFocus();
      QApplication::processEvents();
      edit->setText(c.text);
      // Moving the focus to another control is what sets off the range check; setText alone is not
      // expected to show a box.
      f.btnClose->setFocus();
      // Lets pending events run, so that the focus has settled, on the button or back in the edit,
      // before it is checked.
      QApplication::processEvents();
      if (!c.box) {
        EXPECT_TRUE(responder.Boxes().empty());
        EXPECT_EQ(QApplication::focusWidget(), f.btnClose);
      } else {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(responder.Boxes().back().kind, mtError);
        EXPECT_EQ(QApplication::focusWidget(), edit) << "the focus comes back";
      }
      // A valid value goes back in before the next case moves the focus. Otherwise going from
      // "empty year" to "month 0" would leave an empty year edit and add a year box to the month's
      // case.
      edit->setText(c.year ? "2019" : "5");
    }
  });
}

TEST_F(CustomerCars, MonthWithoutDueVehiclesTellsSoAndPrintsNothing) {
  // Valid until 30 April, one day before the month shown in the window, so it must not count for
  // May.
  AddDueAU("2017-04-02", "HH-A 1", "VIN1", "2019-04-30");
  Show([](TfrmCustomerCars& f) { f.btnDoStatistics->click(); });
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Keine fälligen Fahrzeuge in diesem Monat gefunden."});
  EXPECT_EQ(responder.Boxes().back().kind, mtError);
  // The one form is the window itself.
  EXPECT_EQ(responder.Forms().size(), 1u) << "no print dialog";
}

TEST_F(CustomerCars, MayPrintsItsDueVehiclesWithTheMonthInWords) {
  // The two dates are the last and the first day of May, so both ends of the month are covered.
  // The later AU is inserted first, so the order checked in the PDF cannot come from the order of
  // insertion.
  AddDueAU("2017-05-20", "HH-KU 7", "WVWZZZ1JZXW000007", "2019-05-31");
  AddDueAU("2017-05-03", "HH-KÖ 3", "WDB1234561A000003", "2019-05-01");
  const std::string pdf = folder.Dir() + "/Kunden.pdf";
  Show([&](TfrmCustomerCars& f) {
    // Fills the window's table without the button, to look at the report's variables before
    // anything is printed.
    TReportManager(f.VTKundenfahrzeuge.get()).FillFaelligeKundenfahrzeuge(f.Year, f.Month);
    f.VTKundenfahrzeuge->First();
    TReportData data;
    ASSERT_EQ(f.LL.CollectData(data), REPORT_OK);
    EXPECT_EQ(*data.variables.Find("Globals.Monat"), "5");
    EXPECT_EQ(*data.variables.Find("Globals.Jahr"), "2019");
    EXPECT_FALSE(data.variables.Find("Globals.VUMOVersion")->empty());

    // Handlers are used in the order in which the dialogs appear: print options first, then the
    // preview. Both must be waiting before the click on btnDoStatistics below.
    responder.AnswerForm([](QDialog& d) { static_cast<TfrmReportPrintOptions&>(d).btnOkClick(); });
    responder.AnswerForm([&](QDialog& d) {
      EXPECT_TRUE(d.windowTitle().startsWith("Fällige Kundenfahrzeuge")) << d.windowTitle().toStdString();
      // Queued from within the preview's handler, right before the click on btnSavePdf that brings
      // up the file picker.
      responder.AnswerForm([&](QDialog& picker) {
        static_cast<QFileDialog&>(picker).selectFile(QString::fromStdString(pdf));
        picker.accept();
      });
      static_cast<TfrmReportPreview&>(d).btnSavePdf->click();
    });
    f.btnDoStatistics->click();
  });
  // The streamed text is evaluated only if the check fails, and then there is at least one box, so
  // front() has something to return.
  EXPECT_TRUE(responder.Boxes().empty()) << BoxTexts().front();
  const std::string text = PdfText(pdf);
  // The dates are stored as 2017-05-03 but must appear in the report as 03.05.2017, and the month
  // as a word.
  for (const char* expected : {"Fällige Kundenfahrzeuge", "im Mai 2019 fällig", "03.05.2017", "HH-KÖ 3",
                               "WDB1234561A000003", "20.05.2017", "HH-KU 7", "WVWZZZ1JZXW000007"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  EXPECT_LT(text.find("03.05.2017"), text.find("20.05.2017")) << "in AU date order";
  // With the variable set, the PDF is kept for a look by eye: a value of /tmp/a gives
  // /tmp/a.Kunden.pdf. An older copy is overwritten.
  if (const char* keep = std::getenv("VUMO_KEEP_PDF"))
    fs::copy_file(pdf, std::string(keep) + ".Kunden.pdf", fs::copy_options::overwrite_existing);
}

TEST_F(CustomerCars, PrintResultTexts) {
  // The last two rows show the fallback: a code without a text of its own, negative or positive,
  // is named in the message.
  const struct {
    int result;
    const char* text;
  } cases[] = {
      {0, "Der Vorgang wurde erfolgreich abgeschlossen."},
      {-11,
       "Es wurde kein Drucker gefunden. Bitte installieren Sie mindestens einen Drucker auf diesem "
       "Computer."},
      {-17, "Keine Daten vorhanden."},
      {-99, "Der Vorgang wurde abgebrochen."},
      {-10, "Es ist ein unbekannter Fehler aufgetreten: -10"},
      {7, "Es ist ein unbekannter Fehler aufgetreten: 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(TfrmCustomerCars::PrintResultText(c.result), c.text) << c.result;
}

}  // namespace
