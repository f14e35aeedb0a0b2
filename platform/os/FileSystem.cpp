#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "AppPaths.h"
#include "Encoding.h"
#include "Strings.h"

namespace {

bool StatOf(const std::string& path, struct stat& st) {
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

// Copies all bytes; both descriptors stay open.
bool CopyBytes(int in, int out) {
  char buf[65536];
  for (;;) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::u32string CodePoints(std::string_view text) {
  std::u32string out;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    const size_t start = pos;
    if (!DecodeUtf8(text, pos, cp))
      cp = 0xDC00 + static_cast<unsigned char>(text[start]);  // keep broken bytes distinct
    out += AnsiUpperChar(cp);
  }
  return out;
}

bool Match(const std::u32string& name, size_t n, const std::u32string& mask, size_t m) {
  // Iterative glob with one backtrack point for the last '*'.
  size_t starM = std::u32string::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == U'*') {
      starM = m++;
      starN = n;
    } else if (starM != std::u32string::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  return m == mask.size();
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return StatOf(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& path) { return !path.empty() && mkdir(path.c_str(), 0777) == 0; }

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  if (failIfExists) {
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
      close(in);
      return false;
    }
    const bool ok = CopyBytes(in, out) && fsync(out) == 0;
    const bool closed = close(out) == 0;
    close(in);
    if (!(ok && closed)) unlink(to.c_str());  // our own half-written file
    return ok && closed;
  }
  struct stat target {};
  if (stat(to.c_str(), &target) == 0 && (S_ISDIR(target.st_mode) || FileIsReadOnly(to))) {
    close(in);
    return false;
  }
  // Written beside the target and renamed over it, so the target is either
  // the old file or the whole copy.
  std::string temp = JoinPath(FolderOf(to), ".vumo-copy-XXXXXX");
  const int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    close(in);
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(out, 0666 & ~mask) == 0 && CopyBytes(in, out) && fsync(out) == 0;
  ok = close(out) == 0 && ok;
  close(in);
  ok = ok && rename(temp.c_str(), to.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool DeleteFile(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

TMoveResult MoveFile(const std::string& from, const std::string& to) {
  struct stat st {};
  if (lstat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return TMoveResult::Failed;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return TMoveResult::Moved;
  if (errno == EEXIST) return TMoveResult::TargetExists;
  if (errno == EINVAL || errno == ENOSYS) {
    // The file system cannot rename without replacing: a hard link refuses
    // an existing name just as well.
    if (link(from.c_str(), to.c_str()) == 0) {
      unlink(from.c_str());
      return TMoveResult::Moved;
    }
    if (errno == EEXIST) return TMoveResult::TargetExists;
  }
  if (errno == EXDEV) {
    // Another file system: copy without replacing, then remove the source.
    if (lstat(to.c_str(), &st) == 0) return TMoveResult::TargetExists;
    if (!CopyFile(from, to, true))
      return lstat(to.c_str(), &st) == 0 ? TMoveResult::TargetExists : TMoveResult::Failed;
    if (unlink(from.c_str()) != 0) {
      unlink(to.c_str());
      return TMoveResult::Failed;
    }
    return TMoveResult::Moved;
  }
  return TMoveResult::Failed;
}

bool MoveFileToFreeName(const std::string& from, const std::string& folder, std::string* movedTo) {
  const size_t slash = from.rfind('/');
  const std::string name = slash == std::string::npos ? from : from.substr(slash + 1);
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  std::string target = JoinPath(folder, name);
  for (unsigned long counter = 1;; ++counter) {
    const TMoveResult r = MoveFile(from, target);
    if (r == TMoveResult::Moved) {
      if (movedTo) *movedTo = target;
      return true;
    }
    if (r == TMoveResult::Failed) return false;
    target = JoinPath(folder, stem + "(" + std::to_string(counter) + ")" + ext);
  }
}

bool FileIsReadOnly(const std::string& path) {
  struct stat st {};
  if (!StatOf(path, st)) return false;
  // The write bits are the mark; access() adds files of others we may not
  // write (it lets root write anything, the bits do not).
  return (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  return Match(CodePoints(name), 0, CodePoints(mask), 0);
}

std::vector<TFindEntry> FindFiles(const std::string& folder, std::string_view mask) {
  std::vector<TFindEntry> entries;
  if (folder.empty()) return entries;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return entries;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !MatchesMask(name, mask)) continue;
    entries.push_back({name, DirectoryExists(JoinPath(folder, name))});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const TFindEntry& a, const TFindEntry& b) {
    const std::string ua = AnsiUpperCase(a.Name), ub = AnsiUpperCase(b.Name);
    return ua != ub ? ua < ub : a.Name < b.Name;
  });
  return entries;
}
