// Every report project under resources/Reports loads and names only what the
// code that prints it defines (tests/fixtures/report/names/<project>.names).
#include "ReportProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct TDeclared {
  std::set<std::string> fields, variables;
};

// Throws std::runtime_error for a line it does not understand.
TDeclared ReadDeclarations(const fs::path& file) {
  TDeclared d;
  std::ifstream in(file);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::istringstream words(line);
    std::string kind, name, rest;
    if (!(words >> kind) || kind[0] == '#') continue;
    if (!(words >> name) || (words >> rest) || (kind != "field" && kind != "variable"))
      throw std::runtime_error(file.string() + ":" + std::to_string(n) +
                               ": \"field <Name>\" oder \"variable <Name>\" erwartet");
    (kind == "field" ? d.fields : d.variables).insert(name);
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

TEST(ReportProjects, EveryProjectNamesOnlyWhatItsPrinterDefines) {
  const fs::path reports = fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports";
  const fs::path declarations = fs::path(VUMO_FIXTURES_DIR) / "report" / "names";
  ASSERT_TRUE(fs::is_directory(reports)) << reports;
  int projects = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(reports)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lst") continue;
    ++projects;
    const fs::path relative = fs::relative(entry.path(), reports);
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
    for (const std::string& name : Undeclared(project, declared))
      ADD_FAILURE() << "not defined by its printer: " << name;
  }
  EXPECT_GT(projects, 0);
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
