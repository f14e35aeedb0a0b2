/*
 * Checks how the toolkit books badge movements and reports stock. BookBadges takes a badge by its
 * base class; glue seals get cases of their own, as receipts of a run of consecutive numbers and
 * as issues of chosen seals, where a failure must leave no part behind. The second fixture books
 * several kinds and asks GetCurrentInventory for figures per kind, year and colour. Its longest
 * test compares those figures with plain SQL sums over the movements after each of a series of
 * writes.
 */
#include "Tbitoolkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Taubadge.h"
#include "TbadgesbaseTestSupport.h"
#include "Tgapbadge.h"
#include "Tgluebadge.h"
#include "Tinspectionbadge.h"
#include "Tparticlebadge.h"
#include "Tvumoindexes.h"
#include "Tvumokepttables.h"

namespace {

class TBIToolkitTest : public BadgeStockTest {
 protected:
  // Describes a receipt of the seals first to first + count - 1, so prefix B-12, first 100 and
  // count 5 mean 100 to 104. Nothing is stored until the result is passed to BookBadges.
  TGlueBadge Seals(const std::string& prefix, int32_t first, int32_t count) {
    TGlueBadge b;
    b.NumberPrefix = prefix;
    b.BadgeNumber = first;
    b.Count = count;
    b.BadgeReasonID = 11;
    b.BadgeDate = EncodeDate(2022, 4, 1);
    return b;
  }
  // Gives 0 when no such seal is read. Callers pass the prefix in capitals, even after a booking
  // made in small letters.
  int32_t SealID(const std::string& prefix, int32_t number) {
    TDBRowList rows;
    if (!db.Select("SELECT ID FROM GlueBadge WHERE NumberPrefix = ? AND BadgeNumber = ?", rows,
                   {prefix, number}))
      return 0;
    return StrToInt(rows[0]["ID"]);
  }
  // Seal issue of chosen seals.
  TGlueBadge Issue(int32_t count) {
    // The seals to issue are not part of this object: they come as the ID list given to BookBadges
    // or, for a single seal, through ID.
    TGlueBadge b;
    b.Count = count;
    b.BadgeReasonID = 1;
    return b;
  }

  TBIToolkit toolkit;
};

TEST_F(TBIToolkitTest, OtherKindsAreBookedByTheirClass) {
  // The same four objects serve all cases, so a booking can start from one that already carries a
  // BIID; the row count shows that it adds a new row all the same.
  TInspectionBadge inspection;
  TAUBadge au;
  TParticleBadge particle;
  TGAPBadge gap;
  struct Case {
    const char* name;
    TBadgesBase* badge;
    int32_t count;
    bool booked;
  };
  // The bound is inclusive on both sides of zero: with 99999, a count of 99999 is booked while
  // 100000 and -100000 are refused. Zero is refused for three kinds, but particulate badges accept
  // it.
  const Case cases[] = {
      {"inspection receipt", &inspection, 25, true},
      {"inspection issue", &inspection, -1, true},
      {"inspection zero", &inspection, 0, false},
      {"AU receipt", &au, 100, true},
      {"AU issue", &au, -2, true},
      {"AU zero", &au, 0, false},
      {"AU receipt at the bound", &au, TBIToolkit::kMaxBookingCount, true},
      {"AU receipt above the bound", &au, TBIToolkit::kMaxBookingCount + 1, false},
      {"AU issue above the bound", &au, -TBIToolkit::kMaxBookingCount - 1, false},
      {"particulate receipt", &particle, 50, true},
      {"particulate issue", &particle, -1, true},
      {"particulate zero", &particle, 0, true},
      {"particulate above the bound", &particle, TBIToolkit::kMaxBookingCount + 1, false},
      {"GAP receipt", &gap, 10, true},
      {"GAP issue", &gap, -1, true},
      {"GAP zero", &gap, 0, false},
      {"GAP issue above the bound", &gap, -TBIToolkit::kMaxBookingCount - 1, false},
      {"inspection above the bound", &inspection, TBIToolkit::kMaxBookingCount + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBadgesBase* badge = c.badge;
    badge->Count = c.count;
    const int32_t before = Rows("BadgesInventory");
    // A list of seal IDs means something for glue seals alone; passing one here shows that it does
    // not disturb the other kinds.
    const std::vector<int32_t> ignored{1, 2};
    EXPECT_EQ(toolkit.BookBadges(*badge, &ignored), c.booked);
    EXPECT_EQ(Rows("BadgesInventory"), before + (c.booked ? 1 : 0));
    if (c.booked) {
      EXPECT_EQ(Column("BadgesInventory", "Count", badge->BIID), std::to_string(c.count));
      EXPECT_EQ(Rows(badge->GetTableName(), "BIID = " + std::to_string(badge->BIID)), 1);
    }
  }
}

TEST_F(TBIToolkitTest, RangeReceipt) {
  // The prefix is given in small letters and looked up below in capitals.
  TGlueBadge b = Seals("b-12", 100, 5);
  ASSERT_TRUE(toolkit.BookBadges(b));
  ASSERT_GT(b.BIID, 0);
  // The range is one movement of 5 with five seal rows hanging on it, not five movements of 1.
  EXPECT_EQ(Column("BadgesInventory", "Count", b.BIID), "5");
  EXPECT_EQ(Column("BadgesInventory", "BadgeTypeID", b.BIID), "3");
  EXPECT_EQ(Rows("GlueBadge"), 5);
  for (int32_t n = 100; n <= 104; ++n) {
    SCOPED_TRACE(n);
    const int32_t id = SealID("B-12", n);
    ASSERT_GT(id, 0);
    // BIID names the receipt that brought the seal. BIAID and AUID stay 0 as long as it has not
    // been issued.
    EXPECT_EQ(Column("GlueBadge", "BIID", id), std::to_string(b.BIID));
    EXPECT_EQ(Column("GlueBadge", "BIAID", id), "0");
    EXPECT_EQ(Column("GlueBadge", "AUID", id), "0");
  }
}

TEST_F(TBIToolkitTest, RangeOverlappingStoredSealsIsRefused) {
  TGlueBadge single = Seals("B-12", 103, 1);
  ASSERT_TRUE(toolkit.BookBadges(single));
  const std::string before = Snapshot();
  // Five numbers from each start meet the stored 103 in a different place: 100 to 104 inside, 103
  // to 107 at the beginning, 99 to 103 at the end.
  for (int32_t first : {100, 103, 99}) {
    SCOPED_TRACE(first);
    TGlueBadge b = Seals("b-12", first, 5);
    EXPECT_FALSE(toolkit.BookBadges(b));
    EXPECT_EQ(b.BIID, 0);
  }
  EXPECT_EQ(Snapshot(), before);
  TGlueBadge other = Seals("B-13", 100, 5);  // another prefix is another seal
  EXPECT_TRUE(toolkit.BookBadges(other));
  // Covers 104 to 106 and so begins right behind the stored 103, which must not count as an
  // overlap.
  TGlueBadge after = Seals("B-12", 104, 3);
  EXPECT_TRUE(toolkit.BookBadges(after));
}

TEST_F(TBIToolkitTest, RangeCheck) {
  struct Case {
    const char* prefix;
    int32_t first, last;
    bool free;
  };
  // The accepted prefixes are one letter, a hyphen and at most two digits; the umlaut counts as
  // one letter although UTF-8 needs two bytes for it. The last cases fail on the numbers: 10 to 9
  // runs backwards, and 7 to 7 and 1 to 100 both contain the stored A-1 7.
  const Case cases[] = {
      {"B-12", 1, 10, true}, {"B-1", 5, 5, true},    {"B-", 1, 2, true},    {"Ä-12", 1, 2, true},
      {"B12", 1, 2, false},  {"-B12", 1, 2, false},  {"BB-1", 1, 2, false}, {"B-123", 1, 2, false},
      {"", 1, 2, false},     {"B-12", 10, 9, false}, {"A-1", 7, 7, false},  {"A-1", 1, 100, false},
  };
  TGlueBadge stored = Seals("A-1", 7, 1);
  ASSERT_TRUE(toolkit.BookBadges(stored));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + " " + std::to_string(c.first));
    EXPECT_EQ(toolkit.IsGlueRangeFree(c.prefix, c.first, c.last), c.free);
  }
}

TEST_F(TBIToolkitTest, RangeCheckWhoseQueryFailsIsNoFreeRange) {
  ASSERT_TRUE(db.Exec("DROP TABLE GlueBadge"));
  // With the table gone no overlapping seal can be read, and that must not be taken for a free
  // range.
  EXPECT_FALSE(toolkit.IsGlueRangeFree("B-12", 1, 10));
}

TEST_F(TBIToolkitTest, SingleSealNeedsNoSealForm) {
  // The prefix has no hyphen and would fail the range check's form; a receipt of one seal takes it
  // nevertheless, but still refuses a seal that is already stored.
  TGlueBadge b = Seals("ab", 5, 1);
  ASSERT_TRUE(toolkit.BookBadges(b));
  EXPECT_GT(SealID("AB", 5), 0);
  TGlueBadge again = Seals("AB", 5, 1);
  EXPECT_FALSE(toolkit.BookBadges(again));
  EXPECT_EQ(Rows("GlueBadge"), 1);
}

TEST_F(TBIToolkitTest, FailingSealInsertRollsBackTheWholeRange) {
  const std::string before = Snapshot();
  // Just number 103 is refused, so the other four seals and the movement could go in and must be
  // taken back with it.
  ASSERT_TRUE(
      db.Exec("CREATE TRIGGER fail_103 BEFORE INSERT ON GlueBadge "
              "WHEN NEW.BadgeNumber = 103 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  TGlueBadge b = Seals("B-12", 100, 5);
  EXPECT_FALSE(toolkit.BookBadges(b));
  EXPECT_EQ(b.BIID, 0);
  EXPECT_FALSE(DBInTransaction());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(TBIToolkitTest, FailedCommitRollsBackTheWholeRange) {
  const std::string before = Snapshot();
  // Here each seal insert passes and the commit is refused, so the rollback has to follow a range
  // that was written in full.
  FailCommitsAfterInsertInto("GlueBadge");
  TGlueBadge b = Seals("B-12", 100, 5);
  EXPECT_FALSE(toolkit.BookBadges(b));
  EXPECT_FALSE(DBInTransaction());
  EXPECT_EQ(Snapshot(), before);
}

// A range booked inside a caller's transaction is the caller's to keep; one
// that fails there takes back only its own rows.
TEST_F(TBIToolkitTest, RangeJoinsTheCallersTransaction) {
  ASSERT_TRUE(
      db.Exec("CREATE TRIGGER fail_203 BEFORE INSERT ON GlueBadge "
              "WHEN NEW.BadgeNumber = 203 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  ASSERT_TRUE(db.BeginTransaction());
  TGlueBadge kept = Seals("B-12", 100, 5);
  EXPECT_TRUE(toolkit.BookBadges(kept));
  // Fails at 203 within the range 200 to 204. Its movement and seals must go, while the first
  // range, not yet committed, stays and the caller's transaction remains open.
  TGlueBadge refused = Seals("B-12", 200, 5);
  EXPECT_FALSE(toolkit.BookBadges(refused));
  EXPECT_TRUE(DBInTransaction());
  ASSERT_TRUE(db.Commit());
  EXPECT_EQ(Rows("GlueBadge"), 5);
  EXPECT_EQ(Rows("BadgesInventory"), 1);
}

TEST_F(TBIToolkitTest, IssueOfChosenSeals) {
  TGlueBadge range = Seals("C-1", 1, 3);
  ASSERT_TRUE(toolkit.BookBadges(range));
  const std::vector<int32_t> chosen{SealID("C-1", 3), SealID("C-1", 1)};
  // The count disagrees with the list on purpose. The two chosen seals decide: -2 is stored and
  // also written back to the object.
  TGlueBadge b = Issue(-3);
  ASSERT_TRUE(toolkit.BookBadges(b, &chosen));
  EXPECT_EQ(b.Count, -2);
  EXPECT_EQ(Column("BadgesInventory", "Count", b.BIID), "-2");
  for (int32_t id : chosen) EXPECT_EQ(Column("GlueBadge", "BIAID", id), std::to_string(b.BIID));
  EXPECT_EQ(Column("GlueBadge", "BIAID", SealID("C-1", 2)), "0");

  // Tells an empty answer from a failed query, since both give an empty list.
  bool ok = false;
  const TDBRowList free = toolkit.GetFreeGlueBadges(false, &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(free.size(), 1u);
  EXPECT_EQ(free[0].at("ID"), std::to_string(SealID("C-1", 2)));
  EXPECT_EQ(free[0].at("NumberPrefix"), "C-1");
  EXPECT_EQ(free[0].at("BadgeNumber"), "2");
}

TEST_F(TBIToolkitTest, IssueWithAUsedSealTakesNothing) {
  TGlueBadge range = Seals("C-1", 1, 3);
  ASSERT_TRUE(toolkit.BookBadges(range));
  const std::vector<int32_t> first{SealID("C-1", 2)};
  TGlueBadge earlier = Issue(-1);
  ASSERT_TRUE(toolkit.BookBadges(earlier, &first));
  const std::string before = Snapshot();

  struct Case {
    const char* name;
    std::vector<int32_t> ids;
  };
  // Each list also names a seal that is free, which must stay free when the issue is refused. The
  // doubled seal would otherwise be booked as two pieces though one leaves the stock.
  const Case cases[] = {
      {"one used", {SealID("C-1", 1), SealID("C-1", 2)}},
      {"one missing", {SealID("C-1", 1), 4711}},
      {"twice the same", {SealID("C-1", 3), SealID("C-1", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGlueBadge b = Issue(-2);
    EXPECT_FALSE(toolkit.BookBadges(b, &c.ids));
    EXPECT_FALSE(DBInTransaction());
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(TBIToolkitTest, GlueBookingsThatAreRefused) {
  TGlueBadge range = Seals("C-1", 1, 3);
  ASSERT_TRUE(toolkit.BookBadges(range));
  const std::string before = Snapshot();
  const std::vector<int32_t> none;

  TGlueBadge zero = Issue(0);
  EXPECT_FALSE(toolkit.BookBadges(zero));
  TGlueBadge noIds = Issue(-2);
  EXPECT_FALSE(toolkit.BookBadges(noIds));
  TGlueBadge emptyIds = Issue(-1);
  EXPECT_FALSE(toolkit.BookBadges(emptyIds, &none));
  // Without a list, an issue of one takes the seal named by ID, and 0 names none.
  TGlueBadge noSeal = Issue(-1);  // one seal, but none chosen
  noSeal.ID = 0;
  EXPECT_FALSE(toolkit.BookBadges(noSeal));
  // More than one booking takes, as a range or as chosen seals.
  TGlueBadge tooMany = Seals("D-1", 1, TBIToolkit::kMaxBookingCount + 1);
  // The prefix is well formed and its numbers are free, so the count alone is the reason for the
  // refusal.
  EXPECT_FALSE(toolkit.BookBadges(tooMany));
  // One seal repeated would fail as a duplicate too; the test that follows uses distinct free
  // seals, so that there the bound decides.
  const std::vector<int32_t> tooManyIds(size_t(TBIToolkit::kMaxBookingCount) + 1, SealID("C-1", 1));
  TGlueBadge tooManyChosen = Issue(-1);
  EXPECT_FALSE(toolkit.BookBadges(tooManyChosen, &tooManyIds));
  EXPECT_EQ(Snapshot(), before);
}

// As many chosen seals as one booking takes are issued; one more, each of
// them free, is refused and takes none.
TEST_F(TBIToolkitTest, AnIssueTakesAtMostTheMostChosenSealsOfABooking) {
  TGlueBadge most = Seals("E-1", 1, TBIToolkit::kMaxBookingCount);
  ASSERT_TRUE(toolkit.BookBadges(most));
  // A second receipt is needed for the extra seal, because one booking takes no more than the
  // bound.
  TGlueBadge one = Seals("E-1", TBIToolkit::kMaxBookingCount + 1, 1);
  ASSERT_TRUE(toolkit.BookBadges(one));
  std::vector<int32_t> free;
  ASSERT_EQ(toolkit.EachFreeGlueBadge(
                false, [&free](int32_t id, const std::string&, const std::string&) { free.push_back(id); }),
            TBIToolkit::kMaxBookingCount + 1);
  const int32_t bookings = Rows("BadgesInventory");

  // The count of -1 lies well within the bound; the length of the list is what gets this issue
  // refused.
  TGlueBadge tooMany = Issue(-1);
  EXPECT_FALSE(toolkit.BookBadges(tooMany, &free));
  EXPECT_EQ(Rows("GlueBadge", "BIAID <> 0"), 0);
  EXPECT_EQ(Rows("BadgesInventory"), bookings);

  // One seal fewer makes the list exactly as long as the bound, 99999, and the same kind of
  // booking goes through.
  free.pop_back();
  TGlueBadge allOneTakes = Issue(-1);
  ASSERT_TRUE(toolkit.BookBadges(allOneTakes, &free));
  EXPECT_EQ(Column("BadgesInventory", "Count", allOneTakes.BIID), "-99999");
  EXPECT_EQ(Rows("GlueBadge", "BIAID <> 0"), TBIToolkit::kMaxBookingCount);
}

TEST_F(TBIToolkitTest, SingleIssueGoesToTheSealRecord) {
  TGlueBadge range = Seals("C-1", 1, 2);
  ASSERT_TRUE(toolkit.BookBadges(range));
  TGlueBadge b = Issue(-1);
  // No list is passed, so ID picks the seal. The booking then writes the AUID and the movement's
  // BIID into that seal's row.
  b.ID = SealID("C-1", 2);
  b.AUID = 17;
  b.BadgeReasonID = 6;
  ASSERT_TRUE(toolkit.BookBadges(b));
  EXPECT_EQ(Column("GlueBadge", "AUID", b.ID), "17");
  EXPECT_EQ(Column("GlueBadge", "BIAID", b.ID), std::to_string(b.BIID));

  TGlueBadge found;
  found.AUID = 17;
  ASSERT_TRUE(found.FindByAUID());
  // Releasing makes the seal free again, so both seals of the range are listed below.
  ASSERT_TRUE(found.Release());
  EXPECT_EQ(toolkit.GetFreeGlueBadges(false).size(), 2u);
}

TEST_F(TBIToolkitTest, FreeSeals) {
  for (bool onlyFirst : {false, true}) {
    bool ok = false;
    EXPECT_TRUE(toolkit.GetFreeGlueBadges(onlyFirst, &ok).empty());
    // An empty table is a valid answer, not a failure.
    EXPECT_TRUE(ok);
  }
  TGlueBadge range = Seals("D-1", 1, 4);
  ASSERT_TRUE(toolkit.BookBadges(range));
  EXPECT_EQ(toolkit.GetFreeGlueBadges(false).size(), 4u);
  EXPECT_EQ(toolkit.GetFreeGlueBadges(true).size(), 1u);

  // The same seals as they are read, in the table's order.
  std::vector<std::string> seals;
  const auto each = [&seals](int32_t id, const std::string& prefix, const std::string& number) {
    seals.push_back(std::to_string(id) + " " + prefix + " " + number);
  };
  EXPECT_EQ(toolkit.EachFreeGlueBadge(false, each), 4);
  const std::string first = std::to_string(SealID("D-1", 1));
  EXPECT_EQ(seals.front(), first + " D-1 1");
  EXPECT_EQ(seals.back(), std::to_string(SealID("D-1", 4)) + " D-1 4");
  seals.clear();
  // With the first argument true the reading ends after one seal, so the callback runs once and
  // the result is 1.
  EXPECT_EQ(toolkit.EachFreeGlueBadge(true, each), 1);
  EXPECT_EQ(seals, std::vector<std::string>{first + " D-1 1"});

  ASSERT_TRUE(db.Exec("DROP TABLE GlueBadge"));
  // Starts as true so that the failed query has to set it to false itself.
  bool ok = true;
  EXPECT_TRUE(toolkit.GetFreeGlueBadges(false, &ok).empty());
  EXPECT_FALSE(ok);
  // -1 stands for a failed query, because 0 already means that no seal is free.
  EXPECT_EQ(toolkit.EachFreeGlueBadge(false, each), -1);
}

class TBIToolkitInventoryTest : public TBIToolkitTest {
 protected:
  // Takes the badge by value: callers can pass temporaries, and what booking writes into the
  // object is dropped. With deleted set, the movement is booked and then soft-deleted, so its row
  // exists but must not count. A failed ASSERT leaves this helper alone, not the calling test.
  template <class T>
  void Book(T b, int32_t count, bool deleted = false) {
    b.Count = count;
    ASSERT_TRUE(toolkit.BookBadges(b));
    if (deleted) {
      ASSERT_TRUE(b.DeleteBadge());
    }
  }
  template <class T>
  T WithYear(int32_t year) {
    T b;
    b.BadgeYear = year;
    return b;
  }
  TParticleBadge WithColor(int32_t color) {
    TParticleBadge b;
    b.Color = color;
    return b;
  }
};

TEST_F(TBIToolkitInventoryTest, StockPerKindYearAndColour) {
  Book(WithYear<TAUBadge>(2010), 10);
  Book(WithYear<TAUBadge>(0), 5);
  Book(WithYear<TAUBadge>(2010), -3);
  Book(WithYear<TAUBadge>(2010), 4, true);
  Book(WithYear<TAUBadge>(2012), 7);
  Book(WithYear<TInspectionBadge>(2008), 25);
  Book(WithYear<TInspectionBadge>(2009), 30);
  Book(WithYear<TInspectionBadge>(2009), -1);
  Book(WithColor(pcRed), 20);
  Book(WithColor(pcYellow), 100);
  Book(WithColor(pcYellow), -1);
  Book(WithColor(pcNone), 0);
  Book(WithColor(pcGreen), 9, true);
  Book(TGAPBadge(), 12);
  Book(TGAPBadge(), -2);
  TGlueBadge seals = Seals("E-1", 1, 6);
  ASSERT_TRUE(toolkit.BookBadges(seals));

  struct Case {
    const char* name;
    std::function<bool(int32_t&)> ask;
    int32_t stock;
  };
  // Copies the badge into the returned function, so badges of different classes fit into one table
  // of cases.
  auto ask = [this](auto badge) {
    return [this, badge](int32_t& stock) { return toolkit.GetCurrentInventory(badge, stock); };
  };
  // AU 2010 gives 10 - 3 + 5 = 12: movements without a year join in, and the deleted 4 does not.
  // Asking for year 0 gives just the 5. For inspection badges year 0 means every year, 25 + 30 - 1
  // = 54, and pcNone likewise means every colour, 20 + 100 - 1 + 0 = 119.
  const Case cases[] = {
      {"AU 2010 with those without a year", ask(WithYear<TAUBadge>(2010)), 12},
      {"AU without a year", ask(WithYear<TAUBadge>(0)), 5},
      {"AU 2012", ask(WithYear<TAUBadge>(2012)), 7},
      {"AU 2011, no rows", ask(WithYear<TAUBadge>(2011)), 0},
      {"inspection all years", ask(WithYear<TInspectionBadge>(0)), 54},
      {"inspection 2009", ask(WithYear<TInspectionBadge>(2009)), 29},
      {"inspection 2007", ask(WithYear<TInspectionBadge>(2007)), 0},
      {"particulate all colours", ask(WithColor(pcNone)), 119},
      {"particulate red", ask(WithColor(pcRed)), 20},
      {"particulate yellow", ask(WithColor(pcYellow)), 99},
      {"particulate green, deleted", ask(WithColor(pcGreen)), 0},
      {"GAP/GSP", ask(TGAPBadge()), 10},
      {"glue seals", ask(TGlueBadge()), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value no case expects, so a stock of 0 must really have been written.
    int32_t stock = -99;
    EXPECT_TRUE(c.ask(stock));
    EXPECT_EQ(stock, c.stock);
  }
}

TEST_F(TBIToolkitInventoryTest, UnknownKind) {
  TAUBadge b;
  // An unknown kind sets the stock to 0 besides returning false, whereas a failed query leaves the
  // caller's value as it was.
  b.BadgeTypeID = 0;
  int32_t stock = 42;
  EXPECT_FALSE(toolkit.GetCurrentInventory(b, stock));
  EXPECT_EQ(stock, 0);
  b.BadgeTypeID = 4;  // a kind whose colour this class does not carry
  stock = 42;
  EXPECT_FALSE(toolkit.GetCurrentInventory(b, stock));
  EXPECT_EQ(stock, 0);
}

TEST_F(TBIToolkitInventoryTest, RowsWithoutDeletedMarkAreNotCounted) {
  Book(TGAPBadge(), 12);
  Book(TGAPBadge(), 3);
  // In SQL NULL != 1 is NULL and not true, so a condition Deleted != 1 drops this row and just the
  // 12 counts.
  ASSERT_TRUE(db.Exec("UPDATE BadgesInventory SET Deleted = NULL WHERE Count = 3"));
  int32_t stock = 0;
  ASSERT_TRUE(toolkit.GetCurrentInventory(TGAPBadge(), stock));
  EXPECT_EQ(stock, 12);
}

// A sum past the 32-bit range is read whole; the 32-bit form says it cannot
// hold it rather than giving a wrong figure.
TEST_F(TBIToolkitInventoryTest, SumsAre64Bit) {
  // Movements larger than a booking takes, stored by the record itself, as
  // a database from before the bound may hold them.
  for (int i = 0; i < 3; ++i) {
    TGAPBadge b;
    // One such count fits into 32 bits; three of them make 3000000000, past the limit of
    // 2147483647.
    b.Count = 1000000000;
    ASSERT_TRUE(b.InsertBadge());
  }
  int64_t sum = 0;
  // The type of the second argument chooses the 64-bit form.
  ASSERT_TRUE(toolkit.GetCurrentInventory(TGAPBadge(), sum));
  EXPECT_EQ(sum, 3000000000LL);
  int32_t stock = 42;
  EXPECT_FALSE(toolkit.GetCurrentInventory(TGAPBadge(), stock));
}

TEST_F(TBIToolkitInventoryTest, FailedQueryIsNoStock) {
  Book(TGAPBadge(), 12);
  ASSERT_TRUE(db.Exec("ALTER TABLE BadgesInventory RENAME TO BadgesInventoryOld"));
  for (int32_t kind = 1; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    TInspectionBadge inspection;
    TAUBadge au;
    TGlueBadge glue;
    TParticleBadge particle;
    TGAPBadge gap;
    // Ordered by BadgeTypeID, 1 for inspection to 5 for GAP/GSP, so kind - 1 is the index. A new
    // entry has to keep this order.
    const TBadgesBase* badges[] = {&inspection, &au, &glue, &particle, &gap};
    int32_t stock = 42;
    EXPECT_FALSE(toolkit.GetCurrentInventory(*badges[kind - 1], stock));
    EXPECT_EQ(stock, 42);
  }
}

// The figures read from the sums kept beside the movements are what the
// movements' sum gives, for every stored form (deleted as NULL, 0, 1 and
// other; a count NULL, real, text or past 32 bits; a movement with two
// badge rows or none, a badge row without its movement, a year as text),
// after every kind of write; a figure the sum cannot give is not given.
TEST_F(TBIToolkitInventoryTest, KeptSumsGiveWhatTheMovementsSumAfterEveryWrite) {
  // A negative result from Exec means failure; zero changed rows still count as success.
  const auto Run = [](const std::string& sql) { return DBConnection->Exec(sql) >= 0; };
  // Movement 7 has two AU badge rows and counts once in 2011 and once in 2012; 8 and 11 have no
  // badge row, and badge rows 98 and 99 have no movement. Deleted as 2 or 'x' still counts, since
  // it differs from 1.
  ASSERT_TRUE(Run(
      "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, Deleted) VALUES (1, 2, 10, 0), (2, 2, 5, 0), (3, "
      "2, -3, NULL), (4, 2, 4, 1), (5, 2, 7, 2), (6, 2, NULL, 0), (7, 2, 6, 0), (8, 2, 9, 0), (9, 4, 20, 0), "
      "(10, 4, -1, 0), (11, 4, 100, 0), (12, 3, 6, 'x'), (13, 5, 12, 0), (14, 1, 25, 0); INSERT INTO AUBadge "
      "(BIID, BadgeYear) VALUES (1, 2010), (2, 0), (3, 2010), (4, 2010), (5, 2011), (6, 2011), (7, 2011), "
      "(7, "
      "2012), (99, 2011), (1, '2010x'); INSERT INTO ParticleBadge (BIID, Color) VALUES (9, 2), (10, '3'), "
      "(98, "
      "4)"));
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  // Demanded first, because without the sums tables the comparison below would say nothing about
  // them.
  for (const char* sums : {kStockSums, kAUBadgeStockSums, kParticleStockSums})
    ASSERT_TRUE(TablesInPlace(*DBConnection).contains(sums)) << sums;

  // Pairs a figure asked of the toolkit with the SQL that computes it from the movements, which
  // serves as the reference.
  struct TFigure {
    std::string name;
    std::function<bool(int64_t&)> read;
    std::string sum;  // the movements' sum, its kind's and year's or colour's bound
  };
  const std::string sum = "SELECT SUM(CI.Count) AS s FROM BadgesInventory CI ";
  const std::string counted = " WHERE CI.Deleted != 1 AND CI.BadgeTypeID = ";
  std::vector<TFigure> figures;
  // 2009 has no rows at all, and 2013 gets its first one from a later write. For 2010 the
  // reference also adds the rows with year 0, as the toolkit does.
  for (int32_t year : {0, 2009, 2010, 2011, 2012, 2013}) {
    const std::string y = std::to_string(year);
    figures.push_back(
        {"AU " + y,
         [this, year](int64_t& s) { return toolkit.GetCurrentInventory(WithYear<TAUBadge>(year), s); },
         sum + "JOIN AUBadge AB ON AB.BIID = CI.ID" + counted + "2 AND (AB.BadgeYear = " + y +
             (year == 2010 ? " OR AB.BadgeYear = 0)" : ")")});
  }
  for (int32_t color : {2, 3, 4})
    figures.push_back({"particulate " + std::to_string(color),
                       [this, color](int64_t& s) { return toolkit.GetCurrentInventory(WithColor(color), s); },
                       sum + "JOIN ParticleBadge PB ON PB.BIID = CI.ID" + counted +
                           "4 AND PB.Color = " + std::to_string(color)});
  // This sum does not join the badge table, so movement 11 with its 100 counts here although no
  // colour has it.
  figures.push_back({"particulate of every colour",
                     [this](int64_t& s) { return toolkit.GetCurrentInventory(WithColor(pcNone), s); },
                     sum + counted + "4"});
  figures.push_back(
      {"inspection of every year",
       [this](int64_t& s) { return toolkit.GetCurrentInventory(WithYear<TInspectionBadge>(0), s); },
       sum + counted + "1"});
  figures.push_back({"glue", [this](int64_t& s) { return toolkit.GetCurrentInventory(TGlueBadge(), s); },
                     sum + counted + "3"});
  figures.push_back({"GAP/GSP", [this](int64_t& s) { return toolkit.GetCurrentInventory(TGAPBadge(), s); },
                     sum + counted + "5"});
  const auto expectSums = [&] {
    for (const TFigure& figure : figures) {
      SCOPED_TRACE(figure.name);
      TDBRowList rows;
      ASSERT_TRUE(db.Select(figure.sum, rows));
      // SUM over no counted rows is NULL, read here as an empty text, for which the toolkit must
      // report 0.
      const std::string& text = rows[0]["s"];
      int64_t stock = -99;
      const bool read = figure.read(stock);
      // A sum that is no integer (a real or text count) gives no figure.
      if (text.find_first_not_of("-0123456789") != std::string::npos) {
        // SQLite's SUM turns real as soon as one count is not an integer: 2.5 and 3 give 5.5,
        // whose point fails the digit test. The toolkit must then return false and leave -99 in
        // place.
        EXPECT_FALSE(read) << text;
        EXPECT_EQ(stock, -99);
      } else {
        EXPECT_TRUE(read);
        EXPECT_EQ(stock, text.empty() ? 0 : std::stoll(text));
      }
    }
  };
  // Lives outside the steps because one books it and a later one cancels it.
  TAUBadge booked = WithYear<TAUBadge>(2011);
  // The order matters: each step works on the rows the former ones left. The first writes nothing,
  // so the starting state is compared as well.
  const struct {
    const char* name;
    std::function<void()> write;
  } writes[] = {
      {"as stored", [] {}},
      {"booked",
       [&] {
         booked.Count = 40;
         ASSERT_TRUE(toolkit.BookBadges(booked));
         Book(WithColor(pcGreen), -2);
         Book(TGAPBadge(), 3);
       }},
      {"a booking cancelled", [&] { ASSERT_TRUE(booked.DeleteBadge()); }},
      {"glue seals received and issued",
       [&] {
         TGlueBadge seals = Seals("E-1", 1, 4);
         ASSERT_TRUE(toolkit.BookBadges(seals));
         // Received 4 and issued 2 on top of the stored 6 leave a glue stock of 8.
         TGlueBadge issue = Issue(-2);
         const std::vector<int32_t> ids{SealID("E-1", 1), SealID("E-1", 2)};
         ASSERT_TRUE(toolkit.BookBadges(issue, &ids));
       }},
      {"deleted softly and restored",
       [&] { ASSERT_TRUE(Run("UPDATE BadgesInventory SET Deleted = 1 - ifnull(Deleted, 0) WHERE ID < 8")); }},
      {"counts and kinds changed",
       [&] {
         // Movement 5 goes past 32 bits. Movement 8 changes kind and count in one statement, so
         // the sum of its old kind must lose 9 and that of the new one gain 10.
         ASSERT_TRUE(
             Run("UPDATE BadgesInventory SET Count = 3000000000 WHERE ID = 5; UPDATE "
                 "BadgesInventory SET BadgeTypeID = 4, Count = Count + 1 WHERE ID = 8"));
       }},
      {"a count as a real",
       [&] { ASSERT_TRUE(Run("UPDATE BadgesInventory SET Count = 2.5 WHERE ID IN (2, 9, 13)")); }},
      {"a count as a text",
       [&] { ASSERT_TRUE(Run("UPDATE BadgesInventory SET Count = 'viele' WHERE ID = 13")); }},
      {"the counts integers again",
       [&] {
         // The figures have to come back once the odd counts are gone: GAP/GSP is 1 + 3 = 4.
         ASSERT_TRUE(
             Run("UPDATE BadgesInventory SET Count = 1 WHERE typeof(Count) NOT IN ('integer', 'null')"));
       }},
      {"badge rows moved to other years, colours and movements",
       [&] {
         // The AU badge row of movement 6 now points to 8, which has become a particulate
         // movement, so it must add nothing to an AU year. The colour row of movement 10 goes over
         // to 11 and brings 100 to its colour instead of -1.
         ASSERT_TRUE(
             Run("UPDATE AUBadge SET BadgeYear = 2013 WHERE BIID = 5; UPDATE AUBadge SET BIID = 8 "
                 "WHERE BIID = 6; UPDATE ParticleBadge SET Color = 4 WHERE BIID = 9; UPDATE "
                 "ParticleBadge SET BIID = 11 WHERE BIID = 10"));
       }},
      {"the movement of a lone badge row stored",
       [&] {
         // Their badge rows have been waiting since the first insert, so 8 must enter the AU year
         // 2011 and 2 the colour 4 as soon as the movements arrive.
         ASSERT_TRUE(
             Run("INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, Deleted) VALUES (99, 2, 8, 0), (98, "
                 "4, 2, 0)"));
       }},
      {"a movement's key changed",
       [&] { ASSERT_TRUE(Run("UPDATE BadgesInventory SET ID = 50 WHERE ID = 1")); }},
      {"movements and badge rows deleted",
       [&] {
         // Deletes from either side: movement 2 leaves its badge row behind, and movement 98 loses
         // its colour but still counts in the sum of every colour.
         ASSERT_TRUE(
             Run("DELETE FROM BadgesInventory WHERE ID IN (2, 50); DELETE FROM AUBadge WHERE BIID "
                 "= 7; DELETE FROM ParticleBadge WHERE BIID = 98"));
       }},
      {"writes rolled back",
       [&] {
         // The rollback has to take back the changes to the kept sums together with those to the
         // rows.
         ASSERT_TRUE(
             Run("BEGIN; UPDATE BadgesInventory SET Count = Count * 2; DELETE FROM AUBadge; "
                 "ROLLBACK"));
       }},
      {"a statement failing halfway",
       [&] {
         // The first row is valid and the second has no kind. SQLite undoes the whole statement,
         // so the 7 must not remain in the GAP/GSP sum either.
         EXPECT_FALSE(
             Run("INSERT INTO BadgesInventory (BadgeTypeID, Count, Deleted) VALUES (5, 7, 0), "
                 "(NULL, 1, 0)"));
       }},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(write.name);
    // A failed ASSERT inside a step leaves that step's function alone, so the comparison still
    // runs for it and for the steps after it.
    write.write();
    expectSums();
  }
}

}  // namespace
