/*
 * Books receipts and issues through TInspectionBadge and checks the pair of rows each leaves: the
 * booking in BadgesInventory and the InspectionBadge row with AUID and BadgeYear, tied to it by
 * BIID. An issue is found again through its AUID, which loads both halves into a fresh object.
 * DeleteBadge marks the booking and keeps the rows, whereas Remove deletes them.
 */
#include "Tinspectionbadge.h"

#include <gtest/gtest.h>

#include "TbadgesbaseTestSupport.h"

namespace {

using TInspectionBadgeTest = BadgeStockTest;

TEST_F(TInspectionBadgeTest, NewBadge) {
  TInspectionBadge b;
  EXPECT_EQ(b.GetTableName(), "InspectionBadge");
  EXPECT_EQ(b.BadgeTypeID, 1);
  EXPECT_EQ(b.ID, 0);
  EXPECT_EQ(b.AUID, 0);
  EXPECT_EQ(b.BadgeYear, 0);
}

TEST_F(TInspectionBadgeTest, OpeningStock) {
  TInspectionBadge b;
  b.Count = 25;
  b.BadgeReasonID = 12;
  b.BadgeYear = 2008;
  ASSERT_TRUE(b.InsertBadge());
  EXPECT_EQ(Column("BadgesInventory", "BadgeTypeID", b.BIID), "1");
  EXPECT_EQ(Column("BadgesInventory", "Count", b.BIID), "25");
  EXPECT_EQ(Column("BadgesInventory", "BadgeReasonID", b.BIID), "12");
  EXPECT_EQ(Column("InspectionBadge", "BIID", b.ID), std::to_string(b.BIID));
  EXPECT_EQ(Column("InspectionBadge", "AUID", b.ID), "0");
  EXPECT_EQ(Column("InspectionBadge", "BadgeYear", b.ID), "2008");
}

TEST_F(TInspectionBadgeTest, CountZeroIsRefused) {
  TInspectionBadge b;
  b.BadgeYear = 2008;
  EXPECT_FALSE(b.InsertBadge());
  EXPECT_EQ(Rows("BadgesInventory"), 0);
  EXPECT_EQ(Rows("InspectionBadge"), 0);
  // Even with a booking ID set, the update is refused while Count is 0.
  b.BIID = 1;
  EXPECT_FALSE(b.UpdateBadge());
}

TEST_F(TInspectionBadgeTest, IssueForAnAUIsFoundByIt) {
  TInspectionBadge receipt;
  receipt.Count = 10;
  receipt.BadgeYear = 2011;
  ASSERT_TRUE(receipt.InsertBadge());
  TInspectionBadge none;
  // The stored receipt has AUID 0, so neither a search for 40 nor one for 0 may return it.
  none.AUID = 40;
  EXPECT_FALSE(none.FindByAUID());
  none.AUID = 0;  // the receipt's AUID, but no AU
  EXPECT_FALSE(none.FindByAUID());

  TInspectionBadge issue;
  issue.Count = -1;
  issue.AUID = 40;
  issue.BadgeYear = 2011;
  issue.BadgeReasonID = 7;
  issue.BadgeDate = EncodeDate(2009, 11, 2);
  ASSERT_TRUE(issue.InsertBadge());

  TInspectionBadge found;
  found.AUID = 40;
  ASSERT_TRUE(found.FindByAUID());
  EXPECT_EQ(found.BIID, issue.BIID);
  EXPECT_EQ(found.ID, issue.ID);
  EXPECT_EQ(found.AUID, 40);
  EXPECT_EQ(found.BadgeYear, 2011);
  EXPECT_EQ(found.BadgeReasonID, 7);
  EXPECT_EQ(found.BadgeDate, EncodeDate(2009, 11, 2));
}

TEST_F(TInspectionBadgeTest, SoftDeleteKeepsTheDetailRow) {
  TInspectionBadge b;
  b.Count = -1;
  b.AUID = 3;
  b.BadgeYear = 2009;
  ASSERT_TRUE(b.InsertBadge());
  // The flag is set in the object as well as in the booking, so the caller need not reload to see
  // it.
  ASSERT_TRUE(b.DeleteBadge());
  EXPECT_EQ(b.Deleted, 1);
  EXPECT_EQ(Column("BadgesInventory", "Deleted", b.BIID), "1");
  EXPECT_EQ(Column("InspectionBadge", "BadgeYear", b.ID), "2009");
}

TEST_F(TInspectionBadgeTest, RemoveDeletesBothRowsOnce) {
  TInspectionBadge b;
  b.Count = -1;
  b.AUID = 3;
  ASSERT_TRUE(b.InsertBadge());
  // A second object does the removal, so Remove has to work with the IDs that FindByAUID loaded.
  TInspectionBadge loaded;
  loaded.AUID = 3;
  ASSERT_TRUE(loaded.FindByAUID());
  ASSERT_TRUE(loaded.Remove());
  EXPECT_EQ(loaded.ID, 0);
  EXPECT_EQ(loaded.BIID, 0);
  EXPECT_EQ(Rows("InspectionBadge"), 0);
  EXPECT_EQ(Rows("BadgesInventory"), 0);
  // The first Remove reset both IDs to 0, so a repeated call has no rows to address and reports
  // failure.
  EXPECT_FALSE(loaded.Remove());
}

TEST_F(TInspectionBadgeTest, UpdateChangesTheYear) {
  TInspectionBadge b;
  b.Count = -1;
  b.AUID = 3;
  b.BadgeYear = 2009;
  ASSERT_TRUE(b.InsertBadge());
  b.BadgeYear = 2010;
  ASSERT_TRUE(b.UpdateBadge());
  EXPECT_EQ(Column("InspectionBadge", "BadgeYear", b.ID), "2010");
  // One row means that the year was changed in place.
  EXPECT_EQ(Rows("InspectionBadge"), 1);
}

}  // namespace
