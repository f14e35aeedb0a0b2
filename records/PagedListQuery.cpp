#include "PagedListQuery.h"

#include "Strings.h"

#include <algorithm>
#include <map>
#include <utility>

std::string StoredSearchText(const std::string& typed, int32_t searchFields,
                             const std::vector<TSearchCodeWord>& codeWords) {
  for (const TSearchCodeWord& word : codeWords)
    if ((searchFields & (1 << word.column)) && typed == word.shown) return word.stored;
  if (typed.find('.') == 2) {
    if (typed.size() == 7) return typed.substr(3, 4) + "-" + typed.substr(0, 2);
    if (typed.size() == 10) return typed.substr(6, 4) + "-" + typed.substr(3, 2) + "-" + typed.substr(0, 2);
  }
  return typed;
}

TPagedListQuery::TPagedListQuery(std::vector<std::string> columns, std::vector<std::string> ties)
    : Columns(std::move(columns)), Ties(std::move(ties)) {}

std::string TPagedListQuery::SearchCondition(int32_t searchFields) const {
  std::string c;
  for (size_t i = 0; i < Columns.size() && i < 31; ++i) {
    if (!(searchFields & (1 << i))) continue;
    c += c.empty() ? " " : " or ";
    c += Columns[i] + " like ?";
  }
  return c.empty() ? std::string() : "(" + c + ")";
}

std::string TPagedListQuery::Where(const std::vector<std::string>& filters, int32_t searchFields,
                                   TSQLParams& params) const {
  std::string where;
  auto add = [&where](const std::string& condition) {
    if (condition.empty()) return;
    where += where.empty() ? "where " : " and ";
    where += condition;
  };
  for (const std::string& filter : filters) add(filter);
  const std::string search = SearchText.empty() ? std::string() : SearchCondition(searchFields);
  if (!search.empty()) {
    add(search);
    for (size_t i = 0; i < Columns.size() && i < 31; ++i)
      if (searchFields & (1 << i)) params.push_back("%" + SearchText + "%");
  }
  return where;
}

void TPagedListQuery::PickSortColumn(int column) {
  if (column != SortColumn) SortDescending = 0;
  if (column != -1) SortColumn = column;
}

void TPagedListQuery::ToggleSort() {
  SortDescending = SortDescending == 0 ? 1 : 0;
  OrderBy = OrderIn(SortDescending != 0);
}

std::string TPagedListQuery::OrderIn(bool descending) const {
  const std::string direction = descending ? " desc" : " asc";
  const bool known = SortColumn >= 0 && size_t(SortColumn) < Columns.size();
  std::string order = "order by " + (known ? Columns[size_t(SortColumn)] : Ties.back()) + direction;
  for (const std::string& tie : Ties) order += ", " + tie + direction;
  return order;
}

void TPagedListQuery::FirstPage() {
  Page = 1;
  Offset = 0;
}

void TPagedListQuery::NextPage() {
  Page += 1;
  Offset += PageSize;
}

void TPagedListQuery::PreviousPage() {
  Page -= 1;
  Offset -= PageSize;
}

bool TPagedListQuery::Count(TDBToolkit& db, const std::string& sql, const TSQLParams& params,
                            TDBRowList& rows) {
  rows.clear();
  Total = 0;
  const bool counted = db.Query(sql, rows, params) > 0;
  if (counted) Total = StrToIntDef(Trim(rows[0]["Anzahl"]), 0);
  FitPageToCount(Total, PageSize, Page, Offset, LastPageIndex);
  rows.clear();
  return counted;
}

std::string TPagedListQuery::Limit() const {
  return " limit " + std::to_string(Offset) + ", " + std::to_string(PageSize);
}

bool TPagedListQuery::Read(bool counted, bool read, size_t rows) {
  // Records gone between the count and the page: this page is the last.
  if (int32_t(rows) < PageSize) LastPageIndex = std::min(LastPageIndex, Page - 1);
  if (!counted || !read) return false;
  shown_ = {true,       SearchText,     TypedSearch, OrderBy, PageSql,       PageParams,
            SortColumn, SortDescending, Page,        Offset,  LastPageIndex, Total};
  return true;
}

bool TPagedListQuery::Load(TDBToolkit& db, const std::string& countHead, const std::string& pageHead,
                           const std::string& source, const TSQLParams& params, TDBRowList& rows) {
  const bool counted = Count(db, "SELECT COUNT(*) as Anzahl FROM (" + countHead + source + ")", params, rows);
  PageSql = pageHead + source + " " + OrderBy + Limit();
  PageParams = params;
  const bool read = db.Query(PageSql, rows, params) >= 0;
  if (!read) rows.clear();
  return Read(counted, read, rows.size());
}

bool TPagedListQuery::Load(TDBToolkit& db, const TPageStatements& statements, TDBRowList& rows) {
  const bool counted = Count(db, statements.count, statements.params, rows);
  PageSql = statements.ids + " " + OrderBy + Limit();
  PageParams = statements.params;
  PageStatements = statements;
  // A page past the middle of a long list: the same IDs read from its end
  // in the opposite order, so the offset skips fewer records.
  const bool fromEnd = counted && statements.reversible && OrderBy == OrderIn(SortDescending != 0) &&
                       Offset > Total / 2 && Offset < Total;
  const std::string readSql = fromEnd ? statements.ids + " " + OrderIn(SortDescending == 0) + " limit " +
                                            std::to_string(std::max(0, Total - Offset - PageSize)) + ", " +
                                            std::to_string(std::min(PageSize, Total - Offset))
                                      : PageSql;
  std::vector<int32_t> ids;
  bool read = db.SelectEach(readSql, PageParams,
                            [&ids](const TDBRow& row) { ids.push_back(StrToIntDef(row["ID"], 0)); }) >= 0;
  if (fromEnd) std::reverse(ids.begin(), ids.end());
  const size_t onPage = ids.size();
  if (read && !ids.empty()) {
    std::string marks;
    TSQLParams idValues;
    for (int32_t id : ids) {
      marks += marks.empty() ? "?" : ", ?";
      idValues.push_back(id);
    }
    TDBRowList found;
    read = db.Query(statements.rowsHead + "(" + marks + ")" + statements.rowsTail, found, idValues) >= 0;
    std::map<int32_t, size_t> byId;
    for (size_t i = 0; i < found.size(); ++i)
      byId.emplace(StrToIntDef(Trim(found[i][statements.rowId]), 0), i);
    for (int32_t id : ids) {
      const auto it = byId.find(id);
      if (it != byId.end()) rows.push_back(std::move(found[it->second]));
    }
  }
  if (!read) rows.clear();
  return Read(counted, read, onPage);
}

void TPagedListQuery::Search(const std::string& typed, int32_t searchFields,
                             const std::vector<TSearchCodeWord>& codeWords) {
  TypedSearch = typed;
  SearchText = StoredSearchText(typed, searchFields, codeWords);
}

bool TPagedListQuery::RestoreShown() {
  if (!shown_.loaded) {
    FirstPage();
    LastPageIndex = 0;
    Total = 0;
    return false;
  }
  SearchText = shown_.SearchText;
  TypedSearch = shown_.TypedSearch;
  OrderBy = shown_.OrderBy;
  PageSql = shown_.PageSql;
  PageParams = shown_.PageParams;
  SortColumn = shown_.SortColumn;
  SortDescending = shown_.SortDescending;
  Page = shown_.Page;
  Offset = shown_.Offset;
  LastPageIndex = shown_.LastPageIndex;
  Total = shown_.Total;
  return true;
}

void FitPageToCount(int32_t total, int32_t pageSize, int32_t& page, int32_t& offset, int32_t& lastPageIndex) {
  lastPageIndex = total > 0 && pageSize > 0 ? (total - 1) / pageSize : 0;
  if (page > lastPageIndex + 1 || page < 1) {
    page = page < 1 ? 1 : lastPageIndex + 1;
    offset = (page - 1) * pageSize;
  }
}
