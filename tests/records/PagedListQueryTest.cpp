#include "PagedListQuery.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "Lists.h"

namespace {

// The code words of the AU list, the GAP/GSP list and the vehicle picker.
const std::vector<TSearchCodeWord>& kAuWords = TAUList::CodeWords();
const std::vector<TSearchCodeWord>& kGapWords = TGAPList::CodeWords();
const std::vector<TSearchCodeWord>& kPickerWords = TVehiclePickList(TVehiclePick::GasSystems).CodeWords();

TEST(StoredSearchText, RewritesCodeWordsOfSearchedColumnsAndGermanDates) {
  struct TCase {
    const char* typed;
    int32_t fields;
    const std::vector<TSearchCodeWord>* words;
    const char* stored;
  };
  const TCase cases[] = {
      {"zugeteilt", 1 << 7, &kAuWords, "1"},
      {"nicht zugeteilt", 1 << 7, &kAuWords, "0"},
      {"durch StVa", 1 << 7, &kAuWords, "2"},
      {"zugeteilt", 48, &kAuWords, "zugeteilt"},  // its column is not searched
      {"Zugeteilt", 1 << 7, &kAuWords, "Zugeteilt"},
      {"zugeteilt", 1 << 5, &kGapWords, "1"},
      {"nicht zugeteilt", 1 << 5, &kGapWords, "0"},
      {"LPG", 1 << 2, &kGapWords, "1"},
      {"CNG", (1 << 2) | (1 << 5), &kGapWords, "0"},
      {"LPG", 1 << 5, &kGapWords, "LPG"},
      {"CNG", 1 << 3, &kPickerWords, "0"},
      {"LPG", 1 << 3, &kPickerWords, "1"},
      {"LPG", 1 << 2, &kPickerWords, "LPG"},
      {"01.05.2019", 0, &kAuWords, "2019-05-01"},
      {"05.2019", 0, &kGapWords, "2019-05"},
      {"31.12.1999", 1 << 3, &kPickerWords, "1999-12-31"},
      {"1.05.2019", 0, &kAuWords, "1.05.2019"},  // the day not in two digits
      {"01.05.19", 0, &kAuWords, "01.05.19"},    // a two-digit year
      {"01.05.2019 ", 0, &kAuWords, "01.05.2019 "},
      {"DD-AB 12", 48, &kAuWords, "DD-AB 12"},
      {"", 48, &kAuWords, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.fields));
    EXPECT_EQ(StoredSearchText(c.typed, c.fields, *c.words), c.stored);
  }
}

TEST(PagedListQuery, WhereJoinsTheFiltersAndBindsTheSearchOncePerSearchedColumn) {
  struct TCase {
    std::vector<std::string> filters;
    int32_t fields;
    const char* search;
    const char* where;
    size_t values;
  };
  const TCase cases[] = {
      {{}, 0, "", "", 0},
      {{"", "A.Deleted != 1", ""}, 0, "", "where A.Deleted != 1", 0},
      {{"y = 1", "d = 0"}, 0b101, "", "where y = 1 and d = 0", 0},  // an empty text searches nothing
      {{"y = 1"}, 0, "DD", "where y = 1", 0},                       // no column searched
      {{"y = 1"}, 1 << 9, "DD", "where y = 1", 0},                  // no such column
      {{}, 0b010, "DD", "where ( B.Plate like ?)", 1},
      {{"y = 1", ""},
       0b111,
       "DD",
       "where y = 1 and ( A.ID like ? or B.Plate like ? or (P.a || ' ' || P.b) like ?)",
       3},
  };
  const TPagedListQuery base({"A.ID", "B.Plate", "(P.a || ' ' || P.b)"}, {"A.ID"});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.where);
    TPagedListQuery query = base;
    query.SearchText = c.search;
    TSQLParams params = {int32_t(7)};
    EXPECT_EQ(query.Where(c.filters, c.fields, params), c.where);
    ASSERT_EQ(params.size(), c.values + 1) << "the search's values follow the ones before";
    for (size_t i = 1; i < params.size(); ++i) EXPECT_EQ(params[i].Text(), "%DD%");
  }
}

TEST(PagedListQuery, SortTurnsTheDirectionAndBreaksTiesDownToTheId) {
  struct TStep {
    int click;  // a header click on this column; -2 none, only the turn
    const char* orderBy;
  };
  struct TCase {
    std::vector<std::string> ties;
    std::vector<TStep> steps;
  };
  const TCase cases[] = {
      // The AU list and the vehicle picker: one tie, the ID.
      {{"A.ID"},
       {{-2, "order by X.Date desc, A.ID desc"},
        {-2, "order by X.Date asc, A.ID asc"},
        {1, "order by X.Date desc, A.ID desc"},  // the same column turns on
        {1, "order by X.Date asc, A.ID asc"},
        {2, "order by X.Plate desc, A.ID desc"},   // another column starts descending
        {-1, "order by X.Plate desc, A.ID desc"},  // no column: the sorted one anew
        {0, "order by A.ID desc, A.ID desc"}}},
      // The GAP/GSP list: by date, then by ID.
      {{"G.GAPDate", "G.ID"},
       {{-2, "order by X.Date desc, G.GAPDate desc, G.ID desc"},
        {-2, "order by X.Date asc, G.GAPDate asc, G.ID asc"},
        {2, "order by X.Plate desc, G.GAPDate desc, G.ID desc"}}},
  };
  for (const TCase& c : cases) {
    TPagedListQuery query({"A.ID", "X.Date", "X.Plate"}, c.ties);
    query.SortColumn = 1;
    for (const TStep& step : c.steps) {
      SCOPED_TRACE(step.orderBy);
      if (step.click != -2) query.PickSortColumn(step.click);
      query.ToggleSort();
      EXPECT_EQ(query.OrderBy, step.orderBy);
    }
  }
}

class PagedListQueryLoad : public ::testing::Test {
 protected:
  PagedListQueryLoad() {
    EXPECT_TRUE(db.Exec("CREATE TABLE ListRows (ID integer, Name text)"));
    for (int id = 1; id <= 7; ++id)
      EXPECT_TRUE(db.Exec("INSERT INTO ListRows VALUES (?, ?)",
                          {int32_t(id), std::string(id == 5 ? "O'Brien" : "Row")}));
    query.PageSize = 3;
    query.SortColumn = 0;
    query.SortDescending = 1;
    query.ToggleSort();  // ascending by ID
  }

  bool Load(const std::string& source, const TSQLParams& params = {}) {
    return query.Load(db, "SELECT ID ", "SELECT ID, Name ", source, params, rows);
  }

  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const AnsiStringHash& row : rows) ids.push_back(std::stoi(row.at("ID")));
    return ids;
  }

  TestProgramFolder folder;
  TDBToolkit db;
  TPagedListQuery query{{"ID", "Name"}, {"ID"}};
  TDBRowList rows;
};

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
    query.Page = c.page;
    query.Offset = (c.page - 1) * query.PageSize;
    EXPECT_TRUE(Load("FROM ListRows"));
    EXPECT_EQ(query.Total, 7);
    EXPECT_EQ(query.LastPageIndex, 2);
    EXPECT_EQ(query.Page, c.shownPage);
    EXPECT_EQ(query.Offset, (c.shownPage - 1) * 3);
    EXPECT_EQ(Ids(), c.ids);
  }
}

TEST_F(PagedListQueryLoad, PagesOnAndBack) {
  EXPECT_TRUE(Load("FROM ListRows"));
  query.NextPage();
  EXPECT_TRUE(Load("FROM ListRows"));
  EXPECT_EQ(Ids(), (std::vector<int>{4, 5, 6}));
  query.PreviousPage();
  EXPECT_TRUE(Load("FROM ListRows"));
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(query.PageSql, "SELECT ID, Name FROM ListRows order by ID asc, ID asc limit 0, 3");
}

TEST_F(PagedListQueryLoad, TellsAFailedQueryFromAnEmptyResult) {
  query.SearchText = "Nobody";
  TSQLParams params;
  const std::string where = query.Where({"ID > 0"}, 0b10, params);
  EXPECT_TRUE(Load("FROM ListRows " + where, params));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(query.Total, 0);
  EXPECT_EQ(query.Page, 1);
  EXPECT_EQ(query.LastPageIndex, 0);

  query.NextPage();
  EXPECT_FALSE(Load("FROM NoSuchTable"));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(query.Total, 0);
  EXPECT_EQ(query.Page, 1);
}

TEST_F(PagedListQueryLoad, AfterAFailedLoadReturnsToWhatTheShownRowsWereReadWith) {
  EXPECT_FALSE(Load("FROM NoSuchTable"));
  EXPECT_FALSE(query.RestoreShown()) << "nothing was shown yet";
  EXPECT_EQ(query.Page, 1);
  EXPECT_EQ(query.Offset, 0);

  query.NextPage();
  ASSERT_TRUE(Load("FROM ListRows"));
  const std::string shownSql = query.PageSql;
  query.NextPage();
  query.SearchText = "Row";
  query.ToggleSort();
  EXPECT_FALSE(Load("FROM NoSuchTable"));
  EXPECT_TRUE(query.RestoreShown());
  EXPECT_EQ(query.Page, 2);
  EXPECT_EQ(query.Offset, 3);
  EXPECT_EQ(query.LastPageIndex, 2);
  EXPECT_EQ(query.Total, 7);
  EXPECT_EQ(query.SearchText, "");
  EXPECT_EQ(query.SortDescending, 0);
  EXPECT_EQ(query.PageSql, shownSql);
  query.NextPage();
  ASSERT_TRUE(Load("FROM ListRows"));
  EXPECT_EQ(Ids(), std::vector<int>{7}) << "the next page of the shown one";
}

TEST_F(PagedListQueryLoad, SearchesATypedQuoteAsABoundValue) {
  query.SearchText = "O'Brien";
  TSQLParams params;
  const std::string where = query.Where({}, 0b11, params);
  EXPECT_TRUE(Load("FROM ListRows " + where, params));
  EXPECT_EQ(Ids(), std::vector<int>{5});
  EXPECT_EQ(query.Total, 1);
}

}  // namespace
