/*
 * Answers configuration reads from a map in memory, while user settings are queried from their
 * table on each call. Configuration writes go to the database first, and the map follows only once
 * the statement has succeeded. Both configuration writers need ConfigInitialized, which nothing
 * here sets; loading does not check it, so it can run before.
 */
#include "Tvumoconfiguration.h"

#include "AppPaths.h"
#include "Strings.h"

AnsiStringHash ConfigMap;
bool ConfigInitialized = false;
qvt::QVVersion ProgramVersion;

namespace {

const char* const kConfigurationTable = "VUMOConfiguration";
const char* const kUserSettingsTable = "VUMOUserSettings";

// Keys become column names in the statement text, so only plain identifiers pass.
bool IsColumnName(const std::string& key) {
  // "Plate_2" passes, "2Plate" and the empty key do not.
  if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
  for (unsigned char c : key) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string GetConfigValue(const std::string& key) { return ConfigMap[key]; }

bool SetConfigValue(const std::string& key, const std::string& value) {
  if (!ConfigInitialized || !IsColumnName(key)) return false;
  // No WHERE is needed, as the table holds one row. The value is bound; only the checked key
  // enters the text.
  if (!TDBToolkit().Exec(std::string("UPDATE ") + kConfigurationTable + " SET " + key + " = ?", {value}))
    return false;
  ConfigMap[key] = value;
  return true;
}

bool SaveConfiguration(AnsiStringHash configuration) {
  if (!ConfigInitialized || configuration.empty()) return false;
  std::string set;
  TSQLParams params;
  // Keys A and B give "A=?, B=?", with the parameters in the same order. One bad key refuses the
  // whole set before anything is written.
  for (const auto& [key, value] : configuration) {
    if (!IsColumnName(key)) return false;
    if (!set.empty()) set += ", ";
    set += key + "=?";
    params.emplace_back(value);
  }
  if (!TDBToolkit().Exec(std::string("UPDATE ") + kConfigurationTable + " SET " + set, params)) return false;
  // An UPDATE of a table without rows succeeds too, so the count of changed rows decides.
  if (DBConnection->Changes() == 0) return false;
  ReloadConfiguration();
  return true;
}

bool LoadConfiguration() {
  TDBRowList rows;
  if (!TDBToolkit().Select(std::string("SELECT * FROM ") + kConfigurationTable, rows)) return false;
  // The map is replaced whole, so keys that GetConfigValue added for missing columns go as well.
  ConfigMap = std::move(rows.front());
  return true;
}

bool ReloadConfiguration() { return LoadConfiguration(); }

std::string GetProgramVersion(int part) {
  switch (part) {
    case 1:
      return std::to_string(ProgramVersion.Major());
    case 2:
      return std::to_string(ProgramVersion.Minor());
    case 3:
      return std::to_string(ProgramVersion.Release());
    case 4:
      return std::to_string(ProgramVersion.Build());
    default:
      return ProgramVersion.ToString(3).StdStr();
  }
}

std::string GetDatabasePath() { return JoinPath(GetAppDir(), "\\DB\\VUMO.db"); }

std::string GetFactoryDatabasePath() { return JoinPath(GetAppDir(), "\\DB\\VUMO-Factory.db"); }

std::string GetUserSetting(const std::string& key) {
  if (key.empty()) return "";
  TDBRowList rows;
  if (!TDBToolkit().Select(std::string("SELECT value FROM ") + kUserSettingsTable + " WHERE setting = ?",
                           rows, {AnsiUpperCase(key)}))
    return "";
  return rows.front()["value"];
}

bool SetUserSetting(const std::string& key, const std::string& value) {
  if (key.empty()) return false;
  // Upper-cased as in GetUserSetting, so "Lang" and "LANG" reach the same row.
  const std::string setting = AnsiUpperCase(key);
  TDBToolkit db;
  TDBRowList rows;
  if (db.Select(std::string("SELECT setting FROM ") + kUserSettingsTable + " WHERE setting = ?", rows,
                {setting}))
    return db.Update(kUserSettingsTable, {{"value", value}}, "setting", setting);
  return db.Insert(kUserSettingsTable, {{"setting", setting}, {"value", value}});
}
