// The start of the real program up to its main window mapped on a virtual
// display (Xvfb), on databases of 0, 50,000 and 200,000 AUs with their
// protocols: the median of nine starts each, taken in turns, against the
// empty database's start of the same run. Also the engine's quick check and
// the search for set-aside AUs of each file by themselves, the terms a start
// that waits for them would grow by.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Vumoinit.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStarts = 9;
constexpr auto kDeadline = std::chrono::seconds(60);
const char* const kMainTitle = "VUMO Version 5";

pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& environment) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> copy = environment;
  std::vector<char*> env;
  for (std::string& entry : copy) env.push_back(entry.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(),
                   environment.empty() ? environ : env.data()) != 0)
    return 0;
  return pid;
}

// Xvfb on a display of its choice; the display's name, empty when it failed.
std::string StartDisplay(pid_t& server) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  server = Spawn(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < until && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 200) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    number += c;
  }
  close(fds[0]);
  return number.find('\n') == std::string::npos ? std::string() : ":" + number.substr(0, number.find('\n'));
}

// AUs of a year on vehicles of their own, each with a protocol of about
// 4 KiB, as an import leaves them; written with raw SQLite.
void FillAUsWithProtocols(const std::string& database, int count) {
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* vehicle = nullptr;
  sqlite3_stmt* au = nullptr;
  sqlite3_stmt* protocol = nullptr;
  sqlite3_prepare_v2(
      db, "INSERT INTO Vehicle (ID, LicensePlate, VehicleGroupID, EmissionCode) VALUES (?, ?, 3, '0456')", -1,
      &vehicle, nullptr);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO AUs (ID, VehicleID, AUDate, AUResult, AUResultBitMask, UsingErsatzverfahren, "
      "PlateAssigned, Deleted) VALUES (?, ?, ?, 1, 0, 0, 1, 0)",
      -1, &au, nullptr);
  sqlite3_prepare_v2(
      db, "INSERT INTO Protocols (id_AU, data, filename, importSuccess, compressed) VALUES (?, ?, ?, 1, 0)",
      -1, &protocol, nullptr);
  std::string data(4000, ' ');
  char text[64];
  for (int i = 1; i <= count; ++i) {
    for (std::size_t b = 0; b < data.size(); ++b) data[b] = static_cast<char>('A' + (i * 31 + b * 7) % 26);
    sqlite3_bind_int(vehicle, 1, i);
    std::snprintf(text, sizeof text, "B-ST %d", i);
    sqlite3_bind_text(vehicle, 2, text, -1, SQLITE_TRANSIENT);
    sqlite3_step(vehicle);
    sqlite3_reset(vehicle);
    sqlite3_bind_int(au, 1, i);
    sqlite3_bind_int(au, 2, i);
    std::snprintf(text, sizeof text, "%d-%02d-%02d", 2015 + i % 10, 1 + i % 12, 1 + i % 28);
    sqlite3_bind_text(au, 3, text, -1, SQLITE_TRANSIENT);
    sqlite3_step(au);
    sqlite3_reset(au);
    sqlite3_bind_int(protocol, 1, i);
    sqlite3_bind_blob(protocol, 2, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
    std::snprintf(text, sizeof text, "AU_%08d.AWN", i);
    sqlite3_bind_text(protocol, 3, text, -1, SQLITE_TRANSIENT);
    sqlite3_step(protocol);
    sqlite3_reset(protocol);
  }
  sqlite3_finalize(vehicle);
  sqlite3_finalize(au);
  sqlite3_finalize(protocol);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// An installed workshop's folder: a default inspector, the import and backup
// folders, no reminder and no automatic backup.
struct TStartFolder : TBenchProgramFolder {
  explicit TStartFolder(int aus) {
    for (const char* sub : {"/ZQTAB/FAILED", "/Backups", "/run"}) fs::create_directories(dir + sub);
    fs::permissions(dir + "/run", fs::perms::owner_all, fs::perm_options::replace);
    FillAUsWithProtocols(Database(), aus);
    sqlite3* db = nullptr;
    sqlite3_open(Database().c_str(), &db);
    sqlite3_exec(db,
                 "INSERT INTO Persons (Surname, Lastname, AUResponsiblePerson, IsDefault, Deleted) "
                 "VALUES ('Anna', 'Alt', 1, 1, 0)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* set = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE VUMOConfiguration SET TABFileDir = ?, BackupDir = ?, AutoBackup = '0', "
                       "BackupWarn = '0', WarnGlueBadgeInventory = '0', WarnAUBadgeInventory = '0', "
                       "WarnGAPBadgeInventory = '0', WarnParticleBadgeInventory = '0', WarnService = '0', "
                       "WarnCalibration = '0', WarnTraining = '0', AUImport = '0', CheckForUpdates = '0'",
                       -1, &set, nullptr);
    const std::string inbox = dir + "/ZQTAB", backups = dir + "/Backups";
    sqlite3_bind_text(set, 1, inbox.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(set, 2, backups.c_str(), -1, SQLITE_TRANSIENT);
    CheckSqlite(sqlite3_step(set), db, "configuration");
    sqlite3_finalize(set);
    sqlite3_close(db);
  }
};

bool IsMainWindow(Display* display, Window window) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || !name) return false;
  const bool main = std::strcmp(name, kMainTitle) == 0;
  XFree(name);
  return main;
}

// Seconds from the program's start to its main window mapped; negative
// when it ended or the deadline passed first. The program is ended after.
double TimeToMainWindow(Display* display, const std::string& displayName, const TStartFolder& folder) {
  const std::vector<std::string> environment = {
      "DISPLAY=" + displayName,          "LC_ALL=C.UTF-8",
      "VUMO_APP_DIR=" + folder.dir,      "XDG_RUNTIME_DIR=" + folder.dir + "/run",
      "VUMO_REGISTRY_DIR=" + folder.dir, "HOME=" + folder.dir};
  XSync(display, True);  // no event of an earlier start
  const auto start = Clock::now();
  const pid_t program = Spawn({VUMO_PROGRAM}, environment);
  if (program == 0) return -1;
  double seconds = -1;
  const int fd = ConnectionNumber(display);
  while (seconds < 0 && Clock::now() - start < kDeadline) {
    if (waitpid(program, nullptr, WNOHANG) == program) return -1;
    if (!XPending(display)) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 20);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && IsMainWindow(display, event.xmap.window))
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  kill(program, SIGTERM);
  const auto until = Clock::now() + kDeadline;
  while (waitpid(program, nullptr, WNOHANG) != program) {
    if (Clock::now() > until) {
      kill(program, SIGKILL);
      waitpid(program, nullptr, 0);
      break;
    }
    usleep(10000);
  }
  return seconds;
}

double QuickCheckSeconds(const std::string& database) {
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i)
    runs.push_back(MillisecondsOf([&] {
                     TSQL reader;
                     if (!reader.OpenReadOnly(database) || reader.CheckDatabase() != TSQL::TCheck::Sound)
                       std::fprintf(stderr, "quick check of %s failed\n", database.c_str());
                   }) /
                   1e3);
  return MedianOf(runs);
}

// The search for set-aside AUs by itself, which the start used to run
// before the window showed.
double SetAsideSearchSeconds(const std::string& database) {
  TSQL reader;
  if (!reader.OpenReadOnly(database)) return -1;
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) runs.push_back(MillisecondsOf([&] { FindIncompleteAUs(reader); }) / 1e3);
  return MedianOf(runs);
}

}  // namespace

int main() {
  pid_t server = 0;
  const std::string displayName = StartDisplay(server);
  Display* display = displayName.empty() ? nullptr : XOpenDisplay(displayName.c_str());
  if (!display) {
    std::fprintf(stderr, "no virtual display (Xvfb)\n");
    if (server) kill(server, SIGTERM);
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  struct TSize {
    int aus;
    std::unique_ptr<TStartFolder> folder{};
    std::vector<double> starts{};
    double start = 0, check = 0;
    std::uintmax_t bytes = 0;
  } sizes[] = {{0}, {50000}, {200000}};
  for (TSize& size : sizes) {
    size.folder = std::make_unique<TStartFolder>(size.aus);
    size.bytes = fs::file_size(size.folder->Database());
    TimeToMainWindow(display, displayName, *size.folder);  // the file in the page cache, as on a second start
  }
  // The sizes take turns, so a load that comes and goes on the machine
  // falls on each of them alike.
  for (int i = 0; i < kStarts; ++i)
    for (TSize& size : sizes) {
      const double seconds = TimeToMainWindow(display, displayName, *size.folder);
      if (seconds < 0) {
        std::fprintf(stderr, "the program did not show its main window (%d AUs)\n", size.aus);
        XCloseDisplay(display);
        kill(server, SIGTERM);
        return 1;
      }
      size.starts.push_back(seconds);
    }
  for (TSize& size : sizes) {
    size.start = MedianOf(size.starts);
    size.check = QuickCheckSeconds(size.folder->Database());
    std::printf(
        "%d AUs with protocols (%.0f MiB): start to the main window %.3f s (median of %d); quick check "
        "alone %.3f s; set-aside search alone %.3f s\n",
        size.aus, size.bytes / 1048576.0, size.start, kStarts, size.check,
        SetAsideSearchSeconds(size.folder->Database()));
    std::fflush(stdout);
  }
  for (const TSize& size : sizes)
    if (size.aus > 0)
      std::printf("start on %d AUs: %.2f times the start on an empty database%s\n", size.aus,
                  size.start / sizes[0].start, size.aus == 200000 ? " (goal: at most 1.2)" : "");
  XCloseDisplay(display);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  return 0;
}
