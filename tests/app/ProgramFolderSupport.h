#pragma once
// The installed program folder of an end-to-end run and the settings of a
// quiet start: what every run of the real program lays out first.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Tvumoconfiguration.h"
#include "shell/ReminderTestSupport.h"

// The import folder, the backup folder and the private run folder below dir.
inline void LayOutProgramFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  for (const char* sub : {"/ZQTAB", "/Backups", "/run"}) fs::create_directories(dir + sub);
  fs::permissions(dir + "/run", fs::perms::owner_all, fs::perm_options::replace);
}

// With the configuration loaded: no reminder, no automatic backup, the
// import and backup folders those of dir.
inline void ConfigureQuietStart(const std::string& dir) {
  SwitchRemindersOff();
  ASSERT_TRUE(SetConfigValue("TABFileDir", dir + "/ZQTAB"));
  ASSERT_TRUE(SetConfigValue("BackupDir", dir + "/Backups"));
  ASSERT_TRUE(SetConfigValue("AutoBackup", "0"));
}
