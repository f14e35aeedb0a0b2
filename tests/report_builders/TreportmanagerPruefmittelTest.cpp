// "Prüfmittelliste": every test device by maker and name with its dates as
// stored, and the project printed from it.
#include "DbTestSupport.h"
#include "ReportTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Pruefmittelliste : public ::testing::Test {
 protected:
  Pruefmittelliste() : dataSet(CreateReportDataSet("VTPruefmittelliste")) {}

  // The dates are four quoted SQL values in column order: last and next service, last and next
  // calibration. The texts are pasted into the statement as they are, so an apostrophe in a name
  // would break it. A failed ASSERT leaves this helper but not the calling test.
  static void AddDevice(const std::string& name, const std::string& maker, const std::string& dates) {
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO Devices (DevName, Manufacturer, IntervalService, IntervalCalibrate, "
                          "LastService, NextService, "
                          "LastCalibrate, NextCalibrate) VALUES ('" +
                          name + "', '" + maker + "', 6, 12, " + dates + ")"));
  }
  // The devices go in against the expected order, so the list has to sort by maker and then by
  // name to match.
  void AddThreeDevices() {
    AddDevice("Opazimeter", "Bosch", "'2025-01-10', '2025-07-01', '2024-06-03', '2025-06-01'");
    AddDevice("Abgastester", "Bosch", "'2025-02-11', '2025-08-01', '2024-07-04', '2025-07-01'");
    // The calibration dates hold the two forms of "not set", the zero date 1899-12-30 and an empty
    // text. Both must come out empty.
    AddDevice("Drehzahlmesser", "AVL", "'2024-12-31', '2025-06-30', '1899-12-30', ''");
  }
  bool Fill(int year) { return TReportManager(dataSet.get()).FillPruefmittelliste(year); }

  // Every record, each field as text in field order.
  std::vector<std::vector<std::string>> Records() {
    std::vector<std::vector<std::string>> records;
    // RecordCount bounds the loop, so it ends even if Next stays on the last record.
    for (dataSet->First(); records.size() < size_t(dataSet->RecordCount()); dataSet->Next()) {
      std::vector<std::string> fields;
      for (int i = 0; i < dataSet->FieldCount(); ++i) fields.push_back(dataSet->Fields(i)->AsString());
      records.push_back(fields);
    }
    return records;
  }
  // The database assigns the IDs, so the expected rows look them up. An unknown name throws at
  // at(0) and ends the test.
  static std::string IdOf(const std::string& name) {
    TDBRowList rows;
    TDBToolkit().Select("SELECT ID FROM Devices WHERE DevName = '" + name + "'", rows);
    return rows.at(0).at("ID");
  }

  // Members are initialised in the order of declaration, so the folder exists before the data set
  // is created and outlives it.
  TestProgramFolder folder;
  std::unique_ptr<TVirtualTable> dataSet;
};

// The due dates are the stored next dates, not a calculation. The Opazimeter was serviced on
// 2025-01-10 with an interval of 6, which would give 2025-07-10, but the list shows the stored
// 2025-07-01.
TEST_F(Pruefmittelliste, ListsEveryDeviceByMakerAndNameAfterAnEmptyRecord) {
  AddThreeDevices();
  ASSERT_TRUE(Fill(2025));
  // GeraeteID, Pruefmittel, Hersteller, FristWartung, FristEichung, LetzteWartung, NaechsteWartung,
  // LetzteEichung, NaechsteEichung
  const std::vector<std::vector<std::string>> expected = {
      {"", "", "", "", "", "", "", "", ""},
      {IdOf("Drehzahlmesser"), "Drehzahlmesser", "AVL", "2025-06-30", "", "2024-12-31", "2025-06-30", "", ""},
      {IdOf("Abgastester"), "Abgastester", "Bosch", "2025-08-01", "2025-07-01", "2025-02-11", "2025-08-01",
       "2024-07-04", "2025-07-01"},
      {IdOf("Opazimeter"), "Opazimeter", "Bosch", "2025-07-01", "2025-06-01", "2025-01-10", "2025-07-01",
       "2024-06-03", "2025-06-01"},
  };
  EXPECT_EQ(Records(), expected);

  // Without this the second fill would add its records to those of the first.
  dataSet->Clear();
  ASSERT_TRUE(Fill(1990));
  EXPECT_EQ(Records(), expected) << "the year plays no part";
}

TEST_F(Pruefmittelliste, NoDeviceAppendsNothingAndAFailedQueryRaises) {
  EXPECT_FALSE(Fill(2025));
  EXPECT_EQ(dataSet->RecordCount(), 0);
  AddThreeDevices();
  // The devices exist by now, so an empty data set can only come from the failed query and not
  // from an empty table.
  ASSERT_TRUE(TDBToolkit().Exec("ALTER TABLE Devices RENAME TO Saved"));
  EXPECT_THROW(Fill(2025), EDatabaseError);
  EXPECT_EQ(dataSet->RecordCount(), 0);
}

TEST_F(Pruefmittelliste, ProjectPrintsTheDevicesWithTheirDates) {
  AddThreeDevices();
  ASSERT_TRUE(Fill(2025));
  TReportComponent LL;
  // The data set is registered under its own name, which has to happen before Print reads the
  // project.
  LL.DbAddTable(dataSet->Name(), dataSet->Name());
  // The callbacks run during Print, so they must be set before it. This one supplies the values
  // the project prints besides the records.
  LL.OnDefineVariables = [](TReportComponent& sender, bool, int&, bool&) {
    sender.DefineVariable("Globals.VUMOVersion", "5.8.38");
    sender.DefineVariable("Globals.Kontrollnummer", "AB-1-23-4567-8");
    sender.DefineVariable("Globals.Jahr", "2025");
    sender.DefineVariable("Globals.KontrollnummerGAPGSP", "GAP-");
  };
  // Supplies the fields of the current record and reports progress and the end of the data through
  // the two references. Capturing this is fine because LL ends before the fixture does.
  LL.OnDefineFields = [this](TReportComponent& sender, bool, int& percentage, bool& last) {
    DefineFieldsFromRecord(sender, *dataSet, percentage, last);
  };
  // Printing begins at the current record, so the cursor goes back to the start after the fill.
  dataSet->First();
  const std::string pdf = folder.Dir() + "/Pruefmittelliste.pdf";
  const std::string project = std::string(VUMO_SOURCE_DIR) + "/resources/Reports/Pruefmittelliste.lst";
  ASSERT_EQ(LL.Print(project, {rtPdfFile, false, "Prüfmittelliste", pdf, nullptr}), REPORT_OK)
      << LL.GetErrorText(REPORT_OK);
  // The data set holds dates such as 2025-02-11, and the page must show 11.02.2025. The conversion
  // therefore happens on the way to the printout.
  const std::string text = PdfText(pdf);
  for (const char* expected :
       {"Prüfmittelliste", "AB-1-23-4567-8", "Drehzahlmesser", "Abgastester", "Opazimeter", "AVL", "Bosch",
        "11.02.2025", "01.08.2025", "04.07.2024", "01.07.2025"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  EXPECT_EQ(text.find("1899"), std::string::npos) << "a date never set prints empty";
  EXPECT_EQ(text.find("2025-"), std::string::npos) << "dates as on every other printout";
  // Compares the positions in the text, so the printout must keep the order of the list.
  EXPECT_LT(text.find("Drehzahlmesser"), text.find("Abgastester"));
  EXPECT_LT(text.find("Abgastester"), text.find("Opazimeter"));
}

}  // namespace
