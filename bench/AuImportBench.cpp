// The AU import of 1,000 AWN files from the import folder into a fresh
// database, next to the same import written by hand the best raw way
// (TRawImport: prepared statements, one transaction and the same syncs per
// file). Both run on the same disk with the database's default settings,
// in the temporary folder (TMPDIR chooses the disk: a real one, or tmpfs as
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

// The program's import of the folder's files, the connection and the
// configuration set up as at start.
struct TImportRun {
  std::unique_ptr<TBenchFolder> folder;
  TBenchImportStatus status;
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
  void Run() { stored = import->Run(folder->Import()); }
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
