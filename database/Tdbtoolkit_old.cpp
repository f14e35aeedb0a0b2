/*
 * Turns column maps and SQL text with placeholders into calls on the global DBConnection, and
 * hands results back as row lists or row by row through callbacks. The insert, update and delete
 * helpers build statement text and parameter list in the same order and then go through Exec; the
 * per-row readers and the blob writer call the connection directly. Change counts, row ids and
 * results are read from the connection right after the statement, so no other statement may run in
 * between. TDBTransaction remembers a depth and a failure count and compares both with the
 * connection when it ends.
 */
#include "Tdbtoolkit_old.h"

#include "UserInterface.h"

// The null test comes first because the probe below hands this function out during static
// initialisation, so it may be asked before a connection exists.
bool DBInTransaction() { return DBConnection && DBConnection->TransactionDepth() > 0; }

namespace {

// The dialog service checks every modal loop against the open transaction.
[[maybe_unused]] const bool kProbeInstalled = (SetTransactionProbe(&DBInTransaction), true);

}  // namespace

namespace {

// Doubling an inner backtick keeps it from ending the quoted name: a`b becomes `a``b`.
std::string Backticked(const std::string& name) {
  std::string out = "`";
  for (char c : name) {
    out += c;
    if (c == '`') out += '`';
  }
  return out + "`";
}

// "`a`=?, `b`=?" with the values in map order.
std::string SetList(const AnsiStringHash& fields, TSQLParams& params) {
  std::string list;
  for (const auto& [column, value] : fields) {
    if (!list.empty()) list += ", ";
    list += Backticked(column) + "=?";
    params.emplace_back(value);
  }
  return list;
}

// Changes() is read only after a successful Exec; after a failed one the count would not belong to
// this statement.
bool RanAndChanged(const TDBToolkit& toolkit, const std::string& sql, const TSQLParams& params) {
  return toolkit.Exec(sql, params) && DBConnection->Changes() >= 1;
}

}  // namespace

bool TDBToolkit::Exec(const std::string& sql, const TSQLParams& params,
                      const std::source_location& where) const {
  // This has to be a named local: a temporary would be destroyed before the statement runs.
  const TStatementCaller caller(where);
  if (sql.empty() || !DBConnection) return false;
  // Only -1 counts as failure, so a statement that yields or touches no rows still succeeds.
  return DBConnection->ExecBound(sql, params) != -1;
}

bool TDBToolkit::Insert(const std::string& table, const AnsiStringHash& fields,
                        const std::source_location& where) const {
  const TStatementCaller caller(where);
  if (fields.empty() || table.empty()) return false;
  std::string columns, placeholders;
  TSQLParams params;
  // One pass fills all three, so the nth placeholder belongs to the nth column. {a: 1, b: x} gives
  // (`a`, `b`) VALUES (?, ?) with the parameters 1, x.
  for (const auto& [column, value] : fields) {
    if (!columns.empty()) {
      columns += ", ";
      placeholders += ", ";
    }
    columns += Backticked(column);
    placeholders += "?";
    params.emplace_back(value);
  }
  return Exec("INSERT INTO " + table + " (" + columns + ") VALUES (" + placeholders + ")", params);
}

bool TDBToolkit::InsertGetId(const std::string& table, const AnsiStringHash& fields, int32_t* newId,
                             const std::source_location& where) const {
  const TStatementCaller caller(where);
  const bool ok = Insert(table, fields);
  // A true ok also proves that DBConnection is set, since Exec fails without one.
  if (newId) *newId = ok ? DBConnection->LastInsertId() : 0;
  return ok;
}

bool TDBToolkit::InsertGetId(const std::string& table, const AnsiStringHash& fields, int32_t& newId,
                             const std::source_location& where) const {
  const TStatementCaller caller(where);
  return InsertGetId(table, fields, &newId);
}

bool TDBToolkit::Update(const std::string& table, const AnsiStringHash& fields, const std::string& keyColumn,
                        const std::string& keyValue, const std::source_location& where) const {
  const TStatementCaller caller(where);
  // An empty key value is refused before any SQL is built, so rows whose key is empty text can't
  // be reached through this overload.
  if (fields.empty() || table.empty() || keyColumn.empty() || keyValue.empty()) return false;
  TSQLParams params;
  const std::string set = SetList(fields, params);
  // The key's placeholder stands last in the text, so its value must be added after SetList has
  // added the others. Fields {a: 1, b: 2} with key id 7 give SET `a`=?, `b`=? WHERE id = ? and the
  // parameters 1, 2, 7.
  params.emplace_back(keyValue);
  return RanAndChanged(*this, "UPDATE " + table + " SET " + set + " WHERE " + keyColumn + " = ?", params);
}

bool TDBToolkit::Update(const std::string& table, const AnsiStringHash& fields, const std::string& keyColumn,
                        int32_t keyValue, const std::source_location& where) const {
  const TStatementCaller caller(where);
  // The number itself is not checked: 0 and negative keys are looked up like any other.
  if (fields.empty() || table.empty() || keyColumn.empty()) return false;
  TSQLParams params;
  const std::string set = SetList(fields, params);
  params.emplace_back(keyValue);
  return RanAndChanged(*this, "UPDATE " + table + " SET " + set + " WHERE " + keyColumn + " = ?", params);
}

bool TDBToolkit::Delete(const std::string& table, const std::string& keyColumn, const std::string& keyValue,
                        const std::source_location& where) const {
  const TStatementCaller caller(where);
  if (table.empty() || keyColumn.empty() || keyValue.empty()) return false;
  return RanAndChanged(*this, "DELETE FROM " + table + " WHERE " + keyColumn + " = ?", {keyValue});
}

bool TDBToolkit::Select(const std::string& sql, const std::source_location& where) const {
  const TStatementCaller caller(where);
  return Exec(sql);
}

bool TDBToolkit::Select(const std::string& sql, TDBRowList& rows, const TSQLParams& params,
                        const std::source_location& where) const {
  const TStatementCaller caller(where);
  // Both -1 and 0 from Query become false here.
  return Query(sql, rows, params) > 0;
}

int32_t TDBToolkit::Query(const std::string& sql, TDBRowList& rows, const TSQLParams& params,
                          const std::source_location& where) const {
  const TStatementCaller caller(where);
  // Clearing before the checks means that rows from an earlier query never survive a failure.
  rows.clear();
  if (sql.empty() || !Exec(sql, params)) return -1;
  const int32_t rowCount = DBConnection->RowCount();
  if (rowCount <= 0) return 0;
  std::vector<std::string> names;
  if (!DBConnection->GetColumnNames(names)) return -1;

  rows.reserve(rowCount);
  std::string value;
  for (int32_t r = 0; r < rowCount; ++r) {
    AnsiStringHash row;
    for (int32_t c = 0; c < static_cast<int32_t>(names.size()); ++c) {
      DBConnection->GetValue(c, r, value);
      row.emplace(names[c], value);  // keeps the leftmost of two equal names
    }
    rows.push_back(std::move(row));
  }
  return rowCount;
}

const std::string& TDBRow::operator[](std::string_view column) const {
  // Static because a reference is returned: a local string would be gone by the time the caller
  // reads it.
  static const std::string missing;
  for (size_t i = 0; i < names.size() && i < values.size(); ++i)
    if (names[i] == column) return values[i];  // the leftmost of two equal names
  return missing;
}

int32_t TDBToolkit::SelectEach(const std::string& sql, const TSQLParams& params,
                               const std::function<void(const TDBRow&)>& each,
                               const std::source_location& where) const {
  const TStatementCaller caller(where);
  if (sql.empty() || !DBConnection) return -1;
  return DBConnection->ExecEach(
      sql, params, [&each](const std::vector<std::string>& names, const std::vector<std::string>& values) {
        // The TDBRow is a temporary holding references to the two vectors, so a callback that
        // needs a value later must copy it.
        each(TDBRow(names, values));
      });
}

int32_t TDBToolkit::SelectRows(const std::string& sql, const TSQLParams& params,
                               const std::function<void(const TSQLRow&)>& each,
                               const std::source_location& where) const {
  const TStatementCaller caller(where);
  if (sql.empty() || !DBConnection) return -1;
  return DBConnection->ExecRows(sql, params, each);
}

bool TDBToolkit::BeginTransaction() const { return DBConnection && DBConnection->BeginTransaction(); }

bool TDBToolkit::Commit() const { return DBConnection && DBConnection->CommitTransaction(); }

bool TDBToolkit::Rollback() const { return DBConnection && DBConnection->RollbackTransaction(); }

bool TDBToolkit::WriteBlob(const std::string& sql, const void* data, uint32_t length,
                           const std::source_location& where) const {
  const TStatementCaller caller(where);
  // The binding takes a signed 32-bit length; 2147483648 bytes would turn negative in the cast
  // below.
  if (!DBConnection || length > static_cast<uint32_t>(INT32_MAX)) return false;
  if (!DBConnection->Prepare(sql)) return false;
  if (!DBConnection->BindBlob(data, static_cast<int32_t>(length))) return false;
  return DBConnection->Step();
}

bool DBEscapeString(const std::string& in, std::string& out) {
  if (!DBConnection) return false;
  out = TSQL::EscapeQuotes(in);
  return true;
}

void TDBToolkit::FailureHandled() const {
  if (DBConnection) DBConnection->FailureHandled();
}

// level is the depth after the begin: 1 for an outermost guard, 2 for one opened inside it. It is
// declared before failuresBefore and so initialised first, which means that failures are counted
// from after the begin.
TDBTransaction::TDBTransaction(bool takeWriteLock)
    : level(DBConnection && DBConnection->BeginTransaction(takeWriteLock) ? DBConnection->TransactionDepth()
                                                                          : 0),
      failuresBefore(DBConnection ? DBConnection->UnhandledFailures() : 0) {}

TDBTransaction::~TDBTransaction() {
  if (level > 0) End(false);
}

// With failuresBefore at 2, a count of 3 means that something failed inside this level and was not
// marked handled, so the work is undone and false returned however the rollback goes.
bool TDBTransaction::Commit() {
  if (level > 0 && DBConnection && DBConnection->UnhandledFailures() > failuresBefore) {
    End(false);
    return false;
  }
  return End(true);
}

bool TDBTransaction::Rollback() { return End(false); }

bool TDBTransaction::End(bool commit) {
  const int32_t own = level;
  // Cleared before any work, so a second Commit or Rollback, or the destructor, does nothing more
  // whatever the connection answers.
  level = 0;
  // A depth below own means that this level has already ended elsewhere; going on would end an
  // outer level instead. With own 2 and depth 4, the loop below undoes levels 4 and 3 and leaves
  // level 2 to be committed or rolled back.
  if (own == 0 || !DBConnection || DBConnection->TransactionDepth() < own) return false;
  while (DBConnection->TransactionDepth() > own) DBConnection->RollbackTransaction();
  if (commit) return DBConnection->CommitTransaction();
  const bool undone = DBConnection->RollbackTransaction();
  // Without this the failures of the undone level would still count against an enclosing guard and
  // make its Commit refuse.
  DBConnection->ForgetFailuresSince(failuresBefore);
  return undone;
}
