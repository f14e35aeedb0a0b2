#pragma once
// The installed program folder of an end-to-end run and the settings of a
// quiet start: what every run of the real program lays out first.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"
#include "shell/ReminderTestSupport.h"

// The private run folder below dir (the program folder's own folders come
// laid out as the build makes them).
inline void LayOutProgramFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  fs::create_directories(dir + "/run");
  fs::permissions(dir + "/run", fs::perms::owner_all, fs::perm_options::replace);
}

// With the configuration loaded: no reminder, no automatic backup, the
// import and backup folders those of dir, and the lookup indexes made, so
// that no start job disables the main window while a test types into it.
inline void ConfigureQuietStart(const std::string& dir) {
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
  SwitchRemindersOff();
  ASSERT_TRUE(SetConfigValue("TABFileDir", dir + "/ZQTAB"));
  ASSERT_TRUE(SetConfigValue("BackupDir", dir + "/Backups"));
  ASSERT_TRUE(SetConfigValue("AutoBackup", "0"));
}

// A folder as an installed workshop has it: laid out with its FAILED folder,
// a default inspector and a quiet start; the connection is closed afterwards
// for the program to open.
inline void InstallWorkshop(TestProgramFolder& folder) {
  const std::string dir = folder.Dir();
  LayOutProgramFolder(dir);
  TDBToolkit().Exec(
      "INSERT INTO Persons (Surname, Lastname, AUResponsiblePerson, IsDefault, Deleted) "
      "VALUES ('Anna', 'Alt', 1, 1, 0)");
  folder.LoadConfiguration();
  ConfigureQuietStart(dir);
  folder.CloseConnection();
}

// The rows of sql once done says they are there, read while the program
// runs; what it gave last when the deadline passes.
inline TDBRowList WaitForRows(TestProgramFolder& folder, const std::string& sql,
                              const std::function<bool(const TDBRowList&)>& done,
                              std::chrono::seconds deadline) {
  TDBRowList rows;
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    folder.OpenConnection();
    TDBToolkit().Select(sql, rows);
    folder.CloseConnection();
    if (done(rows)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return rows;
}
