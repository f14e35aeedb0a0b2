#include "ExportInnungCompanion.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "ReportTablesTestSupport.h"
#include "Tcompany.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"

namespace {

struct TExpectedPart {
  const char* exportName;
  const char* project;
  const char* statisticsName;
  const char* vehicleType;  // nullptr: none
};

const TExpectedPart kExpected[] = {
    {"A_Yearly_OTTO_NoOBD", "OttoNoOBD.lst", "Ottomotor ohne OBD (bis Euro 4/IV)", nullptr},
    {"B_OTTO_OBD_EU4", "OttoOBD.lst", "Ottomotor mit OBD (bis Euro 4/IV)", "Otto"},
    {"C_OTTO_OBD_EU5", "OttoOBD.lst", "Ottomotor mit OBD (bis Euro 5/V)", "Otto"},
    {"D_OTTO_OBD_EU6", "OttoOBD.lst", "Ottomotor mit OBD (bis Euro 6/VI)", "Otto"},
    {"E_Yearly_Diesel_Eu4", "DieselEU4.lst", "Diesel bis 3,5 t (PKW; bis Euro 4)", "Diesel bis 3.5 t"},
    {"F_Yearly_Diesel_Eu5", "DieselEU56.lst", "Diesel bis 3,5 t (PKW; bis Euro 5)", "Diesel bis 3.5 t"},
    {"G_Yearly_Diesel_Eu6", "DieselEU56.lst", "Diesel bis 3,5 t (PKW; bis Euro 6)", "Diesel bis 3.5 t"},
    {"H_Yearly_Diesel_GT35_Eu4", "DieselEU4.lst", "Diesel über 3,5 t (PKW; bis Euro 4)", "Diesel über 3.5 t"},
    {"I_Yearly_Diesel_GT35_Eu5", "DieselEU56.lst", "Diesel über 3,5 t (PKW; bis Euro 5)",
     "Diesel über 3.5 t"},
    {"J_Yearly_Diesel_GT35_Eu6", "DieselEU56.lst", "Diesel über 3,5 t (PKW; bis Euro 6)",
     "Diesel über 3.5 t"},
    {"K_Yearly_Diesel_LKW_Eu4", "DieselEU4.lst", "Diesel bis 3,5 t (LKW und Busse; bis Euro IV)",
     "Diesel bis 3.5 t"},
    {"L_Yearly_Diesel_LKW_Eu5", "DieselEU56.lst", "Diesel bis 3,5 t (LKW und Busse; bis Euro V)",
     "Diesel bis 3.5 t"},
    {"M_Yearly_Diesel_LKW_Eu6", "DieselEU56.lst", "Diesel bis 3,5 t (LKW und Busse; bis Euro VI)",
     "Diesel bis 3.5 t"},
    {"N_Yearly_Diesel_LKW_GT35_Eu4", "DieselEU4.lst", "Diesel über 3,5 t (LKW und Busse; bis Euro IV)",
     "Diesel über 3.5 t"},
    {"O_Yearly_Diesel_LKW_GT35_Eu5", "DieselEU56.lst", "Diesel über 3,5 t (LKW und Busse; bis Euro V)",
     "Diesel über 3.5 t"},
    {"P_Yearly_Diesel_LKW_GT35_Eu6", "DieselEU56.lst", "Diesel über 3,5 t (LKW und Busse; bis Euro VI)",
     "Diesel über 3.5 t"},
    {"Q_Yearly_Krad", "Kraftrad.lst", "Kraftrad", "Diesel über 3.5 t"},
};

class CompanionTest : public ::testing::Test {
 protected:
  void SetUp() override { ProgramVersion = qvt::QVVersion(5, 8, 38, 0); }
  void TearDown() override { ProgramVersion = qvt::QVVersion(); }

  void AddAU(int group, const char* date) {
    ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO Vehicle (LicensePlate, VehicleGroupID) VALUES ('B-QA 1', ?)",
                                  {group}));
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO AUs (VehicleID, AUDate, AUResult, AUResultBitMask, Deleted) VALUES "
                          "((SELECT MAX(ID) FROM Vehicle), "
                          "?, 1, 0, 0)",
                          {date}));
  }

  // The count of the part's column, "" when the part has no such column.
  static std::string Count(const ReportPrinter::ReportData& part, const char* column) {
    std::uint32_t index = 0;
    if (!part.table->FindColumn(column, index)) return "";
    return part.table->CellText(0, index).StdStr();
  }

  TestProgramFolder folder;
};

TEST_F(CompanionTest, SeventeenPartsWithTheirProjectsNamesAndVariables) {
  TCompany company;
  company.AUControlNumber = " ab-12 34 ";
  ReportPrinter printer;
  BuildBegleitausdruck(printer, 2019, company);
  ASSERT_EQ(printer.Parts().size(), std::size(kExpected));
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    const ReportPrinter::ReportData& part = printer.Parts()[i];
    const TExpectedPart& expected = kExpected[i];
    EXPECT_EQ(part.exportFileName, expected.exportName);
    EXPECT_EQ(part.projectFile, folder.Dir() + "/Reports/Jahresstatistik/" + expected.project);
    ReportPrinter::VariableMap variables = {{"StatisticsName", expected.statisticsName}};
    if (expected.vehicleType) variables["VehicleType"] = expected.vehicleType;
    EXPECT_EQ(part.variables, variables) << expected.exportName;
    // A year without AUs: one row, every column "0".
    ASSERT_EQ(part.table->RowCount(), 1u) << expected.exportName;
    const std::vector<std::string> columns = Columns(*part.table);
    ASSERT_FALSE(columns.empty()) << expected.exportName;
    for (std::uint32_t c = 0; c < columns.size(); ++c)
      EXPECT_EQ(part.table->CellText(0, c).StdStr(), "0") << expected.exportName << " " << columns[c];
  }
}

TEST_F(CompanionTest, EachVehicleCountsInTheFirstPartThatTakesItWhateverTheMonth) {
  AddAU(1, "2019-01-10");
  AddAU(1, "2019-12-10");
  AddAU(100, "2019-06-01");
  AddAU(1, "2018-06-01");  // another year
  TCompany company;
  ReportPrinter printer;
  BuildBegleitausdruck(printer, 2019, company);
  ASSERT_EQ(printer.Parts().size(), 17u);
  EXPECT_EQ(Count(printer.Parts()[0], "UKat_Anzahl_Fahrzeuge"), "2");
  EXPECT_EQ(Count(printer.Parts()[16], "NoGKat_Anzahl_Fahrzeuge"), "1");
  for (std::size_t i = 1; i < 16; ++i)
    for (const std::string& column : Columns(*printer.Parts()[i].table))
      EXPECT_EQ(Count(printer.Parts()[i], column.c_str()), "0") << i << " " << column;
}

TEST_F(CompanionTest, APartWithoutProjectIsLeftOutButItsVehiclesAreGone) {
  AddAU(1, "2019-05-10");
  AddAU(100, "2019-05-11");
  VehicleList vehicles(2019, -1);
  ASSERT_EQ(vehicles.size(), 2u);
  const auto parts = YearlyStatisticsOfCompanion();
  ReportPrinter printer;
  EXPECT_FALSE(
      AddYearlyStatisticsReport(printer, "", "A_Yearly_OTTO_NoOBD", parts.front().fill, vehicles, {}, false));
  EXPECT_TRUE(printer.Parts().empty());
  EXPECT_EQ(vehicles.size(), 1u);  // the motorcycle is left for its own part
  // A later part that would take the first vehicle no longer sees it.
  EXPECT_TRUE(AddYearlyStatisticsReport(printer, "A.lst", "A", parts.front().fill, vehicles, {}, false));
  ASSERT_EQ(printer.Parts().size(), 1u);
  EXPECT_EQ(Count(printer.Parts()[0], "UKat_Anzahl_Fahrzeuge"), "0");
}

TEST_F(CompanionTest, GlobalsCarryTheStoredNumberTheVersionAndTheYear) {
  TCompany company;
  company.AUControlNumber = " ab-12 34 ";
  ReportPrinter printer;
  BuildBegleitausdruck(printer, 2019, company);
  const ReportPrinter::VariableMap expected = {
      {"Jahr", "2019"}, {"Kontrollnummer", " ab-12 34 "}, {"VUMOVersion", "5.8.38"}};
  EXPECT_EQ(printer.Globals(), expected);
}

}  // namespace
