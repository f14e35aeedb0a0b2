/*
 * Checks the toolkit against a real SQLite database, from quoting of values up to nested
 * transactions. The fixture sets up a program folder for each test, and toolkit calls, transaction
 * guards and the free functions all work on the one global connection, so transaction depth and
 * fault state are shared between them. Most tests write through the toolkit and read back through
 * a select; where durability matters they close and reopen the connection first, so that the
 * answer comes from the file. Expected IDs and row lists rely on tables that start empty.
 */
#include "Tdbtoolkit_old.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DbTestSupport.h"

namespace {

// GoogleTest builds a new fixture object for each test. The folder is declared before the toolkit,
// so it is constructed first and destroyed last.
class TDBToolkitTest : public ::testing::Test {
 protected:
  // Ordering by ID gives insertion order here, which lets tests compare whole lists. A failed
  // select and an empty table both give an empty list.
  std::vector<std::string> DevNames() {
    TDBRowList rows;
    std::vector<std::string> names;
    if (db.Select("SELECT DevName FROM Devices ORDER BY ID", rows))
      for (auto& row : rows) names.push_back(row["DevName"]);
    return names;
  }
  std::string CommentOf(int32_t id) {
    TDBRowList rows;
    if (!db.Select("SELECT Comment FROM AUs WHERE ID = " + std::to_string(id), rows)) return "<none>";
    return rows[0]["Comment"];
  }

  TestProgramFolder folder;
  TDBToolkit db;
};

// Values that change a statement when they are spliced into its text.
struct TrickyValue {
  // Streamed into each assertion, because the loop runs all values inside one test.
  const char* name;
  std::string value;
};
// "Deleted" is also a column set by the same insert, so a value taken for a name would show. The
// statement text would close a double-quoted literal, run a DELETE and comment out the rest if it
// were spliced in.
const TrickyValue kTrickyValues[] = {
    {"double quotes", "Er sagte \"Hallo\" und \"\"ging\""},
    {"a column name", "KBA2"},
    {"the soft-delete column", "Deleted"},
    {"umlauts", "Prüfung Größe Maß Ärger Öl Übel"},
    {"single quote", "O'Neill"},
    {"statement", "x\"); DELETE FROM AUs; --"},
    {"backtick", "`ID`"},
};

TEST_F(TDBToolkitTest, ColumnMapValuesRoundTripExactly) {
  for (const auto& c : kTrickyValues) {
    // Starts at 0, so the check for a positive ID proves that the insert filled it in.
    int32_t id = 0;
    ASSERT_TRUE(db.InsertGetId("AUs", {{"Comment", c.value}, {"Deleted", "0"}}, &id)) << c.name;
    ASSERT_GT(id, 0) << c.name;
    EXPECT_EQ(CommentOf(id), c.value) << c.name;

    // The value as key of an update and a select
    EXPECT_TRUE(db.Update("AUs", {{"IncompleteMask", "3"}}, "Comment", c.value)) << c.name;
    TDBRowList rows;
    // The value is bound to the placeholder here, so the row is found only if the stored text
    // equals it exactly.
    ASSERT_TRUE(db.Select("SELECT ID, IncompleteMask FROM AUs WHERE Comment = ?", rows, {c.value})) << c.name;
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(rows[0]["ID"], std::to_string(id)) << c.name;
    EXPECT_EQ(rows[0]["IncompleteMask"], "3") << c.name;

    // The value as new content, and as key of a delete
    EXPECT_TRUE(db.Update("AUs", {{"Comment", c.value + "!"}}, "ID", id)) << c.name;
    EXPECT_EQ(CommentOf(id), c.value + "!") << c.name;
    // Removes the row under its changed text, which also leaves the table empty for the next
    // value.
    EXPECT_TRUE(db.Delete("AUs", "Comment", c.value + "!")) << c.name;
    EXPECT_EQ(CommentOf(id), "<none>") << c.name;
  }
}

TEST_F(TDBToolkitTest, LicensePlateKBA2IsStoredAsText) {
  // LicensePlate holds the name of another column in the same statement, and "0005" would come
  // back as "5" if it were stored as a number.
  ASSERT_TRUE(db.Insert("Vehicle", {{"LicensePlate", "KBA2"}, {"KBA2", "0005"}, {"KBA3", "Deleted"}}));
  TDBRowList rows;
  ASSERT_TRUE(db.Select("SELECT LicensePlate, KBA2, KBA3 FROM Vehicle", rows));
  EXPECT_EQ(rows[0]["LicensePlate"], "KBA2");
  EXPECT_EQ(rows[0]["KBA2"], "0005");
  EXPECT_EQ(rows[0]["KBA3"], "Deleted");
}

TEST_F(TDBToolkitTest, EmptyInputsSendNothing) {
  // A value no insert would give here, so the 0 below shows that a refused InsertGetId resets the
  // caller's variable.
  int32_t id = 99;
  EXPECT_FALSE(db.Insert("AUs", {}));
  EXPECT_FALSE(db.Insert("", {{"Comment", "x"}}));
  EXPECT_FALSE(db.InsertGetId("AUs", {}, id));
  EXPECT_EQ(id, 0);
  EXPECT_FALSE(db.Update("AUs", {}, "ID", "1"));
  EXPECT_FALSE(db.Update("", {{"Comment", "x"}}, "ID", "1"));
  EXPECT_FALSE(db.Update("AUs", {{"Comment", "x"}}, "", "1"));
  // An empty key value is refused like an empty key name, so neither can reach rows whose key
  // happens to be empty.
  EXPECT_FALSE(db.Update("AUs", {{"Comment", "x"}}, "ID", ""));
  EXPECT_FALSE(db.Delete("AUs", "ID", ""));
  EXPECT_FALSE(db.Exec(""));
  EXPECT_FALSE(db.Select(""));
}

TEST_F(TDBToolkitTest, UpdateAndDeleteCountMatchedRows) {
  // An explicit negative ID is accepted, and success does not depend on the new ID being positive.
  ASSERT_TRUE(db.InsertGetId("AUs", {{"ID", "-1"}, {"Comment", "same"}}));
  EXPECT_TRUE(db.Update("AUs", {{"Comment", "same"}}, "ID", -1));  // unchanged values count
  // No row has this ID. The toolkit answers false both for no match and, on the next line, for a
  // statement the engine rejects, so the result alone does not tell them apart.
  EXPECT_FALSE(db.Update("AUs", {{"Comment", "x"}}, "ID", 4711));
  EXPECT_FALSE(db.Update("AUs", {{"NoSuchColumn", "x"}}, "ID", -1));
  EXPECT_FALSE(db.Delete("AUs", "ID", "4711"));
  EXPECT_TRUE(db.Delete("AUs", "ID", "-1"));
}

TEST_F(TDBToolkitTest, SelectRows) {
  ASSERT_TRUE(
      db.Exec("INSERT INTO AUs (ID, Comment, VehicleID) VALUES (1, NULL, 5);"
              "INSERT INTO AUs (ID, Comment, VehicleID) VALUES (2, '', 6);"
              "INSERT INTO Vehicle (ID, LicensePlate) VALUES (5, 'B-AB 12');"));
  // Seeded with a row so that the empty list below proves Select clears old content even when it
  // finds nothing.
  TDBRowList rows{{{"stale", "row"}}};
  EXPECT_FALSE(db.Select("SELECT * FROM AUs WHERE ID = 4711", rows));
  EXPECT_TRUE(rows.empty());

  // Row 1 holds NULL and row 2 an empty text. Both read as "", and since the row sizes are equal,
  // a NULL column keeps its key instead of dropping out.
  ASSERT_TRUE(db.Select("SELECT * FROM AUs ORDER BY ID", rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("Comment"), "");  // NULL
  EXPECT_EQ(rows[1].at("Comment"), "");  // empty text
  EXPECT_EQ(rows[0].size(), rows[1].size());
  // The inserts do not name Guideline, so this value comes from the schema.
  EXPECT_EQ(rows[0].at("Guideline"), "4");

  // Two columns named ID: the leftmost one's value stays.
  ASSERT_TRUE(db.Select("SELECT V.ID, A.ID FROM Vehicle V JOIN AUs A ON A.VehicleID = V.ID", rows));
  // The joined row carries V.ID = 5 and A.ID = 1; a later column overwriting an earlier one would
  // give "1".
  EXPECT_EQ(rows[0].at("ID"), "5");

  // A failed select answers false just as an empty one does; Query is the call that separates the
  // two.
  EXPECT_FALSE(db.Select("SELECT * FROM nowhere", rows));
  EXPECT_TRUE(db.Select("UPDATE AUs SET Deleted = 1"));  // without rows: as Exec
}

TEST_F(TDBToolkitTest, SelectEachHandsTheRowsOverAsTheyAreRead) {
  ASSERT_TRUE(
      db.Exec("INSERT INTO AUs (ID, Comment) VALUES (1, 'Prüfung'); "
              "INSERT INTO AUs (ID, Comment) VALUES (2, NULL); "
              "INSERT INTO AUs (ID, Comment) VALUES (3, 'Abgasuntersuchung'); "
              "INSERT INTO AUs (ID, Comment) VALUES (4, 'AU');"));
  std::vector<std::string> seen;
  // Each row's texts are its own, whatever a longer one before it held.
  EXPECT_EQ(db.SelectEach("SELECT ID, Comment AS text FROM AUs WHERE ID > ? ORDER BY ID", {0},
                          [&](const TDBRow& row) {
                            // Looking up an unknown column in a const row gives an empty text,
                            // hence the trailing colon in each expected entry.
                            seen.push_back(row["ID"] + ":" + row["text"] + ":" + row["nowhere"]);
                          }),
            4);
  // "AU" follows the much longer "Abgasuntersuchung", and a NULL follows "Prüfung", so leftovers
  // from a reused row would show up here.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:Prüfung:", "2::", "3:Abgasuntersuchung:", "4:AU:"}));
  EXPECT_EQ(DBConnection->RowCount(), 0);  // nothing held afterwards
  // With no match the callback is not called and the count is 0, while a statement that fails
  // gives -1.
  EXPECT_EQ(db.SelectEach("SELECT ID FROM AUs WHERE ID > 5", {}, [](const TDBRow&) { FAIL(); }), 0);
  EXPECT_EQ(db.SelectEach("SELECT ID FROM nowhere", {}, [](const TDBRow&) {}), -1);

  // An exception of the caller ends the statement; the connection goes on.
  EXPECT_THROW(
      db.SelectEach("SELECT ID FROM AUs", {}, [](const TDBRow&) { throw std::runtime_error("stop"); }),
      std::runtime_error);
  // A read and then a write after the exception show that the connection is still usable.
  EXPECT_EQ(CommentOf(1), "Prüfung");
  EXPECT_TRUE(db.Exec("DELETE FROM AUs"));
}

// Query returns the row count, 0 for an empty result and -1 for a failure, so callers must test
// for a negative value and not just for zero.
TEST_F(TDBToolkitTest, QueryTellsAFailureFromAnEmptyResult) {
  ASSERT_TRUE(db.Exec("INSERT INTO AUs (ID) VALUES (1); INSERT INTO AUs (ID) VALUES (2);"));
  TDBRowList rows{{{"stale", "row"}}};
  EXPECT_EQ(db.Query("SELECT ID FROM AUs WHERE ID > ?", rows, {5}), 0);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(db.Query("SELECT ID FROM AUs WHERE ID > ? ORDER BY ID", rows, {0}), 2);
  EXPECT_EQ(rows[1].at("ID"), "2");
  EXPECT_EQ(db.Query("SELECT ID FROM nowhere", rows), -1);
  // The list held two rows from the query before; a failure empties it too, so no stale rows can
  // pass for a result.
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(db.Query("", rows), -1);
}

TEST_F(TDBToolkitTest, ExecRunsABatch) {
  ASSERT_TRUE(
      db.Exec("INSERT INTO Devices (DevName) VALUES ('Abgastester');\n"
              "INSERT INTO Devices (DevName) VALUES ('Rauchgastester');\n"
              "UPDATE Devices SET IntervalService = 12;"));
  TDBRowList rows;
  // Both rows carry the 12 set by the third statement, so the whole batch ran, and in order.
  ASSERT_TRUE(db.Select("SELECT DevName FROM Devices WHERE IntervalService = 12 ORDER BY ID", rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["DevName"], "Rauchgastester");
}

TEST_F(TDBToolkitTest, InsertGetIdWithoutPlaceBehavesAsInsert) {
  EXPECT_TRUE(db.InsertGetId("Devices", {{"DevName", "x"}}));
  int32_t id = 0;
  EXPECT_TRUE(db.InsertGetId("Devices", {{"DevName", "y"}}, id));
  // The first insert took ID 1 although nobody asked for it, so the second row gets 2.
  EXPECT_EQ(id, 2);
}

// Inner levels are savepoints: an inner rollback undoes only its own work,
// an inner commit leaves it to the outer level, and only the outermost
// commit makes anything durable.
TEST_F(TDBToolkitTest, TransactionsNest) {
  // The depth goes 1, 2, back to 1 by the rollback, then 2 and 3, and two commits bring it to 1
  // again. The third commit ends the real transaction, and further calls fail because no level is
  // left.
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "outer"}}));
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "undone"}}));
  EXPECT_TRUE(db.Rollback());
  EXPECT_TRUE(DBInTransaction());
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "inner"}}));
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "innermost"}}));
  EXPECT_TRUE(db.Commit());
  EXPECT_TRUE(db.Commit());
  EXPECT_EQ(DBConnection->TransactionDepth(), 1);
  EXPECT_TRUE(DBConnection->InTransaction());  // nothing durable yet
  EXPECT_TRUE(db.Commit());
  EXPECT_FALSE(DBInTransaction());
  EXPECT_FALSE(db.Commit());
  EXPECT_FALSE(db.Rollback());

  // Reopening drops everything the connection held, so the names below were really written to the
  // file.
  folder.CloseConnection();
  folder.OpenConnection();
  EXPECT_EQ(DevNames(), (std::vector<std::string>{"outer", "inner", "innermost"}));
}

TEST_F(TDBToolkitTest, OuterRollbackUndoesCommittedInnerWork) {
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "before"}}));
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "inner"}}));
  // Success of an inner commit is provisional: the rollback of the outer level takes its row away
  // again.
  ASSERT_TRUE(db.Commit());
  EXPECT_TRUE(db.Rollback());
  EXPECT_FALSE(DBInTransaction());
  EXPECT_FALSE(DBConnection->InTransaction());
  EXPECT_EQ(DevNames(), (std::vector<std::string>{"before"}));
}

// When the engine ends the transaction by itself (here a ROLLBACK past the
// layer, as a full disk does), no later statement may run on its own.
TEST_F(TDBToolkitTest, ATransactionTheEngineEndedTakesNoFurtherWrites) {
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "lost"}}));
  // The engine has now dropped both levels, but the layer still counts two.
  ASSERT_TRUE(db.Exec("ROLLBACK"));
  // Clears the fault state so that the nonzero code below can only come from the refused insert.
  DBConnection->ClearFault();
  EXPECT_FALSE(db.Insert("Devices", {{"DevName", "alone"}}));
  EXPECT_NE(DBConnection->FaultCode(), 0);
  EXPECT_FALSE(db.BeginTransaction());
  // A failing commit still takes one level off, from 2 to 1 here and to 0 with the next. Each
  // begin therefore needs its matching end even after the engine has given up; until then writes
  // stay refused.
  EXPECT_FALSE(db.Commit());
  EXPECT_TRUE(DBInTransaction());
  EXPECT_FALSE(db.Commit());
  EXPECT_FALSE(DBInTransaction());
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "after"}}));
  // "lost" went with the engine's rollback and "alone" was never run.
  EXPECT_EQ(DevNames(), (std::vector<std::string>{"after"}));
}

TEST_F(TDBToolkitTest, RefusedCommitIsReportedAndRolledBack) {
  ASSERT_TRUE(
      db.Exec("PRAGMA foreign_keys = ON;"
              "CREATE TABLE Parent (ID integer PRIMARY KEY);"
              "CREATE TABLE Child (ParentID integer REFERENCES Parent(ID) "
              "DEFERRABLE INITIALLY DEFERRED);"));
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "lost"}}));
  ASSERT_TRUE(db.Commit());
  ASSERT_TRUE(db.Insert("Child", {{"ParentID", "99"}}));  // checked only at the commit
  // SQLite leaves the transaction open when a commit fails on a foreign key, so the layer has to
  // roll back itself; both flags below must be down.
  EXPECT_FALSE(db.Commit());
  EXPECT_FALSE(DBInTransaction());
  EXPECT_FALSE(DBConnection->InTransaction());
  TDBRowList rows;
  // False here means no rows: the row of the committed inner level is gone along with the rest.
  EXPECT_FALSE(db.Select("SELECT * FROM Devices", rows));
  EXPECT_FALSE(db.Select("SELECT * FROM Child", rows));

  // The next write of the session is not swallowed by a transaction left open.
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "kept"}}));
  folder.CloseConnection();
  folder.OpenConnection();
  ASSERT_TRUE(db.Select("SELECT DevName FROM Devices", rows));
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["DevName"], "kept");
}

TEST_F(TDBToolkitTest, BeginRefusedByTheEngineLeavesNoFlag) {
  ASSERT_TRUE(db.Exec("BEGIN"));  // a transaction outside the layer
  // SQLite does not nest BEGIN, so the engine refuses. The layer must not count a level it never
  // got, or later writes would wait for a commit that cannot come.
  EXPECT_FALSE(db.BeginTransaction());
  EXPECT_FALSE(DBInTransaction());
  // Succeeds only because the refused begin left the outside transaction untouched.
  ASSERT_TRUE(db.Exec("ROLLBACK"));
}

TEST_F(TDBToolkitTest, TransactionGuardsNest) {
  {
    // The guard's destructor rolls back its level unless it was committed, so leaving the block
    // early drops the writes.
    TDBTransaction transaction;
    ASSERT_TRUE(transaction.Started());
    db.Insert("Devices", {{"DevName", "dropped"}});
  }  // rolled back
  EXPECT_FALSE(DBInTransaction());
  {
    TDBTransaction outer;
    db.Insert("Devices", {{"DevName", "kept"}});
    {
      TDBTransaction inner;
      ASSERT_TRUE(inner.Started());
      db.Insert("Devices", {{"DevName", "inner dropped"}});
    }  // only the inner level is rolled back
    {
      TDBTransaction inner;
      db.Insert("Devices", {{"DevName", "inner kept"}});
      ASSERT_TRUE(db.BeginTransaction());  // a level left open inside the guard
      db.Insert("Devices", {{"DevName", "left open"}});
      // The depth is 3 here: outer, inner and the level left open. The commit first rolls back
      // level 3, so "left open" is missing from the final list, then commits level 2 and leaves
      // depth 1.
      EXPECT_TRUE(inner.Commit());
      // A guard ends its level once; a second commit must not reach through to the outer one.
      EXPECT_FALSE(inner.Commit());
    }
    EXPECT_EQ(DBConnection->TransactionDepth(), 1);
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_FALSE(DBInTransaction());
  EXPECT_EQ(DevNames(), (std::vector<std::string>{"kept", "inner kept"}));

  // A guard whose level the closed connection took along ends with false.
  TDBTransaction orphan;
  ASSERT_TRUE(orphan.Started());
  folder.CloseConnection();
  folder.OpenConnection();
  // The connection is open again, so the guard has to notice that its own level no longer exists
  // and not just that some connection does.
  EXPECT_FALSE(orphan.Commit());
  EXPECT_FALSE(DBInTransaction());
}

// A statement that fails inside a guard, and that its code does not mark
// handled, keeps the guard from committing: whatever the transaction wrote
// around it is rolled back. A failure marked handled, one before the begin,
// and one inside an inner level that was rolled back do not.
struct TFailedStatementCase {
  const char* name;
  std::function<void(TDBToolkit&)> inside;  // runs between the begin and the commit
  // What the outer guard's Commit is expected to return, and so whether the row written before the
  // step survives.
  bool commits;
};

TEST_F(TDBToolkitTest, ATransactionWithAnUnhandledFailedStatementDoesNotCommit) {
  // The unknown column makes the statement itself fail, unlike a read that merely finds nothing.
  const auto failRead = [](TDBToolkit& t) {
    TDBRowList rows;
    EXPECT_LT(t.Query("SELECT Nonsense FROM Devices", rows), 0);
  };
  const TFailedStatementCase cases[] = {
      {"no failure", [](TDBToolkit&) {}, true},
      {"a failed read", failRead, false},
      {"a failed write", [](TDBToolkit& t) { EXPECT_FALSE(t.Exec("INSERT INTO Nowhere VALUES (1)")); },
       false},
      {"a read whose row sink throws",
       [](TDBToolkit& t) {
         // The sink is called because the loop inserts the row "written" beforehand; with an empty
         // table nothing would throw.
         EXPECT_THROW(t.SelectEach("SELECT DevName FROM Devices", {},
                                   [](const TDBRow&) { throw std::runtime_error("sink"); }),
                      std::runtime_error);
       },
       false},
      {"a failed read followed by good ones",
       [&](TDBToolkit& t) {
         failRead(t);
         EXPECT_TRUE(t.Exec("SELECT COUNT(*) FROM Devices"));
       },
       false},
      {"a failed read marked handled",
       [&](TDBToolkit& t) {
         failRead(t);
         t.FailureHandled();
       },
       true},
      {"the mark after a good statement marks nothing",
       [&](TDBToolkit& t) {
         // The mark applies to the statement run last. A good one in between means the earlier
         // failure stays unhandled.
         failRead(t);
         EXPECT_TRUE(t.Exec("SELECT 1"));
         t.FailureHandled();
       },
       false},
      {"two failed reads, one marked",
       [&](TDBToolkit& t) {
         // Failures are counted one by one, so the mark settles the second and the first still
         // blocks the commit.
         failRead(t);
         failRead(t);
         t.FailureHandled();
       },
       false},
      {"a failed read in an inner level rolled back",
       [&](TDBToolkit& t) {
         TDBTransaction inner;
         ASSERT_TRUE(inner.Started());
         failRead(t);
         EXPECT_TRUE(inner.Rollback());
       },
       true},
      {"a failed read in an inner level committed",
       [&](TDBToolkit& t) {
         // The refused inner commit ends with the inner level rolled back, failure included, so
         // the outer guard may still commit.
         TDBTransaction inner;
         failRead(t);
         EXPECT_FALSE(inner.Commit()) << "the inner level refuses as well";
       },
       true},
  };
  for (const TFailedStatementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs outside any transaction, so each case starts from an empty table whatever the one
    // before it kept.
    ASSERT_TRUE(db.Exec("DELETE FROM Devices"));
    {
      TDBTransaction transaction;
      ASSERT_TRUE(transaction.Started());
      ASSERT_TRUE(db.Insert("Devices", {{"DevName", "written"}}));
      c.inside(db);
      EXPECT_EQ(transaction.Commit(), c.commits);
    }
    EXPECT_FALSE(DBInTransaction());
    // Compares the table as well as the return value, since a refused commit must also leave
    // nothing behind.
    EXPECT_EQ(DevNames(), c.commits ? std::vector<std::string>{"written"} : std::vector<std::string>{});
  }

  // A failure before the begin is none of the transaction's.
  TDBRowList rows;
  EXPECT_LT(db.Query("SELECT Nonsense FROM Devices", rows), 0);
  TDBTransaction later;
  ASSERT_TRUE(db.Insert("Devices", {{"DevName", "later"}}));
  EXPECT_TRUE(later.Commit());
}

TEST_F(TDBToolkitTest, WriteBlob) {
  // The length is given because the bytes contain a zero, at which a plain C string would end.
  const std::string bytes("\x1f\x8b\0\xff", 4);
  ASSERT_TRUE(
      db.WriteBlob("INSERT INTO Protocols (id_AU, filename, importSuccess, data) "
                   "VALUES (1, 'a.awn', 1, ?)",
                   bytes.data(), 4));
  TDBRowList rows;
  ASSERT_TRUE(db.Select("SELECT data FROM Protocols", rows));
  // The zero byte and the bytes above 0x7f come back unchanged, so the row text carries its own
  // length.
  EXPECT_EQ(rows[0]["data"], bytes);
  EXPECT_FALSE(db.WriteBlob("INSERT INTO nowhere VALUES (?)", bytes.data(), 4));
}

TEST_F(TDBToolkitTest, WithoutConnectionEverythingFails) {
  folder.CloseConnection();
  // Preset so that the check below shows a failed escape leaves the output alone.
  std::string out = "unchanged";
  EXPECT_FALSE(DBEscapeString("a\"b", out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(db.Exec("SELECT 1"));
  EXPECT_FALSE(db.Insert("Devices", {{"DevName", "x"}}));
  EXPECT_FALSE(db.WriteBlob("SELECT ?", "x", 1));
  EXPECT_FALSE(db.BeginTransaction());
}

// Each double quote is doubled, so the two in the input become four. The result has no enclosing
// quotes; the caller has to add them.
TEST_F(TDBToolkitTest, DBEscapeStringDoublesQuotes) {
  std::string out;
  ASSERT_TRUE(DBEscapeString("Er sagte \"Hallo\"", out));
  EXPECT_EQ(out, "Er sagte \"\"Hallo\"\"");
}

}  // namespace
