// The AU import of 1,000 AWN files from the import folder into a fresh
// database, next to the same import written by hand the best raw way
// (TRawImport: prepared statements, one transaction and the same syncs per
// file). Both run on the same disk with the database's default settings,
// in the temporary folder (TMPDIR chooses the disk: a real one, or tmpfs as
// /dev/shm).
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AwnBenchFiles.h"
#include "BenchSupport.h"
#include "Sqlclass.h"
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

// The same files through the import written by hand, with the same
// inspector.
struct TBaselineRun {
  std::unique_ptr<TBenchFolder> folder;
  std::unique_ptr<TRawImport> import;
  int stored = 0;
  void Prepare() {
    folder = std::make_unique<TBenchFolder>();
    sqlite3* db = nullptr;
    CheckSqlite(sqlite3_open(folder->Database().c_str(), &db), db, "open");
    CheckSqlite(sqlite3_exec(db,
                             "INSERT INTO Persons (Surname, Lastname, IdentString, AUResponsiblePerson, "
                             "IsDefault, Deleted) VALUES ('', 'Meier', 'Meier', 1, 1, 0)",
                             nullptr, nullptr, nullptr),
                db, "inspector");
    sqlite3_close(db);
    import = std::make_unique<TRawImport>(folder->Database());
  }
  void Run() { stored = import->Run(folder->dir + "/ZQTAB"); }
  void Finish() {
    if (stored != kFiles) {
      std::fprintf(stderr, "the baseline stored %d of %d files\n", stored, kFiles);
      std::exit(1);
    }
    import.reset();
    folder.reset();
  }
};

}  // namespace

int main() {
  TImportRun program;
  TBaselineRun baseline;
  TInterleavedJob programJob{"AU import of 1,000 files", [&] { program.Run(); }, [&] { program.Prepare(); },
                             [&] { program.Finish(); }};
  TInterleavedJob baselineJob{"the import written by hand", [&] { baseline.Run(); },
                              [&] { baseline.Prepare(); }, [&] { baseline.Finish(); }};
  RunInterleaved({&baselineJob, &programJob}, 3);
  PrintRatio(programJob, baselineJob, 1.2);
  return 0;
}
