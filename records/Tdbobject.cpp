#include "Tdbobject.h"

#include <chrono>
#include <cstdio>
#include <limits>

#include "FailureCause.h"
#include "Strings.h"

TLoadResult::TLoadResult(EOutcome outcome) : outcome(outcome) {
  if (outcome == Failed) cause = FailureCause();
}

TVUMODBObject& TVUMODBObject::operator=(const TVUMODBObject& other) {
  if (this == &other) return *this;
  DBToolkit = other.DBToolkit;
  Fields = other.Fields;
  ID = other.ID;
  TableName = other.TableName;
  return *this;
}

bool TVUMODBObject::Insert() { return DBToolkit.InsertGetId(TableName, Fields, ID); }

TLoadResult TVUMODBObject::LoadByID() {
  TDBRowList rows;
  const TLoadResult found = TLoadResult::FromCount(
      DBToolkit.Query("SELECT * FROM " + TableName + " WHERE ID = ? LIMIT 1", rows, {ID}));
  if (found) Fields = rows.front();
  return found;
}

bool TVUMODBObject::Update() { return DBToolkit.Update(TableName, Fields, "ID", ID); }

void TVUMODBObject::SetField(const std::string& column, const std::string& value) {
  Fields.emplace(column, value);
}

void TVUMODBObject::ClearFields() { Fields.clear(); }

bool TVUMODBObject::IsUnique(bool& unique) {
  ClearFields();
  ToFields();
  unique = false;

  std::string condition;
  TSQLParams params;
  for (const auto& [column, value] : Fields) {
    if (column == "InspectorID") continue;
    if (!condition.empty()) condition += " AND ";
    condition += "`" + column + "` = ?";
    params.emplace_back(value);
  }

  // EXISTS stops at the first match: a returning vehicle's other records
  // are not all counted. It always gives a row, so a failed query is told.
  TDBRowList rows;
  const bool ok = !condition.empty() && DBToolkit.Select("SELECT EXISTS (SELECT 1 FROM " + TableName +
                                                             " WHERE " + condition + ") AS found",
                                                         rows, params);
  if (ok) unique = rows.front()["found"] == "0";
  ClearFields();
  return ok;
}

void TVUMODBObject::SetIntField(const std::string& column, int32_t value) {
  SetField(column, std::to_string(value));
}

void TVUMODBObject::SetFlagField(const std::string& column, bool value) {
  SetField(column, value ? "1" : "0");
}

void TVUMODBObject::SetDateField(const std::string& column, TDateTime value) {
  SetField(column, DBDateText(value));
}

std::string TVUMODBObject::FieldText(const std::string& column) const {
  const auto it = Fields.find(column);
  return it == Fields.end() ? std::string() : it->second;
}

int32_t TVUMODBObject::FieldInt(const std::string& column) const { return StrToInt(FieldText(column)); }

bool TVUMODBObject::FieldFlag(const std::string& column) const { return FieldInt(column) != 0; }

TDateTime TVUMODBObject::FieldDate(const std::string& column) const { return DBDateValue(FieldText(column)); }

std::string DBDateText(TDateTime value) { return FormatDateTime("yyyy-mm-dd", value); }

TDateTime DBDateValue(const std::string& text) { return StrToDateDef(text, 0); }

std::string EscapeLikeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

namespace {

// The day days after (or before) the date text; a text that is no day stays.
std::string ShiftedDay(const std::string& text, int days) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
    return text;
  const std::chrono::sys_days day{std::chrono::year{y} / m / d};
  const std::chrono::year_month_day shifted{day + std::chrono::days{days}};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(shifted.year()),
                static_cast<unsigned>(shifted.month()), static_cast<unsigned>(shifted.day()));
  return buffer;
}

// The greatest text date() gives below the first day of a month: it keeps a
// stored "2019-02-30" as it is, so the month before ends on its 31st.
std::string LastDayTextBefore(const std::string& firstDay) {
  int y = 0, m = 0;
  if (std::sscanf(firstDay.c_str(), "%d-%d", &y, &m) != 2) return firstDay;
  if (--m < 1) --y, m = 12;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-31", y, m);
  return buffer;
}

}  // namespace

std::string DBDateCondition(const std::string& column) {
  // BETWEEN reads date() once a row.
  return "(" + column + " >= ? AND " + column + " < ? AND date(" + column + ") BETWEEN ? AND ?)";
}

TSQLParams DBDateParams(const TDBDateRange& period) {
  // Without a first day the lowest integer bounds below: every text and
  // every number lies above it.
  const TSQLParam below = std::numeric_limits<int64_t>::min();
  const std::string last = LastDayTextBefore(period.Until);
  if (period.From.empty()) return {below, ShiftedDay(period.Until, 1), below, last};
  return {ShiftedDay(period.From, -1), ShiftedDay(period.Until, 1), period.From, last};
}

TDBDateRange DBMonthsRange(int year, int firstMonth, int lastMonth) {
  const auto text = [](int y, int m) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-01", y, m);
    return std::string(buffer);
  };
  return {text(year, firstMonth), lastMonth >= 12 ? text(year + 1, 1) : text(year, lastMonth + 1)};
}
