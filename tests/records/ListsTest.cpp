// Every list of the windows on its own: pages and sort, the texts of its
// codes, the VINs of a page, and a failed read told from an empty list.
#include "Lists.h"

#include <gtest/gtest.h>

#include "Codetexts.h"
#include "DbTestSupport.h"
#include "Sqlclass.h"
#include "Tvumoindexes.h"
#include "VehicleSeedSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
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

struct TListCase {
  const char* name;
  std::function<void()> seed;
  // The sorted list, nullptr for one in stored order.
  std::function<TPagedListQuery*(TLists&)> sorted;
  std::function<bool(TLists&, TDBRowList&)> load;
  bool paged;
  const char* id;  // the result column of the record ID
};

bool LoadMovements(TLists& l, TDBRowList& rows) {
  rows.clear();
  l.movements.SetKind(TMovementKind::Particle);
  return l.movements.Each(TDBToolkit(), [&rows](const TDBRow& row) {
    AnsiStringHash copy;
    for (size_t i = 0; i < row.Names().size(); ++i) copy[row.Names()[i]] = row.Values()[i];
    rows.push_back(copy);
  }) >= 0;
}

const TListCase kLists[] = {
    {"AUList", AddAUs, [](TLists& l) -> TPagedListQuery* { return &l.au; },
     [](TLists& l, TDBRowList& rows) {
       TDBToolkit db;
       return l.au.Load(db, {}, 0, rows);
     },
     true, "ID"},
    {"GAPList", AddGAPs, [](TLists& l) -> TPagedListQuery* { return &l.gap; },
     [](TLists& l, TDBRowList& rows) {
       TDBToolkit db;
       return l.gap.Load(db, {}, 0, rows);
     },
     true, "ID"},
    {"VehiclePicker", AddCars, [](TLists& l) -> TPagedListQuery* { return &l.picker; },
     [](TLists& l, TDBRowList& rows) {
       TDBToolkit db;
       return l.picker.Load(db, {}, 0, rows);
     },
     true, "V.ID"},
    {"Movements", AddMovements, [](TLists& l) -> TPagedListQuery* { return &l.movements; }, LoadMovements,
     false, "ID"},
    {"ParticleBadges", AddParticleBadges, nullptr,
     [](TLists&, TDBRowList& rows) { return LoadParticleBadgeList(TDBToolkit(), rows); }, false, "ID"},
    {"Persons", AddPersons, nullptr,
     [](TLists&, TDBRowList& rows) { return LoadPersonList(TDBToolkit(), rows); }, false, "ID"},
    {"Devices", AddDevices, nullptr,
     [](TLists&, TDBRowList& rows) { return LoadDeviceList(TDBToolkit(), rows); }, false, "ID"},
};

class Lists : public ::testing::TestWithParam<TListCase> {
 protected:
  Lists() {
    EXPECT_TRUE(TDBToolkit().Exec(
        "INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (1, 'Karl', 'Meier', 0)"));
    GetParam().seed();
  }

  std::vector<int> Ids(const TDBRowList& rows) const {
    std::vector<int> ids;
    for (const AnsiStringHash& row : rows) ids.push_back(std::stoi(row.at(GetParam().id)));
    return ids;
  }

  // Sorted by column 0, the ID, in the direction given.
  void SortById(TPagedListQuery& query, bool descending) {
    query.SortColumn = 0;
    query.SortDescending = descending ? 0 : 1;
    query.ToggleSort();
  }

  TestProgramFolder folder;
  TLists lists;
};

TEST_P(Lists, ShowEveryRecordOnceInTheSortedOrder) {
  TDBRowList rows;
  TPagedListQuery* query = GetParam().sorted ? GetParam().sorted(lists) : nullptr;
  std::vector<int> ascending;
  if (!query) {
    ASSERT_TRUE(GetParam().load(lists, rows));
    ascending = Ids(rows);
    std::sort(ascending.begin(), ascending.end());
  } else {
    query->PageSize = 3;
    SortById(*query, false);
    for (query->FirstPage(); ascending.size() < kRecords + 3u; query->NextPage()) {
      ASSERT_TRUE(GetParam().load(lists, rows));
      for (int id : Ids(rows)) ascending.push_back(id);
      if (!GetParam().paged || query->Page == query->LastPageIndex + 1) break;
    }
    if (GetParam().paged) {
      EXPECT_EQ(query->Total, kRecords);
      EXPECT_EQ(query->LastPageIndex, 2);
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
  EXPECT_EQ(Ids(rows).front(), ascending.back()) << "descending: the highest first";
}

TEST_P(Lists, TellAFailedReadFromAnEmptyList) {
  TDBRowList rows;
  TPagedListQuery* query = GetParam().paged ? GetParam().sorted(lists) : nullptr;
  if (query) {
    query->PageSize = 3;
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
    EXPECT_EQ(query->TypedSearch, "HH");
    EXPECT_EQ(query->SearchText, "HH");
    EXPECT_EQ(query->Page, 2);
  }
  ASSERT_TRUE(GetParam().load(lists, rows));
  EXPECT_FALSE(rows.empty());
}

TEST_P(Lists, ShowTheirCodesAsTexts) {
  TDBRowList rows;
  if (TPagedListQuery* query = GetParam().sorted ? GetParam().sorted(lists) : nullptr)
    SortById(*query, false);
  ASSERT_TRUE(GetParam().load(lists, rows));
  ASSERT_GE(rows.size(), 2u);
  const std::string name = GetParam().name;
  const AnsiStringHash& first = rows[0];
  const AnsiStringHash& second = rows[1];
  if (name == "AUList") {
    EXPECT_EQ(first.at("PlateAssigned"), "zugeteilt");
    EXPECT_EQ(second.at("PlateAssigned"), "durch StVa");
    EXPECT_EQ(first.at("vin"), "VIN1A");
    EXPECT_EQ(second.at("vin"), "VIN2A +1") << "the first VIN and how many more";
    EXPECT_EQ(first.at("Pruefername"), "Karl Meier");
  } else if (name == "GAPList") {
    EXPECT_EQ(first.at("GASMode"), "CNG");
    EXPECT_EQ(second.at("GASMode"), "LPG");
    EXPECT_EQ(first.at("PlateAssigned"), "zugeteilt");
    EXPECT_EQ(second.at("VIN"), "VIN2A") << "the first VIN alone";
  } else if (name == "VehiclePicker") {
    EXPECT_EQ(rows.size(), size_t(kRecords));
    EXPECT_EQ(second.at("V.VIN"), "VIN2A +2");
    EXPECT_EQ(second.at("V.LicensePlate"), "HH-N 2");
  } else if (name == "Movements") {
    EXPECT_EQ(first.at("Color"), "");  // no badge detail row
  } else if (name == "ParticleBadges") {
    EXPECT_EQ(first.at("Color"), "Gelb");
    EXPECT_EQ(first.at("KBA1"), "Ausland");
    EXPECT_EQ(second.at("Color"), "Grün");
  } else if (name == "Persons") {
    EXPECT_EQ(rows.size(), size_t(kRecords)) << "the deleted one left out";
  } else if (name == "Devices") {
    EXPECT_EQ(first.at("LastService"), "") << "never set";
    EXPECT_EQ(first.at("NextService"), "01.01.2020");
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
       TAUList::CodeWords(),
       {{7, PlateAssignedText, "zugeteilt", "1"},
        {7, PlateAssignedText, "nicht zugeteilt", "0"},
        {7, PlateAssignedText, "durch StVa", "2"}}},
      {"GAP/GSP",
       TGAPList::CodeWords(),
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
    list.SortColumn = 1;
    list.ToggleSort();  // by date, descending
  }
  std::vector<int> Ids(const TAUListFilter& filter, int32_t fields) {
    TDBToolkit db;
    TDBRowList rows;
    EXPECT_TRUE(list.Load(db, filter, fields, rows));
    std::vector<int> ids;
    for (const AnsiStringHash& row : rows) ids.push_back(std::stoi(row.at("ID")));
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
    list.Search(c.typed, c.fields, TAUList::CodeWords());
    const std::string ids = list.Statements({}, c.fields).ids;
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
  const TPageStatements statements = list.Statements(filter, 0);
  EXPECT_EQ(statements.ids.find("strftime"), std::string::npos);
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
  list.PageSize = 1000;
  const std::vector<int> all = Ids({}, 0);
  ASSERT_EQ(all.size(), size_t(kRecords) + 2);
  EXPECT_EQ(list.Total, kRecords + 2);
  list.PageSize = 2;
  std::vector<int> paged;
  for (list.FirstPage(); paged.size() <= all.size(); list.NextPage()) {
    for (int id : Ids({}, 0)) paged.push_back(id);
    EXPECT_EQ(list.Total, kRecords + 2);
    if (list.Page == list.LastPageIndex + 1) break;
  }
  EXPECT_EQ(paged, all);
}

}  // namespace
