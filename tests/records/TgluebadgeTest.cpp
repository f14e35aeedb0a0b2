/*
 * Follows seals through TGlueBadge. A seal is one GlueBadge row with a prefix and number; its BIID
 * column names the receipt booking and BIAID the issue booking, or 0 while the seal is in stock.
 * Receive books a seal in with Count 1, Issue books it out with Count -1 using the row's ID, and
 * Release undoes the issue. Many tests compare a snapshot taken before and after a call to show
 * that a refused or failed operation changed nothing.
 */
#include "Tgluebadge.h"

#include <gtest/gtest.h>

#include "TbadgesbaseTestSupport.h"

namespace {

class TGlueBadgeTest : public BadgeStockTest {
 protected:
  // One seal taken into stock on its own.
  TGlueBadge Receive(const std::string& prefix, int32_t number) {
    TGlueBadge b;
    b.NumberPrefix = prefix;
    b.BadgeNumber = number;
    // Count 1 makes InsertBadge create a new seal row; the returned object carries its ID and the
    // receipt's BIID, which the tests use later.
    b.Count = 1;
    b.BadgeReasonID = 11;
    b.BadgeDate = EncodeDate(2022, 4, 1);
    EXPECT_TRUE(b.InsertBadge());
    return b;
  }
  // The seal put on an AU or a particulate badge.
  bool Issue(int32_t sealID, int32_t auID, int32_t particleBadgeID, int32_t* biid = nullptr) {
    TGlueBadge b;
    // An issue needs the ID of an existing seal row, which it updates; with ID 0 or an unknown ID
    // it is refused.
    b.ID = sealID;
    b.AUID = auID;
    b.ParticleBadgeID = particleBadgeID;
    b.Count = -1;
    b.BadgeReasonID = 6;
    b.BadgeDate = EncodeDate(2022, 5, 2);
    const bool ok = b.InsertBadge();
    if (biid) *biid = b.BIID;
    return ok;
  }
  int32_t GlueStock() {
    TDBRowList rows;
    // TOTAL gives 0.0 when no row matches, where SUM would give NULL, so stod has a number to
    // parse. Receipts count +1 and issues -1, which makes the sum the stock.
    db.Select(
        "SELECT TOTAL(Count) AS s FROM BadgesInventory WHERE BadgeTypeID = 3 "
        "AND Deleted != 1",
        rows);
    return static_cast<int32_t>(std::stod(rows[0]["s"]));
  }
};

TEST_F(TGlueBadgeTest, NewSeal) {
  TGlueBadge b;
  EXPECT_EQ(b.GetTableName(), "GlueBadge");
  EXPECT_EQ(b.BadgeTypeID, 3);
  EXPECT_EQ(b.BIAID, 0);
  EXPECT_EQ(b.NumberPrefix, "");
  EXPECT_EQ(b.BadgeNumber, 0);
}

TEST_F(TGlueBadgeTest, CountsThatAreNoSingleSealAreRefused) {
  struct Case {
    int32_t count;
    int32_t id;
  };
  // Count 0 moves nothing, 2 and -3 cover more than one seal, and -1 with ID 0 does not say which
  // seal to issue.
  for (const Case c : {Case{0, 0}, Case{2, 0}, Case{-3, 5}, Case{-1, 0}}) {
    SCOPED_TRACE(c.count);
    TGlueBadge b;
    b.Count = c.count;
    b.ID = c.id;
    b.NumberPrefix = "A-1";
    b.BadgeNumber = 1;
    EXPECT_FALSE(b.InsertBadge());
    EXPECT_FALSE(DBInTransaction());
  }
  EXPECT_EQ(Rows("BadgesInventory"), 0);
  EXPECT_EQ(Rows("GlueBadge"), 0);
}

TEST_F(TGlueBadgeTest, ReceiptOfOneSeal) {
  const TGlueBadge b = Receive("ab", 345);
  // The prefix is stored in upper case, so "ab" becomes "AB".
  EXPECT_EQ(Column("GlueBadge", "NumberPrefix", b.ID), "AB");
  EXPECT_EQ(Column("GlueBadge", "BadgeNumber", b.ID), "345");
  EXPECT_EQ(Column("GlueBadge", "BIAID", b.ID), "0");
  EXPECT_EQ(Column("GlueBadge", "BIID", b.ID), std::to_string(b.BIID));
  EXPECT_EQ(Column("BadgesInventory", "BadgeTypeID", b.BIID), "3");
  EXPECT_EQ(Column("BadgesInventory", "Count", b.BIID), "1");
  EXPECT_EQ(GlueStock(), 1);
}

// A seal number exists once, whether the seal is in stock or used.
TEST_F(TGlueBadgeTest, ReceiptOfAStoredNumberIsRefused) {
  const TGlueBadge first = Receive("A-1", 7);
  // The seal is issued first, so the receipts below collide with a number that is already used up
  // and not merely in stock.
  ASSERT_TRUE(Issue(first.ID, 17, 0));
  const std::string before = Snapshot();
  for (const char* prefix : {"A-1", "a-1"}) {
    SCOPED_TRACE(prefix);
    TGlueBadge again;
    again.NumberPrefix = prefix;
    again.BadgeNumber = 7;
    again.Count = 1;
    EXPECT_FALSE(again.InsertBadge());
    EXPECT_EQ(again.BIID, 0);
    EXPECT_EQ(again.ID, 0);
  }
  EXPECT_EQ(Snapshot(), before);
  Receive("A-1", 8);  // the next number is free
}

TEST_F(TGlueBadgeTest, IssueForAnAU) {
  const TGlueBadge seal = Receive("B-12", 100);
  int32_t issue = 0;
  ASSERT_TRUE(Issue(seal.ID, 17, 0, &issue));
  // The issue adds a second booking and enters it in BIAID; the BIID column goes on naming the
  // receipt.
  EXPECT_EQ(Column("GlueBadge", "BIAID", seal.ID), std::to_string(issue));
  EXPECT_EQ(Column("GlueBadge", "AUID", seal.ID), "17");
  EXPECT_EQ(Column("GlueBadge", "ParticleBadgeID", seal.ID), "0");
  EXPECT_EQ(Column("GlueBadge", "BIID", seal.ID), std::to_string(seal.BIID));  // its receipt
  EXPECT_EQ(Column("BadgesInventory", "Count", issue), "-1");
  EXPECT_EQ(Column("BadgesInventory", "BadgeTypeID", issue), "3");
  EXPECT_EQ(GlueStock(), 0);

  TGlueBadge found;
  found.AUID = 17;
  ASSERT_TRUE(found.FindByAUID());
  // After a search the object's BIID is the issue booking, although the BIID column of the seal
  // row holds the receipt. Count, reason and date therefore describe the issue.
  EXPECT_EQ(found.BIID, issue);
  EXPECT_EQ(found.BIAID, issue);
  EXPECT_EQ(found.ID, seal.ID);
  EXPECT_EQ(found.NumberPrefix, "B-12");
  EXPECT_EQ(found.BadgeNumber, 100);
  EXPECT_EQ(found.Count, -1);
  EXPECT_EQ(found.BadgeReasonID, 6);
  EXPECT_EQ(found.BadgeDate, EncodeDate(2022, 5, 2));
}

TEST_F(TGlueBadgeTest, SealIsNotIssuedTwice) {
  const TGlueBadge seal = Receive("C-1", 1);
  ASSERT_TRUE(Issue(seal.ID, 17, 0));
  const std::string before = Snapshot();
  // The seal's BIAID is already set, so a second issue is refused, and the booking for AU 17 stays
  // untouched.
  EXPECT_FALSE(Issue(seal.ID, 18, 0));
  EXPECT_FALSE(Issue(4711, 18, 0));  // no such seal
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(DBInTransaction());
}

TEST_F(TGlueBadgeTest, FindersWithoutSeal) {
  Receive("C-1", 1);  // in stock, linked to nothing
  TGlueBadge b;
  b.BIID = 55;
  b.AUID = 17;
  EXPECT_FALSE(b.FindByAUID());
  EXPECT_EQ(b.BIID, 55);
  // Zero means "not linked", so both finders must refuse it even though an unlinked seal is in
  // stock.
  b.AUID = 0;
  EXPECT_FALSE(b.FindByAUID());
  b.ParticleBadgeID = 0;
  EXPECT_FALSE(b.FindByParticleBadgeID());
}

TEST_F(TGlueBadgeTest, FindByParticleBadgeAndRelease) {
  const TGlueBadge seal = Receive("D-7", 3);
  ASSERT_TRUE(Issue(seal.ID, 0, 9));
  TGlueBadge b;
  b.ParticleBadgeID = 9;
  ASSERT_TRUE(b.FindByParticleBadgeID());
  EXPECT_EQ(b.ID, seal.ID);
  ASSERT_TRUE(b.Release());
  EXPECT_EQ(b.BIID, 0);
  EXPECT_EQ(b.BIAID, 0);
  EXPECT_EQ(b.ParticleBadgeID, 0);
  EXPECT_EQ(Column("GlueBadge", "ParticleBadgeID", seal.ID), "0");
}

TEST_F(TGlueBadgeTest, ReleasePutsTheSealBackIntoStock) {
  const TGlueBadge seal = Receive("E-1", 10);
  int32_t issue = 0;
  ASSERT_TRUE(Issue(seal.ID, 17, 0, &issue));
  EXPECT_EQ(GlueStock(), 0);

  TGlueBadge b;
  b.AUID = 17;
  ASSERT_TRUE(b.FindByAUID());
  // Release clears the links in the seal row and deletes the issue booking. With that -1 gone, the
  // receipt's +1 counts again and the stock goes from 0 to 1.
  ASSERT_TRUE(b.Release());
  EXPECT_EQ(Column("GlueBadge", "BIAID", seal.ID), "0");
  EXPECT_EQ(Column("GlueBadge", "AUID", seal.ID), "0");
  EXPECT_EQ(Rows("BadgesInventory", "ID = " + std::to_string(issue)), 0);
  EXPECT_EQ(Rows("GlueBadge"), 1);  // a seal row is never deleted
  EXPECT_EQ(GlueStock(), 1);

  TGlueBadge again;
  again.AUID = 17;
  EXPECT_FALSE(again.FindByAUID());
  ASSERT_TRUE(Issue(seal.ID, 18, 0));  // free for the next AU
}

TEST_F(TGlueBadgeTest, ReleaseWithoutSealRowDeletesNothing) {
  const TGlueBadge seal = Receive("E-1", 10);
  ASSERT_TRUE(Issue(seal.ID, 17, 0));
  TGlueBadge b;
  b.AUID = 17;
  ASSERT_TRUE(b.FindByAUID());
  const std::string before = Snapshot();
  // No seal row has this ID, so there is no link to clear; the booking must then stay, or the real
  // seal would point to a deleted one.
  b.ID = 999;
  EXPECT_FALSE(b.Release());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(TGlueBadgeTest, FailedReleaseLeavesSealIssued) {
  const TGlueBadge seal = Receive("E-1", 10);
  int32_t issue = 0;
  ASSERT_TRUE(Issue(seal.ID, 17, 0, &issue));
  TGlueBadge b;
  b.AUID = 17;
  ASSERT_TRUE(b.FindByAUID());
  const std::string before = Snapshot();
  // If the booking cannot be deleted, the seal row must keep its links too. The object also holds
  // on to BIID and BIAID, so it still matches what is stored.
  FailDeletesFrom("BadgesInventory");
  EXPECT_FALSE(b.Release());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(b.BIID, issue);
  EXPECT_EQ(b.BIAID, issue);
  EXPECT_FALSE(DBInTransaction());
}

// Receipt, issue and release inside a caller's transaction are the caller's
// to keep or undo.
TEST_F(TGlueBadgeTest, JoinTheCallersTransaction) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    // The rollback pass runs first and leaves seal E-1 10 issued to AU 17, so the commit pass
    // needs another number and another AU.
    const int32_t auID = commit ? 27 : 17;
    const TGlueBadge seal = Receive("E-1", commit ? 11 : 10);
    ASSERT_TRUE(Issue(seal.ID, auID, 0));
    TGlueBadge issued;
    issued.AUID = auID;
    ASSERT_TRUE(issued.FindByAUID());
    const std::string before = Snapshot();

    ASSERT_TRUE(db.BeginTransaction());
    EXPECT_TRUE(issued.Release());
    TGlueBadge receipt;
    receipt.NumberPrefix = "H-1";
    receipt.BadgeNumber = commit ? 2 : 1;
    receipt.Count = 1;
    EXPECT_TRUE(receipt.InsertBadge());
    EXPECT_TRUE(Issue(receipt.ID, auID + 1, 0));
    // Still being in the transaction shows that none of the three calls committed or rolled back
    // the caller's work.
    EXPECT_TRUE(DBInTransaction());
    if (commit) {
      ASSERT_TRUE(db.Commit());
      EXPECT_EQ(Column("GlueBadge", "BIAID", seal.ID), "0");
      EXPECT_NE(Column("GlueBadge", "BIAID", receipt.ID), "0");
    } else {
      ASSERT_TRUE(db.Rollback());
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

// One seal of an issue of several does not take the whole issue with it.
TEST_F(TGlueBadgeTest, ReleaseDoesNotSplitAnIssueOfSeveralSeals) {
  Receive("F-1", 1);
  Receive("F-1", 2);
  // Builds an issue of two seals by hand, since InsertBadge refuses Count -2: booking 50 is
  // entered as BIAID in both rows. Deleting it for one seal would leave the other pointing to
  // nothing.
  ASSERT_TRUE(db.Exec("INSERT INTO BadgesInventory (ID, BadgeTypeID, Count) VALUES (50, 3, -2)"));
  ASSERT_TRUE(db.Exec("UPDATE GlueBadge SET BIAID = 50"));
  TGlueBadge b;
  b.BIID = 50;
  ASSERT_TRUE(b.LoadByBIID());
  const std::string before = Snapshot();
  EXPECT_FALSE(b.Release());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(TGlueBadgeTest, UpdateOfAnIssue) {
  const TGlueBadge seal = Receive("G-1", 5);
  ASSERT_TRUE(Issue(seal.ID, 17, 0));
  TGlueBadge b;
  b.AUID = 17;
  ASSERT_TRUE(b.FindByAUID());
  b.BadgeDate = EncodeDate(2022, 6, 30);
  // BIID was set by FindByAUID to the issue, so the new date goes to that booking and not to the
  // receipt.
  ASSERT_TRUE(b.UpdateBadge());
  EXPECT_EQ(Column("BadgesInventory", "BadgeDate", b.BIID), "2022-06-30");
  EXPECT_EQ(Column("GlueBadge", "BIAID", seal.ID), std::to_string(b.BIID));
  EXPECT_EQ(Column("GlueBadge", "AUID", seal.ID), "17");
  // The seal still names the receipt that took it into stock.
  EXPECT_EQ(Column("GlueBadge", "BIID", seal.ID), std::to_string(seal.BIID));
}

TEST_F(TGlueBadgeTest, UpdateOfAReceiptChangesNothing) {
  TGlueBadge b = Receive("G-1", 5);
  const std::string before = Snapshot();
  b.Comment = "neu";
  // A receipt cannot be rewritten, neither with its own Count of 1 nor with the 3 tried below.
  EXPECT_FALSE(b.UpdateBadge());
  EXPECT_EQ(Snapshot(), before);
  b.Count = 3;
  EXPECT_FALSE(b.UpdateBadge());
}

TEST_F(TGlueBadgeTest, DeleteIsRefused) {
  TGlueBadge b = Receive("G-1", 5);
  const std::string before = Snapshot();
  EXPECT_FALSE(b.DeleteBadge());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(TGlueBadgeTest, FailingStatementsLeaveTheBookAsItWas) {
  const TGlueBadge seal = Receive("K-1", 1);
  const std::string before = Snapshot();
  // An issue updates the seal row while a receipt inserts one, so each needs its own failing
  // statement. The booking in BadgesInventory must not survive either failure.
  FailUpdatesOf("GlueBadge");
  EXPECT_FALSE(Issue(seal.ID, 17, 0));
  FailInsertsInto("GlueBadge");
  TGlueBadge b;
  b.NumberPrefix = "K-1";
  b.BadgeNumber = 2;
  b.Count = 1;
  EXPECT_FALSE(b.InsertBadge());
  EXPECT_EQ(b.BIID, 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(DBInTransaction());
}

}  // namespace
