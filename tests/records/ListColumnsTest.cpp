// Which records each grid column of the paged lists gives: five vehicles,
// one AU and one GAP/GSP inspection each, where every column orders them in
// an order of its own and holds a value no other column holds, and one
// vehicle has two VINs. A column sorted or searched through the wrong
// expression, or a join that multiplies rows left ungrouped, lists other
// records, or one twice. And what the lists' tables of columns say of
// themselves.
#include "Lists.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "Tvumoindexes.h"
#include "VehicleSeedSupport.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Record k (1 to 5) is vehicle k, AU k and GAP/GSP inspection k, by person
// k, one to a row. Every value searched below stands in its column alone: no
// other column of its list holds "4" (the ID searched), "8" (the vehicle
// group ID searched), a searched date, plate, VIN, name or key number.
struct TRecord {
  const char* inspector;  // Surname, Lastname
  const char* plate;
  int group;
  const char* firstRegistration;
  const char *kba1, *kba2, *kba3, *gasMode;
  const char *vin, *secondVin;
  const char *auDate, *plateUntil;
  int32_t auPlate;
  const char* gapDate;
  int32_t gapPlate;
};

void AddRecords() {
  const TRecord records[] = {
      {"'Emil', 'Zander'", "HH-CD 17", 2, "2013-09-23", "505", "0710", "AAX", "1", "WDDZZZ3A", "WDDZZZ3B",
       "2020-03-02", "2031-11-01", 0, "2021-10-13", 1},
      {"'Anna', 'Berg'", "HH-XY 9", 6, "2012-05-17", "330", "0593", "DEL", "1", "WAUZZZ1", nullptr,
       "2022-11-30", "2027-10-01", 1, "2019-02-10", 2},
      {"'Dieter', 'Voss'", "HH-KL 3", 8, "2015-03-01", "215", "9999", "BMT", "1", "WVWZZZ6", nullptr,
       "2019-01-15", "2025-05-01", 2, "2020-05-06", 0},
      {"'Bernd', 'Kurz'", "HH-AB 2", 1, "2017-12-11", "777", "0600", "ZZ1", "0", "WF0ZZZ5", nullptr,
       "2023-06-01", "2033-03-01", 0, "2023-09-09", 1},
      {"'Carla', 'Roth'", "HH-PQ 5", 3, "2010-02-01", "100", "0035", "CUR", "1", "WBAZZZ2", nullptr,
       "2021-07-19", "2023-02-01", 1, "2022-03-27", 2},
  };
  TDBToolkit db;
  for (int32_t k = 1; k <= 5; ++k) {
    const TRecord& r = records[k - 1];
    ASSERT_TRUE(db.Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (" + std::to_string(k) +
                        ", " + r.inspector + ", 0)"));
    ASSERT_EQ(AddVehicle({.plate = r.plate,
                          .group = r.group,
                          .vins = 0,
                          .firstRegistration = r.firstRegistration,
                          .kba2 = r.kba2,
                          .kba3 = r.kba3,
                          .gasMode = r.gasMode,
                          .kba1 = r.kba1}),
              k);
    for (const char* vin : {r.vin, r.secondVin}) {
      if (vin) {
        ASSERT_TRUE(db.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)", {k, vin}));
      }
    }
    ASSERT_TRUE(db.Exec(
        "INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, AUResult, PlateAssigned, PlateUntil, Deleted, "
        "IncompleteMask, Guideline) VALUES (?, ?, ?, ?, 1, ?, ?, 0, 0, 5)",
        {k, k, k, r.auDate, r.auPlate, r.plateUntil}));
    ASSERT_TRUE(
        db.Exec("INSERT INTO GAP (ID, VehicleID, InspectorID, GAPDate, PlateAssigned, Deleted) VALUES (?, ?, "
                "?, ?, ?, 0)",
                {k, k, k, r.gapDate, r.gapPlate}));
  }
}

// A grid column: its records sorted both ways, and the value typed to search
// it with the records found.
struct TColumnCase {
  int column;
  const char* caption;
  std::vector<int> ascending, descending;
  const char* typed;
  std::vector<int> found;
};

// A list's load: the IDs of the rows read, searching the columns of fields.
using TLoadIds = std::function<bool(int32_t fields, std::vector<int>& ids)>;

template <class Row>
bool IdsOf(bool read, const std::vector<Row>& rows, std::vector<int>& ids) {
  ids.clear();
  for (const Row& row : rows) ids.push_back(row.id);
  return read;
}

// Each column sorted both ways, then searched alone while the list is
// sorted by the ID and while it is sorted by that column (which joins what
// the column reads); each time every record counted is read once.
void CheckColumns(TPagedList& list, const std::vector<TSearchCodeWord>& codeWords, const TLoadIds& load,
                  const std::vector<TColumnCase>& cases) {
  std::vector<int> ids;
  for (const TColumnCase& c : cases) {
    SCOPED_TRACE(c.caption);
    list.Search("", 0);
    for (bool descending : {false, true}) {
      list.Sort(c.column, descending);
      ASSERT_TRUE(load(0, ids));
      EXPECT_EQ(ids, descending ? c.descending : c.ascending) << (descending ? "descending" : "ascending");
      EXPECT_EQ(list.Total(), int32_t(ids.size())) << "counted as read";
    }
    const int32_t fields = 1 << c.column;
    list.Search(c.typed, fields, codeWords);
    // Read through what the search found, and checked record by record as
    // the sort is read, however few it finds.
    for (int32_t few : {10000, -1}) {
      list.SetFewMatches(few);
      for (int sorted : {0, c.column}) {
        list.Sort(sorted, false);
        ASSERT_TRUE(load(fields, ids));
        EXPECT_EQ(ids, c.found) << "\"" << c.typed << "\" sorted by column " << sorted << ", few " << few;
        EXPECT_EQ(list.Total(), int32_t(ids.size())) << "counted as read";
      }
    }
    list.SetFewMatches(10000);
  }
  list.Search("", 0);
}

class ListColumns : public ::testing::Test {
 protected:
  ListColumns() { AddRecords(); }
  TestProgramFolder folder;
};

TEST_F(ListColumns, EachAUColumnSortsAndSearchesItsOwnValues) {
  TAUList list;
  std::vector<TAURow> rows;
  const TLoadIds load = [&](int32_t fields, std::vector<int>& ids) {
    return IdsOf(list.Load(TDBToolkit(), {}, fields, rows), rows, ids);
  };
  // "Plakette / Siegel" sorts by the stored code (nicht zugeteilt, zugeteilt,
  // durch StVa), equal ones by the ID in the same direction.
  const std::vector<TColumnCase> cases = {
      {0, " ID", {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, "4", {4}},
      {1, "Datum der AU", {3, 1, 5, 2, 4}, {4, 2, 5, 1, 3}, "19.07.2021", {5}},
      {2, "Fahrzeuggruppe", {2, 1, 5, 4, 3}, {3, 4, 5, 1, 2}, "Unbekannt", {3}},
      {3, "FahrzeuggruppenID", {4, 1, 5, 2, 3}, {3, 2, 5, 1, 4}, "8", {3}},
      {4, "KFZ Ident-Nr", {2, 5, 1, 4, 3}, {3, 4, 1, 5, 2}, "WDDZZZ3B", {1}},
      {5, "Kennzeichen", {4, 1, 3, 5, 2}, {2, 5, 3, 1, 4}, "HH-KL", {3}},
      {6, "Nächste AU", {5, 3, 2, 1, 4}, {4, 1, 2, 3, 5}, "11.2031", {1}},
      {7, "Plakette / Siegel", {1, 4, 2, 5, 3}, {3, 5, 2, 4, 1}, "durch StVa", {3}},
      {8, "Prüfername", {2, 4, 5, 3, 1}, {1, 3, 5, 4, 2}, "Roth", {5}},
      {9, "Schlüssel-Nr. 2", {5, 2, 4, 1, 3}, {3, 1, 4, 2, 5}, "0593", {2}},
      {10, "Schlüssel-Nr. 3", {1, 3, 5, 2, 4}, {4, 2, 5, 3, 1}, "CUR", {5}},
  };
  CheckColumns(list, list.CodeWords(), load, cases);

  list.Sort(4, false);
  ASSERT_TRUE(list.Load(TDBToolkit(), {}, 0, rows));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[2].vin, "WDDZZZ3A +1") << "the vehicle of two VINs, once";
}

TEST_F(ListColumns, EachGAPColumnSortsAndSearchesItsOwnValues) {
  TGAPList list;
  std::vector<TGAPRow> rows;
  const TLoadIds load = [&](int32_t fields, std::vector<int>& ids) {
    return IdsOf(list.Load(TDBToolkit(), {}, fields, rows), rows, ids);
  };
  // "Gasanlage" and "Plakette" sort by the stored code (CNG before LPG;
  // nicht zugeteilt, zugeteilt, durch StVa), equal ones by the date of the
  // inspection in the same direction.
  const std::vector<TColumnCase> cases = {
      {0, " ID", {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, "4", {4}},
      {1, "Datum der GAP", {2, 3, 1, 5, 4}, {4, 5, 1, 3, 2}, "13.10.2021", {1}},
      {2, "Gasanlage", {4, 2, 3, 1, 5}, {5, 1, 3, 2, 4}, "CNG", {4}},
      {3, "KFZ Ident-Nr", {2, 5, 1, 4, 3}, {3, 4, 1, 5, 2}, "WDDZZZ3B", {1}},
      {4, "Kennzeichen", {4, 1, 3, 5, 2}, {2, 5, 3, 1, 4}, "HH-KL", {3}},
      {5, "Plakette", {3, 1, 4, 2, 5}, {5, 2, 4, 1, 3}, "nicht zugeteilt", {3}},
      {6, "Prüfername", {2, 4, 5, 3, 1}, {1, 3, 5, 4, 2}, "Roth", {5}},
      {7, "Schlüssel-Nr. 1", {5, 3, 2, 1, 4}, {4, 1, 2, 3, 5}, "215", {3}},
      {8, "Schlüssel-Nr. 2", {5, 2, 4, 1, 3}, {3, 1, 4, 2, 5}, "0593", {2}},
      {9, "Schlüssel-Nr. 3", {1, 3, 5, 2, 4}, {4, 2, 5, 3, 1}, "CUR", {5}},
  };
  CheckColumns(list, list.CodeWords(), load, cases);
}

TEST_F(ListColumns, EachPickerColumnSortsAndSearchesItsOwnValues) {
  struct TKindCase {
    TVehiclePick kind;
    std::vector<TColumnCase> columns;
  };
  // The gas systems' "GAS-Antrieb" sorts by the stored code (CNG before
  // LPG), equal ones by the ID in the same direction.
  const TKindCase kinds[] = {
      {TVehiclePick::Cars,
       {
           {0, "", {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, "4", {4}},
           {1, "Erstzulassung", {5, 2, 1, 3, 4}, {4, 3, 1, 2, 5}, "23.09.2013", {1}},
           {2, "Fahrzeug Kennzeichen", {4, 1, 3, 5, 2}, {2, 5, 3, 1, 4}, "HH-KL", {3}},
           {3, "Fahrzeuggruppe", {2, 1, 5, 4, 3}, {3, 4, 5, 1, 2}, "Unbekannt", {3}},
           {4, "Identifikations Nr.", {2, 5, 1, 4, 3}, {3, 4, 1, 5, 2}, "WDDZZZ3B", {1}},
           {5, "KBA 2", {5, 2, 4, 1, 3}, {3, 1, 4, 2, 5}, "0593", {2}},
           {6, "KBA 3", {1, 3, 5, 2, 4}, {4, 2, 5, 3, 1}, "CUR", {5}},
       }},
      {TVehiclePick::GasSystems,
       {
           {0, "", {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, "4", {4}},
           {1, "Erstzulassung", {5, 2, 1, 3, 4}, {4, 3, 1, 2, 5}, "23.09.2013", {1}},
           {2, "Fahrzeug Kennzeichen", {4, 1, 3, 5, 2}, {2, 5, 3, 1, 4}, "HH-KL", {3}},
           {3, "GAS-Antrieb", {4, 1, 2, 3, 5}, {5, 3, 2, 1, 4}, "CNG", {4}},
           {4, "Identifikations Nr.", {2, 5, 1, 4, 3}, {3, 4, 1, 5, 2}, "WDDZZZ3B", {1}},
           {5, "KBA 1", {5, 3, 2, 1, 4}, {4, 1, 2, 3, 5}, "215", {3}},
           {6, "KBA 2", {5, 2, 4, 1, 3}, {3, 1, 4, 2, 5}, "0593", {2}},
           {7, "KBA 3", {1, 3, 5, 2, 4}, {4, 2, 5, 3, 1}, "CUR", {5}},
       }},
  };
  for (const TKindCase& k : kinds) {
    SCOPED_TRACE(k.kind == TVehiclePick::Cars ? "cars" : "gas systems");
    TVehiclePickList list(k.kind);
    std::vector<TVehiclePickRow> rows;
    const TLoadIds load = [&](int32_t fields, std::vector<int>& ids) {
      return IdsOf(list.Load(TDBToolkit(), {}, fields, rows), rows, ids);
    };
    CheckColumns(list, list.CodeWords(), load, k.columns);
  }
}

// What a list's table of columns says, and the list's query sorted by one
// of them.
struct TTable {
  const char* list;
  std::vector<std::string> captions;
  std::vector<TRecordRows> rows;
  std::function<TPagedListQuery(int32_t column)> sortedBy;
};

template <class List>
TTable TableOf(const char* name, const List& list, std::function<TPagedListQuery(const List&)> query) {
  TTable table{name, {}, {}, [list, query](int32_t column) {
                 List sorted = list;
                 sorted.Sort(column, false);
                 return query(sorted);
               }};
  for (const auto& column : list.Columns()) {
    table.captions.push_back(column.caption);
    table.rows.push_back(column.rows);
  }
  return table;
}

std::vector<TTable> Tables() {
  std::vector<TTable> tables = {
      TableOf<TAUList>("AU list", TAUList(), [](const TAUList& l) { return l.Query({}, 0); }),
      TableOf<TGAPList>("GAP list", TGAPList(), [](const TGAPList& l) { return l.Query({}, 0); })};
  const std::pair<TVehiclePick, const char*> kinds[] = {{TVehiclePick::Cars, "cars"},
                                                        {TVehiclePick::Motorcycles, "motorcycles"},
                                                        {TVehiclePick::GasSystems, "gas systems"},
                                                        {TVehiclePick::Among, "picked among"}};
  for (const auto& [kind, name] : kinds)
    tables.push_back(TableOf<TVehiclePickList>(name, TVehiclePickList(kind), [](const TVehiclePickList& l) {
      return l.Query({1, 2}, 0);
    }));
  return tables;
}

TEST(ListColumnTables, StandInTheByteOrderOfTheirCaptions) {
  for (const TTable& t : Tables()) {
    SCOPED_TRACE(t.list);
    const auto unordered =
        std::adjacent_find(t.captions.begin(), t.captions.end(),
                           [](const std::string& a, const std::string& b) { return !(a < b); });
    EXPECT_EQ(unordered, t.captions.end())
        << "\"" << *unordered << "\" before \"" << *(unordered + 1) << "\"";
  }
}

// A column that says a record has several rows where its joins are written
// is the one whose sort, joined (not walked), groups the page by the ID.
TEST(ListColumnTables, SayWhichColumnsGiveARecordSeveralRows) {
  for (const TTable& t : Tables()) {
    SCOPED_TRACE(t.list);
    for (int32_t column = 0; column < int32_t(t.captions.size()); ++column) {
      TPagedListQuery query = t.sortedBy(column);
      ASSERT_EQ(query.columns.size(), t.captions.size());
      query.columns[size_t(column)].walk = {};
      const std::string page = ListStatements(query).page;
      EXPECT_EQ(page.find(" group by ") != std::string::npos, t.rows[size_t(column)] == TRecordRows::Several)
          << t.captions[size_t(column)] << ": " << page;
    }
  }
}

// A column's code words move with it: a column before the badge's leaves
// "zugeteilt" typed into the badge's column the code it stands for.
TEST(ListColumnTables, ACodeWordIsSearchedInTheColumnThatShowsIt) {
  TAUList::TColumns columns = TAUList().Columns();
  columns.insert(columns.begin(), {"Richtlinie", 70, &TAURow::guideline, {"A.Guideline"}});
  TAUList list(columns);
  const int32_t badge = 8;
  ASSERT_STREQ(list.Columns()[badge].caption, "Plakette / Siegel");
  for (const auto& [fields, stored] :
       {std::pair{1 << badge, "1"}, std::pair{1 << (badge - 1), "zugeteilt"}}) {
    list.Search("zugeteilt", fields, list.CodeWords());
    EXPECT_EQ(list.SearchText(), stored) << fields;
  }
}

// A column searched through the values of a lookup index names one the start
// makes: a name it does not know would leave the column searched record by
// record in every file.
TEST(ListColumnTables, SearchThroughLookupIndexesTheStartMakes) {
  std::set<std::string> made;
  for (const TLookupIndex& index : LookupIndexes()) made.insert(index.Name);
  std::vector<std::pair<std::string, std::string>> named;  // caption, index
  const auto add = [&named](const auto& columns) {
    for (const auto& column : columns)
      if (!column.column.searchedIndex.empty())
        named.emplace_back(column.caption, column.column.searchedIndex);
  };
  add(TAUList().Columns());
  add(TGAPList().Columns());
  add(TVehiclePickList::Columns(TVehiclePick::Cars));
  add(TVehiclePickList::Columns(TVehiclePick::GasSystems));
  EXPECT_GE(named.size(), 6u);
  for (const auto& [caption, index] : named) EXPECT_TRUE(made.contains(index)) << caption << ": " << index;
}

}  // namespace
