/*
 * Puts a TGAPBadge through booking, update, search and removal and checks the two rows behind it:
 * the booking in BadgesInventory and the detail row in GAPBadge that points to it through BIID.
 * InsertBadge has to come first, because it fills the BIID and ID by which later steps address
 * those rows.
 */
#include "Tgapbadge.h"

#include <gtest/gtest.h>

#include "TbadgesbaseTestSupport.h"

namespace {

using TGAPBadgeTest = BadgeStockTest;

TEST_F(TGAPBadgeTest, NewBadge) {
  TGAPBadge b;
  EXPECT_EQ(b.GetTableName(), "GAPBadge");
  EXPECT_EQ(b.BadgeTypeID, 5);
  EXPECT_EQ(b.GAPID, 0);
  EXPECT_EQ(b.BIID, 0);
}

TEST_F(TGAPBadgeTest, BookingStoresItsOwnKind) {
  TGAPBadge b;
  b.GAPID = 5;
  b.Count = -1;
  // A type set by the caller is overruled: 2 here and 1 before the update are both stored as 5.
  b.BadgeTypeID = 2;
  ASSERT_TRUE(b.InsertBadge());
  EXPECT_EQ(Column("BadgesInventory", "BadgeTypeID", b.BIID), "5");
  EXPECT_EQ(Column("GAPBadge", "GAPID", b.ID), "5");
  EXPECT_EQ(Column("GAPBadge", "BIID", b.ID), std::to_string(b.BIID));

  b.BadgeTypeID = 1;
  b.GAPID = 6;
  ASSERT_TRUE(b.UpdateBadge());
  EXPECT_EQ(Column("BadgesInventory", "BadgeTypeID", b.BIID), "5");
  EXPECT_EQ(Column("GAPBadge", "GAPID", b.ID), "6");
}

TEST_F(TGAPBadgeTest, CountZeroIsRefused) {
  TGAPBadge b;
  b.GAPID = 5;
  EXPECT_FALSE(b.InsertBadge());
  EXPECT_EQ(Rows("BadgesInventory"), 0);
}

TEST_F(TGAPBadgeTest, FindByGAPIDAndRemove) {
  TGAPBadge b;
  b.GAPID = 12;
  EXPECT_FALSE(b.FindByGAPID());

  TGAPBadge issue;
  issue.GAPID = 12;
  issue.Count = -1;
  issue.BadgeReasonID = 6;
  ASSERT_TRUE(issue.InsertBadge());

  // The receipt keeps GAPID 0, so the zero search below must refuse the key, not match this row.
  TGAPBadge receipt;
  receipt.Count = 10;
  ASSERT_TRUE(receipt.InsertBadge());
  TGAPBadge zero;
  EXPECT_FALSE(zero.FindByGAPID());

  ASSERT_TRUE(b.FindByGAPID());
  EXPECT_EQ(b.BIID, issue.BIID);
  EXPECT_EQ(b.ID, issue.ID);
  EXPECT_EQ(b.Count, -1);

  ASSERT_TRUE(b.DeleteBadge());
  EXPECT_EQ(Column("BadgesInventory", "Deleted", issue.BIID), "1");
  EXPECT_EQ(Rows("GAPBadge"), 2);

  ASSERT_TRUE(b.Remove());
  EXPECT_EQ(b.ID, 0);
  EXPECT_EQ(b.BIID, 0);
  EXPECT_EQ(Rows("GAPBadge"), 1);  // the receipt
  EXPECT_EQ(Rows("BadgesInventory"), 1);
}

}  // namespace
