/*
 * Lets a test drop files into an import folder, run the AU import on them and look at what came
 * out. A test stores the inspectors and drops its files first, then calls Run, and afterwards
 * reads the recorded status, the two folders and the database. Date format, clock and write flags
 * are global state, set in the constructor and put back in the destructor.
 */
#pragma once
// A program folder with a fresh database, two inspectors (Schulz the
// default), an import folder ZQTAB named in the configuration and a status
// that records what the import run shows.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DateTime.h"
#include "DbTestSupport.h"
#include "FormatSettings.h"
#include "Tdbtoolkit_old.h"
#include "Tperson.h"
#include "Tvumoconfiguration.h"
#include "Vumoenvironment.h"
#include "Vumoimportfunctions.h"

// Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string,
// just like an empty file.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TRecordedLine {
  std::string text;
  // Tells a line without an info block from one whose kind and value are 0.
  bool hasInfo = false;
  int32_t kind = 0;
  int32_t value = 0;
};

class TRecordingStatus : public IImportStatus {
 public:
  void SetProgressText(const std::string& text) override {
    progress = text;
    progressHistory.push_back(text);
  }
  std::string GetNoteText() const override { return note; }
  void SetNoteText(const std::string& text) override { note = text; }
  // The info block is owned by this call and gone when it returns, so its values are copied out.
  void AddStatusLine(const std::string& text, std::unique_ptr<TMemStatusInfoBlock> info) override {
    TRecordedLine line{text};
    if (info) {
      line.hasInfo = true;
      line.kind = info->Kind;
      line.value = info->Value;
    }
    lines.push_back(line);
  }

  std::string progress;
  std::vector<std::string> progressHistory;
  std::string note;
  std::vector<TRecordedLine> lines;
};

class AuImportTest : public ::testing::Test {
 protected:
  AuImportTest() {
    // the program's date settings, as the main window sets them
    FormatSettings.DateSeparator = '-';
    FormatSettings.ShortDateFormat = "yyyy/mm/dd";
    folder.LoadConfiguration();
    importDir = folder.Dir() + "/ZQTAB";
    SetConfigValue("TABFileDir", importDir);
    SetConfigValue("ignoreDuplicatedAUImport", "0");
    SetConfigValue("EnableGlueBadge", "0");
    SetConfigValue("AlwaysAssignAUBadge", "0");
    SetConfigValue("AUImport", "1");
    DBDirWritable = true;
    ImportDirWritable = true;
    // Noon-free fixed time: 0.4 of a day is 09:36 on 15 June 2024, so results do not depend on the
    // day of the run.
    SetClock([] { return EncodeDate(2024, 6, 15) + 0.4; });
  }
  ~AuImportTest() override {
    SetClock({});
    FormatSettings = TFormatSettings();
    DBDirWritable = false;
    ImportDirWritable = false;
  }

  // Uses EXPECT because ASSERT cannot stand in a function that returns a value. The ID is read
  // after the insert.
  int32_t StorePerson(const std::string& ident, bool isDefault) {
    TPerson p;
    p.Lastname = ident;
    p.IdentString = ident;
    EXPECT_TRUE(p.InsertRecord());
    if (isDefault) {
      EXPECT_TRUE(p.SetDefault());
    }
    return p.ID;
  }
  void StoreInspectors() {
    meierId = StorePerson("Meier", false);
    schulzId = StorePerson("Schulz", true);
  }

  static std::string Fixture(const std::string& name) {
    std::string path = VUMO_FIXTURES_DIR;
    path += "/awn/";
    path += name;
    return path;
  }
  // Copies a fixture into the import folder, under another name if given.
  // Dropped files look finished: written a minute ago.
  void Drop(const std::string& fixture, const std::string& as = "") {
    const std::string path = importDir + "/" + (as.empty() ? fixture : as);
    std::filesystem::copy_file(Fixture(fixture), path, std::filesystem::copy_options::overwrite_existing);
    Age(path);
  }
  void DropText(const std::string& name, const std::string& bytes) {
    const std::string path = importDir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failure leaves only this helper; the calling test carries on.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    Age(path);
  }
  static void Age(const std::string& path, std::chrono::seconds age = std::chrono::minutes(1)) {
    // Counts back from the real file clock, not from the fixed program clock set in the
    // constructor.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
  }
  bool InImport(const std::string& name) const { return std::filesystem::exists(importDir + "/" + name); }
  bool InFailed(const std::string& name) const {
    return std::filesystem::exists(importDir + "/FAILED/" + name);
  }
  // The status is not cleared between runs, so a second run appends its lines to those of the
  // first.
  void Run(int32_t mode = 1) { RunAUImport(mode, status, closeRequested); }

  int Count(const std::string& sql, const TSQLParams& params = {}) {
    TDBRowList rows;
    // No COUNT(*) can be -1, so a failed query does not pass for an empty table. The query should
    // select one column, since only the first value is read.
    if (!db.Select(sql, rows, params)) return -1;
    return std::stoi(rows[0].begin()->second);
  }
  AnsiStringHash Row(const std::string& sql, const TSQLParams& params = {}) {
    TDBRowList rows;
    if (!db.Select(sql, rows, params)) return {};
    return rows[0];
  }

  // Declared before db, so the folder is created first and removed after the toolkit is gone.
  TestProgramFolder folder;
  TDBToolkit db;
  std::string importDir;
  TRecordingStatus status;
  bool closeRequested = false;
  int32_t meierId = 0;
  int32_t schulzId = 0;
};
