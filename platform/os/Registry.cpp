/*
 * Answers registry lookups from an INI-style text file that is read afresh when a key is opened.
 * OpenKeyReadOnly copies the values of the matching section into a map, and ValueExists and
 * ReadString answer from that map alone, so a key must be opened first and later edits to the file
 * show only after reopening.
 */
#include "Registry.h"

#include <cstdlib>
#include <fstream>

#include "AppPaths.h"
#include "Strings.h"

namespace {

// Key paths match whatever backslashes surround them: "SOFTWARE\A\" is "software\a".
std::string NormalKey(const std::string& key) {
  std::string k = Trim(key);
  for (char& c : k) {
    if (c == '/') c = '\\';
  }
  const size_t begin = k.find_first_not_of('\\');
  // A key of nothing but backslashes ends here as the empty path, before npos could reach substr.
  if (begin == std::string::npos) return {};
  const size_t end = k.find_last_not_of('\\');
  return AnsiUpperCase(k.substr(begin, end - begin + 1));
}

std::string Unquote(std::string value) {
  // The size check keeps a lone quote from counting as both ends.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

TRegistry::TRegistry(TRegistryRoot root) : root_(root) {}

std::string TRegistry::FilePath() {
  const char* dir = std::getenv("VUMO_REGISTRY_DIR");
  return JoinPath(dir && *dir ? dir : "/etc/vumo", "registry.ini");
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  // Closing first means a failed open leaves no values of the previous key behind.
  CloseKey();
  if (root_ != HKEY_LOCAL_MACHINE) return false;
  std::ifstream in(FilePath(), std::ios::binary);
  if (!in) return false;
  const std::string wanted = NormalKey(key);
  bool found = false;
  bool inKey = false;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      inKey = NormalKey(line.substr(1, line.size() - 2)) == wanted;
      // Sections that repeat a path add up, so found stays true when a later header turns inKey
      // off.
      found = found || inKey;
      continue;
    }
    const size_t eq = line.find('=');
    if (!inKey || eq == std::string::npos) continue;
    const std::string name = AnsiUpperCase(Trim(line.substr(0, eq)));
    values_.emplace(name, Unquote(Trim(line.substr(eq + 1))));  // the first one counts
  }
  if (!found) values_.clear();
  return found;
}

bool TRegistry::ValueExists(const std::string& name) const { return values_.count(AnsiUpperCase(name)) > 0; }

std::string TRegistry::ReadString(const std::string& name) const {
  const auto it = values_.find(AnsiUpperCase(name));
  return it == values_.end() ? std::string() : it->second;
}

void TRegistry::CloseKey() { values_.clear(); }
