// The AU import of 1,000 AWN files from the import folder into a fresh
// database, next to the same import written by hand the best raw way
// (TRawImport: prepared statements, one transaction and the same syncs per
// file, each commit durable when it returns). Both run on the same disk, in
// the temporary folder (TMPDIR chooses the disk: a real one, or tmpfs as
// /dev/shm).
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "AwnBenchFiles.h"
#include "BenchSupport.h"
#include "ImportBenchSupport.h"

namespace {

constexpr int kFiles = 1000;

// A private program folder with a copy of the factory database and the
// import folder filled with the generated files, and the lookup indexes a
// started program has made, for both.
struct TBenchFolder : TImportBenchFolder {
  TBenchFolder() : TImportBenchFolder(kFiles) { CreateBenchLookupIndexes(Database()); }
};

// What an import stored, row by row, in the order stored: the same for the
// program and the baseline, or the two are not compared.
std::string StoredRows(const std::string& database) {
  static const char* const queries[] = {
      "SELECT LicensePlate, KBA2, KBA3, VehicleGroupID, InitialRegistration, EmissionCode, "
      "HasNoEmissionCode, "
      "HasNoRegistration FROM Vehicle ORDER BY ID",
      "SELECT id_vehicle, vin, type FROM VINs ORDER BY id",
      "SELECT VehicleID, Comment, InspectorID, AUDate, AUResult, PlateAssigned, PlateUntil, AUResultBitMask, "
      "MeasurementID, Deleted, IncompleteMask, Guideline, UsingErsatzverfahren, IncompleteSurvey FROM AUs "
      "ORDER BY ID",
      "SELECT BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, Deleted FROM BadgesInventory ORDER BY "
      "ID",
      "SELECT BIID, AUID, BadgeYear FROM AUBadge ORDER BY ID",
      "SELECT id_AU, filename, importSuccess, compressed FROM Protocols ORDER BY id",
  };
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(database.c_str(), &db), db, "open");
  std::string rows;
  for (const char* query : queries) {
    sqlite3_stmt* statement = nullptr;
    CheckSqlite(sqlite3_prepare_v2(db, query, -1, &statement, nullptr), db, query);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        rows += text ? reinterpret_cast<const char*>(text) : "NULL";
        rows += '|';
      }
      rows += '\n';
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

// The program's import of the folder's files, the connection and the
// configuration set up as at start.
struct TImportRun {
  std::unique_ptr<TBenchFolder> folder;
  TBenchImportStatus status;
  std::string stored;
  void Prepare() {
    folder = std::make_unique<TBenchFolder>();
    OpenImportProgram(folder->dir, folder->Database(), folder->Import());
    AddDefaultInspector();
    status = TBenchImportStatus();
  }
  void Run() { RunBenchImport(status); }
  void Finish() {
    if (status.imported != kFiles) {
      std::fprintf(stderr, "not every file was imported\n");
      std::exit(1);
    }
    CloseBenchProgram();
    stored = StoredRows(folder->Database());
    folder.reset();
  }
};

// The same files through the import written by hand, with the same
// inspector.
struct TBaselineRun {
  std::unique_ptr<TBenchFolder> folder;
  std::unique_ptr<TRawImport> import;
  int files = 0;
  std::string stored;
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
  void Run() { files = import->Run(folder->Import()); }
  void Finish() {
    if (files != kFiles) {
      std::fprintf(stderr, "the baseline stored %d of %d files\n", files, kFiles);
      std::exit(1);
    }
    import.reset();
    stored = StoredRows(folder->Database());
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
  if (program.stored != baseline.stored) {
    size_t at = 0;
    while (at < program.stored.size() && program.stored[at] == baseline.stored[at]) ++at;
    at = program.stored.rfind('\n', at) + 1;
    std::fprintf(stderr, "the program and the import written by hand stored different rows:\n%s\n%s\n",
                 program.stored.substr(at, program.stored.find('\n', at) - at).c_str(),
                 baseline.stored.substr(at, baseline.stored.find('\n', at) - at).c_str());
    return 1;
  }
  PrintRatio(programJob, baselineJob, 1.2);
  return 0;
}
