/*
 * Builds the inputs of an upgrade test and turns its results into text that can be compared. The
 * old database comes from an SQL script run through a connection of its own, the vehicle catalogue
 * is written as a gzip file, and its key goes into a registry file found through an environment
 * variable. Upgrade steps and queries then work on the program's global connection, so a database
 * has to be opened there first. The scripted window keeps its record in a log owned by the test.
 */
#include "UpgradeTestSupport.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Encoding.h"
#include "Sqlclass.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("fixture missing: " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The script is read once per process and reused; if the read throws, the static stays
// uninitialised and the next call tries again.
const std::string& Fixture490() {
  static const std::string script = ReadText(VUMO_FIXTURES_DIR "/schema_4_9_0.sql");
  return script;
}

// hex -> plain of the enciphered test names.
std::vector<std::pair<std::string, std::string>> CatalogNames() {
  std::istringstream in(ReadText(VUMO_FIXTURES_DIR "/database/catalog-names.txt"));
  std::vector<std::pair<std::string, std::string>> names;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    names.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  // SmallVehicleCatalogue indexes names[0] to names[4], so fewer than five would read past the
  // end.
  if (names.size() < 5) throw std::runtime_error("catalog-names.txt holds too few names");
  return names;
}

}  // namespace

void WriteVersion490Database(const std::string& path) {
  TSQL connection;
  // The script has to start from an empty database; removing a path that does not exist is no
  // error.
  fs::remove(path);
  if (!connection.Open(path) || connection.Exec(Fixture490()) < 0)
    throw std::runtime_error("cannot build the 4.9.0 database at " + path);
}

// The connection is closed first because the file beneath it is deleted and rebuilt; the
// configuration is read last, through the new connection.
void UseVersion490Database(TestProgramFolder& folder) {
  folder.CloseConnection();
  WriteVersion490Database(folder.DatabasePath());
  folder.OpenConnection();
  folder.LoadConfiguration();
}

void WriteVehicleCatalogue(const std::string& folder, const std::vector<std::string>& lines) {
  std::string text;
  // Every line gets its CR LF, the last one too, and an empty line becomes a bare CR LF.
  for (const std::string& line : lines) text += Utf8ToCp1252(line) + "\r\n";
  const std::string path = folder + "/VUMO-Vehicledata.gz";
  gzFile file = gzopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
  gzclose(file);
}

std::vector<std::string> SmallVehicleCatalogue() {
  const auto names = CatalogNames();
  // The blank lines and the comment line are part of the test data. In 'LÄ' the umlaut is two
  // bytes here and a single one in the file.
  return {
      "INSERT INTO VehicleManufacturer (KBA2, Manufacturer) VALUES ('0603', '" + names[0].first + "');",
      "",
      "INSERT INTO VehicleManufacturer (KBA2, Manufacturer) VALUES ('0588', '" + names[1].first + "');",
      "   ",
      "INSERT INTO VehicleManufacturer (KBA2, Manufacturer) VALUES ('7100', '" + names[2].first + "');",
      "-- a line like any other",
      "INSERT INTO VehicleMode (KBA1, Mode) VALUES ('M1', '" + names[3].first + "');",
      "INSERT INTO VehicleMode (KBA1, Mode) VALUES ('LÄ', '" + names[4].first + "');",
      "INSERT INTO VehicleType (KBA2, KBA3, Type) VALUES ('0603', 'ABC', '" + names[0].first + "');",
      "INSERT INTO VehicleType (KBA2, KBA3, Type) VALUES ('0588', '123', '" + names[1].first + "');",
  };
}

TestRegistry::TestRegistry(const std::string& folder) {
  setenv("VUMO_REGISTRY_DIR", folder.c_str(), 1);
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // constructor returns.
  std::ofstream(folder + "/registry.ini") << "[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO\\]\n"
                                          << "CatalogKey=" << kCatalogTestKey << "\n";
}

TestRegistry::~TestRegistry() { unsetenv("VUMO_REGISTRY_DIR"); }

bool UpgradeFixtureTo(const qvt::QVVersion& version) {
  std::vector<TUpgradeStepEntry> below;
  // The comparison is strict: a step whose from equals version stays out.
  for (const TUpgradeStepEntry& entry : UpgradeStepTable())
    if (entry.from < version) below.push_back(entry);
  TVUMOUpdater updater(below);
  updater.Run();
  return updater.success && ReloadConfiguration();
}

// Whitespace runs shrink to one blank, and to none beside a bracket or comma: CREATE TABLE "A" ( x
// INT ) becomes CREATE TABLE A(x INT).
std::string NormaliseSql(const std::string& sql) {
  const auto isPunct = [](char c) { return c == '(' || c == ')' || c == ','; };
  std::string out;
  bool blank = false;
  for (char c : sql) {
    if (c == '"' || c == '`') continue;
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    if (blank && !out.empty() && !isPunct(out.back()) && !isPunct(c)) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::vector<std::string> NormalisedSchema(const std::string& schema) {
  TDBRowList rows;
  std::vector<std::string> objects;
  if (!TDBToolkit().Select("SELECT type, name, tbl_name, sql FROM " + schema + ".sqlite_master", rows))
    return objects;
  for (AnsiStringHash& row : rows) {
    if (row["name"] == "VUMOConfiguration_TEMP") continue;
    objects.push_back(row["type"] + "|" + row["name"] + "|" + row["tbl_name"] + "|" +
                      NormaliseSql(row["sql"]));
  }
  // Rows come in no guaranteed order, so sorting lets schemas built along different paths compare
  // equal.
  std::sort(objects.begin(), objects.end());
  return objects;
}

std::string QueryText(const std::string& sql) {
  TDBRowList rows;
  if (!TDBToolkit().Select(sql, rows)) return "<error>";
  // The map is ordered by name; take the column the query names first.
  std::vector<std::string> names;
  // The names belong to the query just run, so no other query may come between.
  if (!DBConnection->GetColumnNames(names) || names.empty()) return "<error>";
  return rows.front()[names.front()];
}

// The log is held by reference and must outlive the window; that way the destroyed count can still
// be read afterwards.
TFakeControlNumberWindow::TFakeControlNumberWindow(TLog& log, std::string initial)
    : log_(log), text_(std::move(initial)) {
  ++log_.created;
}

TFakeControlNumberWindow::~TFakeControlNumberWindow() { ++log_.destroyed; }

bool TFakeControlNumberWindow::ShowModal() {
  log_.shownWith.push_back(text_);
  if (log_.script.empty()) return false;  // closed by its close box
  const TEntry entry = log_.script.front();
  log_.script.pop_front();
  // The typed text stays in the edit even when the entry does not close with OK.
  text_ = entry.typed;
  return entry.ok;
}

void TFakeControlNumberWindow::SetControlNumberText(const std::string& text) {
  log_.putBack.push_back(text);
  text_ = text;
}
