// The real projects under resources/Reports laid out with data as their
// printers give it: what a page shows, in which size.
#include "ReportProject.h"
#include "ReportRenderer.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kReports = fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports";

TReportProject Project(const std::string& name) { return LoadReportProject((kReports / name).string()); }

TReportData OneRecord(const std::string& dataset,
                      const std::vector<std::pair<std::string, std::string>>& fields,
                      const std::vector<std::pair<std::string, std::string>>& variables) {
  TReportData data;
  for (const auto& [name, value] : variables) data.variables.Set(name, value);
  TReportValues record;
  for (const auto& [name, value] : fields) record.Set(dataset + "." + name, value);
  data.records.push_back(record);
  return data;
}

// The yearly statistics and the evidence sheets hand every part the
// variables left by the parts before it: a motorcycle page names no other class.
TEST(ReportProjects, MotorcyclePartsPrintNoVehicleTypeOfAnotherClass) {
  for (const char* name : {"AU_KRAD.lst", "Pruef_KRAD.lst"}) {
    SCOPED_TRACE(name);
    const TReportDocument doc = RenderReport(
        Project(name), OneRecord("DataBlock0", {{"Month", "Januar"}, {"LicencePlate", "HH-KR 1"}},
                                 {{"Globals.Jahr", "2019"},
                                  {"Variables.StatisticsName", "Kraftrad"},
                                  {"Variables.Month", "März"},
                                  {"Variables.VehicleType", "Diesel über 3.5 t"}}));
    ASSERT_FALSE(doc.pages.empty());
    EXPECT_EQ(CountText(doc, "Kraftrad"), static_cast<int>(doc.pages.size()));
    for (const TReportPage& page : doc.pages)
      for (const TReportBox& b : page.boxes) EXPECT_EQ(b.text.find("Diesel"), std::string::npos) << b.text;
  }
}

// Headings in the table's size, each whole on its line; the longest plate
// (three letters, two, four digits and the mark of a classic car) whole.
TEST(ReportProjects, GluedParticleBadgeHeadingsInOneSizeOnOneLine) {
  const TReportProject project = Project("VerklebteFeinstaub.lst");
  const TReportDocument doc = RenderReport(project, OneRecord("VTVerklebteFeinstaub",
                                                              {{"Datum", "12.03.2019"},
                                                               {"Kennzeichen", "WÜM-MW 9999H"},
                                                               {"VIN", "WVWZZZ1KZ6W000001"},
                                                               {"Fahrzeugart", "Pkw"},
                                                               {"Antriebsart", "Diesel mit Partikelfilter"},
                                                               {"KBA1", "0603 123"},
                                                               {"Farbe", "grün"}},
                                                              {{"Globals.Jahr", "2019"}}));
  const auto& table = std::get<TReportTable>(project.body.at(0));
  for (const TReportColumn& c : table.columns) {
    const TReportBox* heading = FindBox(doc.pages.at(0), c.heading);
    ASSERT_NE(heading, nullptr) << c.heading << " on one line";
    EXPECT_EQ(heading->font.size, table.headingFont.size) << c.heading;
  }
  EXPECT_NE(FindBox(doc.pages[0], "WVWZZZ1KZ6W000001"), nullptr);
  const TReportBox* plate = FindBox(doc.pages[0], "WÜM-MW 9999H");
  ASSERT_NE(plate, nullptr);
  EXPECT_GE(plate->font.size, kReportMinSize);
}

// Eighteen date columns: every date whole, in one legible size.
TEST(ReportProjects, PersonnelDatesWholeAndLegible) {
  std::vector<std::pair<std::string, std::string>> fields = {{"PrueferName", "Mustermann, Erika"},
                                                             {"AUResponsibilities", "Fk, stv. AUB"}};
  for (const char* klass : {"Otto", "DieselBis75t", "DieselUeber28t", "Kraftrad", "GAP", "GSP"})
    for (const char* suffix : {"_E", "_G", "_V"})
      fields.push_back({std::string(klass) + suffix, "28.02.2023"});
  const TReportDocument doc = RenderReport(
      Project("Personaldaten.lst"), OneRecord("VTPersonaldaten", fields, {{"Globals.GAPActivated", "1"}}));
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(CountText(doc, "28.02.2023"), 18);
  EXPECT_EQ(CountText(doc, "GSP"), 1);
  for (const TReportBox& b : doc.pages[0].boxes)
    if (b.text == "28.02.2023") {
      EXPECT_GE(b.font.size, 6.5);
    }
}

// One wording for one defect on every statistics page.
TEST(ReportProjects, DefectHeadingsSayCOBei) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kReports)) {
    if (entry.path().extension() != ".lst") continue;
    const TReportProject project = LoadReportProject(entry.path().string());
    for (const TReportBodyElement& element : project.body)
      if (const auto* t = std::get_if<TReportTable>(&element))
        for (const TReportColumn& c : t->columns) {
          EXPECT_EQ(c.heading.find("CO Bei"), std::string::npos) << entry.path();
        }
  }
}

}  // namespace
