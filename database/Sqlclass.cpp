#include "Sqlclass.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <mutex>
#include <set>
#include <source_location>
#include <string_view>
#include <thread>
#include <utility>

#include "AppPaths.h"
#include "Encoding.h"
#include "FailureCause.h"
#include "FileSystem.h"

TSQL* DBConnection = nullptr;

namespace {

#ifdef VUMO_STATEMENT_CENSUS
// The file of the outermost caller of the statement layer on this thread.
thread_local const char* statementCaller = nullptr;

// A file of the tests: below the tests folder of the tree this file is in,
// its path written as the build writes this one's.
bool OfTheTests(const char* file) {
  static const std::string tests = [] {
    const std::string self = std::source_location::current().file_name();
    const std::string own = "database/Sqlclass.cpp";
    return self.ends_with(own) ? self.substr(0, self.size() - own.size()) + "tests/" : std::string();
  }();
  return file && !tests.empty() && std::string_view(file).starts_with(tests);
}

// The test build writes down every statement of the program it prepares or
// runs when its tests ask for it, once a process and one a line, into a
// file of the process's own in the folder they name: the census of
// statements reads them with their plans.
void CountInCensus(sqlite3_stmt* statement) {
  static const char* const folder = std::getenv("VUMO_CENSUS_SPOOL");
  if (!folder || !*folder || !statement || OfTheTests(statementCaller)) return;
  std::string text = Cp1252ToUtf8(sqlite3_sql(statement));
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  static std::mutex mutex;
  static std::set<std::string> seen;
  const std::lock_guard<std::mutex> lock(mutex);
  if (!seen.insert(text).second) return;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::string path = std::string(folder) + "/" + std::to_string(getpid()) + ".sql";
  const int spool = OpenFile(path, O_WRONLY | O_CREAT | O_APPEND);
  if (spool >= 0) {
    WriteAll(spool, text + "\n");
    close(spool);
  }
}
#else
void CountInCensus(sqlite3_stmt*) {}
#endif

int PrepareStatement(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** statement, const char** tail) {
  const int rc = sqlite3_prepare_v2(db, sql, bytes, statement, tail);
  if (rc == SQLITE_OK) CountInCensus(*statement);
  return rc;
}

// Long enough for a backup copy or a second program to let go of the file.
constexpr int kBusyTimeoutMs = 5000;

// A desktop's page cache (KiB, the negative form of the pragma): a year's
// statistics and a list's pages stay in memory on a large file. No memory
// map: a read error there would end the program instead of failing a
// statement.
constexpr int kPageCacheKiB = 128 * 1024;

using TClock = std::chrono::steady_clock;

// A wait this long is told, so a window can say what the program waits for.
constexpr std::chrono::milliseconds kLockWaitNoticeAfter(1000);
// A lock found again this soon after a wait for it gave up is taken as
// still held: no second wait.
constexpr std::chrono::milliseconds kStillHeldWithin(1000);

// The connections that read for the program's own sake and give way to a
// writer. A writer's busy wait only calls sqlite3_interrupt on them, which
// is safe from any thread; the mutex keeps a connection from closing
// meanwhile.
std::mutex yieldMutex;
std::vector<TSQL*> yielders;
std::atomic<TClock::rep> lastGiveWay{std::numeric_limits<TClock::rep>::min()};

std::mutex noticeMutex;
TSQL::TLockWaitNotice lockWaitNotice;

TSQL::TLockWaitNotice CurrentLockWaitNotice() {
  const std::lock_guard<std::mutex> lock(noticeMutex);
  return lockWaitNotice;
}

// The windows' failure boxes tell the cause of the global connection's last
// failed operation.
[[maybe_unused]] const bool kCauseInstalled =
    (SetFailureCauseSource([] { return DBConnection ? DBConnection->OperationFaultText() : std::string(); }),
     true);

class TStatement {
 public:
  explicit TStatement(sqlite3_stmt* statement) : statement(statement) {}
  ~TStatement() { sqlite3_finalize(statement); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  sqlite3_stmt* get() const { return statement; }

 private:
  sqlite3_stmt* statement;
};

}  // namespace

#ifdef VUMO_STATEMENT_CENSUS
TStatementCaller::TStatementCaller(const std::source_location& where) : outermost(!statementCaller) {
  if (outermost) statementCaller = where.file_name();
}

TStatementCaller::~TStatementCaller() {
  if (outermost) statementCaller = nullptr;
}
#else
TStatementCaller::TStatementCaller(const std::source_location&) {}

TStatementCaller::~TStatementCaller() = default;
#endif

// A statement of a run: a kept one is reset for its next run and released,
// any other finalised.
class TRunStatement {
 public:
  TRunStatement(std::list<TSQL::TKeptStatement>& kept, std::list<TSQL::TKeptStatement>::iterator entry,
                sqlite3_stmt* statement)
      : kept(kept), entry(entry), statement(statement) {}
  ~TRunStatement() {
    if (entry == kept.end()) {
      sqlite3_finalize(statement);
      return;
    }
    if (entry->dropped) {
      sqlite3_finalize(statement);
      kept.erase(entry);
      return;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);  // no pointer into the caller's values stays
    entry->inUse = false;
  }
  TRunStatement(const TRunStatement&) = delete;
  TRunStatement& operator=(const TRunStatement&) = delete;

 private:
  std::list<TSQL::TKeptStatement>& kept;
  std::list<TSQL::TKeptStatement>::iterator entry;
  sqlite3_stmt* statement;
};

namespace {

bool Bind(sqlite3_stmt* statement, int index, const TSQLParam& param) {
  switch (param.Kind()) {
    case TSQLParam::EKind::Null:
      return sqlite3_bind_null(statement, index) == SQLITE_OK;
    case TSQLParam::EKind::Integer:
      return sqlite3_bind_int64(statement, index, param.Integer()) == SQLITE_OK;
    case TSQLParam::EKind::Text: {
      const std::string bytes = Utf8ToCp1252(param.Text());
      return sqlite3_bind_text64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8) == SQLITE_OK;
    }
    case TSQLParam::EKind::Blob:
      // A zero-length blob needs a non-null pointer, or SQLite binds NULL.
      return sqlite3_bind_blob64(statement, index, param.BlobData() ? param.BlobData() : "",
                                 param.BlobLength(), SQLITE_STATIC) == SQLITE_OK;
  }
  return false;
}

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The "?" placeholders of a statement text (all statements of a batch),
// outside literals, quoted names and comments; -1 for a text with numbered
// or named parameters, whose count only the engine knows.
int CountPlaceholders(const std::string& text) {
  int count = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      for (++i; i < n; ++i) {
        if (text[i] != close) continue;
        if (close != ']' && i + 1 < n && text[i + 1] == close) {
          ++i;  // a doubled quote stays inside
          continue;
        }
        break;
      }
    } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 1;
    } else if (c == '?') {
      if (i + 1 < n && text[i + 1] >= '0' && text[i + 1] <= '9') return -1;
      ++count;
    } else if ((c == ':' || c == '@' || c == '$') && i + 1 < n && IsIdentifierChar(text[i + 1]) &&
               (i == 0 || !IsIdentifierChar(text[i - 1]))) {
      return -1;
    }
  }
  return count;
}

}  // namespace

TSQLParam TSQLParam::Blob(const void* data, size_t length) {
  TSQLParam param;
  param.kind = EKind::Blob;
  param.blobData = data;
  param.blobLength = length;
  return param;
}

TSQLRow::TCell TSQLRow::ReadCell(sqlite3_stmt* statement, int column) {
  // Called with the connection's lock held, so the value the column gives
  // may be read through.
  sqlite3_value* value = sqlite3_column_value(statement, column);
  TCell cell;
  cell.type = sqlite3_value_type(value);
  switch (cell.type) {
    case SQLITE_NULL:
      break;
    case SQLITE_INTEGER:
      cell.integer = sqlite3_value_int64(value);
      break;
    case SQLITE_BLOB:
      cell.bytes = static_cast<const char*>(sqlite3_value_blob(value));
      cell.length = sqlite3_value_bytes(value);
      break;
    default:  // a real is read as the engine writes it
      cell.bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
      cell.length = sqlite3_value_bytes(value);
      break;
  }
  return cell;
}

void TSQLRow::Read(sqlite3_stmt* statement) {
  const int n = sqlite3_column_count(statement);
  cells.resize(static_cast<size_t>(n));
  sqlite3_mutex* const lock = sqlite3_db_mutex(sqlite3_db_handle(statement));
  sqlite3_mutex_enter(lock);
  for (int c = 0; c < n; ++c) cells[static_cast<size_t>(c)] = ReadCell(statement, c);
  sqlite3_mutex_leave(lock);
}

void TSQLRow::AssignCell(const TCell& cell, std::string& out) {
  switch (cell.type) {
    case SQLITE_NULL:
      out.clear();
      return;
    case SQLITE_INTEGER: {
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
      out.assign(digits, end);
      return;
    }
    default:
      break;
  }
  const std::string_view bytes(cell.bytes ? cell.bytes : "", static_cast<size_t>(cell.length));
  if (cell.type == SQLITE_BLOB ||
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
    out.assign(bytes);  // an ASCII value reuses the room of the text before
  else
    out = Cp1252ToUtf8(bytes);
}

int32_t TSQLRow::Column(std::string_view name) const {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int32_t>(i);
  return -1;
}

bool TSQLRow::IsNull(int32_t column) const {
  return static_cast<uint32_t>(column) >= cells.size() ||
         cells[static_cast<size_t>(column)].type == SQLITE_NULL;
}

std::string TSQLRow::Text(int32_t column) const {
  std::string text;
  AssignText(column, text);
  return text;
}

void TSQLRow::AssignText(int32_t column, std::string& out) const {
  if (static_cast<uint32_t>(column) >= cells.size()) {
    out.clear();
    return;
  }
  AssignCell(cells[static_cast<size_t>(column)], out);
}

std::optional<int64_t> TSQLRow::Integer(int32_t column) const {
  if (static_cast<uint32_t>(column) >= cells.size()) return std::nullopt;
  const TCell& cell = cells[static_cast<size_t>(column)];
  if (cell.type != SQLITE_INTEGER) return std::nullopt;
  return cell.integer;
}

namespace {

uint64_t NextOpening() {
  static std::atomic<uint64_t> openings{0};
  return ++openings;
}

// The name the engine opens path by, and the file system it opens it with.
std::string EnginePath(const std::string& path, std::unique_ptr<TFolder>& folder);
const char* VfsFor();

}  // namespace

TSQL::TSQL() = default;

TSQL::~TSQL() { Close(); }

bool TSQL::Open(const std::string& path) {
  Close();
  sqlite3* handle = nullptr;
  // The database's folder is the whole group's: a link at the file's name is
  // never followed, while the folders above it may be links of the
  // installation's own.
  std::unique_ptr<TFolder> held;
  const std::string engine = EnginePath(path, held);
  if (engine.empty() || sqlite3_open_v2(engine.c_str(), &handle,
                                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                        VfsFor()) != SQLITE_OK) {
    sqlite3_close(handle);
    return false;
  }
  folder = std::move(held);
  SetUpConnection(handle);
  const std::string cache = "PRAGMA cache_size = -" + std::to_string(kPageCacheKiB);
  sqlite3_exec(handle, cache.c_str(), nullptr, nullptr, nullptr);
  // A commit is on the disk when it returns: the journal's deletion is
  // synced in the database's folder too, so no later change elsewhere (an
  // imported file deleted) can reach the disk before it.
  sqlite3_exec(handle, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
  db = handle;
  opening = NextOpening();
  return true;
}

namespace {

// The engine's reads of a file of a counted connection, added to the
// counter the reading thread names; the rest is the default file system's.
thread_local std::atomic<std::uint64_t>* tReadCounter = nullptr;

struct TCountedFile {
  sqlite3_file base;
  sqlite3_file* real;  // right behind this struct, of the default's size
};

sqlite3_vfs* DefaultVfs() { return sqlite3_vfs_find(nullptr); }
sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<TCountedFile*>(file)->real; }

int CountedClose(sqlite3_file* f) {
  const int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
  f->pMethods = nullptr;
  return rc;
}
int CountedRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  const int rc = Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
  if (tReadCounter && (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)) *tReadCounter += amount;
  return rc;
}
int CountedWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int CountedTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int CountedSync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int CountedFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int CountedLock(sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); }
int CountedUnlock(sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); }
int CountedCheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int CountedFileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int CountedSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int CountedDeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int CountedShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int CountedShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void CountedShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int CountedShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

// Version 2: no memory map, whose reads would go past the count.
const sqlite3_io_methods kCountedMethods = {2,
                                            CountedClose,
                                            CountedRead,
                                            CountedWrite,
                                            CountedTruncate,
                                            CountedSync,
                                            CountedFileSize,
                                            CountedLock,
                                            CountedUnlock,
                                            CountedCheckReservedLock,
                                            CountedFileControl,
                                            CountedSectorSize,
                                            CountedDeviceCharacteristics,
                                            CountedShmMap,
                                            CountedShmLock,
                                            CountedShmBarrier,
                                            CountedShmUnmap,
                                            nullptr,
                                            nullptr};

int CountedOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  auto* counted = reinterpret_cast<TCountedFile*>(file);
  counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
  file->pMethods = nullptr;
  // The engine would follow a link at an entry's name (the database's, its
  // journal's): in a folder the whole group writes, one a member put there.
  if (name && IsHeldFolderPath(name) && LookAt(name).kind == TEntryKind::Link) return SQLITE_CANTOPEN;
  const int rc = real->xOpen(real, name, counted->real, flags, outFlags);
  if (counted->real->pMethods) file->pMethods = &kCountedMethods;
  return rc;
}

// A held folder's entry is given to the system as it stands: resolved, it
// would be the folder's name, which another member can re-point.
int HeldAwareFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  if (IsHeldFolderPath(name)) {
    const size_t length = std::strlen(name);
    if (length + 1 > static_cast<size_t>(size)) return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
  }
  sqlite3_vfs* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return real->xFullPathname(real, name, size, out);
}

// Registered once, beside the default, which stays the default. It also
// opens the entries of held folders.
const char* CountingVfsName() {
  static const char* const name = [] {
    static sqlite3_vfs vfs;
    sqlite3_vfs* real = DefaultVfs();
    vfs = *real;
    vfs.zName = "vumo-counted";
    vfs.szOsFile = static_cast<int>(sizeof(TCountedFile)) + real->szOsFile;
    vfs.pAppData = real;
    vfs.xOpen = CountedOpen;
    vfs.xFullPathname = HeldAwareFullPathname;
    vfs.pNext = nullptr;
    sqlite3_vfs_register(&vfs, 0);
    return vfs.zName;
  }();
  return name;
}

// A held folder's entry as it stands; any other path through its folder,
// opened by the one rule and held in folder while the engine uses the
// name, so the file and those beside it (its journal) are reached in that
// very folder, whatever is put on the way meanwhile. Empty when the rule
// does not reach the folder.
std::string EnginePath(const std::string& path, std::unique_ptr<TFolder>& folder) {
  if (IsHeldFolderPath(path)) return path;
  const std::string name = NameOf(path);
  if (name.empty() || name == "." || name == "..") return {};
  auto opened = std::make_unique<TFolder>();
  if (opened->Open(FolderOf(path)) != TFolder::EOpen::Opened) return {};
  folder = std::move(opened);
  return folder->EntryPath(name);
}

// Every name the engine gets is a held folder's entry, which the counting
// file system opens.
const char* VfsFor() { return CountingVfsName(); }

}  // namespace

bool TSQL::OpenReadOnly(const std::string& path) {
  Close();
  sqlite3* handle = nullptr;
  std::unique_ptr<TFolder> held;
  const std::string engine = EnginePath(path, held);
  if (engine.empty() || sqlite3_open_v2(engine.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW,
                                        VfsFor()) != SQLITE_OK) {
    sqlite3_close(handle);
    return false;
  }
  folder = std::move(held);
  SetUpConnection(handle);
  db = handle;
  opening = NextOpening();
  return true;
}

void TSQL::SetUpConnection(sqlite3* handle) {
  // A statement run again keeps its plan whatever is bound: without this
  // SQLite compiles a kept statement with `LIKE ?` anew on every run, for an
  // index our case-blind LIKE can never use.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
  busyTimeoutMs = kBusyTimeoutMs;
  gaveUp = {};
  waitTold = false;
  busyWithOwnReading = false;
  sqlite3_busy_handler(handle, &TSQL::BusyWait, this);
  if (progress) sqlite3_progress_handler(handle, 100, &TSQL::Progress, this);
  // The program attaches no database: a statement from outside that tries
  // to reach another file fails.
  sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  if (!insertOnly.empty()) sqlite3_set_authorizer(handle, &TSQL::Authorize, this);
}

void TSQL::AllowOnlyInsertsInto(std::vector<std::string> tables) {
  insertOnly = std::move(tables);
  // Statements compiled before are compiled again under the new rule.
  if (db) sqlite3_set_authorizer(db, insertOnly.empty() ? nullptr : &TSQL::Authorize, this);
}

std::string TSQL::LastErrorMessage() const { return db ? sqlite3_errmsg(db) : ""; }

bool TSQL::LastRefused() const { return db && sqlite3_errcode(db) == SQLITE_AUTH; }

int32_t TSQL::LastErrorCode() const { return db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE; }

int32_t TSQL::SetLimit(int32_t kind, int32_t value) { return db ? sqlite3_limit(db, kind, value) : -1; }

int TSQL::Authorize(void* connection, int action, const char* first, const char* second, const char* database,
                    const char*) {
  const TSQL& self = *static_cast<const TSQL*>(connection);
  const auto named = [](const char* name, const std::string& wanted) {
    return name &&
           std::equal(wanted.begin(), wanted.end(), name, name + std::strlen(name), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  };
  const auto allowedTable = [&](const char* table) {
    if (!named(database, "main")) return false;
    return std::any_of(self.insertOnly.begin(), self.insertOnly.end(),
                       [&](const std::string& allowed) { return named(table, allowed); });
  };
  switch (action) {
    case SQLITE_INSERT:
    case SQLITE_READ:
      return allowedTable(first) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_SELECT:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      // What SQLite or its usual extensions can do to files and the process.
      for (const char* reaching : {"load_extension", "readfile", "writefile", "edit", "fts3_tokenizer"})
        if (named(second, reaching)) return SQLITE_DENY;
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

void TSQL::SetBusyTimeout(int32_t milliseconds) { busyTimeoutMs = milliseconds; }

int TSQL::BusyWait(void* connection, int count) {
  TSQL& self = *static_cast<TSQL*>(connection);
  const TClock::time_point now = TClock::now();
  // The program's own reading goes out of the way at every try: an
  // interrupt that came between two of its statements did nothing.
  bool ownReading = false;
  bool stillReading = false;  // one of them is inside a statement yet
  if (!self.yielding) {
    const std::lock_guard<std::mutex> lock(yieldMutex);
    for (TSQL* reader : yielders) {
      if (reader == &self) continue;
      sqlite3_interrupt(reader->db);
      ownReading = true;
      stillReading = stillReading || reader->inStatement;
    }
  }
  if (ownReading) lastGiveWay = now.time_since_epoch().count();
  if (count == 0) {
    self.waitBegan = now;
    if (!ownReading && self.gaveUp != TClock::time_point{} && now - self.gaveUp < kStillHeldWithin) {
      self.busyWithOwnReading = false;
      self.gaveUp = now;
      return 0;
    }
  }
  // Only the latest try tells whose lock it is: a reading broken off at the
  // first one has let go, and what holds the file after it is another's.
  self.busyWithOwnReading = stillReading;
  const auto waited = now - self.waitBegan;
  const auto timeout = std::chrono::milliseconds(self.busyTimeoutMs);
  if (waited >= timeout) {
    self.gaveUp = now;
    return 0;
  }
  if (waited >= kLockWaitNoticeAfter && !self.inNotice) {
    if (const TLockWaitNotice notice = CurrentLockWaitNotice()) {
      self.waitTold = true;
      self.inNotice = true;
      notice(self, true);
      self.inNotice = false;
    }
  }
  // SQLite's own steps of waiting, then a tenth of a second each.
  static constexpr int kDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
  const int delay = count < static_cast<int>(std::size(kDelaysMs)) ? kDelaysMs[count] : 100;
  const auto left = timeout - (TClock::now() - self.waitBegan);
  if (left > TClock::duration::zero())
    std::this_thread::sleep_for(std::min<TClock::duration>(std::chrono::milliseconds(delay), left));
  return 1;
}

void TSQL::EndLockWait() {
  if (!waitTold || inNotice) return;
  waitTold = false;
  if (const TLockWaitNotice notice = CurrentLockWaitNotice()) {
    inNotice = true;
    notice(*this, false);
    inNotice = false;
  }
}

void TSQL::SetLockWaitNotice(TLockWaitNotice notice) {
  const std::lock_guard<std::mutex> lock(noticeMutex);
  lockWaitNotice = std::move(notice);
}

void TSQL::YieldToWriters(bool yield) {
  const std::lock_guard<std::mutex> lock(yieldMutex);
  std::erase(yielders, this);
  yielding = yield && db;
  if (yielding) yielders.push_back(this);
}

bool TSQL::WriterGivesWay() const {
  const std::lock_guard<std::mutex> lock(yieldMutex);
  return std::any_of(yielders.begin(), yielders.end(), [this](const TSQL* other) {
    return other != this && other->db && sqlite3_db_readonly(other->db, "main") == 0;
  });
}

std::chrono::milliseconds TSQL::SinceLastGiveWay() {
  const TClock::rep last = lastGiveWay;
  if (last == std::numeric_limits<TClock::rep>::min()) return std::chrono::hours(24 * 365);
  return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now().time_since_epoch() -
                                                               TClock::duration(last));
}

void TSQL::SetProgressHandler(int32_t instructions, std::function<bool()> handler) {
  progress = std::move(handler);
  if (!db) return;
  if (progress)
    sqlite3_progress_handler(db, std::max(1, instructions), &TSQL::Progress, this);
  else
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
}

int TSQL::Progress(void* connection) {
  const TSQL& self = *static_cast<const TSQL*>(connection);
  return self.progress && self.progress() ? 1 : 0;
}

bool TSQL::AllowDoubleQuotedStrings(bool allow) {
  if (!db) return false;
  const int flag = allow ? 1 : 0;
  return sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, flag, nullptr) == SQLITE_OK &&
         sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, flag, nullptr) == SQLITE_OK;
}

std::list<TSQL::TKeptStatement>::iterator TSQL::TakeKept(const std::string& sql) {
  // From the latest: a statement run again was mostly run lately.
  for (auto back = kept.rbegin(); back != kept.rend(); ++back)
    if (!back->inUse && !back->dropped && back->sql == sql) {
      const auto it = std::prev(back.base());
      kept.splice(kept.end(), kept, it);
      it->inUse = true;
      return it;
    }
  return kept.end();
}

std::list<TSQL::TKeptStatement>::iterator TSQL::Keep(const std::string& sql, sqlite3_stmt* statement) {
  if (kept.size() >= kKeptStatements) {
    const auto unused =
        std::find_if(kept.begin(), kept.end(), [](const TKeptStatement& k) { return !k.inUse; });
    if (unused == kept.end()) return kept.end();
    sqlite3_finalize(unused->statement);
    kept.erase(unused);
  }
  kept.push_back({sql, statement, true});
  return std::prev(kept.end());
}

void TSQL::FinalizeKept() {
  for (auto it = kept.begin(); it != kept.end();) {
    if (it->inUse) {
      it->dropped = true;
      ++it;
      continue;
    }
    sqlite3_finalize(it->statement);
    it = kept.erase(it);
  }
}

void TSQL::Close() {
  YieldToWriters(false);
  EndLockWait();
  ClearResult();
  FinalizeKept();
  if (stmt) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  if (db) {
    // Closing rolls back what is still open. A statement not yet gone keeps
    // the engine's connection until it goes: its folder stays held for good,
    // so the name the engine opens by never reaches another folder.
    if (sqlite3_close(db) != SQLITE_OK) {
      sqlite3_close_v2(db);
      static_cast<void>(folder.release());
    }
    db = nullptr;
  }
  folder.reset();
  transactionDepth = 0;
  unhandledFailures = 0;
  lastFailed = false;
}

void TSQL::ClearResult() {
  resultTable.clear();
  rowCount = 0;
  colCount = 0;
}

int32_t TSQL::Exec(const std::string& sql, bool implicitTransaction, const std::source_location& where) {
  const TStatementCaller caller(where);
  return ExecBound(sql, {}, implicitTransaction);
}

int32_t TSQL::ExecBound(const std::string& sql, const TSQLParams& params, bool implicitTransaction,
                        const std::source_location& where) {
  const TStatementCaller caller(where);
  const auto run = [&]() -> int32_t {
    rowCount = 0;
    colCount = 0;
    if (!db || inNotice) return -1;
    BeginOperation();
    resultTable.clear();
    if (TransactionLost()) return -1;
    if (!implicitTransaction || InTransaction()) {
      const int32_t rows = Run(sql, params);
      if (rows < 0) NoteFailure();
      return rows;
    }

    if (Run("BEGIN", {}) < 0) {
      NoteFailure();
      return -1;
    }
    const int32_t rows = Run(sql, params);
    if (rows < 0) NoteFailure();
    std::vector<std::optional<std::string>> kept;
    kept.swap(resultTable);
    const int32_t keptRows = rowCount, keptCols = colCount;
    if (rows < 0) {
      Run("ROLLBACK", {});
      ClearResult();
      return -1;
    }
    if (Run("COMMIT", {}) < 0) {
      NoteFailure();
      if (InTransaction()) Run("ROLLBACK", {});
      ClearResult();
      return -1;
    }
    resultTable.swap(kept);
    rowCount = keptRows;
    colCount = keptCols;
    return rows;
  };
  const int32_t rows = run();
  NoteOutcome(rows >= 0);
  return rows;
}

int32_t TSQL::ExecEach(const std::string& sql, const TSQLParams& params, const TRowSink& sink,
                       const std::source_location& where) {
  const TStatementCaller caller(where);
  std::vector<std::string> values;
  return ExecRows(sql, params, [&](const TSQLRow& row) {
    values.resize(static_cast<size_t>(row.Columns()));
    for (int32_t c = 0; c < row.Columns(); ++c) row.AssignText(c, values[static_cast<size_t>(c)]);
    sink(row.Names(), values);
  });
}

int32_t TSQL::ExecRows(const std::string& sql, const TSQLParams& params, const TRowReader& each,
                       const std::source_location& where) {
  const TStatementCaller caller(where);
  if (!db || inNotice) {
    NoteOutcome(false);
    return -1;
  }
  ClearResult();
  BeginOperation();
  if (TransactionLost()) {
    NoteOutcome(false);
    return -1;
  }
  // A reader that throws ends the statement as a failure too.
  bool ended = false;
  struct TCount {
    TSQL& connection;
    const bool& ended;
    ~TCount() {
      if (!ended) connection.NoteOutcome(false);
    }
  } count{*this, ended};
  const int32_t rows = Run(sql, params, &each);
  ClearResult();  // the rows went to the reader; nothing is held to read
  if (rows < 0) NoteFailure();
  ended = true;
  NoteOutcome(rows >= 0);
  return rows;
}

// Runs every statement of the text, collecting the rows as sqlite3_get_table
// would: one header of names, then the rows of all statements.
int32_t TSQL::Run(const std::string& sql, const TSQLParams& params, const TRowReader* reader) {
  ClearResult();
  if (inNotice) return -1;
  struct TEndWait {
    TSQL& connection;
    ~TEndWait() { connection.EndLockWait(); }
  } endWait{*this};
  // Set until every statement of the text is finalised: until then this
  // connection may hold the file.
  struct TStepping {
    std::atomic<bool>& flag;
    explicit TStepping(std::atomic<bool>& flag) : flag(flag) { flag = true; }
    ~TStepping() { flag = false; }
  } stepping{inStatement};
  // A text run lately is found compiled under its own words: neither
  // converted nor counted again.
  auto taken = TakeKept(sql);
  const bool wasKept = taken != kept.end();
  const std::string text = wasKept ? std::string() : Utf8ToCp1252(sql);
  const char* tail = text.c_str();
  const char* const end = text.c_str() + text.size();
  // Values that do not fit the placeholders are refused before the first
  // statement of a batch has written anything.
  int placeholders = wasKept ? sqlite3_bind_parameter_count(taken->statement) : CountPlaceholders(text);
  if (placeholders < 0) {
    // Numbered or named parameters: every statement is prepared first and
    // counted by the engine. A batch whose later statement needs what an
    // earlier one creates cannot be counted so and is refused.
    placeholders = 0;
    for (const char* rest = tail; rest < end;) {
      sqlite3_stmt* raw = nullptr;
      const char* next = nullptr;
      const int rc = PrepareStatement(db, rest, static_cast<int>(end - rest), &raw, &next);
      TStatement counted(raw);
      if (rc != SQLITE_OK) return -1;
      rest = next;
      if (raw) placeholders += sqlite3_bind_parameter_count(raw);
    }
  }
  if (static_cast<size_t>(placeholders) != params.size()) {
    if (wasKept) taken->inUse = false;
    return -1;
  }
  size_t nextParam = 0;
  std::vector<std::optional<std::string>> table;
  std::vector<std::string> names;
  TSQLRow row(names);
  int32_t rows = 0;
  int32_t cols = 0;

  while (taken != kept.end() || tail < end) {
    sqlite3_stmt* raw = nullptr;
    const char* next = end;
    auto entry = std::exchange(taken, kept.end());
    if (entry != kept.end()) {
      raw = entry->statement;
      CountInCensus(raw);  // compiled for another caller, perhaps a test's
    } else {
      if (PrepareStatement(db, tail, static_cast<int>(end - tail), &raw, &next) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return -1;
      }
      if (!raw) {
        tail = next;
        continue;  // only blanks or a comment
      }
      // The whole text one statement: kept for the next run of it.
      if (tail == text.c_str() &&
          std::all_of(next, end, [](char c) { return c == ';' || std::isspace(uint8_t(c)); }))
        entry = Keep(sql, raw);
    }
    tail = next;
    TRunStatement statement(kept, entry, raw);

    const int paramCount = sqlite3_bind_parameter_count(raw);
    for (int i = 1; i <= paramCount; ++i) {
      if (nextParam >= params.size() || !Bind(raw, i, params[nextParam++])) return -1;
    }

    for (;;) {
      const int rc = sqlite3_step(raw);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) return -1;
      const int n = sqlite3_column_count(raw);
      if (rows == 0) {
        cols = n;
        for (int c = 0; c < n; ++c) {
          const char* name = sqlite3_column_name(raw, c);
          if (reader)
            names.push_back(Cp1252ToUtf8(name ? name : ""));
          else
            table.emplace_back(Cp1252ToUtf8(name ? name : ""));
        }
      } else if (n != cols) {
        return -1;  // a batch whose queries do not fit into one table
      }
      row.Read(raw);
      if (reader) {
        (*reader)(row);
      } else {
        for (int c = 0; c < n; ++c)
          table.push_back(row.IsNull(c) ? std::nullopt : std::optional<std::string>(row.Text(c)));
      }
      ++rows;
    }
  }
  if (nextParam != params.size()) return -1;

  resultTable.swap(table);
  rowCount = rows;
  colCount = rows > 0 ? cols : 0;
  if (rows == 0) resultTable.clear();
  return rows;
}

int32_t TSQL::GetValue(int32_t column, int32_t row, std::string& value) const {
  value.clear();
  if (!db) return -1;
  if (row < 0 || row >= rowCount) return -2;
  if (static_cast<uint32_t>(column) >= static_cast<uint32_t>(colCount)) return -3;
  const auto& cell = resultTable[static_cast<size_t>(row + 1) * colCount + column];
  if (cell) value = *cell;
  return 1;
}

bool TSQL::GetColumnNames(std::vector<std::string>& names) const {
  if (!db || rowCount <= 0 || colCount <= 0) return false;
  for (int32_t c = 0; c < colCount; ++c) names.push_back(resultTable[c].value_or(""));
  return true;
}

int32_t TSQL::Changes() const { return db ? sqlite3_changes(db) : -1; }

int32_t TSQL::LastInsertId() const {
  if (!db) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(sqlite3_last_insert_rowid(db)));
}

bool TSQL::InTransaction() const { return db && sqlite3_get_autocommit(db) == 0; }

TSQL::TCheck TSQL::CheckDatabase(bool full) {
  if (!db) return TCheck::Damaged;
  const int32_t rows = Run(full ? "PRAGMA integrity_check" : "PRAGMA quick_check", {});
  if (rows < 0) {
    const int code = sqlite3_errcode(db) & 0xff;
    ClearResult();
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return TCheck::Locked;
    if (code == SQLITE_INTERRUPT) return TCheck::Interrupted;
    return code == SQLITE_NOTADB ? TCheck::NoDatabase : TCheck::Damaged;
  }
  std::string answer;
  const bool sound = rows == 1 && GetValue(0, 0, answer) == 1 && answer == "ok";
  ClearResult();
  return sound ? TCheck::Sound : TCheck::Damaged;
}

TSQL::TCheck TSQL::CheckDatabase(bool full, std::atomic<std::uint64_t>& read) {
  tReadCounter = &read;
  const TCheck check = CheckDatabase(full);
  tReadCounter = nullptr;
  return check;
}

TSQL::TCheck TSQL::CheckHeaderAndSchema() {
  if (!db) return TCheck::Damaged;
  // Every schema row is parsed on the way, so a broken schema page fails.
  const int32_t rows = Run("SELECT COUNT(*) FROM sqlite_master", {});
  if (rows < 0) {
    const int code = sqlite3_errcode(db) & 0xff;
    ClearResult();
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return TCheck::Locked;
    return code == SQLITE_NOTADB ? TCheck::NoDatabase : TCheck::Damaged;
  }
  ClearResult();
  return TCheck::Sound;
}

void TSQL::Interrupt() {
  if (db) sqlite3_interrupt(db);
}

namespace {

std::string SavepointName(int32_t level) { return "vumo_level_" + std::to_string(level); }

// A failure the statement itself caused; every other one is the system's.
bool IsStatementFault(int primaryCode) {
  return primaryCode == SQLITE_CONSTRAINT || primaryCode == SQLITE_MISMATCH || primaryCode == SQLITE_TOOBIG;
}

}  // namespace

bool TSQL::BeginTransaction(bool takeWriteLock) {
  if (!db || inNotice) return false;
  BeginOperation();
  if (transactionDepth == 0) {
    if (InTransaction()) return false;  // opened past the layer: not ours to nest in
    if (Run(takeWriteLock || WriterGivesWay() ? "BEGIN IMMEDIATE" : "BEGIN", {}) < 0) {
      NoteFailure();
      return false;
    }
  } else {
    if (TransactionLost()) return false;
    if (Run("SAVEPOINT " + SavepointName(transactionDepth), {}) < 0) {
      NoteFailure();
      return false;
    }
  }
  ++transactionDepth;
  return true;
}

bool TSQL::CommitTransaction() {
  if (!db || inNotice || transactionDepth == 0) return false;
  if (transactionDepth == 1) {
    const bool lost = TransactionLost();
    transactionDepth = 0;
    if (lost) return false;
    if (Run("COMMIT", {}) >= 0) return true;
    NoteFailure();
    // Some refusals keep the transaction open; none may swallow later writes.
    if (InTransaction()) Run("ROLLBACK", {});
    return false;
  }
  const std::string name = SavepointName(--transactionDepth);
  if (TransactionLost()) return false;
  if (Run("RELEASE " + name, {}) >= 0) return true;
  NoteFailure();
  Run("ROLLBACK TO " + name, {});
  Run("RELEASE " + name, {});
  return false;
}

bool TSQL::RollbackTransaction() {
  if (!db || inNotice || transactionDepth == 0) return false;
  if (transactionDepth == 1) {
    transactionDepth = 0;
    Run("ROLLBACK", {});
    // Some errors end the transaction in the engine already; either way none is open.
    return !InTransaction();
  }
  const std::string name = SavepointName(--transactionDepth);
  if (TransactionLost()) return false;
  const bool undone = Run("ROLLBACK TO " + name, {}) >= 0;
  const bool released = Run("RELEASE " + name, {}) >= 0;
  return undone && released;
}

bool TSQL::TransactionLost() {
  if (transactionDepth == 0 || InTransaction()) return false;
  if (faultCode == 0) {
    faultCode = faultExtended = SQLITE_ABORT;
    faultMessage = "transaction ended by the engine";
  }
  return true;
}

void TSQL::NoteFailure() {
  if (!db) return;
  const int code = sqlite3_extended_errcode(db);
  if (code == SQLITE_OK || IsStatementFault(code & 0xff)) return;
  // A statement refused under AllowOnlyInsertsInto is its own fault.
  if ((code & 0xff) == SQLITE_AUTH && !insertOnly.empty()) return;
  if (operationFault == 0) {
    operationFault = code;
    operationOwnReading = (code & 0xff) == SQLITE_BUSY && busyWithOwnReading;
    operationMessage = sqlite3_errmsg(db);
  }
  if (faultCode != 0) return;
  faultCode = code & 0xff;
  faultExtended = code;
  faultMessage = sqlite3_errmsg(db);
  faultOwnReading = faultCode == SQLITE_BUSY && busyWithOwnReading;
}

void TSQL::BeginOperation() {
  if (transactionDepth > 0 || InTransaction()) return;
  operationFault = 0;
  operationMessage.clear();
}

std::string TSQL::OperationFaultText() const {
  return CauseText(operationFault, operationMessage, operationOwnReading, false);
}

std::string TSQL::FaultText() const { return CauseText(faultExtended, faultMessage, faultOwnReading, true); }

std::string TSQL::CauseText(int32_t extendedCode, const std::string& message, bool ownReading,
                            bool unknownToo) const {
  if (extendedCode == SQLITE_OK) return "";
  // Deleted or moved away while open: the engine calls that read-only.
  const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
  if (extendedCode == SQLITE_READONLY_DBMOVED || (file && *file && !FileExists(file)))
    return "Die Datenbankdatei ist nicht mehr vorhanden.";
  const int32_t code = extendedCode & 0xff;
  switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      if (ownReading) return "Die Datenbank wird gerade vom Programm selbst geprüft.";
      return "Die Datenbank ist durch ein anderes Programm gesperrt.";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "Die Datenbank ist schreibgeschützt.";
    case SQLITE_FULL:
      return "Der Datenträger der Datenbank ist voll.";
    case SQLITE_CANTOPEN:
      return "Die Datenbank kann nicht geöffnet werden.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return "Die Datenbankdatei ist beschädigt.";
    default:
      return unknownToo ? "Datenbankfehler " + std::to_string(code) + ": " + message : std::string();
  }
}

void TSQL::ClearFault() {
  faultCode = 0;
  faultOwnReading = false;
  faultExtended = 0;
  faultMessage.clear();
}

void TSQL::NoteOutcome(bool ok) {
  lastFailed = !ok;
  if (!ok) ++unhandledFailures;
}

void TSQL::FailureHandled() {
  if (!lastFailed) return;
  lastFailed = false;
  --unhandledFailures;
}

void TSQL::ForgetFailuresSince(int32_t count) {
  if (unhandledFailures <= count) return;
  unhandledFailures = count;
  lastFailed = false;
}

std::string TSQL::EscapeQuotes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

bool TSQL::Prepare(const std::string& sql, sqlite3_stmt** statement, const std::source_location& where) {
  const TStatementCaller caller(where);
  sqlite3_stmt** slot = statement ? statement : &stmt;
  if (*slot) {
    sqlite3_finalize(*slot);
    *slot = nullptr;
  }
  if (!db || inNotice || TransactionLost()) {
    NoteOutcome(false);
    return false;
  }
  const std::string text = Utf8ToCp1252(sql);
  const int rc = PrepareStatement(db, text.c_str(), -1, slot, nullptr);
  EndLockWait();
  if (rc != SQLITE_OK || !*slot) {
    NoteFailure();
    NoteOutcome(false);
    sqlite3_finalize(*slot);
    *slot = nullptr;
    return false;
  }
  return true;
}

bool TSQL::BindBlob(const void* data, int32_t length, sqlite3_stmt** statement) {
  sqlite3_stmt** slot = statement ? statement : &stmt;
  if (!*slot) return false;
  if (length < 0 || sqlite3_bind_blob(*slot, 1, data ? data : "", length, SQLITE_STATIC) != SQLITE_OK) {
    NoteOutcome(false);
    sqlite3_finalize(*slot);
    *slot = nullptr;
    return false;
  }
  return true;
}

bool TSQL::Step(sqlite3_stmt** statement) {
  sqlite3_stmt** slot = statement ? statement : &stmt;
  if (!*slot || inNotice) {
    NoteOutcome(false);
    return false;
  }
  // A locked database is waited for by the connection's busy timeout; a busy
  // answer after it is a failure.
  int rc;
  do {
    rc = sqlite3_step(*slot);
  } while (rc == SQLITE_ROW);
  EndLockWait();
  if (rc != SQLITE_DONE) NoteFailure();
  NoteOutcome(rc == SQLITE_DONE);
  sqlite3_finalize(*slot);
  *slot = nullptr;
  return rc == SQLITE_DONE;
}

TSQLStatement::TSQLStatement(TSQL& connection, const std::string& sql, const std::source_location& where)
    : connection(connection), handle(connection.db) {
  const TStatementCaller caller(where);
  if (!handle || connection.inNotice) return;
  // A failure to compile is this statement's own, not an earlier one's.
  connection.BeginOperation();
  const std::string text = Utf8ToCp1252(sql);
  const char* const end = text.c_str() + text.size();
  const char* tail = nullptr;
  if (PrepareStatement(connection.db, text.c_str(), static_cast<int>(text.size()), &statement, &tail) !=
      SQLITE_OK) {
    connection.NoteFailure();
    sqlite3_finalize(statement);
    statement = nullptr;
    return;
  }
  // A second statement in the text would never run: refused.
  sqlite3_stmt* more = nullptr;
  const bool rest =
      tail && tail < end &&
      (PrepareStatement(connection.db, tail, static_cast<int>(end - tail), &more, nullptr) != SQLITE_OK ||
       more);
  sqlite3_finalize(more);
  connection.EndLockWait();
  if (rest) {
    sqlite3_finalize(statement);
    statement = nullptr;
  }
}

TSQLStatement::~TSQLStatement() { sqlite3_finalize(statement); }

bool TSQLStatement::Start(const TSQLParams& params) {
  failed = true;
  const auto refused = [this] {
    if (connection.db == handle) connection.NoteOutcome(false);
    return false;
  };
  if (!statement || connection.db != handle || connection.inNotice) return refused();
  connection.BeginOperation();
  connection.ClearResult();
  if (connection.TransactionLost()) return refused();
  sqlite3_reset(statement);
  if (static_cast<size_t>(sqlite3_bind_parameter_count(statement)) != params.size()) return refused();
  for (size_t i = 0; i < params.size(); ++i)
    if (!Bind(statement, static_cast<int>(i) + 1, params[i])) return refused();
  failed = false;
  connection.NoteOutcome(true);
  return true;
}

bool TSQLStatement::Next() {
  if (failed) return false;
  if (!statement || connection.db != handle || connection.inNotice) {
    failed = true;
    if (connection.db == handle) connection.NoteOutcome(false);
    return false;
  }
  const int rc = sqlite3_step(statement);
  connection.EndLockWait();
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    failed = true;
    connection.NoteFailure();
    connection.NoteOutcome(false);
  }
  // Done: the statement lets go of what it read.
  sqlite3_reset(statement);
  return false;
}

bool TSQLStatement::Run(const TSQLParams& params) {
  if (!Start(params)) return false;
  while (Next()) {
  }
  return !failed;
}

int64_t TSQLStatement::Integer(int32_t column) const { return sqlite3_column_int64(statement, column); }

std::string TSQLStatement::Text(int32_t column) const {
  if (!statement || column < 0 || column >= sqlite3_column_count(statement)) return std::string();
  sqlite3_mutex* const lock = sqlite3_db_mutex(sqlite3_db_handle(statement));
  sqlite3_mutex_enter(lock);
  const TSQLRow::TCell cell = TSQLRow::ReadCell(statement, column);
  std::string text;
  TSQLRow::AssignCell(cell, text);
  sqlite3_mutex_leave(lock);
  return text;
}

namespace {

TSQL::TFoldedCopy FoldedCopyFailure(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
      return TSQL::TFoldedCopy::NoDatabase;
    case SQLITE_CORRUPT:
      return TSQL::TFoldedCopy::Damaged;
    default:
      return TSQL::TFoldedCopy::Failed;
  }
}

// Pages copied by one step of the engine's backup: a cancel is seen between
// steps.
constexpr int kPagesPerStep = 1024;

void CopyStepDone() {
  if (TSQL::CopyStep) TSQL::CopyStep();
}

// Copies the pages of the database open at from into the empty file target,
// which the engine must not reach through a link, and leaves it in
// rollback-journal mode; never more than limit bytes of pages (TooLarge).
// copied grows by the bytes of each step.
TSQL::TFoldedCopy BackUpInto(sqlite3* from, const std::string& target, std::uint64_t limit,
                             std::atomic<std::uint64_t>* copied, const std::atomic<bool>* cancelled) {
  sqlite3* to = nullptr;
  std::unique_ptr<TFolder> held;
  const std::string engine = EnginePath(target, held);
  if (engine.empty() || sqlite3_open_v2(engine.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                                        VfsFor()) != SQLITE_OK) {
    sqlite3_close(to);
    return TSQL::TFoldedCopy::Failed;
  }
  sqlite3_limit(to, SQLITE_LIMIT_ATTACHED, 0);
  int code = SQLITE_ERROR;
  bool stopped = false;
  bool tooLarge = false;
  int pageSize = 0;
  sqlite3_stmt* size = nullptr;
  if (sqlite3_prepare_v2(from, "PRAGMA page_size", -1, &size, nullptr) == SQLITE_OK &&
      sqlite3_step(size) == SQLITE_ROW)
    pageSize = sqlite3_column_int(size, 0);
  sqlite3_finalize(size);
  sqlite3_backup* backup = pageSize > 0 ? sqlite3_backup_init(to, "main", from, "main") : nullptr;
  if (backup) {
    // The engine counts a last part of a page as a page.
    const std::uint64_t limitPages = (limit + pageSize - 1) / static_cast<std::uint64_t>(pageSize);
    std::uint64_t done = 0;
    for (;;) {
      if (cancelled && *cancelled) {
        stopped = true;
        break;
      }
      // Never a page past the limit: the last step takes what is left of it,
      // and a step of none only tells whether more pages are there.
      const std::uint64_t left = limitPages > done ? limitPages - done : 0;
      const int step =
          sqlite3_backup_step(backup, static_cast<int>(std::min<std::uint64_t>(left, kPagesPerStep)));
      const auto now =
          static_cast<std::uint64_t>(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup));
      if (copied && now > done) *copied += (now - done) * static_cast<std::uint64_t>(pageSize);
      done = now;
      CopyStepDone();
      if (step == SQLITE_OK && static_cast<std::uint64_t>(sqlite3_backup_pagecount(backup)) > limitPages) {
        tooLarge = true;
        break;
      }
      if (step == SQLITE_OK || step == SQLITE_BUSY || step == SQLITE_LOCKED) continue;
      break;
    }
    code = sqlite3_backup_finish(backup);
  } else {
    code = sqlite3_errcode(to);
  }
  TSQL::TFoldedCopy result = stopped             ? TSQL::TFoldedCopy::Cancelled
                             : tooLarge          ? TSQL::TFoldedCopy::TooLarge
                             : code == SQLITE_OK ? TSQL::TFoldedCopy::Copied
                                                 : FoldedCopyFailure(code);
  if (result == TSQL::TFoldedCopy::Copied) {
    // The pages carry the source's journal mode; ours is the rollback journal.
    sqlite3_stmt* statement = nullptr;
    bool rollback =
        sqlite3_prepare_v2(to, "PRAGMA journal_mode = DELETE", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW;
    if (rollback) {
      const unsigned char* mode = sqlite3_column_text(statement, 0);
      rollback = mode && std::string(reinterpret_cast<const char*>(mode)) == "delete";
    }
    sqlite3_finalize(statement);
    if (!rollback) result = TSQL::TFoldedCopy::Failed;
  }
  if (sqlite3_close(to) != SQLITE_OK) result = TSQL::TFoldedCopy::Failed;
  return result;
}

// Opens path (read-only or not), reads its schema, which rolls back or
// folds in what lies beside the file, and backs it up into target.
TSQL::TFoldedCopy FoldInto(const std::string& path, int flags, const std::string& target, std::uint64_t limit,
                           std::atomic<std::uint64_t>* copied, const std::atomic<bool>* cancelled) {
  TSQL::TFoldedCopy result = TSQL::TFoldedCopy::Failed;
  sqlite3* from = nullptr;
  std::unique_ptr<TFolder> held;
  const std::string engine = EnginePath(path, held);
  if (!engine.empty() &&
      sqlite3_open_v2(engine.c_str(), &from, flags | SQLITE_OPEN_NOFOLLOW, VfsFor()) == SQLITE_OK) {
    sqlite3_limit(from, SQLITE_LIMIT_ATTACHED, 0);
    // A log is read through, never written into the copy it came with.
    sqlite3_db_config(from, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const int code = sqlite3_exec(from, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    result = code == SQLITE_OK ? BackUpInto(from, target, limit, copied, cancelled)
                               : FoldedCopyFailure(sqlite3_extended_errcode(from));
  }
  sqlite3_close(from);
  return result;
}

// Copies the opened file from its start into the new file to, at most
// limit bytes: a longer one is TooLarge.
TSQL::TFoldedCopy CopyBounded(const TRegularFile& in, const std::string& to, std::uint64_t limit,
                              std::atomic<std::uint64_t>* copied, const std::atomic<bool>* cancelled) {
  if (lseek(in.Descriptor(), 0, SEEK_SET) != 0) return TSQL::TFoldedCopy::Failed;
  const int out = OpenFile(to, O_WRONLY | O_CREAT | O_EXCL);
  if (out < 0) return TSQL::TFoldedCopy::Failed;
  CopyStepDone();
  TSQL::TFoldedCopy result = TSQL::TFoldedCopy::Copied;
  std::vector<char> buffer(1 << 20);
  std::uint64_t total = 0;
  for (;;) {
    if (cancelled && *cancelled) {
      result = TSQL::TFoldedCopy::Cancelled;
      break;
    }
    // One byte more than the limit tells a file grown past it.
    const std::uint64_t wanted = std::min<std::uint64_t>(buffer.size(), limit - total + 1);
    const ssize_t got = read(in.Descriptor(), buffer.data(), wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = TSQL::TFoldedCopy::Failed;
      break;
    }
    if (got == 0) break;
    if (total + static_cast<std::uint64_t>(got) > limit) {
      result = TSQL::TFoldedCopy::TooLarge;
      break;
    }
    if (!WriteAll(out, std::string_view(buffer.data(), static_cast<size_t>(got)))) {
      result = TSQL::TFoldedCopy::Failed;
      break;
    }
    total += static_cast<std::uint64_t>(got);
    if (copied) *copied += static_cast<std::uint64_t>(got);
  }
  if (close(out) != 0 && result == TSQL::TFoldedCopy::Copied) result = TSQL::TFoldedCopy::Failed;
  CopyStepDone();
  return result;
}

}  // namespace

TSQL::TFoldedCopy TSQL::CopyFolded(const std::string& source, const std::string& target,
                                   const TCopyBounds& bounds, std::atomic<std::uint64_t>* copied,
                                   const std::atomic<bool>* cancelled) {
  // The chosen file as it was checked; a file grown since is not copied.
  TRegularFile chosen;
  if (chosen.Open(source) != TRegularFile::EOpen::Opened) return TFoldedCopy::Failed;
  const auto grown = [&chosen, &bounds] { return chosen.Look().size > static_cast<int64_t>(bounds.source); };
  if (grown()) return TFoldedCopy::TooLarge;
  // The new file, made here and nowhere else.
  const int made = OpenFile(target, O_WRONLY | O_CREAT | O_EXCL);
  if (made < 0 || close(made) != 0) return TFoldedCopy::Failed;
  CopyStepDone();
  TFoldedCopy result = TFoldedCopy::Failed;
  // Whatever stands beside it, a link too, is no file to read in place.
  const bool beside = EntryKind(source + "-wal") != TEntryKind::Missing ||
                      EntryKind(source + "-journal") != TEntryKind::Missing;
  if (!beside) {
    // Nothing to roll back or fold in: the engine only reads the file.
    result = FoldInto(source, SQLITE_OPEN_READONLY, target, bounds.source, copied, cancelled);
  } else {
    // The engine rolls a hot journal back, and folds a log into its file,
    // only in copies of our own, in target's private folder.
    // What lies beside it is read only as a regular file, never through a
    // link.
    const std::string copy = FolderOf(target) + "/backup.db";
    result = CopyBounded(chosen, copy, bounds.source, copied, cancelled);
    const std::pair<const char*, std::uint64_t> parts[] = {{"-wal", bounds.wal},
                                                           {"-journal", bounds.journal}};
    for (const auto& [part, limit] : parts) {
      if (result != TFoldedCopy::Copied || EntryKind(source + part) == TEntryKind::Missing) continue;
      TRegularFile in;
      result = in.Open(source + part) == TRegularFile::EOpen::Opened
                   ? CopyBounded(in, copy + part, limit, copied, cancelled)
                   : TFoldedCopy::Failed;
    }
    if (result == TFoldedCopy::Copied)
      result = FoldInto(copy, SQLITE_OPEN_READWRITE, target, bounds.source + bounds.journal + bounds.wal,
                        copied, cancelled);
    for (const char* part : {"", "-wal", "-journal", "-shm"}) DeleteFile(copy + part);
  }
  if (result == TFoldedCopy::Copied && grown()) result = TFoldedCopy::TooLarge;
  if (result != TFoldedCopy::Copied) {
    DeleteFile(target);
    DeleteFile(target + "-journal");
  }
  return result;
}

namespace {

std::uint32_t BigEndian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

bool TSQL::ReadHeaderSize(const std::string& path, THeaderSize& header) {
  header = {};
  // A chosen backup may lie in a folder the whole group writes: a link or
  // anything but a regular file there is no header to read.
  TRegularFile in;
  if (in.Open(path) != TRegularFile::EOpen::Opened) return false;
  unsigned char bytes[100];
  const ssize_t got = pread(in.Descriptor(), bytes, sizeof bytes, 0);
  if (got != static_cast<ssize_t>(sizeof bytes) || std::memcmp(bytes, "SQLite format 3", 16) != 0)
    return false;
  const std::uint32_t size = BigEndian(bytes + 16, 2);
  header.pageSize = size == 1 ? 65536 : size;
  // A power of two from 512 on, as the engine writes it.
  if (header.pageSize < 512 || header.pageSize > 65536 || (header.pageSize & (header.pageSize - 1)) != 0)
    return false;
  header.pageCount = BigEndian(bytes + 28, 4);
  header.countValid = header.pageCount > 0 && BigEndian(bytes + 24, 4) == BigEndian(bytes + 92, 4);
  return true;
}

namespace {

// path as a URI file name that the engine takes as it stands.
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

// The last page the freelist of the file holds (0 when it holds none),
// from its trunk pages, read from in: each trunk names the next and its
// leaves. Damaged when a page is 0 or past pages, or the chain holds more
// than the header counts (a loop).
TSQL::TInUse LastFreePage(const TRegularFile& in, std::uint32_t pageSize, std::uint64_t pages,
                          std::uint64_t& last, const std::atomic<bool>* cancelled) {
  last = 0;
  unsigned char header[8];
  if (pread(in.Descriptor(), header, sizeof header, 32) != static_cast<ssize_t>(sizeof header))
    return TSQL::TInUse::Damaged;
  std::uint64_t trunk = BigEndian(header, 4);
  const std::uint64_t counted = BigEndian(header + 4, 4);
  std::uint64_t seen = 0;
  std::vector<unsigned char> page(pageSize);
  while (trunk != 0) {
    if (cancelled && *cancelled) return TSQL::TInUse::Cancelled;
    if (trunk > pages || ++seen > counted) return TSQL::TInUse::Damaged;
    if (pread(in.Descriptor(), page.data(), pageSize, static_cast<off_t>((trunk - 1) * pageSize)) !=
        static_cast<ssize_t>(pageSize))
      return TSQL::TInUse::Damaged;
    last = std::max(last, trunk);
    const std::uint64_t leaves = BigEndian(page.data() + 4, 4);
    if (leaves > pageSize / 4 - 2 || (seen += leaves) > counted) return TSQL::TInUse::Damaged;
    for (std::uint64_t i = 0; i < leaves; ++i) {
      const std::uint64_t leaf = BigEndian(page.data() + 8 + 4 * i, 4);
      if (leaf == 0 || leaf > pages) return TSQL::TInUse::Damaged;
      last = std::max(last, leaf);
    }
    trunk = BigEndian(page.data(), 4);
  }
  return TSQL::TInUse::Measured;
}

}  // namespace

TSQL::TInUse TSQL::MeasureInUse(const std::string& path, std::uint64_t& inUse,
                                const std::atomic<bool>* cancelled) {
  inUse = 0;
  THeaderSize header;
  TRegularFile in;
  if (in.Open(path) != TRegularFile::EOpen::Opened) return TInUse::Failed;
  if (!ReadHeaderSize(path, header)) return TInUse::NoDatabase;
  // The engine counts a last part of a page as a page.
  const std::uint64_t pages = (static_cast<std::uint64_t>(in.Size()) + header.pageSize - 1) / header.pageSize;
  std::uint64_t last = 0;
  if (const TInUse free = LastFreePage(in, header.pageSize, pages, last, cancelled); free != TInUse::Measured)
    return free;
  // The b-trees as the engine walks them, page by page (a table's
  // overflow pages too). In the file as it lies: what lies beside it is
  // neither looked at nor changed.
  sqlite3* db = nullptr;
  std::unique_ptr<TFolder> held;
  const std::string engine = EnginePath(path, held);
  if (engine.empty() ||
      sqlite3_open_v2((FileUri(engine) + "?immutable=1").c_str(), &db,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, VfsFor()) != SQLITE_OK) {
    sqlite3_close(db);
    return TInUse::Failed;
  }
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  if (cancelled)
    sqlite3_progress_handler(
        db, 1000, [](void* flag) { return *static_cast<const std::atomic<bool>*>(flag) ? 1 : 0; },
        const_cast<std::atomic<bool>*>(cancelled));
  TInUse result = TInUse::Measured;
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat", -1, &statement, nullptr);
  // Every page a b-tree uses is named once: a walk that names more pages
  // than the file has goes round in circles.
  std::uint64_t named = 0;
  while (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
    const sqlite3_int64 page = sqlite3_column_int64(statement, 0);
    if (page < 1 || static_cast<std::uint64_t>(page) > pages || ++named > pages) {
      result = TInUse::Damaged;
      break;
    }
    last = std::max(last, static_cast<std::uint64_t>(page));
    code = SQLITE_OK;
  }
  if (result == TInUse::Measured && code != SQLITE_DONE) {
    const int primary = sqlite3_errcode(db) & 0xff;
    result = cancelled && *cancelled     ? TInUse::Cancelled
             : primary == SQLITE_NOTADB  ? TInUse::NoDatabase
             : primary == SQLITE_CORRUPT ? TInUse::Damaged
                                         : TInUse::Failed;
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  if (result == TInUse::Measured) inUse = last * header.pageSize;
  return result;
}
