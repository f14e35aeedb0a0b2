/*
 * Checks that TGAPToolkit keeps an inspection in GAP and its seal booking in BadgesInventory and
 * GAPBadge in step. The fixture stores an inspector and a vehicle, Bundle builds an inspection on
 * them, and the tests insert, edit, delete or load it and read the tables back with plain SQL.
 * PlateAssigned decides about the seal: 1 books one, 0 and 2 book none. The toolkit answers 0 on
 * success and a negative code that tells which step failed.
 */
#include "Tgaptoolkit.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "FormatSettings.h"

namespace {

class TGAPToolkitTest : public ::testing::Test {
 protected:
  TGAPToolkitTest() {
    TPerson person;
    person.Surname = "Erika";
    person.Lastname = "Muster";
    person.IdentString = "EM";
    EXPECT_TRUE(person.InsertRecord());
    inspectorId = person.ID;
    // LoadGAPInfo reads the seal for group 8; with group 0, 100 or 101 the loaded Badge would keep
    // BIID 0.
    vehicleId = StoreVehicle(8);
  }

  int32_t StoreVehicle(int32_t group) {
    TVehicle vehicle;
    vehicle.LicensePlate = "DD-GA 8";
    vehicle.VehicleGroupID = group;
    EXPECT_TRUE(vehicle.InsertRecord());
    return vehicle.ID;
  }

  TGAPInfo Bundle(int32_t plateAssigned) {
    TGAPInfo info;
    info.GAP.VehicleID = vehicleId;
    info.GAP.InspectorID = inspectorId;
    info.GAP.GAPDate = EncodeDate(2022, 9, 12);
    info.GAP.PlateAssigned = plateAssigned;
    info.GAP.Sign = "GSP";
    info.Badge.Comment = "Siegel 17";
    return info;
  }

  TDBRowList Rows(const std::string& sql, const TSQLParams& params = {}) {
    TDBRowList rows;
    db.Select(sql, rows, params);
    return rows;
  }

  // Books a seal issue for gap by hand, with other values than the toolkit's.
  int32_t BookByHand(int32_t gapId) {
    TGAPBadge badge;
    badge.GAPID = gapId;
    badge.Count = -3;
    badge.BadgeReasonID = 2;
    badge.BadgeDate = EncodeDate(2020, 1, 1);
    badge.Comment = "alte Buchung";
    EXPECT_TRUE(badge.InsertBadge());
    return badge.BIID;
  }

  // Members are constructed in this order and destroyed in reverse, so the folder outlives db and
  // toolkit. The constructor body stores its records after all of them are ready.
  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDBToolkit db;
  TGAPToolkit toolkit;
  int32_t inspectorId = 0;
  int32_t vehicleId = 0;
};

TEST_F(TGAPToolkitTest, InsertWithSealBooksTheIssueAndLoadsBack) {
  TGAPInfo info = Bundle(1);
  ASSERT_EQ(toolkit.InsertGAPInfo(info), 0);
  ASSERT_GT(info.GAP.ID, 0);
  ASSERT_GT(info.Badge.BIID, 0);

  const TDBRowList inventory = Rows("SELECT * FROM BadgesInventory WHERE ID = ?", {info.Badge.BIID});
  ASSERT_EQ(inventory.size(), 1u);
  // Bundle sets nothing but the comment on the badge. Count -1 and reason 6 are filled in during
  // the insert, and the booking date is taken from GAPDate.
  EXPECT_EQ(inventory[0].at("BadgeTypeID"), "5");
  EXPECT_EQ(inventory[0].at("Count"), "-1");
  EXPECT_EQ(inventory[0].at("BadgeReasonID"), "6");
  EXPECT_EQ(inventory[0].at("BadgeDate"), "2022-09-12");
  EXPECT_EQ(inventory[0].at("Comment"), "Siegel 17");
  const TDBRowList detail = Rows("SELECT * FROM GAPBadge");
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(detail[0].at("BIID"), std::to_string(info.Badge.BIID));
  EXPECT_EQ(detail[0].at("GAPID"), std::to_string(info.GAP.ID));

  TGAPInfo loaded;
  ASSERT_TRUE(toolkit.LoadGAPInfo(loaded, info.GAP.ID));
  EXPECT_EQ(loaded.GAP.Sign, "GSP");
  EXPECT_EQ(loaded.Inspector.Lastname, "Muster");
  EXPECT_EQ(loaded.Vehicle.LicensePlate, "DD-GA 8");
  EXPECT_EQ(loaded.Badge.BIID, info.Badge.BIID);
  EXPECT_EQ(loaded.Badge.GAPID, info.GAP.ID);
  EXPECT_EQ(loaded.Badge.Count, -1);
}

TEST_F(TGAPToolkitTest, OnlyPlateAssignedOneBooksASeal) {
  for (const int32_t plate : {0, 2}) {
    TGAPInfo info = Bundle(plate);
    EXPECT_EQ(toolkit.InsertGAPInfo(info), 0) << plate;
    EXPECT_EQ(info.Badge.BIID, 0) << plate;
  }
  EXPECT_EQ(Rows("SELECT ID FROM GAP").size(), 2u);
  EXPECT_TRUE(Rows("SELECT ID FROM BadgesInventory").empty());
  EXPECT_TRUE(Rows("SELECT ID FROM GAPBadge").empty());
}

TEST_F(TGAPToolkitTest, InsertFailureCodes) {
  // Dropping one table at a time separates the codes: without GAPBadge the seal booking fails and
  // gives -1, without GAP the inspection itself cannot be stored and gives -2. In both cases
  // GAP.ID ends as 0, so the object does not claim a row.
  ASSERT_TRUE(db.Exec("DROP TABLE GAPBadge"));
  TGAPInfo info = Bundle(1);
  EXPECT_EQ(toolkit.InsertGAPInfo(info), -1);
  EXPECT_TRUE(Rows("SELECT ID FROM GAP").empty());  // the inspection goes with its seal
  EXPECT_EQ(info.GAP.ID, 0);

  ASSERT_TRUE(db.Exec("DROP TABLE GAP"));
  TGAPInfo second = Bundle(1);
  EXPECT_EQ(toolkit.InsertGAPInfo(second), -2);
  EXPECT_EQ(second.GAP.ID, 0);
}

TEST_F(TGAPToolkitTest, EditTakingTheSealAwayRemovesItsRows) {
  TGAPInfo info = Bundle(1);
  ASSERT_EQ(toolkit.InsertGAPInfo(info), 0);
  TGAP edit = info.GAP;
  edit.PlateAssigned = 0;
  // Going from 1 to 0 deletes the booking and its detail row outright, unlike DeleteGAP, which
  // flags the booking and keeps both.
  EXPECT_EQ(toolkit.UpdateGAP(edit), 0);
  EXPECT_TRUE(Rows("SELECT ID FROM GAPBadge").empty());
  EXPECT_TRUE(Rows("SELECT ID FROM BadgesInventory").empty());
  EXPECT_EQ(Rows("SELECT PlateAssigned FROM GAP")[0].at("PlateAssigned"), "0");
}

TEST_F(TGAPToolkitTest, EditRewritesAnOtherBookingAndKeepsItsComment) {
  TGAPInfo info = Bundle(0);
  ASSERT_EQ(toolkit.InsertGAPInfo(info), 0);
  // The inspection has PlateAssigned 0 but a booking already hangs on its ID, so the edit below
  // finds one to rewrite.
  const int32_t biid = BookByHand(info.GAP.ID);

  TGAP edit = info.GAP;
  edit.PlateAssigned = 1;
  edit.GAPDate = EncodeDate(2022, 10, 3);
  EXPECT_EQ(toolkit.UpdateGAP(edit), 0);
  const TDBRowList inventory = Rows("SELECT * FROM BadgesInventory");
  ASSERT_EQ(inventory.size(), 1u);
  // The same ID shows that the booking was changed in place and no second one added: Count went
  // from -3 to -1, the reason from 2 to 6 and the date from 2020-01-01 to the edited GAPDate.
  EXPECT_EQ(inventory[0].at("ID"), std::to_string(biid));
  EXPECT_EQ(inventory[0].at("Count"), "-1");
  EXPECT_EQ(inventory[0].at("BadgeReasonID"), "6");
  EXPECT_EQ(inventory[0].at("BadgeDate"), "2022-10-03");
  EXPECT_EQ(inventory[0].at("Comment"), "alte Buchung");
  EXPECT_EQ(Rows("SELECT GAPDate FROM GAP")[0].at("GAPDate"), "2022-10-03");
}

TEST_F(TGAPToolkitTest, EditAssigningASealBooksANewOne) {
  TGAPInfo info = Bundle(0);
  ASSERT_EQ(toolkit.InsertGAPInfo(info), 0);
  TGAP edit = info.GAP;
  edit.PlateAssigned = 1;
  // No booking carries this GAPID yet, so UpdateGAP has to insert one and link it through
  // GAPBadge.
  EXPECT_EQ(toolkit.UpdateGAP(edit), 0);
  const TDBRowList detail = Rows("SELECT * FROM GAPBadge");
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(detail[0].at("GAPID"), std::to_string(info.GAP.ID));
  const TDBRowList inventory = Rows("SELECT * FROM BadgesInventory");
  ASSERT_EQ(inventory.size(), 1u);
  EXPECT_EQ(inventory[0].at("ID"), detail[0].at("BIID"));
  EXPECT_EQ(inventory[0].at("BadgeTypeID"), "5");
  EXPECT_EQ(inventory[0].at("Count"), "-1");
}

TEST_F(TGAPToolkitTest, EditFailureCodes) {
  TGAPInfo info = Bundle(0);
  ASSERT_EQ(toolkit.InsertGAPInfo(info), 0);

  // The vehicle no longer loads: nothing changes.
  TGAP lost = info.GAP;
  lost.PlateAssigned = 1;
  lost.Sign = "neu";
  // An ID that no vehicle row has; the edit must stop before either the new sign or a seal is
  // written.
  lost.VehicleID = vehicleId + 50;
  EXPECT_EQ(toolkit.UpdateGAP(lost), -2);
  EXPECT_TRUE(Rows("SELECT ID FROM BadgesInventory").empty());
  EXPECT_EQ(Rows("SELECT Sign FROM GAP")[0].at("Sign"), "GSP");

  // No row to update.
  TGAP missing = info.GAP;
  missing.ID = info.GAP.ID + 50;
  EXPECT_EQ(toolkit.UpdateGAP(missing), -3);

  // A refused seal booking: the new one, then the change of a stored one.
  TGAP seal = info.GAP;
  seal.PlateAssigned = 1;
  // RAISE(ABORT) makes every insert into the table fail, so the attempt to book a new seal ends
  // with -1.
  ASSERT_TRUE(
      db.Exec("CREATE TRIGGER refuse_book BEFORE INSERT ON BadgesInventory "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_EQ(toolkit.UpdateGAP(seal), -1);
  // The trigger has to go first, or BookByHand could not store its booking either.
  ASSERT_TRUE(db.Exec("DROP TRIGGER refuse_book"));
  BookByHand(info.GAP.ID);
  ASSERT_TRUE(
      db.Exec("CREATE TRIGGER refuse_change BEFORE UPDATE ON BadgesInventory "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The edit is the same as before, but a stored booking now exists, so UpdateGAP takes the path
  // that changes it and reports -4 instead of -1.
  EXPECT_EQ(toolkit.UpdateGAP(seal), -4);
  EXPECT_FALSE(DBInTransaction());
}

TEST_F(TGAPToolkitTest, DeleteMarksInspectionAndBookingDeleted) {
  TGAPInfo info = Bundle(1);
  ASSERT_EQ(toolkit.InsertGAPInfo(info), 0);
  EXPECT_EQ(toolkit.DeleteGAP(info.GAP.ID), 0);
  // Deletion is a flag on the GAP row and on the booking; the detail row stays and still links the
  // two.
  EXPECT_EQ(Rows("SELECT ID FROM GAPBadge").size(), 1u);
  EXPECT_EQ(Rows("SELECT Deleted FROM BadgesInventory")[0].at("Deleted"), "1");
  EXPECT_EQ(Rows("SELECT Deleted FROM GAP")[0].at("Deleted"), "1");

  EXPECT_EQ(toolkit.DeleteGAP(info.GAP.ID + 50), -2);
}

TEST_F(TGAPToolkitTest, LoadLooksForASealOnlyForGroupsOneToEight) {
  for (const int32_t group : {0, 100, 101}) {
    TGAPInfo info = Bundle(1);
    // Each bundle has PlateAssigned 1, yet the loaded badge stays empty, because the vehicle's
    // group decides whether a seal is looked up.
    info.GAP.VehicleID = StoreVehicle(group);
    ASSERT_EQ(toolkit.InsertGAPInfo(info), 0);
    TGAPInfo loaded;
    ASSERT_TRUE(toolkit.LoadGAPInfo(loaded, info.GAP.ID)) << group;
    EXPECT_EQ(loaded.Badge.BIID, 0) << group;
  }
}

TEST_F(TGAPToolkitTest, LoadFailures) {
  TGAPInfo info;
  info.Inspector.Lastname = "bleibt";
  info.Vehicle.LicensePlate = "bleibt";
  // With no inspection under the ID, the load gives up before it touches the inspector or vehicle,
  // so the preset texts survive.
  EXPECT_FALSE(toolkit.LoadGAPInfo(info, 77));
  EXPECT_EQ(info.Inspector.Lastname, "bleibt");
  EXPECT_EQ(info.Vehicle.LicensePlate, "bleibt");

  TGAPInfo stored = Bundle(0);
  stored.GAP.InspectorID = inspectorId + 9;
  // The insert accepts an inspector ID without a row, and likewise a vehicle ID further down; the
  // gap shows up when the inspection is loaded.
  ASSERT_EQ(toolkit.InsertGAPInfo(stored), 0);
  TGAPInfo loaded;
  EXPECT_FALSE(toolkit.LoadGAPInfo(loaded, stored.GAP.ID));

  TGAPInfo noVehicle = Bundle(0);
  noVehicle.GAP.VehicleID = vehicleId + 9;
  ASSERT_EQ(toolkit.InsertGAPInfo(noVehicle), 0);
  EXPECT_FALSE(toolkit.LoadGAPInfo(loaded, noVehicle.GAP.ID));
}

}  // namespace
