#pragma once
// What the import benchmarks share: the AWN files of a run in an import
// folder, and the program's import set up as at a start with its status
// lines counted.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "AwnBenchFiles.h"
#include "BenchSupport.h"
#include "Tperson.h"
#include "Tvumoconfiguration.h"
#include "Vumoenvironment.h"
#include "Vumoimportfunctions.h"

// count files into folder, prefix and a five-digit number each, finished a
// minute ago as the import wants them; file i is of vehicle vehicleOf(i).
inline void WriteAwnFiles(
    const std::string& folder, int count, const char* prefix = "A",
    const std::function<int(int)>& vehicleOf = [](int i) { return i; }) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/%s%05d.AWN", prefix, i);
    std::ofstream(folder + name, std::ios::binary) << AwnFile(i, vehicleOf(i));
    fs::last_write_time(folder + name, fs::file_time_type::clock::now() - std::chrono::minutes(1));
  }
}

// A private program folder whose import folder holds files AWN files
// (WriteAwnFiles, each of its own vehicle).
struct TImportBenchFolder : TBenchProgramFolder {
  explicit TImportBenchFolder(int files) { WriteAwnFiles(Import(), files); }
  std::string Import() const { return dir + "/ZQTAB"; }
};

// The import's status lines: the files imported and the duplicates told
// counted, any other line written to stderr.
class TBenchImportStatus : public IImportStatus {
 public:
  void SetProgressText(const std::string&) override {}
  std::string GetNoteText() const override { return note; }
  void SetNoteText(const std::string& text) override { note = text; }
  void AddStatusLine(const std::string& text, std::unique_ptr<TMemStatusInfoBlock> info) override {
    if (info)
      ++imported;
    else if (text.find("Das Duplikat wird nicht Importiert.") != std::string::npos)
      ++duplicates;
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::string note;
  int imported = 0;
  int duplicates = 0;
};

// The program on database as a start leaves it (OpenBenchProgram), its
// import reading importFolder; a duplicate told, no AU badge assigned
// unasked, the folders writable.
inline void OpenImportProgram(const std::string& appDir, const std::string& database,
                              const std::string& importFolder) {
  OpenBenchProgram(appDir, database);
  SetConfigValue("TABFileDir", importFolder);
  SetConfigValue("ignoreDuplicatedAUImport", "0");
  SetConfigValue("AlwaysAssignAUBadge", "0");
  DBDirWritable = ImportDirWritable = true;
}

// The inspector the files name, stored as the default one.
inline void AddDefaultInspector() {
  TPerson inspector;
  inspector.Lastname = inspector.IdentString = "Meier";
  inspector.InsertRecord();
  inspector.SetDefault();
}

// The automatic import of the import folder's files, never asked to stop.
inline void RunBenchImport(TBenchImportStatus& status) {
  const bool closeRequested = false;
  RunAUImport(1, status, closeRequested);
}
