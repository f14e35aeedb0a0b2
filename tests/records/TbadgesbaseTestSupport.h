#pragma once
// Shared fixture of the badge stock book tests: a fresh program folder with
// the factory database, the stored date settings, and small readers of the
// tables the bookings write.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "DbTestSupport.h"
#include "FormatSettings.h"
#include "Strings.h"
#include "Tdbtoolkit_old.h"

class BadgeStockTest : public ::testing::Test {
 protected:
  // Rows of a table, or of its rows matching a condition.
  int32_t Rows(const std::string& table, const std::string& where = "1") {
    TDBRowList rows;
    EXPECT_TRUE(db.Select("SELECT COUNT(*) AS n FROM " + table + " WHERE " + where, rows));
    return rows.empty() ? -1 : StrToInt(rows[0]["n"]);
  }
  // One column of the row whose key column has the value; "<none>" without it.
  std::string Column(const std::string& table, const std::string& column, int32_t key,
                     const std::string& keyColumn = "ID") {
    TDBRowList rows;
    if (!db.Select("SELECT " + column + " FROM " + table + " WHERE " + keyColumn + " = ?", rows, {key}))
      return "<none>";
    return rows[0][column];
  }
  // Every row of the stock book and of the detail tables, as one text, to
  // show that a failed booking changed nothing.
  std::string Snapshot() {
    std::string all;
    for (const char* table :
         {"BadgesInventory", "InspectionBadge", "AUBadge", "GlueBadge", "ParticleBadge", "GAPBadge"}) {
      TDBRowList rows;
      db.Select(std::string("SELECT * FROM ") + table + " ORDER BY ID", rows);
      all += std::string(table) + ":";
      for (const auto& row : rows) {
        for (const auto& [column, value] : row) all += column + "=" + value + ",";
        all += ";";
      }
      all += "\n";
    }
    return all;
  }
  // Makes every insert into the table fail, as a full disk or a broken
  // schema would.
  void FailInsertsInto(const std::string& table) {
    ASSERT_TRUE(db.Exec("CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table +
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }
  void FailUpdatesOf(const std::string& table) {
    ASSERT_TRUE(db.Exec("CREATE TRIGGER failupd_" + table + " BEFORE UPDATE ON " + table +
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }
  void FailDeletesFrom(const std::string& table) {
    ASSERT_TRUE(db.Exec("CREATE TRIGGER faildel_" + table + " BEFORE DELETE ON " + table +
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }

  // Lets every later commit fail (a deferred foreign key broken by each
  // insert into the table), so the commit's own refusal can be tested.
  void FailCommitsAfterInsertInto(const std::string& table) {
    ASSERT_TRUE(db.Exec("PRAGMA foreign_keys = ON"));
    ASSERT_TRUE(
        db.Exec("CREATE TABLE CommitParent (ID integer PRIMARY KEY);"
                "CREATE TABLE CommitChild (ParentID integer REFERENCES CommitParent(ID) "
                "DEFERRABLE INITIALLY DEFERRED);"
                "CREATE TRIGGER failcommit_" +
                table + " AFTER INSERT ON " + table + " BEGIN INSERT INTO CommitChild VALUES (1); END"));
  }

  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDBToolkit db;
};
