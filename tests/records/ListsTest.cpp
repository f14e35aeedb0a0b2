// Every list of the windows on its own: pages and sort, the texts of its
// codes, the VINs of a page, and a failed read told from an empty list.
#include "Lists.h"

#include <gtest/gtest.h>

#include "Codetexts.h"
#include "DbTestSupport.h"
#include "Sqlclass.h"
#include "Tvumoindexes.h"
#include "Tvumokepttables.h"
#include "VehicleSeedSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <source_location>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kRecords = 7;  // three pages of 3

void AddAUs() {
  TDBToolkit db;
  for (int i = 1; i <= kRecords; ++i) {
    const int32_t vehicle = AddVehicle({.plate = "HH-A " + std::to_string(i), .vins = i == 2 ? 2 : 1});
    EXPECT_TRUE(db.Exec(
        "INSERT INTO AUs (VehicleID, InspectorID, AUDate, AUResult, PlateAssigned, PlateUntil, Deleted, "
        "IncompleteMask, Guideline) VALUES (?, 1, ?, 1, ?, '2026-05-01', 0, 0, 5)",
        {vehicle, std::string(i <= 4 ? "2019-03-0" : "2020-03-0") + std::to_string(i), int32_t(i % 3)}));
  }
}

void AddGAPs() {
  TDBToolkit db;
  for (int i = 1; i <= kRecords; ++i) {
    const int32_t vehicle = AddVehicle(
        {.plate = "HH-G " + std::to_string(i), .vins = i == 2 ? 2 : 1, .gasMode = i == 1 ? "0" : "1"});
    EXPECT_TRUE(db.Exec(
        "INSERT INTO GAP (VehicleID, InspectorID, GAPDate, PlateAssigned, Deleted) VALUES (?, 1, ?, 1, 0)",
        {vehicle, "2019-03-0" + std::to_string(i)}));
  }
}

void AddCars() {
  for (int i = 1; i <= kRecords; ++i)
    AddVehicle({.plate = "HH-N " + std::to_string(i), .vins = i == 2 ? 3 : 1});
  AddVehicle({.plate = "HH-M 1", .group = 100});  // not a car
  AddVehicle({.plate = "HH-X 1", .vins = 0});     // without a VIN: not to pick
}

void AddMovements() {
  TDBToolkit db;
  for (int i = 1; i <= kRecords; ++i)
    EXPECT_TRUE(
        db.Exec("INSERT INTO BadgesInventory (BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, "
                "Deleted) VALUES (4, -1, '', ?, 2, 0)",
                {"2019-03-0" + std::to_string(i)}));
}

void AddParticleBadges() {
  AddMovements();
  TDBToolkit db;
  for (int i = 1; i <= kRecords; ++i) {
    const int32_t vehicle = AddVehicle({.plate = "HH-P " + std::to_string(i)});
    EXPECT_TRUE(db.Exec("INSERT INTO ParticleBadge (BIID, Color, VehicleID, KBA1) VALUES (?, ?, ?, ?)",
                        {int32_t(i), int32_t(2 + i % 3), vehicle, std::string(i == 1 ? "0" : "0603")}));
  }
}

void AddPersons() {
  TDBToolkit db;
  for (int i = 2; i <= kRecords; ++i)  // 1 is the fixture's
    EXPECT_TRUE(
        db.Exec("INSERT INTO Persons (Surname, Lastname, Deleted) VALUES ('P', ?, 0)", {std::to_string(i)}));
  EXPECT_TRUE(db.Exec("INSERT INTO Persons (Surname, Lastname, Deleted) VALUES ('Gone', 'X', 1)"));
}

void AddDevices() {
  TDBToolkit db;
  for (int i = 1; i <= kRecords; ++i)
    EXPECT_TRUE(
        db.Exec("INSERT INTO Devices (DevName, LastService, NextService) VALUES (?, '1899-12-30', "
                "'2020-01-01')",
                {"Gerät " + std::to_string(i)}));
}

// The lists as the windows hold them.
struct TLists {
  TAUList au;
  TGAPList gap;
  TVehiclePickList picker{TVehiclePick::Cars};
  TMovementList movements;
};

// The rows of a list, by their record IDs: the rows and whether they read.
template <class Row>
std::pair<std::vector<Row>, bool> Read(const std::function<bool(std::vector<Row>&)>& load) {
  std::vector<Row> rows;
  const bool read = load(rows);
  return {rows, read};
}

template <class Row>
bool IdsOf(const std::function<bool(std::vector<Row>&)>& load, std::vector<int>& ids) {
  const auto [rows, read] = Read(load);
  ids.clear();
  for (const Row& row : rows) ids.push_back(row.id);
  return read;
}

struct TListCase {
  const char* name;
  std::function<void()> seed;
  // The sorted list, nullptr for one in stored order.
  std::function<TPagedList*(TLists&)> sorted;
  // The record IDs of the rows read.
  std::function<bool(TLists&, std::vector<int>&)> load;
  bool paged;
};

bool LoadMovements(TLists& l, std::vector<TMovementRow>& rows) {
  rows.clear();
  l.movements.SetKind(TMovementKind::Particle);
  return l.movements.Each(TDBToolkit(), [&rows](const TMovementRow& row) { rows.push_back(row); }) >= 0;
}

const TListCase kLists[] = {
    {"AUList", AddAUs, [](TLists& l) -> TPagedList* { return &l.au; },
     [](TLists& l, std::vector<int>& ids) {
       return IdsOf<TAURow>([&l](auto& out) { return l.au.Load(TDBToolkit(), {}, 0, out); }, ids);
     },
     true},
    {"GAPList", AddGAPs, [](TLists& l) -> TPagedList* { return &l.gap; },
     [](TLists& l, std::vector<int>& ids) {
       return IdsOf<TGAPRow>([&l](auto& out) { return l.gap.Load(TDBToolkit(), {}, 0, out); }, ids);
     },
     true},
    {"VehiclePicker", AddCars, [](TLists& l) -> TPagedList* { return &l.picker; },
     [](TLists& l, std::vector<int>& ids) {
       return IdsOf<TVehiclePickRow>([&l](auto& out) { return l.picker.Load(TDBToolkit(), {}, 0, out); },
                                     ids);
     },
     true},
    {"Movements", AddMovements, [](TLists& l) -> TPagedList* { return &l.movements; },
     [](TLists& l, std::vector<int>& ids) {
       return IdsOf<TMovementRow>([&l](auto& out) { return LoadMovements(l, out); }, ids);
     },
     false},
    {"ParticleBadges", AddParticleBadges, nullptr,
     [](TLists&, std::vector<int>& ids) {
       return IdsOf<TParticleBadgeRow>([](auto& out) { return LoadParticleBadgeList(TDBToolkit(), out); },
                                       ids);
     },
     false},
    {"Persons", AddPersons, nullptr,
     [](TLists&, std::vector<int>& ids) {
       return IdsOf<TPersonRow>([](auto& out) { return LoadPersonList(TDBToolkit(), out); }, ids);
     },
     false},
    {"Devices", AddDevices, nullptr,
     [](TLists&, std::vector<int>& ids) {
       return IdsOf<TDeviceRow>([](auto& out) { return LoadDeviceList(TDBToolkit(), out); }, ids);
     },
     false},
};

class Lists : public ::testing::TestWithParam<TListCase> {
 protected:
  Lists() {
    EXPECT_TRUE(TDBToolkit().Exec(
        "INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (1, 'Karl', 'Meier', 0)"));
    GetParam().seed();
  }

  // Sorted by column 0, the ID, in the direction given.
  void SortById(TPagedList& query, bool descending) { query.Sort(0, descending); }

  TestProgramFolder folder;
  TLists lists;
};

TEST_P(Lists, ShowEveryRecordOnceInTheSortedOrder) {
  std::vector<int> rows;
  TPagedList* query = GetParam().sorted ? GetParam().sorted(lists) : nullptr;
  std::vector<int> ascending;
  if (!query) {
    ASSERT_TRUE(GetParam().load(lists, rows));
    ascending = rows;
    std::sort(ascending.begin(), ascending.end());
  } else {
    if (GetParam().paged) query->SetPageSize(3);
    SortById(*query, false);
    for (query->FirstPage(); ascending.size() < kRecords + 3u; query->NextPage()) {
      ASSERT_TRUE(GetParam().load(lists, rows));
      for (int id : rows) ascending.push_back(id);
      if (!GetParam().paged || query->Page() == query->LastPageIndex() + 1) break;
    }
    if (GetParam().paged) {
      EXPECT_EQ(query->Total(), kRecords);
      EXPECT_EQ(query->LastPageIndex(), 2);
    }
  }
  ASSERT_EQ(ascending.size(), size_t(kRecords));
  EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
  EXPECT_EQ(std::adjacent_find(ascending.begin(), ascending.end()), ascending.end());
  if (!query) return;

  SortById(*query, true);
  query->FirstPage();
  ASSERT_TRUE(GetParam().load(lists, rows));
  const size_t shown = GetParam().paged ? 3 : kRecords;
  ASSERT_EQ(rows.size(), shown);
  EXPECT_EQ(rows.front(), ascending.back()) << "descending: the highest first";
}

TEST_P(Lists, TellAFailedReadFromAnEmptyList) {
  std::vector<int> rows;
  TPagedList* query = GetParam().paged ? GetParam().sorted(lists) : nullptr;
  if (query) {
    query->SetPageSize(3);
    SortById(*query, false);
    query->NextPage();
    query->Search("HH", 0);
  }
  ASSERT_TRUE(GetParam().load(lists, rows));
  ASSERT_FALSE(rows.empty());
  {
    TOtherProgramLock other(folder.DatabasePath());
    ASSERT_TRUE(other.Held());
    if (query) {
      query->NextPage();
      query->Search("typed", 0b1);
    }
    EXPECT_FALSE(GetParam().load(lists, rows));
    EXPECT_TRUE(rows.empty());
    if (!query) return;
    // Back to what the window still shows, the search box's text with it.
    EXPECT_TRUE(query->RestoreShown());
    EXPECT_EQ(query->TypedSearch(), "HH");
    EXPECT_EQ(query->SearchText(), "HH");
    EXPECT_EQ(query->Page(), 2);
  }
  ASSERT_TRUE(GetParam().load(lists, rows));
  EXPECT_FALSE(rows.empty());
}

TEST_P(Lists, ShowTheirCodesAsTexts) {
  if (TPagedList* query = GetParam().sorted ? GetParam().sorted(lists) : nullptr) SortById(*query, false);
  const std::string name = GetParam().name;
  if (name == "AUList") {
    const auto [rows, read] =
        Read<TAURow>([this](auto& out) { return lists.au.Load(TDBToolkit(), {}, 0, out); });
    ASSERT_TRUE(read);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].plateAssigned, "zugeteilt");
    EXPECT_EQ(rows[1].plateAssigned, "durch StVa");
    EXPECT_EQ(rows[0].vin, "VIN1A");
    EXPECT_EQ(rows[1].vin, "VIN2A +1") << "the first VIN and how many more";
    EXPECT_EQ(rows[0].inspector, "Karl Meier");
  } else if (name == "GAPList") {
    const auto [rows, read] =
        Read<TGAPRow>([this](auto& out) { return lists.gap.Load(TDBToolkit(), {}, 0, out); });
    ASSERT_TRUE(read);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].gasMode, "CNG");
    EXPECT_EQ(rows[1].gasMode, "LPG");
    EXPECT_EQ(rows[0].plateAssigned, "zugeteilt");
    EXPECT_EQ(rows[1].vin, "VIN2A") << "the first VIN alone";
  } else if (name == "VehiclePicker") {
    const auto [rows, read] =
        Read<TVehiclePickRow>([this](auto& out) { return lists.picker.Load(TDBToolkit(), {}, 0, out); });
    ASSERT_TRUE(read);
    EXPECT_EQ(rows.size(), size_t(kRecords));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].vin, "VIN2A +2");
    EXPECT_EQ(rows[1].licensePlate, "HH-N 2");
  } else if (name == "Movements") {
    const auto [rows, read] = Read<TMovementRow>([this](auto& out) { return LoadMovements(lists, out); });
    ASSERT_TRUE(read);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].colour, "");  // no badge detail row
  } else if (name == "ParticleBadges") {
    const auto [rows, read] =
        Read<TParticleBadgeRow>([](auto& out) { return LoadParticleBadgeList(TDBToolkit(), out); });
    ASSERT_TRUE(read);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].colour, "Gelb");
    EXPECT_EQ(rows[0].kba1, "Ausland");
    EXPECT_EQ(rows[1].colour, "Grün");
  } else if (name == "Persons") {
    const auto [rows, read] = Read<TPersonRow>([](auto& out) { return LoadPersonList(TDBToolkit(), out); });
    ASSERT_TRUE(read);
    EXPECT_EQ(rows.size(), size_t(kRecords)) << "the deleted one left out";
  } else if (name == "Devices") {
    const auto [rows, read] = Read<TDeviceRow>([](auto& out) { return LoadDeviceList(TDBToolkit(), out); });
    ASSERT_TRUE(read);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].lastService, "") << "never set";
    EXPECT_EQ(rows[0].nextService, "01.01.2020");
  }
}

INSTANTIATE_TEST_SUITE_P(All, Lists, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodeTexts, OneTextPerStoredCode) {
  struct TCase {
    std::string (*text)(const std::string&);
    const char* stored;
    const char* shown;
  };
  const TCase cases[] = {
      {PlateAssignedText, "0", "nicht zugeteilt"},
      {PlateAssignedText, "1", "zugeteilt"},
      {PlateAssignedText, "2", "durch StVa"},
      {PlateAssignedText, "3", ""},
      {PlateAssignedText, "", ""},
      {GasModeText, "0", "CNG"},
      {GasModeText, "1", "LPG"},
      {GasModeText, "", "undefiniert"},
      {GasModeText, "2", "undefiniert"},
      {ParticleColourText, "1", ""},
      {ParticleColourText, "2", "Rot"},
      {ParticleColourText, "3", "Gelb"},
      {ParticleColourText, "4", "Grün"},
      {ParticleColourText, "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(c.text(c.stored), c.shown);
  }
  EXPECT_EQ(GlueBadgeNumberText("AB", "42"), "AB000042");
  EXPECT_EQ(GlueBadgeNumberText("", "1234567"), "1234567");
}

// Each list searches exactly these words, and each is the text its list
// shows for the code it searches: a text changed in one place fails here.
TEST(CodeTexts, EverySearchWordIsTheShownTextOfItsCode) {
  struct TWord {
    int column;
    std::string (*text)(const std::string&);
    const char* typed;
    const char* code;
  };
  struct TCase {
    const char* list;
    const std::vector<TSearchCodeWord>& words;
    std::vector<TWord> expected;
  };
  const TCase cases[] = {
      {"AU",
       TAUList().CodeWords(),
       {{7, PlateAssignedText, "zugeteilt", "1"},
        {7, PlateAssignedText, "nicht zugeteilt", "0"},
        {7, PlateAssignedText, "durch StVa", "2"}}},
      {"GAP/GSP",
       TGAPList().CodeWords(),
       {{5, PlateAssignedText, "zugeteilt", "1"},
        {5, PlateAssignedText, "nicht zugeteilt", "0"},
        {2, GasModeText, "CNG", "0"},
        {2, GasModeText, "LPG", "1"}}},
      {"gas-system picker",
       TVehiclePickList(TVehiclePick::GasSystems).CodeWords(),
       {{3, GasModeText, "CNG", "0"}, {3, GasModeText, "LPG", "1"}}},
      {"car picker", TVehiclePickList(TVehiclePick::Cars).CodeWords(), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.list);
    std::set<std::tuple<int, std::string, std::string>> searched, expected;
    for (const TSearchCodeWord& word : c.words) searched.insert({word.column, word.shown, word.stored});
    for (const TWord& word : c.expected) {
      expected.insert({word.column, word.typed, word.code});
      EXPECT_EQ(word.text(word.code), word.typed) << "the shown text of " << word.code;
    }
    EXPECT_EQ(searched, expected);
  }
}

class AUListStatements : public ::testing::Test {
 protected:
  AUListStatements() {
    EXPECT_TRUE(TDBToolkit().Exec(
        "INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (1, 'Karl', 'Meier', 0)"));
    AddAUs();
    list.Sort(1, true);  // by date, descending
  }
  std::vector<int> Ids(const TAUListFilter& filter, int32_t fields) {
    std::vector<TAURow> rows;
    EXPECT_TRUE(list.Load(TDBToolkit(), filter, fields, rows));
    std::vector<int> ids;
    for (const TAURow& row : rows) ids.push_back(row.id);
    return ids;
  }
  TestProgramFolder folder;
  TAUList list;
};

TEST_F(AUListStatements, TheIdsJoinOnlyWhatTheFiltersAndTheSortName) {
  struct TCase {
    const char* typed;
    int32_t fields;
    std::vector<const char*> joined;
    std::vector<int> ids;
  };
  const TCase cases[] = {
      {"", 0, {}, {7, 6, 5, 4, 3, 2, 1}},
      {"VIN2B", 1 << 4, {"VINs"}, {2}},  // a vehicle's second VIN, asked of its VINs
      {"HH-A 3", 1 << 5, {"Vehicle "}, {3}},
      {"Meier", 1 << 8, {"Persons"}, {7, 6, 5, 4, 3, 2, 1}},
      {"durch StVa", 1 << 7, {}, {5, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed);
    list.Search(c.typed, c.fields, TAUList().CodeWords());
    const std::string ids = ListStatements(list.Query({}, c.fields)).page;
    for (const char* table : {"Persons", "Vehicle ", "VINs", "VehicleGroups", "group by"}) {
      bool expected = false;
      for (const char* joined : c.joined) expected |= std::string(table) == joined;
      EXPECT_EQ(ids.find(table) != std::string::npos, expected) << table << " in " << ids;
    }
    EXPECT_EQ(Ids({}, c.fields), c.ids);
  }
}

TEST_F(AUListStatements, AYearIsARangeOfBoundDates) {
  TAUListFilter filter;
  filter.firstYear = filter.lastYear = 2019;
  EXPECT_EQ(ListStatements(list.Query(filter, 0)).page.find("strftime"), std::string::npos);
  EXPECT_EQ(Ids(filter, 0), (std::vector<int>{4, 3, 2, 1}));
  filter.lastYear = 2020;
  EXPECT_EQ(Ids(filter, 0).size(), size_t(kRecords));
  filter.firstYear = filter.lastYear = 2021;
  EXPECT_TRUE(Ids(filter, 0).empty());
}

// The whole list's count, read from the lookup indexes as all AUs less the
// ones it leaves out, is the count of what it shows, unknown codes included;
// the pages past the middle, read from the end, are the same pages.
TEST_F(AUListStatements, TheWholeListIsCountedAndPagedAsItIsShown) {
  TDBToolkit db;
  // Deleted and IncompleteMask: two shown, five left out.
  for (const char* codes : {"NULL, 0", "0, NULL", "1, 0", "0, 33554432", "0, 4", "2, 0", "1, 33554436"})
    ASSERT_TRUE(db.Exec(std::string("INSERT INTO AUs (VehicleID, InspectorID, AUDate, Deleted, "
                                    "IncompleteMask) VALUES (1, 1, '2018-01-01', ") +
                        codes + ")"));
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  list.SetPageSize(1000);
  const std::vector<int> all = Ids({}, 0);
  ASSERT_EQ(all.size(), size_t(kRecords) + 2);
  EXPECT_EQ(list.Total(), kRecords + 2);
  list.SetPageSize(2);
  std::vector<int> paged;
  for (list.FirstPage(); paged.size() <= all.size(); list.NextPage()) {
    for (int id : Ids({}, 0)) paged.push_back(id);
    EXPECT_EQ(list.Total(), kRecords + 2);
    if (list.Page() == list.LastPageIndex() + 1) break;
  }
  EXPECT_EQ(paged, all);
}

// A search by keys alone (the vehicles of the plates found) reads its keys
// once and, while it finds few records, all of them at once in the page's
// order: their number is the count and each page a part of them, read again
// after a store or another sort. Of many, it counts them and reads a page.
TEST_F(AUListStatements, FewRecordsFoundByKeysAreReadOnceForTheCountAndEveryPage) {
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  list.SetPageSize(3);
  list.Search("HH-A", 1 << 5);
  struct TStep {
    const char* name;
    std::function<void()> change;
    int keys, found, counts;  // the statements run
    std::vector<int> ids;
    int32_t total;
  };
  const TStep steps[] = {
      {"the first page", [] {}, 1, 1, 0, {7, 6, 5}, 7},
      {"the next page", [this] { list.NextPage(); }, 0, 0, 0, {4, 3, 2}, 7},
      {"another sort", [this] { list.Sort(0, false); }, 0, 1, 0, {4, 5, 6}, 7},
      {"a store",
       [] {
         EXPECT_TRUE(TDBToolkit().Exec(
             "INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, Deleted, IncompleteMask) VALUES (8, 1, 1, "
             "'2021-01-01', 0, 0)"));
       },
       1,
       1,
       0,
       {4, 5, 6},
       8},
      {"many found", [this] { list.SetFewMatches(4); }, 0, 0, 1, {4, 5, 6}, 8},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    std::vector<int> ids;
    const std::vector<std::string> run = StatementsRunBy([&] { ids = Ids({}, 1 << 5); });
    const auto counted = [&run](const std::function<bool(const std::string&)>& is) {
      return int(std::count_if(run.begin(), run.end(), is));
    };
    EXPECT_EQ(counted([](const std::string& sql) { return sql.find(" limit 5001") != std::string::npos; }),
              step.keys);
    EXPECT_EQ(counted([](const std::string& sql) {
                return sql.starts_with("SELECT A.ID FROM AUs AS A") &&
                       sql.find(" limit ") == std::string::npos;
              }),
              step.found);
    EXPECT_EQ(counted([](const std::string& sql) { return sql.find(" AS Anzahl") != std::string::npos; }),
              step.counts);
    EXPECT_EQ(ids, step.ids);
    EXPECT_EQ(list.Total(), step.total);
  }
}

}  // namespace

namespace {

// Vehicles with equal plates and VINs, empty key numbers and groups, several
// VINs out of order or none, and records of each, of none (0, NULL) and of
// vehicles that are gone (beyond the others' IDs and between them), some
// deleted, over two years; inspectors of one name, of none, and one who is
// gone.
void AddWalkedRecords() {
  TDBToolkit db;
  ASSERT_TRUE(db.Exec(
      "INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (1, 'Karl', 'Meier', 0), (2, 'Anna', "
      "'Schulz', 0), (3, 'Karl', 'Meier', 0), (4, 'Eva', NULL, 0);"
      "INSERT INTO Vehicle (ID, LicensePlate, KBA2, KBA3, VehicleGroupID, InitialRegistration) VALUES "
      "(1, 'HH-A 1', '0603', NULL, 3, '2015-01-01'), (2, 'HH-A 1', NULL, '123', 3, '2016-01-01'), "
      "(3, 'HH-B 2', '0603', '123', 999, '2015-01-01'), (4, 'HH-C 3', '0001', '001', NULL, NULL), "
      "(5, 'HH-QZ 5', '0001', '123', 100, '2014-01-01'), (6, 'HH-D 6', '9999', '999', 2, '2013-01-01'), "
      "(9, 'HH-E 9', '0603', '123', 3, '2012-01-01');"
      "INSERT INTO VINs (id_vehicle, vin, type) VALUES (1, 'VZ1', 1), (1, 'VB1', 1), (2, 'VB1', 1), "
      "(4, 'VA4', 1), (4, 'VA4', 1), (5, 'QZ5', 1), (6, 'VC6', 1), (6, 'VA6', 1), (9, 'VE9', 1), "
      "(9, 'VZ0', 1);"
      "INSERT INTO VehicleExtInfo (VehicleID, KBA1, GASMode, VehicleManufacturerID, VehicleTypeID) VALUES "
      "(1, '0005', 1, 0, 0), (5, '0009', 0, 0, 0), (6, '0009', 1, 0, 0);"));
  const char* const vehicles[] = {"1", "2", "3", "4", "5", "6", "0", "NULL", "77", "8", "9"};
  // Most of them by the two of one name, whose records a sort of few values
  // reads through the listed table's IDs down to the lowest.
  const char* const inspectors[] = {"1", "3", "1", "2", "1", "4", "NULL", "9", "3"};
  // 32 records: the ranges of IDs a sort of few values reads from the
  // highest down end on the lowest.
  for (int i = 1; i <= 32; ++i) {
    const std::string vehicle = vehicles[(i * 7) % 11];
    const std::string inspector = inspectors[(i * 4) % 9];
    const std::string date = std::string(i % 3 ? "2019" : "2020") + "-0" + std::to_string(1 + i % 9) + "-1" +
                             std::to_string(i % 10);
    const std::string deleted = i % 11 == 0 ? "1" : "0";
    ASSERT_TRUE(
        db.Exec("INSERT INTO AUs (VehicleID, InspectorID, AUDate, AUResult, PlateAssigned, PlateUntil, "
                "Deleted, IncompleteMask, Guideline) VALUES (" +
                    vehicle + ", " + inspector + ", ?, 1, ?, '2026-05-01', " + deleted + ", 0, 5)",
                {date, int32_t(i % 3)}));
    ASSERT_TRUE(db.Exec("INSERT INTO GAP (VehicleID, InspectorID, GAPDate, PlateAssigned, Deleted) VALUES (" +
                            vehicle + ", " + inspector + ", ?, 1, " + deleted + ")",
                        {date}));
  }
}

// The IDs of every page of query (pages of 4, then all at once), read as
// the list reads them: each page by a list just opened, then by one list
// paging back from the last, which keeps what it learnt of the pages after;
// a sort of few values gathers at most fewRecords of a value (0: as the list
// decides); a search of at most fewMatches records reads what it found.
std::vector<std::vector<int>> PagesOf(TPagedListQuery query, int32_t fewRecords = 0,
                                      int32_t fewMatches = 10000) {
  const auto read = [&query](TPagedList& list, int32_t number) {
    query.page.number = number;
    std::vector<int> ids;
    EXPECT_TRUE(list.Load(TDBToolkit(), query, [&ids](const std::vector<std::string>& values) {
      ids.push_back(ListNumber(values.front()));
    }));
    return ids;
  };
  std::vector<std::vector<int>> pages;
  for (int32_t size : {4, 0}) {
    query.page.size = size;
    const int32_t last = size ? 10 : 1;  // two pages past the last
    for (int32_t number = 1; number <= last; ++number) {
      TPagedList list;
      list.SetFewRecords(fewRecords);
      list.SetFewMatches(fewMatches);
      pages.push_back(read(list, number));
    }
    TPagedList paging;
    paging.SetFewRecords(fewRecords);
    paging.SetFewMatches(fewMatches);
    std::vector<std::vector<int>> back;
    for (int32_t number = last; number >= 1; --number) back.insert(back.begin(), read(paging, number));
    EXPECT_EQ(back, std::vector<std::vector<int>>(pages.end() - last, pages.end()));
  }
  return pages;
}

// The pages of query sorted by the same column joined, not walked: the
// oracle, whose statements are the test's own, not the program's.
std::vector<std::vector<int>> JoinedPagesOf(TPagedListQuery query, int32_t column) {
  query.columns[size_t(column)].walk = {};
  const TStatementCaller oracle(std::source_location::current());
  return PagesOf(query);
}

}  // namespace

// A list sorted by a column walked from another table's index (the
// vehicles', the VINs') reads the rows and the order that the joined sort
// reads: equal values ordered by the ties, empty values and records without
// a vehicle or VIN where the direction puts them, a vehicle at the smallest
// of its VINs that passed the search; on every page, from both ends,
// searched and filtered.
TEST(WalkedSorts, ReadTheRowsAndTheOrderOfTheJoinedSort) {
  TestProgramFolder folder;
  AddWalkedRecords();
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  TAUListFilter year, deleted;
  year.firstYear = year.lastYear = 2019;
  deleted.deleted = true;
  struct TSearch {
    const char* typed;
    int32_t fields;
  };
  // "Z": one VIN of vehicles 1 and 9 (VZ1 and VZ0, not their smallest), and
  // plate and VIN of vehicle 5.
  const TSearch searches[] = {{"", 0},
                              {"V", (1 << 4) | (1 << 5)},
                              {"Z", (1 << 3) | (1 << 4) | (1 << 5)},
                              {"HH-A", 1 << 5},
                              {"1", 1 << 9}};
  struct TCase {
    const char* list;
    std::function<TPagedListQuery(const TSearch&, TListOrder)> query;
  };
  const auto sorted = [](TPagedList& list, const TSearch& search, TListOrder order) {
    list.Search(search.typed, search.fields);
    list.Sort(order.column, order.descending);
  };
  std::vector<TCase> cases;
  for (const TAUListFilter& filter : {TAUListFilter{}, year, deleted})
    cases.push_back({"AU list", [&, filter](const TSearch& search, TListOrder order) {
                       TAUList list;
                       sorted(list, search, order);
                       return list.Query(filter, search.fields);
                     }});
  for (bool withDeleted : {false, true})
    cases.push_back({"GAP list", [&, withDeleted](const TSearch& search, TListOrder order) {
                       TGAPList list;
                       sorted(list, search, order);
                       return list.Query({.deleted = withDeleted}, search.fields);
                     }});
  for (TVehiclePick kind : {TVehiclePick::Cars, TVehiclePick::GasSystems, TVehiclePick::Among})
    cases.push_back({"picker", [&, kind](const TSearch& search, TListOrder order) {
                       TVehiclePickList list(kind);
                       sorted(list, search, order);
                       return list.Query({1, 2, 4, 6}, search.fields);
                     }});
  int walked = 0;
  for (const TCase& c : cases)
    for (const TSearch& search : searches)
      for (int32_t column = 0; column < int32_t(c.query(search, {}).columns.size()); ++column)
        for (bool descending : {true, false}) {
          TPagedListQuery query = c.query(search, {column, descending});
          if (query.columns[size_t(column)].walk.from.empty()) continue;
          ++walked;
          SCOPED_TRACE(testing::Message() << c.list << ", search " << search.typed << ", column " << column
                                          << ", descending " << descending);
          const auto expected = JoinedPagesOf(query, column);
          EXPECT_EQ(PagesOf(query), expected);
          // Searched, the walk of the sort too, as for many records found.
          if (*search.typed) {
            EXPECT_EQ(PagesOf(query, 0, -1), expected) << "walked";
          }
          // A value of a few records read through the listed table.
          if (!query.columns[size_t(column)].walk.byValue.values.empty()) {
            EXPECT_EQ(PagesOf(query, 1), expected);
          }
        }
  EXPECT_GT(walked, 0);
}

// Pages of four that end inside the records without a value and inside a
// run of equal values (two vehicles of one plate, VIN and key numbers, their
// records' IDs between the others'), read from both ends: the rows and the
// order of the joined sort, in the AU list and the GAP/GSP list (its date
// the second key) under each sort by a vehicle's near-unique column.
TEST(WalkedSorts, PagesEndingInsideTheRecordsWithoutAValueOrARunOfEqualValuesKeepTheJoinedOrder) {
  TestProgramFolder folder;
  const int32_t twin = AddVehicle({.plate = "HH-X 1", .vin = "W1"});
  const int32_t otherTwin = AddVehicle({.plate = "HH-X 1", .vin = "W1"});
  const int32_t other = AddVehicle({.plate = "HH-Y 2", .vin = "W2"});
  const int32_t withoutVIN = AddVehicle({.plate = "HH-Z 3", .vins = 0});
  TDBToolkit db;
  ASSERT_TRUE(db.Exec("UPDATE Vehicle SET KBA2 = NULL, KBA3 = NULL WHERE ID = ?", {other}));
  const std::string vehicles[] = {"NULL",
                                  std::to_string(twin),
                                  std::to_string(otherTwin),
                                  "NULL",
                                  std::to_string(other),
                                  std::to_string(withoutVIN),
                                  std::to_string(otherTwin),
                                  "NULL"};
  for (int i = 1; i <= 24; ++i) {
    const std::string vehicle = vehicles[i % 8];
    const std::string date = i % 3 ? "2019-05-01" : "2019-04-01";
    ASSERT_TRUE(
        db.Exec("INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, Deleted, IncompleteMask) VALUES "
                "(?, " +
                    vehicle + ", 1, ?, 0, 0)",
                {i, date}));
    ASSERT_TRUE(
        db.Exec("INSERT INTO GAP (ID, VehicleID, InspectorID, GAPDate, PlateAssigned, Deleted) "
                "VALUES (?, " +
                    vehicle + ", 1, ?, 1, 0)",
                {i, date}));
  }
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  const struct {
    const char* list;
    std::function<TPagedListQuery(TListOrder)> query;
  } cases[] = {{"AU list",
                [](TListOrder order) {
                  TAUList list;
                  list.Sort(order.column, order.descending);
                  return list.Query({}, 0);
                }},
               {"GAP list", [](TListOrder order) {
                  TGAPList list;
                  list.Sort(order.column, order.descending);
                  return list.Query({}, 0);
                }}};
  int walked = 0;
  for (const auto& c : cases)
    for (int32_t column = 0; column < int32_t(c.query({}).columns.size()); ++column)
      for (bool descending : {true, false}) {
        TPagedListQuery query = c.query({column, descending});
        const TListWalk& walk = query.columns[size_t(column)].walk;
        if (walk.from.empty() || !walk.byValue.values.empty()) continue;
        ++walked;
        SCOPED_TRACE(testing::Message() << c.list << ", column " << column << ", descending " << descending);
        const auto expected = JoinedPagesOf(query, column);
        EXPECT_EQ(PagesOf(query), expected);
      }
  EXPECT_EQ(walked, 16);
}

namespace {

// Drops the tables kept beside the records with their triggers: the lists
// then count and read the records themselves.
void DropKeptTables() {
  for (const TLookupIndex& table : LookupIndexes()) {
    if (!table.Kept) continue;
    for (const auto& [trigger, made] : table.Kept->triggers)
      ASSERT_GE(DBConnection->Exec("DROP TRIGGER " + trigger), 0);
    ASSERT_GE(DBConnection->Exec(std::string("DROP TABLE ") + table.Name), 0);
  }
}

}  // namespace

// A page of a sort by a vehicle's near-unique column is one statement that
// reads the records without a value beside the walked ones, from the table
// kept of them or, where none is kept, from the indexes: a record stored
// without a vehicle shows on the next load, and the same pages come either
// way, in both directions and under every filter.
TEST(WalkedSorts, APageReadsTheRecordsWithoutAValueInTheStatementThatWalksTheOthers) {
  TestProgramFolder folder;
  AddWalkedRecords();
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  struct TCase {
    const char* name;
    int32_t column;
    const char* walked;  // the walked table, as the page's statement names it
  };
  const TCase cases[] = {{"VIN", 4, "FROM VINs AS VIN"}, {"plate", 5, "FROM Vehicle AS V"}};
  const auto allPages = [](int32_t column) {
    TAUListFilter year, deleted;
    year.firstYear = year.lastYear = 2019;
    deleted.deleted = true;
    std::vector<std::vector<std::vector<int>>> pages;
    for (const TAUListFilter& filter : {TAUListFilter{}, year, deleted})
      for (bool descending : {false, true}) {
        TAUList list;
        list.Sort(column, descending);
        pages.push_back(PagesOf(list.Query(filter, 0)));
      }
    return pages;
  };
  int32_t added = 900;
  for (bool keptInPlace : {true, false}) {
    if (!keptInPlace) {
      std::map<int32_t, std::vector<std::vector<std::vector<int>>>> kept;
      for (const TCase& c : cases) kept[c.column] = allPages(c.column);
      DropKeptTables();
      for (const TCase& c : cases) EXPECT_EQ(allPages(c.column), kept[c.column]) << c.name;
    }
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (keptInPlace ? ", kept" : ", none kept"));
      TAUList list;
      list.SetPageSize(3);
      list.Sort(c.column, false);  // those without a value first
      std::vector<TAURow> rows;
      const std::vector<std::string> run =
          StatementsRunBy([&] { EXPECT_TRUE(list.Load(TDBToolkit(), {}, 0, rows)); });
      std::vector<std::string> apart;
      std::copy_if(run.begin(), run.end(), std::back_inserter(apart), [](const std::string& sql) {
        return sql.find(" vumo_idx_AUs_Without") != std::string::npos ||
               sql.find("select U.ID from") != std::string::npos;
      });
      ASSERT_EQ(apart.size(), 1u);
      EXPECT_NE(apart[0].find(c.walked), std::string::npos) << apart[0];
      ++added;
      ASSERT_TRUE(
          TDBToolkit().Exec("INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, Deleted, IncompleteMask) "
                            "VALUES (?, NULL, 1, '2019-03-01', 0, 0)",
                            {added}));
      list.SetPageSize(0);
      ASSERT_TRUE(list.Load(TDBToolkit(), {}, 0, rows));
      EXPECT_EQ(
          std::count_if(rows.begin(), rows.end(), [added](const TAURow& row) { return row.id == added; }), 1);
    }
  }
}

// Counted from the counts kept beside the records, every filter of every
// list gives the count of the records it shows, however odd their codes, as
// where the records themselves are counted; so does the AU list searched by
// its inspectors alone (of several, of the key 0, of none), under every
// filter. Searched by another column too, it is counted from the records.
TEST(KeptCounts, GiveEveryFilterOfEveryListTheCountOfItsRecords) {
  TestProgramFolder folder;
  AddWalkedRecords();
  TDBToolkit db;
  ASSERT_TRUE(db.Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (0, 'Otto', 'Meier', 0)"));
  const char* const inspectors[] = {"0", "1", "NULL", "'3'", "0", "'x'", "1"};
  int inspector = 0;
  for (const char* codes : {"NULL, 0", "0, NULL", "2, 0", "0, 33554432", "0, 4", "'x', 1024", "1, 33554436"})
    ASSERT_TRUE(
        db.Exec(std::string("INSERT INTO AUs (VehicleID, InspectorID, AUDate, Deleted, IncompleteMask) "
                            "VALUES (1, ") +
                inspectors[inspector++] + ", '2019-12-31', " + codes + ")"));
  ASSERT_TRUE(
      db.Exec("INSERT INTO GAP (VehicleID, InspectorID, GAPDate, Deleted) VALUES (1, 1, '2020-01-01', NULL), "
              "(1, 1, NULL, -1), (1, 1, '2019-02-30', 2)"));
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  // Each list's total, and whether the kept counts give it.
  std::vector<std::pair<std::function<int32_t()>, bool>> totals;
  struct TSearchedBy {
    const char* typed;
    int32_t fields;
    bool kept;  // of every year
    int32_t sorted = 0;
  };
  const TSearchedBy searches[] = {
      {"", 0, true},
      {"Meier", 1 << 8, true},  // the inspectors 0, 1 and 3
      {"Schulz", 1 << 8, true},
      {"Meier", 1 << 8, true, 8},  // sorted by the name, which the page searches then
      {"Zz", 1 << 8, false},       // nobody's: nothing is counted
      // The other columns match no record (no plate, date, group, code or
      // ID holds the name): the inspectors' records alone, counted.
      {"Meier", (1 << 8) | (1 << 5), true},
      {"Meier", 0x7ff & ~(1 << 3), true},
      {"e", (1 << 8) | (1 << 5), false},  // plates too: their records read
  };
  const std::pair<int32_t, int32_t> years[] = {{0, 0}, {2019, 2019}, {2019, 2020}, {2021, 2021}};
  for (const auto& [first, last] : years) {
    for (const TSearchedBy& search : searches)
      for (const auto& [del, incomplete, version4] :
           std::vector<std::tuple<bool, bool, bool>>{{false, false, false},
                                                     {true, false, false},
                                                     {false, true, false},
                                                     {true, true, false},
                                                     {false, false, true},
                                                     {true, false, true}})
        totals.emplace_back(
            [=] {
              TAUList list;
              list.SetFewMatches(-1);  // counted, not read
              list.Search(search.typed, search.fields);
              list.Sort(search.sorted, true);
              std::vector<TAURow> rows;
              EXPECT_TRUE(list.Load(TDBToolkit(),
                                    {.firstYear = first,
                                     .lastYear = last,
                                     .deleted = del,
                                     .incomplete = incomplete,
                                     .version4 = version4},
                                    search.fields, rows));
              return list.Total();
            },
            search.kept && (search.fields == 0 || first == 0));
    for (bool del : {false, true})
      totals.emplace_back(
          [=] {
            TGAPList list;
            std::vector<TGAPRow> rows;
            EXPECT_TRUE(
                list.Load(TDBToolkit(), {.firstYear = first, .lastYear = last, .deleted = del}, 0, rows));
            return list.Total();
          },
          true);
  }
  for (TVehiclePick kind : {TVehiclePick::Cars, TVehiclePick::Motorcycles, TVehiclePick::GasSystems})
    totals.emplace_back(
        [kind] {
          TVehiclePickList list(kind);
          std::vector<TVehiclePickRow> rows;
          EXPECT_TRUE(list.Load(TDBToolkit(), {}, 0, rows));
          return list.Total();
        },
        true);
  std::vector<int32_t> kept, read;
  int ofEveryDate = 0, ofInspectors = 0;
  for (const auto& [total, fromKept] : totals) {
    int keptCounts = 0;
    for (const std::string& sql : StatementsRunBy([&] { kept.push_back(total()); })) {
      keptCounts += sql.find("FROM vumo_idx_count_") != std::string::npos ? 1 : 0;
      ofEveryDate += sql.find("_Status AS ") != std::string::npos ? 1 : 0;
      ofInspectors += sql.find("_ByInspector AS ") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(keptCounts, fromKept ? 1 : 0) << "total " << kept.size() - 1;
  }
  EXPECT_EQ(ofEveryDate, 6 + 2) << "the lists of every year count the few rows by their codes alone";
  EXPECT_EQ(ofInspectors, 6 * 5);
  DropKeptTables();
  for (const auto& [total, fromKept] : totals) read.push_back(total());
  EXPECT_EQ(kept, read);
  EXPECT_GT(std::set<int32_t>(read.begin(), read.end()).size(), 8u) << "the filters tell the records apart";
}

namespace {

// Vehicle k has AU k and GAP/GSP inspection k. Vehicle 1's VINs are stored
// BY2 before AX1, vehicle 3's AX1, BY2, CY3; vehicle 5 has none.
void AddVINSearchRecords() {
  struct TVehicle {
    const char* plate;
    std::vector<const char*> vins;
  };
  const TVehicle vehicles[] = {{"HH-P 1", {"BY2", "AX1"}},
                               {"HH-P 2", {"BBY"}},
                               {"HH-CY 3", {"AX1", "BY2", "CY3"}},
                               {"HH-CY 4", {"BZY"}},
                               {"HH-CY 5", {}}};
  TDBToolkit db;
  ASSERT_TRUE(db.Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (1, 'Karl', 'Meier', 0)"));
  for (int32_t k = 1; k <= 5; ++k) {
    const TVehicle& v = vehicles[k - 1];
    ASSERT_EQ(AddVehicle({.plate = v.plate, .vins = 0}), k);
    for (const char* vin : v.vins)
      ASSERT_TRUE(db.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)", {k, vin}));
    const std::string date = "2019-01-0" + std::to_string(k);
    ASSERT_TRUE(
        db.Exec("INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, AUResult, PlateAssigned, PlateUntil, "
                "Deleted, IncompleteMask, Guideline) VALUES (?, ?, 1, ?, 1, 1, '2026-05-01', 0, 0, 5)",
                {k, k, date}));
    ASSERT_TRUE(
        db.Exec("INSERT INTO GAP (ID, VehicleID, InspectorID, GAPDate, PlateAssigned, Deleted) VALUES (?, ?, "
                "1, ?, 1, 0)",
                {k, k, date}));
  }
}

}  // namespace

// Sorted by the VIN, a record stands at the smallest of its vehicle's VINs
// the search matched; matched through another column (or nothing searched),
// at the smallest of all; without a VIN, at the empty place. The cell shows
// the first VIN stored. The list's walk, the records it found read and
// sorted, and the joined sort alike.
TEST(WalkedSorts, ASearchedVINSortPlacesARecordAtTheSmallestVINTheSearchMatched) {
  TestProgramFolder folder;
  AddVINSearchRecords();
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  struct TCase {
    const char* typed;
    bool vin, plate;  // the columns searched
    // Ascending; descending is the reverse. The GAP/GSP list finds a
    // vehicle by its plate only with a VIN, the picker lists only those.
    std::vector<int> au, gap, picker;
  };
  const TCase cases[] = {
      {"", false, false, {5, 1, 3, 2, 4}, {5, 1, 3, 2, 4}, {1, 3, 2, 4}},
      {"BY", true, false, {2, 1, 3}, {2, 1, 3}, {2, 1, 3}},
      {"Y", true, false, {2, 1, 3, 4}, {2, 1, 3, 4}, {2, 1, 3, 4}},
      {"CY", false, true, {5, 3, 4}, {3, 4}, {3, 4}},
      {"CY", true, true, {5, 3, 4}, {3, 4}, {3, 4}},
      {"Y", true, true, {5, 3, 2, 1, 4}, {3, 2, 1, 4}, {3, 2, 1, 4}},
  };
  struct TList {
    const char* name;
    int32_t vinColumn, plateColumn;
    std::vector<int> TCase::*ids;
    std::function<TPagedListQuery(TPagedList& list, int32_t fields)> query;
  };
  const TList lists[] = {
      {"AU list", 4, 5, &TCase::au,
       [](TPagedList& l, int32_t fields) { return static_cast<TAUList&>(l).Query({}, fields); }},
      {"GAP list", 3, 4, &TCase::gap,
       [](TPagedList& l, int32_t fields) { return static_cast<TGAPList&>(l).Query({}, fields); }},
      {"picker", 4, 2, &TCase::picker,
       [](TPagedList& l, int32_t fields) { return static_cast<TVehiclePickList&>(l).Query({}, fields); }},
  };
  const auto make = [](const char* name) -> std::unique_ptr<TPagedList> {
    if (std::string(name) == "AU list") return std::make_unique<TAUList>();
    if (std::string(name) == "GAP list") return std::make_unique<TGAPList>();
    return std::make_unique<TVehiclePickList>(TVehiclePick::Cars);
  };
  for (const TList& l : lists)
    for (const TCase& c : cases)
      for (bool descending : {false, true})
        for (const std::string form : {"walked", "found", "joined"}) {
          SCOPED_TRACE(testing::Message()
                       << l.name << ", \"" << c.typed << "\" in" << (c.vin ? " VIN" : "")
                       << (c.plate ? " plate" : "") << (descending ? ", descending" : "") << ", " << form);
          const int32_t fields = (c.vin ? 1 << l.vinColumn : 0) | (c.plate ? 1 << l.plateColumn : 0);
          const std::unique_ptr<TPagedList> list = make(l.name);
          // Walked however few it finds, or what it finds read and sorted.
          if (form == "walked") list->SetFewMatches(-1);
          list->Search(c.typed, fields);
          list->Sort(l.vinColumn, descending);
          TPagedListQuery query = l.query(*list, fields);
          ASSERT_FALSE(query.columns[size_t(l.vinColumn)].walk.from.empty());
          if (form == "joined") query.columns[size_t(l.vinColumn)].walk = {};
          std::vector<int> ids;
          ASSERT_TRUE(list->Load(TDBToolkit(), query, [&ids](const std::vector<std::string>& values) {
            ids.push_back(ListNumber(values.front()));
          }));
          std::vector<int> expected = c.*l.ids;
          if (descending) std::reverse(expected.begin(), expected.end());
          EXPECT_EQ(ids, expected);
          EXPECT_EQ(list->Total(), int32_t(expected.size()));
        }

  // The cells: the first VIN stored, with the number of the others.
  TAUList au;
  au.Search("Y", 1 << 4);
  au.Sort(4, false);
  std::vector<TAURow> auRows;
  ASSERT_TRUE(au.Load(TDBToolkit(), {}, 1 << 4, auRows));
  ASSERT_EQ(auRows.size(), 4u);
  EXPECT_EQ(auRows[1].vin, "BY2 +1");
  EXPECT_EQ(auRows[2].vin, "AX1 +2");
  TGAPList gap;
  gap.Search("Y", 1 << 3);
  gap.Sort(3, false);
  std::vector<TGAPRow> gapRows;
  ASSERT_TRUE(gap.Load(TDBToolkit(), {}, 1 << 3, gapRows));
  ASSERT_EQ(gapRows.size(), 4u);
  EXPECT_EQ(gapRows[1].vin, "BY2");
  EXPECT_EQ(gapRows[2].vin, "AX1");
}

namespace {

// Texts of every kind a search meets: case, umlauts (stored as
// Windows-1252), wildcards and quotes among them; a vehicle without a VIN.
void AddSearchedTexts() {
  struct TVehicle {
    const char *plate, *kba2, *kba3, *vin;
  };
  const TVehicle vehicles[] = {
      {"HH-AB 12", "0603", "ABC", "WVWZZZ1JZ"}, {"hh-ab 13", "0604", nullptr, "wvwzzz2"},
      {"HH-ÄB 14", "0605", "ÄBC", "WÄUZZZ3"},   {"HH-äb 15", nullptr, "abc", "WAU_ZZ4"},
      {"B-A%B 16", "1234", "X\"Y", nullptr},    {"M-XY 17", "0603", "12%", "VF1ÖZZ5"}};
  TDBToolkit db;
  ASSERT_TRUE(db.Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (1, 'Karl', 'Meier', 0)"));
  for (int32_t k = 1; k <= 6; ++k) {
    const TVehicle& v = vehicles[k - 1];
    const auto text = [](const char* value) { return value ? TSQLParam(value) : TSQLParam(); };
    ASSERT_TRUE(
        db.Exec("INSERT INTO Vehicle (ID, LicensePlate, KBA2, KBA3, VehicleGroupID) VALUES (?, ?, ?, ?, 2)",
                {k, v.plate, text(v.kba2), text(v.kba3)}));
    if (v.vin) {
      ASSERT_TRUE(db.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)", {k, v.vin}));
    }
    const std::string date = "2019-01-0" + std::to_string(k);
    ASSERT_TRUE(db.Exec(
        "INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, PlateAssigned, Deleted, IncompleteMask, "
        "Guideline) VALUES (?, ?, 1, ?, 1, 0, 0, 5)",
        {k, k, date}));
    ASSERT_TRUE(
        db.Exec("INSERT INTO GAP (ID, VehicleID, InspectorID, GAPDate, PlateAssigned, Deleted) VALUES (?, ?, "
                "1, ?, 1, 0)",
                {k, k, date}));
  }
}

}  // namespace

// A search reads the vehicles and VINs it finds in the search tables, and
// LIKE judges them: the same records as LIKE alone finds (ASCII case
// folded, umlauts as stored, "%" and "_" as wildcards, short texts), under
// every sort, whether the page walks the sort or sorts what it found.
TEST(ListSearches, FindThroughTheSearchTablesWhatLikeAloneFinds) {
  TestProgramFolder folder;
  AddSearchedTexts();
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  const char* const typed[] = {"ab 1", "AB 1", "HH-ÄB", "hh-äb", "HH-%5", "B-A%B", "A_B",   "wvwzzz",
                               "ZZ",   "X\"Y", "12%",   "ÖZZ5",  "0603",  "abc",   "nichts"};
  struct TList {
    const char* name;
    std::function<std::unique_ptr<TPagedList>()> make;
    std::function<TPagedListQuery(TPagedList&, int32_t fields)> query;
    int32_t fields;  // plate, VIN and key numbers
    std::vector<int32_t> sorts;
  };
  const TList lists[] = {
      {"AU list",
       [] { return std::make_unique<TAUList>(); },
       [](TPagedList& l, int32_t f) { return static_cast<TAUList&>(l).Query({}, f); },
       (1 << 4) | (1 << 5) | (1 << 9) | (1 << 10),
       {0, 4, 5, 9}},
      {"GAP list",
       [] { return std::make_unique<TGAPList>(); },
       [](TPagedList& l, int32_t f) { return static_cast<TGAPList&>(l).Query({}, f); },
       (1 << 3) | (1 << 4) | (1 << 8) | (1 << 9),
       {0, 3, 4, 9}},
      {"picker",
       [] { return std::make_unique<TVehiclePickList>(TVehiclePick::Cars); },
       [](TPagedList& l, int32_t f) { return static_cast<TVehiclePickList&>(l).Query({}, f); },
       (1 << 2) | (1 << 4) | (1 << 5) | (1 << 6),
       {0, 2, 4, 6}},
  };
  // The IDs of every case, and how many statements read a search table.
  const auto read = [&] {
    std::vector<std::vector<int>> all;
    int matched = 0;
    for (const TList& l : lists)
      for (const char* text : typed)
        for (int32_t sort : l.sorts)
          for (int32_t few : {10000, -1}) {
            SCOPED_TRACE(testing::Message()
                         << l.name << ", \"" << text << "\", sort " << sort << ", few " << few);
            const std::unique_ptr<TPagedList> list = l.make();
            list->SetFewMatches(few);
            list->Search(text, l.fields);
            list->Sort(sort, false);
            std::vector<int> ids;
            const std::vector<std::string> run = StatementsRunBy([&] {
              EXPECT_TRUE(list->Load(TDBToolkit(), l.query(*list, l.fields),
                                     [&ids](const std::vector<std::string>& values) {
                                       ids.push_back(ListNumber(values.front()));
                                     }));
            });
            matched += int(std::count_if(run.begin(), run.end(), [](const std::string& sql) {
              return sql.find(" match ?") != std::string::npos;
            }));
            all.push_back(ids);
          }
    return std::pair{all, matched};
  };
  const auto [through, matched] = read();
  EXPECT_GT(matched, 0) << "the search tables read";
  for (const TLookupIndex& table : LookupIndexes()) {
    if (!table.Key) continue;
    for (const std::string& trigger : SearchTriggerNames(table))
      ASSERT_GE(DBConnection->Exec("DROP TRIGGER " + trigger), 0);
    ASSERT_GE(DBConnection->Exec(std::string("DROP TABLE ") + table.Name), 0);
  }
  const auto [alone, none] = read();
  EXPECT_EQ(none, 0);
  ASSERT_EQ(through.size(), alone.size());
  size_t found = 0;
  for (size_t k = 0; k < through.size(); ++k) {
    EXPECT_EQ(through[k], alone[k]) << "case " << k;
    found += alone[k].empty() ? 0 : 1;
  }
  EXPECT_GT(found, through.size() / 2);
}

// The search tables' query: the runs between the wildcards and the bytes
// beyond ASCII, three characters or more, each a phrase.
TEST(ListSearches, TheSearchTablesQueryHoldsTheTextsLongRunsOfASCII) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"ab", ""},
      {"HH-A 1", "\"HH-A 1\""},
      {"HH%12", ""},
      {"HH-%123", "\"HH-\" AND \"123\""},
      {"ab_cde", "\"cde\""},
      {"Müller", "\"ller\""},
      {"x\"yz", "\"x\"\"yz\""},
  };
  for (const auto& [stored, query] : cases) EXPECT_EQ(TrigramQuery(stored), query) << stored;
}

// A search of few records is read once for its count and its pages: each
// searched column's matches are read by one statement, once, and the
// records found with them all at once, so that the next page neither
// searches nor reads any record's ID again; a store searches anew. Short
// texts and those of the search tables alike, under the record's own sort
// and a vehicle's (the VIN's, searched too), of every list.
TEST(ListSearches, ReadTheMatchesOnceForTheCountAndEveryPage) {
  TestProgramFolder folder;
  AddSearchedTexts();
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  struct TList {
    const char* name;
    std::function<std::unique_ptr<TPagedList>()> make;
    std::function<TPagedListQuery(TPagedList&, int32_t fields)> query;
    int32_t fields;  // plate, VIN and key numbers
    std::vector<int32_t> sorts;
    const char* id;
  };
  const TList lists[] = {
      {"AU list",
       [] { return std::make_unique<TAUList>(); },
       [](TPagedList& l, int32_t f) { return static_cast<TAUList&>(l).Query({}, f); },
       (1 << 4) | (1 << 5) | (1 << 9) | (1 << 10),
       {1, 4, 5},
       "A.ID"},
      {"GAP list",
       [] { return std::make_unique<TGAPList>(); },
       [](TPagedList& l, int32_t f) { return static_cast<TGAPList&>(l).Query({}, f); },
       (1 << 3) | (1 << 4) | (1 << 8) | (1 << 9),
       {1, 3, 4},
       "G.ID"},
      {"picker",
       [] { return std::make_unique<TVehiclePickList>(TVehiclePick::Cars); },
       [](TPagedList& l, int32_t f) { return static_cast<TVehiclePickList&>(l).Query({}, f); },
       (1 << 2) | (1 << 4) | (1 << 5) | (1 << 6),
       {0, 4, 2},
       "V.ID"},
  };
  // Of the statements of a load, those that search (with a pattern, not
  // reading given IDs), none of them twice, and those that count or read
  // the records' IDs.
  struct TRun {
    int searches = 0, reads = 0;
  };
  const auto loaded = [](const TList& l, TPagedList& list, std::vector<int>& ids) {
    ids.clear();
    const std::vector<std::string> run = StatementsRunBy([&] {
      EXPECT_TRUE(list.Load(
          TDBToolkit(), l.query(list, l.fields),
          [&ids](const std::vector<std::string>& values) { ids.push_back(ListNumber(values.front())); }));
    });
    std::set<std::string> search;
    TRun counted;
    for (const std::string& sql : run) {
      if (sql.find(" like ?") != std::string::npos && sql.find(" in (?") == std::string::npos) {
        ++counted.searches;
        search.insert(sql);
      }
      if (sql.starts_with(std::string("SELECT ") + l.id + " FROM") || sql.find("COUNT(") != std::string::npos)
        ++counted.reads;
    }
    EXPECT_EQ(int(search.size()), counted.searches) << "a search read twice";
    return counted;
  };
  for (const TList& l : lists)
    for (const char* text : {"ab", "HH-"})
      for (int32_t sort : l.sorts) {
        SCOPED_TRACE(testing::Message() << l.name << ", \"" << text << "\", sort " << sort);
        const std::unique_ptr<TPagedList> list = l.make();
        list->SetPageSize(2);
        list->Search(text, l.fields);
        list->Sort(sort, false);
        std::vector<int> first, second, again;
        const TRun opened = loaded(l, *list, first);
        EXPECT_GE(opened.searches, 1);
        ASSERT_EQ(first.size(), 2u);
        ASSERT_GT(list->Total(), 2);
        list->NextPage();
        const TRun next = loaded(l, *list, second);
        EXPECT_EQ(next.searches, 0);
        EXPECT_EQ(next.reads, 0);
        EXPECT_FALSE(second.empty());
        for (int id : second) EXPECT_EQ(std::count(first.begin(), first.end(), id), 0) << id;
        ASSERT_TRUE(TDBToolkit().Exec("UPDATE Persons SET Lastname = 'Meier' WHERE ID = 1"));
        EXPECT_EQ(loaded(l, *list, again).searches, opened.searches) << "after a store";
        EXPECT_EQ(again, second);
      }
}

namespace {

// The AU list's columns as its plain statement searches and sorts them, by
// grid column.
const char* const kPlainAUExpressions[] = {"A.ID",        "A.AUDate",       "VG.Name",    "V.VehicleGroupID",
                                           "VIN.Vin",     "V.LicensePlate", "PlateUntil", "A.PlateAssigned",
                                           "Pruefername", "V.KBA2",         "V.KBA3"};

// The AU list's page statement in its plain form, one statement joining
// every table the columns read (every year, neither deleted nor version-4
// records shown), the
// search over fields with stored as its text, sorted by column; without its
// limit: the IDs of every page in their order.
std::vector<int> PlainAUPages(const std::string& stored, int32_t fields, int32_t column, bool descending) {
  std::string c;
  for (int32_t i = 0; i < 11; ++i)
    if (fields & (1 << i))
      c += std::string(" ") + (c.size() > 4 ? "or " : "") + kPlainAUExpressions[i] + " like ?1";
  const std::string direction = descending ? " desc" : " asc";
  const std::string sql =
      "SELECT A.ID, replace(strftime('%m/%Y', A.PlateUntil), '12/1899', '') AS PlateUntil, P.Surname || ' ' "
      "|| P.Lastname AS Pruefername FROM AUs AS A left join Persons AS P on A.InspectorID = P.ID  left join "
      "Vehicle AS V on A.VehicleID = V.ID left join VINs AS VIN on A.VehicleID = VIN.ID_vehicle left join "
      "VehicleGroups AS VG on V.VehicleGroupID = VG.ID where A.Deleted != 1 and (A.IncompleteMask & 33554432 "
      "= 0) " +
      (c.empty() ? std::string() : " and (" + c + ")") + " group by A.ID order by " +
      kPlainAUExpressions[column] + direction + ",  A.ID " + direction;
  const TStatementCaller oracle(std::source_location::current());
  std::vector<int> ids;
  EXPECT_GE(
      TDBToolkit().SelectEach(sql, c.empty() ? TSQLParams{} : TSQLParams{"%" + stored + "%"},
                              [&ids](const TDBRow& row) { ids.push_back(ListNumber(row.Values()[0])); }),
      0)
      << sql;
  return ids;
}

// Every column the search-column dialog offers for the AU list: all but the
// hidden group ID.
constexpr int32_t kEveryAUColumn = 0x7ff & ~(1 << 3);

// The AU list searched as the window searches it, page by page (pages of
// 4), with the limits set: the IDs of every page in their order, and the
// count each page was read with.
struct TSearchedPages {
  std::vector<int> ids;
  std::vector<int32_t> totals;
};
TSearchedPages SearchedAUPages(const std::string& typed, int32_t fields, int32_t column, bool descending,
                               int32_t fewMatches, int32_t mostKeys) {
  TAUList list;
  list.SetPageSize(4);
  list.SetFewMatches(fewMatches);
  list.SetMostKeys(mostKeys);
  list.Search(typed, fields, list.CodeWords());
  list.Sort(column, descending);
  TSearchedPages pages;
  for (int32_t page = 1; page <= 12; ++page) {
    std::vector<TAURow> rows;
    EXPECT_TRUE(list.Load(TDBToolkit(), {}, fields, rows));
    for (const TAURow& row : rows) pages.ids.push_back(row.id);
    pages.totals.push_back(list.Total());
    if (list.Page() > list.LastPageIndex()) break;
    list.NextPage();
  }
  return pages;
}

}  // namespace

// Where the forms of a search change, the rows stay the plain statement's: a text
// whose vehicles (or inspectors) are more than the keys a column binds is
// searched by each column's own form, through the search tables or not; a
// search that finds more records than it reads and sorts walks the sort;
// each page the plain statement's rows, the count that of the records
// they show, on either side of each limit. The limits lowered so that a
// small workshop crosses them: "HH" is in every vehicle's plate.
TEST(ListSearches, ManyVehiclesOrMatchesReadTheRowsOfThePlainStatement) {
  TestProgramFolder folder;
  AddWalkedRecords();
  // IDs of one digit and of three, whose texts the ID's search is made for.
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, PlateAssigned, Deleted, IncompleteMask) VALUES "
      "(0, 1, 2, '2019-05-05', 1, 0, 0), (120, 5, 1, '2020-01-02', 0, 0, 0), (302, NULL, 1, NULL, 2, 0, 0)"));
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  struct TSearch {
    const char* typed;
    int32_t fields;
  };
  const TSearch searches[] = {{"HH", 1 << 5},
                              {"HH-", 1 << 5},
                              {"HH-", (1 << 4) | (1 << 5)},
                              {"HH", kEveryAUColumn},
                              {"1", kEveryAUColumn},
                              {"A 1", kEveryAUColumn},
                              {"Meier", 1 << 8},
                              {"eier", kEveryAUColumn},
                              {"_2", 1},
                              {"1%2", 1},
                              {"3_", kEveryAUColumn},
                              {"0", 1},
                              {"2_", 1}};
  int crossed = 0;
  for (const TSearch& search : searches)
    for (int32_t column : {0, 1, 5, 8, 9})
      for (bool descending : {true, false}) {
        const std::vector<int> expected = PlainAUPages(search.typed, search.fields, column, descending);
        const int32_t found = int32_t(expected.size());
        crossed += found > 1 ? 1 : 0;
        // Read and sorted, or walked: just over, at and under the limit.
        for (int32_t few : {10000, found, found - 1, -1})
          for (int32_t most : {5000, 1}) {
            SCOPED_TRACE(testing::Message()
                         << "\"" << search.typed << "\" in " << search.fields << ", column " << column
                         << (descending ? " desc" : " asc") << ", few " << few << ", most keys " << most);
            const TSearchedPages pages =
                SearchedAUPages(search.typed, search.fields, column, descending, few, most);
            EXPECT_EQ(pages.ids, expected);
            for (int32_t total : pages.totals) EXPECT_EQ(total, found);
          }
      }
  EXPECT_GT(crossed, 40);
}

// The inspector's search is counted from the counts kept of each
// inspector's AUs while it binds their keys; of more inspectors than it
// binds, from the records; both the count of the records the plain
// statement shows.
TEST(ListSearches, ManyInspectorsAreCountedAsTheKeptCountsCountFew) {
  TestProgramFolder folder;
  AddWalkedRecords();
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  const int32_t found = int32_t(PlainAUPages("Meier", 1 << 8, 0, true).size());
  ASSERT_GT(found, 4);
  // "Karl Meier" is inspectors 1 and 3.
  for (const auto& [most, kept] : {std::pair{5000, true}, std::pair{2, true}, std::pair{1, false}}) {
    SCOPED_TRACE(most);
    TAUList list;
    list.SetFewMatches(-1);
    list.SetMostKeys(most);
    list.Search("Meier", 1 << 8);
    std::vector<TAURow> rows;
    const std::vector<std::string> run =
        StatementsRunBy([&] { EXPECT_TRUE(list.Load(TDBToolkit(), {}, 1 << 8, rows)); });
    EXPECT_EQ(list.Total(), found);
    EXPECT_EQ(std::count_if(run.begin(), run.end(),
                            [](const std::string& sql) {
                              return sql.find("FROM vumo_idx_count_") != std::string::npos;
                            }),
              kept ? 1 : 0);
  }
}

// A search that unites the matches of several columns counts each record
// once by testing it where most records of a sample match, which costs less
// than uniting a match of nearly every record per column; otherwise it
// unites them. Either way the count is that of the records the plain
// statement shows.
TEST(ListSearches, WhereMostRecordsMatchEachIsTestedOnceForTheCount) {
  TestProgramFolder folder;
  AddWalkedRecords();
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  // Every AU's date holds a "1" and a "-"; "13" is one ID and three dates.
  for (const auto& [typed, most] : {std::pair{"1", true}, {"-", true}, {"13", false}}) {
    SCOPED_TRACE(typed);
    const int32_t found = int32_t(PlainAUPages(typed, kEveryAUColumn, 0, true).size());
    TAUList list;
    list.SetFewMatches(-1);
    list.Search(typed, kEveryAUColumn);
    std::vector<TAURow> rows;
    const std::vector<std::string> run =
        StatementsRunBy([&] { EXPECT_TRUE(list.Load(TDBToolkit(), {}, kEveryAUColumn, rows)); });
    EXPECT_EQ(list.Total(), found);
    const auto counted = std::find_if(run.begin(), run.end(), [](const std::string& sql) {
      return sql.starts_with("SELECT COUNT(*) AS Anzahl");
    });
    ASSERT_NE(counted, run.end());
    EXPECT_EQ(counted->find(" union ") == std::string::npos, most) << *counted;
  }
}

// A file without the lookup indexes (an old one before its start made them)
// is searched record by record, its cost growing with the records alone:
// four times the AUs, of as many days, take about four times the engine's
// steps, not sixteen; the rows the plain statement's.
TEST(ListSearches, AFileWithoutLookupIndexesIsSearchedAsItsRecordsCost) {
  TestProgramFolder folder;
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (1, 'Karl', 'Meier', 0)"));
  std::vector<int64_t> steps;
  for (int32_t records : {200, 800}) {
    TDBToolkit db;
    ASSERT_TRUE(db.Exec("DELETE FROM AUs"));
    for (int32_t k = 1; k <= records; ++k)
      ASSERT_TRUE(
          db.Exec("INSERT INTO AUs (ID, VehicleID, InspectorID, AUDate, PlateAssigned, PlateUntil, Deleted, "
                  "IncompleteMask, Guideline) VALUES (?, NULL, 1, date('2000-01-01', ?), 1, "
                  "date('2010-01-01', ?), 0, "
                  "0, 5)",
                  {k, "+" + std::to_string(k) + " days", "+" + std::to_string(k) + " months"}));
    ASSERT_FALSE(MissingLookupIndexes(*DBConnection).empty());
    for (const char* typed : {"2000-03", "nichts"}) {
      SCOPED_TRACE(testing::Message() << records << " AUs, \"" << typed << "\"");
      TAUList list;
      list.Sort(1, true);  // as the window opens it
      list.Search(typed, kEveryAUColumn);
      std::vector<TAURow> rows;
      const int64_t run =
          EngineStepsOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), {}, kEveryAUColumn, rows)); });
      if (std::string(typed) == "nichts") steps.push_back(run);
      std::vector<int> ids;
      for (const TAURow& row : rows) ids.push_back(row.id);
      std::vector<int> expected = PlainAUPages(typed, kEveryAUColumn, 1, true);
      if (expected.size() > 250) expected.resize(250);
      EXPECT_EQ(ids, expected);
    }
  }
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_LT(steps[1], steps[0] * 6) << steps[0] << " steps, then " << steps[1];
}
