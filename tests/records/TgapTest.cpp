/*
 * Stores, loads, changes and soft-deletes records of the GAP table in the database of a temporary
 * program folder. Rows are written through one object or by raw SQL, then checked through another
 * object or by reading a column's value and storage class. Besides the plain round trip, the tests
 * fix how NULL and older texts survive a save, and that a delete only marks the row.
 */
#include "Tgap.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "Exceptions.h"
#include "FormatSettings.h"

namespace {

class TGAPTest : public ::testing::Test {
 protected:
  std::string Column(int32_t id, const std::string& column) {
    TDBRowList rows;
    if (!db.Select("SELECT " + column + " FROM GAP WHERE ID = ?", rows, {id})) return "<none>";
    return rows[0][column];
  }
  // The storage class of a column: "null", "text" …
  std::string Type(int32_t id, const std::string& column) {
    // typeof tells a real NULL from the text 'NULL' and from an empty text, which the value alone
    // might not show.
    TDBRowList rows;
    if (!db.Select("SELECT typeof(" + column + ") AS t FROM GAP WHERE ID = ?", rows, {id})) return "<none>";
    return rows[0]["t"];
  }

  // The comments hold double quotes, an apostrophe and a semicolon, characters that would upset
  // SQL if the texts were joined into it unescaped.
  static TGAP Sample() {
    TGAP gap;
    gap.VehicleID = 12;
    gap.InspectorID = 3;
    gap.GAPDate = EncodeDate(2021, 6, 14);
    gap.GasCheck = 2;
    gap.VisualCheck = 1;
    gap.FunctionalCheck = 0;
    gap.TightnessCheck = 1;
    gap.VisualCheckComment = "Schlauch \"porös\"";
    gap.FunctionalCheckComment = "Ventil's ok";
    gap.TightnessCheckComment = "dicht; geprüft";
    gap.GAPResult = 1;
    gap.PlateAssigned = 1;
    gap.Sign = "M-AB 123";
    gap.Code = 4711;
    gap.PropulsionID = 2;
    gap.MoreChanges = 5;
    gap.LastPrintDate = EncodeDate(2021, 6, 15);
    gap.Deleted = 0;
    gap.VehicleManufacturerText = "Müller Fahrzeugbau";
    gap.VehicleTypeText = "Transporter";
    return gap;
  }

  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDBToolkit db;
};

TEST_F(TGAPTest, RoundTripOfAllColumns) {
  TGAP stored = Sample();
  ASSERT_TRUE(stored.InsertRecord());
  ASSERT_GT(stored.ID, 0);
  EXPECT_EQ(Column(stored.ID, "GAPDate"), "2021-06-14");
  EXPECT_EQ(Column(stored.ID, "LastPrintDate"), "2021-06-15");

  TGAP loaded;
  loaded.ID = stored.ID;
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.VehicleID, 12);
  EXPECT_EQ(loaded.InspectorID, 3);
  EXPECT_EQ(loaded.GAPDate, EncodeDate(2021, 6, 14));
  EXPECT_EQ(loaded.GasCheck, 2);
  EXPECT_EQ(loaded.VisualCheck, 1);
  EXPECT_EQ(loaded.FunctionalCheck, 0);
  EXPECT_EQ(loaded.TightnessCheck, 1);
  EXPECT_EQ(loaded.VisualCheckComment, "Schlauch \"porös\"");
  EXPECT_EQ(loaded.FunctionalCheckComment, "Ventil's ok");
  EXPECT_EQ(loaded.TightnessCheckComment, "dicht; geprüft");
  EXPECT_EQ(loaded.GAPResult, 1);
  EXPECT_EQ(loaded.PlateAssigned, 1);
  EXPECT_EQ(loaded.Sign, "M-AB 123");
  EXPECT_EQ(loaded.Code, 4711);
  EXPECT_EQ(loaded.PropulsionID, 2);
  EXPECT_EQ(loaded.MoreChanges, 5);
  EXPECT_EQ(loaded.LastPrintDate, EncodeDate(2021, 6, 15));
  EXPECT_EQ(loaded.Deleted, 0);
  EXPECT_EQ(loaded.VehicleManufacturerText, "Müller Fahrzeugbau");
  EXPECT_EQ(loaded.VehicleTypeText, "Transporter");

  // The row held 1 and "M-AB 123". Going back to 0 and to an empty text are real changes and must
  // be written, not taken for members never set.
  loaded.GAPResult = 0;
  loaded.Sign = "";
  ASSERT_TRUE(loaded.UpdateRecord());
  EXPECT_EQ(Column(stored.ID, "GAPResult"), "0");
  EXPECT_EQ(Column(stored.ID, "Sign"), "");
}

TEST_F(TGAPTest, NeverPrintedIsStoredAsNullAndAnUnchangedSaveKeepsNullAndOlderTexts) {
  TGAP gap = Sample();
  // A print date of 0 becomes NULL here, unlike the dates of TDevice, which are stored as
  // 1899-12-30.
  gap.LastPrintDate = 0;
  gap.Sign = "";
  ASSERT_TRUE(gap.InsertRecord());
  EXPECT_EQ(Type(gap.ID, "LastPrintDate"), "null");

  // Older files hold the text "NULL"; a row may have no sign at all.
  const struct {
    const char* printDate;  // SQL literal
    const char* sign;
    const char* printType;  // typeof after the save
    const char* signType;
  } cases[] = {{"NULL", "NULL", "null", "null"}, {"'NULL'", "''", "text", "text"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printDate);
    // Raw SQL puts the row into a state that Sample can't produce. It also replaces the sign "E1"
    // left by the pass before.
    ASSERT_TRUE(db.Exec(
        std::string("UPDATE GAP SET LastPrintDate = ") + c.printDate + ", Sign = " + c.sign + " WHERE ID = ?",
        {gap.ID}));
    TGAP loaded;
    loaded.ID = gap.ID;
    // A nonzero start proves that the 0 checked below comes from Load and is not just the default.
    loaded.LastPrintDate = 44000;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.LastPrintDate, 0);
    EXPECT_EQ(loaded.Sign, "");
    loaded.Code = 1;
    ASSERT_TRUE(loaded.UpdateRecord());
    EXPECT_EQ(Column(gap.ID, "Code"), "1");
    // NULL and the text 'NULL' both load as 0, yet saving after a change to Code alone must keep
    // each as it was: null stays null and text stays text. The same holds for a sign that is NULL
    // or empty.
    EXPECT_EQ(Type(gap.ID, "LastPrintDate"), c.printType);
    EXPECT_EQ(Type(gap.ID, "Sign"), c.signType);
    // A sign entered is written.
    loaded.Sign = "E1";
    ASSERT_TRUE(loaded.UpdateRecord());
    EXPECT_EQ(Column(gap.ID, "Sign"), "E1");
  }
}

TEST_F(TGAPTest, DeleteIsSoftAndTouchesOnlyDeleted) {
  TGAP none;
  EXPECT_FALSE(none.DeleteRecord());

  TGAP gap = Sample();
  ASSERT_TRUE(gap.InsertRecord());
  // Only ID is set on this object. If the delete saved all members, the row's VehicleID would turn
  // from 12 into 0 and its sign would be lost.
  TGAP other;
  other.ID = gap.ID;
  ASSERT_TRUE(other.DeleteRecord());
  EXPECT_EQ(other.Deleted, 1);
  EXPECT_EQ(other.VehicleID, 0);  // the object's other members are not written
  EXPECT_EQ(Column(gap.ID, "Deleted"), "1");
  EXPECT_EQ(Column(gap.ID, "VehicleID"), "12");
  EXPECT_EQ(Column(gap.ID, "Sign"), "M-AB 123");

  // A record loaded as deleted stays deleted when saved.
  TGAP loaded;
  loaded.ID = gap.ID;
  ASSERT_TRUE(loaded.Load());
  loaded.Code = 1;
  ASSERT_TRUE(loaded.UpdateRecord());
  EXPECT_EQ(Column(gap.ID, "Deleted"), "1");

  TGAP missing;
  // No row has this ID, so marking and saving both have to report failure.
  missing.ID = gap.ID + 100;
  EXPECT_FALSE(missing.MarkDeleted());
  EXPECT_FALSE(missing.UpdateRecord());
}

TEST_F(TGAPTest, LoadOfAMissingRowLeavesTheMembers) {
  TGAP gap;
  // The table is empty, so the load finds nothing and must not clear what the object already
  // holds.
  gap.ID = 99;
  gap.Sign = "bleibt";
  gap.Code = 7;
  EXPECT_FALSE(gap.Load());
  EXPECT_EQ(gap.Sign, "bleibt");
  EXPECT_EQ(gap.Code, 7);
}

TEST_F(TGAPTest, UnreadableDateIsTheZeroDateButABadIntegerThrows) {
  TGAP gap = Sample();
  ASSERT_TRUE(gap.InsertRecord());
  // A date that can't be read loads as 0 without failing the load, and columns such as Code still
  // arrive.
  ASSERT_TRUE(db.Exec("UPDATE GAP SET GAPDate = 'gestern' WHERE ID = ?", {gap.ID}));
  TGAP loaded;
  loaded.ID = gap.ID;
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.GAPDate, 0);
  EXPECT_EQ(loaded.Code, 4711);

  // A bad integer is not replaced by 0, which could pass for a real value; Load throws instead.
  ASSERT_TRUE(db.Exec("UPDATE GAP SET Code = 'x1' WHERE ID = ?", {gap.ID}));
  TGAP broken;
  broken.ID = gap.ID;
  EXPECT_THROW(broken.Load(), EConvertError);
}

}  // namespace
