// Every report project under resources/Reports loads and names only what the
// code that prints it defines (tests/fixtures/report/names/<project>.names).
#include "ReportProject.h"

#include <gtest/gtest.h>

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
      throw std::runtime_error(file.string() + ":" + std::to_string(n) + ": \"field <Name>\" oder \"variable <Name>\" erwartet");
    (kind == "field" ? d.fields : d.variables).insert(name);
  }
  return d;
}

// Names that must be dataset fields: what the tables and transposed bands bind.
std::set<std::string> BoundFields(const TReportProject& p) {
  std::set<std::string> names;
  for (const TReportBodyElement& e : p.body) {
    if (const auto* t = std::get_if<TReportTable>(&e))
      for (const TReportColumn& c : t->columns) names.insert(t->dataset + "." + c.field);
    if (const auto* t = std::get_if<TReportTransposed>(&e)) {
      for (const TReportTransposedLine& l : t->lines) names.insert(t->dataset + "." + l.field);
      if (!t->headingField.empty()) names.insert(t->dataset + "." + t->headingField);
    }
  }
  return names;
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
    for (const std::string& name : project.ReferencedNames())
      EXPECT_TRUE(declared.fields.count(name) || declared.variables.count(name)) << "unknown name " << name;
    for (const std::string& name : BoundFields(project))
      EXPECT_TRUE(declared.fields.count(name)) << "a table column needs a dataset field: " << name;
  }
  EXPECT_GT(projects, 0);
}

TEST(ReportProjects, CheckerCatchesAnUndeclaredName) {
  // The check above on a project of the tests: a misspelt field is found.
  const TReportProject project = LoadReportProject(std::string(VUMO_FIXTURES_DIR) + "/report/Liste.lst");
  const TDeclared declared{{"VTTest.Kennzeichen", "VTTest.Name"}, {"Globals.Jahr", "Globals.Kontrollnummer"}};
  std::vector<std::string> unknown;
  for (const std::string& name : project.ReferencedNames())
    if (!declared.fields.count(name) && !declared.variables.count(name)) unknown.push_back(name);
  EXPECT_EQ(unknown, std::vector<std::string>{"VTTest.Anzahl"});
}

}  // namespace
