#pragma once
// One page of a searched, sorted list of records: the WHERE clause of a
// list's filters and its search over chosen columns (every typed text bound),
// the sort by a column with ties broken down to the ID, the count and the
// page. A window keeps only its columns, captions and controls.
#include "Tdbtoolkit_old.h"

#include <cstdint>
#include <string>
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

// The statements of a page read IDs first: the count, the page's record IDs
// (OrderBy and the limit are appended), both with params, and the rows of
// those IDs: rowsHead, "(?, …)" of the IDs, rowsTail. rowId names the
// rows' result column holding the record ID.
struct TPageStatements {
  std::string count;
  std::string ids;
  TSQLParams params;
  std::string rowsHead;
  std::string rowsTail;
  std::string rowId;
  // The order of ids is the same read backwards under the opposite
  // direction (no grouping picks a value of several): a page past the middle
  // is then read from the end.
  bool reversible = false;
};

class TPagedListQuery {
 public:
  // columns: the expression each grid column is sorted and searched by;
  // ties: what orders equal values after it, the record ID last.
  TPagedListQuery(std::vector<std::string> columns, std::vector<std::string> ties);

  // "( a like ? or b like ?)" over the searched columns, "" for none.
  std::string SearchCondition(int32_t searchFields) const;
  // "where f1 and f2 and (search)" of the non-empty filters and, while
  // SearchText is not empty, the search, whose values are appended to params;
  // "" when nothing filters.
  std::string Where(const std::vector<std::string>& filters, int32_t searchFields, TSQLParams& params) const;

  // A header click on column: another column (or none, -1, which keeps the
  // sorted one) is sorted descending by the next ToggleSort.
  void PickSortColumn(int column);
  // The direction of SortColumn turns; OrderBy follows.
  void ToggleSort();

  void FirstPage();
  void NextPage();
  void PreviousPage();

  // Counts "countHead source" and reads the page "pageHead source OrderBy";
  // a page beyond the last steps back to the last, and a short page is the
  // last. False when a query failed: rows may be empty without any record
  // being missing.
  bool Load(TDBToolkit& db, const std::string& countHead, const std::string& pageHead,
            const std::string& source, const TSQLParams& params, TDBRowList& rows);
  // As Load, the page's IDs read first and their rows joined after, in the
  // IDs' order; an ID whose row went in between is left out.
  bool Load(TDBToolkit& db, const TPageStatements& statements, TDBRowList& rows);
  // A search typed into the box: SearchText its stored form (StoredSearchText),
  // TypedSearch as typed.
  void Search(const std::string& typed, int32_t searchFields,
              const std::vector<TSearchCodeWord>& codeWords = {});
  // After a failed Load: back to the search, sort and page of the last Load
  // that succeeded, whose rows the window still shows (TypedSearch is what
  // the search box is to show again). False when none has succeeded yet
  // (then only the page is back at the first).
  bool RestoreShown();

  std::vector<std::string> Columns;
  std::vector<std::string> Ties;
  // The stored form of the search; "" searches nothing (an empty text would
  // drop the records whose searched columns are empty).
  std::string SearchText;
  std::string TypedSearch;
  std::string OrderBy;
  // The last page statement and its values; of a load IDs first, its
  // statements too.
  std::string PageSql;
  TSQLParams PageParams;
  TPageStatements PageStatements;
  int32_t SortColumn = 0;
  int32_t SortDescending = 0;
  int32_t PageSize = 250;
  int32_t Page = 1;
  int32_t Offset = 0;
  int32_t LastPageIndex = 0;
  int32_t Total = 0;

 private:
  // The count into Total and the page fitted to it; false when it failed.
  bool Count(TDBToolkit& db, const std::string& sql, const TSQLParams& params, TDBRowList& rows);
  // The page that read: a short one is the last; the shown state kept.
  bool Read(bool counted, bool read, size_t rows);
  std::string Limit() const;
  // OrderBy as ToggleSort builds it for a direction.
  std::string OrderIn(bool descending) const;

  struct TShown {
    bool loaded = false;
    std::string SearchText, TypedSearch, OrderBy, PageSql;
    TSQLParams PageParams;
    int32_t SortColumn = 0, SortDescending = 0, Page = 1, Offset = 0, LastPageIndex = 0, Total = 0;
  } shown_;
};

// A paged list once its count is known: the last page index for total
// records, and a current page beyond it (its records deleted or filtered
// away since the last load) stepped back to the last page, offset with it.
void FitPageToCount(int32_t total, int32_t pageSize, int32_t& page, int32_t& offset, int32_t& lastPageIndex);
