#include "Qvfile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "FileSystem.h"
#include "Strings.h"

namespace qvt {

namespace {

using size_type = QVStringA::size_type;
constexpr size_type npos = QVStringA::npos;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool Contains(const QVStringA& text, const char* part) {
  return text.find(part, static_cast<size_type>(std::strlen(part))) != npos;
}

bool EndsWith(const QVStringA& text, const QVStringA& end) {
  return text.Length() >= end.Length() && text.Compare(end, end.Length(), text.Length() - end.Length()) == 0;
}

// The path as the system takes it: backslashes separate folders too.
std::string Native(const QVStringA& path) {
  std::string native = path.StdStr();
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

// The entry itself, links not followed: a link to a folder counts as a file,
// so deleting a tree removes the link and never what it points to.
bool IsDirectoryEntry(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// "/" for a path written with slashes only, else the class-wide separator.
QVStringA QVAbstractFile::FolderEnd(const QVStringA& path) {
  const QVStringA& separator = PathSeparator();
  const bool slashOnly = Contains(path, "/") && !Contains(path, separator.CStr()) && !Contains(path, "\\");
  return slashOnly ? QVStringA("/") : separator;
}

QVStringA& QVAbstractFile::PathSeparator() {
  static QVStringA separator("\\");
  return separator;
}

QVStringA& QVAbstractFile::DriveSeparator() {
  static QVStringA separator(":");
  return separator;
}

QVAbstractFile::QVAbstractFile(QVStringA path) { Assign(path); }

bool QVAbstractFile::IsValidPath(const QVStringA& path) {
  if (path.IsEmpty()) return false;
  const char* forbidden;
  const bool drive = path.Length() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
  if (!drive && Contains(path, "/") && !Contains(path, "\\")) {
    // A POSIX path, absolute or relative to the working folder ("Druck/x",
    // "./Druck"): '/' separates, ':' is allowed.
    forbidden = "<>|?*\"";
  } else if (IsAsciiLetter(path[0])) {
    forbidden = "<>/|?*\"";
  } else if (path.Length() >= 2 && path[0] == '\\' && path[1] == '\\') {
    forbidden = "<>/|*\"";
  } else if (path[0] == '/') {
    forbidden = "<>|?*\"";  // an absolute POSIX path: '/' separates, ':' is allowed
  } else {
    if (path.Length() >= 3 && path[1] == ':' && path[2] == '\\' && !Contains(path, "\\..\\") &&
        !Contains(path, "\\.\\"))
      return false;
    forbidden = "<>:/|?*\"";
  }
  for (size_type i = 0; i < path.Length(); ++i)
    if (path[i] == '\0' || std::strchr(forbidden, path[i])) return false;
  return true;
}

void QVAbstractFile::SetPath(const QVStringA& path) {
  path_ = path;
  valid_ = IsValidPath(path_);
}

bool QVAbstractFile::Exists(const QVStringA& path) {
  struct stat st {};
  return stat(Native(path).c_str(), &st) == 0;
}

bool QVAbstractFile::IsDirectory(const QVStringA& path) {
  struct stat st {};
  return stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void QVAbstractFile::Assign(const QVStringA& path) { SetPath(path); }

QVStringA QVAbstractFile::GetPath() { return path_; }

void QVAbstractFile::SetPathSeparator(const QVStringA& separator) {
  QVStringA& shared = PathSeparator();
  if (separator == shared) return;
  path_.Replace(shared.CStr(), shared.Length(), separator.CStr(), separator.Length());
  shared = separator;
  valid_ = IsValidPath(path_);
}

QVStringA QVAbstractFile::GetPathSeparator() { return PathSeparator(); }

void QVAbstractFile::SetDriveSeparator(const QVStringA& separator) {
  QVStringA& shared = DriveSeparator();
  if (separator == shared) return;
  path_.Replace(shared.CStr(), shared.Length(), separator.CStr(), separator.Length());
  shared = separator;
  valid_ = IsValidPath(path_);
}

QVStringA QVAbstractFile::GetDriveSeparator() { return DriveSeparator(); }

bool QVAbstractFile::IsValid() { return valid_; }

bool QVAbstractFile::Exists() { return valid_ && Exists(path_); }

bool QVAbstractFile::Create() { return valid_ && Create(path_); }

bool QVAbstractFile::Clear() { return valid_ && Clear(path_); }

bool QVDir::Create(const QVStringA& path) {
  // A drive root is never made; it is there or it is not.
  if (EndsWith(path, ":\\") || EndsWith(path, ":")) return IsDirectory(path);
  const std::string native = Native(path);
  if (mkdir(native.c_str(), 0777) == 0) return true;
  if (errno == EEXIST) return IsDirectory(path);  // a file of that name is no folder
  if (errno != ENOENT) return false;
  // The parent is missing: cut before the last separator, ignoring one at the end.
  size_type cut = npos;
  for (size_type i = path.Length() >= 2 ? path.Length() - 1 : 0; i-- > 0;)
    if (path[i] == '\\' || path[i] == '/') {
      cut = i;
      break;
    }
  if (cut == npos) path.ThrowRangeError();
  const QVStringA parent(path.CStr(), cut);
  if (parent.IsEmpty()) return false;  // the root itself could not be used
  if (!Create(parent)) return false;
  return mkdir(native.c_str(), 0777) == 0;
}

bool QVDir::GetEntries(std::vector<QVStringA>& entries, const QVStringA& mask, unsigned kinds) {
  QVStringA pattern = GetPath();
  if (!pattern.IsEmpty()) {
    const QVStringA folderEnd = FolderEnd(pattern);
    if (!EndsWith(pattern, folderEnd)) pattern.Append(folderEnd);
  }
  pattern.Append(mask.IsEmpty() ? QVStringA("*") : mask);

  const std::string native = Native(pattern);
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
  const std::string nameMask = slash == std::string::npos ? native : native.substr(slash + 1);

  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  std::vector<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || !MatchesMask(name, nameMask)) continue;
    const bool isDirectory = IsDirectoryEntry(folder + "/" + name);
    if ((kinds & DirectoriesOnly) ? !isDirectory : ((kinds & FilesOnly) && isDirectory)) continue;
    found.push_back(name);
  }
  closedir(dir);
  // The order a Windows folder lists in: by name without case.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = AnsiUpperCase(a), ub = AnsiUpperCase(b);
    return ua != ub ? ua < ub : a < b;
  });
  for (const std::string& name : found) entries.emplace_back(name);
  return true;
}

// True when everything below the folder went (and the folder itself, with
// removeFolder); a deletion that fails is passed over, but not reported as done.
bool QVDir::DeleteTree(const QVStringA& path, bool removeFolder) {
  // A POSIX path stays one, so its subfolders pass the validity test.
  const QVStringA folderEnd = FolderEnd(path) == QVStringA("/") ? QVStringA("/") : QVStringA("\\");
  QVStringA folder = path;
  if (!folder.IsEmpty() && !EndsWith(folder, folderEnd)) folder.Append(folderEnd);
  QVDir dir(folder);
  // The entries' folder is the folder text itself: cutting it at a changed
  // class-wide separator would reach into the parent folder.
  const QVStringA& base = folder;
  if (!dir.Exists()) return false;

  bool all = true;
  std::vector<QVStringA> files, folders;
  dir.GetEntries(files, QVStringA(), FilesOnly);
  for (const QVStringA& name : files)
    if (unlink(Native(base + name).c_str()) != 0) all = false;
  dir.GetEntries(folders, QVStringA(), DirectoriesOnly);
  for (const QVStringA& name : folders) {
    const QVStringA component = ExtractFileName(name);
    if (component == QVStringA(".") || component == QVStringA("..")) continue;
    if (!DeleteTree(base + name, true)) all = false;
  }
  if (removeFolder && rmdir(Native(base).c_str()) != 0) all = false;
  return all;
}

// Nothing is removed or emptied when the object's own folder is missing, and
// that is no success.
bool QVDir::Remove(const QVStringA& path) {
  if (!Exists()) return false;
  return DeleteTree(path, true);
}

bool QVDir::Clear(const QVStringA& path) {
  if (!Exists()) return false;
  return DeleteTree(path, false);
}

}  // namespace qvt
