// Every report project under resources/Reports loads, names only what the
// code that prints it defines (tests/fixtures/report/names/<project>.names)
// and prints every figure whole.
#include "ReportPainter.h"
#include "ReportProject.h"
#include "ReportRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The longest value a real workshop stores in a name, in the widest letters
// the name can get; several where a condition compares the name (the first
// is laid out with all others, the rest one at a time).
using TValues = std::vector<std::string>;

struct TDeclared {
  std::set<std::string> fields, variables;
  std::map<std::string, TValues> values;
};

// The kinds of value a names file gives after the name.
std::string Widest(int n) { return std::string(static_cast<size_t>(n), 'W'); }
const std::map<std::string, std::string>& FixedKinds() {
  static const std::map<std::string, std::string> kinds = {
      {"count", "99999"},
      {"mark", "X"},
      {"date", "31.12.2026"},
      {"year", "2026"},
      // The widest German plate of 12 characters (the particulate badge
      // window stores 12).
      {"plate", "WWW-WW 9999H"},
      {"vin", Widest(17)},
      // The AU control number at its mask's full length; the GAP/GSP one as
      // printed, with "GAP-" before the 12 characters its mask takes.
      {"au-control", "WW-9-99-9999-99"},
      {"gap-control", "GAP-WW-W-WW-WWWW"},
  };
  return kinds;
}

// A word of a value: "''" is the empty text, "W*64" the letter 64 times.
std::string Expanded(const std::string& word) {
  if (word == "''") return "";
  const size_t star = word.find('*');
  const int count = star == 1 ? std::atoi(word.c_str() + 2) : 0;
  return count > 0 ? std::string(static_cast<size_t>(count), word[0]) : word;
}

// Throws std::runtime_error for a line it does not understand.
TDeclared ReadDeclarations(const fs::path& file) {
  TDeclared d;
  std::ifstream in(file);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::istringstream words(line);
    std::string kind, name, qualifier;
    if (!(words >> kind) || kind[0] == '#') continue;
    const bool named = static_cast<bool>(words >> name);
    if (!(words >> qualifier)) qualifier = "count";
    std::vector<std::string> rest;
    for (std::string word; words >> word;) rest.push_back(Expanded(word));
    TValues values;
    int length = 0;
    if (FixedKinds().count(qualifier) && rest.empty())
      values = {FixedKinds().at(qualifier)};
    else if (qualifier == "text" && rest.size() == 1 && (length = std::atoi(rest[0].c_str())) > 0)
      values = {Widest(length)};
    else if (qualifier == "value" && !rest.empty()) {
      std::string text;
      for (const std::string& word : rest) text += (text.empty() ? "" : " ") + word;
      values = {text};
    } else if (qualifier == "values" && !rest.empty())
      values = rest;
    if (!named || values.empty() || (kind != "field" && kind != "variable"))
      throw std::runtime_error(file.string() + ":" + std::to_string(n) +
                               ": \"field|variable <Name> [<Art>]\" erwartet, Art: count, mark, date, year, "
                               "plate, vin, au-control, gap-control, text <Länge>, value <Text>, "
                               "values <Wert> …");
    (kind == "field" ? d.fields : d.variables).insert(name);
    d.values[name] = values;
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

// A copy of the project without the texts that document their cut
// (lines=): a name in a header that may end with "…".
TReportProject WithoutDocumentedCuts(TReportProject p) {
  auto band = [](TReportBand& b) {
    for (TReportItem& item : b.items)
      if (item.maxLines > 0) item.text.clear();
  };
  band(p.header);
  band(p.footer);
  for (TReportBodyElement& element : p.body)
    if (auto* b = std::get_if<TReportBand>(&element)) band(*b);
  return p;
}

// What a layout shows that is not whole: texts ending with "…" (outside the
// documented cuts), texts below the least size, a stopped print.
std::vector<std::string> Faults(const TReportProject& project, const TReportData& data) {
  std::vector<std::string> faults;
  try {
    for (const TReportPage& page : RenderReport(project, data).pages)
      for (const TReportBox& box : page.boxes)
        if (!box.text.empty() && box.font.size < kReportMinSize)
          faults.push_back("kleiner als " + std::to_string(kReportMinSize) + " pt: " + box.text);
    for (const TReportPage& page : RenderReport(WithoutDocumentedCuts(project), data).pages)
      for (const TReportBox& box : page.boxes)
        if (box.text.find("…") != std::string::npos) faults.push_back("abgeschnitten: " + box.text);
  } catch (const Exception& e) {
    faults.push_back("Druck angehalten: " + e.Message());
  }
  return faults;
}

// One record and the variables with the longest value each name can get
// (the control numbers at full length, the widest letters, the largest
// counts), laid out once with the first value of every name and once for
// each further value a condition compares: nothing is cut but what a
// project documents (lines=), no text is below the least size, and nothing
// stops the print.
TEST(ReportProjects, EveryProjectPrintsTheLongestValuesWhole) {
  ForEachProject([&](const TReportProject& project, const TDeclared& declared) {
    for (const std::string& name : project.ConditionNames())
      if (declared.values.count(name) && declared.values.at(name).size() < 2)
        ADD_FAILURE() << "a condition compares " << name << ": its names line lists no values";
    auto data = [&](const std::string& varied, const std::string& value) {
      TReportData d;
      auto of = [&](const std::string& name) {
        return name == varied ? value : declared.values.at(name).front();
      };
      for (const std::string& name : declared.variables) d.variables.Set(name, of(name));
      TReportValues record;
      for (const std::string& name : declared.fields) record.Set(name, of(name));
      d.records = {record};
      return d;
    };
    for (const std::string& fault : Faults(project, data("", ""))) ADD_FAILURE() << fault;
    // VUMO_LONGEST_PDF=<folder>: each project with the longest values as a
    // PDF there, to look at.
    if (const char* folder = std::getenv("VUMO_LONGEST_PDF")) {
      const fs::path pdf = fs::path(folder) / (fs::path(project.fileName).stem().string() + ".pdf");
      try {
        EXPECT_TRUE(WriteReportPdf(RenderReport(project, data("", "")), pdf.string(), "longest")) << pdf;
      } catch (const Exception&) {  // told above
      }
    }
    for (const auto& [name, values] : declared.values)
      for (size_t i = 1; i < values.size(); ++i)
        for (const std::string& fault : Faults(project, data(name, values[i])))
          ADD_FAILURE() << name << " = \"" << values[i] << "\": " << fault;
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

TDeclared Declared(std::set<std::string> fields, std::set<std::string> variables) {
  TDeclared d;
  d.fields = std::move(fields);
  d.variables = std::move(variables);
  return d;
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
       Declared({"VTTest.Kennzeichen", "VTTest.Name"}, {"Globals.Jahr", "Globals.Kontrollnummer"}),
       {"VTTest.Anzahl"}},
      {"Bestand.lst",  // the group's field, and a summed field declared as a variable
       Declared({"VTBestand.Monat", "VTBestand.Abgang"}, {"VTBestand.Zugang"}),
       {"VTBestand.Jahr", "field:VTBestand.Zugang"}},
      {"Nachweis.lst",  // conditions of a tick box, a column and a text; a mapped placeholder
       Declared({"VTAUDaten.Pruefpunkt", "VTAUDaten.Ergebnis", "VTAUDaten.Bemerkung"},
                {"Globals.Kontrollnummer", "Globals.WeitereAenderungen"}),
       {"Globals.Gesamtergebnis", "Globals.GasanlageArt", "Globals.NachweisTyp", "Globals.GAPActivated"}},
      {"GAPZeilen.lst",  // the row templates' conditions
       Declared({"VTGAPDaten.Pruefpunkt", "VTGAPDaten.Beschriftung", "VTGAPDaten.Wert"}, {}),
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
