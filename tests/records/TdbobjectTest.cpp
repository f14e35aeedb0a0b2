/*
 * Tests the record base class through a small record type and a table made for it, then the
 * helpers that turn years and months into date ranges and SQL conditions. A record's ToFields
 * copies its members into a map of column texts, and inserting, updating and the duplicate search
 * work from that map. LoadByID goes the other way and fills the map from a row. The date tests
 * need no record: they compare ranges with expected texts, and rows found by range with rows found
 * by strftime.
 */
#include "Tdbobject.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "FormatSettings.h"

namespace {

// A small record on a table of its own, so the base is tested without any
// real record class; Amount refuses NULL, which lets an insert fail.
class TTestRecord : public TVUMODBObject {
 public:
  TTestRecord() { TableName = "TestRecords"; }
  void ToFields() override {
    SetField("Comment", Comment);
    SetIntField("InspectorID", InspectorID);
    SetDateField("Day", Day);
    // With WriteAmount off the column never enters the map, and as it has no default either, NOT
    // NULL makes the insert fail.
    if (WriteAmount) SetIntField("Amount", Amount);
    SetIntField("Deleted", Deleted);
  }
  bool InsertRecord() {
    // SetField keeps the first text given for a column, so without emptying the map a second save
    // would write the old Comment again.
    ClearFields();
    ToFields();
    return Insert();
  }
  bool UpdateRecord() {
    ClearFields();
    ToFields();
    return Update();
  }

  std::string Comment;
  int32_t InspectorID = 0;
  TDateTime Day = 0;
  int32_t Amount = 0;
  bool WriteAmount = true;
  int32_t Deleted = 0;
};

class TVUMODBObjectTest : public ::testing::Test {
 protected:
  TVUMODBObjectTest() {
    // The body runs after folder, dates and db are built, so the toolkit is ready for this
    // statement.
    db.Exec(
        "CREATE TABLE TestRecords (ID integer PRIMARY KEY, Comment text, "
        "InspectorID integer, Day date, Amount integer NOT NULL, Deleted integer DEFAULT 0)");
  }
  std::string Column(int32_t id, const std::string& column) {
    TDBRowList rows;
    if (!db.Select("SELECT " + column + " FROM TestRecords WHERE ID = ?", rows, {id})) return "<none>";
    return rows[0][column];
  }

  TestProgramFolder folder;
  // The slash in the pattern stands for the separator given here, so 17 March 2019 reads
  // 2019-03-17.
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDBToolkit db;
};

TEST_F(TVUMODBObjectTest, SetFieldKeepsTheFirstText) {
  TTestRecord r;
  r.SetField("Comment", "a");
  r.SetField("Comment", "b");
  EXPECT_EQ(r.GetFields().at("Comment"), "a");
  r.ClearFields();
  EXPECT_TRUE(r.GetFields().empty());
}

TEST_F(TVUMODBObjectTest, InsertLoadUpdateRoundTrip) {
  TTestRecord r;
  r.Comment = "Er sagte \"Hallo\"";
  r.InspectorID = 3;
  r.Day = EncodeDate(2019, 3, 17);
  r.Amount = 7;
  ASSERT_TRUE(r.InsertRecord());
  ASSERT_GT(r.ID, 0);
  EXPECT_EQ(Column(r.ID, "Day"), "2019-03-17");

  // TTestRecord has no code that copies the map back into its members, so the loaded values, ID
  // included, are checked in the map.
  TTestRecord loaded;
  loaded.ID = r.ID;
  ASSERT_TRUE(loaded.LoadByID());
  EXPECT_EQ(loaded.GetFields().at("Comment"), r.Comment);
  EXPECT_EQ(loaded.GetFields().at("Amount"), "7");
  EXPECT_EQ(loaded.GetFields().at("ID"), std::to_string(r.ID));

  r.Comment = "neu";
  EXPECT_TRUE(r.UpdateRecord());
  EXPECT_EQ(Column(r.ID, "Comment"), "neu");
}

TEST_F(TVUMODBObjectTest, ZeroDateIsWrittenAsDayZero) {
  // Day stays 0, which as a TDateTime is 1899-12-30, so a date never set is stored as that day and
  // not as NULL. DBDateValue gives 0 for that day, for unreadable text and for empty text, so the
  // three can't be told apart after reading.
  TTestRecord r;
  ASSERT_TRUE(r.InsertRecord());
  EXPECT_EQ(Column(r.ID, "Day"), "1899-12-30");
  EXPECT_EQ(DBDateValue("1899-12-30"), 0);
  EXPECT_EQ(DBDateValue("kein Datum"), 0);
  EXPECT_EQ(DBDateValue(""), 0);
  EXPECT_EQ(DBDateValue("2020-02-29"), EncodeDate(2020, 2, 29));
}

TEST_F(TVUMODBObjectTest, LoadByIDWithoutRowLeavesTheMapAlone) {
  TTestRecord r;
  r.SetField("Comment", "vorher");
  // The table is empty, so neither ID has a row. Both loads must fail and keep the one entry set
  // before.
  for (int32_t id : {0, 4711}) {
    r.ID = id;
    EXPECT_FALSE(r.LoadByID()) << id;
    ASSERT_EQ(r.GetFields().size(), 1u);
    EXPECT_EQ(r.GetFields().at("Comment"), "vorher");
  }
}

TEST_F(TVUMODBObjectTest, RefusedInsertLeavesIDZero) {
  TTestRecord r;
  // Starting from 99 proves that the failed insert itself sets ID to 0; with the default of 0 the
  // check would pass anyway.
  r.ID = 99;
  r.WriteAmount = false;  // NOT NULL column without value
  EXPECT_FALSE(r.InsertRecord());
  EXPECT_EQ(r.ID, 0);
}

TEST_F(TVUMODBObjectTest, UpdateOfAVanishedRowFails) {
  TTestRecord r;
  ASSERT_TRUE(r.InsertRecord());
  // An UPDATE that matches no row is no error in SQL, yet UpdateRecord has to tell the caller that
  // nothing was saved.
  ASSERT_TRUE(db.Exec("DELETE FROM TestRecords"));
  EXPECT_FALSE(r.UpdateRecord());
}

TEST_F(TVUMODBObjectTest, IsUniqueIgnoresOnlyTheInspector) {
  TTestRecord stored;
  stored.Comment = "mit \"Anführungszeichen\" und 'Apostroph'";
  stored.InspectorID = 1;
  stored.Day = EncodeDate(2021, 5, 4);
  stored.Amount = 2;
  ASSERT_TRUE(stored.InsertRecord());

  TTestRecord other = stored;
  other.ID = 0;
  other.InspectorID = 2;
  // The flag starts as the opposite of the expected answer, so a call that left it untouched would
  // be noticed. The return value only says whether the search worked; the answer itself is in the
  // flag.
  bool unique = true;
  ASSERT_TRUE(other.IsUnique(unique));
  EXPECT_FALSE(unique);
  EXPECT_TRUE(other.GetFields().empty());

  // Each entry alters one member, which must be enough to make the record unique. Plain function
  // pointers suffice because the lambdas capture nothing.
  struct Change {
    const char* name;
    void (*apply)(TTestRecord&);
  };
  const Change changes[] = {
      {"comment", [](TTestRecord& r) { r.Comment += "x"; }},
      {"date", [](TTestRecord& r) { r.Day += 1; }},
      {"amount", [](TTestRecord& r) { r.Amount = 3; }},
      {"deleted", [](TTestRecord& r) { r.Deleted = 1; }},
  };
  for (const auto& c : changes) {
    TTestRecord changed = stored;
    c.apply(changed);
    unique = false;
    ASSERT_TRUE(changed.IsUnique(unique)) << c.name;
    EXPECT_TRUE(unique) << c.name;
  }
}

TEST_F(TVUMODBObjectTest, IsUniqueFailsWhenTheQueryFails) {
  TTestRecord r;
  // Without the table the search can't run. The flag must then turn false, so a caller that looks
  // only at the flag doesn't take the record for a new one.
  ASSERT_TRUE(db.Exec("DROP TABLE TestRecords"));
  bool unique = true;
  EXPECT_FALSE(r.IsUnique(unique));
  EXPECT_FALSE(unique);
  EXPECT_TRUE(r.GetFields().empty());
}

TEST_F(TVUMODBObjectTest, AssignedCopyUpdatesTheSameRow) {
  TTestRecord source;
  source.Amount = 1;
  ASSERT_TRUE(source.InsertRecord());
  TTestRecord copy;
  // Assignment carries over ID and table name, so saving the copy changes the source's row and
  // adds no second one.
  copy = source;
  EXPECT_EQ(copy.ID, source.ID);
  EXPECT_EQ(copy.GetTableName(), "TestRecords");
  copy.Comment = "über die Kopie";
  ASSERT_TRUE(copy.UpdateRecord());
  EXPECT_EQ(Column(source.ID, "Comment"), "über die Kopie");

  copy = copy;  // self-assignment leaves it as it is
  EXPECT_EQ(copy.ID, source.ID);
}

// A period's stored dates as the half-open range the year's and month's
// queries bind.
TEST(DBDateRange, CoversThePeriodAndNothingElse) {
  // "from" is the first day inside the period and "until" the first day after it: months 2 to 5 of
  // 2019 run from 2019-02-01 to 2019-06-01, and December ends at 1 January of the next year. Years
  // are padded to four digits because the bounds are compared as text, where "999" would sort
  // after "1000".
  struct Case {
    int year, first, last;
    const char *from, *until;
  } const cases[] = {
      {2024, 1, 12, "2024-01-01", "2025-01-01"},  {2024, 3, 3, "2024-03-01", "2024-04-01"},
      {2019, 12, 12, "2019-12-01", "2020-01-01"}, {2019, 2, 5, "2019-02-01", "2019-06-01"},
      {999, 1, 12, "0999-01-01", "1000-01-01"},
  };
  for (const Case& c : cases) {
    const TDBDateRange range = DBMonthsRange(c.year, c.first, c.last);
    EXPECT_EQ(range.From, c.from) << c.year << " " << c.first;
    EXPECT_EQ(range.Until, c.until) << c.year << " " << c.last;
  }
  const TDBDateRange year = DBYearRange(2024);
  EXPECT_EQ(year.From, "2024-01-01");
  EXPECT_EQ(year.Until, "2025-01-01");
  // A stored date with a time still falls into its day's period.
  EXPECT_LT(std::string("2024-12-31 23:59:59"), year.Until);
  // A text sorts after its own prefix, so midnight on the first day is not below "2024-01-01".
  EXPECT_GE(std::string("2024-01-01 00:00:00"), year.From);
  // Both years belong to the range, so it ends at the first day of 2020.
  EXPECT_EQ(DBYearsRange(2018, 2019).From, "2018-01-01");
  EXPECT_EQ(DBYearsRange(2018, 2019).Until, "2020-01-01");
}

// A period's condition keeps exactly the stored values a filter by strftime
// kept, whatever the texts, and still reads through the column's index.
TEST(DBDateCondition, KeepsWhatStrftimeKeptThroughTheIndex) {
  TestProgramFolder folder;
  TDBToolkit db;
  ASSERT_TRUE(db.Exec("CREATE TABLE Days (ID integer PRIMARY KEY, Day date)"));
  ASSERT_TRUE(db.Exec("CREATE INDEX Days_Day ON Days (Day)"));
  // Rows are inserted in this order into an empty table, so a row's ID is its place in the list,
  // counted from 1. Some texts carry an offset that moves them over a year's end: "2019-12-31
  // 23:30-05:00" is 04:30 on 1 January 2020 in UTC, so strftime counts it to 2020 although the
  // text begins with 2019.
  const TSQLParam texts[] = {"2019-05-10",
                             "10.05.2019",
                             "2019-7-4",
                             "2019-13-01",
                             "",
                             TSQLParam(),
                             "2019-01-01",
                             "2018-12-31",
                             "2019-12-31",
                             "2020-01-01",
                             "2019-12-01",
                             "2019-02-28",
                             "2019-02-30",
                             "2019-04-31",
                             "2019-00-10",
                             "2019-05-00",
                             "2019-05-32",
                             "2019-05-10 08:15:00",
                             "2019-05-10T08:15",
                             "2019-05-10abc",
                             " 2019-05-10",
                             "2019-12-31 23:30-05:00",
                             "2020-01-01 00:30+05:00",
                             "2019-03-01 00:10+02:00",
                             "0999-05-10",
                             "-2019-05-10",
                             "12:30",
                             43595,
                             "2019-02-31",
                             "2019-02-30 23:00-05:00",
                             "2019-01-31 23:00-05:00",
                             "2019-12-31 24:00",
                             "2019-02-29"};
  for (const TSQLParam& text : texts) ASSERT_TRUE(db.Exec("INSERT INTO Days (Day) VALUES (?)", {text}));

  // Gives the matching IDs in a fixed order, so two conditions can be compared as whole lists. No
  // match is a valid result; a negative count fails the test.
  const auto ids = [&](const std::string& where, const TSQLParams& params) {
    TDBRowList rows;
    EXPECT_GE(db.Query("SELECT ID FROM Days WHERE " + where + " ORDER BY ID", rows, params), 0) << where;
    std::vector<std::string> found;
    for (AnsiStringHash& row : rows) found.push_back(row["ID"]);
    return found;
  };
  // strftimeForm is the reference. strftime gives NULL for a text it can't read as a date, which
  // drops the row, so the range condition has to drop it too. Month 13 can match nothing in either
  // form.
  struct TCase {
    const char* name;
    TDBDateRange period;
    const char* strftimeForm;
  } const cases[] = {
      {"a year", DBYearRange(2019), "strftime('%Y', Day) = '2019'"},
      {"the next year", DBYearRange(2020), "strftime('%Y', Day) = '2020'"},
      {"March to May", DBMonthsRange(2019, 3, 5),
       "strftime('%Y', Day) = '2019' AND strftime('%m', Day) >= '03' AND strftime('%m', Day) <= '05'"},
      {"February", DBMonthsRange(2019, 2, 2), "strftime('%m.%Y', Day) = '02.2019'"},
      {"July", DBMonthsRange(2019, 7, 7), "strftime('%m.%Y', Day) = '07.2019'"},
      {"December", DBMonthsRange(2019, 12, 12), "strftime('%m.%Y', Day) = '12.2019'"},
      {"two years", DBYearsRange(2018, 2019),
       "strftime('%Y', Day) >= '2018' AND strftime('%Y', Day) <= '2019'"},
      {"before a year", DBBeforeYear(2020), "strftime('%Y', Day) < '2020'"},
      {"a year of three digits", DBYearRange(999), "strftime('%Y', Day) = '0999'"},
      {"no month", DBMonthsRange(2019, 13, 13), "strftime('%m.%Y', Day) = '13.2019'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(DBDateCondition("Day"), DBDateParams(c.period)), ids(c.strftimeForm, {}));
  }
  const int32_t rows =
      DBConnection->ExecBound("EXPLAIN QUERY PLAN SELECT ID FROM Days WHERE " + DBDateCondition("Day"),
                              DBDateParams(DBYearRange(2019)));
  std::string plan;
  for (int32_t row = 0; row < rows; ++row) {
    std::string detail;
    // Column 3 of a plan row holds the readable description of the step.
    DBConnection->GetValue(3, row, detail);
    plan += detail + "\n";
  }
  // Both bounds have to narrow the index search. A full scan could return the same rows, but its
  // plan lacks this text.
  EXPECT_NE(plan.find("INDEX Days_Day (Day>? AND Day<?)"), std::string::npos) << plan;
}

}  // namespace
