// The AU import of 1,000 AWN files from the import folder into a fresh
// database, next to a baseline doing the least the same job needs: read each
// file, parse it with TinyXML-2 and insert its rows with raw SQLite in one
// transaction per file, then delete it. Both run on the same disk with the
// database's default settings, in the temporary folder (TMPDIR chooses the
// disk: a real one, or tmpfs as /dev/shm).
#include <sqlite3.h>
#include <tinyxml2.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AwnBenchFiles.h"
#include "BenchSupport.h"
#include "Sqlclass.h"
#include "Tdbtoolkit_old.h"
#include "Tperson.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"
#include "Vumoenvironment.h"
#include "Vumoimportfunctions.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;

// A private program folder with a copy of the factory database and the
// import folder filled with the generated files.
struct TBenchFolder : TBenchProgramFolder {
  TBenchFolder() {
    fs::create_directories(dir + "/ZQTAB");
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/ZQTAB/A%05d.AWN", i);
      std::ofstream(dir + name, std::ios::binary) << AwnFile(i, i);
      // Finished a while ago, as the import wants it.
      fs::last_write_time(dir + name, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    }
    // The lookup indexes a started program has made, for both.
    sqlite3* db = nullptr;
    sqlite3_open(Database().c_str(), &db);
    for (const TLookupIndex& index : LookupIndexes())
      sqlite3_exec(db, CreateIndexStatement(index).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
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

// The program's import of the folder's files, the connection and the
// configuration set up as at start.
struct TImportRun {
  std::unique_ptr<TBenchFolder> folder;
  TNoStatus status;
  void Prepare() {
    folder = std::make_unique<TBenchFolder>();
    setenv("VUMO_APP_DIR", folder->dir.c_str(), 1);
    DBConnection = new TSQL;
    DBConnection->Open(folder->dir + "/DB/VUMO.db");
    LoadConfiguration();
    ConfigInitialized = true;
    SetConfigValue("TABFileDir", folder->dir + "/ZQTAB");
    SetConfigValue("ignoreDuplicatedAUImport", "0");
    SetConfigValue("AlwaysAssignAUBadge", "0");
    TPerson inspector;
    inspector.Lastname = inspector.IdentString = "Meier";
    inspector.InsertRecord();
    inspector.SetDefault();
    DBDirWritable = ImportDirWritable = true;
    status = TNoStatus();
  }
  void Run() {
    const bool closeRequested = false;
    RunAUImport(1, status, closeRequested);
  }
  void Finish() {
    if (status.imported != kFiles) {
      std::fprintf(stderr, "not every file was imported\n");
      std::exit(1);
    }
    delete DBConnection;
    DBConnection = nullptr;
    ConfigMap.clear();
    folder.reset();
  }
};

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

// The same files through the baseline.
struct TBaselineRun {
  std::unique_ptr<TBenchFolder> folder;
  sqlite3* db = nullptr;
  std::vector<std::string> paths;
  void Prepare() {
    folder = std::make_unique<TBenchFolder>();
    sqlite3_open((folder->dir + "/DB/VUMO.db").c_str(), &db);
    paths.clear();
    for (const auto& entry : fs::directory_iterator(folder->dir + "/ZQTAB"))
      paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
  }
  void Run() {
    for (const std::string& path : paths) BaselineFile(db, path);
  }
  void Finish() {
    sqlite3_close(db);
    db = nullptr;
    folder.reset();
  }
};

}  // namespace

int main() {
  TImportRun program;
  TBaselineRun baseline;
  TInterleavedJob programJob{"AU import of 1,000 files", [&] { program.Run(); }, [&] { program.Prepare(); },
                             [&] { program.Finish(); }};
  TInterleavedJob baselineJob{"the TinyXML and raw SQLite baseline", [&] { baseline.Run(); },
                              [&] { baseline.Prepare(); }, [&] { baseline.Finish(); }};
  RunInterleaved({&baselineJob, &programJob}, 3);
  PrintRatio(programJob, baselineJob, 1.2);
  return 0;
}
