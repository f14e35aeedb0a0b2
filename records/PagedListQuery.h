#pragma once
// A list's query as a value: the table it lists, the columns its rows read,
// the columns its grid sorts and searches by, the joins these may need, its
// filters with their bound values, the search, the sort and the page.
// ListStatements writes every statement of a load from that value alone: a
// join is written because a column or a filter in use declares it, and no
// statement text is ever searched or rewritten. TPagedList keeps what a list
// window changes between its loads (search, sort, page) and reads the pages.
#include "Tdbtoolkit_old.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A word the list shows for a stored code; typed into the search while its
// column is searched, the code is searched.
struct TSearchCodeWord {
  int column;
  const char* shown;
  const char* stored;
};

// The stored form of a typed search text: a code word as its code, a German
// date (dd.mm.yyyy or mm.yyyy) as yyyy-mm-dd or yyyy-mm, anything else as
// typed. searchFields: bit k set while column k is searched.
std::string StoredSearchText(const std::string& typed, int32_t searchFields,
                             const std::vector<TSearchCodeWord>& codeWords = {});

// A table joined to the listed one, known by its alias.
struct TListJoin {
  std::string alias;
  std::string clause;                // "left join Vehicle AS V on A.VehicleID = V.ID"
  std::vector<std::string> needs{};  // the aliases of the joins its clause reads
  // It may give a record several rows, which a grouping by the ID folds.
  bool multiplies = false;
};

// A sort by a column of another table, read in that table's index order:
// the listed records that have a value come from the walked rows, each
// one's records through the index that joins them, and the records without
// one, found apart, are merged with them in one statement where the
// direction puts an empty value.
struct TListWalk {
  // The walked table first, the listed one joined to it:
  // "Vehicle AS V join AUs AS A on A.VehicleID = V.ID".
  std::string from;
  std::vector<std::string> joined;  // the aliases from itself joins
  // Of the walked rows the one that gives a record its value; "" for every one.
  std::string keyed;
  // The listed records without a value, in the listed alias alone; "" where
  // every listed record has one.
  std::string unkeyed;
  // Every value is a text (a column of text affinity, or NULL).
  bool texts = false;
  // A column of few values, each of many records, read value by value (no
  // index orders its records by value and ties): values lists them
  // ascending ("SELECT v …", NULL left out; "" for a walk of from alone);
  // valueIs, "?" one value, finds its records through from while they are
  // few; member, on the listed alias alone, tells them apart as the listed
  // table is read in the ties' order. Where the walked table is small, keys
  // ("?" the value) lists the keys of a value, and of a value of one key
  // byKey ("?" the key, on the listed alias) reads its records through the
  // listed table's index of the key, in the ties' order.
  struct TByValue {
    std::string values, valueIs, member, keys{}, byKey{};
  } byValue{};
  // The unkeyed records as a kept table (Tvumokepttables.h) holds them:
  // unkeyed, on the listed alias, read instead of the walk's while the table
  // set is in place; "" for none. order: the kept table's column that holds
  // the listed table's tie of that name (the records' order after their
  // empty value), its own index giving that order; the records of unkeyed it
  // does not hold, beside (on the listed alias), are read beside it; "" for
  // a set of IDs alone.
  struct TKept {
    std::string set, unkeyed, order{}, beside{};
  } kept{};
  // Where a record has several walked rows (a vehicle's VINs) and the
  // sorted column is searched itself: searched, the walked row's own match,
  // and keyed, of its matching rows the one that gives the record its
  // value; "?" the pattern in each. The record stands at that row unless
  // another searched column matches it, which every row then does.
  struct TOwnSearch {
    std::string searched, keyed;
  } own{};
  // The walked row's key that the sorted column's keys name (its keyed
  // column joins from by it): searched by those keys alone, only the rows
  // of those keys are walked. "" for none.
  std::string walkedKey{};
};

// An expression of a list and the joins it reads (by alias).
struct TListColumn {
  std::string expression;
  std::vector<std::string> joins{};
  // A grid column only: how it is searched, one "?" for the pattern, while
  // the sort needs none of its joins, which then stay out; "" for
  // "expression like ?".
  std::string searchedApart{};
  // A grid column only: how the list sorted by it is read; none when from
  // is empty (the listed table's own order or index then serves).
  TListWalk walk{};
  // The lookup index searchedApart reads: while it is not in place (a file
  // before its start made it), the column is searched as "expression like
  // ?", whose cost grows with the records alone. "" for none.
  std::string searchedIndex{};
  // As searchedApart, the rows found through a search table first: two
  // "?", the table's query (TListSearch::matched), then the pattern that
  // judges what it found. "" for none.
  std::string searchedMatched{};
  // A grid column only: searched, the keys of the records it matches are
  // read once before the count and the page (keys: one "?", the pattern;
  // keysMatched: as searchedMatched), and the records found by them in
  // keyed, the listed table's column that names such a key ("A.VehicleID"),
  // through its index. "" for none.
  std::string keyed{};
  std::string keys{};
  std::string keysMatched{};
  // keyed is the listed table's integer ID: its keys are the IDs whose
  // decimal text the pattern matches, made from the pattern up to the
  // highest ID instead of read by keys.
  bool keysOfIdText = false;
  // Each key names a large share of the records (an inspector's): those of
  // them a filter leaves out are sought among all it leaves out, not
  // through the index of the keys.
  bool keysLarge = false;
  // The kept count (Tvumokepttables.h) of the listed records by the column
  // keyed names and the columns the filters read: a list searched by the
  // keys of such columns alone is counted there. "" for none.
  std::string keysCounted{};
  // A grid column only: a statement ("?" the pattern) that reads a row
  // where the column may match a record and none where it matches none;
  // read once before the count and the page, and where it reads none the
  // column is left out of the search, so that the other columns' keys may
  // serve alone. Its searchedIndex must be in place where one is named.
  // "" for none.
  std::string searchedAny{};
};

// How a kept count (TPagedListQuery::counted) serves a filter.
enum class TCounted {
  No,    // its records are read to be counted
  Read,  // it reads only the columns the count is kept by (and joins by them): written on the kept table
  Held,  // the kept table counts only the records it keeps
};

// A filter: its condition, the values of its "?" in order, the joins it reads.
struct TListCondition {
  std::string sql{};
  TSQLParams values{};
  std::vector<std::string> joins{};
  // The records of the listed table this filter leaves out, in the table's
  // own column names (the words of a partial index): the count of a list
  // filtered by this alone is then all records less these. "" for none.
  std::string leftOut{};
  TCounted counted = TCounted::No;
  // Read: the one kept count that holds what it reads; "" for each of the
  // list's.
  std::string countedIn{};
  // Its records are found through an index (a year's through the dates'):
  // few of them (TPagedList::SetFewMatches) are read and sorted, as a search
  // of few records is, instead of walking the sort for them.
  bool indexed = false;
};

// condition, served by a kept count as counted says (by in alone where
// given).
inline TListCondition Counted(TListCondition condition, TCounted counted, std::string in = {}) {
  condition.counted = counted;
  condition.countedIn = std::move(in);
  return condition;
}

struct TListSearch {
  std::string typed;   // as the search box shows it
  std::string stored;  // what the columns are searched for; "" searches nothing
  int32_t fields = 0;  // bit k: grid column k is searched
  // The search tables' query for stored (TrigramQuery), "" where they
  // cannot serve or are not in place: the columns are then searched apart.
  std::string matched{};
  // Few records found (TPagedList::SetFewMatches): the page reads them all
  // through the search and sorts them, instead of walking the sort.
  bool few = false;
  // The keys read for the searched columns (TListColumn::keyed), by grid
  // column; a column whose keys are not here is searched by its own form.
  std::map<size_t, std::vector<int32_t>> keys{};
  // The searched grid columns found to match no record
  // (TListColumn::searchedAny): no statement searches them.
  std::set<size_t> matchNone{};
  // Few records found by keys alone, all of them read in the list's order:
  // their number is the count, and a page is a part of them.
  std::optional<std::vector<int32_t>> found{};
};

// The query of a search table (the engine's trigram index) that finds every
// row whose text holds the pattern "%stored%": each run of stored between
// its wildcards and its bytes beyond ASCII, of three characters or more, as
// a phrase. The index reads the file's Windows-1252 bytes as UTF-8 and folds
// case beyond ASCII too, so it finds what LIKE finds and more, and only for
// such runs; LIKE judges. "" where stored has none.
std::string TrigramQuery(const std::string& stored);

struct TListOrder {
  int32_t column = 0;  // a grid column; one out of range sorts by the last tie
  bool descending = false;
};

struct TListPage {
  int32_t size = 250;  // 0: no pages, every record at once and no count
  int32_t number = 1;  // from 1
  int32_t Offset() const { return (number - 1) * size; }
};

struct TPagedListQuery {
  std::string table;  // the listed table or view
  std::string alias;  // "" for the table's own name
  std::string id;     // its record ID, "A.ID": the rows' first column
  // The rows' further columns, read by position after the ID.
  std::vector<TListColumn> selected;
  std::vector<TListColumn> columns;  // the grid's, by index
  std::vector<TListJoin> joins;      // declared; only the ones in use are written
  std::vector<TListCondition> conditions;
  // What orders equal values of the sorted column, in its direction (the
  // sorted column itself left out); the last is the record ID.
  std::vector<std::string> ties;
  // The kept tables of the listed records' counts by the columns its
  // filters read (Tvumokepttables.h), the one of the fewest rows first: a
  // list not searched is counted in the first that serves every filter
  // (TListCondition::counted) and is in place, aliased as the listed table.
  std::vector<std::string> counted{};
  // The kept tables and lookup indexes in place, as the load found them.
  std::set<std::string> inPlace{};
  // A window's list: the page's IDs read first and their rows after, for
  // those IDs only; searched by keys alone (TListColumn::keyed), few records
  // found (TPagedList::SetFewMatches) read all at once in the list's order
  // (TListSearch::found); a page past the middle read from the end, the
  // order turned, so that the offset skips fewer records (only where nothing
  // is grouped: a grouping could pick another value of several in the
  // other direction).
  bool idsFirst = false;
  TListSearch search{};
  TListOrder order{};
  TListPage page{};
};

int32_t ListNumber(const std::string& value);

// The first value of the one row sql reads, 0 for NULL; false when it failed.
template <class Number>
bool ReadListNumber(const TDBToolkit& db, const std::string& sql, const TSQLParams& values, Number& number) {
  return db.SelectRows(sql, values,
                       [&number](const TSQLRow& row) { number = Number(row.Integer(0).value_or(0)); }) == 1;
}

// "?, ?, …", one mark for each of values, which are appended to params.
std::string ListMarks(const std::vector<int32_t>& values, TSQLParams& params);

// A member of a typed row: a text, or a whole number (0 for none or no
// number when read, in decimal when shown).
template <class Row>
struct TRowMember {
  // Implicit: a table of columns names the member alone.
  TRowMember(std::string Row::*text) : text(text) {}
  TRowMember(int32_t Row::*number) : number(number) {}

  std::string operator()(const Row& row) const { return text ? row.*text : std::to_string(row.*number); }
  void Read(Row& row, const std::string& value) const {
    if (text) row.*text = value;
    if (number) row.*number = ListNumber(value);
  }

  std::string Row::*text = nullptr;
  int32_t Row::*number = nullptr;
};

// A selected column and the member of a typed row that its value goes to.
template <class Row>
struct TRowColumn {
  TListColumn column;
  TRowMember<Row> member;
};

// How many rows a record has where a column's joins are written: one, or
// several (a vehicle's VINs), which a grouping by the ID folds.
enum class TRecordRows { One, Several };

// A word a column shows for a stored code.
struct TCodeWord {
  const char* shown;
  const char* stored;
};

// A grid column of a list, defined once: the window shows its caption over
// its starting width (-1 hidden) and each row's cell member, and the list's
// statements sort and search it by its column, a typed word of words as its
// stored code.
template <class Row>
struct TListGridColumn {
  const char* caption;  // UTF-8, as the header shows it
  int width;
  TRowMember<Row> cell;
  TListColumn column;
  TRecordRows rows = TRecordRows::One;
  std::vector<TCodeWord> words{};
};

// The code words of a list's columns, each with its column's index.
template <class Row>
std::vector<TSearchCodeWord> CodeWordsOf(const std::vector<TListGridColumn<Row>>& columns) {
  std::vector<TSearchCodeWord> words;
  for (size_t k = 0; k < columns.size(); ++k)
    for (const TCodeWord& word : columns[k].words) words.push_back({int(k), word.shown, word.stored});
  return words;
}

// The list columns of a table of row columns or grid columns, in its order.
template <class Column>
std::vector<TListColumn> ListColumnsOf(const std::vector<Column>& columns) {
  std::vector<TListColumn> listed;
  for (const Column& c : columns) listed.push_back(c.column);
  return listed;
}

// The values of a row read by a query whose selected columns are columns:
// the ID first, then one value per column.
template <class Row>
void ReadRowValues(Row& row, const std::vector<TRowColumn<Row>>& columns,
                   const std::vector<std::string>& values) {
  for (size_t k = 0; k < columns.size() && k + 1 < values.size(); ++k)
    columns[k].member.Read(row, values[k + 1]);
}

// The statements of one load. The count gives one row, the number; the page
// gives the page's rows (the ID first, then the selected columns) or, of a
// query read IDs first, its IDs, whose rows rowsHead "(?, …)" rowsTail reads.
struct TListStatements {
  std::string count;
  TSQLParams countValues;
  std::string page;
  TSQLParams pageValues;
  std::string order;     // the page's order clause as the list shows it
  bool fromEnd = false;  // page reads the IDs in the turned order: reverse them
  // Of the IDs page reads the first pageRows are the page's; -1 for all.
  int32_t pageRows = -1;
  std::string rowsHead;
  std::string rowsTail;
  // Sorted by a walked column (TListWalk), the IDs of the records without a
  // value; read apart by a sort of few values, an order of the ties
  // appended.
  std::string unkeyed;
  // Sorted by a column of few values (TListWalk::TByValue), the keyed part
  // read value by value. values: the values ascending. Of one value (bound
  // after pageValues): gathered, its records (an order of the ties and a
  // limit appended); probe, its records regardless of the filters, counted
  // up to a limit bound after the value; scanned, the listed table in the
  // ties' order ("?"s after the value: a range of IDs where scannedById,
  // else an order and a limit appended). tieOrder and tieTurned order them.
  // keys: a value's keys; byKey: the records of one key ("?" after
  // pageValues, an order and a limit appended).
  struct TByValue {
    std::string values, gathered, probe, scanned, tieOrder, tieTurned;
    std::string idRange;  // the lowest and highest ID of the listed table
    std::string keys, byKey;
    bool scannedById = false;
  };
  std::optional<TByValue> byValue;
  // Searched by keys alone: probe counts the records of the keys, regardless
  // of the filters, up to a limit bound after probeValues (the keys); read
  // reads every record the filters and the search leave, in the list's
  // order, with values.
  struct TFound {
    std::string probe;
    TSQLParams probeValues;
    std::string read;
    TSQLParams values;
  } found;
  // Where the count unites several columns' matches: count, the same
  // testing each record once (cheaper where most records match), as sample
  // tells: the matching records of ranges of IDs spread over the listed
  // table's, each range's lowest and highest ID bound after sampleValues.
  struct TTested {
    std::string count, sample;
    TSQLParams countValues, sampleValues;
  } tested;
  // The search matches nothing, which no statement need read.
  bool none = false;
};

// Every statement of a load of query. total: the counted records, which
// decide whether a late page is read from the end; -1 before the count.
TListStatements ListStatements(const TPagedListQuery& query, int32_t total = -1);

// What a list window changes between its loads: the search, the sort and
// the page, with the count of the last load and the state of the last load
// that succeeded.
class TPagedList {
 public:
  // A search typed into the box: its stored form (StoredSearchText) is
  // searched, the text as typed is what the box shows.
  void Search(const std::string& typed, int32_t searchFields,
              const std::vector<TSearchCodeWord>& codeWords = {});
  // A header click on column: another column is sorted descending, the
  // sorted one turns; -1 (beside the columns) sorts the sorted one
  // descending.
  void SortBy(int32_t column);
  void Sort(int32_t column, bool descending);
  void FirstPage();
  void NextPage();
  void PreviousPage();
  // The last page of the last count.
  void LastPage();
  void SetPageSize(int32_t size);
  // A sort of few values gathers the records of a value while it counts at
  // most a number of them regardless of the filters (about the root of the
  // records wanted times the list's), and else reads the listed table in the
  // ties' order, from a first range of IDs on. records > 0 sets both, so
  // that a small fixture tests both ways.
  void SetFewRecords(int32_t records) { fewRecords_ = records; }
  // A search that finds at most this many records (10,000 unless set; -1
  // never) is read through its matches under every sort.
  void SetFewMatches(int32_t records) { fewMatches_ = records; }
  // A searched column whose matches name more keys than this (5,000 unless
  // set) is searched by its own form instead of by its keys.
  void SetMostKeys(int32_t keys) { mostKeys_ = keys; }
  // After a failed load: back to the search, sort and page of the last load
  // that succeeded, whose rows the window still shows. False when none has
  // succeeded yet (then only the page is back at the first).
  bool RestoreShown();

  const std::string& TypedSearch() const { return search_.typed; }
  const std::string& SearchText() const { return search_.stored; }
  int32_t SortColumn() const { return order_.column; }
  // 1 after a descending sort, 0 after an ascending one: the sort arrow.
  int32_t SortDescending() const { return order_.descending ? 1 : 0; }
  int32_t Page() const { return page_.number; }
  int32_t PageSize() const { return page_.size; }
  int32_t LastPageIndex() const { return lastPageIndex_; }
  int32_t Total() const { return total_; }
  // The query of the last load, failed or not.
  const TPagedListQuery& Loaded() const { return loaded_; }

  // query with this list's search (over searchFields), sort and page.
  TPagedListQuery Current(TPagedListQuery query, int32_t searchFields) const;
  // Counts query's records and reads its page: each row's values (the ID
  // first) go to read in the page's order. A page beyond the last steps back
  // to the last, and a short page is the last. False when a query failed:
  // rows may be missing then without any record being missing.
  bool Load(const TDBToolkit& db, const TPagedListQuery& query,
            const std::function<void(const std::vector<std::string>&)>& read);

 private:
  struct TShown {
    bool loaded = false;
    TPagedListQuery query;
    int32_t lastPageIndex = 0, total = 0;
  };
  // A result kept while only the page changes and nothing has been
  // stored since: the statement and its values, the database's change mark.
  struct TKept {
    std::string key;
    std::string mark;
    std::vector<int32_t> values;
  };
  // The IDs sql reads (or its one number), read anew where it or the file changed.
  bool Kept(const TDBToolkit& db, TKept& kept, const std::string& sql, const TSQLParams& values,
            bool number = false);
  // What one load reads at most once, when it needs it: the database's
  // change mark, and the lowest and highest ID of the listed table.
  struct TLoadFacts {
    std::optional<std::string> mark;
    std::optional<std::pair<int64_t, int64_t>> ids;
  } load_;
  const std::string& Mark(const TDBToolkit& db);
  bool ValuePage(const TDBToolkit& db, const TPagedListQuery& q, const TListStatements& s,
                 std::vector<int32_t>& ids);
  // The records sql reads (with bound) in order, skip of them passed over
  // (less the number passed), up to need (-1: all; less the number read)
  // appended to ids; how many there are is kept in size where the read
  // tells it, and where it is known they are not read to be passed over.
  bool Limited(const TDBToolkit& db, const std::string& sql, const TSQLParams& bound,
               const std::string& order, std::optional<int32_t>& size, int32_t& skip, int32_t& need,
               std::vector<int32_t>& ids);
  // The records of one value in the ties' order (descending or not), as
  // Limited reads them.
  bool ValueRecords(const TDBToolkit& db, const TListStatements& s, const std::string& value, bool descending,
                    int32_t& skip, int32_t& need, std::vector<int32_t>& ids);
  // The keys of the searched columns that have them (TListSearch::keys)
  // and the columns that match no record (TListSearch::matchNone), read
  // while the search or the database changed. False when a read failed.
  bool ReadKeys(const TDBToolkit& db, TPagedListQuery& q);
  // The lowest and highest ID of the listed table (TLoadFacts::ids), read
  // by sql once a load; nullptr when the read failed.
  const std::pair<int64_t, int64_t>* TableIds(const TDBToolkit& db, const std::string& sql);
  TListSearch search_;
  TListOrder order_;
  TListPage page_;
  int32_t lastPageIndex_ = 0;
  int32_t total_ = 0;
  TPagedListQuery loaded_;
  TShown shown_;
  int32_t fewRecords_ = 0;
  int32_t fewMatches_ = 10000;
  int32_t mostKeys_ = 5000;
  TKept count_;
  TKept probe_;
  TKept found_;
  TKept sample_;
  std::map<size_t, TKept> keys_;  // by the searched column
  // The number of records of each value of a sort read value by value, as
  // far as known, while nothing is stored and the statements stay.
  struct TSizes {
    std::string key;
    std::string mark;
    std::map<std::string, std::optional<int32_t>> of;
    std::optional<int32_t> unkeyed;
  } sizes_;
};
