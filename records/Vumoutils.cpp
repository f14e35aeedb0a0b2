#include "Vumoutils.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

#include "AppPaths.h"
#include "FileSystem.h"
#include "Qvstring.h"

namespace {

// The folder of a special-folder number; empty for one we do not know.
std::string SpecialFolderPath(int specialFolder) {
  return specialFolder == CSIDL_STARTUP ? GetAutostartDir() : std::string();
}

// The entry's path, or empty when the folder is unknown or the name would
// leave it.
std::string EntryPath(const std::string& name, int specialFolder) {
  const std::string folder = SpecialFolderPath(specialFolder);
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return std::string();
  return JoinPath(folder, name + ".desktop");
}

// A string value of a desktop entry: backslash and line breaks escaped.
std::string DesktopString(const std::string& value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The program path as one quoted argument of an Exec line: '"', '`', '$' and
// '\' get a backslash, '%' is doubled so it is no field code.
std::string ExecArgument(const std::string& path) {
  std::string out = "\"";
  for (const char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  qvt::QVStringA result(text);
  result.Replace(from.data(), from.size(), to.data(), to.size());
  return result.StdStr();
}

void CreateShellLink(const std::string& target, const std::string& name, int specialFolder) {
  const std::string path = EntryPath(name, specialFolder);
  if (path.empty()) return;
  const std::string folder = SpecialFolderPath(specialFolder);
  std::error_code error;
  std::filesystem::create_directories(folder, error);  // a fresh user has none yet
  if (!DirectoryExists(folder)) return;

  // A fresh file renamed over the entry, so a present entry is replaced only
  // by a whole one.
  std::ostringstream entry;
  entry << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << DesktopString(name) << "\n"
        << "Exec=" << DesktopString(ExecArgument(target)) << "\n"
        << "Path=" << DesktopString(std::filesystem::path(target).parent_path().string())
        << "\n"
        // The icon the installation brings beside the program.
        << "Icon="
        << DesktopString(JoinPath(std::filesystem::path(target).parent_path().string(), "Icons/vumo.png"))
        << "\n";
  WriteFileReplacing(path, entry.str());
}

void DeleteShellLink(const std::string& name, int specialFolder) {
  const std::string path = EntryPath(name, specialFolder);
  if (!path.empty()) DeleteFile(path);
}

bool IsInArray(const std::string& value, const std::string array[], int lastIndex) {
  for (int i = 0; i <= lastIndex; ++i)
    if (array[i] == value) return true;
  return false;
}

bool IsInArray(int value, const int array[], int lastIndex) {
  for (int i = 0; i <= lastIndex; ++i)
    if (array[i] == value) return true;
  return false;
}

bool IsValidControlNumber(const std::string& text) {
  static const std::regex pattern("^[A-Z]{2}-[0-9]{1}-[0-9]{2}-[0-9]{4}-[0-9]{1,2}$");
  return std::regex_search(text, pattern);
}
