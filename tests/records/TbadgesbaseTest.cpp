/*
 * Checks the inventory movement record and the badge classes that build on it, against the
 * database the fixture sets up for each test. The first group drives the inventory row alone
 * through insert, load, update, soft delete and removal, and reads the columns back with SQL so
 * that the object's own view is not the sole witness. The typed group repeats a booking of two
 * rows, an inventory row and a detail row tied to it by BIID, for four badge classes. There
 * triggers make a statement or the commit fail, and table snapshots from before and after must
 * match.
 */
#include "Tbadgesbase.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Exceptions.h"
#include "Taubadge.h"
#include "TbadgesbaseTestSupport.h"
#include "Tgapbadge.h"
#include "Tinspectionbadge.h"
#include "Tparticlebadge.h"

namespace {

// A reason combo box as the booking dialogs have it.
class TRecordingList : public IBadgeReasonList {
 public:
  // Leaves selected alone, so an index set by an earlier fill survives until SetItemIndex is
  // called again.
  void Clear() override {
    items.clear();
    ++clears;
  }
  // The ID goes first, the reverse of the argument order, so an entry can be compared like an
  // element of TBadgeReasons.
  void AddItem(const std::string& text, int32_t reasonID) override { items.emplace_back(reasonID, text); }
  void SetItemIndex(int32_t index) override { selected = index; }

  std::vector<std::pair<int32_t, std::string>> items;
  int32_t selected = -1;
  int clears = 0;
};

std::vector<int32_t> Ids(const TBadgeReasons& reasons) {
  std::vector<int32_t> ids;
  for (const auto& [id, text] : reasons) ids.push_back(id);
  return ids;
}

class TBadgesBaseTest : public BadgeStockTest {
 protected:
  // An inventory row of its own, written the way the badge classes write it.
  int32_t StoreInventory(int32_t count, TDateTime date = 0) {
    // TAUBadge supplies the kind, so the row gets BadgeTypeID 2 although no caller sets it.
    TAUBadge b;
    b.Count = count;
    b.BadgeDate = date;
    b.BadgeReasonID = 12;
    // The quotes and the umlaut make the round trip fail if the text is quoted or encoded wrongly
    // on its way through SQL.
    b.Comment = "Lieferung \"März\"";
    // EXPECT, because ASSERT returns without a value and would not compile in a function that
    // returns one.
    EXPECT_TRUE(b.InsertInventory());
    return b.BIID;
  }
};

TEST_F(TBadgesBaseTest, NewMovementIsEmpty) {
  TAUBadge b;
  EXPECT_EQ(b.BIID, 0);
  EXPECT_EQ(b.Count, 0);
  EXPECT_EQ(b.Comment, "");
  EXPECT_EQ(b.BadgeDate, 0);
  EXPECT_EQ(b.BadgeReasonID, 0);
  EXPECT_EQ(b.Deleted, 0);
  EXPECT_EQ(b.ID, 0);
}

TEST_F(TBadgesBaseTest, InventoryRoundTrip) {
  const int32_t biid = StoreInventory(25, EncodeDate(2021, 3, 4));
  ASSERT_GT(biid, 0);
  EXPECT_EQ(Column("BadgesInventory", "BadgeDate", biid), "2021-03-04");
  EXPECT_EQ(Column("BadgesInventory", "BadgeTypeID", biid), "2");

  // A second object, so the values checked below can come from the stored row alone.
  TAUBadge loaded;
  loaded.BIID = biid;
  ASSERT_TRUE(loaded.LoadInventory());
  EXPECT_EQ(loaded.BadgeTypeID, 2);
  EXPECT_EQ(loaded.Count, 25);
  EXPECT_EQ(loaded.Comment, "Lieferung \"März\"");
  EXPECT_EQ(loaded.BadgeReasonID, 12);
  EXPECT_EQ(loaded.Deleted, 0);
  EXPECT_EQ(loaded.BadgeDate, EncodeDate(2021, 3, 4));
  EXPECT_EQ(loaded.BIID, biid);
}

TEST_F(TBadgesBaseTest, DateNeverSetIsStoredAsTheZeroDay) {
  const int32_t biid = StoreInventory(1);
  // Day 0 of TDateTime is 30 December 1899; a date left at its default is therefore stored as a
  // date text, not as NULL or an empty text.
  EXPECT_EQ(Column("BadgesInventory", "BadgeDate", biid), "1899-12-30");
}

TEST_F(TBadgesBaseTest, UnreadableDatesLoadAsZero) {
  // No text, a word, and a text of the right shape whose month 13 and day 45 do not exist. The
  // load itself must still succeed.
  for (const char* text : {"", "gestern", "2021-13-45"}) {
    SCOPED_TRACE(text);
    const int32_t biid = StoreInventory(1, EncodeDate(2020, 1, 1));
    ASSERT_TRUE(db.Exec("UPDATE BadgesInventory SET BadgeDate = ? WHERE ID = ?", {text, biid}));
    TAUBadge b;
    b.BIID = biid;
    ASSERT_TRUE(b.LoadInventory());
    EXPECT_EQ(b.BadgeDate, 0);
  }
}

TEST_F(TBadgesBaseTest, LoadOfMissingRowChangesNothing) {
  TAUBadge b;
  b.BIID = 4711;
  b.Count = 3;
  b.Comment = "bleibt";
  EXPECT_FALSE(b.LoadInventory());
  EXPECT_EQ(b.Count, 3);
  EXPECT_EQ(b.Comment, "bleibt");
  EXPECT_TRUE(b.GetFields().empty());
}

TEST_F(TBadgesBaseTest, CountThatIsNoIntegerRaises) {
  const int32_t biid = StoreInventory(5);
  // SQLite lets a text stand in a numeric column, so the row can hold a count that the conversion
  // on loading has to refuse.
  ASSERT_TRUE(db.Exec("UPDATE BadgesInventory SET Count = 'fünf' WHERE ID = ?", {biid}));
  TAUBadge b;
  b.BIID = biid;
  EXPECT_THROW(b.LoadInventory(), EConvertError);
  EXPECT_EQ(b.Count, 0);
}

TEST_F(TBadgesBaseTest, CountZero) {
  TAUBadge b;
  b.Count = 0;
  EXPECT_TRUE(b.InsertInventory());  // only the badge classes refuse it
  EXPECT_EQ(Column("BadgesInventory", "Count", b.BIID), "0");
  b.Comment = "geändert";
  // The insert accepts a count of 0 but the update refuses it before anything is written: the new
  // comment stays out of the row.
  EXPECT_FALSE(b.UpdateInventory());
  EXPECT_EQ(Column("BadgesInventory", "Comment", b.BIID), "");
}

TEST_F(TBadgesBaseTest, UpdateRewritesTheRow) {
  TAUBadge b;
  // The object takes just the key and never loads the row, so the columns checked below come from
  // the fields set here. Going from 10 to -4 also turns a receipt into an issue.
  b.BIID = StoreInventory(10);
  b.Count = -4;
  b.BadgeReasonID = 2;
  b.Comment = "Verlust";
  b.BadgeDate = EncodeDate(2022, 12, 31);
  ASSERT_TRUE(b.UpdateInventory());
  EXPECT_EQ(Column("BadgesInventory", "Count", b.BIID), "-4");
  EXPECT_EQ(Column("BadgesInventory", "BadgeReasonID", b.BIID), "2");
  EXPECT_EQ(Column("BadgesInventory", "BadgeDate", b.BIID), "2022-12-31");
}

TEST_F(TBadgesBaseTest, SoftDeleteTwiceKeepsRowAndFieldMap) {
  TAUBadge b;
  b.BIID = StoreInventory(10);
  ASSERT_TRUE(b.LoadInventory());
  // The field map holds what was loaded. Deleting sets the Deleted member to 1 but must leave the
  // map as it was read.
  const AnsiStringHash before = b.GetFields();
  EXPECT_TRUE(b.DeleteInventory());
  EXPECT_TRUE(b.DeleteInventory());
  EXPECT_EQ(b.Deleted, 1);
  EXPECT_EQ(b.GetFields(), before);
  EXPECT_EQ(Column("BadgesInventory", "Deleted", b.BIID), "1");
}

TEST_F(TBadgesBaseTest, RemoveDeletesTheRowOnce) {
  TAUBadge b;
  // Kept apart, because a successful removal sets b.BIID to 0; the second removal then has no row
  // to delete and returns false.
  const int32_t biid = StoreInventory(10);
  b.BIID = biid;
  EXPECT_TRUE(b.RemoveInventory());
  EXPECT_EQ(b.BIID, 0);
  EXPECT_EQ(Rows("BadgesInventory", "ID = " + std::to_string(biid)), 0);
  EXPECT_FALSE(b.RemoveInventory());
}

TEST_F(TBadgesBaseTest, MissingRowIsNeitherUpdatedNorDeleted) {
  TAUBadge b;
  b.BIID = 999;
  b.Count = 5;
  EXPECT_FALSE(b.UpdateInventory());
  EXPECT_FALSE(b.DeleteInventory());
  EXPECT_EQ(b.Deleted, 0);
  EXPECT_EQ(b.BIID, 999);
  EXPECT_EQ(Rows("BadgesInventory"), 0);
}

TEST_F(TBadgesBaseTest, ReasonLists) {
  // These fill the gap between the reasons already stored, 1 to 7 and 11 to 13. The issue reasons
  // end at 10 and the receipt reasons begin at 11.
  for (int id : {8, 9, 10})
    ASSERT_TRUE(
        db.Exec("INSERT INTO BadgesReasons (ID, Reason) VALUES (?, ?)", {id, "Grund " + std::to_string(id)}));
  EXPECT_EQ(Ids(TBadgesBase::GetAllReasons()),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(Ids(TBadgesBase::GetIssueReasons()), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(Ids(TBadgesBase::GetReceiptReasons()), (std::vector<int32_t>{11, 12, 13}));
  EXPECT_EQ(TBadgesBase::GetReceiptReasons().at(12), "Anfangsbestand");

  TRecordingList list;
  list.items.emplace_back(99, "alt");
  TBadgesBase::FillReasonList(TBadgesBase::GetIssueReasons(), &list);
  std::vector<int32_t> listed;
  for (const auto& item : list.items) listed.push_back(item.first);
  // Reasons 6 and 7 belong to the issue reasons but are not offered in the list. Position and ID
  // therefore part: index 5 holds reason 8.
  EXPECT_EQ(listed, (std::vector<int32_t>{1, 2, 3, 4, 5, 8, 9, 10}));
  EXPECT_EQ(list.items[2].second, "Beschädigung");
  EXPECT_EQ(list.selected, 0);

  TBadgesBase::FillReasonList(TBadgesBase::GetReceiptReasons(), &list);
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0], (std::pair<int32_t, std::string>{11, "Lieferung"}));
}

TEST_F(TBadgesBaseTest, ReasonListEdges) {
  TRecordingList list;
  list.items.emplace_back(99, "alt");
  TBadgesBase::FillReasonList({}, &list);
  EXPECT_TRUE(list.items.empty());
  EXPECT_EQ(list.clears, 1);
  // With no entry there is nothing to preselect, so the index must not become 0.
  EXPECT_EQ(list.selected, -1);
  TBadgesBase::FillReasonList(TBadgesBase::GetAllReasons(), nullptr);  // nothing to fill

  ASSERT_TRUE(db.Exec("DROP TABLE BadgesReasons"));
  // A failed query gives an empty map, not an exception.
  EXPECT_TRUE(TBadgesBase::GetAllReasons().empty());
}

// The movement shape every badge class with one detail row per booking
// shares, run for each of them.
template <class T>
class TDetailBadgeTest : public BadgeStockTest {
 protected:
  // The sign chooses the reason, 1 for an issue and 11 for a receipt, and the overloads of
  // SetDetail fill the columns in which the detail tables differ.
  T Movement(int32_t count) {
    T b;
    b.Count = count;
    b.BadgeReasonID = count < 0 ? 1 : 11;
    b.BadgeDate = EncodeDate(2023, 2, 1);
    SetDetail(b);
    return b;
  }
  static void SetDetail(TInspectionBadge& b) {
    b.BadgeYear = 2009;
    b.AUID = 4;
  }
  static void SetDetail(TAUBadge& b) {
    b.BadgeYear = 2023;
    b.AUID = 4;
  }
  static void SetDetail(TGAPBadge& b) { b.GAPID = 4; }
  static void SetDetail(TParticleBadge& b) {
    b.Color = pcYellow;
    b.VehicleID = 4;
  }
  std::string Table() { return T().GetTableName(); }
};

using DetailBadges = ::testing::Types<TInspectionBadge, TAUBadge, TGAPBadge, TParticleBadge>;
// Runs every TYPED_TEST of this suite once per listed class. The fixture is a template, so the
// bodies reach its members through this->; a bare name would not be looked up in the dependent
// base.
TYPED_TEST_SUITE(TDetailBadgeTest, DetailBadges);

TYPED_TEST(TDetailBadgeTest, ReceiptsAndIssuesKeepTheirSign) {
  for (int32_t count : {10, 1, -1, -3}) {
    SCOPED_TRACE(count);
    TypeParam b = this->Movement(count);
    ASSERT_TRUE(b.InsertBadge());
    EXPECT_EQ(this->Column("BadgesInventory", "Count", b.BIID), std::to_string(count));
    EXPECT_EQ(this->Column("BadgesInventory", "BadgeTypeID", b.BIID),
              std::to_string(TypeParam().BadgeTypeID));
    // A booking yields two keys: ID names the detail row and BIID the inventory row it points to.
    EXPECT_EQ(this->Column(this->Table(), "BIID", b.ID), std::to_string(b.BIID));

    TypeParam loaded;
    loaded.BIID = b.BIID;
    ASSERT_TRUE(loaded.LoadByBIID());
    EXPECT_EQ(loaded.ID, b.ID);
    EXPECT_EQ(loaded.Count, count);
  }
}

// Inside a caller's transaction insert, update and removal take part in it:
// the caller's rollback undoes all three, its commit keeps them.
TYPED_TEST(TDetailBadgeTest, JoinTheCallersTransaction) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    // Stored before the transaction opens, so the rollback round has committed rows to which the
    // update and the removal must be undone.
    TypeParam stored = this->Movement(5);
    ASSERT_TRUE(stored.InsertBadge());
    TypeParam removed = this->Movement(7);
    ASSERT_TRUE(removed.InsertBadge());
    const std::string before = this->Snapshot();

    ASSERT_TRUE(this->db.BeginTransaction());
    TypeParam b = this->Movement(-1);
    EXPECT_TRUE(b.InsertBadge());
    EXPECT_GT(b.BIID, 0);
    stored.Comment = "neu";
    EXPECT_TRUE(stored.UpdateBadge());
    EXPECT_TRUE(removed.Remove());
    EXPECT_TRUE(DBInTransaction());  // the caller's transaction is still open
    // Read on the same connection, so it already shows the uncommitted changes; the commit must
    // keep exactly this state.
    const std::string inside = this->Snapshot();
    if (commit) {
      ASSERT_TRUE(this->db.Commit());
      EXPECT_EQ(this->Snapshot(), inside);
    } else {
      ASSERT_TRUE(this->db.Rollback());
      EXPECT_EQ(this->Snapshot(), before);
    }
    EXPECT_FALSE(DBInTransaction());
  }
}

TYPED_TEST(TDetailBadgeTest, FailedDetailInsertLeavesTheBookAsItWas) {
  TypeParam stored = this->Movement(5);
  ASSERT_TRUE(stored.InsertBadge());
  const std::string before = this->Snapshot();
  // Set after the first booking, because the trigger refuses any later insert into the detail
  // table, a wanted one too.
  this->FailInsertsInto(this->Table());

  TypeParam b = this->Movement(-1);
  EXPECT_FALSE(b.InsertBadge());
  // Both keys are back to 0, so the object does not name rows that were rolled back.
  EXPECT_EQ(b.BIID, 0);
  EXPECT_EQ(b.ID, 0);
  EXPECT_FALSE(DBInTransaction());
  EXPECT_EQ(this->Snapshot(), before);
}

TYPED_TEST(TDetailBadgeTest, FailedCommitLeavesTheBookAsItWas) {
  const std::string before = this->Snapshot();
  // The trigger stores a child row whose parent 1 does not exist. The foreign key is deferred, so
  // the insert passes and the commit is what fails.
  this->FailCommitsAfterInsertInto(this->Table());
  {  // the statements pass, only the commit is refused
    TDBTransaction probe;
    ASSERT_TRUE(this->db.Exec("INSERT INTO " + this->Table() + " (BIID) VALUES (0)"));
    ASSERT_FALSE(probe.Commit());
  }
  ASSERT_EQ(this->Snapshot(), before);
  TypeParam b = this->Movement(-1);
  EXPECT_FALSE(b.InsertBadge());
  EXPECT_EQ(b.BIID, 0);
  EXPECT_FALSE(DBInTransaction());
  EXPECT_EQ(this->Snapshot(), before);
}

TYPED_TEST(TDetailBadgeTest, FailedDetailUpdateRollsBackTheInventory) {
  TypeParam b = this->Movement(-1);
  ASSERT_TRUE(b.InsertBadge());
  const std::string before = this->Snapshot();
  // The inventory table stays writable, so a changed count could remain there alone if both
  // updates were not undone together.
  this->FailUpdatesOf(this->Table());
  b.Comment = "geändert";
  b.Count = -2;
  EXPECT_FALSE(b.UpdateBadge());
  EXPECT_EQ(this->Snapshot(), before);
}

TYPED_TEST(TDetailBadgeTest, SoftDeleteThenHardRemove) {
  TypeParam b = this->Movement(-1);
  ASSERT_TRUE(b.InsertBadge());
  ASSERT_TRUE(b.DeleteBadge());
  EXPECT_EQ(this->Column("BadgesInventory", "Deleted", b.BIID), "1");
  // The soft delete marks the inventory row and leaves the detail row, which Remove then deletes
  // along with it.
  EXPECT_EQ(this->Rows(this->Table()), 1);
  ASSERT_TRUE(b.Remove());
  EXPECT_EQ(b.ID, 0);
  EXPECT_EQ(b.BIID, 0);
  EXPECT_EQ(this->Rows(this->Table()), 0);
  EXPECT_EQ(this->Rows("BadgesInventory"), 0);
  EXPECT_FALSE(b.Remove());
}

TYPED_TEST(TDetailBadgeTest, FailedInventoryRemovalKeepsTheDetailRow) {
  TypeParam b = this->Movement(-1);
  ASSERT_TRUE(b.InsertBadge());
  // Saved because a successful removal sets both keys to 0; after a failed one the object must
  // still name its rows.
  const int32_t biid = b.BIID;
  const int32_t id = b.ID;
  const std::string before = this->Snapshot();
  this->FailDeletesFrom("BadgesInventory");
  EXPECT_FALSE(b.Remove());
  EXPECT_EQ(b.BIID, biid);
  EXPECT_EQ(b.ID, id);
  EXPECT_FALSE(DBInTransaction());
  EXPECT_EQ(this->Snapshot(), before);
}

}  // namespace
