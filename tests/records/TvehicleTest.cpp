/*
 * Exercises the vehicle record together with its VIN list and its extended data, which live in
 * tables of their own but are saved and loaded with the vehicle. Most tests start from the same
 * sample vehicle, change what matters, and check through a fresh object or raw SQL. Triggers
 * refuse single inserts to show that a failed save changes nothing. The last tests cover the
 * search for an already stored duplicate, first its matching rules and then the query plan SQLite
 * chooses for it.
 */
#include "Tvehicle.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Sqlclass.h"
#include "Tvumoindexes.h"

namespace {

// The toolkit is declared last, so it is constructed after the folder and the date format and
// destroyed before them.
class TVehicleTest : public ::testing::Test {
 protected:
  // A fully filled vehicle that is not yet stored. Several tests repeat its values as literals,
  // such as the plate "B-AB 123", and the duplicate tests count on two samples matching each
  // other, so a change here reaches far.
  static TVehicle Sample() {
    TVehicle v;
    v.LicensePlate = "B-AB 123";
    v.VINs.Add({"WVWZZZ1JZXW000001", 1});
    v.KBA2 = "0603";
    v.KBA3 = "123";
    v.InitialRegistration = EncodeDate(2015, 6, 1);
    v.VehicleGroupID = 2;
    v.EmissionCode = "0456";
    v.HasNoEmissionCode = false;
    v.HasNoRegistration = false;
    return v;
  }
  // Expects a query with one column and at least one row. A failed query answers -1, which differs
  // from any real count.
  int Count(const std::string& sql) {
    TDBRowList rows;
    if (!db.Select(sql, rows)) return -1;
    return std::stoi(rows[0].begin()->second);
  }
  // Refuses the VIN text "BAD" as the engine would refuse a broken write.
  void RefuseBadVins() {
    // A failed assertion leaves only this helper, not the test that called it. Other VINs still go
    // through, so a save can fail after its first VIN was written.
    ASSERT_TRUE(
        db.Exec("CREATE TRIGGER refuse_vin BEFORE INSERT ON VINs WHEN NEW.vin = 'BAD' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }

  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDBToolkit db;
};

TEST(VINListTest, AtAddEraseAndCompare) {
  VINList list;
  EXPECT_EQ(list.Count(), 0u);
  // Index 0 of an empty list is a special case: it yields a blank entry of type 0, so callers can
  // ask for the first VIN without checking Count. Index 1 throws as usual.
  EXPECT_EQ(list.At(0).vin, "");
  EXPECT_EQ(list.At(0).type, 0);
  EXPECT_THROW(list.At(1), ERangeError);
  EXPECT_THROW(list.At(1), std::exception);

  list.At(0).vin = "scribbled";  // the empty entry cannot be spoilt
  // std::as_const selects the const overload, so both forms of At are checked for the earlier
  // write.
  EXPECT_EQ(std::as_const(list).At(0).vin, "");
  EXPECT_EQ(list.At(0).vin, "");

  list.Add({"A", 1});
  list.Add({"B", 2});
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.At(1).vin, "B");
  // Once the list has entries the usual bound applies: with two of them, index 2 is out of range.
  EXPECT_THROW(list.At(2), ERangeError);

  VINList copy;
  copy = list;
  EXPECT_TRUE(copy == list);
  // The type takes part in the comparison, and the change does not reach the original, so an
  // assigned list has entries of its own.
  copy.At(1).type = 1;
  EXPECT_FALSE(copy == list);
  copy.Erase(0);
  EXPECT_EQ(copy.Count(), 1u);
  // Erasing the first entry moves "B" down to index 0.
  EXPECT_EQ(copy.At(0).vin, "B");
  EXPECT_THROW(copy.Erase(1), ERangeError);
}

TEST(VINListTest, TypeTexts) {
  EXPECT_EQ(VINTypeText(0), "Nicht bekannt");
  EXPECT_EQ(VINTypeText(1), "Handeingabe");
  EXPECT_EQ(VINTypeText(2), "OBD");
  // Numbers outside 0 to 2 give an empty text and do not throw.
  EXPECT_EQ(VINTypeText(3), "");
  EXPECT_EQ(VINTypeText(-1), "");
}

TEST_F(TVehicleTest, FreshVehicleStoresDefaults) {
  TVehicle v;
  ASSERT_TRUE(v.InsertRecord());
  ASSERT_GT(v.ID, 0);
  TDBRowList rows;
  ASSERT_TRUE(db.Select("SELECT * FROM Vehicle WHERE ID = ?", rows, {v.ID}));
  EXPECT_EQ(rows[0]["LicensePlate"], "");
  EXPECT_EQ(rows[0]["KBA2"], "");
  // No date is stored as an empty text, not as the zero date.
  EXPECT_EQ(rows[0]["InitialRegistration"], "");
  EXPECT_EQ(rows[0]["VehicleGroupID"], "0");
  EXPECT_EQ(rows[0]["HasNoEmissionCode"], "1");
  EXPECT_EQ(rows[0]["HasNoRegistration"], "1");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VINs"), 0);
  // A vehicle without extended data gets no row in that table, so the absence of a row is a normal
  // state when loading.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VehicleExtInfo"), 0);

  TVehicle loaded;
  loaded.ID = v.ID;
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.InitialRegistration, 0);
  // A new vehicle starts with both "has no" flags set, which is why the sample clears them.
  EXPECT_TRUE(loaded.HasNoEmissionCode);
}

// Every stored form of "no date" reads as no date; a time of day does not
// make a date.
TEST_F(TVehicleTest, FirstRegistrationStoredAndRead) {
  struct Case {
    const char* name;
    TDateTime member;
    const char* stored;
  };
  // A TDateTime counts days, with the time as the fraction. 0.5 is noon on day zero and has no day
  // part, so it is stored like no date; the 0.25 of the last case, 06:00, is cut off.
  const Case written[] = {{"no date", 0, ""},
                          {"time of day only", 0.5, ""},
                          {"a day", EncodeDate(2015, 6, 1) + 0.25, "2015-06-01"}};
  for (const Case& c : written) {
    TVehicle v = Sample();
    v.InitialRegistration = c.member;
    ASSERT_TRUE(v.InsertRecord()) << c.name;
    TDBRowList rows;
    ASSERT_TRUE(db.Select("SELECT InitialRegistration FROM Vehicle WHERE ID = ?", rows, {v.ID}));
    EXPECT_EQ(rows[0]["InitialRegistration"], c.stored) << c.name;
  }

  struct Stored {
    const char* name;
    TSQLParam value;
    TDateTime loaded;
  };
  // These forms may already stand in a database. The zero date is the text for TDateTime 0 and
  // must not appear as a registration in 1899.
  const Stored read[] = {{"empty text", "", 0},
                         {"zero date", "1899-12-30", 0},
                         {"NULL", TSQLParam(), 0},
                         {"a day", "2015-06-01", EncodeDate(2015, 6, 1)}};
  for (const Stored& c : read) {
    TVehicle v = Sample();
    ASSERT_TRUE(v.InsertRecord()) << c.name;
    // Written past the record class, because a save would normalize the value first.
    ASSERT_TRUE(db.Exec("UPDATE Vehicle SET InitialRegistration = ? WHERE ID = ?", {c.value, v.ID}));
    TVehicle loaded;
    loaded.ID = v.ID;
    ASSERT_TRUE(loaded.Load()) << c.name;
    EXPECT_EQ(loaded.InitialRegistration, c.loaded) << c.name;
  }
}

TEST_F(TVehicleTest, RoundTripWithVinsAndExtInfo) {
  TVehicle v = Sample();
  v.VINs = VINList();
  // The VINs are in descending and then mixed order and use all three types, so a load that sorted
  // them or lost the type would fail the comparison.
  v.VINs.Add({"ZZZ00000000000003", 2});
  v.VINs.Add({"AAA00000000000001", 1});
  v.VINs.Add({"MMM00000000000002", 0});
  v.ExtInfo.KBA1 = "1234ABCD";
  v.ExtInfo.GASMode = 1;
  v.ExtInfo.VehicleManufacturerID = 5;
  v.ExtInfo.VehicleTypeID = 6;
  ASSERT_TRUE(v.InsertRecord());

  TVehicle loaded;
  loaded.ID = v.ID;
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.LicensePlate, v.LicensePlate);
  EXPECT_EQ(loaded.KBA2, "0603");
  EXPECT_EQ(loaded.KBA3, "123");
  EXPECT_EQ(loaded.InitialRegistration, EncodeDate(2015, 6, 1));
  EXPECT_EQ(loaded.VehicleGroupID, 2);
  EXPECT_EQ(loaded.EmissionCode, "0456");
  EXPECT_FALSE(loaded.HasNoEmissionCode);
  EXPECT_FALSE(loaded.HasNoRegistration);
  EXPECT_TRUE(loaded.VINs == v.VINs);  // stored order, not alphabetical
  // The owner's ID was not set by the test; saving and loading fill it in.
  EXPECT_EQ(loaded.ExtInfo.VehicleID, v.ID);
  EXPECT_EQ(loaded.ExtInfo.KBA1, "1234ABCD");
  EXPECT_EQ(loaded.ExtInfo.GASMode, 1);
  EXPECT_EQ(loaded.ExtInfo.VehicleManufacturerID, 5);
  EXPECT_EQ(loaded.ExtInfo.VehicleTypeID, 6);
  // Fetches the VINs by vehicle ID alone, without a vehicle object, and in the same order as Load.
  EXPECT_TRUE(TVehicle::LoadVINs(v.ID, db) == v.VINs);

  loaded.LicensePlate = "M-XY 9";
  // An update replaces the stored VINs by the list in memory, so an empty list deletes them.
  loaded.VINs = VINList();
  ASSERT_TRUE(loaded.UpdateRecord());
  TVehicle again;
  again.ID = v.ID;
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.LicensePlate, "M-XY 9");
  EXPECT_EQ(again.VINs.Count(), 0u);
  // The extended data was loaded along with the vehicle, so saving the other changes does not lose
  // it.
  EXPECT_EQ(again.ExtInfo.KBA1, "1234ABCD");
}

TEST_F(TVehicleTest, ExtInfoZeroKeepsTheStoredRowEmptyWritesOne) {
  TVehicle v = Sample();
  v.ExtInfo.KBA1 = "4711";
  ASSERT_TRUE(v.InsertRecord());
  // "0" means that there is nothing to store, and the update leaves the existing row alone.
  v.ExtInfo.KBA1 = "0";
  ASSERT_TRUE(v.UpdateRecord());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VehicleExtInfo WHERE KBA1 = '4711'"), 1);
  // An empty text is a value, unlike "0", and is written.
  v.ExtInfo.KBA1 = "";
  ASSERT_TRUE(v.UpdateRecord());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VehicleExtInfo WHERE KBA1 = ''"), 1);
}

TEST_F(TVehicleTest, LoadWithoutRowOrExtInfo) {
  TVehicle withInfo = Sample();
  withInfo.ExtInfo.KBA1 = "12345678";
  withInfo.ExtInfo.GASMode = 1;
  ASSERT_TRUE(withInfo.InsertRecord());
  TVehicle plain = Sample();
  plain.LicensePlate = "K-Z 1";
  ASSERT_TRUE(plain.InsertRecord());

  TVehicle r;
  r.ID = withInfo.ID;
  ASSERT_TRUE(r.Load());
  // The object is reused on purpose. The second vehicle has no extended row, and the values of the
  // first must not linger: they return to the defaults "0" and 0.
  r.ID = plain.ID;
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.ExtInfo.KBA1, "0");
  EXPECT_EQ(r.ExtInfo.GASMode, 0);
  EXPECT_EQ(r.ExtInfo.VehicleID, 0);

  r.ID = 4711;
  EXPECT_FALSE(r.Load());
  // A load that finds no row leaves the fields as the previous load set them.
  EXPECT_EQ(r.LicensePlate, "K-Z 1");
}

// The group is read strictly, a text that is no number (an empty one too)
// failing the load; a NULL group, as an older file may hold it, reads as
// none, as a new vehicle has.
TEST_F(TVehicleTest, LoadReadsTheGroupStrictlyButANullGroupAsNone) {
  struct Case {
    const char* stored;  // SQL
    bool throws;
    int32_t group;
  };
  // The texts are pasted into the statement as SQL, which allows a bare NULL next to quoted
  // strings. A text that is a number, '3', is accepted.
  const Case cases[] = {{"'zwei'", true, 0}, {"''", true, 0}, {"NULL", false, 0}, {"'3'", false, 3}};
  TVehicle v = Sample();
  ASSERT_TRUE(v.InsertRecord());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(
        db.Exec(std::string("UPDATE Vehicle SET VehicleGroupID = ") + c.stored + " WHERE ID = ?", {v.ID}));
    TVehicle r;
    // A marker: for the NULL case the load has to set 0 actively and not just skip the field.
    r.VehicleGroupID = 5;
    r.ID = v.ID;
    if (c.throws) {
      EXPECT_THROW((void)r.Load(), EConvertError);
      continue;
    }
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(r.VehicleGroupID, c.group);
    EXPECT_EQ(r.LicensePlate, "B-AB 123");
    EXPECT_EQ(r.VINs.At(0).vin, "WVWZZZ1JZXW000001");
  }
}

// A vehicle loaded with a NULL group keeps it through a save that leaves
// the group none (nothing was chosen); a save with a group stores that one,
// and from then on the group is what was saved.
TEST_F(TVehicleTest, ANullGroupStaysUntilAGroupIsSaved) {
  TVehicle v = Sample();
  ASSERT_TRUE(v.InsertRecord());
  ASSERT_TRUE(db.Exec("UPDATE Vehicle SET VehicleGroupID = NULL WHERE ID = ?", {v.ID}));
  // The column reads as empty text when it is NULL, so typeof is needed to tell NULL from other
  // content. The result is the kind, a blank and the value: "null " or "integer 3".
  const auto stored = [&] {
    TDBRowList rows;
    if (!db.Select("SELECT typeof(VehicleGroupID) AS kind, VehicleGroupID AS g FROM Vehicle WHERE ID = ?",
                   rows, {v.ID}))
      return std::string("<failed>");
    return rows[0]["kind"] + " " + rows[0]["g"];
  };
  TVehicle r;
  r.ID = v.ID;
  ASSERT_TRUE(r.Load());
  // Another field is changed, so the update has something to write while the group stays at none.
  r.KBA3 = "456";
  ASSERT_TRUE(r.UpdateRecord());
  EXPECT_EQ(stored(), "null ");
  // The knowledge that the stored group was NULL travels with a copy; otherwise saving the copy
  // would write 0.
  TVehicle copy = r;
  copy.LicensePlate = "B-AB 124";
  ASSERT_TRUE(copy.UpdateRecord());
  EXPECT_EQ(stored(), "null ");
  r.VehicleGroupID = 3;
  ASSERT_TRUE(r.UpdateRecord());
  EXPECT_EQ(stored(), "integer 3");
  // After the save with group 3 the earlier NULL is forgotten, so none is now written as the
  // number 0.
  r.VehicleGroupID = 0;
  ASSERT_TRUE(r.UpdateRecord());
  EXPECT_EQ(stored(), "integer 0");
  // Loaded anew with a group, the record forgets the NULL of before.
  ASSERT_TRUE(db.Exec("UPDATE Vehicle SET VehicleGroupID = NULL WHERE ID = ?", {v.ID}));
  TVehicle other = Sample();
  ASSERT_TRUE(other.InsertRecord());
  // The same object first loads a vehicle with a NULL group and then one with group 2. Only the
  // latest load may decide how 0 is written, so the other vehicle must receive 0 and not NULL.
  ASSERT_TRUE(r.Load());
  r.ID = other.ID;
  ASSERT_TRUE(r.Load());
  r.VehicleGroupID = 0;
  ASSERT_TRUE(r.UpdateRecord());
  TDBRowList rows;
  ASSERT_TRUE(db.Select("SELECT VehicleGroupID FROM Vehicle WHERE ID = ?", rows, {other.ID}));
  EXPECT_EQ(rows[0]["VehicleGroupID"], "0");
}

TEST_F(TVehicleTest, CopiesCarryEverything) {
  TVehicle v = Sample();
  // Nothing is stored in this test; the ID is arbitrary and only has to arrive in the copy.
  v.ID = 7;
  v.ExtInfo.KBA1 = "ABCD";
  TVehicle copy(v);
  EXPECT_EQ(copy.ID, 7);
  EXPECT_EQ(copy.GetTableName(), "Vehicle");
  EXPECT_TRUE(copy.VINs == v.VINs);
  EXPECT_EQ(copy.ExtInfo.KBA1, "ABCD");
  TVehicle assigned;
  assigned = v;
  EXPECT_EQ(assigned.LicensePlate, v.LicensePlate);
  EXPECT_EQ(assigned.ExtInfo.KBA1, "ABCD");
}

TEST_F(TVehicleTest, FailedVinWriteKeepsTheOldVinsAndIsReported) {
  TVehicle v = Sample();
  ASSERT_TRUE(v.InsertRecord());
  RefuseBadVins();

  TVehicle changed = v;
  changed.LicensePlate = "NEU 1";
  // The list now holds the good VIN followed by the refused one, so the failure comes after the
  // vehicle row and one VIN were handled. The old plate must return as well as the old VINs.
  changed.VINs.Add({"BAD", 1});
  EXPECT_FALSE(changed.UpdateRecord());
  EXPECT_FALSE(DBInTransaction());

  TVehicle stored;
  stored.ID = v.ID;
  ASSERT_TRUE(stored.Load());
  EXPECT_EQ(stored.LicensePlate, "B-AB 123");
  EXPECT_TRUE(stored.VINs == v.VINs);

  TVehicle fresh = Sample();
  fresh.VINs.Add({"BAD", 1});
  EXPECT_FALSE(fresh.InsertRecord());
  // The insert was undone, so the object must not keep the ID of a row that does not exist. The
  // count of 1 is the vehicle stored at the start.
  EXPECT_EQ(fresh.ID, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), 1);
}

TEST_F(TVehicleTest, FailedVehicleInsertWritesNothingElse) {
  TVehicle v = Sample();
  v.ExtInfo.KBA1 = "1234";
  ASSERT_TRUE(
      db.Exec("CREATE TRIGGER refuse_vehicle BEFORE INSERT ON Vehicle "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The vehicle row comes before its dependent rows, which need its ID. Once it is refused,
  // neither VINs nor extended data may be left without an owner.
  EXPECT_FALSE(v.InsertRecord());
  EXPECT_EQ(v.ID, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VINs"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VehicleExtInfo"), 0);
}

TEST_F(TVehicleTest, FailedExtInfoInsertKeepsTheOldRow) {
  TVehicle v = Sample();
  v.ExtInfo.KBA1 = "ALT";
  ASSERT_TRUE(v.InsertRecord());
  ASSERT_TRUE(
      db.Exec("CREATE TRIGGER refuse_ext BEFORE INSERT ON VehicleExtInfo "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The new value reaches the table through an INSERT, which the trigger refuses. The whole update
  // has to be undone for the old row to remain.
  v.ExtInfo.KBA1 = "NEU";
  EXPECT_FALSE(v.UpdateRecord());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VehicleExtInfo WHERE KBA1 = 'ALT'"), 1);
}

TEST_F(TVehicleTest, SaveInsideAnOpenTransactionLeavesItToTheCaller) {
  ASSERT_TRUE(db.BeginTransaction());
  TVehicle v = Sample();
  ASSERT_TRUE(v.InsertRecord());
  // The save worked inside the caller's transaction and left it open, so the rollback removes the
  // vehicle again.
  EXPECT_TRUE(DBInTransaction());
  ASSERT_TRUE(db.Rollback());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), 0);
}

TEST_F(TVehicleTest, FindDuplicate) {
  TVehicle stored = Sample();
  stored.VINs.Add({"SECONDVIN00000002", 2});
  ASSERT_TRUE(stored.InsertRecord());
  TVehicle noVins = Sample();
  noVins.LicensePlate = "OHNE VIN";
  noVins.VINs = VINList();
  ASSERT_TRUE(noVins.InsertRecord());

  TVehicle same = Sample();
  // Registration date, emission flag and extended data are not compared, so a vehicle that differs
  // only in these still counts as the same one.
  same.InitialRegistration = EncodeDate(2001, 1, 1);
  same.HasNoEmissionCode = true;
  same.ExtInfo.KBA1 = "9999";
  EXPECT_EQ(same.FindDuplicate(), stored.ID);

  TVehicle withoutCode = Sample();  // a result file that names no emission code
  withoutCode.EmissionCode = "";
  EXPECT_EQ(withoutCode.FindDuplicate(), stored.ID);

  TVehicle bySecond = Sample();
  bySecond.VINs = VINList();
  // One shared VIN is enough, in any position, and its type is ignored: it is stored as type 2 and
  // searched as type 1.
  bySecond.VINs.Add({"SECONDVIN00000002", 1});
  EXPECT_EQ(bySecond.FindDuplicate(), stored.ID);

  struct Case {
    const char* name;
    void (*apply)(TVehicle&);
  };
  // Each case alters one property of a vehicle that would otherwise match. Plates are compared
  // exactly, including case and trailing blanks, and quotes in a plate are plain text.
  const Case misses[] = {
      {"plate case", [](TVehicle& v) { v.LicensePlate = "b-ab 123"; }},
      {"plate blank", [](TVehicle& v) { v.LicensePlate += " "; }},
      {"kba2", [](TVehicle& v) { v.KBA2 = "0604"; }},
      {"kba3", [](TVehicle& v) { v.KBA3 = "124"; }},
      {"group", [](TVehicle& v) { v.VehicleGroupID = 3; }},
      {"emission code", [](TVehicle& v) { v.EmissionCode = "0457"; }},
      {"no vins", [](TVehicle& v) { v.VINs = VINList(); }},
      {"quote in plate", [](TVehicle& v) { v.LicensePlate = "B-AB\" OR \"1\"=\"1"; }},
  };
  for (const auto& c : misses) {
    TVehicle v = Sample();
    c.apply(v);
    EXPECT_EQ(v.FindDuplicate(), 0) << c.name;
  }

  TVehicle noVinsProbe = Sample();
  noVinsProbe.LicensePlate = "OHNE VIN";
  noVinsProbe.VINs = VINList();
  // A vehicle without VINs has no duplicate, even if a stored one without VINs has the same plate
  // and keys.
  EXPECT_EQ(noVinsProbe.FindDuplicate(), 0);

  TVehicle second = Sample();
  ASSERT_TRUE(second.InsertRecord());
  EXPECT_EQ(Sample().FindDuplicate(), stored.ID);  // the lowest of several
}

// The lowest of the matches, an empty emission code matching every code.
TEST_F(TVehicleTest, FindDuplicateAnswersTheLowestMatch) {
  // Stored first, so it has the lowest ID but a different emission code. The searches below must
  // therefore weigh the code before the ID.
  TVehicle other = Sample();
  other.EmissionCode = "0999";
  ASSERT_TRUE(other.InsertRecord());
  TVehicle stored = Sample();
  ASSERT_TRUE(stored.InsertRecord());
  TVehicle later = Sample();
  ASSERT_TRUE(later.InsertRecord());
  const struct {
    const char* code;
    int32_t found;
  } cases[] = {{"0456", stored.ID}, {"0999", other.ID}, {"", other.ID}, {"0457", 0}};
  // "0456" passes over the first vehicle and takes the second, not the later third. The empty code
  // admits all three and answers the first. "0457" fits none and gives 0.
  for (const auto& c : cases) {
    TVehicle probe = Sample();
    probe.EmissionCode = c.code;
    EXPECT_EQ(probe.FindDuplicate(), c.found) << c.code;
  }
}

// However many vehicles are stored and whatever the database knows of them,
// the search finds its candidates through the plate or the VIN, never
// through the keys or the group, which many vehicles share.
TEST_F(TVehicleTest, FindDuplicateSearchesThroughThePlateOrTheVIN) {
  // The plans checked below name these indexes, so they must exist before the query is explained.
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  // A null pointer selects the prepared statistics, an empty text leaves the table empty, and any
  // other text is inserted as rows.
  const struct {
    const char* name;
    const char* stats;  // sqlite_stat1's rows
  } cases[] = {
      {"none", ""},
      {"a large workshop's", nullptr},
      {"the group as selective as the plate",
       "('Vehicle', 'vumo_idx_Vehicle_VehicleGroupID', '1000000 1'), "
       "('Vehicle', 'vumo_idx_Vehicle_LicensePlate', '1000000 1'), ('VINs', 'vumo_idx_VINs_vin', '1000000 "
       "1')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.stats) {
      ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
    } else {
      // SQLite creates sqlite_stat1 on the first ANALYZE, so this has to run before the table can
      // be emptied and filled by hand.
      ASSERT_TRUE(db.Exec("ANALYZE sqlite_schema; DELETE FROM sqlite_stat1"));
      if (*c.stats) {
        ASSERT_TRUE(db.Exec(std::string("INSERT INTO sqlite_stat1 VALUES ") + c.stats));
      }
      // SQLite keeps statistics in memory. Running ANALYZE on the schema table makes it read the
      // edited rows again; without this the planner would still use the old ones.
      ASSERT_TRUE(db.Exec("ANALYZE sqlite_schema"));
    }
    // EXPLAIN QUERY PLAN describes the search without running it, so the seven parameters can stay
    // at their defaults.
    const int32_t rows = DBConnection->ExecBound(
        std::string("EXPLAIN QUERY PLAN ") + TVehicle::DuplicateSearchSql, TSQLParams(7));
    ASSERT_GT(rows, 0);
    for (int32_t row = 0; row < rows; ++row) {
      std::string line;
      // Column 3 of the plan output is the readable detail text.
      DBConnection->GetValue(3, row, line);
      // The first step decides how many vehicles are looked at, so it has to start from the plate
      // or from the VIN. The later steps may use other indexes.
      if (row == 0) {
        EXPECT_TRUE(line.ends_with("USING INDEX vumo_idx_Vehicle_LicensePlate (LicensePlate=?)") ||
                    line.ends_with("USING INDEX vumo_idx_VINs_vin (vin=?)"))
            << line;
      }
      // SCAN is SQLite's word for walking through a whole table or index, which would slow down as
      // the data grows.
      EXPECT_FALSE(line.starts_with("SCAN")) << line;
      EXPECT_EQ(line.find("KBA"), std::string::npos) << line;
      // The key and group conditions still filter the candidates, but they must not appear as the
      // way in which rows are found.
      EXPECT_EQ(line.find("VehicleGroupID"), std::string::npos) << line;
    }
  }
}

}  // namespace
