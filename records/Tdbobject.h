#pragma once
// The base of every record class: one object stands for one row of one table.
// The typed members live in the derived class; all SQL goes through the
// column map Fields, which ToFields fills before a write and LoadByID after a
// read.
#include <cstdint>
#include <string>

#include "DateTime.h"
#include "Tdbtoolkit_old.h"

// What a load or a lookup found: the row, no row (an old record may lack an
// optional one), or a statement that failed. Converts to true only when
// loaded. A failed one keeps the cause its failure had when it was made
// (FailureCause), so that a box shown after later reads still names it.
class [[nodiscard]] TLoadResult {
 public:
  enum EOutcome { Loaded, Absent, Failed };
  TLoadResult(EOutcome outcome);
  // From a query's row count: -1 failed, 0 absent.
  static TLoadResult FromCount(int32_t rows) { return rows < 0 ? Failed : rows == 0 ? Absent : Loaded; }

  explicit operator bool() const { return outcome == Loaded; }
  bool IsFailed() const { return outcome == Failed; }
  bool IsAbsent() const { return outcome == Absent; }
  // The failure's cause for the user; empty when none is known.
  const std::string& Cause() const { return cause; }
  bool operator==(const TLoadResult& other) const { return outcome == other.outcome; }

 private:
  EOutcome outcome;
  std::string cause;
};

class TVUMODBObject {
 public:
  TVUMODBObject() = default;
  TVUMODBObject(const TVUMODBObject& other) = default;
  // Copies statement layer, field map, ID and table name; the target keeps
  // its own class.
  TVUMODBObject& operator=(const TVUMODBObject& other);

  // Each class writes its stored members into the field map.
  virtual void ToFields() = 0;
  // Inserts the field map as a new row; ID is the new row's id, 0 on failure.
  virtual bool Insert();
  // Reads the row whose ID is the member ID into the field map; unless
  // loaded, the map is as it was.
  virtual TLoadResult LoadByID();
  // Writes the field map to the row ID; false also when no row has that ID.
  virtual bool Update();
  // A column already in the map keeps its earlier text.
  virtual void SetField(const std::string& column, const std::string& value);
  virtual void ClearFields();
  // unique: no stored row equals the record in every written column but
  // InspectorID. False when the count query fails (unique is false then).
  virtual bool IsUnique(bool& unique);

  const AnsiStringHash& GetFields() const { return Fields; }
  const std::string& GetTableName() const { return TableName; }

  int32_t ID = 0;

 protected:
  // Records are held by value and destroyed through their own class.
  ~TVUMODBObject() = default;

  // Stored text forms: integers "%i", flags "0"/"1", dates "yyyy-mm-dd" (the
  // zero date as 1899-12-30).
  void SetIntField(const std::string& column, int32_t value);
  void SetFlagField(const std::string& column, bool value);
  void SetDateField(const std::string& column, TDateTime value);

  // Reading the field map; a missing column reads as empty text. Integers
  // and flags are strict (EConvertError), dates lenient (zero date).
  std::string FieldText(const std::string& column) const;
  int32_t FieldInt(const std::string& column) const;
  bool FieldFlag(const std::string& column) const;
  TDateTime FieldDate(const std::string& column) const;

  TDBToolkit DBToolkit;
  AnsiStringHash Fields;
  std::string TableName;
};

// The stored text of a date: "yyyy-mm-dd", the zero date as 1899-12-30.
std::string DBDateText(TDateTime value);
// A stored date text under the process-wide date settings; the zero date
// when it does not parse.
TDateTime DBDateValue(const std::string& text);

// The days of a period, From included and Until not, each the "yyyy-mm-dd"
// text of a month's first day; an empty From: every day before Until.
struct TDBDateRange {
  std::string From, Until;
};
// The months firstMonth … lastMonth (1 … 12) of year.
TDBDateRange DBMonthsRange(int year, int firstMonth, int lastMonth);
inline TDBDateRange DBYearRange(int year) { return DBMonthsRange(year, 1, 12); }
inline TDBDateRange DBYearsRange(int firstYear, int lastYear) {
  return {DBYearRange(firstYear).From, DBYearRange(lastYear).Until};
}
inline TDBDateRange DBBeforeYear(int year) { return {{}, DBYearRange(year).From}; }

// The condition that column holds a day of a period, its "?" bound to
// DBDateParams(period) in that order. A range of the stored texts, a day
// wider at either end, lets the column's index read just the period; within
// it date() keeps exactly what SQLite's date functions read as a day of the
// period, as the filters by strftime("%Y") and strftime("%m") kept it:
// "10.05.2019", "2019-7-4", "2019-13-01" and "" are no day, "2019-02-30" is
// one of February, and a time with a zone may fall on the day before or
// after its own.
std::string DBDateCondition(const std::string& column);
TSQLParams DBDateParams(const TDBDateRange& period);
// The text with '%', '_' and '\' escaped by '\', for LIKE ... ESCAPE '\', so
// that it matches as typed.
std::string EscapeLikeText(const std::string& text);
