#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "AppPaths.h"
#include "Encoding.h"
#include "Strings.h"

namespace {

// Copies all bytes from the descriptors' offsets on; both stay open. The
// kernel copies in large pieces where the file systems allow it (no pass
// through this process); else large blocks are read and written. The caller
// makes the copy durable with one sync at its end.
bool CopyBytes(int in, int out, std::atomic<std::uint64_t>* copied = nullptr,
               const std::atomic<bool>* cancelled = nullptr) {
  constexpr size_t kPiece = size_t(16) << 20;  // between two looks at cancelled
  bool inKernel = true;
  std::uint64_t byKernel = 0;
  while (inKernel) {
    if (cancelled && *cancelled) return false;
    const ssize_t n = copy_file_range(in, nullptr, out, nullptr, kPiece, 0);
    if (n > 0) {
      byKernel += static_cast<std::uint64_t>(n);
      if (copied) *copied += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n == 0 && byKernel > 0) return true;
    if (n < 0 && errno == EINTR) continue;
    // Not offered for these files (or an end at once, which a file the
    // kernel cannot size also gives): the blocks below tell.
    if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
        errno != EBADF && errno != EPERM && errno != ETXTBSY)
      return false;
    inKernel = false;
  }
  constexpr size_t kBlock = size_t(1) << 20;
  const std::unique_ptr<char[]> buf(new (std::nothrow) char[kBlock]);
  if (!buf) {
    errno = ENOMEM;
    return false;
  }
  for (;;) {
    if (cancelled && *cancelled) return false;
    const ssize_t n = read(in, buf.get(), kBlock);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buf.get() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
      if (copied) *copied += static_cast<std::uint64_t>(w);
    }
  }
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PlantedLinkText(const std::string& link) {
  return "Der Ordner \"" + link +
         "\" ist ein Verweis in einem Ordner, den auch andere Benutzer ändern können. Aus "
         "Sicherheitsgründen wird er nicht verwendet.";
}

namespace {

constexpr const char* kHeldFolderPrefix = "/proc/self/fd/";

// How far the one rule got on a path.
enum class EReach { Reached, Missing, NotFolder, PlantedLink, Failed };

// What the one rule reached: a descriptor (O_PATH) of it, held until the
// object goes.
class TWay {
 public:
  TWay() = default;
  ~TWay() { Close(); }
  TWay(const TWay&) = delete;
  TWay& operator=(const TWay&) = delete;
  bool Reached() const { return reach == EReach::Reached; }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  // The descriptor, the caller's from then on.
  int Take() {
    const int taken = fd;
    fd = -1;
    return taken;
  }

  EReach reach = EReach::Failed;
  int fd = -1;
  std::string link;  // the link refused, by the path that names it
  int error = 0;     // the errno of a failure
};

// Whether a link standing in the folder open at dir was set by the
// installation: only root or this user can change that folder.
bool IsOwnLinkFolder(int dir) {
  struct stat st {};
  return fstat(dir, &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
         (st.st_uid == 0 || st.st_uid == geteuid());
}

// Puts the names of text on rest, the first one last (to be taken next).
void PushNames(std::vector<std::string>& rest, std::string_view text) {
  std::vector<std::string> names;
  for (size_t at = 0; at <= text.size();) {
    const size_t slash = std::min(text.find('/', at), text.size());
    if (slash > at && text.substr(at, slash - at) != ".") names.emplace_back(text.substr(at, slash - at));
    at = slash + 1;
  }
  rest.insert(rest.end(), names.rbegin(), names.rend());
}

// The one rule by which every path is reached: name by name from the root
// (a relative path from the working folder, the entry of a held folder from
// its descriptor), each name opened through the folder before it without
// following a link. A link is followed, and what it names walked the same
// way, only where it stands in a folder that only root or this user can
// change (the installation's own: a mount, another disk, a folder the
// administrator put elsewhere); one standing where others could have put it
// is refused (PlantedLink). entry: the last name may be any entry; else
// every name must be a folder.
void Walk(const std::string& path, bool entry, TWay& way) {
  way.Close();
  way.reach = EReach::Failed;
  way.link.clear();
  way.error = 0;
  if (path.empty()) {
    way.reach = EReach::Missing;
    return;
  }
  std::vector<std::string> rest;
  std::string shown;  // the path walked so far, for texts
  int dir = -1;
  if (path.rfind(kHeldFolderPrefix, 0) == 0) {
    const size_t from = std::strlen(kHeldFolderPrefix);
    const size_t end = std::min(path.find('/', from), path.size());
    const std::string number = path.substr(from, end - from);
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      way.error = EINVAL;
      return;
    }
    dir = fcntl(std::stoi(number), F_DUPFD_CLOEXEC, 0);
    shown = path.substr(0, end);
    PushNames(rest, std::string_view(path).substr(end));
  } else {
    std::string absolute = path;
    if (path[0] != '/') {
      char* here = getcwd(nullptr, 0);
      if (!here) {
        way.error = errno;
        return;
      }
      absolute = std::string(here) + "/" + path;
      free(here);
    }
    dir = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    PushNames(rest, absolute);
  }
  if (dir < 0) {
    way.error = errno;
    return;
  }
  int links = 0;
  EReach reach = EReach::Reached;
  while (!rest.empty() && reach == EReach::Reached) {
    const std::string name = std::move(rest.back());
    rest.pop_back();
    if (name == "..") {
      const int up = openat(dir, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (up < 0) {
        way.error = errno;
        reach = EReach::Failed;
        break;
      }
      close(dir);
      dir = up;
      shown = shown.substr(0, shown.rfind('/'));
      continue;
    }
    const std::string here = shown + "/" + name;
    const int next = openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (next < 0 || fstat(next, &st) != 0) {
      way.error = errno;
      reach = way.error == ENOENT    ? EReach::Missing
              : way.error == ENOTDIR ? EReach::NotFolder
                                     : EReach::Failed;
      if (next >= 0) close(next);
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      close(next);
      if (!IsOwnLinkFolder(dir)) {
        way.link = here;
        reach = EReach::PlantedLink;
        break;
      }
      char target[PATH_MAX];
      const ssize_t n = readlinkat(dir, name.c_str(), target, sizeof target - 1);
      if (++links > 40 || n <= 0) {
        way.error = n <= 0 ? errno : ELOOP;
        reach = EReach::Failed;
        break;
      }
      if (target[0] == '/') {
        const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) {
          way.error = errno;
          reach = EReach::Failed;
          break;
        }
        close(dir);
        dir = root;
        shown.clear();
      }
      PushNames(rest, std::string_view(target, static_cast<size_t>(n)));
      continue;
    }
    if (!S_ISDIR(st.st_mode) && !(entry && rest.empty())) {
      close(next);
      way.error = ENOTDIR;
      reach = EReach::NotFolder;
      break;
    }
    close(dir);
    dir = next;
    shown = here;
  }
  way.reach = reach;
  if (reach == EReach::Reached)
    way.fd = dir;
  else
    close(dir);
}

std::vector<TFindEntry> FindIn(int dirFd, std::string_view mask);
TEntryLook LookIn(int dir, const std::string& name);

// The folder that holds path's last name, by the one rule.
void WalkToFolderOf(const std::string& path, TWay& way) { Walk(FolderOf(path), false, way); }

// A descriptor of the folder reached that reads and syncs (the walk's own
// only names it); -1 with errno set.
int ReadableFolder(const TWay& way) {
  return way.fd < 0 ? (errno = EBADF, -1) : openat(way.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Where the descriptor's file or folder is now, as the system names it;
// empty when it cannot be told.
std::string PathOfDescriptor(int fd) {
  if (fd < 0) return {};
  char buffer[PATH_MAX];
  const std::string self = kHeldFolderPrefix + std::to_string(fd);
  const ssize_t n = readlink(self.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer || buffer[0] != '/') return {};
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

bool WriteAll(int out, std::string_view bytes) {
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

namespace {

constexpr const char* kWriteTemporaryPrefix = ".vumo-write-";

// The prefix and six random letters or digits.
std::string TemporaryName() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Without the system's random numbers: the clock and a counter, the
    // exclusive creation still refusing a name in use.
    static std::atomic<unsigned> counter{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mixed = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u +
                               static_cast<unsigned long long>(getpid()) * 40503u + counter++;
    for (unsigned char& r : random) {
      r = static_cast<unsigned char>(mixed);
      mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
    }
  }
  std::string name = kWriteTemporaryPrefix;
  for (const unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
  return name;
}

// Writes into a fresh temporary file of the folder open at dir, then renames
// it to name; beforeRename, when given, is the last check and false stops
// the write. code gets the errno of a failure.
bool WriteInFolder(int dir, const std::string& name, const std::function<bool(int)>& write,
                   const std::function<bool()>& beforeRename, int& code) {
  code = 0;
  if (name.empty() || name == "." || name == "..") {
    code = EISDIR;
    return false;
  }
  struct stat target {};
  if (fstatat(dir, name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(target.st_mode)) {
      code = EISDIR;
      return false;
    }
    if (S_ISREG(target.st_mode) &&
        ((target.st_mode & 0222) == 0 || faccessat(dir, name.c_str(), W_OK, 0) != 0)) {
      code = EACCES;
      return false;
    }
  }
  std::string temp;
  int out = -1;
  for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
    temp = TemporaryName();
    // The kernel applies the umask to the mode: nothing changes it process-wide.
    out = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (out < 0 && errno != EEXIST) break;
  }
  if (out < 0) {
    code = errno;
    return false;
  }
  errno = 0;
  bool ok = write(out);
  if (!ok) code = errno != 0 ? errno : EIO;
  if (ok && fsync(out) != 0) {
    ok = false;
    code = errno;
  }
  if (close(out) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok && beforeRename && !beforeRename()) {
    ok = false;
    code = EPERM;
  }
  if (ok && renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    unlinkat(dir, temp.c_str(), 0);
    return false;
  }
  fsync(dir);  // the rename itself survives a crash
  return true;
}

// The folder of path by the one rule, open for WriteInFolder; -1 with code
// set (ELOOP for a link planted on the way, named in link).
int OpenFolderOf(const std::string& path, int& code, std::string* link = nullptr) {
  TWay way;
  WalkToFolderOf(path, way);
  if (!way.Reached()) {
    code = way.reach == EReach::PlantedLink ? ELOOP : way.error != 0 ? way.error : ENOENT;
    if (link) *link = way.link;
    return -1;
  }
  const int dir = ReadableFolder(way);
  code = dir < 0 ? errno : 0;
  return dir;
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

// Where path leads by the one rule, for comparing paths: every link on it
// that the rule follows resolved, the last name's too where something
// stands there; a path the rule does not reach stays as it is written.
std::string ResolvedPath(const std::string& path) {
  TWay way;
  Walk(path, true, way);
  if (way.Reached()) {
    const std::string now = PathOfDescriptor(way.fd);
    if (!now.empty()) return now;
  }
  WalkToFolderOf(path, way);
  const std::string folder = way.Reached() ? PathOfDescriptor(way.fd) : std::string();
  if (folder.empty()) return path;
  return folder == "/" ? "/" + NameOf(path) : folder + "/" + NameOf(path);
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

// RemoveStaleWriteFiles in the folder open at dir.
int RemoveStaleWriteFilesIn(int dir) {
  const time_t start = ProcessStartTime();
  const std::string prefix = kWriteTemporaryPrefix;
  int removed = 0;
  for (const TFindEntry& entry : FindIn(dir, prefix + "??????")) {
    // The six characters after the prefix, nothing else.
    if (entry.Name.size() != prefix.size() + 6 || entry.Name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat file {};
    if (fstatat(dir, entry.Name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode) ||
        file.st_mtime >= start)
      continue;
    if (unlinkat(dir, entry.Name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace

std::string ResolvedThroughOwnLinks(const std::string& path) {
  TWay way;
  Walk(path, true, way);
  return way.Reached() ? PathOfDescriptor(way.fd) : std::string();
}

namespace {

// The identity of what path leads to by the one rule; false where it does
// not reach.
bool StatReached(const std::string& path, struct stat& st) {
  TWay way;
  Walk(path, true, way);
  return way.Reached() && fstat(way.fd, &st) == 0;
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat first {};
  struct stat second {};
  if (StatReached(a, first) && StatReached(b, second))
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return ResolvedPath(a) == ResolvedPath(b);
}

std::string FileIdentity(const std::string& path) {
  struct stat st {};
  if (!StatReached(path, st)) return {};
  return std::to_string(static_cast<uint64_t>(st.st_dev)) + "-" +
         std::to_string(static_cast<uint64_t>(st.st_ino));
}

namespace {

std::mutex backupFoldersMutex;
std::vector<std::string>& BackupFolders() {
  static std::vector<std::string> folders;
  return folders;
}

// Whether path is folder itself or lies below it (both resolved).
bool Within(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.empty()) return false;
  if (path == folder) return true;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

// Whether the file at the resolved path lies directly in a backup folder.
bool InBackupFolder(const std::string& resolved) {
  const std::string folder = FolderOf(resolved);
  if (folder == ResolvedPath(JoinPath(GetAppDir(), "Backups"))) return true;
  const std::lock_guard<std::mutex> lock(backupFoldersMutex);
  for (const std::string& backups : BackupFolders())
    if (folder == ResolvedPath(backups)) return true;
  return false;
}

// Whether the resolved path is the program folder, the program or one of
// the files the installation lays out beside it, or lies in one of its own
// folders.
bool InProgramFolder(const std::string& resolved) {
  const std::string program = ResolvedPath(GetAppDir());
  if (resolved == program || resolved == ResolvedPath(GetAppFileName())) return true;
  for (const char* own : {"VUMO Installationsanleitung.pdf", "VUMO_3rdParty.html", "vumo.desktop"})
    if (resolved == JoinName(program, own)) return true;
  for (const char* own : {"Backups", "Icons", "Log", "Reports", "ZQTAB"})
    if (Within(resolved, ResolvedPath(JoinPath(program, own)))) return true;
  return false;
}

}  // namespace

void AddBackupFolder(const std::string& folder) {
  if (folder.empty()) return;
  const std::lock_guard<std::mutex> lock(backupFoldersMutex);
  std::vector<std::string>& folders = BackupFolders();
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
}

std::string RefusedOutputFile(const std::string& path, TOutputKind kind) {
  const std::string shown = "\"" + path + "\"";
  if (path.empty()) return "Es wurde keine Datei angegeben.";
  TWay folderWay;
  WalkToFolderOf(path, folderWay);
  if (folderWay.reach == EReach::PlantedLink) return PlantedLinkText(folderWay.link);
  const std::string databaseText =
      "Die Datei " + shown + " gehört zur VUMO Datenbank und darf nicht überschrieben werden.";
  const std::string name = NameOf(path);
  // What stands at the name, and what a link there points to (only looked
  // at: the write replaces a link, it never follows one).
  struct stat entry {};
  struct stat target {};
  const bool named =
      folderWay.Reached() && fstatat(folderWay.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
  const bool exists = named && fstatat(folderWay.fd, name.c_str(), &target, 0) == 0;
  if (exists && !S_ISREG(target.st_mode)) {
    const char* what = S_ISDIR(target.st_mode)                                ? "ein Ordner"
                       : (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode)) ? "ein Gerät"
                       : S_ISFIFO(target.st_mode)                             ? "eine Pipe"
                                                                              : "keine Datei";
    return shown + " ist " + what + ", keine gewöhnliche Datei, und kann nicht überschrieben werden.";
  }
  // Where the name itself lies (its folder as reached), and where a link at
  // it leads.
  const std::string folder = folderWay.Reached() ? PathOfDescriptor(folderWay.fd) : std::string();
  const std::string placed = folder.empty() ? path : folder == "/" ? "/" + name : folder + "/" + name;
  const std::string located = ResolvedPath(path);
  const std::string databaseFolder = ResolvedPath(JoinPath(GetAppDir(), "DB"));
  for (const std::string& at : {placed, located})
    if (Within(at, databaseFolder)) return databaseText;
  // Another name of one of its files (a hard link) is the file itself.
  if (exists) {
    TWay database;
    Walk(databaseFolder, false, database);
    const int listing = database.Reached() ? ReadableFolder(database) : -1;
    bool same = false;
    for (const TFindEntry& file : listing < 0 ? std::vector<TFindEntry>{} : FindIn(listing, "*.*")) {
      struct stat other {};
      if (!same && fstatat(listing, file.Name.c_str(), &other, 0) == 0 && S_ISREG(other.st_mode) &&
          other.st_dev == target.st_dev && other.st_ino == target.st_ino)
        same = true;
    }
    if (listing >= 0) close(listing);
    if (same) return databaseText;
  }
  if (!named) return "";
  for (const std::string& at : {placed, located}) {
    if (at == located && !exists) continue;
    const bool backup = InBackupFolder(at);
    if (backup && kind == TOutputKind::Backup) continue;
    if (backup)
      return "Die Datei " + shown +
             " ist eine Datensicherung und darf nur durch eine Datensicherung ersetzt werden.";
    if (InProgramFolder(at))
      return "Die Datei " + shown + " gehört zum VUMO Programm und darf nicht überschrieben werden.";
  }
  return "";
}

int OpenFile(const std::string& path, int flags, unsigned mode) {
  TWay folder;
  WalkToFolderOf(path, folder);
  if (!folder.Reached()) {
    errno = folder.reach == EReach::PlantedLink ? ELOOP : folder.error != 0 ? folder.error : ENOENT;
    return -1;
  }
  const std::string name = NameOf(path);
  if (name.empty() || name == "." || name == "..") {
    errno = EISDIR;
    return -1;
  }
  return openat(folder.fd, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

bool WriteFileWhole(const std::string& path, const std::function<bool(int)>& write, int* error) {
  int code = 0;
  const int dir = OpenFolderOf(path, code);
  const bool ok = dir >= 0 && WriteInFolder(dir, NameOf(path), write, {}, code);
  if (dir >= 0) close(dir);
  if (!ok && error) *error = code;
  return ok;
}

bool WriteOutputFile(const std::string& path, TOutputKind kind, const std::function<bool(int)>& write,
                     std::string* refusal, int* error) {
  if (refusal) refusal->clear();
  int code = 0;
  const int dir = OpenFolderOf(path, code);
  // The folder checked by its path must be the one open for writing.
  const auto checked = [&] {
    struct stat open {};
    struct stat named {};
    std::string why = RefusedOutputFile(path, kind);
    TWay now;
    WalkToFolderOf(path, now);
    if (why.empty() && (fstat(dir, &open) != 0 || !now.Reached() || fstat(now.fd, &named) != 0 ||
                        open.st_dev != named.st_dev || open.st_ino != named.st_ino))
      why = "Der Ordner von \"" + path + "\" wurde während des Schreibens ersetzt.";
    if (!why.empty() && refusal) *refusal = why;
    return why.empty();
  };
  bool ok = false;
  if (dir < 0) {
    // No folder to write into; a refusal is still told as such.
    if (const std::string why = RefusedOutputFile(path, kind); !why.empty() && refusal) *refusal = why;
  } else if (!checked()) {
    code = EPERM;
  } else {
    // What a write of an earlier process that was killed left here goes.
    RemoveStaleWriteFilesIn(dir);
    ok = WriteInFolder(dir, NameOf(path), write, checked, code);
  }
  if (dir >= 0) close(dir);
  if (!ok && error) *error = code;
  return ok;
}

int RemoveStaleWriteFiles(const std::string& folder) {
  TWay way;
  Walk(folder, false, way);
  const int dir = way.Reached() ? ReadableFolder(way) : -1;
  if (dir < 0) return 0;
  const int removed = RemoveStaleWriteFilesIn(dir);
  close(dir);
  return removed;
}

// Only looks: a link is followed to see what stands there, never to use it.
bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MayEnterFolder(const std::string& folder) { return RefusedByPermissions(folder, X_OK).empty(); }

std::string RefusedByPermissions(const std::string& path, int access) {
  // The effective ids and rights, as an open() of the program would meet them.
  const auto refuses = [](const std::string& at, int mode) {
    return faccessat(AT_FDCWD, at.c_str(), mode, AT_EACCESS) != 0 && errno == EACCES;
  };
  if (path.empty()) return "";
  if (path.starts_with('/') && refuses("/", X_OK)) return "/";
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (refuses(folder, X_OK)) return folder;
  }
  return refuses(path, access) ? path : "";
}

std::string WhatStandsAt(const std::string& path) {
  TWay folder;
  WalkToFolderOf(path, folder);
  const std::string name = NameOf(path);
  struct stat entry {};
  if (!folder.Reached() || fstatat(folder.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return "";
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
  const ssize_t length = readlinkat(folder.fd, name.c_str(), target.data(), target.size());
  target.resize(length > 0 ? static_cast<size_t>(length) : 0);
  const std::string named = "ein Verweis auf \"" + target + "\"";
  // Only looked at, to name it.
  struct stat pointedTo {};
  if (fstatat(folder.fd, name.c_str(), &pointedTo, 0) != 0) return named + ", wo nichts steht";
  const std::string kind = kindOf(pointedTo);
  return kind.empty() ? named : named + ", dort steht " + kind;
}

bool CreateDir(const std::string& path) {
  TWay folder;
  WalkToFolderOf(path, folder);
  return folder.Reached() && mkdirat(folder.fd, NameOf(path).c_str(), 0777) == 0;
}

namespace {

// The source of a copy, opened only when it is a regular file: a FIFO does
// not hold the open, a device is not read, and a link is not followed (the
// factory database and the backups lie in folders the whole group writes).
int OpenCopySource(const std::string& from) {
  TWay folder;
  WalkToFolderOf(from, folder);
  if (!folder.Reached()) {
    errno = folder.reach == EReach::PlantedLink ? ELOOP : ENOENT;
    return -1;
  }
  const int in = openat(folder.fd, NameOf(from).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return -1;
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    errno = EINVAL;
    return -1;
  }
  return in;
}

}  // namespace

bool CopyFileInto(const std::string& from, int out, std::atomic<std::uint64_t>* copied,
                  const std::atomic<bool>* cancelled) {
  const int in = OpenCopySource(from);
  if (in < 0) return false;
  const bool ok = CopyBytes(in, out, copied, cancelled);
  const int code = errno;
  close(in);
  errno = code;
  return ok;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists,
              std::atomic<std::uint64_t>* copied, const std::atomic<bool>* cancelled) {
  if (!failIfExists) {
    // The source must be there before anything is made beside the target.
    const int in = OpenCopySource(from);
    if (in < 0) return false;
    const bool ok = WriteFileWhole(
        to, [in, copied, cancelled](int out) { return CopyBytes(in, out, copied, cancelled); });
    close(in);
    return ok;
  }
  const int in = OpenCopySource(from);
  if (in < 0) return false;
  TWay folder;
  WalkToFolderOf(to, folder);
  const std::string name = NameOf(to);
  const int out = folder.Reached() ? openat(folder.fd, name.c_str(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode)
                                   : -1;
  if (out < 0) {
    close(in);
    return false;
  }
  const bool ok = CopyBytes(in, out, copied, cancelled) && fsync(out) == 0;
  const bool closed = close(out) == 0;
  close(in);
  if (!(ok && closed)) unlinkat(folder.fd, name.c_str(), 0);  // our own half-written file
  return ok && closed;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, int* error) {
  return WriteFileWhole(
      path, [bytes](int out) { return WriteAll(out, bytes); }, error);
}

bool RenameOver(const std::string& from, const std::string& to) {
  TWay fromFolder;
  TWay toFolder;
  WalkToFolderOf(from, fromFolder);
  WalkToFolderOf(to, toFolder);
  if (!fromFolder.Reached() || !toFolder.Reached() ||
      LookIn(toFolder.fd, NameOf(to)).kind == TEntryKind::Directory ||
      renameat(fromFolder.fd, NameOf(from).c_str(), toFolder.fd, NameOf(to).c_str()) != 0)
    return false;
  if (const int dir = ReadableFolder(toFolder); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// unlink() never removes a folder (EISDIR), so no look beforehand.
bool DeleteFile(const std::string& path) {
  TWay folder;
  WalkToFolderOf(path, folder);
  return folder.Reached() && unlinkat(folder.fd, NameOf(path).c_str(), 0) == 0;
}

namespace {

// A move relative to two opened folders. Only where across is set does a
// move to another file system copy.
TMoveResult MoveIn(int fromDir, const std::string& from, int toDir, const std::string& to, bool across) {
  struct stat st {};
  if (fstatat(fromDir, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
    return TMoveResult::Failed;
  if (renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return TMoveResult::Moved;
  if (errno == EEXIST) return TMoveResult::TargetExists;
  if (errno == EINVAL || errno == ENOSYS) {
    // The file system cannot rename without replacing: a hard link refuses
    // an existing name just as well.
    if (linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) == 0) {
      unlinkat(fromDir, from.c_str(), 0);
      return TMoveResult::Moved;
    }
    if (errno == EEXIST) return TMoveResult::TargetExists;
  }
  if (errno == EXDEV && across) {
    // Another file system: copy without replacing, then remove the source.
    // Only a regular file: a link would be copied as what it points to.
    if (!S_ISREG(st.st_mode)) return TMoveResult::Failed;
    const int in = openat(fromDir, from.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return TMoveResult::Failed;
    const int out =
        openat(toDir, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (out < 0) {
      const int code = errno;
      close(in);
      return code == EEXIST ? TMoveResult::TargetExists : TMoveResult::Failed;
    }
    struct stat opened {};
    bool ok = fstat(in, &opened) == 0 && S_ISREG(opened.st_mode) && CopyBytes(in, out) && fsync(out) == 0;
    ok = close(out) == 0 && ok;
    close(in);
    if (ok && unlinkat(fromDir, from.c_str(), 0) == 0) return TMoveResult::Moved;
    unlinkat(toDir, to.c_str(), 0);  // our own copy
    return TMoveResult::Failed;
  }
  return TMoveResult::Failed;
}

// Into toDir under the name from or the first free numbered one.
bool MoveToFreeNameIn(int fromDir, const std::string& from, int toDir, bool across, std::string* movedTo) {
  const std::string& name = from;
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  std::string target = name;
  for (unsigned long counter = 1;; ++counter) {
    const TMoveResult r = MoveIn(fromDir, from, toDir, target, across);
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
    target = kept + number + ext;
  }
}

}  // namespace

TMoveResult MoveFile(const std::string& from, const std::string& to) {
  TWay fromFolder;
  TWay toFolder;
  WalkToFolderOf(from, fromFolder);
  WalkToFolderOf(to, toFolder);
  if (!fromFolder.Reached() || !toFolder.Reached()) return TMoveResult::Failed;
  return MoveIn(fromFolder.fd, NameOf(from), toFolder.fd, NameOf(to), true);
}

bool MoveFileToFreeName(const std::string& from, const std::string& folder, std::string* movedTo) {
  TWay fromFolder;
  TWay toFolder;
  WalkToFolderOf(from, fromFolder);
  Walk(folder, false, toFolder);
  std::string name;
  if (!fromFolder.Reached() || !toFolder.Reached() ||
      !MoveToFreeNameIn(fromFolder.fd, NameOf(from), toFolder.fd, true, &name))
    return false;
  if (movedTo) *movedTo = JoinName(folder, name);
  return true;
}

bool FileIsReadOnly(const std::string& path) {
  TWay folder;
  WalkToFolderOf(path, folder);
  const std::string name = NameOf(path);
  struct stat st {};
  if (!folder.Reached() || fstatat(folder.fd, name.c_str(), &st, 0) != 0) return false;
  // The write bits are the mark; access() adds files of others we may not
  // write (it lets root write anything, the bits do not).
  return (st.st_mode & 0222) == 0 || faccessat(folder.fd, name.c_str(), W_OK, 0) != 0;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  return Match(CodePoints(name), 0, CodePoints(mask), 0);
}

namespace {

// The entries of the opened folder dir (which stays open).
std::vector<TFindEntry> FindIn(int dirFd, std::string_view mask) {
  std::vector<TFindEntry> entries;
  const int listed = dirFd < 0 ? -1 : fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (listed < 0) return entries;
  DIR* dir = fdopendir(listed);
  if (!dir) {
    close(listed);
    return entries;
  }
  rewinddir(dir);  // the copy shares its place with the folder's descriptor
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !MatchesMask(name, mask)) continue;
    // The entry's type as the folder tells it; looked up only for a link
    // (what it points to) and where the file system does not tell it.
    switch (e->d_type) {
      case DT_REG:
      case DT_FIFO:
      case DT_CHR:
      case DT_BLK:
      case DT_SOCK:
        entries.push_back({name, false, false});
        break;
      case DT_DIR:
        entries.push_back({name, true, false});
        break;
      default: {
        struct stat st {};
        const bool link = fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        const bool folder = fstatat(dirFd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
        entries.push_back({name, folder, link});
      }
    }
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const TFindEntry& a, const TFindEntry& b) {
    const std::string ua = AnsiUpperCase(a.Name), ub = AnsiUpperCase(b.Name);
    return ua != ub ? ua < ub : a.Name < b.Name;
  });
  return entries;
}

TEntryLook LookIn(int dir, const std::string& name) {
  struct stat st {};
  if (name.empty() || fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  TEntryLook look;
  look.kind = S_ISREG(st.st_mode)   ? TEntryKind::Regular
              : S_ISDIR(st.st_mode) ? TEntryKind::Directory
              : S_ISLNK(st.st_mode) ? TEntryKind::Link
                                    : TEntryKind::Other;
  look.size = static_cast<int64_t>(st.st_size);
  look.seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  look.nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  return look;
}

}  // namespace

std::vector<TFindEntry> FindFiles(const std::string& folder, std::string_view mask) {
  TWay way;
  Walk(folder, false, way);
  const int dir = way.Reached() ? ReadableFolder(way) : -1;
  if (dir < 0) return {};
  std::vector<TFindEntry> entries = FindIn(dir, mask);
  close(dir);
  return entries;
}

TEntryKind EntryKind(const std::string& path) { return LookAt(path).kind; }

TEntryLook LookAt(const std::string& path) {
  TWay folder;
  WalkToFolderOf(path, folder);
  if (folder.reach == EReach::PlantedLink) {
    // A link stands on the way: that is what is there.
    TEntryLook look;
    look.kind = TEntryKind::Link;
    return look;
  }
  return folder.Reached() ? LookIn(folder.fd, NameOf(path)) : TEntryLook{};
}

double TEntryLook::SecondsSinceModified() const {
  timespec now{};
  if (kind == TEntryKind::Missing || clock_gettime(CLOCK_REALTIME, &now) != 0)
    return std::numeric_limits<double>::max();
  return static_cast<double>(now.tv_sec - seconds) + static_cast<double>(now.tv_nsec - nanoseconds) / 1e9;
}

bool SyncFolder(const std::string& path) {
  TWay way;
  Walk(path, false, way);
  const int fd = way.Reached() ? ReadableFolder(way) : -1;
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

namespace {

// TRegularFile's opening, relative to dir.
int OpenRegularIn(int dir, const std::string& name, int64_t& size, TRegularFile::EOpen& result) {
  // Looked at first, so a FIFO or device is never opened at all.
  switch (LookIn(dir, name).kind) {
    case TEntryKind::Missing:
      result = TRegularFile::EOpen::Missing;
      return -1;
    case TEntryKind::Regular:
      break;
    default:
      result = TRegularFile::EOpen::NotRegular;
      return -1;
  }
  // The entry may have been replaced meanwhile: no link followed, no open
  // that waits, and the descriptor checked again.
  const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result = errno == ELOOP    ? TRegularFile::EOpen::NotRegular
             : errno == ENOENT ? TRegularFile::EOpen::Missing
                               : TRegularFile::EOpen::Failed;
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result = S_ISREG(st.st_mode) ? TRegularFile::EOpen::Failed : TRegularFile::EOpen::NotRegular;
    close(fd);
    return -1;
  }
  size = st.st_size;
  result = TRegularFile::EOpen::Opened;
  return fd;
}

}  // namespace

TRegularFile::EOpen TRegularFile::Open(const std::string& path) {
  Close();
  TWay folder;
  WalkToFolderOf(path, folder);
  switch (folder.reach) {
    case EReach::Reached:
      break;
    case EReach::Missing:
      return EOpen::Missing;
    case EReach::PlantedLink:
    case EReach::NotFolder:
      return EOpen::NotRegular;
    case EReach::Failed:
      return EOpen::Failed;
  }
  EOpen result = EOpen::Failed;
  fd = OpenRegularIn(folder.fd, NameOf(path), size, result);
  return result;
}

TRegularFile::EOpen TRegularFile::Open(const TFolder& folder, const std::string& name) {
  Close();
  if (!folder.IsOpen()) return EOpen::Failed;
  EOpen result = EOpen::Failed;
  fd = OpenRegularIn(folder.Descriptor(), name, size, result);
  return result;
}

TEntryLook TRegularFile::Look() const {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return {};
  TEntryLook look;
  look.kind = TEntryKind::Regular;
  look.size = static_cast<int64_t>(st.st_size);
  look.seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  look.nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  return look;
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

double SecondsSinceModified(const std::string& path) { return LookAt(path).SecondsSinceModified(); }

TFileLock::~TFileLock() { Release(); }

namespace {

// TFileLock's taking, relative to dir; the locked descriptor or -1.
int TakeLockIn(int dir, const std::string& name, TFileLock::ETake& result) {
  using ETake = TFileLock::ETake;
  int handle = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, kFileMode);
  // A folder we may not write: an existing lock file still locks.
  if (handle < 0 && (errno == EACCES || errno == EROFS))
    handle = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (handle < 0) {
    // Something stands under the name that is no lock file of ours, or our
    // lock file cannot be opened: nothing would keep a second program out.
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      result = S_ISREG(st.st_mode) ? ETake::Unopenable : ETake::NotRegular;
    else
      result = ETake::Failed;
    return -1;
  }
  if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(handle);
    result = ETake::NotRegular;
    return -1;
  }
  if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(handle);
    result = error == EWOULDBLOCK ? ETake::HeldElsewhere : ETake::Failed;
    return -1;
  }
  result = ETake::Taken;
  return handle;
}

}  // namespace

TFileLock::ETake TFileLock::Take(const std::string& path) {
  if (fd >= 0) return ETake::Taken;
  TWay folder;
  WalkToFolderOf(path, folder);
  if (folder.reach == EReach::PlantedLink) return ETake::NotRegular;
  if (!folder.Reached()) return ETake::Failed;
  ETake result = ETake::Failed;
  fd = TakeLockIn(folder.fd, NameOf(path), result);
  return result;
}

TFileLock::ETake TFileLock::Take(const TFolder& folder, const std::string& name) {
  if (fd >= 0) return ETake::Taken;
  if (!folder.IsOpen()) return ETake::Failed;
  ETake result = ETake::Failed;
  fd = TakeLockIn(folder.Descriptor(), name, result);
  return result;
}

bool TFileLock::WriteNote(std::string_view note) {
  return fd >= 0 && ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, note);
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

namespace {

// The mark a private folder carries inside, so that it is known as one
// under whatever name it was moved to.
constexpr const char* kPrivateFolderMark = ".vumo-private";

// Deletes the files of the folder open at dir, never descending.
void EmptyFolder(int dir) {
  const int listing = dup(dir);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (!entries) {
    close(listing);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(entries))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  closedir(entries);
  for (const std::string& name : names) unlinkat(dir, name.c_str(), 0);
}

bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder name in parent, emptied and deleted when it is a folder of
// ours (marked: only when it is ours alone and carries the private mark),
// opened without following a link.
void RemoveOwnFolder(int parent, const std::string& name, bool marked) {
  const int dir = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  struct stat held {};
  struct stat mark {};
  if (fstat(dir, &held) == 0 && held.st_uid == geteuid() &&
      (!marked ||
       ((held.st_mode & 077) == 0 && fstatat(dir, kPrivateFolderMark, &mark, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(mark.st_mode)))) {
    EmptyFolder(dir);
    struct stat named {};
    if (fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(named, held))
      unlinkat(parent, name.c_str(), AT_REMOVEDIR);
  }
  close(dir);
}

}  // namespace

TPrivateFolder::~TPrivateFolder() { Remove(); }

bool TPrivateFolder::Make(const std::string& parent, const std::string& prefix) {
  Remove();
  TWay way;
  Walk(parent, false, way);
  parentFd = way.Reached() ? ReadableFolder(way) : -1;
  if (parentFd < 0) return false;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) break;
    std::string candidate = prefix;
    for (const unsigned char r : random) candidate += kLetters[r % (sizeof kLetters - 1)];
    if (mkdirat(parentFd, candidate.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // Between the making and the opening another member may have put
    // something else there: only a folder of ours alone is taken.
    const int made = openat(parentFd, candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (made < 0 || fstat(made, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
      if (made >= 0) close(made);
      break;
    }
    fd = made;
    name = candidate;
    const int mark =
        openat(fd, kPrivateFolderMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (mark < 0 || close(mark) != 0) {
      Remove();
      return false;
    }
  }
  // The path through the descriptor must reach this very folder.
  struct stat held {};
  struct stat reached {};
  if (fd < 0 || fstat(fd, &held) != 0 || stat(EntryPath(".").c_str(), &reached) != 0 ||
      !SameEntry(held, reached)) {
    Remove();
    return false;
  }
  return true;
}

std::string TPrivateFolder::EntryPath(const std::string& entry) const {
  return kHeldFolderPrefix + std::to_string(fd) + "/" + entry;
}

void TPrivateFolder::Remove() {
  if (fd >= 0) {
    EmptyFolder(fd);
    struct stat held {};
    struct stat named {};
    const bool known = fstat(fd, &held) == 0;
    const bool looked = fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    if (known && looked && SameEntry(named, held)) {
      unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    } else if (known) {
      // Another member moved it and may have put a link in its place: the
      // link goes (only the link, never what it names), and the folder
      // under the name it was given (it cannot leave the parent, whose
      // entry ".." in it only we may change).
      if (looked && S_ISLNK(named.st_mode)) unlinkat(parentFd, name.c_str(), 0);
      for (const TFindEntry& entry : FindIn(parentFd, "*")) {
        struct stat other {};
        if (!entry.IsLink && fstatat(parentFd, entry.Name.c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameEntry(other, held)) {
          unlinkat(parentFd, entry.Name.c_str(), AT_REMOVEDIR);
          break;
        }
      }
    }
    close(fd);
  }
  if (parentFd >= 0) close(parentFd);
  fd = parentFd = -1;
  name.clear();
}

void TPrivateFolder::RemoveLeftovers(const std::string& parent, const std::string& prefix) {
  TWay way;
  Walk(parent, false, way);
  const int dir = way.Reached() ? ReadableFolder(way) : -1;
  if (dir < 0) return;
  for (const TFindEntry& entry : FindIn(dir, "*")) {
    const bool named =
        entry.Name.size() == prefix.size() + 6 && entry.Name.compare(0, prefix.size(), prefix) == 0;
    // A link under a private folder's name is only ever a member's, put
    // there when ours was moved: it goes, not what it names.
    if (named && entry.IsLink)
      unlinkat(dir, entry.Name.c_str(), 0);
    else if (entry.IsDirectory && !entry.IsLink)
      RemoveOwnFolder(dir, entry.Name, !named);
  }
  close(dir);
}

bool IsHeldFolderPath(const std::string& path) { return path.rfind(kHeldFolderPrefix, 0) == 0; }

TFolder::~TFolder() { Close(); }

void TFolder::Close() {
  if (fd >= 0) close(fd);
  fd = -1;
  path.clear();
}

namespace {

TFolder::EOpen OpenFolderIn(int dir, const std::string& name, int& fd) {
  fd = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return TFolder::EOpen::Opened;
  // A link, whatever it points to, gives ELOOP; a file ENOTDIR.
  if (errno == ELOOP || errno == ENOTDIR) return TFolder::EOpen::NotFolder;
  return errno == ENOENT ? TFolder::EOpen::Missing : TFolder::EOpen::Failed;
}

}  // namespace

TFolder::EOpen TFolder::Open(const std::string& folderPath) {
  Close();
  planted.clear();
  TWay way;
  Walk(folderPath, false, way);
  switch (way.reach) {
    case EReach::Reached:
      break;
    case EReach::Missing:
      return EOpen::Missing;
    case EReach::NotFolder:
      return EOpen::NotFolder;
    case EReach::PlantedLink:
      planted = way.link;
      return EOpen::PlantedLink;
    case EReach::Failed:
      return EOpen::Failed;
  }
  fd = ReadableFolder(way);
  if (fd < 0) return EOpen::Failed;
  path = folderPath;
  return EOpen::Opened;
}

TFolder::EOpen TFolder::Open(const TFolder& parent, const std::string& name, bool create) {
  Close();
  if (!parent.IsOpen() || !IsPlainName(name)) return EOpen::Failed;
  if (create) mkdirat(parent.fd, name.c_str(), 0777);
  const EOpen result = OpenFolderIn(parent.fd, name, fd);
  if (result == EOpen::Opened) path = JoinName(parent.path, name);
  return result;
}

std::string TFolder::PathNow() const { return PathOfDescriptor(fd); }

std::string TFolder::EntryPath(const std::string& name) const {
  return fd < 0 ? std::string() : kHeldFolderPrefix + std::to_string(fd) + "/" + name;
}

std::string TFolder::Identity() const {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return {};
  return std::to_string(static_cast<uint64_t>(st.st_dev)) + "-" +
         std::to_string(static_cast<uint64_t>(st.st_ino));
}

std::vector<TFindEntry> TFolder::Find(std::string_view mask) const { return FindIn(fd, mask); }

TEntryLook TFolder::Look(const std::string& name) const { return fd < 0 ? TEntryLook{} : LookIn(fd, name); }

TMoveResult TFolder::Move(const std::string& name, const TFolder& to, const std::string& toName) const {
  if (fd < 0 || !to.IsOpen()) return TMoveResult::Failed;
  return MoveIn(fd, name, to.fd, toName, false);
}

bool TFolder::MoveToFreeName(const std::string& name, const TFolder& to, std::string* movedTo) const {
  if (fd < 0 || !to.IsOpen()) return false;
  return MoveToFreeNameIn(fd, name, to.fd, false, movedTo);
}

bool TFolder::Delete(const std::string& name) const { return fd >= 0 && unlinkat(fd, name.c_str(), 0) == 0; }

bool TFolder::Sync() const { return fd >= 0 && fsync(fd) == 0; }

bool TFolder::WriteWhole(const std::string& name, std::string_view bytes) const {
  int code = 0;
  return fd >= 0 && IsPlainName(name) &&
         WriteInFolder(
             fd, name, [&](int out) { return WriteAll(out, bytes); }, {}, code);
}

int64_t FreeSpace(const std::string& folder) {
  TWay way;
  Walk(folder, false, way);
  struct statvfs facts {};
  if (!way.Reached() || fstatvfs(way.fd, &facts) != 0) return -1;
  return static_cast<int64_t>(facts.f_bavail) * static_cast<int64_t>(facts.f_frsize);
}
