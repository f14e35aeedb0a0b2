// The AU import of 1,000 AWN files from the import folder into a fresh
// database, next to a baseline doing the least the same job needs: read each
// file, parse it with TinyXML-2 and insert its rows with raw SQLite in one
// transaction per file, then delete it. Both run on the same disk with the
// database's default settings, in the temporary folder (TMPDIR chooses the
// disk: a real one, or tmpfs as /dev/shm).
#include <sqlite3.h>
#include <tinyxml2.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Sqlclass.h"
#include "Tdbtoolkit_old.h"
#include "Tperson.h"
#include "Tvumoconfiguration.h"
#include "Vumoenvironment.h"
#include "Vumoimportfunctions.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;

// One file of a rotating kind: Otto with and without OBD, Diesel, motorcycle.
std::string AwnFile(int i) {
  static const char* methods[] = {"GAS_CL_CATALYST", "GAS_OBD_CATALYST", "SMOKE_OBD", "GAS_BIKE_CL_CATALYST"};
  char plate[32], vin[32], date[16];
  std::snprintf(plate, sizeof plate, "B-QA %d", 1000 + i);
  std::snprintf(vin, sizeof vin, "WVWZZZ1JZXW%06d", i);
  std::snprintf(date, sizeof date, "%02d.%02d.%d", 1 + i % 28, 1 + i % 12, 2010 + i % 12);
  const std::string method = methods[i % 4];
  return std::string(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)") + "\r\n" +
         "<RESULTS><RESULTSHEADER><VEHICLE><IDENT><REGISTRATION>" + plate +
         "</REGISTRATION><KEY2>0603</KEY2><KEY3>123</KEY3><VIN SOURCE=\"OBD\">" + vin +
         "</VIN><EMISSIONCODE>0456</EMISSIONCODE></IDENT><DATA><REGISTRATION_DATE>01.06.2005"
         "</REGISTRATION_DATE><TOTAL_WEIGHT_MAX>1800</TOTAL_WEIGHT_MAX></DATA></VEHICLE>"
         "</RESULTSHEADER><RESULT GL=\"5\" METHOD=\"" +
         method + "\"><HEADER><END_TEST>" + date +
         " 10:00:00</END_TEST><RESPONSIBLE_OPERATOR><NAME>Meier</NAME></RESPONSIBLE_OPERATOR>"
         "</HEADER>"
         "<SECTION OBJECT=\"VISUAL_INSPECTION\"><MEAS OBJECT=\"VISUAL_INSPECTION\"><VALUE "
         "RESULT=\"1\"/></MEAS></SECTION>"
         "<SECTION OBJECT=\"CONDITIONING\"><MEAS OBJECT=\"IGN_POINT\"><VALUE RESULT=\"1\">8"
         "</VALUE></MEAS><MEAS OBJECT=\"IDLE_SPEED\"><VALUE RESULT=\"1\">820</VALUE></MEAS>"
         "</SECTION><SECTION OBJECT=\"NATURAL_IDLE\"><MEAS OBJECT=\"SPEED\"><VALUE RESULT=\"1\">"
         "830</VALUE></MEAS><MEAS OBJECT=\"CO\"><VALUE RESULT=\"1\">0.02</VALUE></MEAS></SECTION>"
         "<SECTION OBJECT=\"OBD_CTRL\"><STEP OBJECT=\"TROUBLE_CODES\"><MEAS OBJECT=\"COUNT\">"
         "<VALUE RESULT=\"1\">0</VALUE></MEAS></STEP><STEP OBJECT=\"READINESS\"><SUMMARY><MEAS "
         "OBJECT=\"READINESS\"><VALUE RESULT=\"1\"/></MEAS></SUMMARY></STEP><SUMMARY><MEAS "
         "OBJECT=\"OBD_CTRL\"><VALUE RESULT=\"1\"/></MEAS></SUMMARY></SECTION>"
         "<SUMMARY><MEAS OBJECT=\"" +
         method +
         "\"><VALUE RESULT=\"1\"/></MEAS><MEAS "
         "OBJECT=\"PERMISSION\"><VALUE RESULT=\"1\"/></MEAS><MEAS OBJECT=\"NOTES\"><VALUE>"
         "Pr\xFC"
         "fung ohne Beanstandung</VALUE></MEAS></SUMMARY></RESULT></RESULTS>\r\n";
}

// A private program folder with a copy of the factory database and the
// import folder filled with the generated files.
struct TBenchFolder : TBenchProgramFolder {
  TBenchFolder() {
    fs::create_directories(dir + "/ZQTAB");
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/ZQTAB/A%05d.AWN", i);
      std::ofstream(dir + name, std::ios::binary) << AwnFile(i);
      // Finished a while ago, as the import wants it.
      fs::last_write_time(dir + name, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    }
  }
};

class TNoStatus : public IImportStatus {
 public:
  void SetProgressText(const std::string&) override {}
  std::string GetNoteText() const override { return note; }
  void SetNoteText(const std::string& text) override { note = text; }
  void AddStatusLine(const std::string& text, std::unique_ptr<TMemStatusInfoBlock> info) override {
    ++lines;
    if (info)
      ++imported;
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::string note;
  int lines = 0;
  int imported = 0;
};

double gImportSeconds = 0;
double gBaselineSeconds = 0;
int gImportRuns = 0;
int gBaselineRuns = 0;

void BM_AuImportRun(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TBenchFolder folder;
    setenv("VUMO_APP_DIR", folder.dir.c_str(), 1);
    DBConnection = new TSQL;
    DBConnection->Open(folder.dir + "/DB/VUMO.db");
    LoadConfiguration();
    ConfigInitialized = true;
    SetConfigValue("TABFileDir", folder.dir + "/ZQTAB");
    SetConfigValue("ignoreDuplicatedAUImport", "0");
    SetConfigValue("AlwaysAssignAUBadge", "0");
    TPerson inspector;
    inspector.Lastname = inspector.IdentString = "Meier";
    inspector.InsertRecord();
    inspector.SetDefault();
    DBDirWritable = ImportDirWritable = true;
    TNoStatus status;
    const bool closeRequested = false;
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    RunAUImport(1, status, closeRequested);
    gImportSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++gImportRuns;

    state.PauseTiming();
    if (status.imported != kFiles) state.SkipWithError("not every file was imported");
    delete DBConnection;
    DBConnection = nullptr;
    ConfigMap.clear();
    state.ResumeTiming();
  }
  state.counters["files_per_s"] =
      benchmark::Counter(static_cast<double>(kFiles) * state.iterations(), benchmark::Counter::kIsRate);
}

std::string Text(const tinyxml2::XMLElement* e) { return e && e->GetText() ? e->GetText() : ""; }

// Parse and insert what the import stores: vehicle, VIN, AU, the badge issue
// and the protocol, bound values, one transaction per file.
void BaselineFile(sqlite3* db, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  doc.Parse(bytes.data(), bytes.size());
  const tinyxml2::XMLElement* root = doc.RootElement();
  const tinyxml2::XMLElement* ident =
      root->FirstChildElement("RESULTSHEADER")->FirstChildElement("VEHICLE")->FirstChildElement("IDENT");
  const tinyxml2::XMLElement* result = root->FirstChildElement("RESULT");
  const std::string date = Text(result->FirstChildElement("HEADER")->FirstChildElement("END_TEST"));
  const std::string auDate = date.substr(6, 4) + "-" + date.substr(3, 2) + "-" + date.substr(0, 2);
  const std::string notes =
      Text(result->FirstChildElement("SUMMARY")->LastChildElement("MEAS")->FirstChildElement("VALUE"));

  std::vector<unsigned char> packed(bytes.size() + 128);
  uLongf packedSize = packed.size();
  compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), -1);

  auto exec = [db](const char* sql, std::initializer_list<std::string> texts) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    int i = 1;
    for (const std::string& t : texts) sqlite3_bind_text(stmt, i++, t.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return sqlite3_last_insert_rowid(db);
  };
  exec("BEGIN", {});
  const auto vehicle = exec(
      "INSERT INTO Vehicle (LicensePlate, KBA2, KBA3, VehicleGroupID, EmissionCode) "
      "VALUES (?, ?, ?, 3, ?)",
      {Text(ident->FirstChildElement("REGISTRATION")), Text(ident->FirstChildElement("KEY2")),
       Text(ident->FirstChildElement("KEY3")), Text(ident->FirstChildElement("EMISSIONCODE"))});
  exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 2)",
       {std::to_string(vehicle), Text(ident->FirstChildElement("VIN"))});
  const auto au = exec(
      "INSERT INTO AUs (VehicleID, Comment, InspectorID, AUDate, AUResult, PlateAssigned, "
      "Guideline) VALUES (?, ?, 1, ?, 1, 1, 5)",
      {std::to_string(vehicle), notes, auDate});
  const auto movement = exec(
      "INSERT INTO BadgesInventory (BadgeTypeID, Count, BadgeDate, BadgeReasonID, Deleted) "
      "VALUES (2, -1, ?, 7, 0)",
      {auDate});
  exec("INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (?, ?, ?)",
       {std::to_string(movement), std::to_string(au), auDate.substr(0, 4)});
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO Protocols (id_AU, filename, importSuccess, compressed, data) "
                     "VALUES (?, ?, 1, 1, ?)",
                     -1, &stmt, nullptr);
  sqlite3_bind_int64(stmt, 1, au);
  const std::string name = fs::path(path).filename().string();
  sqlite3_bind_text(stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_blob(stmt, 3, packed.data(), static_cast<int>(packedSize), SQLITE_STATIC);
  sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  exec("COMMIT", {});
  std::remove(path.c_str());
}

void BM_Baseline_TinyXmlRawSqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TBenchFolder folder;
    sqlite3* db = nullptr;
    sqlite3_open((folder.dir + "/DB/VUMO.db").c_str(), &db);
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(folder.dir + "/ZQTAB"))
      paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : paths) BaselineFile(db, path);
    gBaselineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++gBaselineRuns;

    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.counters["files_per_s"] =
      benchmark::Counter(static_cast<double>(kFiles) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Baseline_TinyXmlRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_AuImportRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gImportRuns > 0 && gBaselineRuns > 0) {
    const double import = gImportSeconds / gImportRuns;
    const double baseline = gBaselineSeconds / gBaselineRuns;
    std::printf(
        "AU import %.0f files/s, baseline %.0f files/s, import takes %.2f times the "
        "baseline's time (goal: at most 1.5)\n",
        kFiles / import, kFiles / baseline, import / baseline);
  }
  return 0;
}
