/*
 * Checks the configuration, kept as one table row mirrored in the global ConfigMap, and the user
 * settings, which have a table of their own. Configuration writers need a successful load first;
 * after that they change the table and bring the map into line. Reads go to the map and add
 * unknown keys to it as empty entries until the next load. User settings work without that load
 * and are found by their upper-cased name.
 */
#include "Tvumoconfiguration.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"

namespace {

class ConfigurationTest : public ::testing::Test {
 protected:
  // The program version is global and outlives the fixture, so a version set by one test would
  // otherwise change what the next one reads.
  void TearDown() override { ProgramVersion = qvt::QVVersion(); }

  TestProgramFolder folder;
};

TEST_F(ConfigurationTest, WritersRefuseBeforeTheLoad) {
  EXPECT_FALSE(SetConfigValue("BackupDir", "/tmp"));
  EXPECT_FALSE(SaveConfiguration({{"BackupDir", "/tmp"}}));
  EXPECT_EQ(GetConfigValue("DBVersion"), "");  // reading works, and adds the key
  EXPECT_EQ(ConfigMap.count("DBVersion"), 1u);
  ASSERT_TRUE(LoadConfiguration());
  // Both refused writers tried "/tmp"; the load reads the row afresh, so an empty value shows that
  // neither reached the table.
  EXPECT_EQ(GetConfigValue("BackupDir"), "");  // nothing was written
}

TEST_F(ConfigurationTest, LoadReplacesTheMapByTheRow) {
  // Puts a foreign key into the map beforehand. A load that merged instead of replacing would
  // leave 36 entries, not 35.
  GetConfigValue("NoSuchKey");
  ASSERT_TRUE(LoadConfiguration());
  EXPECT_EQ(ConfigMap.size(), 35u);
  EXPECT_EQ(ConfigMap.count("NoSuchKey"), 0u);
  EXPECT_EQ(GetConfigValue("DBVersion"), "5.8.0.0");
  EXPECT_EQ(GetConfigValue("AUImport"), "1");
}

TEST_F(ConfigurationTest, UnknownAndMiscasedKeysAreAddedEmpty) {
  folder.LoadConfiguration();
  EXPECT_EQ(GetConfigValue("NoSuchKey"), "");
  EXPECT_EQ(ConfigMap.count("NoSuchKey"), 1u);
  // Keys are case-sensitive: the lower-case spelling gets its own empty entry and does not touch
  // "DBVersion".
  EXPECT_EQ(GetConfigValue("dbversion"), "");
  EXPECT_EQ(ConfigMap.count("dbversion"), 1u);
  EXPECT_EQ(GetConfigValue("DBVersion"), "5.8.0.0");
  ASSERT_TRUE(ReloadConfiguration());
  EXPECT_EQ(ConfigMap.count("NoSuchKey"), 0u);
}

TEST_F(ConfigurationTest, FailedLoadKeepsTheMap) {
  folder.LoadConfiguration();
  // Without the row the load has nothing to read and fails, and the values loaded before must
  // survive.
  ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM VUMOConfiguration"));
  EXPECT_FALSE(LoadConfiguration());
  EXPECT_EQ(GetConfigValue("DBVersion"), "5.8.0.0");
}

TEST_F(ConfigurationTest, SetConfigValueWritesTableAndMap) {
  folder.LoadConfiguration();
  const std::string folderPath = "/srv/Prüfung \"AU\"/Backups";
  ASSERT_TRUE(SetConfigValue("BackupDir", folderPath));
  // This read is answered by the map, the one after the reload by the table, so both copies are
  // checked.
  EXPECT_EQ(GetConfigValue("BackupDir"), folderPath);
  ASSERT_TRUE(ReloadConfiguration());
  EXPECT_EQ(GetConfigValue("BackupDir"), folderPath);

  // The map is changed only if the table accepted the value, so a rejected column leaves no entry.
  EXPECT_FALSE(SetConfigValue("NoSuchColumn", "1"));
  EXPECT_EQ(ConfigMap.count("NoSuchColumn"), 0u);
  // Spliced in as a column name, this key would set two columns at once; it has to be refused as a
  // whole.
  EXPECT_FALSE(SetConfigValue("AutoBackup = 0, BackupDir", "x"));
}

TEST_F(ConfigurationTest, SaveConfigurationWritesAllKeysAndReloads) {
  folder.LoadConfiguration();
  EXPECT_FALSE(SaveConfiguration({}));
  AnsiStringHash same = {{"AutoBackup", GetConfigValue("AutoBackup")}};
  EXPECT_TRUE(SaveConfiguration(same));  // unchanged values count as changed

  // Written straight into the map, past the writers, to show that a save ends with a full reload.
  ConfigMap["Stray"] = "x";
  ASSERT_TRUE(SaveConfiguration({{"TABFileDir", "C:\\ZQ\"TAB\""}, {"AutoBackupInterval", "3"}}));
  EXPECT_EQ(GetConfigValue("TABFileDir"), "C:\\ZQ\"TAB\"");
  EXPECT_EQ(GetConfigValue("AutoBackupInterval"), "3");
  EXPECT_EQ(ConfigMap.count("Stray"), 0u);  // reloaded as a whole

  // One unknown column fails the whole save, so the valid AutoBackup beside it is not written
  // either.
  EXPECT_FALSE(SaveConfiguration({{"AutoBackup", "0"}, {"NoSuchColumn", "1"}}));
  EXPECT_EQ(GetConfigValue("AutoBackup"), same["AutoBackup"]);
}

TEST_F(ConfigurationTest, ProgramVersionParts) {
  struct Case {
    int part;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {0, "0.0.0", "5.8.38"}, {5, "0.0.0", "5.8.38"}, {-1, "0.0.0", "5.8.38"}, {1, "0", "5"},
      {2, "0", "8"},          {3, "0", "38"},         {4, "0", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetProgramVersion(c.part), c.before) << c.part;
  ProgramVersion = qvt::QVVersion(5, 8, 38, 0);
  for (const auto& c : cases) EXPECT_EQ(GetProgramVersion(c.part), c.after) << c.part;
}

TEST_F(ConfigurationTest, DatabasePathsBelowTheProgramFolder) {
  EXPECT_EQ(GetDatabasePath(), folder.Dir() + "/DB/VUMO.db");
  EXPECT_EQ(GetFactoryDatabasePath(), folder.Dir() + "/DB/VUMO-Factory.db");
}

class UserSettingsTest : public ::testing::Test {
 protected:
  // Passes the name on as given, without upper-casing, so callers must use the stored spelling.
  // Counting rows reveals duplicates that a read of the value would hide.
  int RowsFor(const std::string& setting) {
    TDBRowList rows;
    TDBToolkit().Select("SELECT * FROM VUMOUserSettings WHERE setting = ?", rows, {setting});
    return static_cast<int>(rows.size());
  }

  TestProgramFolder folder;
};

TEST_F(UserSettingsTest, ReadsUnderTheUpperCasedKey) {
  EXPECT_EQ(GetUserSetting("search_fields_audataform_sgau"), "48");
  EXPECT_EQ(GetUserSetting("SEARCH_FIELDS_GAPDATAFORM_SGGAP"), "24");
  EXPECT_EQ(GetUserSetting(""), "");
  EXPECT_EQ(GetUserSetting("NO_SUCH_SETTING"), "");
  // Unlike a configuration read, asking for an unknown setting leaves no entry behind.
  EXPECT_EQ(RowsFor("NO_SUCH_SETTING"), 0);
}

TEST_F(UserSettingsTest, UpdateOrInsert) {
  ASSERT_TRUE(SetUserSetting("new_setting", "1"));
  EXPECT_EQ(RowsFor("NEW_SETTING"), 1);
  // A different spelling leads to the same upper-cased key, so this updates the row and the count
  // stays 1.
  ASSERT_TRUE(SetUserSetting("New_Setting", "2"));
  EXPECT_EQ(RowsFor("NEW_SETTING"), 1);
  EXPECT_EQ(GetUserSetting("NEW_SETTING"), "2");

  // A NULL value reads as empty, just like a missing setting. Choosing between update and insert
  // by the value would add a second row here.
  ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO VUMOUserSettings VALUES ('EMPTY', NULL)"));
  EXPECT_TRUE(SetUserSetting("EMPTY", "Wert mit \"Anführungszeichen\""));
  EXPECT_EQ(RowsFor("EMPTY"), 1);
  EXPECT_EQ(GetUserSetting("empty"), "Wert mit \"Anführungszeichen\"");
  EXPECT_FALSE(SetUserSetting("", "x"));
}

}  // namespace
