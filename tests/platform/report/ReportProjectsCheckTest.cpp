// Every report project under resources/Reports loads, names only what the
// code that prints it defines (tests/fixtures/report/names/<project>.names)
// and prints every figure whole.
#include "ReportProject.h"
#include "ReportRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct TDeclared {
  std::set<std::string> fields, variables;
  std::set<std::string> marks{};  // fields that hold a mark ("X"), never a count
};

// Throws std::runtime_error for a line it does not understand.
TDeclared ReadDeclarations(const fs::path& file) {
  TDeclared d;
  std::ifstream in(file);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::istringstream words(line);
    std::string kind, name, qualifier, rest;
    if (!(words >> kind) || kind[0] == '#') continue;
    const bool named = static_cast<bool>(words >> name);
    words >> qualifier;
    if (!named || (words >> rest) || (kind != "field" && kind != "variable") ||
        !(qualifier.empty() || (kind == "field" && qualifier == "mark")))
      throw std::runtime_error(file.string() + ":" + std::to_string(n) +
                               ": \"field <Name> [mark]\" oder \"variable <Name>\" erwartet");
    (kind == "field" ? d.fields : d.variables).insert(name);
    if (!qualifier.empty()) d.marks.insert(name);
  }
  return d;
}

// What a project reads that its printer does not define: names neither
// field nor variable, and "field:<name>" for a name a column, group or sum
// binds that is no field.
std::vector<std::string> Undeclared(const TReportProject& p, const TDeclared& declared) {
  std::vector<std::string> unknown;
  for (const std::string& name : p.ReferencedNames())
    if (!declared.fields.count(name) && !declared.variables.count(name)) unknown.push_back(name);
  for (const std::string& name : p.BoundFieldNames())
    if (!declared.fields.count(name) && declared.variables.count(name)) unknown.push_back("field:" + name);
  return unknown;
}

const fs::path kReports = fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports";

// Each project under resources/Reports with the names its printer defines;
// a project that does not load or lacks its names file is a failure.
void ForEachProject(const std::function<void(const TReportProject&, const TDeclared&)>& check) {
  const fs::path declarations = fs::path(VUMO_FIXTURES_DIR) / "report" / "names";
  ASSERT_TRUE(fs::is_directory(kReports)) << kReports;
  int projects = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kReports)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lst") continue;
    ++projects;
    const fs::path relative = fs::relative(entry.path(), kReports);
    SCOPED_TRACE(relative.string());
    const fs::path names = declarations / (relative.string() + ".names");
    ASSERT_TRUE(fs::exists(names)) << "no declaration file " << names;
    TDeclared declared;
    ASSERT_NO_THROW(declared = ReadDeclarations(names));
    TReportProject project;
    try {
      project = LoadReportProject(entry.path().string());
    } catch (const EReportProjectError& e) {
      ADD_FAILURE() << e.Message();
      continue;
    }
    check(project, declared);
  }
  EXPECT_GT(projects, 0);
}

TEST(ReportProjects, EveryProjectNamesOnlyWhatItsPrinterDefines) {
  ForEachProject([](const TReportProject& project, const TDeclared& declared) {
    for (const std::string& name : Undeclared(project, declared))
      ADD_FAILURE() << "not defined by its printer: " << name;
  });
}

// The largest count the data can give in every field and variable (a mark
// where the printer gives one): every cell shows all five digits, nothing
// ends with "…", no text is smaller than the least size, and no number stops
// the print.
TEST(ReportProjects, EveryProjectPrintsTheLargestCountsWhole) {
  const std::string largest = "99999";
  ForEachProject([&](const TReportProject& project, const TDeclared& declared) {
    TReportData data;
    for (const std::string& name : declared.variables) data.variables.Set(name, largest);
    TReportValues record;
    for (const std::string& name : declared.fields)
      record.Set(name, declared.marks.count(name) ? "X" : largest);
    data.records = {record};
    TReportDocument doc;
    try {
      doc = RenderReport(project, data);
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
      return;
    }
    int whole = 0;
    for (const TReportPage& page : doc.pages)
      for (const TReportBox& box : page.boxes) {
        EXPECT_EQ(box.text.find("…"), std::string::npos) << box.text;
        if (box.text.empty()) continue;
        EXPECT_GE(box.font.size, kReportMinSize) << box.text;
        if (box.text.find(largest) != std::string::npos) ++whole;
      }
    EXPECT_GT(whole, 0);
  });
}

// A figure wider than a count column of the yearly statistics at the least
// size stops the print with the project's line instead of showing a part.
TEST(ReportProjects, ANumberThatCannotFitStopsThePrint) {
  const TReportProject project = LoadReportProject((kReports / "AU_DIESEL_Eu4.lst").string());
  TReportData data;
  TReportValues record;
  record.Set("DataBlock0.NoOBD_Keine", "999999999");
  data.records = {record};
  try {
    RenderReport(project, data);
    ADD_FAILURE() << "printed";
  } catch (const EReportDataError& e) {
    EXPECT_NE(e.Message().find("AU_DIESEL_Eu4.lst (Zeile "), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("\"999999999\""), std::string::npos) << e.Message();
  }
}

TEST(ReportProjects, CheckerCatchesWhatIsNotDeclared) {
  // The check above on projects of the tests: whatever reads a name, the
  // missing one is found.
  struct Case {
    const char* fixture;
    TDeclared declared;
    std::vector<std::string> unknown;
  };
  const Case cases[] = {
      {"Liste.lst",
       {{"VTTest.Kennzeichen", "VTTest.Name"}, {"Globals.Jahr", "Globals.Kontrollnummer"}},
       {"VTTest.Anzahl"}},
      {"Bestand.lst",  // the group's field, and a summed field declared as a variable
       {{"VTBestand.Monat", "VTBestand.Abgang"}, {"VTBestand.Zugang"}},
       {"VTBestand.Jahr", "field:VTBestand.Zugang"}},
      {"Nachweis.lst",  // conditions of a tick box, a column and a text; a mapped placeholder
       {{"VTAUDaten.Pruefpunkt", "VTAUDaten.Ergebnis", "VTAUDaten.Bemerkung"},
        {"Globals.Kontrollnummer", "Globals.WeitereAenderungen"}},
       {"Globals.Gesamtergebnis", "Globals.GasanlageArt", "Globals.NachweisTyp", "Globals.GAPActivated"}},
      {"GAPZeilen.lst",  // the row templates' conditions
       {{"VTGAPDaten.Pruefpunkt", "VTGAPDaten.Beschriftung", "VTGAPDaten.Wert"}, {}},
       {"VTGAPDaten.Zeilentyp"}},
  };
  for (const Case& c : cases) {
    const TReportProject project = LoadReportProject(std::string(VUMO_FIXTURES_DIR) + "/report/" + c.fixture);
    std::vector<std::string> unknown = Undeclared(project, c.declared);
    std::sort(unknown.begin(), unknown.end());
    std::vector<std::string> expected = c.unknown;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(unknown, expected) << c.fixture;
  }
}

}  // namespace
