// The glue seal lists and a large receipt: the picker and the booking dialog
// opened over 100,000 free seals, and a receipt of 10,000 seals, each against
// a raw SQLite read or insert of the same rows in the same run.
#include "GlueBadgeSelectForm.h"
#include "GlueBadgesForm.h"
#include "WindowBenchSupport.h"

#include <QApplication>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFreeSeals = 100000;
constexpr int kReceipt = 10000;

enum TCase { Picker, BookingDialog, Receipt };
const char* const kCaseNames[] = {"picker, 100,000 free seals", "booking dialog, 100,000 free seals",
                                  "receipt of 10,000 seals"};

volatile std::size_t gKeep = 0;  // what a run made, so it is not left out

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "");
    std::abort();
  }
}

// kFreeSeals seals of one receipt, none issued.
void FillFreeSeals(const std::string& database) {
  sqlite3* db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) std::abort();
  Exec(db, "BEGIN");
  Exec(db,
       ("INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, Deleted) "
        "VALUES (1, 3, " +
        std::to_string(kFreeSeals) + ", '', '2025-03-14', 11, 0)")
           .c_str());
  sqlite3_stmt* seal = nullptr;
  sqlite3_prepare_v2(
      db, "INSERT INTO GlueBadge (BIID, BIAID, NumberPrefix, BadgeNumber) VALUES (1, 0, 'K-LM', ?)", -1,
      &seal, nullptr);
  for (int n = 1; n <= kFreeSeals; ++n) {
    sqlite3_bind_int(seal, 1, n);
    sqlite3_step(seal);
    sqlite3_reset(seal);
  }
  sqlite3_finalize(seal);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

TWindowBenchDatabase& Folder() {
  static TWindowBenchDatabase folder(FillFreeSeals);
  return folder;
}

// The dialog opened as its callers do, until its list is filled and shown;
// the rows listed.
int OpenList(int which) {
  int rows = 0;
  if (which == Picker) {
    TfrmGlueBadgeSelect form(nullptr);
    form.show();
    QApplication::processEvents();
    rows = form.CheckListBox1->Count();
  } else {
    TfrmGlueBadge form(nullptr);
    form.show();
    QApplication::processEvents();
    rows = form.CheckListBox1->Count();
  }
  return rows;
}

// The same free seals read through raw sqlite3 into texts.
void RawRead() {
  sqlite3* db = Folder().raw;
  std::vector<std::pair<std::string, long long>> rows;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT ID, NumberPrefix, BadgeNumber FROM GlueBadge WHERE BIAID = 0", -1,
                     &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %06d",
                  reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                  sqlite3_column_int(statement, 2));
    rows.emplace_back(text, sqlite3_column_int64(statement, 0));
  }
  sqlite3_finalize(statement);
  gKeep = rows.size();
}

// A receipt of kReceipt seals under a prefix of its own, as OK books it.
void ProgramReceipt(int run) {
  const std::string letters = "P" + std::string(1, char('A' + run));
  if (TfrmGlueBadge::BookGlueBadges(11, "", DateToStr(Date()), "K", letters, std::to_string(kReceipt), "1",
                                    nullptr) != gbBooked)
    std::abort();
}

// The same rows inserted through raw sqlite3 in one transaction, after the
// same range check.
void RawReceipt(sqlite3* db, int run) {
  const std::string prefix = "K-R" + std::string(1, char('A' + run));
  Exec(db, "BEGIN IMMEDIATE");
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(
      db,
      "SELECT COUNT(*) FROM GlueBadge WHERE NumberPrefix = ? AND BadgeNumber >= 1 AND BadgeNumber "
      "<= ?",
      -1, &check, nullptr);
  sqlite3_bind_text(check, 1, prefix.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(check, 2, kReceipt);
  sqlite3_step(check);
  sqlite3_finalize(check);
  Exec(db,
       "INSERT INTO BadgesInventory (BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, Deleted) "
       "VALUES (3, 10000, '', '2025-03-14', 11, 0)");
  const sqlite3_int64 biid = sqlite3_last_insert_rowid(db);
  sqlite3_stmt* seal = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO GlueBadge (BIID, BIAID, NumberPrefix, BadgeNumber) VALUES (?, 0, ?, ?)",
                     -1, &seal, nullptr);
  for (int n = 1; n <= kReceipt; ++n) {
    sqlite3_bind_int64(seal, 1, biid);
    sqlite3_bind_text(seal, 2, prefix.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(seal, 3, n);
    sqlite3_step(seal);
    sqlite3_reset(seal);
  }
  sqlite3_finalize(seal);
  Exec(db, "COMMIT");
}

constexpr int kRounds = 3;

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetWindowBenchSettings(EncodeDate(2025, 3, 14) + 0.4);
  Folder();
  OpenList(Picker);  // warm, as the baseline's first read
  RawRead();
  sqlite3* db = nullptr;
  if (sqlite3_open(Folder().Database().c_str(), &db) != SQLITE_OK) std::abort();
  int programRun = 0, rawRun = 0;
  TInterleavedJob rawPicker{"raw SQLite read", RawRead}, rawBooking{"raw SQLite read", RawRead};
  TInterleavedJob picker{kCaseNames[Picker], [] { gKeep = OpenList(Picker); }};
  TInterleavedJob booking{kCaseNames[BookingDialog], [] { gKeep = OpenList(BookingDialog); }};
  TInterleavedJob rawReceipt{"raw SQLite insert", [&] { RawReceipt(db, rawRun++); }};
  TInterleavedJob receipt{kCaseNames[Receipt], [&] { ProgramReceipt(programRun++); }};
  RunInterleaved({&rawPicker, &picker, &rawBooking, &booking, &rawReceipt, &receipt}, kRounds);
  sqlite3_close(db);
  PrintRatio(picker, rawPicker, 2);
  PrintRatio(booking, rawBooking, 2);
  PrintRatio(receipt, rawReceipt, 2);
  return 0;
}
