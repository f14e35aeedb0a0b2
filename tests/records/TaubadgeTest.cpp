/*
 * Checks AU badge bookings, which are kept in two linked rows: the movement in BadgesInventory and
 * its AU and year in AUBadge, joined by BIID. Tests book, find, change and soft-delete such pairs
 * and then look at both tables. Others damage or delete the detail row, or hand in a count of 0,
 * and check what is reported and what stays stored.
 */
#include "Taubadge.h"

#include <gtest/gtest.h>

#include "Exceptions.h"
#include "TbadgesbaseTestSupport.h"

namespace {

class TAUBadgeTest : public BadgeStockTest {
 protected:
  // The sign of the count decides the reason: -1 books reason 6, 100 books reason 11. A failed
  // insert is reported by EXPECT, as ASSERT cannot be used in a function that returns a value.
  TAUBadge Book(int32_t count, int32_t auID, int32_t year) {
    TAUBadge b;
    b.Count = count;
    b.AUID = auID;
    b.BadgeYear = year;
    b.BadgeReasonID = count < 0 ? 6 : 11;
    b.BadgeDate = EncodeDate(2021, 5, 12);
    EXPECT_TRUE(b.InsertBadge());
    return b;
  }
};

TEST_F(TAUBadgeTest, NewBadge) {
  TAUBadge b;
  EXPECT_EQ(b.GetTableName(), "AUBadge");
  EXPECT_EQ(b.BadgeTypeID, 2);
  EXPECT_EQ(b.AUID, 0);
  EXPECT_EQ(b.BadgeYear, 0);
}

TEST_F(TAUBadgeTest, IssueForAnAU) {
  TAUBadge b;
  b.Count = -1;
  b.AUID = 17;
  b.BadgeYear = 2021;
  b.BadgeTypeID = 4;  // the insert puts its own kind back
  ASSERT_TRUE(b.InsertBadge());
  ASSERT_GT(b.BIID, 0);
  ASSERT_GT(b.ID, 0);
  EXPECT_EQ(Column("BadgesInventory", "BadgeTypeID", b.BIID), "2");
  EXPECT_EQ(Column("BadgesInventory", "Count", b.BIID), "-1");
  EXPECT_EQ(Column("AUBadge", "BIID", b.ID), std::to_string(b.BIID));
  EXPECT_EQ(Column("AUBadge", "AUID", b.ID), "17");
  EXPECT_EQ(Column("AUBadge", "BadgeYear", b.ID), "2021");
}

TEST_F(TAUBadgeTest, CountZeroIsRefused) {
  TAUBadge b;
  b.AUID = 3;
  EXPECT_FALSE(b.InsertBadge());
  EXPECT_EQ(Rows("BadgesInventory"), 0);
  EXPECT_EQ(Rows("AUBadge"), 0);
}

TEST_F(TAUBadgeTest, FindByAUID) {
  TAUBadge none;
  none.AUID = 5;
  EXPECT_FALSE(none.FindByAUID());
  EXPECT_EQ(none.BIID, 0);

  const TAUBadge stored = Book(-1, 5, 2019);
  TAUBadge found;
  found.AUID = 5;
  ASSERT_TRUE(found.FindByAUID());
  EXPECT_EQ(found.BIID, stored.BIID);
  EXPECT_EQ(found.ID, stored.ID);
  EXPECT_EQ(found.Count, -1);
  EXPECT_EQ(found.BadgeReasonID, 6);
  EXPECT_EQ(found.BadgeDate, EncodeDate(2021, 5, 12));
  EXPECT_EQ(found.BadgeYear, 2019);
}

// Receipts carry AUID 0; no AU has that ID.
TEST_F(TAUBadgeTest, FindByAUIDZeroFindsNoReceipt) {
  Book(100, 0, 2021);
  // Its AUID is 0 like that of the stored receipt, so a plain comparison of the column would find
  // the receipt.
  TAUBadge b;
  EXPECT_FALSE(b.FindByAUID());
  EXPECT_EQ(b.BIID, 0);
}

TEST_F(TAUBadgeTest, FindWithBrokenBIIDFails) {
  ASSERT_TRUE(db.Exec("INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES ('x', 8, 2020)"));
  TAUBadge b;
  b.AUID = 8;
  b.BIID = 77;
  // The result tells a failed lookup from an absent booking; a plain false would let a caller take
  // the AU for one without a badge. BIID keeps its 77.
  EXPECT_TRUE(b.FindByAUID().IsFailed()) << "a booking that is there is not absent";
  EXPECT_EQ(b.BIID, 77);
}

TEST_F(TAUBadgeTest, DetailColumnThatIsNoIntegerRaises) {
  const TAUBadge stored = Book(-1, 9, 2020);
  ASSERT_TRUE(db.Exec("UPDATE AUBadge SET BadgeYear = 'zwanzig' WHERE ID = ?", {stored.ID}));
  TAUBadge b;
  b.BIID = stored.BIID;
  // Here the error is raised to the caller, unlike the broken BIID above, which comes back as a
  // failed result.
  EXPECT_THROW(b.LoadByBIID(), EConvertError);
}

TEST_F(TAUBadgeTest, MovementWithoutDetailRowDoesNotLoad) {
  TAUBadge b = Book(-1, 9, 2020);
  ASSERT_TRUE(db.Exec("DELETE FROM AUBadge"));
  TAUBadge loaded;
  loaded.BIID = b.BIID;
  EXPECT_FALSE(loaded.LoadByBIID());
  EXPECT_EQ(loaded.Count, -1);  // the inventory half was read
}

TEST_F(TAUBadgeTest, SoftDeleteKeepsTheAU) {
  TAUBadge b = Book(-1, 21, 2022);
  ASSERT_TRUE(b.DeleteBadge());
  EXPECT_EQ(Rows("AUBadge"), 1);
  TAUBadge found;
  found.AUID = 21;
  ASSERT_TRUE(found.FindByAUID());
  // The soft delete leaves the detail row and its link, so the lookup still finds the booking and
  // the caller has to look at Deleted.
  EXPECT_EQ(found.Deleted, 1);
  EXPECT_EQ(found.AUID, 21);
}

TEST_F(TAUBadgeTest, UpdateRewritesBothRows) {
  TAUBadge b = Book(-1, 30, 2020);
  b.AUID = 31;
  b.BadgeYear = 2021;
  b.Comment = "korrigiert";
  ASSERT_TRUE(b.UpdateBadge());
  EXPECT_EQ(Column("BadgesInventory", "Comment", b.BIID), "korrigiert");
  EXPECT_EQ(Column("AUBadge", "AUID", b.ID), "31");
  EXPECT_EQ(Column("AUBadge", "BadgeYear", b.ID), "2021");
}

TEST_F(TAUBadgeTest, UpdateWithCountZeroChangesNothing) {
  TAUBadge b = Book(-1, 30, 2020);
  const std::string before = Snapshot();
  b.Count = 0;
  b.AUID = 99;
  EXPECT_FALSE(b.UpdateBadge());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(TAUBadgeTest, UpdateWithoutDetailRowRollsBackTheInventory) {
  TAUBadge b = Book(-1, 30, 2020);
  ASSERT_TRUE(db.Exec("DELETE FROM AUBadge"));
  // Taken after the detail row is gone, so it shows the inventory row as the failed update has to
  // leave it.
  const std::string before = Snapshot();
  b.Comment = "neu";
  EXPECT_FALSE(b.UpdateBadge());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(DBInTransaction());
}

TEST_F(TAUBadgeTest, RemoveOfANeverLoadedBadgeDeletesNothing) {
  Book(10, 0, 2021);
  const std::string before = Snapshot();
  TAUBadge b;
  // Nothing was loaded, so the badge names no booking; the stored receipt must survive.
  EXPECT_FALSE(b.Remove());
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
