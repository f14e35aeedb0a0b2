#include "Sqlclass.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DbTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoindexes.h"

namespace {

// Writes and reads bytes past TSQL, as the original program's files hold them.
class RawDatabase {
 public:
  explicit RawDatabase(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  ~RawDatabase() { sqlite3_close(db); }
  void Exec(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  std::string Bytes(const std::string& query) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr);
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW) {
      const void* p = sqlite3_column_blob(st, 0);
      out.assign(static_cast<const char*>(p ? p : ""), sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db = nullptr;
};

class SqlclassTest : public ::testing::Test {
 protected:
  TestProgramFolder folder;
  TSQL& sql = *DBConnection;
};

TEST_F(SqlclassTest, ClosedConnectionAnswersWithFailures) {
  TSQL closed;
  std::string value = "x";
  std::vector<std::string> names;
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_EQ(closed.Exec("SELECT 1"), -1);
  EXPECT_EQ(closed.RowCount(), 0);
  EXPECT_EQ(closed.ColCount(), 0);
  EXPECT_EQ(closed.GetValue(0, 0, value), -1);
  EXPECT_EQ(value, "");
  EXPECT_EQ(closed.Changes(), -1);
  EXPECT_FALSE(closed.GetColumnNames(names));
  closed.Close();  // closing a closed object does nothing
}

TEST_F(SqlclassTest, CloseAndOpenAgain) {
  sql.Close();
  EXPECT_FALSE(sql.IsOpen());
  EXPECT_EQ(sql.Exec("SELECT 1"), -1);
  ASSERT_TRUE(sql.Open(folder.DatabasePath()));
  EXPECT_EQ(sql.Exec("SELECT DBVersion FROM VUMOConfiguration"), 1);
}

// The installation may lay its folders on links of its own (another disk);
// a link at the database's own name is somebody's plant.
TEST_F(SqlclassTest, OpensThroughLinkedFoldersButNeverThroughALinkAtTheFile) {
  namespace fs = std::filesystem;
  sql.Close();
  const std::string linkedFolder = folder.Dir() + "/linked";
  fs::create_directory_symlink(folder.Dir() + "/DB", linkedFolder);
  struct TCase {
    const char* what;
    std::string path;
    bool opens;
  };
  const std::string linkAtTheFile = folder.Dir() + "/DB/planted.db";
  fs::create_symlink(folder.DatabasePath(), linkAtTheFile);
  for (const TCase& c :
       std::vector<TCase>{{"folder link", linkedFolder + "/VUMO.db", true},
                          {"link at the file", linkAtTheFile, false},
                          {"link at the file, via a folder link", linkedFolder + "/planted.db", false}}) {
    EXPECT_EQ(sql.Open(c.path), c.opens) << c.what;
    if (c.opens) {
      EXPECT_EQ(sql.Exec("SELECT DBVersion FROM VUMOConfiguration"), 1) << c.what;
    }
    EXPECT_EQ(TSQL().OpenReadOnly(c.path), c.opens) << c.what;
    TSQL::THeaderSize header;
    EXPECT_EQ(TSQL::ReadHeaderSize(c.path, header), c.opens) << c.what;
    sql.Close();
  }
  // Only a regular file's header is read, never a pipe's.
  const std::string pipe = folder.Dir() + "/DB/pipe.db";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  TSQL::THeaderSize header;
  EXPECT_FALSE(TSQL::ReadHeaderSize(pipe, header));
  ASSERT_TRUE(sql.Open(folder.DatabasePath()));
}

// The program attaches no database of its own accord: a statement from
// outside (a catalogue line, a pasted text) reaches no other file through
// any connection, written or read, nor makes one.
TEST_F(SqlclassTest, NoConnectionAttachesAnotherDatabase) {
  namespace fs = std::filesystem;
  const std::string other = folder.Dir() + "/other.sqlite";
  {
    RawDatabase raw(other);
    raw.Exec("CREATE TABLE secrets (text); INSERT INTO secrets VALUES ('only mine')");
  }
  const std::string made = folder.Dir() + "/made.sqlite";
  const auto otherBefore = fs::last_write_time(other);
  const auto otherSize = fs::file_size(other);
  const std::vector<std::string> statements = {
      "ATTACH DATABASE '" + other + "' AS other",
      "ATTACH '" + made + "' AS made",
      "ATTACH DATABASE 'file:" + other + "?mode=ro' AS other",
      "VACUUM INTO '" + made + "'",
      "ATTACH DATABASE '" + other + "' AS other; INSERT INTO other.secrets VALUES ('yours')",
  };
  TSQL readOnly;
  ASSERT_TRUE(readOnly.OpenReadOnly(folder.DatabasePath()));
  for (TSQL* connection : {&sql, &readOnly}) {
    for (const std::string& statement : statements) {
      SCOPED_TRACE(statement);
      EXPECT_LT(connection->Exec(statement), 0);
      EXPECT_FALSE(fs::exists(made));
      EXPECT_EQ(connection->Exec("SELECT name FROM pragma_database_list WHERE name NOT IN ('main', 'temp')"),
                0);
    }
  }
  EXPECT_EQ(fs::file_size(other), otherSize);
  EXPECT_EQ(fs::last_write_time(other), otherBefore);
  // The connection's own work goes on.
  EXPECT_EQ(sql.Exec("SELECT DBVersion FROM VUMOConfiguration"), 1);
}

TEST_F(SqlclassTest, OpenSetsADesktopPageCacheAndNoMemoryMap) {
  ASSERT_TRUE(sql.Open(folder.DatabasePath()));
  std::string value;
  ASSERT_EQ(sql.Exec("PRAGMA cache_size"), 1);
  sql.GetValue(0, 0, value);
  const long long kib = -std::stoll(value);
  EXPECT_GE(kib, 64 * 1024);
  EXPECT_LE(kib, 256 * 1024);
  ASSERT_EQ(sql.Exec("PRAGMA mmap_size"), 1);
  sql.GetValue(0, 0, value);
  EXPECT_EQ(value, "0");
}

TEST_F(SqlclassTest, QueryWithoutHits) {
  std::vector<std::string> names;
  EXPECT_EQ(sql.Exec("SELECT ID FROM AUs WHERE ID = 4711"), 0);
  EXPECT_EQ(sql.RowCount(), 0);
  EXPECT_EQ(sql.ColCount(), 0);
  EXPECT_FALSE(sql.GetColumnNames(names));
  EXPECT_TRUE(names.empty());
}

TEST_F(SqlclassTest, DoubleQuotedStringsCanBeSwitchedOff) {
  std::string value;
  ASSERT_EQ(sql.Exec("SELECT \"x\""), 1);
  sql.GetValue(0, 0, value);
  EXPECT_EQ(value, "x");
  ASSERT_TRUE(sql.AllowDoubleQuotedStrings(false));
  EXPECT_EQ(sql.Exec("SELECT \"x\""), -1);
  EXPECT_EQ(sql.Exec("SELECT 'x'"), 1);
  ASSERT_TRUE(sql.AllowDoubleQuotedStrings(true));
  EXPECT_EQ(sql.Exec("SELECT \"x\""), 1);
  EXPECT_FALSE(TSQL().AllowDoubleQuotedStrings(false));
}

TEST_F(SqlclassTest, CellAccessChecksItsIndexes) {
  ASSERT_EQ(sql.Exec("SELECT 'a' AS first, NULL AS second, '' AS third"), 1);
  ASSERT_EQ(sql.ColCount(), 3);
  std::vector<std::string> names;
  ASSERT_TRUE(sql.GetColumnNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));

  struct Case {
    const char* name;
    int column;
    int row;
    int result;
    const char* value;
  };
  const Case cases[] = {
      {"first cell", 0, 0, 1, "a"},       {"NULL cell", 1, 0, 1, ""},
      {"empty cell", 2, 0, 1, ""},        {"column = ColCount", 3, 0, -3, ""},
      {"negative column", -1, 0, -3, ""}, {"row = RowCount", 0, 1, -2, ""},
  };
  for (const auto& c : cases) {
    std::string value = "stale";
    EXPECT_EQ(sql.GetValue(c.column, c.row, value), c.result) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

// A row read in place gives every value as the held result gives its text,
// NULL told apart, and a number the engine holds as that number; a text of
// digits stays a text.
TEST_F(SqlclassTest, ARowReadInPlaceGivesTheHeldTextsAndTheEnginesNumbers) {
  struct Cell {
    const char* value;  // as the statement writes it
    const char* name;
    bool null;
    std::optional<int64_t> integer;
  };
  const Cell cells[] = {
      {"NULL", "absent", true, std::nullopt},
      {"''", "empty", false, std::nullopt},
      {"'Jürgen'", "umlaut", false, std::nullopt},
      {"'5'", "digits", false, std::nullopt},
      {"42", "small", false, 42},
      {"-7", "negative", false, -7},
      {"1099511627776", "wide", false, int64_t{1} << 40},
      {"1.5", "real", false, std::nullopt},
      {"x'00FF80'", "blob", false, std::nullopt},
      {"'second'", "small", false, std::nullopt},  // a name twice: the leftmost is found
  };
  std::string select = "SELECT ";
  for (const Cell& c : cells)
    select += std::string(select.size() > 7 ? ", " : "") + c.value + " AS " + c.name;
  ASSERT_EQ(sql.Exec(select), 1);
  std::vector<std::string> held;
  for (int32_t c = 0; c < sql.ColCount(); ++c) sql.GetValue(c, 0, held.emplace_back());
  EXPECT_EQ(held[2], "Jürgen");
  EXPECT_EQ(held[8], std::string("\0\xFF\x80", 3));

  int32_t rows = 0;
  ASSERT_EQ(sql.ExecRows(select, {},
                         [&](const TSQLRow& row) {
                           ++rows;
                           ASSERT_EQ(row.Columns(), static_cast<int32_t>(std::size(cells)));
                           for (int32_t c = 0; c < row.Columns(); ++c) {
                             SCOPED_TRACE(cells[c].value);
                             EXPECT_EQ(row.Names()[c], cells[c].name);
                             EXPECT_EQ(row.Text(c), held[c]);
                             EXPECT_EQ(row.IsNull(c), cells[c].null);
                             EXPECT_EQ(row.Integer(c), cells[c].integer);
                           }
                           EXPECT_EQ(row.Column("small"), 4);
                           EXPECT_EQ(row.Column("missing"), -1);
                           // A column outside the row reads as NULL.
                           EXPECT_TRUE(row.IsNull(-1));
                           EXPECT_EQ(row.Text(row.Columns()), "");
                           EXPECT_EQ(row.Integer(row.Columns()), std::nullopt);
                         }),
            1);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(sql.RowCount(), 0);  // the row went to the reader, nothing is held
}

TEST_F(SqlclassTest, FailedStatementHoldsNoResult) {
  ASSERT_EQ(sql.Exec("SELECT 1"), 1);
  EXPECT_EQ(sql.Exec("SELECT FROM nowhere"), -1);
  EXPECT_EQ(sql.RowCount(), 0);
  EXPECT_EQ(sql.ColCount(), 0);
}

TEST_F(SqlclassTest, BatchCollectsTheRowsOfAllStatements) {
  EXPECT_EQ(sql.Exec("INSERT INTO Devices (DevName) VALUES ('A');"
                     "INSERT INTO Devices (DevName) VALUES ('B');"
                     "SELECT DevName FROM Devices ORDER BY ID"),
            2);
  std::string value;
  sql.GetValue(0, 1, value);
  EXPECT_EQ(value, "B");
}

// A text that ran before is run again compiled as it was: with its new
// values, inside a run of itself, after the table changed, and while the
// connection closes under it.
TEST_F(SqlclassTest, AStatementRunAgainGivesWhatAFreshOneGives) {
  const std::string insert = "INSERT INTO Devices (DevName) VALUES (?)";
  const std::string read = "SELECT DevName FROM Devices WHERE DevName >= ? ORDER BY ID";
  for (const char* name : {"A", "B", "C"}) ASSERT_EQ(sql.ExecBound(insert, {std::string(name)}), 0);
  std::string value;
  ASSERT_EQ(sql.ExecBound(read, {std::string("B")}), 2);
  sql.GetValue(0, 0, value);
  EXPECT_EQ(value, "B");

  std::vector<std::string> outer, inner;
  ASSERT_EQ(sql.ExecEach(read, {std::string("A")},
                         [&](const std::vector<std::string>&, const std::vector<std::string>& values) {
                           outer.push_back(values[0]);
                           if (outer.size() == 1)
                             sql.ExecEach(
                                 read, {std::string("C")},
                                 [&](const std::vector<std::string>&, const std::vector<std::string>& row) {
                                   inner.push_back(row[0]);
                                 });
                         }),
            3);
  EXPECT_EQ(outer, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(inner, std::vector<std::string>{"C"});

  ASSERT_GE(sql.Exec("ALTER TABLE Devices RENAME COLUMN DevName TO DeviceName"), 0);
  EXPECT_EQ(sql.ExecBound(read, {std::string("A")}), -1);
  ASSERT_GE(sql.Exec("ALTER TABLE Devices RENAME COLUMN DeviceName TO DevName"), 0);
  EXPECT_EQ(sql.ExecBound(read, {std::string("A")}), 3);

  int rows = 0;
  sql.ExecEach(read, {std::string("A")},
               [&](const std::vector<std::string>&, const std::vector<std::string>&) {
                 if (++rows == 1) sql.Close();
               });
  ASSERT_TRUE(sql.Open(folder.DatabasePath()));
  EXPECT_EQ(sql.ExecBound(read, {std::string("B")}), 2);
}

// Only a text that is one statement is kept: a batch run again runs every
// statement of it, not the last one alone.
TEST_F(SqlclassTest, ABatchRunAgainRunsEachOfItsStatements) {
  const std::string batch =
      "INSERT INTO Devices (DevName) VALUES (?); INSERT INTO Devices (DevName, Description) VALUES (?, 'B')";
  for (const char* run : {"1", "2"}) ASSERT_EQ(sql.ExecBound(batch, {"A", run}), 0) << run;
  ASSERT_EQ(sql.Exec("SELECT group_concat(DevName || ':' || COALESCE(Description, ''), ' ') FROM "
                     "(SELECT * FROM Devices ORDER BY ID)"),
            1);
  std::string rows;
  sql.GetValue(0, 0, rows);
  EXPECT_EQ(rows, "A: 1:B A: 2:B");
}

// The statements run from inside the row sink of a kept one can fill the
// whole store of kept statements: the running one is never dropped for
// them, and reads on to its last row.
TEST_F(SqlclassTest, ARunningStatementIsKeptWhileMoreTextsThanTheStoreHoldsRunInside) {
  for (int id = 1; id <= 3; ++id) ASSERT_EQ(sql.ExecBound("INSERT INTO Devices (ID) VALUES (?)", {id}), 0);
  const std::string outer = "SELECT ID FROM Devices ORDER BY ID";
  ASSERT_EQ(sql.Exec(outer), 3);  // kept from now on
  std::vector<std::string> ids;
  int32_t inner = 0;
  ASSERT_EQ(sql.ExecEach(outer, {},
                         [&](const std::vector<std::string>&, const std::vector<std::string>& values) {
                           ids.push_back(values[0]);
                           if (ids.size() != 1) return;
                           // One text more than the store holds.
                           for (int text = 0; text < 49; ++text)
                             inner += sql.Exec("SELECT " + std::to_string(text) + " AS n");
                         }),
            3);
  EXPECT_EQ(inner, 49);
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(sql.Exec(outer), 3);
}

// A kept statement with a bound LIKE pattern is not compiled anew on each
// run (the import looks its inspector up so, once a file).
TEST_F(SqlclassTest, AStatementWithALikePatternIsNotCompiledAgainWhenRunAgain) {
  const std::string search = "SELECT ID FROM Devices WHERE DevName LIKE ? ESCAPE '\\'";
  ASSERT_EQ(sql.ExecBound("INSERT INTO Devices (DevName) VALUES (?)", {std::string("Tester 1")}), 0);
  for (const char* pattern : {"%Tester%", "%ester 1%", "%Tester%"})
    ASSERT_EQ(sql.ExecBound(search, {std::string(pattern)}), 1) << pattern;
  ASSERT_EQ(sql.ExecBound("SELECT reprep FROM sqlite_stmt WHERE sql = ?", {search}), 1);
  std::string recompiled;
  sql.GetValue(0, 0, recompiled);
  EXPECT_EQ(recompiled, "0");
}

TEST_F(SqlclassTest, EscapeQuotesDoublesEveryDoubleQuote) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"a\"b\"c\"", "a\"\"b\"\"c\"\""},  // 6 characters, 3 quotes -> 9
      {"plain 'text'", "plain 'text'"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TSQL::EscapeQuotes(c.in), c.out) << c.in;
  EXPECT_EQ(TSQL::EscapeQuotes(cases[0].in).size(), 9u);
}

TEST_F(SqlclassTest, LastInsertIdGivesTheLow32Bits) {
  ASSERT_EQ(sql.Exec("INSERT INTO Devices (ID, DevName) VALUES (4294967302, 'x')"), 0);
  EXPECT_EQ(sql.LastInsertId(), 6);
}

TEST_F(SqlclassTest, TextsAreWindows1252InTheFile) {
  ASSERT_GE(
      sql.ExecBound("INSERT INTO Devices (ID, DevName, Description) VALUES (1, ?, 'Maß')", {"Prüfgerät"}), 0);
  sql.Close();
  RawDatabase raw(folder.DatabasePath());
  EXPECT_EQ(raw.Bytes("SELECT DevName FROM Devices WHERE ID = 1"),
            "Pr\xFC"
            "fger\xE4t");
  EXPECT_EQ(raw.Bytes("SELECT Description FROM Devices WHERE ID = 1"), "Ma\xDF");
}

TEST_F(SqlclassTest, OriginalBytesReadAndMatchAsUtf8) {
  sql.Close();
  {
    RawDatabase raw(folder.DatabasePath());
    raw.Exec("INSERT INTO Persons (ID, Surname, Lastname) VALUES (7, 'J\xFCrgen', 'M\xFCller')");
  }
  ASSERT_TRUE(sql.Open(folder.DatabasePath()));
  ASSERT_EQ(sql.ExecBound("SELECT Surname FROM Persons WHERE Lastname = ?", {"Müller"}), 1);
  std::string value;
  sql.GetValue(0, 0, value);
  EXPECT_EQ(value, "Jürgen");
  EXPECT_EQ(sql.Exec("SELECT ID FROM Persons WHERE Surname = 'Jürgen'"), 1);
}

TEST_F(SqlclassTest, BlobsPassUntouched) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  ASSERT_EQ(sql.ExecBound("INSERT INTO Protocols (id_AU, filename, importSuccess, data) "
                          "VALUES (1, 'f', 1, ?)",
                          {TSQLParam::Blob(bytes.data(), bytes.size())}),
            0);
  ASSERT_EQ(sql.Exec("SELECT data FROM Protocols"), 1);
  std::string value;
  sql.GetValue(0, 0, value);
  EXPECT_EQ(value, bytes);
  sql.Close();
  EXPECT_EQ(RawDatabase(folder.DatabasePath()).Bytes("SELECT data FROM Protocols"), bytes);
}

TEST_F(SqlclassTest, ParameterCountMustMatch) {
  EXPECT_EQ(sql.ExecBound("SELECT ?, ?", {1}), -1);
  EXPECT_EQ(sql.ExecBound("SELECT ?", {1, 2}), -1);
  EXPECT_EQ(sql.ExecBound("SELECT ?; SELECT ?", {1, 2}), 2);
  // Question marks in literals, quoted names and comments are no placeholders.
  EXPECT_EQ(sql.ExecBound("SELECT '?' AS [b?], \"?\" AS `a?` /* ? */, ? -- ?\n", {1}), 1);
  EXPECT_EQ(sql.ExecBound("SELECT 'it''s ?', ?", {1}), 1);
  // Numbered and named ones are counted by the engine.
  EXPECT_EQ(sql.ExecBound("SELECT ?1, :x; SELECT ?1, ?1", {1, 2, 3}), 2);
}

// A batch whose values do not fit writes nothing, not even its first
// statements: the count is checked before anything runs.
TEST_F(SqlclassTest, MismatchedBatchWritesNothing) {
  struct Case {
    const char* name;
    const char* sql;
    TSQLParams params;
  };
  const Case cases[] = {
      {"too few",
       "INSERT INTO Devices (DevName) VALUES (?); INSERT INTO Devices (DevName) VALUES (?)",
       {"A"}},
      {"too many",
       "INSERT INTO Devices (DevName) VALUES (?); INSERT INTO Devices (DevName) VALUES (?)",
       {"A", "B", "C"}},
      {"none for the last",
       "INSERT INTO Devices (DevName) VALUES ('A'); DELETE FROM Devices WHERE ID = ?",
       {}},
      {"values for none", "INSERT INTO Devices (DevName) VALUES ('A')", {"A"}},
      {"numbered, too few",
       "INSERT INTO Devices (DevName) VALUES ('A'); INSERT INTO Devices (DevName) VALUES (?2)",
       {"B"}},
      {"named, none given",
       "INSERT INTO Devices (DevName) VALUES ('A'); INSERT INTO Devices (DevName) VALUES (:x)",
       {}},
  };
  for (const Case& c : cases) {
    for (const bool implicit : {false, true}) {
      EXPECT_EQ(sql.ExecBound(c.sql, c.params, implicit), -1) << c.name;
      EXPECT_EQ(sql.Exec("SELECT ID FROM Devices"), 0) << c.name;
      EXPECT_FALSE(sql.InTransaction()) << c.name;
    }
  }
}

TEST_F(SqlclassTest, ImplicitTransactionUndoesAFailedBatch) {
  EXPECT_EQ(sql.Exec("INSERT INTO Devices (DevName) VALUES ('A'); INSERT INTO nowhere VALUES (1)", true), -1);
  EXPECT_EQ(sql.Exec("SELECT ID FROM Devices"), 0);
  EXPECT_FALSE(sql.InTransaction());
}

// A failure is the system's fault unless the statement itself caused it; the
// first fault stays until it is cleared.
TEST_F(SqlclassTest, FaultsOfTheSystemAreKept) {
  ASSERT_EQ(sql.Exec("CREATE TABLE Strict (ID integer PRIMARY KEY, Name text NOT NULL)"), 0);
  const struct {
    const char* name;
    const char* statement;
    int fault;
  } cases[] = {
      {"constraint", "INSERT INTO Strict (Name) VALUES (NULL)", SQLITE_OK},
      {"mismatch", "INSERT INTO Strict (ID, Name) VALUES ('x', 'y')", SQLITE_OK},
      {"unknown table", "INSERT INTO Nowhere VALUES (1)", SQLITE_ERROR},
  };
  for (const auto& c : cases) {
    sql.ClearFault();
    EXPECT_EQ(sql.Exec(c.statement), -1) << c.name;
    EXPECT_EQ(sql.FaultCode(), c.fault) << c.name;
    EXPECT_EQ(sql.FaultMessage().empty(), c.fault == SQLITE_OK) << c.name;
  }
  EXPECT_EQ(sql.Exec("INSERT INTO Strict (Name) VALUES (NULL)"), -1);
  EXPECT_EQ(sql.FaultCode(), SQLITE_ERROR);  // the first one stays

  ASSERT_TRUE(sql.OpenReadOnly(folder.DatabasePath()));
  sql.ClearFault();
  EXPECT_EQ(sql.Exec("INSERT INTO Devices (DevName) VALUES ('x')"), -1);
  EXPECT_EQ(sql.FaultCode(), SQLITE_READONLY);
  EXPECT_FALSE(sql.Prepare("INSERT INTO nowhere VALUES (?)"));
  EXPECT_EQ(sql.FaultCode(), SQLITE_READONLY);
}

TEST_F(SqlclassTest, BlobPathPrepareBindStep) {
  const std::string bytes("a\0b", 3);
  sqlite3_stmt* own = nullptr;
  ASSERT_TRUE(
      sql.Prepare("INSERT INTO Protocols (id_AU, filename, importSuccess, data) "
                  "VALUES (2, 'g', 0, ?)",
                  &own));
  ASSERT_TRUE(sql.BindBlob(bytes.data(), 3, &own));
  EXPECT_TRUE(sql.Step(&own));
  EXPECT_EQ(own, nullptr);
  EXPECT_FALSE(sql.Step());  // no statement of its own
  EXPECT_FALSE(sql.Prepare("INSERT INTO nowhere VALUES (?)"));
  EXPECT_FALSE(sql.BindBlob(bytes.data(), 3));
  ASSERT_EQ(sql.Exec("SELECT data FROM Protocols WHERE id_AU = 2"), 1);
  std::string value;
  sql.GetValue(0, 0, value);
  EXPECT_EQ(value, bytes);
}

// One compiled statement serves many runs with new values, and a query is
// read row by row, as often as it is started.
TEST_F(SqlclassTest, StatementRunsAgainWithNewValues) {
  TSQLStatement insert(sql, "INSERT INTO Devices (ID, DevName) VALUES (?, ?) -- one per device");
  ASSERT_TRUE(insert.Prepared());
  for (int id = 1; id <= 3; ++id) EXPECT_TRUE(insert.Run({id, "Prüfgerät " + std::to_string(id)})) << id;
  EXPECT_TRUE(insert.Run({4, TSQLParam()}));
  EXPECT_FALSE(insert.Run({1, "schon da"}));  // the statement's own fault, no fault of the system
  EXPECT_EQ(sql.FaultCode(), SQLITE_OK);
  EXPECT_FALSE(insert.Run({5}));
  EXPECT_FALSE(insert.Run({5, "x", "y"}));
  EXPECT_TRUE(insert.Failed());
  // The texts went in as TSQL writes them.
  EXPECT_EQ(sql.Exec("SELECT ID FROM Devices WHERE DevName = 'Prüfgerät 2'"), 1);

  TSQLStatement read(sql, "SELECT ID, DevName FROM Devices WHERE ID >= ? ORDER BY ID");
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(read.Start({2}));
    std::vector<std::pair<int64_t, std::string>> rows;
    while (read.Next()) rows.emplace_back(read.Integer(0), read.Text(1));
    EXPECT_FALSE(read.Failed());
    EXPECT_EQ(rows,
              (std::vector<std::pair<int64_t, std::string>>{{2, "Prüfgerät 2"}, {3, "Prüfgerät 3"}, {4, ""}}))
        << pass;
  }
}

TEST_F(SqlclassTest, StatementRefusesATextItCannotRunWhole) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"two statements", "INSERT INTO Devices (DevName) VALUES ('A'); DELETE FROM Devices"},
      {"unknown table", "INSERT INTO Nowhere VALUES (?)"},
      {"empty", ""},
      {"only a comment", "-- nothing"},
  };
  for (const auto& c : cases) {
    TSQLStatement statement(sql, c.text);
    EXPECT_FALSE(statement.Prepared()) << c.name;
    EXPECT_FALSE(statement.Run({})) << c.name;
    EXPECT_FALSE(statement.Start({})) << c.name;
    EXPECT_FALSE(statement.Next()) << c.name;
    EXPECT_TRUE(statement.Failed()) << c.name;
  }
  EXPECT_EQ(sql.Exec("SELECT ID FROM Devices"), 0);
  TSQL closed;
  EXPECT_FALSE(TSQLStatement(closed, "SELECT 1").Prepared());
}

// A failure of the system is kept as the connection's fault; a statement
// outlives neither its connection nor a transaction the engine ended.
TEST_F(SqlclassTest, StatementFailsWithTheConnection) {
  ASSERT_TRUE(sql.OpenReadOnly(folder.DatabasePath()));
  sql.ClearFault();
  TSQLStatement refused(sql, "INSERT INTO Devices (DevName) VALUES (?)");
  ASSERT_TRUE(refused.Prepared());
  EXPECT_FALSE(refused.Run({"x"}));
  EXPECT_EQ(sql.FaultCode(), SQLITE_READONLY);

  ASSERT_TRUE(sql.Open(folder.DatabasePath()));
  EXPECT_FALSE(refused.Run({"x"})) << "made on the connection before";
  sql.ClearFault();
  TSQLStatement insert(sql, "INSERT INTO Devices (DevName) VALUES (?)");
  ASSERT_TRUE(sql.BeginTransaction());
  ASSERT_GE(sql.Exec("ROLLBACK"), 0);
  EXPECT_FALSE(insert.Run({"x"}));
  EXPECT_EQ(sql.FaultCode(), SQLITE_ABORT);
  sql.RollbackTransaction();
  EXPECT_EQ(sql.Exec("SELECT ID FROM Devices"), 0);
}

}  // namespace

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

milliseconds Since(steady_clock::time_point began) {
  return std::chrono::duration_cast<milliseconds>(steady_clock::now() - began);
}

struct TLockWaitCase {
  const char* name;
  milliseconds heldFor;
  bool read;                    // both reads of the load answer
  bool told;                    // the wait was told
  milliseconds atLeast, below;  // the whole load took
};

constexpr milliseconds kLoadBusyTimeout(2000);

const TLockWaitCase kLockWaits[] = {
    {"ReleasedWithinASecond", milliseconds(300), true, false, milliseconds(250), milliseconds(900)},
    {"ReleasedAfterTheWaitWasTold", milliseconds(1500), true, true, milliseconds(1400), milliseconds(1950)},
    // The second read finds the lock still held and fails at once.
    {"HeldPastTheTimeout", milliseconds(30000), false, true, kLoadBusyTimeout,
     kLoadBusyTimeout + milliseconds(500)},
};

class LockWait : public ::testing::TestWithParam<TLockWaitCase> {
 protected:
  TestProgramFolder folder;
};

// A load of two reads under another connection's lock: the wait is told
// after about a second and its end once; the load waits one busy timeout in
// all; a statement from inside the notice fails at once.
TEST_P(LockWait, IsToldAfterASecondAndWaitedOutOnce) {
  const TLockWaitCase& c = GetParam();
  struct TNotice {
    milliseconds at;
    bool waiting;
  };
  std::vector<TNotice> notices;
  int32_t nested = 0;
  steady_clock::time_point began;
  TSQL::SetLockWaitNotice([&](const TSQL& connection, bool waiting) {
    EXPECT_EQ(&connection, DBConnection);
    notices.push_back({Since(began), waiting});
    nested = DBConnection->Exec("SELECT COUNT(*) FROM Devices");
  });
  DBConnection->SetBusyTimeout(static_cast<int32_t>(kLoadBusyTimeout.count()));
  int32_t first = 0, second = 0;
  milliseconds took{};
  {
    TTimedOtherProgramLock lock(folder.DatabasePath(), c.heldFor);
    ASSERT_TRUE(lock.Held());
    began = steady_clock::now();
    first = DBConnection->Exec("SELECT COUNT(*) FROM Devices");
    second = DBConnection->Exec("SELECT COUNT(*) FROM Persons");
    took = Since(began);
  }
  TSQL::SetLockWaitNotice({});
  EXPECT_EQ(first, c.read ? 1 : -1);
  EXPECT_EQ(second, c.read ? 1 : -1);
  EXPECT_GE(took, c.atLeast);
  EXPECT_LT(took, c.below);
  if (!c.read) {
    EXPECT_EQ(DBConnection->FaultText(), "Die Datenbank ist durch ein anderes Programm gesperrt.");
  }
  if (c.told) {
    ASSERT_GE(notices.size(), 2u);
    EXPECT_TRUE(notices.front().waiting);
    EXPECT_GE(notices.front().at, milliseconds(950));
    EXPECT_LT(notices.front().at, milliseconds(1300));
    EXPECT_FALSE(notices.back().waiting);
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(), [](const TNotice& n) { return !n.waiting; }), 1);
    EXPECT_EQ(nested, -1) << "the engine is not entered from inside its wait";
  } else {
    EXPECT_TRUE(notices.empty());
  }
  // Once the lock is gone, the next statement reads at once.
  DBConnection->ClearFault();
  EXPECT_EQ(DBConnection->Exec("SELECT COUNT(*) FROM Devices"), 1);
}

INSTANTIATE_TEST_SUITE_P(Locks, LockWait, ::testing::ValuesIn(kLockWaits),
                         [](const auto& info) { return std::string(info.param.name); });

struct TGiveWayCase {
  const char* name;
  milliseconds pausePerStep;  // how long the reading sleeps at each engine step
  bool otherProgramWrites;    // another program holds the write lock meanwhile
  bool stored;
  const char* cause;  // of the refused write
};

constexpr milliseconds kWriterBusyTimeout(600);

const TGiveWayCase kGiveWays[] = {
    {"BrokenOff", milliseconds(5), false, true, ""},
    // A reading that cannot stop in time: the lock was the program's own.
    {"TooSlowToStop", 3 * kWriterBusyTimeout, false, false,
     "Die Datenbank wird gerade vom Programm selbst geprüft."},
    // The reading stops at once; the rest of the wait is the other's lock.
    {"OtherProgramsLock", milliseconds(5), true, false,
     "Die Datenbank ist durch ein anderes Programm gesperrt."},
};

class GiveWay : public ::testing::TestWithParam<TGiveWayCase> {
 protected:
  TestProgramFolder folder;
};

// The program's own whole-file reading is broken off by a writer of the
// process that finds the file busy; the write commits without waiting.
TEST_P(GiveWay, OurOwnReadingGivesWayToAWriter) {
  const TGiveWayCase& c = GetParam();
  ASSERT_EQ(DBConnection->Exec("CREATE TABLE Filler (Text text); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                               "SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO Filler SELECT "
                               "printf('%0100d', i) FROM n"),
            0);
  std::atomic<bool> reading{false};
  std::promise<TSQL::TCheck> checked;
  auto verdict = checked.get_future();
  // The reader's connection lives on its thread alone; the writer reaches
  // it only through sqlite3_interrupt.
  std::thread worker([&] {
    TSQL reader;
    if (!reader.OpenReadOnly(folder.DatabasePath())) {
      reading = true;
      checked.set_value(TSQL::TCheck::Locked);
      return;
    }
    reader.YieldToWriters(true);
    reader.SetProgressHandler(100, [&] {
      reading = true;
      std::this_thread::sleep_for(c.pausePerStep);
      return false;
    });
    checked.set_value(reader.CheckDatabase());
  });
  while (!reading) std::this_thread::sleep_for(milliseconds(1));
  TSQL other;
  if (c.otherProgramWrites) {
    ASSERT_TRUE(other.Open(folder.DatabasePath()));
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), 0);
  }
  DBConnection->SetBusyTimeout(static_cast<int32_t>(kWriterBusyTimeout.count()));
  const auto began = steady_clock::now();
  ASSERT_TRUE(DBConnection->BeginTransaction());
  const bool inserted = DBConnection->Exec("INSERT INTO Devices (DevName) VALUES ('x')") == 0;
  const bool committed = DBConnection->CommitTransaction();
  EXPECT_EQ(inserted && committed, c.stored);
  const milliseconds took = Since(began);
  EXPECT_EQ(DBConnection->FaultText(), c.cause);
  EXPECT_EQ(DBConnection->OperationFaultText(), c.cause) << "the box's cause";
  ASSERT_EQ(verdict.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  worker.join();
  other.Close();
  if (c.pausePerStep < kWriterBusyTimeout) {
    EXPECT_EQ(verdict.get(), TSQL::TCheck::Interrupted);
    EXPECT_LT(TSQL::SinceLastGiveWay(), milliseconds(10000));
  }
  if (c.stored) {
    EXPECT_LT(took, kWriterBusyTimeout / 2);
  } else {
    EXPECT_GE(took, kWriterBusyTimeout);
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, GiveWay, ::testing::ValuesIn(kGiveWays),
                         [](const auto& info) { return std::string(info.param.name); });

// The census of statements (tests/database/CensusTest.cpp) writes down what
// the program prepares or runs, not what a test writes and runs itself, on
// the connection or through the layer; a text a test compiled first and the
// program runs again is the program's.
TEST(StatementCensus, CountsTheProgramsStatementsNotATestsOwn) {
  TestProgramFolder folder;
  const char* const spool = std::getenv("VUMO_CENSUS_SPOOL");
  ASSERT_TRUE(spool && *spool);
  const std::string own = "SELECT 'a test''s own statement'";
  const std::string layer = "SELECT 'a test''s own statement' AS layer";
  const std::string programs = "SELECT name FROM sqlite_master WHERE name = 'sqlite_stat1'";
  ASSERT_EQ(DBConnection->Exec(own), 1);
  TDBRowList rows;
  ASSERT_TRUE(TDBToolkit().Select(layer, rows));
  ASSERT_EQ(DBConnection->Exec(programs), 0);
  EXPECT_FALSE(LookupStatisticsLaidIn(*DBConnection));  // runs it again

  std::set<std::string> spooled;
  std::ifstream in(std::string(spool) + "/" + std::to_string(getpid()) + ".sql");
  for (std::string line; std::getline(in, line);) spooled.insert(line);
  EXPECT_FALSE(spooled.contains(own));
  EXPECT_FALSE(spooled.contains(layer));
  EXPECT_TRUE(spooled.contains(programs));
}

}  // namespace
