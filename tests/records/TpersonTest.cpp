/*
 * Exercises storing, loading, searching and soft-deleting person records against a real SQLite
 * database. The tests write through the record object and then check either with a second object
 * or with raw SQL, so that a write and a read that err alike do not cover for each other. Failures
 * in mid-save are provoked with triggers that refuse a statement, and the tables are compared
 * before and after. The fixture gives every test its own folder, date format and database toolkit.
 */
#include "Tperson.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "Exceptions.h"
#include "FormatSettings.h"

namespace {

// GoogleTest builds a new fixture for each test. Its members are constructed in the order of
// declaration and destroyed in reverse, so the toolkit is made last and goes first, while the
// folder and the date format still exist.
class TPersonTest : public ::testing::Test {
 protected:
  // The returned copy carries the ID that InsertRecord assigned. A failed insert is reported with
  // EXPECT, because the ASSERT macros cannot be used in a function that returns a value; the test
  // then goes on.
  TPerson Store(const std::string& lastname, const std::string& ident, int32_t isDefault = 0,
                int32_t deleted = 0) {
    TPerson p;
    p.Surname = "Hans";
    p.Lastname = lastname;
    p.IdentString = ident;
    p.IsDefault = isDefault;
    p.Deleted = deleted;
    EXPECT_TRUE(p.InsertRecord());
    return p;
  }
  // Reads the first column of the first row, so the query must yield one column and at least one
  // row. COUNT(*) always yields a row. A failed query answers -1, which no real count can equal.
  int Count(const std::string& sql) {
    TDBRowList rows;
    if (!db.Select(sql, rows)) return -1;
    return std::stoi(rows[0].begin()->second);
  }

  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDBToolkit db;
};

TEST_F(TPersonTest, RoundTripWithPermissions) {
  TPerson p;
  p.Surname = "Jürgen";
  p.Lastname = "Maß";
  p.IdentString = "JM\"01";
  p.AUResponsiblePerson = 1;
  p.AUAssignedPerson = 2;
  p.GAPAssignedPerson = 1;
  // The 0.75 is a time of day, 18:00. The column must hold the bare day, or the exact text
  // comparison in the count below finds 0 rows.
  p.AddPermission({AUPermOtto, EncodeDate(2022, 3, 1) + 0.75, EncodeDate(2025, 3, 1)});
  p.AddPermission({AUPermGSP, EncodeDate(2021, 1, 15), 0});
  ASSERT_TRUE(p.InsertRecord());
  ASSERT_GT(p.ID, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PersonsRelAUCheckPermissions WHERE "
                  "LastTraining = '2022-03-01'"),
            1);

  TPerson r;
  r.ID = p.ID;
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.Surname, "Jürgen");
  EXPECT_EQ(r.Lastname, "Maß");
  EXPECT_EQ(r.IdentString, "JM\"01");
  EXPECT_EQ(r.AUResponsiblePerson, 1);
  EXPECT_EQ(r.AUAssignedPerson, 2);
  EXPECT_EQ(r.GAPAssignedPerson, 1);
  EXPECT_EQ(r.Deleted, 0);
  EXPECT_EQ(r.IsDefault, 0);
  // The list comes back in the order of adding, which the index checks below depend on.
  ASSERT_EQ(r.GetPermissions().size(), 2u);
  EXPECT_EQ(r.GetPermissions()[0].AUPermID, AUPermOtto);
  EXPECT_EQ(r.GetPermissions()[0].LastTraining, EncodeDate(2022, 3, 1));  // the day only
  EXPECT_EQ(r.GetPermissions()[0].NextTraining, EncodeDate(2025, 3, 1));
  EXPECT_EQ(r.GetPermissions()[1].AUPermID, AUPermGSP);
  // A date of 0 means none and survives the round trip as 0.
  EXPECT_EQ(r.GetPermissions()[1].NextTraining, 0);

  r.Lastname = "Neu";
  // An update replaces the stored permissions by the list in memory, so an emptied list removes
  // the rows.
  r.ClearPermissions();
  ASSERT_TRUE(r.UpdateRecord());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PersonsRelAUCheckPermissions"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Persons WHERE Lastname = 'Neu'"), 1);
}

TEST_F(TPersonTest, PermissionBoundAndLenientRows) {
  TPerson p;
  // The IDs added are 0, 1, 2, 3, 4, 5 and again 0. The seventh call leaves the list at six and
  // raises no error.
  for (int i = 0; i < 7; ++i) p.AddPermission({i % 6, 0, 0});
  EXPECT_EQ(p.GetPermissions().size(), 6u);
  ASSERT_TRUE(p.InsertRecord());
  // Raw SQL stores what the record itself would not write. An ID or a date that cannot be read
  // becomes 0 instead of failing the load.
  ASSERT_TRUE(db.Exec("INSERT INTO PersonsRelAUCheckPermissions VALUES (?, 'x', '', 'kein Datum')", {p.ID}));
  ASSERT_TRUE(db.Exec("INSERT INTO PersonsRelAUCheckPermissions VALUES (?, 3, '2020-01-01', NULL)", {p.ID}));
  TPerson r;
  r.ID = p.ID;
  ASSERT_TRUE(r.Load());
  // Load takes the six saved rows and the two raw ones, 6 + 2 = 8, so the limit seen when adding
  // does not cut off stored rows.
  ASSERT_EQ(r.GetPermissions().size(), 8u);
  EXPECT_EQ(r.GetPermissions()[6].AUPermID, 0);
  EXPECT_EQ(r.GetPermissions()[6].LastTraining, 0);
  EXPECT_EQ(r.GetPermissions()[6].NextTraining, 0);
  EXPECT_EQ(r.GetPermissions()[7].LastTraining, EncodeDate(2020, 1, 1));
}

TEST_F(TPersonTest, UpdateWithoutRowLeavesPermissionsAlone) {
  TPerson p = Store("A", "a");
  p.AddPermission({AUPermGAP, 0, 0});
  ASSERT_TRUE(p.UpdateRecord());
  TPerson ghost;
  ghost.ID = 4711;
  // No row has this ID, so the update must report failure. The ghost's own permission list is
  // empty; the count of 1 shows that it did not wipe the other person's row.
  EXPECT_FALSE(ghost.UpdateRecord());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PersonsRelAUCheckPermissions"), 1);
}

// A person with its permissions is stored whole or not at all: a failure at
// any row leaves the person and every permission row as they were.
TEST_F(TPersonTest, PersonAndPermissionsWholeOrUnchanged) {
  // The trigger text is completed to a CREATE TRIGGER statement below. The WHEN condition has to
  // hit the second permission added and spare the first, so that the failure comes when part of
  // the save is already written.
  const struct {
    const char* name;
    bool insert;
    const char* trigger;
  } cases[] = {
      {"insert: person row", true, "BEFORE INSERT ON Persons"},
      {"insert: second permission", true,
       "BEFORE INSERT ON PersonsRelAUCheckPermissions WHEN NEW.AUPermID = 5"},
      {"update: person row", false, "BEFORE UPDATE ON Persons"},
      {"update: clearing the old permissions", false, "BEFORE DELETE ON PersonsRelAUCheckPermissions"},
      {"update: second permission", false,
       "BEFORE INSERT ON PersonsRelAUCheckPermissions WHEN NEW.AUPermID = 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db.Exec("DELETE FROM Persons; DELETE FROM PersonsRelAUCheckPermissions"));
    TPerson stored = Store("Alt", "alt");
    stored.AddPermission({AUPermGAP, EncodeDate(2020, 1, 1), 0});
    ASSERT_TRUE(stored.UpdateRecord());
    // Ordering by rowid makes the comparison notice permission rows that were written back in
    // another order.
    const auto snapshot = [&] {
      TDBRowList persons, permissions;
      db.Select("SELECT * FROM Persons ORDER BY ID", persons);
      db.Select("SELECT * FROM PersonsRelAUCheckPermissions ORDER BY rowid", permissions);
      return std::make_pair(persons, permissions);
    };
    const auto before = snapshot();
    // Created only after the set-up and the first snapshot, as it would otherwise refuse the
    // stored person too.
    ASSERT_TRUE(db.Exec(std::string("CREATE TRIGGER refuse ") + c.trigger +
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    // An insert starts from a blank person with ID 0, an update from a copy that holds the stored
    // ID.
    TPerson p = c.insert ? TPerson() : stored;
    p.Lastname = "Neu";
    p.ClearPermissions();
    p.AddPermission({AUPermOtto, EncodeDate(2021, 1, 1), 0});
    p.AddPermission({AUPermGSP, EncodeDate(2022, 1, 1), 0});
    EXPECT_FALSE(c.insert ? p.InsertRecord() : p.UpdateRecord());
    // A refused insert must not leave an ID behind, since no row belongs to it.
    EXPECT_EQ(p.ID, c.insert ? 0 : stored.ID);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(DBInTransaction());
    // The next round needs the tables writable again and reuses the trigger's name.
    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse"));
  }
}

TEST_F(TPersonTest, LoadFailuresAndStrictIntegers) {
  TPerson p = Store("A", "a");
  TPerson r;
  // A marker value: a load that finds no row must leave the fields untouched.
  r.Lastname = "vorher";
  r.ID = 4711;
  EXPECT_FALSE(r.Load());
  EXPECT_EQ(r.Lastname, "vorher");

  // Person columns are read strictly: an empty text in an integer column throws, where a
  // permission's unreadable ID would read as 0.
  ASSERT_TRUE(db.Exec("UPDATE Persons SET AUAssignedPerson = '' WHERE ID = ?", {p.ID}));
  r.ID = p.ID;
  EXPECT_THROW(r.Load(), EConvertError);

  ASSERT_TRUE(db.Exec("UPDATE Persons SET AUAssignedPerson = 0 WHERE ID = ?", {p.ID}));
  // Permissions that cannot be read are no loaded person: a save would drop them.
  ASSERT_TRUE(db.Exec("DROP TABLE PersonsRelAUCheckPermissions"));
  EXPECT_FALSE(r.Load());
}

TEST_F(TPersonTest, FindByIdentString) {
  const TPerson deleted = Store("Gelöscht", "WERK-PR007-X", 0, 1);
  const TPerson other = Store("Anders", "O'Hara \"Q\"");
  const TPerson percent = Store("Prozent", "100%");
  // A default person is present so that an empty or unknown identity falling back to it would show
  // up.
  Store("Default", "DEF", 1);

  struct Case {
    const char* name;
    const char* ident;
    int32_t expected;
  };
  // The search ignores case and matches parts, so "pr007" finds "WERK-PR007-X". Wildcards count as
  // plain characters: "PR_07" would match "PR007" if the underscore stood for any character.
  const Case cases[] = {
      {"part of a longer identity, soft-deleted", "PR007", deleted.ID},
      {"blanks around are trimmed", "  pr007\t", deleted.ID},
      {"quotes are text", "O'Hara \"Q\"", other.ID},
      {"percent is a character", "0%", percent.ID},
      {"empty", "", 0},
      {"blanks only", "  ", 0},
      {"a lone percent finds only an identity holding one", "%", percent.ID},
      {"underscore is no wildcard", "PR_07", 0},
      {"unknown", "NIEMAND", 0},
  };
  for (const auto& c : cases) {
    TPerson p;
    p.IdentString = c.ident;
    const bool found = static_cast<bool>(p.FindByIdentString());
    EXPECT_EQ(found, c.expected != 0) << c.name;
    EXPECT_EQ(p.ID, c.expected) << c.name;
  }
}

TEST_F(TPersonTest, PercentFindsNoOneWhenNoIdentityHoldsIt) {
  Store("A", "ABC");
  TPerson p;
  // Taken as a wildcard, the percent sign would match "ABC".
  p.IdentString = "%";
  EXPECT_FALSE(p.LoadByIdentString());
  EXPECT_EQ(p.ID, 0);
}

TEST_F(TPersonTest, DefaultInspector) {
  TPerson none;
  EXPECT_FALSE(none.LoadDefault());

  TPerson a = Store("A", "a");
  TPerson b = Store("B", "b");
  ASSERT_TRUE(a.SetDefault());
  // Making b the default takes the flag from a, which leaves a single flagged row.
  ASSERT_TRUE(b.SetDefault());
  EXPECT_EQ(b.IsDefault, 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Persons WHERE IsDefault = 1"), 1);

  TPerson found;
  ASSERT_TRUE(found.LoadDefault());
  EXPECT_EQ(found.ID, b.ID);
  EXPECT_EQ(found.Lastname, "B");

  TPerson ghost;
  ghost.ID = 4711;
  // The old default must survive a failed change: b still carries the flag and no transaction
  // stays open.
  EXPECT_FALSE(ghost.SetDefault());
  EXPECT_FALSE(DBInTransaction());
  EXPECT_EQ(Count("SELECT IsDefault FROM Persons WHERE Lastname = 'B'"), 1);

  ASSERT_TRUE(db.BeginTransaction());  // the caller's to undo
  // SetDefault joins the transaction that is already open and does not commit it, so the rollback
  // gives the flag back to b.
  EXPECT_TRUE(a.SetDefault());
  ASSERT_TRUE(db.Rollback());
  EXPECT_EQ(Count("SELECT IsDefault FROM Persons WHERE Lastname = 'B'"), 1);

  ASSERT_TRUE(b.MarkDeleted());
  EXPECT_EQ(b.Deleted, 1);
  TPerson afterDelete;
  // A soft-deleted person is not offered as the default.
  EXPECT_FALSE(afterDelete.LoadDefault());

  ASSERT_TRUE(b.ClearDefault());
  EXPECT_EQ(b.IsDefault, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Persons WHERE IsDefault = 1"), 0);
}

TEST_F(TPersonTest, MarkDeleted) {
  TPerson zero;
  EXPECT_FALSE(zero.MarkDeleted());
  TPerson ghost;
  ghost.ID = 4711;
  EXPECT_FALSE(ghost.MarkDeleted());
  // The flag in memory changes only when the row did.
  EXPECT_EQ(ghost.Deleted, 0);
  TPerson p = Store("A", "a");
  ASSERT_TRUE(p.MarkDeleted());
  EXPECT_EQ(Count("SELECT Deleted FROM Persons"), 1);
  // The row stays in the table; only its Deleted column is set.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Persons WHERE Lastname = 'A'"), 1);
}

}  // namespace
