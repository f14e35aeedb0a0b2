#pragma once
// The statement layer on the global connection: inserts, updates and deletes
// built from column maps, queries into rows of column maps, nested
// transactions, blobs. Every value reaches SQLite as a bound parameter; only
// table and column names, which come from the program, are written into the
// statement text.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Sqlclass.h"

// Column name -> value text, ordered byte-wise and case-sensitively. SQL NULL
// reads as empty text.
using AnsiStringHash = std::map<std::string, std::string>;
// One column map per result row, in the order the engine delivered them.
using TDBRowList = std::vector<AnsiStringHash>;

// One row handed to TDBToolkit::SelectEach: the values by column name; a
// column the row lacks, and NULL, read as empty text. Valid during the call.
class TDBRow {
 public:
  TDBRow(const std::vector<std::string>& names, const std::vector<std::string>& values)
      : names(names), values(values) {}
  const std::string& operator[](std::string_view column) const;
  const std::vector<std::string>& Names() const { return names; }
  const std::vector<std::string>& Values() const { return values; }

 private:
  const std::vector<std::string>& names;
  const std::vector<std::string>& values;
};

// Whether the layer has begun a transaction, at any level, that it has not
// ended yet.
bool DBInTransaction();

class TDBToolkit {
 public:
  // False for an empty text or a failed statement; a text may hold several
  // statements. The values go to the "?" placeholders. where, here and
  // below: see TStatementCaller.
  bool Exec(const std::string& sql, const TSQLParams& params = {},
            const std::source_location& where = std::source_location::current()) const;

  bool Insert(const std::string& table, const AnsiStringHash& fields,
              const std::source_location& where = std::source_location::current()) const;
  // The new row's id goes to newId (0 after a failure) when one is given.
  bool InsertGetId(const std::string& table, const AnsiStringHash& fields, int32_t* newId = nullptr,
                   const std::source_location& where = std::source_location::current()) const;
  bool InsertGetId(const std::string& table, const AnsiStringHash& fields, int32_t& newId,
                   const std::source_location& where = std::source_location::current()) const;

  // True only when the statement ran and matched at least one row.
  bool Update(const std::string& table, const AnsiStringHash& fields, const std::string& keyColumn,
              const std::string& keyValue,
              const std::source_location& where = std::source_location::current()) const;
  bool Update(const std::string& table, const AnsiStringHash& fields, const std::string& keyColumn,
              int32_t keyValue, const std::source_location& where = std::source_location::current()) const;
  // True only when at least one row was removed.
  bool Delete(const std::string& table, const std::string& keyColumn, const std::string& keyValue,
              const std::source_location& where = std::source_location::current()) const;

  // Without rows: as Exec. With rows: false for an error and for a result
  // without rows alike (the list is then empty); a column name that occurs
  // twice keeps the leftmost column's value.
  bool Select(const std::string& sql,
              const std::source_location& where = std::source_location::current()) const;
  bool Select(const std::string& sql, TDBRowList& rows, const TSQLParams& params = {},
              const std::source_location& where = std::source_location::current()) const;
  // As Select, telling a failed statement (-1) from an empty result (0);
  // otherwise the number of rows.
  int32_t Query(const std::string& sql, TDBRowList& rows, const TSQLParams& params = {},
                const std::source_location& where = std::source_location::current()) const;
  // As Query, but each row goes to each as it is read and none is kept: for
  // results too long to copy whole.
  int32_t SelectEach(const std::string& sql, const TSQLParams& params,
                     const std::function<void(const TDBRow&)>& each,
                     const std::source_location& where = std::source_location::current()) const;
  // As SelectEach, each row as the engine holds it (TSQLRow): values by
  // their column's position, numbers as numbers. For long results read
  // value by value.
  int32_t SelectRows(const std::string& sql, const TSQLParams& params,
                     const std::function<void(const TSQLRow&)>& each,
                     const std::source_location& where = std::source_location::current()) const;

  // Transactions nest: the outermost begin is BEGIN, an inner one a savepoint;
  // an inner commit keeps its work for the outer one to decide, an inner
  // rollback undoes only its own. Only the outermost commit is durable.
  // Commit returns what the engine answered; a refused commit is rolled back,
  // so no later write is lost in a transaction left open. A begin is refused
  // while the engine has a transaction the layer did not open.
  bool BeginTransaction() const;
  bool Commit() const;
  bool Rollback() const;

  // The text holds one placeholder, which takes the bytes.
  bool WriteBlob(const std::string& sql, const void* data, uint32_t length,
                 const std::source_location& where = std::source_location::current()) const;

  // The statement that ran last failed and its caller goes on knowingly:
  // the open transaction may still commit (TDBTransaction::Commit).
  void FailureHandled() const;
};

// The text with every double quote doubled; false, leaving out alone, without
// a connection.
bool DBEscapeString(const std::string& in, std::string& out);

// Begins a transaction of the layer (nested in an open one) and rolls it back
// when it goes out of scope uncommitted. Started() tells whether the begin was
// granted.
class TDBTransaction {
 public:
  // takeWriteLock: an outermost transaction takes the write lock at once.
  explicit TDBTransaction(bool takeWriteLock = false);
  ~TDBTransaction();
  TDBTransaction(const TDBTransaction&) = delete;
  TDBTransaction& operator=(const TDBTransaction&) = delete;

  bool Started() const { return level > 0; }
  // Ends this guard's level; levels begun inside it and left open are rolled
  // back first. False once the level is gone (the connection was closed).
  // A commit is refused, and the level rolled back, when a statement failed
  // since the begin that its code did not mark handled
  // (TDBToolkit::FailureHandled): an unchecked read must not be stored as
  // if it had found nothing. A level rolled back takes its failures with it,
  // so the caller's level may still commit.
  [[nodiscard]] bool Commit();
  bool Rollback();

 private:
  bool End(bool commit);

  int32_t level;               // the depth this guard opened; 0 when not started or ended
  int32_t failuresBefore = 0;  // the connection's unhandled failures at the begin
};
