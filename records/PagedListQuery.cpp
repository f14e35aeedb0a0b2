#include "PagedListQuery.h"

#include "Sqlclass.h"
#include "Strings.h"
#include "Tvumoindexes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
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

int32_t ListNumber(const std::string& value) { return StrToIntDef(Trim(value), 0); }

std::string ListMarks(const std::vector<int32_t>& values, TSQLParams& params) {
  std::string marks;
  for (const int32_t value : values) {
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(value);
  }
  return marks;
}

std::string TrigramQuery(const std::string& stored) {
  std::string query, run;
  const auto phrase = [&query, &run] {
    if (run.size() >= 3) {
      query += query.empty() ? "\"" : " AND \"";
      for (const char c : run) query += c == '"' ? std::string("\"\"") : std::string(1, c);
      query += "\"";
    }
    run.clear();
  };
  for (const char c : stored) {
    if (c == '%' || c == '_' || static_cast<unsigned char>(c) >= 0x80)
      phrase();
    else
      run += c;
  }
  phrase();
  return query;
}

// --- the statements -----------------------------------------------------------------

namespace {

using TAliases = std::set<std::string>;

void Add(TAliases& to, const std::vector<std::string>& aliases) { to.insert(aliases.begin(), aliases.end()); }

bool Meets(const std::vector<std::string>& aliases, const TAliases& in) {
  return std::any_of(aliases.begin(), aliases.end(), [&in](const std::string& a) { return in.count(a) > 0; });
}

// The declared joins of the aliases used and of what their clauses read, in
// the declared order.
std::vector<const TListJoin*> JoinsOf(const TPagedListQuery& query, TAliases used) {
  for (bool grew = true; grew;) {
    grew = false;
    for (const TListJoin& join : query.joins)
      if (used.count(join.alias))
        for (const std::string& need : join.needs) grew |= used.insert(need).second;
  }
  std::vector<const TListJoin*> joins;
  for (const TListJoin& join : query.joins)
    if (used.count(join.alias)) joins.push_back(&join);
  return joins;
}

std::string Clauses(const std::vector<const TListJoin*>& joins) {
  std::string text;
  for (const TListJoin* join : joins) text += " " + join->clause;
  return text;
}

bool Grouped(const std::vector<const TListJoin*>& joins) {
  return std::any_of(joins.begin(), joins.end(), [](const TListJoin* join) { return join->multiplies; });
}

const TListColumn* SortedColumn(const TPagedListQuery& query) {
  const int32_t column = query.order.column;
  return column >= 0 && size_t(column) < query.columns.size() ? &query.columns[size_t(column)] : nullptr;
}

// The sorted column, then the ties that are other columns: a column again
// orders nothing more but can cost a sort step of its own. Nothing follows
// the last tie, the record ID, which tells every record apart.
// smallest: the sorted column gives a record several rows, which the
// grouping folds: the record sorts by the smallest of its rows that passed
// the conditions (of a vehicle's VINs those the search matched).
// apart: sorted apart, never read in the order of an index.
std::string OrderClause(const TPagedListQuery& query, bool descending, bool smallest = false,
                        bool apart = false) {
  const std::string direction = descending ? " desc" : " asc";
  const std::string plus = apart ? "+" : "";
  const TListColumn* sorted = SortedColumn(query);
  const std::string& last = query.ties.empty() ? query.id : query.ties.back();
  const std::string& first = sorted ? sorted->expression : last;
  std::string order = "order by " + (sorted && smallest ? "min(" + first + ")" : plus + first) + direction;
  if (first != last)
    for (const std::string& tie : query.ties)
      if (tie != first) order += ", " + plus + tie + direction;
  return order;
}

// The ties alone, the record ID last.
std::string TiesClause(const TPagedListQuery& query, bool descending) {
  const std::string direction = descending ? " desc" : " asc";
  std::string order;
  for (const std::string& tie : query.ties) order += (order.empty() ? "order by " : ", ") + tie + direction;
  return order.empty() ? "order by " + query.id + direction : order;
}

// Whether column is searched by its searchedApart: one given, its index in
// place where it names one.
bool ApartInPlace(const TPagedListQuery& query, const TListColumn& column) {
  return !column.searchedApart.empty() &&
         (column.searchedIndex.empty() || query.inPlace.contains(column.searchedIndex));
}

std::string FromOf(const TPagedListQuery& query) {
  return " FROM " + query.table + (query.alias.empty() ? "" : " AS " + query.alias);
}

// The lowest and highest ID of the listed table.
std::string IdRangeOf(const TPagedListQuery& query) {
  return "SELECT (SELECT min(" + query.id + ")" + FromOf(query) + "), (SELECT max(" + query.id + ")" +
         FromOf(query) + ")";
}

std::string Limit(int32_t offset, int32_t count) {
  return " limit " + std::to_string(offset) + ", " + std::to_string(count);
}

// The WHERE clause of the filters and the search, its values and the joins
// they read.
struct TWhere {
  std::string text;
  TSQLParams values;
  TAliases joins;
  std::vector<const TListCondition*> filters;
  bool searched = false;
  bool united = false;  // the matches of several columns united
  // Searched by keys alone, none of which was found: nothing matches.
  bool none = false;
  // The same apart: the filters' conditions joined by "and", the search's
  // terms joined by "or", and the values of each.
  std::string filtered, search;
  TSQLParams filterValues, searchValues;
  // Of each searched column the kept count of its keys' records
  // (TListColumn::keysCounted), "" for one searched otherwise.
  std::set<std::string> countedBy;
};

// leftOut: a grid column whose search is left out (-1 none). checked: many
// records found, checked one by one as they are read in another order: not
// read through the index of the keys, nor a column of their own through the
// values it matches.
TWhere WhereOf(const TPagedListQuery& query, const TAliases& orderJoins, int32_t leftOut = -1,
               bool checked = false) {
  TWhere where;
  std::string conditions;
  auto add = [&conditions](const std::string& condition) {
    conditions += conditions.empty() ? "" : " and ";
    conditions += condition;
  };
  for (const TListCondition& condition : query.conditions) {
    if (condition.sql.empty()) continue;
    add(condition.sql);
    where.values.insert(where.values.end(), condition.values.begin(), condition.values.end());
    Add(where.joins, condition.joins);
    where.filters.push_back(&condition);
  }
  // Each searched column's term with its values, and whether it reads the
  // listed alias alone.
  struct TTerm {
    std::string text;
    TSQLParams values;
    bool alone;
  };
  std::vector<TTerm> terms;
  // The keys of the searched columns that have them, by the column that
  // names them: the records of every column of one key found in one term.
  const auto searchedByKeys = [&query, &orderJoins, leftOut](size_t i) {
    const TListColumn& column = query.columns[i];
    return (query.search.fields & (1 << i)) && int32_t(i) != leftOut && !column.keyed.empty() &&
           query.search.keys.count(i) && !Meets(column.joins, orderJoins);
  };
  std::map<std::string, std::set<int32_t>> keyed;
  for (size_t i = 0; i < query.columns.size() && i < 31 && !query.search.stored.empty(); ++i)
    if (searchedByKeys(i) && !query.search.matchNone.contains(i)) {
      const std::vector<int32_t>& keys = query.search.keys.at(i);
      keyed[query.columns[i].keyed].insert(keys.begin(), keys.end());
    }
  bool keyless = false;  // a key whose records are none, which matches nothing
  for (size_t i = 0; i < query.columns.size() && i < 31 && !query.search.stored.empty(); ++i) {
    if (!(query.search.fields & (1 << i)) || int32_t(i) == leftOut) continue;
    const TListColumn& column = query.columns[i];
    // A column that matches no record, or none of whose keys was found,
    // adds no term: the others' keys may then serve alone, their count kept.
    if (query.search.matchNone.contains(i) || (searchedByKeys(i) && query.search.keys.at(i).empty())) {
      keyless = true;
      continue;
    }
    const bool sortJoins = Meets(column.joins, orderJoins);
    where.countedBy.insert(searchedByKeys(i) ? column.keysCounted : std::string());
    if (searchedByKeys(i)) {
      const auto keys = keyed.find(column.keyed);
      if (keys == keyed.end()) continue;  // written with an earlier column
      keyless |= keys->second.empty();
      if (!keys->second.empty()) {
        TTerm term{"", {}, true};
        const std::string marks = ListMarks({keys->second.begin(), keys->second.end()}, term.values);
        term.text = (checked ? "+" : "") + column.keyed + " in (" + marks + ")";
        terms.push_back(std::move(term));
      }
      keyed.erase(keys);
      continue;
    }
    const bool matched = !column.searchedMatched.empty() && !query.search.matched.empty() && !sortJoins;
    // Checked one by one, a column of the record itself needs no matches first.
    const bool apart =
        !matched && ApartInPlace(query, column) && !sortJoins && !(checked && column.joins.empty());
    TTerm term{matched ? column.searchedMatched
               : apart ? column.searchedApart
                       : column.expression + " like ?",
               {},
               matched || apart || column.joins.empty()};
    if (!apart && !matched) Add(where.joins, column.joins);
    if (matched) term.values.push_back(query.search.matched);
    term.values.push_back("%" + query.search.stored + "%");
    terms.push_back(std::move(term));
  }
  // Several terms of the listed alias alone, not checked one by one: each
  // read apart through its own index, their records united once, so that
  // no record is tested against every term and none is counted twice.
  const bool unite =
      !checked && std::count_if(terms.begin(), terms.end(), [](const TTerm& t) { return t.alone; }) > 1;
  std::string united, others;
  TSQLParams unitedValues, otherValues;
  for (const TTerm& term : terms) {
    const bool part = unite && term.alone;
    std::string& text = part ? united : others;
    text += text.empty() ? "" : part ? " union " : " or ";
    text += part ? "select " + query.id + FromOf(query) + " where " + term.text : term.text;
    TSQLParams& values = part ? unitedValues : otherValues;
    values.insert(values.end(), term.values.begin(), term.values.end());
  }
  std::string& search = where.search;
  where.united = !united.empty();
  if (where.united) search = " " + query.id + " in (" + united + ")";
  if (!others.empty()) search += (search.empty() ? " " : " or ") + others;
  where.searchValues = unitedValues;
  where.searchValues.insert(where.searchValues.end(), otherValues.begin(), otherValues.end());
  where.filterValues = where.values;
  where.filtered = conditions;
  where.values.insert(where.values.end(), where.searchValues.begin(), where.searchValues.end());
  where.none = keyless && search.empty();
  if (where.none) search = " 0";
  if (!search.empty()) {
    add("(" + search + ")");
    where.searched = true;
  }
  where.text = conditions.empty() ? std::string() : " where " + conditions;
  return where;
}

// The keys of the sorted column where the search is by them alone: every
// other searched column matches none or is searched by keys of the same
// column (merged with them); empty where the search reads more.
std::set<int32_t> SortedKeysAlone(const TPagedListQuery& query, const TListColumn& sorted) {
  std::set<int32_t> keys;
  for (size_t i = 0; i < query.columns.size() && i < 31 && !query.search.stored.empty(); ++i) {
    if (!(query.search.fields & (1 << i)) || query.search.matchNone.contains(i)) continue;
    const auto found = query.search.keys.find(i);
    const bool none = found != query.search.keys.end() && found->second.empty();
    if (none && !query.columns[i].keyed.empty()) continue;
    if (found == query.search.keys.end() || query.columns[i].keyed != sorted.keyed) return {};
    keys.insert(found->second.begin(), found->second.end());
  }
  return keys;
}

std::string SelectList(const TPagedListQuery& query) {
  std::string list = query.id;
  for (const TListColumn& column : query.selected) list += ", " + column.expression;
  return list;
}

// The joins of used less those a walk's tables are themselves.
std::vector<const TListJoin*> JoinsBeside(const TPagedListQuery& query, const TAliases& used,
                                          const TListWalk& walk) {
  std::vector<const TListJoin*> joins = JoinsOf(query, used);
  std::erase_if(joins, [&walk](const TListJoin* join) {
    return std::find(walk.joined.begin(), walk.joined.end(), join->alias) != walk.joined.end();
  });
  return joins;
}

std::string WhereAnd(const std::string& where, const std::string& condition) {
  if (condition.empty()) return where;
  return (where.empty() ? " where (" : where + " and (") + condition + ")";
}

// The count of the records as a kept table of their counts holds it (a
// sum of a few rows for each value), where every filter reads only what the
// table is kept by and nothing is searched, or only keys of columns that
// table counts: the same filters and keys, on the kept table under the
// listed table's alias. False where none can serve.
bool CountKept(const TPagedListQuery& query, const TWhere& where, TListStatements& s) {
  if (where.searched && (where.countedBy.size() != 1 || where.countedBy.begin()->empty())) return false;
  const std::vector<std::string> tables =
      where.searched ? std::vector<std::string>{*where.countedBy.begin()} : query.counted;
  // A filter held by the list's kept tables is held by those alone.
  const bool ownTables = !where.searched;
  const auto serves = [&where, ownTables](const std::string& table) {
    for (const TListCondition* filter : where.filters)
      if (filter->counted == TCounted::No || (filter->counted == TCounted::Held && !ownTables) ||
          (filter->counted == TCounted::Read && !filter->countedIn.empty() && filter->countedIn != table))
        return false;
    return true;
  };
  const auto kept = std::find_if(tables.begin(), tables.end(), [&](const std::string& table) {
    return query.inPlace.contains(table) && serves(table);
  });
  if (kept == tables.end()) return false;
  std::string conditions;
  TSQLParams values;
  TAliases joins;
  for (const TListCondition* filter : where.filters) {
    if (filter->counted == TCounted::Held) continue;
    conditions += (conditions.empty() ? " where " : " and ") + filter->sql;
    values.insert(values.end(), filter->values.begin(), filter->values.end());
    Add(joins, filter->joins);
  }
  if (where.searched) {
    conditions += (conditions.empty() ? " where (" : " and (") + where.search + ")";
    values.insert(values.end(), where.searchValues.begin(), where.searchValues.end());
  }
  const std::vector<const TListJoin*> counted = JoinsOf(query, joins);
  if (Grouped(counted)) return false;
  const std::string alias = query.alias.empty() ? query.table : query.alias;
  s.count = "SELECT coalesce(sum(" + alias + ".Records), 0) AS Anzahl FROM " + *kept + " AS " + alias +
            Clauses(counted) + conditions;
  s.countValues = values;
  return true;
}

// The statement that reads the rows of a page's IDs, with only the joins the
// shown columns need.
void SetRowsStatement(TListStatements& s, const TPagedListQuery& query, const std::string& from) {
  TAliases shown;
  for (const TListColumn& column : query.selected) Add(shown, column.joins);
  const std::vector<const TListJoin*> rowJoins = JoinsOf(query, shown);
  s.rowsHead = "SELECT " + SelectList(query) + from + Clauses(rowJoins) + " where " + query.id + " in ";
  s.rowsTail = Grouped(rowJoins) ? " group by " + query.id : "";
}

// The page of statement, the list's records in order (by the direction): a
// page past the middle is read from the end, the order turned, so that the
// offset skips fewer records, but not where grouped (a grouping could pick
// another value of several in the other direction). At least least rows are
// read, of which the first pageRows are the page's.
void SetPage(TListStatements& s, const TPagedListQuery& query, int32_t total, bool grouped,
             const std::string& statement, const std::function<std::string(bool)>& order, int32_t least = 0) {
  const int32_t size = query.page.size, offset = query.page.Offset();
  s.fromEnd = !grouped && size > 0 && total >= 0 && offset > total / 2 && offset < total;
  s.pageRows = s.fromEnd ? std::min(size, total - offset) : size > 0 ? size : -1;
  const int32_t asked = std::max(s.pageRows, least);
  s.page = statement + " " + order(query.order.descending != s.fromEnd) +
           (s.fromEnd  ? Limit(std::max(0, total - offset - size), asked)
            : size > 0 ? Limit(offset, asked)
                       : std::string());
  SetRowsStatement(s, query, FromOf(query));
}

// The fewest rows a walk of a sort's index is asked for.
constexpr int32_t kLeastWalked = 16;

// A search's sample (TListStatements::tested): ranges of IDs spread over
// the listed table's, each of as many IDs.
constexpr int32_t kSampleSpots = 8;
constexpr int32_t kSpotIds = 32;

}  // namespace

TListStatements ListStatements(const TPagedListQuery& query, int32_t total) {
  TListStatements s;
  const std::string from = FromOf(query);
  const TListColumn* sorted = SortedColumn(query);
  const bool walkable = sorted && !sorted->walk.from.empty() && query.idsFirst;
  const int32_t column = query.order.column;
  // Searched, and whether every searched column finds its records through
  // an index of their own (its matches first).
  bool searching = false, drives = true, allKeyed = query.idsFirst;
  for (size_t i = 0; i < query.columns.size() && i < 31 && !query.search.stored.empty(); ++i) {
    if (!(query.search.fields & (1 << i)) || query.search.matchNone.contains(i)) continue;
    searching = true;
    const TListColumn& searched = query.columns[i];
    drives = drives && (ApartInPlace(query, searched) ||
                        (!searched.searchedMatched.empty() && !query.search.matched.empty()) ||
                        query.search.keys.count(i));
    allKeyed = allKeyed && query.search.keys.count(i);
  }
  // Sorted by its own searched column, whose walk places a record at the row
  // the search matched (a VIN): the walk reads no more than that column.
  const bool ownSearched = walkable && searching && !sorted->walk.own.searched.empty() && column < 31 &&
                           (query.search.fields & (1 << column));
  // A search of few records reads them through its matches and sorts them
  // (by its own searched column, each among its rows the search matched);
  // so do few records of a filter's index.
  const bool indexed = std::any_of(query.conditions.begin(), query.conditions.end(),
                                   [](const TListCondition& c) { return c.indexed && !c.sql.empty(); });
  const bool walked = walkable && !(((searching && drives) || indexed) && query.search.few);
  // The joins the sort reads; where they give a record several rows (a
  // vehicle's VINs), only the rows the search matched place it (placed).
  TAliases sortJoins;
  if (sorted) Add(sortJoins, sorted->joins);
  const bool multiplied = Grouped(JoinsOf(query, sortJoins));
  const TWhere placed = WhereOf(query, sortJoins);
  const TAliases orderJoins = walkable ? TAliases{} : sortJoins;
  // A walk joins what the sort reads itself: the columns are searched
  // apart, each record's value found once. Many records found are checked
  // one by one as the page is read in its order.
  const TWhere counted = WhereOf(query, orderJoins);
  const TWhere where = searching && !query.search.few ? WhereOf(query, orderJoins, -1, true) : counted;

  TAliases used = where.joins;
  if (!walked) used.insert(sortJoins.begin(), sortJoins.end());
  const std::vector<const TListJoin*> idJoins = JoinsOf(query, used);
  const bool grouped = Grouped(idJoins);
  const std::string group = grouped ? " group by " + query.id : "";
  const bool placing = ownSearched && !walked;
  const std::string ids = "SELECT " + query.id + from + Clauses(idJoins) +
                          WhereAnd(where.text, placing ? placed.search : std::string()) + group;

  // The whole list filtered by one condition that names what it leaves out:
  // all records less those, both counted from indexes. Otherwise the
  // records the filters and the search leave: what the sort alone joins
  // (a left join by key, or one whose rows the grouping folds) changes no
  // count.
  const bool countLeftOut = counted.filters.size() == 1 && !counted.filters[0]->leftOut.empty() &&
                            !counted.searched && counted.joins.empty();
  const bool countedKept = CountKept(query, counted, s);
  if (countedKept) {
    // Counted from the kept counts of the values the filters read.
  } else if (countLeftOut) {
    s.count = "SELECT (SELECT COUNT(*) FROM " + query.table + ") - (SELECT COUNT(*) FROM " + query.table +
              " WHERE " + counted.filters[0]->leftOut + ") AS Anzahl";
  } else {
    const auto countOf = [&](const TWhere& w) {
      const std::vector<const TListJoin*> joins = JoinsOf(query, w.joins);
      return "SELECT COUNT(*) AS Anzahl FROM (SELECT " + query.id + from + Clauses(joins) + w.text +
             (Grouped(joins) ? " group by " + query.id : "") + ")";
    };
    s.count = countOf(counted);
    s.countValues = counted.values;
    if (counted.united) {
      const TWhere tested = WhereOf(query, {}, -1, true);
      s.tested.count = countOf(tested);
      s.tested.countValues = tested.values;
      // The sample reads each record's columns through their joins: no
      // column's matches are read whole for it.
      TAliases every;
      for (const TListJoin& join : query.joins) every.insert(join.alias);
      const TWhere joined = WhereOf(query, every, -1, true);
      std::string spots;
      for (int32_t spot = 0; spot < kSampleSpots; ++spot)
        spots += (spot ? " or " : "") + query.id + " between ? and ?";
      s.tested.sample = "SELECT COUNT(DISTINCT " + query.id + ")" + from +
                        Clauses(JoinsOf(query, joined.joins)) + WhereAnd(joined.text, spots);
      s.tested.sampleValues = joined.values;
    }
  }
  s.none = counted.none;
  if (allKeyed && counted.searched) {
    const TWhere keyed = WhereOf(query, {});
    s.found.probe = "SELECT COUNT(*) FROM (SELECT 1" + from + " WHERE" + keyed.search + " LIMIT ?)";
    s.found.probeValues = keyed.searchValues;
    // The few records are read through their keys and sorted, however many
    // the keys have in a large workshop.
    TAliases foundJoins = keyed.joins;
    foundJoins.insert(sortJoins.begin(), sortJoins.end());
    if (multiplied) foundJoins.insert(placed.joins.begin(), placed.joins.end());
    const std::vector<const TListJoin*> joins = JoinsOf(query, foundJoins);
    // Grouped apart too: the few records are never found walking the
    // listed table in the order of its IDs, which a grouping could choose.
    const bool groupedFound = Grouped(joins);
    s.found.read = "SELECT " + query.id + from + Clauses(joins) +
                   WhereAnd(keyed.text, multiplied ? placed.search : std::string()) +
                   (groupedFound ? " group by +" + query.id : std::string()) + " " +
                   OrderClause(query, query.order.descending, multiplied && groupedFound, true);
    s.found.values = keyed.values;
    if (multiplied)
      s.found.values.insert(s.found.values.end(), placed.searchValues.begin(), placed.searchValues.end());
    // Filtered by one condition that names what it leaves out: the records
    // of the keys counted from the index of the keys alone, less those of
    // them it leaves out, found through the keys' index or, where each key
    // names a large share, among all it leaves out.
    if (!countedKept && counted.filters.size() == 1 && !counted.filters[0]->leftOut.empty() &&
        counted.joins.empty() && keyed.joins.empty()) {
      bool large = true;
      for (size_t i = 0; i < query.columns.size() && i < 31; ++i)
        if ((query.search.fields & (1 << i)) && !query.search.matchNone.contains(i))
          large = large && query.columns[i].keysLarge;
      const TWhere checked = WhereOf(query, {}, -1, large);
      s.tested = {};
      s.count = "SELECT (SELECT COUNT(*)" + from + " WHERE" + keyed.search + ") - (SELECT COUNT(*)" + from +
                " WHERE (" + counted.filters[0]->leftOut + ") AND (" + checked.search + ")) AS Anzahl";
      s.countValues = keyed.searchValues;
      s.countValues.insert(s.countValues.end(), checked.searchValues.begin(), checked.searchValues.end());
    }
  }

  if (walked) {
    const TListWalk& walk = sorted->walk;
    const std::vector<const TListJoin*> beside = JoinsBeside(query, where.joins, walk);
    const bool besideGrouped = Grouped(beside);
    const std::string besideGroup = besideGrouped ? " group by " + query.id : "";
    // Kept beside the records, the unkeyed are read from there.
    const std::string& unkeyed = !walk.kept.unkeyed.empty() && query.inPlace.contains(walk.kept.set)
                                     ? walk.kept.unkeyed
                                     : walk.unkeyed;
    const std::string unkeyedFrom = from + Clauses(idJoins) + WhereAnd(where.text, unkeyed) + group;
    if (!unkeyed.empty()) s.unkeyed = "SELECT " + query.id + unkeyedFrom;
    s.order = OrderClause(query, query.order.descending);
    // Searched (many found: a few are read through their matches), the
    // records of each value are read as unsearched and checked against the
    // search; not those of a value's keys, which would read every record of
    // a key the search leaves out, where the walk of from reads only those
    // it leaves.
    if (!walk.byValue.values.empty() && (!where.searched || walk.byValue.keys.empty())) {
      TListStatements::TByValue& v = s.byValue.emplace();
      v.values = walk.byValue.values;
      v.gathered = "SELECT " + query.id + " FROM " + walk.from + Clauses(beside) +
                   WhereAnd(where.text, walk.byValue.valueIs) + besideGroup;
      v.probe =
          "SELECT COUNT(*) FROM (SELECT 1 FROM " + walk.from + " WHERE " + walk.byValue.valueIs + " LIMIT ?)";
      v.tieOrder = TiesClause(query, false);
      v.tieTurned = TiesClause(query, true);
      s.pageValues = where.values;
      v.scannedById = query.ties.empty() || (query.ties.size() == 1 && query.ties[0] == query.id);
      v.scanned = "SELECT " + query.id + from + Clauses(idJoins) +
                  WhereAnd(WhereAnd(where.text, walk.byValue.member),
                           v.scannedById ? query.id + " > ? and " + query.id + " <= ?" : std::string()) +
                  group;
      v.idRange = IdRangeOf(query);
      if (!walk.byValue.keys.empty()) {
        v.keys = walk.byValue.keys;
        v.byKey =
            "SELECT " + query.id + from + Clauses(idJoins) + WhereAnd(where.text, walk.byValue.byKey) + group;
      }
      SetRowsStatement(s, query, from);
      return s;
    }
    // One statement the engine merges: the records without a value (NULL,
    // where the direction puts an empty value) beside those walked in the
    // sort's index order. Its columns are the ID, the value and the ties
    // but the ID, ordered by their places.
    std::vector<std::string> ties;
    for (const std::string& tie : query.ties)
      if (tie != query.id && tie != sorted->expression) ties.push_back(tie);
    std::string sortedBy = sorted->expression;
    for (const std::string& tie : ties) sortedBy += ", " + tie;
    const auto ordered = [&ties](bool descending) {
      const std::string direction = descending ? " desc" : " asc";
      std::string order = "order by 2" + direction;
      for (size_t place = 3; place < ties.size() + 3; ++place)
        order += ", " + std::to_string(place) + direction;
      return order + ", 1" + direction;
    };
    TSQLParams keyedValues = where.values;
    // Searched by the sorted column's own keys alone, only their walked rows
    // can hold a record found: the others are never read.
    const std::set<int32_t> alone =
        walk.walkedKey.empty() ? std::set<int32_t>() : SortedKeysAlone(query, *sorted);
    const std::string walkedKeys =
        alone.empty() ? std::string()
                      : walk.walkedKey + " in (" + ListMarks({alone.begin(), alone.end()}, keyedValues) + ")";
    std::string keyed = "SELECT " + query.id + ", " + sortedBy + " FROM " + walk.from + Clauses(beside) +
                        WhereAnd(WhereAnd(where.text, walk.keyed), walkedKeys) + besideGroup;
    if (ownSearched) {
      // A record stands at the smallest of its rows the search matched,
      // or, matched through another column, at the smallest of all (of
      // many found, each row checked as where checks it).
      const TWhere other = WhereOf(query, orderJoins, column, !query.search.few);
      const std::vector<const TListJoin*> otherBeside = JoinsBeside(query, other.joins, walk);
      const std::string own = walk.own.searched + " and " + walk.own.keyed;
      const std::string placed = other.search.empty() ? own
                                                      : "case when (" + other.search + ") then (" +
                                                            walk.keyed + ") else (" + own + ") end";
      keyed = "SELECT " + query.id + ", " + sortedBy + " FROM " + walk.from + Clauses(otherBeside) +
              WhereAnd(other.filtered.empty() ? std::string() : " where " + other.filtered, placed) +
              (Grouped(otherBeside) ? " group by " + query.id : "");
      keyedValues = other.filterValues;
      keyedValues.insert(keyedValues.end(), other.searchValues.begin(), other.searchValues.end());
      for (int pattern = 0; pattern < 2; ++pattern) keyedValues.push_back("%" + query.search.stored + "%");
    }
    std::string merged;
    const std::string keptTie = query.alias + "." + walk.kept.order;
    if (!s.unkeyed.empty() && !walk.kept.order.empty() && &unkeyed == &walk.kept.unkeyed && !grouped &&
        ties == std::vector<std::string>{keptTie}) {
      // The kept set holds the tie: read through its index of (NULL, tie),
      // whose order, the ID last, is the page's; the few it does not hold
      // are read beside it.
      merged = "SELECT KS.ID, NULL, KS." + walk.kept.order + " FROM " + walk.kept.set + " AS KS cross join " +
               query.table + " AS " + query.alias + " on " + query.id + " = KS.ID" + Clauses(idJoins) +
               where.text + " UNION ALL ";
      s.pageValues = where.values;
      if (!walk.kept.beside.empty()) {
        merged += "SELECT " + query.id + ", NULL, " + keptTie + from + Clauses(idJoins) +
                  WhereAnd(where.text, walk.kept.beside) + " UNION ALL ";
        s.pageValues.insert(s.pageValues.end(), where.values.begin(), where.values.end());
      }
    } else if (!s.unkeyed.empty()) {
      // Where every value is a text and the ID the only tie, a record
      // without a value has its ID in the value's place: a number sorts
      // before every text as an empty value does, and the IDs' own order
      // needs no sort.
      std::string nulls = walk.texts && ties.empty() ? query.id : "NULL";
      for (const std::string& tie : ties) nulls += ", " + tie;
      merged = "SELECT " + query.id + ", " + nulls + unkeyedFrom + " UNION ALL ";
      s.pageValues = where.values;
    }
    merged += keyed;
    s.pageValues.insert(s.pageValues.end(), keyedValues.begin(), keyedValues.end());
    // Asked for a few rows, the engine would rather read every walked row
    // and sort them: at least kLeastWalked are read, the rest dropped.
    SetPage(s, query, total, besideGrouped, merged, ordered, kLeastWalked);
    return s;
  }

  s.order = OrderClause(query, query.order.descending, multiplied && grouped);
  s.pageValues = where.values;
  if (placing)
    s.pageValues.insert(s.pageValues.end(), placed.searchValues.begin(), placed.searchValues.end());
  if (!query.idsFirst) {
    TAliases all = used;
    for (const TListColumn& column : query.selected) Add(all, column.joins);
    const std::vector<const TListJoin*> joins = JoinsOf(query, all);
    s.page = "SELECT " + SelectList(query) + from + Clauses(joins) + where.text +
             (Grouped(joins) ? " group by " + query.id : "") + " " + s.order +
             (query.page.size > 0 ? Limit(query.page.Offset(), query.page.size) : std::string());
    return s;
  }
  SetPage(s, query, total, grouped, ids,
          [&](bool descending) { return OrderClause(query, descending, multiplied && grouped); });
  return s;
}

// --- the list between its loads -----------------------------------------------------

namespace {

// What tells whether anything was stored since a result was read: the
// changes of this connection, the commits of every other, and the file's
// size (a connection opened anew on another file starts its counts again).
// "" when it cannot be read (nothing is kept then).
std::string ChangeMark(const TDBToolkit& db) {
  std::string mark;
  const int32_t read = db.SelectEach(
      "SELECT total_changes(), (SELECT data_version FROM pragma_data_version), (SELECT page_count FROM "
      "pragma_page_count)",
      {}, [&mark](const TDBRow& row) {
        for (const std::string& value : row.Values()) mark += value + "/";
      });
  if (read != 1 || mark.empty()) return {};
  return std::to_string(DBConnection->Opening()) + "/" + mark;
}

std::string KeyOf(const std::string& sql, const TSQLParams& values) {
  std::string key = sql;
  for (const TSQLParam& value : values) {
    key += '\x1f';
    if (value.Kind() == TSQLParam::EKind::Integer) key += "i" + std::to_string(value.Integer());
    if (value.Kind() == TSQLParam::EKind::Text) key += "t" + value.Text();
    if (value.Kind() == TSQLParam::EKind::Null) key += "n";
  }
  return key;
}

// The IDs a statement reads, -1 for a failure.
int32_t ReadIds(const TDBToolkit& db, const std::string& sql, const TSQLParams& values,
                std::vector<int32_t>& ids) {
  return db.SelectEach(sql, values,
                       [&ids](const TDBRow& row) { ids.push_back(ListNumber(row.Values().front())); });
}

int64_t TenTo(int32_t power) {
  int64_t ten = 1;
  while (power-- > 0) ten *= 10;
  return ten;
}

// The numbers of low to high whose decimal text LIKE "%stored%" matches,
// ascending: of each length, stored's digits (each "_" any digit) at each
// place, the digits before it any number without a leading zero, those after
// it a range. False where stored holds a "%" of its own, a number may be
// negative, or more than most match.
bool NumbersMatching(const std::string& stored, int64_t low, int64_t high, size_t most,
                     std::vector<int32_t>& numbers) {
  numbers.clear();
  if (low < 0 || stored.empty() || stored.find('%') != std::string::npos) return false;
  // A text of other characters is in no number's.
  if (stored.find_first_not_of("0123456789_") != std::string::npos) return true;
  const int32_t size = int32_t(stored.size());
  int32_t digits = 1;
  while (digits < 19 && TenTo(digits) <= high) ++digits;
  const int32_t blanks = int32_t(std::count(stored.begin(), stored.end(), '_'));
  if (blanks > 6) return false;
  std::set<int64_t> found;
  for (int32_t length = size; length <= digits; ++length)
    for (int32_t before = 0; before + size <= length; ++before) {
      const int64_t after = TenTo(length - size - before);
      for (int64_t prefix = before == 0 ? 0 : TenTo(before - 1); prefix < TenTo(before); ++prefix) {
        if (prefix * TenTo(size) * after > high) break;
        for (int64_t filling = 0; filling < TenTo(blanks); ++filling) {
          int64_t value = 0, rest = filling;
          for (const char c : stored) {
            int64_t digit = c - '0';
            if (c == '_') digit = rest % 10, rest /= 10;
            value = value * 10 + digit;
          }
          // The first digit of a number of two or more is never 0.
          if (before == 0 && length > 1 && value < TenTo(size - 1)) continue;
          const int64_t first = (prefix * TenTo(size) + value) * after;
          for (int64_t n = std::max(first, low); n < first + after && n <= high; ++n) {
            found.insert(n);
            if (found.size() > most) return false;
          }
        }
      }
    }
  numbers.assign(found.begin(), found.end());
  return true;
}

// The IDs the first range of a value's records read in the listed table's
// order covers.
constexpr int64_t kFirstRange = 1024;

// A paged list once its count is known: the last page index for total
// records, and a current page beyond it (its records deleted or filtered
// away since the last load) stepped back to the last page.
void FitPageToCount(int32_t total, int32_t pageSize, int32_t& page, int32_t& lastPageIndex) {
  lastPageIndex = total > 0 && pageSize > 0 ? (total - 1) / pageSize : 0;
  if (page > lastPageIndex + 1 || page < 1) page = page < 1 ? 1 : lastPageIndex + 1;
}

}  // namespace

void TPagedList::Search(const std::string& typed, int32_t searchFields,
                        const std::vector<TSearchCodeWord>& codeWords) {
  search_.typed = typed;
  search_.stored = StoredSearchText(typed, searchFields, codeWords);
}

void TPagedList::SortBy(int32_t column) {
  if (column != order_.column) order_.descending = false;
  if (column != -1) order_.column = column;
  order_.descending = !order_.descending;
}

void TPagedList::Sort(int32_t column, bool descending) { order_ = {column, descending}; }

void TPagedList::FirstPage() { page_.number = 1; }
void TPagedList::NextPage() { page_.number += 1; }
void TPagedList::PreviousPage() { page_.number -= 1; }
void TPagedList::LastPage() { page_.number = lastPageIndex_ + 1; }
void TPagedList::SetPageSize(int32_t size) { page_.size = size; }

bool TPagedList::RestoreShown() {
  if (!shown_.loaded) {
    FirstPage();
    lastPageIndex_ = 0;
    total_ = 0;
    return false;
  }
  search_ = shown_.query.search;
  order_ = shown_.query.order;
  page_ = shown_.query.page;
  lastPageIndex_ = shown_.lastPageIndex;
  total_ = shown_.total;
  loaded_ = shown_.query;
  return true;
}

TPagedListQuery TPagedList::Current(TPagedListQuery query, int32_t searchFields) const {
  query.search = search_;
  query.search.fields = searchFields;
  query.order = order_;
  query.page = page_;
  return query;
}

const std::string& TPagedList::Mark(const TDBToolkit& db) {
  if (!load_.mark) load_.mark = ChangeMark(db);
  return *load_.mark;
}

bool TPagedList::Kept(const TDBToolkit& db, TKept& kept, const std::string& sql, const TSQLParams& values,
                      bool number) {
  const std::string& mark = Mark(db);
  std::string key = KeyOf(sql, values);
  if (!mark.empty() && kept.mark == mark && kept.key == key) return true;
  std::vector<int32_t> result(number ? 1 : 0);
  if (number ? !ReadListNumber(db, sql, values, result[0]) : ReadIds(db, sql, values, result) < 0) {
    kept = {};
    return false;
  }
  kept = {std::move(key), mark, std::move(result)};
  return true;
}

const std::pair<int64_t, int64_t>* TPagedList::TableIds(const TDBToolkit& db, const std::string& sql) {
  if (!load_.ids) {
    bool read = false;
    int64_t low = 0, high = 0;
    if (db.SelectEach(sql, {}, [&](const TDBRow& row) {
          read = !row.Values()[0].empty();
          low = ListNumber(row.Values()[0]);
          high = ListNumber(row.Values()[1]);
        }) < 0)
      return nullptr;
    load_.ids = {low, read ? high : low - 1};
  }
  return &*load_.ids;
}

bool TPagedList::ReadKeys(const TDBToolkit& db, TPagedListQuery& q) {
  for (size_t i = 0; i < q.columns.size() && i < 31 && !q.search.stored.empty(); ++i) {
    const TListColumn& column = q.columns[i];
    if (!(q.search.fields & (1 << i))) continue;
    if (!column.searchedAny.empty() &&
        (column.searchedIndex.empty() || q.inPlace.contains(column.searchedIndex))) {
      const TSQLParams pattern{"%" + q.search.stored + "%"};
      if (!Kept(db, keys_[i], column.searchedAny, pattern)) return false;
      if (keys_[i].values.empty()) q.search.matchNone.insert(i);
      continue;
    }
    if (column.keyed.empty()) continue;
    if (column.keysOfIdText) {
      const std::pair<int64_t, int64_t>* ids = TableIds(db, IdRangeOf(q));
      if (!ids) return false;
      std::vector<int32_t> keys;
      if (NumbersMatching(q.search.stored, ids->first, ids->second, size_t(std::max(mostKeys_, 0)), keys))
        q.search.keys[i] = std::move(keys);
      continue;
    }
    const bool matched = !column.keysMatched.empty() && !q.search.matched.empty();
    TSQLParams values;
    if (matched) values.push_back(q.search.matched);
    values.push_back("%" + q.search.stored + "%");
    const std::string sql =
        (matched ? column.keysMatched : column.keys) + " limit " + std::to_string(mostKeys_ + 1);
    if (!Kept(db, keys_[i], sql, values)) return false;
    std::vector<int32_t> keys = keys_[i].values;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (int32_t(keys_[i].values.size()) <= mostKeys_) q.search.keys[i] = std::move(keys);
  }
  return true;
}

// --- a sort of few values, value by value -------------------------------------------

bool TPagedList::Limited(const TDBToolkit& db, const std::string& sql, const TSQLParams& bound,
                         const std::string& order, std::optional<int32_t>& size, int32_t& skip, int32_t& need,
                         std::vector<int32_t>& ids) {
  if (size && skip >= *size) {
    skip -= *size;
    return true;
  }
  std::vector<int32_t> read;
  if (ReadIds(db, sql + " " + order + (need < 0 ? std::string() : Limit(skip, need)), bound, read) < 0)
    return false;
  // When fewer come than were asked for, there are no more, and how many
  // there are is known.
  int32_t counted = skip + int32_t(read.size());
  if (read.empty() && skip > 0 && !ReadListNumber(db, "SELECT COUNT(*) FROM (" + sql + ")", bound, counted))
    return false;
  if (need < 0 || int32_t(read.size()) < need) size = counted;
  skip -= std::min(skip, counted);
  ids.insert(ids.end(), read.begin(), read.end());
  if (need >= 0) need -= int32_t(read.size());
  return true;
}

bool TPagedList::ValueRecords(const TDBToolkit& db, const TListStatements& s, const std::string& value,
                              bool descending, int32_t& skip, int32_t& need, std::vector<int32_t>& ids) {
  const TListStatements::TByValue& v = *s.byValue;
  std::optional<int32_t>& size = sizes_.of[value];
  if (size && skip >= *size) {
    skip -= *size;
    return true;
  }
  TSQLParams values = s.pageValues;
  values.push_back(value);
  const std::string& order = descending ? v.tieTurned : v.tieOrder;
  const auto limited = [&](const std::string& sql, const TSQLParams& bound) {
    return Limited(db, sql, bound, order, size, skip, need, ids);
  };
  // A value of one key: its records in the order of the listed table's index
  // of that key.
  if (!v.keys.empty()) {
    std::vector<int32_t> keys;
    if (ReadIds(db, v.keys, {value}, keys) < 0) return false;
    if (keys.size() == 1) {
      TSQLParams keyed = s.pageValues;
      keyed.push_back(keys.front());
      return limited(v.byKey, keyed);
    }
  }
  // Every record of the value wanted: gathered through the walked table's
  // index, never the listed table read whole for them.
  if (need < 0) return limited(v.gathered, values);
  int64_t low = 0, high = -1, next = 0;
  if (v.scannedById) {
    const std::pair<int64_t, int64_t>* ids = TableIds(db, v.idRange);
    if (!ids) return false;
    std::tie(low, high) = *ids;
    next = descending ? high : low - 1;
  }
  // Of the records read in the listed table's order, those of the value.
  std::vector<int32_t> scanned;
  bool ended = false;
  // A value of up to about the root of (wanted × the list's records) records
  // is gathered and sorted: reading the listed table for it would cost more.
  const int64_t wanted = int64_t(skip) + need;
  const int64_t gatherAt =
      fewRecords_ > 0
          ? fewRecords_
          : std::max<int64_t>(kFirstRange, int64_t(std::sqrt(double(std::max<int64_t>(wanted, 1)) *
                                                             double(std::max(total_, 1)))));
  const int64_t firstRange = fewRecords_ > 0 ? fewRecords_ : kFirstRange;
  int64_t width = firstRange, covered = 0, probed = 0;
  for (;;) {
    // Few records regardless of the filters: all of them, ordered. Counted
    // on as the ranges read grow, so that the two ways race and the cheaper
    // one ends it.
    // The first count is small; a larger one only where the share of the
    // value in the ranges read says it may be gathered.
    const double share = double(scanned.size()) / double(std::max<int64_t>(covered, 1));
    const bool fewLikely = covered > 0 && share * double(high - low + 1) <= double(gatherAt);
    const int64_t limit = !v.scannedById ? gatherAt
                          : covered == 0 ? firstRange
                                         : std::max(covered, fewLikely ? gatherAt : 0);
    if (limit > probed) {
      int32_t count = -1;
      if (!ReadListNumber(db, v.probe, {value, limit + 1}, count)) return false;
      if (count <= limit) return limited(v.gathered, values);
      probed = limit;
    }
    // Many: the listed table read in the ties' order, each record's value
    // looked up.
    if (!v.scannedById) return limited(v.scanned, values);
    const int64_t from = descending ? std::max(low - 1, next - width) : next;
    const int64_t to = descending ? next : std::min(high, next + width);
    TSQLParams ranged = values;
    ranged.push_back(from);
    ranged.push_back(to);
    if (ReadIds(db, v.scanned + " " + order, ranged, scanned) < 0) return false;
    next = descending ? from : to;
    covered += to - from;
    // The range reached the lowest ID (or the highest).
    ended = descending ? from == low - 1 : to == high;
    if (ended || int64_t(scanned.size()) >= wanted) break;
    // The next range as wide as the records still wanted take at the share
    // of the value met so far, and a quarter more; at most eight times the
    // last.
    const double met = double(scanned.size()) / double(std::max<int64_t>(covered, 1));
    const double left = double(wanted - int64_t(scanned.size()));
    width = std::clamp<int64_t>(met > 0 ? int64_t(left / met * 1.25) : width * 8, firstRange, width * 8);
  }
  const int32_t seen = int32_t(scanned.size());
  const int32_t from = std::min(skip, seen);
  const int32_t count = std::min(need, seen - from);
  ids.insert(ids.end(), scanned.begin() + from, scanned.begin() + from + count);
  if (ended) size = seen;
  skip -= from;
  need -= count;
  return true;
}

// The page of a sort of few values: in the direction's order the records
// without a value (ascending) or with one (descending) first, each value's
// records in the ties' order; a page past the middle is read from the end.
// Read by hand because no index orders them so: a value (a group, an
// inspector, a gas mode, a key number 1) has many records, which the engine
// would gather whole and sort, where a page needs only its own.
bool TPagedList::ValuePage(const TDBToolkit& db, const TPagedListQuery& q, const TListStatements& s,
                           std::vector<int32_t>& ids) {
  const TListStatements::TByValue& v = *s.byValue;
  const int32_t total = Total();
  const int32_t size = q.page.size > 0 ? q.page.size : -1;
  const int32_t offset = q.page.size > 0 ? q.page.Offset() : 0;
  const bool fromEnd = size > 0 && offset > total / 2 && offset < total;
  const bool descending = q.order.descending != fromEnd;
  int32_t skip = fromEnd ? std::max(0, total - offset - size) : offset;
  int32_t need = fromEnd ? std::min(size, total - offset) : size;

  const std::string key = KeyOf(v.gathered + '\x1e' + v.scanned, s.pageValues);
  const std::string& mark = Mark(db);
  if (mark.empty() || sizes_.key != key || sizes_.mark != mark) sizes_ = {key, mark, {}, {}};

  std::vector<std::string> values;
  if (db.SelectEach(v.values, {}, [&values](const TDBRow& row) { values.push_back(row.Values().front()); }) <
      0)
    return false;
  if (descending) std::reverse(values.begin(), values.end());
  const auto unkeyedPart = [&]() {
    return s.unkeyed.empty() || Limited(db, s.unkeyed, s.pageValues, descending ? v.tieTurned : v.tieOrder,
                                        sizes_.unkeyed, skip, need, ids);
  };
  if (!descending && !unkeyedPart()) return false;
  for (const std::string& value : values) {
    if (need == 0) break;
    if (!ValueRecords(db, s, value, descending, skip, need, ids)) return false;
  }
  if (descending && need != 0 && !unkeyedPart()) return false;
  if (fromEnd) std::reverse(ids.begin(), ids.end());
  return true;
}

bool TPagedList::Load(const TDBToolkit& db, const TPagedListQuery& query,
                      const std::function<void(const std::vector<std::string>&)>& read) {
  TPagedListQuery q = query;
  load_ = {};
  // What a load finds of the search starts anew. A searched column with a
  // search table finds its rows there first, while the tables are in place
  // and the text gives them a query.
  bool matchable = false;
  for (size_t i = 0; i < q.columns.size() && i < 31; ++i)
    matchable |= (q.search.fields & (1 << i)) && !q.columns[i].searchedMatched.empty();
  const std::string matched = matchable ? TrigramQuery(q.search.stored) : std::string();
  q.search = {q.search.typed, q.search.stored, q.search.fields,
              !matched.empty() && SearchTablesInPlace(*DBConnection) ? matched : std::string()};
  // What is kept beside the records, and the indexes a search reads, are
  // read while they are in place.
  bool keeps = !q.counted.empty(), indexed = false;
  for (const TListColumn& column : q.columns) {
    keeps |= !column.walk.kept.set.empty();
    indexed |= !column.searchedIndex.empty();
  }
  q.inPlace = keeps || indexed ? TablesInPlace(*DBConnection, indexed) : std::set<std::string>{};
  const bool paged = q.page.size > 0;
  total_ = 0;
  lastPageIndex_ = 0;
  bool counted = ReadKeys(db, q);
  const TListStatements first = ListStatements(q);
  // Nothing found by the keys: no record to read.
  if (counted && first.none) q.search.found = std::vector<int32_t>();
  if (paged) {
    // Few records of the keys: all of them read once in the list's order,
    // their number the count, each page a part of them, while nothing is
    // stored and the search and the sort stay.
    if (counted && !q.search.found && !first.found.probe.empty() && q.idsFirst && fewMatches_ >= 0) {
      TSQLParams values = first.found.probeValues;
      values.push_back(int64_t(fewMatches_) + 1);
      counted = Kept(db, probe_, first.found.probe, values, true);
      if (counted && probe_.values.front() <= fewMatches_) {
        counted = Kept(db, found_, first.found.read, first.found.values);
        if (counted) q.search.found = found_.values;
      }
    }
    // Most records of the sample match: counted testing each record once.
    bool tested = false;
    if (counted && !q.search.found && !first.tested.sample.empty()) {
      const std::pair<int64_t, int64_t>* ids = TableIds(db, IdRangeOf(q));
      TSQLParams values = first.tested.sampleValues;
      for (int64_t spot = 0; ids && spot < kSampleSpots; ++spot) {
        const int64_t low = ids->first + (ids->second - ids->first) * spot / kSampleSpots;
        values.insert(values.end(), {low, low + kSpotIds - 1});
      }
      counted = ids && Kept(db, sample_, first.tested.sample, values, true);
      tested = counted && int64_t(sample_.values.front()) * 2 >
                              std::min<int64_t>(kSampleSpots * kSpotIds, ids->second - ids->first + 1);
    }
    // Counted once while only the page changes and nothing is stored.
    if (counted && !q.search.found)
      counted = Kept(db, count_, tested ? first.tested.count : first.count,
                     tested ? first.tested.countValues : first.countValues, true);
    total_ = !counted ? 0 : q.search.found ? int32_t(q.search.found->size()) : count_.values.front();
    FitPageToCount(total_, q.page.size, q.page.number, lastPageIndex_);
    // Many records found: the page walks the sort and looks each one up as
    // before, where the search tables would only add their reads.
    q.search.few = fewMatches_ >= 0 && total_ <= fewMatches_;
    if (!q.search.few) q.search.matched.clear();
  }
  page_ = q.page;
  loaded_ = q;
  bool readAll = counted;
  size_t onPage = 0;
  if (counted) {
    const TListStatements s = ListStatements(q, paged ? total_ : -1);
    if (!q.idsFirst) {
      readAll = db.SelectEach(s.page, s.pageValues, [&](const TDBRow& row) {
        ++onPage;
        read(row.Values());
      }) >= 0;
    } else {
      std::vector<int32_t> ids;
      if (q.search.found) {
        const std::vector<int32_t>& found = *q.search.found;
        const size_t from = paged ? std::min(found.size(), size_t(q.page.Offset())) : 0;
        const size_t to = paged ? std::min(found.size(), from + size_t(q.page.size)) : found.size();
        ids.assign(found.begin() + ptrdiff_t(from), found.begin() + ptrdiff_t(to));
      } else if (s.byValue) {
        readAll = ValuePage(db, q, s, ids);
      } else {
        readAll = ReadIds(db, s.page, s.pageValues, ids) >= 0;
        if (s.pageRows >= 0 && ids.size() > size_t(s.pageRows)) ids.resize(size_t(s.pageRows));
        if (s.fromEnd) std::reverse(ids.begin(), ids.end());
      }
      onPage = ids.size();
      if (readAll && !ids.empty()) {
        TSQLParams idValues;
        const std::string marks = ListMarks(ids, idValues);
        std::map<int32_t, std::vector<std::string>> byId;
        readAll =
            db.SelectEach(s.rowsHead + "(" + marks + ")" + s.rowsTail, idValues, [&byId](const TDBRow& row) {
              byId.emplace(ListNumber(row.Values().front()), row.Values());
            }) >= 0;
        // In the IDs' order; an ID whose row went in between is left out.
        for (int32_t id : ids)
          if (const auto it = byId.find(id); readAll && it != byId.end()) read(it->second);
      }
    }
  }
  if (!paged) total_ = int32_t(onPage);
  // Records gone between the count and the page: this page is the last.
  if (paged && int32_t(onPage) < q.page.size) lastPageIndex_ = std::min(lastPageIndex_, q.page.number - 1);
  if (!counted || !readAll) return false;
  shown_ = {true, q, lastPageIndex_, total_};
  return true;
}
