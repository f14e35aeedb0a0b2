#pragma once
// The program's one way into SQLite: TSQL owns the connection handle, runs
// statements with their values bound and holds each result as a table of texts.
// Texts are UTF-8 inside the program and Windows-1252 in the database file;
// this class converts statement texts, bound texts and result texts, so
// databases of the original are read and written byte for byte. Blobs pass
// untouched.
#include <atomic>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class TFolder;

// One value for a "?" parameter of a statement.
class TSQLParam {
 public:
  enum class EKind { Null, Integer, Text, Blob };

  TSQLParam() = default;  // SQL NULL
  TSQLParam(const std::string& text) : kind(EKind::Text), text(text) {}
  TSQLParam(const char* text) : kind(EKind::Text), text(text ? text : "") {}
  template <std::integral T>
  TSQLParam(T value) : kind(EKind::Integer), integer(static_cast<int64_t>(value)) {}

  // The bytes are bound without a copy: they must live until the statement ran.
  static TSQLParam Blob(const void* data, size_t length);

  EKind Kind() const { return kind; }
  int64_t Integer() const { return integer; }
  const std::string& Text() const { return text; }
  const void* BlobData() const { return blobData; }
  size_t BlobLength() const { return blobLength; }

 private:
  EKind kind = EKind::Null;
  int64_t integer = 0;
  std::string text;
  const void* blobData = nullptr;
  size_t blobLength = 0;
};

using TSQLParams = std::vector<TSQLParam>;

// Where a statement's text was handed to the statement layer. The census of
// the test build counts the program's statements only: the outermost call
// of the layer on a thread names its caller's file, and a text a test
// writes and runs itself is not counted. Nothing in other builds.
class TStatementCaller {
 public:
  explicit TStatementCaller(const std::source_location& where);
  ~TStatementCaller();
  TStatementCaller(const TStatementCaller&) = delete;
  TStatementCaller& operator=(const TStatementCaller&) = delete;

 private:
  bool outermost = false;
};

// One result row as ExecRows reads it: each value by its column's position,
// NULL told apart from empty text, an integer the engine holds read as one.
// Valid only during the call it is handed to.
class TSQLRow {
 public:
  int32_t Columns() const { return static_cast<int32_t>(cells.size()); }
  // Converted once for the statement.
  const std::vector<std::string>& Names() const { return names; }
  // The leftmost column of the name; -1 when none has it.
  int32_t Column(std::string_view name) const;
  // A column outside the row reads as NULL.
  bool IsNull(int32_t column) const;
  // As every result text reads: NULL as empty text, converted to UTF-8 (a
  // blob's bytes as they are).
  std::string Text(int32_t column) const;
  void AssignText(int32_t column, std::string& out) const;
  // The value when the engine holds an integer; none for a text, a real, a
  // blob or NULL, whatever their text says.
  std::optional<int64_t> Integer(int32_t column) const;

 private:
  friend class TSQL;
  struct TCell {
    int type = 0;  // the engine's SQLITE_INTEGER … SQLITE_NULL
    int64_t integer = 0;
    const char* bytes = nullptr;  // the engine's, until its next step
    int length = 0;
  };
  friend class TSQLStatement;
  explicit TSQLRow(const std::vector<std::string>& names) : names(names) {}
  // The current row of the statement, in one visit under the connection's
  // lock; the texts stay the engine's.
  void Read(sqlite3_stmt* statement);
  static TCell ReadCell(sqlite3_stmt* statement, int column);
  static void AssignCell(const TCell& cell, std::string& out);
  const std::vector<std::string>& names;
  std::vector<TCell> cells;
};

class TSQL {
  friend class TSQLStatement;

 public:
  TSQL();
  ~TSQL();
  TSQL(const TSQL&) = delete;
  TSQL& operator=(const TSQL&) = delete;

  // Opening a path where no file exists creates an empty database. Neither
  // open follows a symbolic link at the path itself or at a file beside it
  // (its journal); its folder is reached by the one rule (FileSystem.h) and
  // held while the connection lives. Every commit of this
  // connection is durable when it returns (the folder synced after the
  // journal's deletion).
  bool Open(const std::string& path);
  // Opens an existing database file for reading only; never creates one and
  // never writes to it.
  bool OpenReadOnly(const std::string& path);
  void Close();
  bool IsOpen() const { return db != nullptr; }
  // A number no other opening in this process has had: what is kept of a
  // result read on one connection is never taken for another one's.
  uint64_t Opening() const { return opening; }

  // Runs one statement or a batch of them; the rows of all of them make the
  // held result. Returns the row count, or -1. With implicitTransaction the
  // text runs in a transaction of its own unless one is open already.
  int32_t Exec(const std::string& sql, bool implicitTransaction = false,
               const std::source_location& where = std::source_location::current());
  // As Exec; the parameters are bound in order, each statement of a batch
  // taking as many as it has placeholders.
  int32_t ExecBound(const std::string& sql, const TSQLParams& params, bool implicitTransaction = false,
                    const std::source_location& where = std::source_location::current());

  // One result row as it is read: the column names and the values, NULL as
  // empty text.
  using TRowSink =
      std::function<void(const std::vector<std::string>& names, const std::vector<std::string>& values)>;
  // As ExecBound, but each row goes to the sink as it is read and no result
  // is held, so a long result is never copied whole. Returns the row count,
  // or -1; an exception of the sink ends the statement and passes through.
  int32_t ExecEach(const std::string& sql, const TSQLParams& params, const TRowSink& sink,
                   const std::source_location& where = std::source_location::current());
  // As ExecEach, each row handed over as the engine holds it: values by
  // their column's position, a number as a number, a text converted only
  // when asked for.
  using TRowReader = std::function<void(const TSQLRow& row)>;
  int32_t ExecRows(const std::string& sql, const TSQLParams& params, const TRowReader& each,
                   const std::source_location& where = std::source_location::current());

  int32_t RowCount() const { return rowCount; }
  int32_t ColCount() const { return colCount; }
  // 1, or -1 without connection, -2 row out of range, -3 column out of range;
  // the value is empty text then, and for a NULL cell.
  int32_t GetValue(int32_t column, int32_t row, std::string& value) const;
  bool GetColumnNames(std::vector<std::string>& names) const;

  int32_t Changes() const;
  // The low 32 bits of the last inserted row id.
  int32_t LastInsertId() const;
  // Whether the engine has a transaction open on this connection.
  bool InTransaction() const;

  // Reads the whole open database once: PRAGMA quick_check, or with full the
  // slower integrity_check that also compares indexes with their tables.
  // Sound when the engine answers "ok" alone; Locked when another program
  // holds the file past the busy timeout; NoDatabase when the file is no
  // SQLite database at all; Interrupted when Interrupt broke it off (it
  // found nothing); Damaged for every other answer. Holds no result
  // afterwards.
  enum class TCheck { Sound, Damaged, Locked, NoDatabase, Interrupted };
  TCheck CheckDatabase(bool full = false);
  // As CheckDatabase; read counts the bytes the check has read of the file so far, for
  // another thread to show how far it is (a whole check reads the file
  // about once for its pages and again for its indexes).
  TCheck CheckDatabase(bool full, std::atomic<std::uint64_t>& read);
  // How long a statement waits for a lock another connection holds before
  // it fails as busy; 5 s from Open on. A statement that finds the file
  // busy again within a second after one gave up waiting fails at once, so
  // the statements of one load wait the time out once in all.
  void SetBusyTimeout(int32_t milliseconds);
  int32_t BusyTimeout() const { return busyTimeoutMs; }
  // While marked, this connection works for the program's own sake (the
  // whole-file check, the start's indexes) and gives way to writers: a
  // statement of any other connection of the process that finds the file
  // busy interrupts it before it waits. While a marked connection may write,
  // the transactions of the others take the write lock at their begin: one
  // that read first would otherwise fail at once on its first write, since
  // the engine does not wait where waiting could deadlock. Close ends the
  // mark.
  void YieldToWriters(bool yield);
  // How long ago a marked connection was last interrupted for a writer; a
  // long time when none ever was.
  static std::chrono::milliseconds SinceLastGiveWay();

  // Told when a statement of this connection has waited about a second for
  // a lock (waiting true, again at each try after that) and once when that
  // wait has ended (false). Called on the statement's thread from inside
  // the engine: while it runs, every statement of this connection fails at
  // once. Process-wide; an empty function removes it.
  using TLockWaitNotice = std::function<void(const TSQL& connection, bool waiting)>;
  static void SetLockWaitNotice(TLockWaitNotice notice);

  // Called every about instructions steps of the engine on the statement's
  // thread; true breaks the statement off as interrupted. An empty function
  // removes it. For tests that need a statement to take its time.
  void SetProgressHandler(int32_t instructions, std::function<bool()> handler);
  // The cheap part of that: the file's header and its schema are read, no
  // other page. The same verdicts; Sound says nothing of the data pages.
  TCheck CheckHeaderAndSchema();
  // Breaks off the statement another thread runs on this connection; it then
  // fails as interrupted. Safe from any thread while the connection is open.
  void Interrupt();
  // SQLite reads a double-quoted text that names no column as a string
  // literal unless this is switched off; our statements must not rely on it.
  bool AllowDoubleQuotedStrings(bool allow);

  // While tables are given, a statement compiles only when all it does is
  // insert into these tables of the main database and read from them, with
  // no function that reaches past the database (load_extension and the
  // like): an ATTACH, a PRAGMA, a change of the schema, a trigger, a
  // transaction statement or any other write fails as not authorised
  // before it runs, and is no fault of the connection. No tables lift the
  // restriction. For statements the program does not write itself.
  void AllowOnlyInsertsInto(std::vector<std::string> tables);
  // The engine's text for the last failure on this connection, and whether
  // it was such a refusal.
  std::string LastErrorMessage() const;
  bool LastRefused() const;
  // The engine's extended code of the last failure on this connection.
  int32_t LastErrorCode() const;
  // Sets the engine's limit of that kind (SQLITE_LIMIT_...) on this
  // connection and returns the one before; a negative value only reads it.
  // Not kept over Close.
  int32_t SetLimit(int32_t kind, int32_t value);

  // Transactions nest: the outermost begin sends BEGIN, an inner one a
  // SAVEPOINT of its own; an inner commit releases it, an inner rollback
  // rolls back to it and releases it. Only the outermost commit is durable.
  // A begin is refused while the engine has a transaction that these calls
  // did not open. While a level is open, statements run only inside the
  // engine's transaction: when the engine ended it by itself (a full disk,
  // an I/O error), every statement fails until the levels are ended.
  // takeWriteLock: the outermost begin takes the write lock at once
  // (BEGIN IMMEDIATE), so a database locked by another program is found
  // before any work is done.
  bool BeginTransaction(bool takeWriteLock = false);
  // False when the engine refused; a refused outermost commit rolls back
  // and ends the transaction, a refused inner one undoes the inner work.
  bool CommitTransaction();
  bool RollbackTransaction();
  // Levels open through the calls above; 0 again after Close.
  int32_t TransactionDepth() const { return transactionDepth; }

  // The first failure since ClearFault that was not the statement's own
  // fault but the system's: a locked, busy, read-only or full database, an
  // I/O error, a broken file, a statement the schema does not know. A
  // refused constraint or a value the column cannot take is no fault.
  int32_t FaultCode() const { return faultCode; }  // SQLite's code; 0: none
  const std::string& FaultMessage() const { return faultMessage; }
  // The fault in German, for the user: what is wrong, not how to mend it.
  // A lock only the program's own reading can have held is told as that.
  std::string FaultText() const;
  void ClearFault();
  // As FaultText, for the first such failure of the last operation (a
  // transaction from its outermost begin to its end, or a statement run
  // outside one), and only a cause the user can act on: locked, read-only,
  // full, not to be opened, damaged, gone. Empty otherwise.
  std::string OperationFaultText() const;

  // Statements that failed on this connection and that no code has said it
  // handled. A transaction in which this grows refuses to commit
  // (TDBTransaction): a read or write that went wrong unnoticed must not be
  // stored as if it had answered. FailureHandled takes back the failure of
  // the statement that ran last, when it failed: the code that ran it has
  // looked at it and goes on without it.
  int32_t UnhandledFailures() const { return unhandledFailures; }
  void FailureHandled();
  // Back to count, when a transaction level that began at count is rolled
  // back: the failures of the work it undid went with that work.
  void ForgetFailuresSince(int32_t count);

  // Every double quote doubled.
  static std::string EscapeQuotes(const std::string& text);

  // The bytes the chosen file and what lies beside it had when they were
  // checked: no copy of them writes more.
  struct TCopyBounds {
    std::uint64_t source = 0;
    std::uint64_t journal = 0;  // its "-journal"
    std::uint64_t wal = 0;      // its "-wal"
  };
  // Writes the database at source as the engine reads it, a write-ahead log
  // or a hot journal beside it folded in, into target, a new file made here
  // (an existing one is refused), with the engine's backup, in
  // rollback-journal mode. target lies in a folder only this user can enter
  // (a TPrivateFolder's entry). When something lies beside source, private
  // copies of it and of what lies beside it (regular files only, never
  // through a link) are made beside target, folded there, and go
  // afterwards; otherwise the engine reads source in place, read-only. A
  // private copy is never larger than its file's bound, target never larger
  // than the three bounds together: a file grown past its bound, before or
  // during the copy, is TooLarge. NoDatabase: source is no SQLite database;
  // Damaged: a page of it cannot be read; Failed: anything else (target not
  // made, a link beside source, a full disk). target is gone again on every
  // outcome but Copied. copied counts the bytes copied so far (the private
  // copies too), for another thread to show; once cancelled is set the copy
  // stops as Cancelled.
  enum class TFoldedCopy { Copied, NoDatabase, Damaged, Failed, Cancelled, TooLarge };
  static TFoldedCopy CopyFolded(const std::string& source, const std::string& target,
                                const TCopyBounds& bounds, std::atomic<std::uint64_t>* copied = nullptr,
                                const std::atomic<bool>* cancelled = nullptr);
  // Runs at each step of CopyFolded: each file made, each step of the
  // engine's copy; for tests.
  static inline std::function<void()> CopyStep;

  // What the first 100 bytes of a database file say of its size: the page
  // size, and the page count where the engine that wrote it kept it (its
  // change counter equals its version-valid-for number; older engines did
  // not keep it up). False when the file is shorter or its header is no
  // SQLite database's.
  struct THeaderSize {
    std::uint32_t pageSize = 0;
    std::uint32_t pageCount = 0;
    bool countValid = false;
  };
  static bool ReadHeaderSize(const std::string& path, THeaderSize& header);
  // Where the data of the database file at path end, as the engine finds
  // them in the file as it lies (read-only, without locks, nothing beside
  // it rolled back or folded in): the end of its last page that a table, an
  // index, an overflow chain or the freelist uses. Only those pages are
  // read, each once: bytes past them cost nothing. Measured: inUse holds
  // that end in bytes; NoDatabase: no SQLite database; Damaged: the engine
  // cannot walk it, or it names a page twice or one past the file;
  // Cancelled once cancelled is set; Failed: anything else.
  enum class TInUse { Measured, NoDatabase, Damaged, Cancelled, Failed };
  static TInUse MeasureInUse(const std::string& path, std::uint64_t& inUse,
                             const std::atomic<bool>* cancelled = nullptr);

  // The blob path: Prepare, BindBlob (parameter 1), Step. Without a slot the
  // object's own statement is used. Step finalises the statement in every case.
  bool Prepare(const std::string& sql, sqlite3_stmt** statement = nullptr,
               const std::source_location& where = std::source_location::current());
  bool BindBlob(const void* data, int32_t length, sqlite3_stmt** statement = nullptr);
  bool Step(sqlite3_stmt** statement = nullptr);

 private:
  // Without a reader the rows make the held result.
  int32_t Run(const std::string& sql, const TSQLParams& params, const TRowReader* reader = nullptr);
  void ClearResult();
  // Keeps the engine's last error as the fault when it is one.
  void NoteFailure();
  void SetUpConnection(sqlite3* handle);
  static int BusyWait(void* connection, int count);
  static int Authorize(void* connection, int action, const char* first, const char* second,
                       const char* database, const char* trigger);
  static int Progress(void* connection);
  // Another connection of the process that gives way to writers may write.
  bool WriterGivesWay() const;
  // Tells the end of a wait that was told as begun.
  void EndLockWait();
  // A level is open but the engine's transaction is gone.
  bool TransactionLost();
  // Outside a transaction a new operation starts: its fault is none yet.
  void BeginOperation();
  // unknownToo: a failure of another kind is named by its code and message.
  // ownReading: a busy failure is the program's own reading's.
  std::string CauseText(int32_t extendedCode, const std::string& message, bool ownReading,
                        bool unknownToo) const;
  // Counts what a statement run through the public calls came to.
  void NoteOutcome(bool ok);

  int32_t transactionDepth = 0;
  int32_t busyTimeoutMs = 0;
  std::chrono::steady_clock::time_point waitBegan{};
  std::chrono::steady_clock::time_point gaveUp{};
  bool waitTold = false;
  bool inNotice = false;  // the engine must not be entered from the notice
  // At the last try of the last wait the program's own reading was still
  // in a statement, although it had been told to give way: the lock may
  // have been ours, never "another program's". A reading that stopped in
  // time leaves the rest of the wait to whoever else holds the file.
  bool busyWithOwnReading = false;
  std::atomic<bool> yielding{false};
  std::atomic<bool> inStatement{false};  // Run is stepping a statement
  int32_t unhandledFailures = 0;
  bool lastFailed = false;  // the statement that ran last failed, not yet handled
  std::function<bool()> progress;
  std::vector<std::string> insertOnly;  // AllowOnlyInsertsInto
  int32_t faultCode = 0;
  int32_t faultExtended = 0;
  std::string faultMessage;
  bool faultOwnReading = false;  // a busy fault from busyWithOwnReading
  int32_t operationFault = 0;    // extended code
  bool operationOwnReading = false;
  std::string operationMessage;

  sqlite3* db = nullptr;
  // The database's folder, held while the engine reaches the file (and its
  // journal) through it.
  std::unique_ptr<TFolder> folder;
  uint64_t opening = 0;
  // Column names first, then rowCount rows of colCount cells; NULL cells are empty.
  std::vector<std::optional<std::string>> resultTable;
  int32_t rowCount = 0;
  int32_t colCount = 0;
  sqlite3_stmt* stmt = nullptr;

  // The texts of one statement that ran lately, kept compiled for their next
  // run (an import runs the same few for every file), the latest last. One
  // in use is never handed out again nor dropped: a nested run of the same
  // text compiles its own.
  struct TKeptStatement {
    std::string sql;
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;
    bool dropped = false;  // the connection closed while it ran: finalised after it
  };
  static constexpr size_t kKeptStatements = 48;
  std::list<TKeptStatement> kept;
  // The kept statement of the text, marked in use, or kept.end().
  std::list<TKeptStatement>::iterator TakeKept(const std::string& sql);
  // Keeps a compiled single statement, dropping the oldest unused beyond
  // kKeptStatements; kept.end() when it is not kept.
  std::list<TKeptStatement>::iterator Keep(const std::string& sql, sqlite3_stmt* statement);
  void FinalizeKept();
  friend class TRunStatement;
};

// One statement compiled once and run many times, each time with new values
// or read row by row: for many rows of one shape, as a long receipt inserts
// its seals or a list reads every free one. Texts are converted as TSQL
// converts them.
class TSQLStatement {
 public:
  // Not prepared when the text is not exactly one statement the engine
  // compiles. Must go before its connection is closed or opened again.
  TSQLStatement(TSQL& connection, const std::string& sql,
                const std::source_location& where = std::source_location::current());
  ~TSQLStatement();
  TSQLStatement(const TSQLStatement&) = delete;
  TSQLStatement& operator=(const TSQLStatement&) = delete;

  bool Prepared() const { return statement != nullptr; }
  // Binds the values, one per placeholder, and runs the statement to its
  // end; rows it gives are dropped. False on any failure, which the
  // connection keeps as its fault when it is the system's.
  bool Run(const TSQLParams& params);
  // Reading: Start binds the values; each Next steps to the next row and is
  // false at the end or after a failure, which Failed then tells.
  bool Start(const TSQLParams& params);
  bool Next();
  bool Failed() const { return failed; }
  // A cell of the current row: NULL reads as 0 and as empty text.
  int64_t Integer(int32_t column) const;
  std::string Text(int32_t column) const;

 private:
  TSQL& connection;
  // The handle it was compiled on: a connection opened again since is another.
  sqlite3* handle = nullptr;
  sqlite3_stmt* statement = nullptr;
  bool failed = false;
};

// The one connection of the process; null before the data start-up.
extern TSQL* DBConnection;
