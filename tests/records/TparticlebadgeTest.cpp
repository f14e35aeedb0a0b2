/*
 * Books badges through TParticleBadge and checks the booking in BadgesInventory together with the
 * ParticleBadge row that holds color, vehicle, country and types. InsertBadge fills BIID and ID,
 * and LoadByBIID rebuilds an object from both rows. Unlike the GAP and inspection badges, this one
 * accepts a booking with Count 0.
 */
#include "Tparticlebadge.h"

#include <gtest/gtest.h>

#include "TbadgesbaseTestSupport.h"

namespace {

using TParticleBadgeTest = BadgeStockTest;

TEST_F(TParticleBadgeTest, NewBadge) {
  TParticleBadge b;
  EXPECT_EQ(b.GetTableName(), "ParticleBadge");
  EXPECT_EQ(b.BadgeTypeID, 4);
  EXPECT_EQ(b.Color, 0);
  EXPECT_EQ(b.VehicleID, 0);
  EXPECT_EQ(b.Country, 0);
  EXPECT_EQ(b.KBA1, "0");
  EXPECT_EQ(b.VehicleType, 0);
  EXPECT_EQ(b.EngineType, 0);
}

// A vehicle that got no badge is recorded without changing the stock.
TEST_F(TParticleBadgeTest, CountZeroIsBooked) {
  TParticleBadge b;
  b.Count = 0;
  b.BadgeReasonID = 7;
  b.VehicleID = 12;
  b.Country = 1;
  b.KBA1 = "AB";
  ASSERT_TRUE(b.InsertBadge());
  EXPECT_EQ(Column("BadgesInventory", "Count", b.BIID), "0");
  EXPECT_EQ(Column("ParticleBadge", "Color", b.ID), "0");
  EXPECT_EQ(Column("ParticleBadge", "KBA1", b.ID), "AB");

  b.Comment = "neu";
  // Count is still 0 here, so UpdateBadge refuses and the new comment does not reach the booking.
  EXPECT_FALSE(b.UpdateBadge());  // a rewrite still needs a count
  EXPECT_EQ(Column("BadgesInventory", "Comment", b.BIID), "");
}

TEST_F(TParticleBadgeTest, IssueToAVehicleRoundTrip) {
  TParticleBadge b;
  b.Count = -1;
  b.BadgeReasonID = 6;
  b.Color = pcGreen;
  b.VehicleID = 33;
  b.Country = 2;  // abroad: KBA1 stays as the object holds it
  b.VehicleType = 1;
  b.EngineType = 3;
  ASSERT_TRUE(b.InsertBadge());

  TParticleBadge loaded;
  loaded.BIID = b.BIID;
  ASSERT_TRUE(loaded.LoadByBIID());
  EXPECT_EQ(loaded.ID, b.ID);
  // pcGreen is stored as the number 4.
  EXPECT_EQ(loaded.Color, 4);
  EXPECT_EQ(loaded.VehicleID, 33);
  EXPECT_EQ(loaded.Country, 2);
  EXPECT_EQ(loaded.KBA1, "0");
  EXPECT_EQ(loaded.VehicleType, 1);
  EXPECT_EQ(loaded.EngineType, 3);
  EXPECT_EQ(loaded.Count, -1);

  ASSERT_TRUE(loaded.DeleteBadge());
  EXPECT_EQ(Column("BadgesInventory", "Deleted", b.BIID), "1");
  EXPECT_EQ(Rows("ParticleBadge"), 1);
}

TEST_F(TParticleBadgeTest, RemoveRightAfterInsert) {
  TParticleBadge b;
  b.Count = -1;
  b.Color = pcRed;
  ASSERT_TRUE(b.InsertBadge());
  // InsertBadge left both IDs in the object, so Remove works without a load in between.
  ASSERT_TRUE(b.Remove());
  EXPECT_EQ(b.ID, 0);
  EXPECT_EQ(b.BIID, 0);
  EXPECT_EQ(Rows("ParticleBadge"), 0);
  EXPECT_EQ(Rows("BadgesInventory"), 0);
}

TEST_F(TParticleBadgeTest, BookingWithoutDetailRowDoesNotLoad) {
  TParticleBadge b;
  b.Count = 5;
  b.Color = pcYellow;
  ASSERT_TRUE(b.InsertBadge());
  ASSERT_TRUE(db.Exec("DELETE FROM ParticleBadge"));
  TParticleBadge loaded;
  loaded.BIID = b.BIID;
  // The booking is read before the detail row, so a failed load leaves the object half filled:
  // Count is 5 while Color keeps its initial 0. The return value has to be checked before the
  // fields are used.
  EXPECT_FALSE(loaded.LoadByBIID());
  EXPECT_EQ(loaded.Count, 5);  // the inventory half was read
  EXPECT_EQ(loaded.Color, 0);
}

}  // namespace
