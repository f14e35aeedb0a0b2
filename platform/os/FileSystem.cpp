#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "AppPaths.h"
#include "Encoding.h"
#include "Strings.h"

namespace {

bool StatOf(const std::string& path, struct stat& st) {
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

// Copies all bytes; both descriptors stay open. False as well once cancelled
// is set.
bool CopyBytes(int in, int out, std::atomic<std::uint64_t>* copied = nullptr,
               const std::atomic<bool>* cancelled = nullptr) {
  char buf[65536];
  for (;;) {
    if (cancelled && *cancelled) return false;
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
      if (copied) *copied += static_cast<std::uint64_t>(w);
    }
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteBytes(int out, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t w = write(out, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

constexpr const char* kWriteTemporaryPrefix = ".vumo-write-";

// Written beside the target and renamed over it, so the target is either the
// old file or the whole new one; a directory or a read-only file there is
// refused. error gets the errno of the failure.
template <class Write>
bool ReplaceFileWith(const std::string& to, Write writeContent, int* error) {
  auto fail = [error](int code) {
    if (error) *error = code;
    return false;
  };
  struct stat target {};
  if (stat(to.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) return fail(EISDIR);
    if (FileIsReadOnly(to)) return fail(EACCES);
  }
  const std::string folder = FolderOf(to);
  std::string temp = JoinPath(folder, std::string(kWriteTemporaryPrefix) + "XXXXXX");
  const int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) return fail(errno);
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(out, 0666 & ~mask) == 0 && writeContent(out) && fsync(out) == 0;
  int code = ok ? 0 : errno;
  if (close(out) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok && rename(temp.c_str(), to.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return fail(code);
  }
  SyncFolder(folder);  // the rename itself survives a crash
  return true;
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

// The resolved form of a path that may not exist yet: its folder resolved,
// its name kept.
std::string ResolvedPath(const std::string& path) {
  if (char* full = realpath(path.c_str(), nullptr)) {
    std::string out(full);
    free(full);
    return out;
  }
  const std::string folder = FolderOf(path);
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (char* full = realpath(folder.c_str(), nullptr)) {
    std::string out(full);
    free(full);
    return out == "/" ? "/" + name : out + "/" + name;
  }
  return path;
}

// The start of this process as a wall-clock time; now when it cannot be read.
time_t ProcessStartTime() {
  static const time_t start = [] {
    const time_t now = time(nullptr);
    FILE* stat = fopen("/proc/self/stat", "r");
    if (!stat) return now;
    char buffer[1024] = {};
    const size_t n = fread(buffer, 1, sizeof buffer - 1, stat);
    fclose(stat);
    const char* afterName = strrchr(buffer, ')');
    if (n == 0 || !afterName) return now;
    // Field 22, counted from the state after the name (field 3).
    unsigned long long ticks = 0;
    const char* p = afterName + 2;
    for (int field = 3; field < 22 && p; ++field) {
      p = strchr(p, ' ');
      if (p) ++p;
    }
    if (!p || sscanf(p, "%llu", &ticks) != 1) return now;
    struct timespec up {};
    if (clock_gettime(CLOCK_BOOTTIME, &up) != 0) return now;
    const double age = static_cast<double>(up.tv_sec) - static_cast<double>(ticks) / sysconf(_SC_CLK_TCK);
    return age < 0 ? now : now - static_cast<time_t>(age) - 1;
  }();
  return start;
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat first {};
  struct stat second {};
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return ResolvedPath(a) == ResolvedPath(b);
}

std::string RefusedOutputFile(const std::string& path) {
  const std::string shown = "\"" + path + "\"";
  if (path.empty()) return "Es wurde keine Datei angegeben.";
  const std::string databaseText =
      "Die Datei " + shown + " gehört zur VUMO Datenbank und darf nicht überschrieben werden.";
  struct stat target {};
  const bool exists = stat(path.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode)) {
    const char* kind = S_ISDIR(target.st_mode)                                ? "ein Ordner"
                       : (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode)) ? "ein Gerät"
                       : S_ISFIFO(target.st_mode)                             ? "eine Pipe"
                                                                              : "keine Datei";
    return shown + " ist " + kind + ", keine gewöhnliche Datei, und kann nicht überschrieben werden.";
  }
  const std::string databaseFolder = ResolvedPath(JoinPath(GetAppDir(), "DB"));
  if (FolderOf(ResolvedPath(path)) == databaseFolder) return databaseText;
  // Another name of one of its files (a hard link) is the file itself.
  if (exists) {
    if (DIR* dir = opendir(databaseFolder.c_str())) {
      bool same = false;
      while (dirent* entry = readdir(dir)) {
        const std::string name = databaseFolder + "/" + entry->d_name;
        struct stat file {};
        if (!same && stat(name.c_str(), &file) == 0 && S_ISREG(file.st_mode) && IsSameFile(name, path))
          same = true;
      }
      closedir(dir);
      if (same) return databaseText;
    }
  }
  return "";
}

int RemoveStaleWriteFiles(const std::string& folder) {
  const time_t start = ProcessStartTime();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  const std::string prefix = kWriteTemporaryPrefix;
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // mkostemp's six characters after the prefix, nothing else.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = folder + "/" + name;
    struct stat file {};
    if (lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_mtime >= start) continue;
    if (unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return StatOf(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}

std::string WhatStandsAt(const std::string& path) {
  struct stat entry {};
  if (path.empty() || lstat(path.c_str(), &entry) != 0) return "";
  const auto kindOf = [](const struct stat& st) -> std::string {
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "ein Ordner";
    if (S_ISFIFO(st.st_mode)) return "eine Pipe (FIFO)";
    if (S_ISSOCK(st.st_mode)) return "ein Socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "ein Gerät";
    return "keine gewöhnliche Datei";
  };
  if (!S_ISLNK(entry.st_mode)) return kindOf(entry);
  std::string target(PATH_MAX, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  target.resize(length > 0 ? static_cast<size_t>(length) : 0);
  const std::string named = "ein Verweis auf \"" + target + "\"";
  struct stat pointedTo {};
  if (stat(path.c_str(), &pointedTo) != 0) return named + ", wo nichts steht";
  const std::string kind = kindOf(pointedTo);
  return kind.empty() ? "" : named + ", dort steht " + kind;
}

bool CreateDir(const std::string& path) { return !path.empty() && mkdir(path.c_str(), 0777) == 0; }

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists,
              std::atomic<std::uint64_t>* copied, const std::atomic<bool>* cancelled) {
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
    const bool ok = CopyBytes(in, out, copied, cancelled) && fsync(out) == 0;
    const bool closed = close(out) == 0;
    close(in);
    if (!(ok && closed)) unlink(to.c_str());  // our own half-written file
    return ok && closed;
  }
  const bool ok = ReplaceFileWith(
      to, [in, copied, cancelled](int out) { return CopyBytes(in, out, copied, cancelled); }, nullptr);
  close(in);
  return ok;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, int* error) {
  return ReplaceFileWith(
      path, [bytes](int out) { return WriteBytes(out, bytes); }, error);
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
    // Only a regular file: a link would be copied as what it points to.
    if (!S_ISREG(st.st_mode)) return TMoveResult::Failed;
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
  std::string target = JoinName(folder, name);
  for (unsigned long counter = 1;; ++counter) {
    const TMoveResult r = MoveFile(from, target);
    if (r == TMoveResult::Moved) {
      if (movedTo) *movedTo = target;
      return true;
    }
    if (r == TMoveResult::Failed) return false;
    // A name already at the longest a folder takes is shortened to make room
    // for its number, never cutting a UTF-8 character.
    const std::string number = "(" + std::to_string(counter) + ")";
    std::string kept = stem;
    const size_t room = NAME_MAX > number.size() + ext.size() ? NAME_MAX - number.size() - ext.size() : 0;
    if (kept.size() > room) {
      size_t end = room;
      while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80) --end;
      kept.resize(end);
    }
    if (kept.empty() && !stem.empty()) return false;  // no room left beside the extension
    target = JoinName(folder, kept + number + ext);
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
    const std::string path = JoinName(folder, name);
    struct stat st {};
    const bool link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    entries.push_back({name, DirectoryExists(path), link});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const TFindEntry& a, const TFindEntry& b) {
    const std::string ua = AnsiUpperCase(a.Name), ub = AnsiUpperCase(b.Name);
    return ua != ub ? ua < ub : a.Name < b.Name;
  });
  return entries;
}

TEntryKind EntryKind(const std::string& path) {
  struct stat st {};
  if (path.empty() || lstat(path.c_str(), &st) != 0) return TEntryKind::Missing;
  if (S_ISREG(st.st_mode)) return TEntryKind::Regular;
  if (S_ISDIR(st.st_mode)) return TEntryKind::Directory;
  if (S_ISLNK(st.st_mode)) return TEntryKind::Link;
  return TEntryKind::Other;
}

bool SyncFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

TRegularFile::~TRegularFile() { Close(); }

void TRegularFile::Close() {
  if (fd >= 0) close(fd);
  fd = -1;
  size = -1;
}

TRegularFile::EOpen TRegularFile::Open(const std::string& path) {
  Close();
  // Looked at first, so a FIFO or device is never opened at all.
  switch (EntryKind(path)) {
    case TEntryKind::Missing:
      return EOpen::Missing;
    case TEntryKind::Regular:
      break;
    default:
      return EOpen::NotRegular;
  }
  // The entry may have been replaced meanwhile: no link followed, no open
  // that waits, and the descriptor checked again.
  fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return EOpen::NotRegular;
    return errno == ENOENT ? EOpen::Missing : EOpen::Failed;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    Close();
    return EOpen::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    Close();
    return EOpen::NotRegular;
  }
  size = st.st_size;
  return EOpen::Opened;
}

bool TRegularFile::ReadAll(std::string& bytes) const {
  bytes.clear();
  if (fd < 0 || size < 0 || static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max() / 2)
    return false;
  bytes.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // shrank or unreadable while we read
    done += static_cast<size_t>(n);
  }
  char extra = 0;
  return pread(fd, &extra, 1, static_cast<off_t>(done)) == 0;  // not grown either
}

double SecondsSinceModified(const std::string& path) {
  struct stat st {};
  timespec now{};
  if (lstat(path.c_str(), &st) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0)
    return std::numeric_limits<double>::max();
  return static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
         static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
}

TFileLock::~TFileLock() { Release(); }

TFileLock::ETake TFileLock::Take(const std::string& path) {
  if (fd >= 0) return ETake::Taken;
  int handle = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  // A folder we may not write: an existing lock file still locks.
  if (handle < 0 && (errno == EACCES || errno == EROFS))
    handle = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (handle < 0) {
    // Something stands under the name that is no lock file of ours, or our
    // lock file cannot be opened: nothing would keep a second program out.
    if (lstat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? ETake::Unopenable : ETake::NotRegular;
    return ETake::Failed;
  }
  if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(handle);
    return ETake::NotRegular;
  }
  if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(handle);
    return error == EWOULDBLOCK ? ETake::HeldElsewhere : ETake::Failed;
  }
  fd = handle;
  return ETake::Taken;
}

bool TFileLock::WriteNote(std::string_view note) {
  return fd >= 0 && ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0 && WriteBytes(fd, note);
}

std::string TFileLock::ReadNote(const std::string& path) {
  TRegularFile file;
  std::string note;
  if (file.Open(path) != TRegularFile::EOpen::Opened || file.Size() > 4096 || !file.ReadAll(note)) return {};
  return note;
}

void TFileLock::Release() {
  if (fd < 0) return;
  flock(fd, LOCK_UN);
  close(fd);
  fd = -1;
}
