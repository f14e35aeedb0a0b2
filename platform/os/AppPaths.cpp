/*
 * Finds the home, program and autostart folders and joins paths. Environment variables win over
 * what the system reports, and an empty string means that a lookup failed.
 */
#include "AppPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

// Stops at one character, so "/" stays the root instead of becoming empty.
std::string StripTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string GetHomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir) {
    return result->pw_dir;
  }
  return {};
}

std::string GetAppFileName() {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink cuts a long path without an error, so a completely filled buffer counts as a failure.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string GetAppDir() {
  if (const char* dir = std::getenv("VUMO_APP_DIR"); dir && *dir) return StripTrailingSeparators(dir);
  const std::string exe = GetAppFileName();
  const size_t slash = exe.rfind('/');
  // An unknown program path is empty and has no slash, so it ends here too.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

// Backslashes in relative become slashes and its leading slashes are dropped, so it can't replace
// base: "/opt/app/" with "\data\x" gives "/opt/app/data/x". With an empty base those leading
// slashes stay.
std::string JoinPath(std::string_view base, std::string_view relative) {
  std::string rel(relative);
  for (char& c : rel) {
    if (c == '\\') c = '/';
  }
  if (base.empty()) return rel;
  size_t skip = 0;
  while (skip < rel.size() && rel[skip] == '/') ++skip;
  std::string out = StripTrailingSeparators(std::string(base));
  if (skip == rel.size()) return out;
  if (out.back() != '/') out += '/';
  out.append(rel, skip, std::string::npos);
  return out;
}

// Unlike JoinPath, takes name as it is, backslashes and leading slashes included.
std::string JoinName(std::string_view folder, std::string_view name) {
  std::string out = StripTrailingSeparators(std::string(folder));
  if (out.empty() || out.back() != '/') out += '/';
  out.append(name);
  return out;
}

// Refuses ".." anywhere, so "a..b" is no plain name either.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::string GetAutostartDir() {
  // XDG: a relative XDG_CONFIG_HOME is invalid and ignored.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    return JoinPath(config, "autostart");
  }
  return JoinPath(GetHomeDir(), ".config/autostart");
}
