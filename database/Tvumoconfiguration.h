#pragma once
// The program configuration: the one row of VUMOConfiguration mirrored in
// ConfigMap, the named settings of VUMOUserSettings, the program version and
// the paths of the database files.
#include <string>

#include "Qvversion.h"
#include "Tdbtoolkit_old.h"

// The registry key under which the machine-wide values live.
inline constexpr const char* kVumoRegistryKey = "SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO\\";

// Column name -> value text of the configuration row; keys are case-sensitive.
extern AnsiStringHash ConfigMap;
// Set by the data start-up once the configuration is loaded; the writers
// refuse to work before.
extern bool ConfigInitialized;
// 0.0.0.0 until the data start-up sets the program's version.
extern qvt::QVVersion ProgramVersion;

// The value of the key; a key the map lacks is added with empty text.
std::string GetConfigValue(const std::string& key);
// Writes one column of the row, then the map.
bool SetConfigValue(const std::string& key, const std::string& value);
// Writes all keys in one statement and reloads the map.
bool SaveConfiguration(AnsiStringHash configuration);
// Replaces the map by the configuration row; false leaves the map as it was.
bool LoadConfiguration();
bool ReloadConfiguration();

// Component 1 to 4: that component of ProgramVersion; any other: major.minor.release.
std::string GetProgramVersion(int part);
// Program folder + "\DB\VUMO.db" and "\DB\VUMO-Factory.db".
std::string GetDatabasePath();
std::string GetFactoryDatabasePath();

// Named settings, stored under the upper-cased key. Empty text for a missing
// row, a NULL value and a failed query alike.
std::string GetUserSetting(const std::string& key);
// Updates the key's row, or adds one.
bool SetUserSetting(const std::string& key, const std::string& value);
