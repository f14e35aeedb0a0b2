/*
 * Stores, loads, changes and deletes device records in the database of a temporary program folder.
 * The tests write through one object and check through a second one or by reading the Devices
 * table directly, so an error in saving is not hidden by the object's own members. They also fix
 * what happens to the object on failure: a failed load or delete leaves its members alone, while a
 * successful delete resets them.
 */
#include "Tdevice.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "Exceptions.h"
#include "FormatSettings.h"

namespace {

class TDeviceTest : public ::testing::Test {
 protected:
  std::string Column(int32_t id, const std::string& column) {
    TDBRowList rows;
    if (!db.Select("SELECT " + column + " FROM Devices WHERE ID = ?", rows, {id})) return "<none>";
    return rows[0][column];
  }
  // COUNT returns one row even for an empty table, so rows[0] is there to read.
  int Rows() {
    TDBRowList rows;
    db.Select("SELECT COUNT(*) AS n FROM Devices", rows);
    return std::stoi(rows[0]["n"]);
  }

  // Both intervals and all four dates differ, so mixing up a service column with a calibration
  // column would show in the round trip. The record has no row until it is inserted.
  static TDevice Sample() {
    TDevice d;
    d.DevName = "Abgastester";
    d.Manufacturer = "Prüftechnik GmbH";
    d.Description = "AU-Gerät \"Otto\"";
    d.InternalName = "G-07";
    d.IntervalService = 12;
    d.LastService = EncodeDate(2023, 1, 10);
    d.NextService = EncodeDate(2024, 1, 10);
    d.LastCalibrate = EncodeDate(2023, 2, 1);
    d.NextCalibrate = EncodeDate(2023, 8, 1);
    d.IntervalCalibrate = 6;
    return d;
  }

  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDBToolkit db;
};

TEST_F(TDeviceTest, RoundTripOfAllColumns) {
  TDevice stored = Sample();
  ASSERT_TRUE(stored.InsertRecord());
  EXPECT_EQ(Column(stored.ID, "NextCalibrate"), "2023-08-01");

  TDevice loaded;
  loaded.ID = stored.ID;
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.DevName, "Abgastester");
  EXPECT_EQ(loaded.Manufacturer, "Prüftechnik GmbH");
  EXPECT_EQ(loaded.Description, "AU-Gerät \"Otto\"");
  EXPECT_EQ(loaded.InternalName, "G-07");
  EXPECT_EQ(loaded.IntervalService, 12);
  EXPECT_EQ(loaded.LastService, EncodeDate(2023, 1, 10));
  EXPECT_EQ(loaded.NextService, EncodeDate(2024, 1, 10));
  EXPECT_EQ(loaded.LastCalibrate, EncodeDate(2023, 2, 1));
  EXPECT_EQ(loaded.NextCalibrate, EncodeDate(2023, 8, 1));
  EXPECT_EQ(loaded.IntervalCalibrate, 6);

  loaded.InternalName = "";
  loaded.IntervalService = 24;
  ASSERT_TRUE(loaded.UpdateRecord());
  EXPECT_EQ(Column(stored.ID, "InternalName"), "");
  EXPECT_EQ(Column(stored.ID, "IntervalService"), "24");
}

TEST_F(TDeviceTest, NeverSetDateIsStoredAsTheZeroDate) {
  TDevice d = Sample();
  d.LastCalibrate = 0;
  ASSERT_TRUE(d.InsertRecord());
  EXPECT_EQ(Column(d.ID, "LastCalibrate"), "1899-12-30");
  TDevice loaded;
  loaded.ID = d.ID;
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.LastCalibrate, 0);
}

TEST_F(TDeviceTest, DeleteRemovesTheRowAndResetsTheObject) {
  TDevice none;
  EXPECT_FALSE(none.DeleteRecord());

  TDevice d = Sample();
  ASSERT_TRUE(d.InsertRecord());
  // A successful delete sets the object's ID to 0, so the key is kept for looking up the row
  // afterwards.
  const int32_t id = d.ID;
  ASSERT_TRUE(d.DeleteRecord());
  EXPECT_EQ(Column(id, "ID"), "<none>");
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(d.ID, 0);
  EXPECT_EQ(d.DevName, "");
  EXPECT_EQ(d.Manufacturer, "");
  EXPECT_EQ(d.Description, "");
  EXPECT_EQ(d.InternalName, "");
  EXPECT_EQ(d.IntervalService, 0);
  EXPECT_EQ(d.IntervalCalibrate, 0);
  EXPECT_EQ(d.LastService, 0);
  EXPECT_EQ(d.NextService, 0);
  EXPECT_EQ(d.LastCalibrate, 0);
  EXPECT_EQ(d.NextCalibrate, 0);
  EXPECT_TRUE(d.GetFields().empty());

  // The object is as new: inserting it stores an empty device.
  ASSERT_TRUE(d.InsertRecord());
  EXPECT_EQ(Column(d.ID, "DevName"), "");
  EXPECT_EQ(Column(d.ID, "NextService"), "1899-12-30");
}

TEST_F(TDeviceTest, FailedDeleteLeavesTheObject) {
  TDevice d = Sample();
  // The table is empty, so there is no row 42 to delete or update.
  d.ID = 42;
  EXPECT_FALSE(d.DeleteRecord());
  EXPECT_EQ(d.ID, 42);
  EXPECT_EQ(d.DevName, "Abgastester");
  EXPECT_FALSE(d.UpdateRecord());
}

TEST_F(TDeviceTest, LoadLeniencyAndStrictness) {
  TDevice d = Sample();
  ASSERT_TRUE(d.InsertRecord());
  // SQLite accepts any text in a date column. One that can't be read loads as 0, and the other
  // columns are still filled.
  ASSERT_TRUE(db.Exec("UPDATE Devices SET NextService = 'bald' WHERE ID = ?", {d.ID}));
  TDevice loaded;
  loaded.ID = d.ID;
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.NextService, 0);
  EXPECT_EQ(loaded.LastService, EncodeDate(2023, 1, 10));
  EXPECT_EQ(loaded.DevName, "Abgastester");

  TDevice missing;
  missing.ID = d.ID + 1;
  missing.DevName = "bleibt";
  EXPECT_FALSE(missing.Load());
  EXPECT_EQ(missing.DevName, "bleibt");

  // Integers are treated more strictly than dates: a NULL makes Load throw, so a caller has to
  // expect an exception as well as a false return.
  ASSERT_TRUE(db.Exec("UPDATE Devices SET IntervalCalibrate = NULL WHERE ID = ?", {d.ID}));
  EXPECT_THROW(loaded.Load(), EConvertError);
}

}  // namespace
