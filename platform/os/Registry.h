#pragma once
// Read-only stand-in for the machine registry: registry.ini in
// $VUMO_REGISTRY_DIR (default /etc/vumo). Its sections are key paths below
// HKEY_LOCAL_MACHINE ("[SOFTWARE\Maker\Product]"), its lines name=value.
// Key paths and value names compare without case, as in the registry; a
// missing file holds no keys.
#include <map>
#include <string>

enum TRegistryRoot { HKEY_LOCAL_MACHINE };

class TRegistry {
 public:
  explicit TRegistry(TRegistryRoot root = HKEY_LOCAL_MACHINE);

  // Opens the key; false when registry.ini has no such section.
  bool OpenKeyReadOnly(const std::string& key);

  // Whether the open key holds the value.
  bool ValueExists(const std::string& name) const;

  // The value's text; empty when missing or no key is open.
  std::string ReadString(const std::string& name) const;

  void CloseKey();

  // Path of the file behind the registry.
  static std::string FilePath();

 private:
  TRegistryRoot root_;
  std::map<std::string, std::string> values_;  // upper-cased name -> text
};
