/*
 * Checks how a list query, held as a plain value, becomes the SQL for a count and a page, and how
 * a list moves through pages, sorts and searches over repeated loads. The tests up to the fixture
 * run no list statement: they compare texts, mostly those written from ExampleQuery after a case
 * has changed it. The fixture's tests load from a real table of seven rows in pages of three,
 * where the list combines its own page, sort and search with the query and hands each row to a
 * callback. The list keeps that state between loads, so within a test the order of steps matters:
 * a page turn or search shows its effect at the next load.
 */
#include "PagedListQuery.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "Lists.h"

namespace {

// A code word is replaced only if the whole text equals it, case included, and the column it
// belongs to is among those searched. Any other text comes back as typed. Dates are rewritten
// whatever columns are searched, even with a mask of 0.
TEST(StoredSearchText, RewritesCodeWordsOfSearchedColumnsAndGermanDates) {
  // The code words of the AU list, the GAP/GSP list and the vehicle picker.
  const std::vector<TSearchCodeWord> auWords = TAUList().CodeWords();
  const std::vector<TSearchCodeWord> gapWords = TGAPList().CodeWords();
  const std::vector<TSearchCodeWord> pickerWords = TVehiclePickList(TVehiclePick::GasSystems).CodeWords();
  struct TCase {
    const char* typed;
    // A bit mask, bit n standing for column n. 48 is bits 4 and 5, so a word belonging to column 7
    // stays as typed under it.
    int32_t fields;
    const std::vector<TSearchCodeWord>* words;
    const char* stored;
  };
  // A date without its day becomes year and month: 05.2019 gives 2019-05, which is the beginning
  // of every stored date of that month.
  const TCase cases[] = {
      {"zugeteilt", 1 << 7, &auWords, "1"},
      {"nicht zugeteilt", 1 << 7, &auWords, "0"},
      {"durch StVa", 1 << 7, &auWords, "2"},
      {"zugeteilt", 48, &auWords, "zugeteilt"},  // its column is not searched
      {"Zugeteilt", 1 << 7, &auWords, "Zugeteilt"},
      {"zugeteilt", 1 << 5, &gapWords, "1"},
      {"nicht zugeteilt", 1 << 5, &gapWords, "0"},
      {"LPG", 1 << 2, &gapWords, "1"},
      {"CNG", (1 << 2) | (1 << 5), &gapWords, "0"},
      {"LPG", 1 << 5, &gapWords, "LPG"},
      {"CNG", 1 << 3, &pickerWords, "0"},
      {"LPG", 1 << 3, &pickerWords, "1"},
      {"LPG", 1 << 2, &pickerWords, "LPG"},
      {"01.05.2019", 0, &auWords, "2019-05-01"},
      {"05.2019", 0, &gapWords, "2019-05"},
      {"31.12.1999", 1 << 3, &pickerWords, "1999-12-31"},
      {"1.05.2019", 0, &auWords, "1.05.2019"},  // the day not in two digits
      {"01.05.19", 0, &auWords, "01.05.19"},    // a two-digit year
      {"01.05.2019 ", 0, &auWords, "01.05.2019 "},
      {"DD-AB 12", 48, &auWords, "DD-AB 12"},
      {"", 48, &auWords, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.fields));
    EXPECT_EQ(StoredSearchText(c.typed, c.fields, *c.words), c.stored);
  }
}

// A list of T (alias A) with its plate from B, its names from P (whose
// clause reads B) and its marks from M, several to a record.
TPagedListQuery ExampleQuery() {
  TPagedListQuery q;
  q.table = "T";
  q.alias = "A";
  q.id = "A.ID";
  // The page selects B.Plate, so B's join stands in the page statement even where the count does
  // without it. Only with idsFirst does the page leave it out.
  q.selected = {{"B.Plate", {"B"}}};
  // A column's place here is both its bit in the search mask and its number in the order: 0b010
  // searches B.Plate, and order 3 sorts by M.Mark. The last column also has a search clause of its
  // own, used while M is not joined.
  q.columns = {{"A.ID"},
               {"B.Plate", {"B"}},
               {"(P.a || ' ' || P.b)", {"P"}},
               {"M.Mark", {"M"}, "exists (select 1 from M where M.TID = A.ID and M.Mark like ?)"}};
  // P names B as a join it needs, so asking for P alone writes B too, and before it. The flag on M
  // says that it can give several rows to one record, which is what brings in the grouping.
  q.joins = {{"B", "left join B AS B on A.BID = B.ID"},
             {"P", "left join P AS P on B.PID = P.ID", {"B"}},
             {"M", "left join M AS M on M.TID = A.ID", {}, true}};
  q.ties = {"A.ID"};
  return q;
}

// Each statement of a load is written from the value's fields alone: the
// filters and the search make the WHERE clause (the search's values after
// the filters', once per searched column), only the joins that a filter,
// a searched column or the sort declares are written, a join that
// multiplies a record groups by the ID, and the page's limit follows.
TEST(ListStatements, AreWrittenFromTheQueryValue) {
  const TSQLParam seven = int32_t(7);
  struct TCase {
    const char* name;
    std::function<void(TPagedListQuery&)> change;
    int32_t total;  // -1: before the count
    // A null count or page is not compared in that case; the values and fromEnd are compared in
    // all of them.
    const char* count;
    const char* page;
    std::vector<std::string> values;  // of the page, as texts
  };
  const TCase cases[] = {
      {"nothing filters",
       [](TPagedListQuery&) {},
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A)",
       "SELECT A.ID, B.Plate FROM T AS A left join B AS B on A.BID = B.ID order by A.ID asc limit 0, 250",
       {}},
      {"empty filters",
       [](TPagedListQuery& q) {
         // Empty clauses vanish without leaving a stray "and" behind.
         q.conditions = {{""}, {"A.Deleted != 1"}, {""}};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A where A.Deleted != 1)",
       "SELECT A.ID, B.Plate FROM T AS A left join B AS B on A.BID = B.ID where A.Deleted != 1 order by A.ID "
       "asc limit 0, 250",
       {}},
      {"an empty text searches nothing",
       [&seven](TPagedListQuery& q) {
         q.conditions = {{"y = ?", {seven}}, {"d = 0"}};
         // Columns 0 and 2 are asked for, but an empty text writes no clause and binds no value,
         // so only the filter's 7 is left.
         q.search = {"", "", 0b101};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A where y = ? and d = 0)",
       nullptr,
       {"7"}},
      {"no column searched",
       [&seven](TPagedListQuery& q) {
         q.conditions = {{"y = ?", {seven}}};
         q.search = {"DD", "DD", 0};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A where y = ?)",
       nullptr,
       {"7"}},
      {"no such column",
       [](TPagedListQuery& q) {
         // Bit 9 lies past the four columns. It must add neither a clause nor a value, or the
         // placeholders and the values would no longer match in number.
         q.search = {"DD", "DD", 1 << 9};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A)",
       nullptr,
       {}},
      {"a searched column joins what it reads",
       [](TPagedListQuery& q) {
         // Bit 1 is B.Plate. The count needs B's join as well here, because its WHERE clause reads
         // the plate.
         q.search = {"DD", "DD", 0b010};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A left join B AS B on A.BID = B.ID where ( "
       "B.Plate "
       "like ?))",
       nullptr,
       {"%DD%"}},
      {"the search's values follow the filters'",
       [&seven](TPagedListQuery& q) {
         q.conditions = {{"y = ?", {seven}}, {""}};
         // Three searched columns write three placeholders, so the text is bound three times after
         // the 7. The quote is not doubled, as it never enters the SQL text.
         q.search = {"D'D", "D'D", 0b111};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A left join B AS B on A.BID = B.ID left join P "
       "AS P "
       "on B.PID = P.ID where y = ? and ( A.ID like ? or B.Plate like ? or (P.a || ' ' || P.b) like ?))",
       nullptr,
       {"7", "%D'D%", "%D'D%", "%D'D%"}},
      {"a filter's joins, and the joins their clauses read",
       [](TPagedListQuery& q) {
         q.conditions = {{"P.a = 1", {}, {"P"}}};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A left join B AS B on A.BID = B.ID left join P "
       "AS P "
       "on B.PID = P.ID where P.a = 1)",
       nullptr,
       {}},
      {"the sort's joins, a multiplying one grouped, each record at its smallest row; the count needs none "
       "of them",
       [](TPagedListQuery& q) {
         // A record with the marks a and c would give two rows. Grouped by ID it gives one, placed
         // by a in either direction. The count can do without the join, since a left join drops no
         // record and the grouping leaves one row for each.
         q.order = {3, true};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A)",
       "SELECT A.ID, B.Plate FROM T AS A left join B AS B on A.BID = B.ID left join M AS M on M.TID = A.ID "
       "group "
       "by A.ID order by min(M.Mark) desc, A.ID desc limit 0, 250",
       {}},
      {"a column searched apart while the sort needs not its joins",
       [](TPagedListQuery& q) {
         // Bit 3 is M.Mark while the sort is still by ID. The column's own exists clause tests the
         // marks without joining M, so no record is multiplied and no grouping is needed.
         q.search = {"X", "X", 0b1000};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A where ( exists (select 1 from M where M.TID "
       "= A.ID "
       "and M.Mark like ?)))",
       nullptr,
       {"%X%"}},
      {"the column searched in its join while sorted by it",
       [](TPagedListQuery& q) {
         // The sort has joined M already, so the search reads M.Mark directly. The count now has
         // to group too, or a record with two matching marks would count twice.
         q.search = {"X", "X", 0b1000};
         q.order = {3, false};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A left join M AS M on M.TID = A.ID where ( "
       "M.Mark "
       "like ?) group by A.ID)",
       nullptr,
       {"%X%"}},
      {"a column out of range sorts by the last tie, the ID, and by nothing after it",
       [](TPagedListQuery& q) {
         // Column 9 does not exist, so the last tie takes its place and keeps the direction asked
         // for. A.Date is not written at all.
         q.order = {9, true};
         q.ties = {"A.Date", "A.ID"};
       },
       -1,
       nullptr,
       "SELECT A.ID, B.Plate FROM T AS A left join B AS B on A.BID = B.ID order by A.ID desc limit 0, 250",
       {}},
      {"a filter alone that names what it leaves out: all less those",
       [](TPagedListQuery& q) {
         // The last field describes the rows the filter leaves out, without the alias, because
         // this count reads T under its own name. With 100 rows of which 3 are gone it gives 100 -
         // 3 = 97. The empty condition beside it does not get in the way.
         q.conditions = {{}, {"A.Gone = 0", {}, {}, "Gone != 0"}};
       },
       -1,
       "SELECT (SELECT COUNT(*) FROM T) - (SELECT COUNT(*) FROM T WHERE Gone != 0) AS Anzahl",
       nullptr,
       {}},
      {"searched too: counted as it is read",
       [](TPagedListQuery& q) {
         // With a search the total is no longer all rows less those left out, so the count goes
         // back to the ordinary form.
         q.conditions = {{"A.Gone = 0", {}, {}, "Gone != 0"}};
         q.search = {"1", "1", 0b1};
       },
       -1,
       "SELECT COUNT(*) AS Anzahl FROM (SELECT A.ID FROM T AS A where A.Gone = 0 and ( A.ID like ?))",
       nullptr,
       {"%1%"}},
      {"no pages",
       [](TPagedListQuery& q) {
         // A page size of 0 writes no limit, and the whole list is read.
         q.page = {0, 1};
       },
       -1,
       nullptr,
       "SELECT A.ID, B.Plate FROM T AS A left join B AS B on A.BID = B.ID order by A.ID asc",
       {}},
      {"IDs first: the page's IDs",
       [](TPagedListQuery& q) {
         // Page 3 of ten rows skips (3 - 1) * 10 = 20. Only the ID is selected, so B's join falls
         // away.
         q.idsFirst = true;
         q.page = {10, 3};
       },
       -1,
       nullptr,
       "SELECT A.ID FROM T AS A order by A.ID asc limit 20, 10",
       {}},
      {"a late page from the end",
       [](TPagedListQuery& q) {
         // Of 25 records the third page holds the last 25 - 20 = 5. Turning the order round reads
         // them at once instead of stepping over 20 rows first. They arrive last to first, which
         // fromEnd reports.
         q.idsFirst = true;
         q.page = {10, 3};
       },
       25,
       nullptr,
       "SELECT A.ID FROM T AS A order by A.ID desc limit 0, 5",
       {}},
      {"not before the middle",
       [](TPagedListQuery& q) {
         // Page 2 starts at row 10 of 25, before the middle, so the order stays as it is although
         // the total is known.
         q.idsFirst = true;
         q.page = {10, 2};
       },
       25,
       nullptr,
       "SELECT A.ID FROM T AS A order by A.ID asc limit 10, 10",
       {}},
      {"nor where a grouping picks one value of several",
       [](TPagedListQuery& q) {
         // The same page and total as in the late page above, but sorted by a column whose join
         // multiplies: the order is not turned round.
         q.idsFirst = true;
         q.page = {10, 3};
         q.order = {3, false};
       },
       25,
       nullptr,
       "SELECT A.ID FROM T AS A left join M AS M on M.TID = A.ID group by A.ID order by min(M.Mark) asc, "
       "A.ID "
       "asc limit 20, 10",
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPagedListQuery query = ExampleQuery();
    c.change(query);
    const TListStatements s = ListStatements(query, c.total);
    if (c.count) {
      EXPECT_EQ(s.count, c.count);
    }
    if (c.page) {
      EXPECT_EQ(s.page, c.page);
    }
    std::vector<std::string> values;
    // Integers and texts are brought to one form, so that a case can list its expected values as
    // plain strings.
    for (const TSQLParam& value : s.pageValues)
      values.push_back(value.Kind() == TSQLParam::EKind::Integer ? std::to_string(value.Integer())
                                                                 : value.Text());
    EXPECT_EQ(values, c.values);
    // The name picks out the one case read from the end. Renaming that case means changing the
    // text here as well.
    EXPECT_EQ(s.fromEnd, std::string(c.name) == "a late page from the end");
  }
}

// With idsFirst the rows are read by a second statement in two parts: the head stops after "in",
// the ID list goes between, and the tail closes it. Selecting a column of M multiplies the rows,
// so the tail then groups by ID.
TEST(ListStatements, ReadTheRowsOfThePageIdsWithTheJoinsTheyName) {
  struct TCase {
    std::vector<TListColumn> selected;
    const char* rowsHead;
    const char* rowsTail;
  };
  const TCase cases[] = {
      {{{"B.Plate", {"B"}}},
       "SELECT A.ID, B.Plate FROM T AS A left join B AS B on A.BID = B.ID where A.ID in ",
       ""},
      {{{"B.Plate", {"B"}}, {"M.Mark", {"M"}}},
       "SELECT A.ID, B.Plate, M.Mark FROM T AS A left join B AS B on A.BID = B.ID left join M AS M on M.TID "
       "= "
       "A.ID where A.ID in ",
       " group by A.ID"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.rowsHead);
    TPagedListQuery query = ExampleQuery();
    query.idsFirst = true;
    query.selected = c.selected;
    const TListStatements s = ListStatements(query);
    EXPECT_EQ(s.rowsHead, c.rowsHead);
    EXPECT_EQ(s.rowsTail, c.rowsTail);
  }
}

// The ties follow the sorted column, in its direction, except the sorted
// column itself; nothing follows the ID.
TEST(PagedList, SortTurnsTheDirectionAndBreaksTiesDownToTheId) {
  // Kept apart from -1, which is handed to SortBy as it stands, whereas this one is replaced by
  // the list's current sort column.
  constexpr int kSorted = -2;  // a click on the sorted column's header
  struct TStep {
    int click;  // a header click on this column; -1 beside the columns
    const char* orderBy;
  };
  struct TCase {
    std::vector<std::string> ties;
    std::vector<TStep> steps;
  };
  const TCase cases[] = {
      // The AU list and the vehicle picker: one tie, the ID.
      {{"A.ID"},
       {{kSorted, "order by X.Date desc, A.ID desc"},
        {kSorted, "order by X.Date asc, A.ID asc"},
        {1, "order by X.Date desc, A.ID desc"},  // the same column turns on
        {1, "order by X.Date asc, A.ID asc"},
        {2, "order by X.Plate desc, A.ID desc"},   // another column starts descending
        {-1, "order by X.Plate desc, A.ID desc"},  // no column: the sorted one anew
        {0, "order by A.ID desc"}}},
      // The GAP/GSP list: by date, then by ID.
      {{"X.Date", "A.ID"},
       {{kSorted, "order by X.Date desc, A.ID desc"},
        {kSorted, "order by X.Date asc, A.ID asc"},
        {2, "order by X.Plate desc, X.Date desc, A.ID desc"},
        {0, "order by A.ID desc"}}},
  };
  for (const TCase& c : cases) {
    TPagedListQuery query;
    // Only the order clause is compared and nothing is run, so a table and columns that exist
    // nowhere will do.
    query.table = "X";
    query.id = "A.ID";
    query.columns = {{"A.ID"}, {"X.Date"}, {"X.Plate"}};
    query.ties = c.ties;
    TPagedList list;
    // Starts ascending by X.Date, so the first click on that header has to turn it to descending.
    list.Sort(1, false);
    for (const TStep& step : c.steps) {
      SCOPED_TRACE(step.orderBy);
      list.SortBy(step.click == kSorted ? list.SortColumn() : step.click);
      EXPECT_EQ(ListStatements(list.Current(query, 0)).order, step.orderBy);
    }
  }
}

// IDs 1 to 7 in pages of three make pages of 3, 3 and 1 rows. Row 5 is named O'Brien and the six
// others Row, which is where the totals 1 and 6 of the searches come from.
class PagedListQueryLoad : public ::testing::Test {
 protected:
  PagedListQueryLoad() {
    EXPECT_TRUE(db.Exec("CREATE TABLE ListRows (ID integer, Name text)"));
    for (int id = 1; id <= 7; ++id)
      EXPECT_TRUE(db.Exec("INSERT INTO ListRows VALUES (?, ?)",
                          {int32_t(id), std::string(id == 5 ? "O'Brien" : "Row")}));
    query.table = "ListRows";
    query.id = "ID";
    query.selected = {{"Name"}};
    query.columns = {{"ID"}, {"Name"}};
    query.ties = {"ID"};
    list.SetPageSize(3);
    list.Sort(0, false);  // ascending by ID
  }

  // Changes a copy of the query, so a load from a missing table leaves the next one unharmed; only
  // the list carries state over. The rows are cleared first, so what is there afterwards came from
  // this load. A test that searches passes the same column mask here as to list.Search.
  bool Load(const std::string& table = "ListRows", std::vector<TListCondition> conditions = {},
            int32_t fields = 0) {
    TPagedListQuery q = query;
    q.table = table;
    q.conditions = std::move(conditions);
    rows.clear();
    return list.Load(db, list.Current(q, fields),
                     [this](const std::vector<std::string>& values) { rows.push_back(values); });
  }

  // To page, from the first.
  void GoToPage(int32_t page) {
    // Walks from page 1 by single steps, since the list is turned, not set. For page 9 that is
    // eight steps, past the last page, and the next load has to correct it. For page 0 it is one
    // step back from the first page, which must stay there.
    list.FirstPage();
    for (int32_t p = 1; p < page; ++p) list.NextPage();
    if (page < 1) list.PreviousPage();
  }

  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const std::vector<std::string>& row : rows) ids.push_back(std::stoi(row.at(0)));
    return ids;
  }

  // Members are built in this order and destroyed in reverse, so the folder is there before the
  // toolkit and the list and outlasts them both.
  TestProgramFolder folder;
  TDBToolkit db;
  TPagedListQuery query;
  TPagedList list;
  std::vector<std::vector<std::string>> rows;
};

// Page 4 would start at row 9 of 7, so the load goes back to page 3, which starts at (3 - 1) * 3 =
// 6 and holds ID 7. Page() counts from 1 and LastPageIndex() from 0: three pages give the index 2.
TEST_F(PagedListQueryLoad, CountsAndReadsThePageSteppingBackFromBeyondTheLast) {
  struct TCase {
    int32_t page;
    int32_t shownPage;
    std::vector<int> ids;
  };
  const TCase cases[] = {
      {1, 1, {1, 2, 3}}, {2, 2, {4, 5, 6}}, {3, 3, {7}}, {4, 3, {7}},  // its records went since the last load
      {9, 3, {7}},       {0, 1, {1, 2, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.page);
    GoToPage(c.page);
    EXPECT_TRUE(Load());
    EXPECT_EQ(list.Total(), 7);
    EXPECT_EQ(list.LastPageIndex(), 2);
    EXPECT_EQ(list.Page(), c.shownPage);
    EXPECT_EQ(list.Loaded().page.Offset(), (c.shownPage - 1) * 3);
    EXPECT_EQ(Ids(), c.ids);
  }
}

TEST_F(PagedListQueryLoad, PagesOnAndBack) {
  EXPECT_TRUE(Load());
  list.NextPage();
  EXPECT_TRUE(Load());
  EXPECT_EQ(Ids(), (std::vector<int>{4, 5, 6}));
  list.PreviousPage();
  EXPECT_TRUE(Load());
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
  // A query without alias, joins or conditions writes none of them. The ID comes first in the row
  // although only Name was selected, and Ids() relies on that.
  EXPECT_EQ(ListStatements(list.Loaded()).page, "SELECT ID, Name FROM ListRows order by ID asc limit 0, 3");
}

// The page label's count is read once while only the page changes; a
// store of this connection or a commit of another one counts again.
TEST_F(PagedListQueryLoad, CountsOnceWhileOnlyThePageChangesAndAgainAfterAStore) {
  int32_t fields = 0;
  // Runs one load and returns how many of its statements were counts. The mask is captured by
  // reference, so a step that changes it affects the load that follows.
  const auto counts = [&](int32_t& total) {
    int n = 0;
    for (const std::string& sql : StatementsRunBy([&] { EXPECT_TRUE(Load("ListRows", {}, fields)); }))
      n += sql.find("COUNT(*)") != std::string::npos ? 1 : 0;
    total = list.Total();
    return n;
  };
  // Writes through a second handle on the same database file, so the list has to notice a change
  // that its own connection did not make.
  const auto otherConnection = [this] {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(folder.DatabasePath().c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO ListRows VALUES (9, 'Other')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
  };
  struct TStep {
    const char* name;
    std::function<void()> change;
    int counts;
    int32_t total;
  };
  // The steps share one list and one table, so their order counts: the totals build up from 7 to 8
  // by the store and to 9 by the other connection. A step put in between shifts those after it.
  const TStep steps[] = {
      {"the first load", [] {}, 1, 7},
      {"the next page", [this] { list.NextPage(); }, 0, 7},
      {"the page before", [this] { list.PreviousPage(); }, 0, 7},
      {"another sort", [this] { list.Sort(1, true); }, 0, 7},
      {"a search",
       [&] {
         list.Search("Row", 0b10);
         fields = 0b10;
       },
       1, 6},
      {"no search",
       [&] {
         // Counted again although 7 was read before the search: only the latest count is kept, and
         // that one was for the search.
         list.Search("", 0);
         fields = 0;
       },
       1, 7},
      {"a store", [this] { EXPECT_TRUE(db.Exec("INSERT INTO ListRows VALUES (8, 'New')")); }, 1, 8},
      {"another connection's commit", otherConnection, 1, 9},
      {"nothing since", [] {}, 0, 9},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    int32_t total = 0;
    EXPECT_EQ(counts(total), step.counts);
    EXPECT_EQ(total, step.total);
  }
}

// Both loads leave no rows and a total of 0, so the return value alone tells them apart.
TEST_F(PagedListQueryLoad, TellsAFailedQueryFromAnEmptyResult) {
  list.Search("Nobody", 0b10);
  EXPECT_TRUE(Load("ListRows", {{"ID > 0"}}, 0b10));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(list.Total(), 0);
  EXPECT_EQ(list.Page(), 1);
  EXPECT_EQ(list.LastPageIndex(), 0);

  // The page turn before the failed load does not stick: the list stands on page 1 afterwards.
  list.NextPage();
  EXPECT_FALSE(Load("NoSuchTable"));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(list.Total(), 0);
  EXPECT_EQ(list.Page(), 1);
}

TEST_F(PagedListQueryLoad, AfterAFailedLoadReturnsToWhatTheShownRowsWereReadWith) {
  // With no successful load before it there is nothing to go back to. RestoreShown says so by
  // returning false, and the list is left on page 1.
  EXPECT_FALSE(Load("NoSuchTable"));
  EXPECT_FALSE(list.RestoreShown()) << "nothing was shown yet";
  EXPECT_EQ(list.Page(), 1);
  EXPECT_EQ(list.Loaded().page.Offset(), 0);

  list.NextPage();
  ASSERT_TRUE(Load());
  // Page 2 is now the shown one. Its statement is kept to compare with the one after the restore,
  // which covers sort, search and limit together.
  const std::string shownSql = ListStatements(list.Loaded()).page;
  // Page, search text and direction are all changed before the load fails, so the restore has to
  // bring back each of them and not just the page.
  list.NextPage();
  list.Search("Row", 0);
  list.SortBy(list.SortColumn());
  EXPECT_FALSE(Load("NoSuchTable"));
  EXPECT_TRUE(list.RestoreShown());
  EXPECT_EQ(list.Page(), 2);
  EXPECT_EQ(list.Loaded().page.Offset(), 3);
  EXPECT_EQ(list.LastPageIndex(), 2);
  EXPECT_EQ(list.Total(), 7);
  EXPECT_EQ(list.SearchText(), "");
  EXPECT_EQ(list.SortDescending(), 0);
  EXPECT_EQ(ListStatements(list.Loaded()).page, shownSql);
  list.NextPage();
  ASSERT_TRUE(Load());
  EXPECT_EQ(Ids(), std::vector<int>{7}) << "the next page of the shown one";
}

TEST_F(PagedListQueryLoad, SearchesATypedQuoteAsABoundValue) {
  // Both columns are searched, and only the name of row 5 contains the text. Written into the SQL,
  // the quote would end the string early and the load would fail.
  list.Search("O'Brien", 0b11);
  EXPECT_TRUE(Load("ListRows", {}, 0b11));
  EXPECT_EQ(Ids(), std::vector<int>{5});
  EXPECT_EQ(list.Total(), 1);
}

}  // namespace
