#include "Tdbtoolkit_old.h"

bool DBInTransaction = false;

namespace {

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

bool RanAndChanged(const TDBToolkit& toolkit, const std::string& sql,
                   const TSQLParams& params) {
  return toolkit.Exec(sql, params) && DBConnection->Changes() >= 1;
}

}  // namespace

bool TDBToolkit::Exec(const std::string& sql) const { return Exec(sql, TSQLParams{}); }

bool TDBToolkit::Exec(const std::string& sql, const TSQLParams& params) const {
  if (sql.empty() || !DBConnection) return false;
  return DBConnection->ExecBound(sql, params) != -1;
}

bool TDBToolkit::Insert(const std::string& table, const AnsiStringHash& fields) const {
  if (fields.empty() || table.empty()) return false;
  std::string columns, placeholders;
  TSQLParams params;
  for (const auto& [column, value] : fields) {
    if (!columns.empty()) {
      columns += ", ";
      placeholders += ", ";
    }
    columns += Backticked(column);
    placeholders += "?";
    params.emplace_back(value);
  }
  return Exec("INSERT INTO " + table + " (" + columns + ") VALUES (" + placeholders + ")",
              params);
}

bool TDBToolkit::InsertGetId(const std::string& table, const AnsiStringHash& fields,
                             int32_t* newId) const {
  const bool ok = Insert(table, fields);
  if (newId) *newId = ok ? DBConnection->LastInsertId() : 0;
  return ok;
}

bool TDBToolkit::InsertGetId(const std::string& table, const AnsiStringHash& fields,
                             int32_t& newId) const {
  return InsertGetId(table, fields, &newId);
}

bool TDBToolkit::Update(const std::string& table, const AnsiStringHash& fields,
                        const std::string& keyColumn, const std::string& keyValue) const {
  if (fields.empty() || table.empty() || keyColumn.empty() || keyValue.empty()) return false;
  TSQLParams params;
  const std::string set = SetList(fields, params);
  params.emplace_back(keyValue);
  return RanAndChanged(*this, "UPDATE " + table + " SET " + set + " WHERE " + keyColumn + " = ?",
                       params);
}

bool TDBToolkit::Update(const std::string& table, const AnsiStringHash& fields,
                        const std::string& keyColumn, int32_t keyValue) const {
  if (fields.empty() || table.empty() || keyColumn.empty()) return false;
  TSQLParams params;
  const std::string set = SetList(fields, params);
  params.emplace_back(keyValue);
  return RanAndChanged(*this, "UPDATE " + table + " SET " + set + " WHERE " + keyColumn + " = ?",
                       params);
}

bool TDBToolkit::Delete(const std::string& table, const std::string& keyColumn,
                        const std::string& keyValue) const {
  if (table.empty() || keyColumn.empty() || keyValue.empty()) return false;
  return RanAndChanged(*this, "DELETE FROM " + table + " WHERE " + keyColumn + " = ?",
                       {keyValue});
}

bool TDBToolkit::Select(const std::string& sql) const { return Exec(sql); }

bool TDBToolkit::Select(const std::string& sql, TDBRowList& rows) const {
  return Select(sql, rows, {});
}

bool TDBToolkit::Select(const std::string& sql, TDBRowList& rows,
                        const TSQLParams& params) const {
  rows.clear();
  if (sql.empty() || !Exec(sql, params)) return false;
  const int32_t rowCount = DBConnection->RowCount();
  if (rowCount <= 0) return false;
  std::vector<std::string> names;
  if (!DBConnection->GetColumnNames(names)) return false;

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
  return true;
}

bool TDBToolkit::BeginTransaction() const {
  if (DBInTransaction) return false;
  if (!Exec("BEGIN")) return false;  // nothing is open, so say so
  DBInTransaction = true;
  return true;
}

bool TDBToolkit::Commit() const {
  if (!DBInTransaction) return false;
  DBInTransaction = false;
  if (Exec("COMMIT")) return true;
  if (DBConnection && DBConnection->InTransaction()) Exec("ROLLBACK");
  return false;
}

bool TDBToolkit::Rollback() const {
  if (!DBInTransaction) return false;
  DBInTransaction = false;
  if (!DBConnection) return false;
  Exec("ROLLBACK");
  // Some errors end the transaction in the engine already; either way none is open.
  return !DBConnection->InTransaction();
}

bool TDBToolkit::WriteBlob(const std::string& sql, const void* data, uint32_t length) const {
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

TDBTransaction::TDBTransaction() : started(TDBToolkit().BeginTransaction()) {}

TDBTransaction::~TDBTransaction() {
  if (started) TDBToolkit().Rollback();
}

bool TDBTransaction::Commit() {
  if (!started) return false;
  started = false;
  return TDBToolkit().Commit();
}

bool TDBTransaction::Rollback() {
  if (!started) return false;
  started = false;
  return TDBToolkit().Rollback();
}
