// The GAP/GSP list on 50,000 generated inspections (1 or 2 VINs a vehicle,
// one in eight without extended information, about 10 % deleted): one
// page's load for the first page, the last page and a search over the
// factory's search columns (VIN and plate) that hits 1 %. Each load counts,
// reads the page, the VINs of its vehicles, maps the codes to texts and
// fills the grid. The baseline, measured in the same run, is the same page
// read the best raw way written by hand (the count and the page's IDs, then
// the rows and the VINs of those IDs, every value read as text), filling a
// bare grid with the same cells; once a case, untimed, it must list the
// same IDs and count as the window. Each case prints both medians and their
// ratio; the heap with a page loaded and the peak RSS come last.
#include <sqlite3.h>

#include "BenchData.h"
#include "GAPDataForm.h"
#include "StringGrid.h"
#include "WindowBenchSupport.h"

#include <QApplication>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kGAPs = 50000;
constexpr int kRuns = 7;

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  CheckSqlite(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
  return statement;
}

// The records, written with raw SQLite in one transaction.
void Generate(const std::string& path) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  CheckSqlite(sqlite3_exec(db,
                           "BEGIN; INSERT INTO Persons (ID, Surname, Lastname) VALUES (1, 'Karl', 'Meier'), "
                           "(2, 'Anna', 'Schulz');",
                           nullptr, nullptr, nullptr),
              db, "persons");
  auto vehicles = std::make_unique<TBenchVehicles>(db, "WVWZZZ1KZ%06d%c");
  sqlite3_stmt* ext = Prepare(db,
                              "INSERT INTO VehicleExtInfo (VehicleID, KBA1, GASMode, VehicleManufacturerID, "
                              "VehicleTypeID) VALUES (?, '0100', ?, 0, 0)");
  sqlite3_stmt* gap =
      Prepare(db,
              "INSERT INTO GAP (ID, VehicleID, InspectorID, GAPDate, GasCheck, VisualCheck, "
              "FunctionalCheck, TightnessCheck, GAPResult, PlateAssigned, Code, PropulsionID, "
              "MoreChanges, Deleted) VALUES (?, ?, ?, ?, ?, 1, 1, 1, 1, ?, 0, 0, 0, ?)");
  std::mt19937 random(23);
  for (int i = 1; i <= kGAPs; ++i) {
    const std::string plate = BenchPlate(random, i);
    char date[16];
    std::snprintf(date, sizeof date, "%d-%02d-%02d", 2012 + int(random() % 12), 1 + int(random() % 12),
                  1 + int(random() % 28));
    const TBenchKeys keys = BenchKeyNumbers(random);
    vehicles->Add(i, plate, keys, 8, "2010-05-01", 1 + int(random() % 2));
    if (random() % 8 != 0) {
      sqlite3_reset(ext);
      sqlite3_bind_int(ext, 1, i);
      sqlite3_bind_int(ext, 2, int(random() % 2));
      CheckSqlite(sqlite3_step(ext), db, "ext row");
    }
    sqlite3_reset(gap);
    sqlite3_bind_int(gap, 1, i);
    sqlite3_bind_int(gap, 2, i);
    sqlite3_bind_int(gap, 3, 1 + i % 2);
    sqlite3_bind_text(gap, 4, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(gap, 5, int(random() % 3));
    sqlite3_bind_int(gap, 6, int(random() % 3));
    sqlite3_bind_int(gap, 7, random() % 10 == 0 ? 1 : 0);
    CheckSqlite(sqlite3_step(gap), db, "gap row");
  }
  vehicles.reset();
  for (sqlite3_stmt* s : {ext, gap}) sqlite3_finalize(s);
  CheckSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

// What a page of the GAP/GSP list is by hand: a search.
struct TRawGAPs {
  std::string search;  // a LIKE pattern of VIN or plate, or empty
};

// The page read the best raw way, written by hand, newest first: the count
// and the page's IDs from GAP alone through its date index (a page past the
// middle read from the end; a search finds the matching vehicles first),
// then the shown columns of those IDs and their vehicles' VINs, every value
// read as text, the codes as texts, into a bare grid; from the record at
// offset. Returns the page's IDs in order; total gets the count.
std::vector<std::string> Baseline(sqlite3* db, TStringGrid& grid, const TRawGAPs& page, int offset,
                                  int& total) {
  std::string where = "WHERE G.Deleted = 0";
  TSQLParams params;
  if (!page.search.empty()) {
    // The VIN column lists a vehicle's VINs, so a vehicle without one
    // matches nothing.
    where +=
        " AND G.VehicleID IN (SELECT id_vehicle FROM VINs WHERE vin LIKE ?1 UNION SELECT V.ID FROM Vehicle V "
        "WHERE V.LicensePlate LIKE ?1 AND EXISTS (SELECT 1 FROM VINs WHERE id_vehicle = V.ID))";
    params.push_back(page.search);
  }
  const auto count = QueryTexts(db, "SELECT COUNT(*) FROM GAP G " + where, params);
  if (count.empty()) std::exit(1);
  total = std::atoi(count[0][0].c_str());
  const bool fromEnd = offset > total / 2 && offset < total;
  TSQLParams limits = params;
  limits.push_back(fromEnd ? std::max(0, total - offset - 250) : offset);
  limits.push_back(fromEnd ? std::min(250, total - offset) : 250);
  auto ids =
      QueryTexts(db,
                 "SELECT G.ID FROM GAP G " + where + " ORDER BY " +
                     (fromEnd ? "G.GAPDate ASC, G.ID ASC" : "G.GAPDate DESC, G.ID DESC") + " LIMIT ?, ?",
                 limits);
  if (fromEnd) std::reverse(ids.begin(), ids.end());
  auto rows =
      RowsOfIds(db,
                "SELECT G.ID, strftime('%d.%m.%Y', G.GAPDate), VE.GASMode, G.PlateAssigned, "
                "P.Surname || ' ' || P.Lastname, V.LicensePlate, V.ID, VE.KBA1, V.KBA2, V.KBA3 FROM "
                "GAP G LEFT JOIN Persons P ON P.ID = G.InspectorID LEFT JOIN Vehicle V ON V.ID = "
                "G.VehicleID LEFT JOIN VehicleExtInfo VE ON VE.VehicleID = G.VehicleID WHERE G.ID IN (",
                ids);
  const auto vins = RawVINs(db, rows, 6);
  // The page's columns as the grid shows them: ID, date, gas system, VIN,
  // plate, badge, inspector, KBA1, KBA2, KBA3.
  const int shown[] = {0, 1, 2, -1, 5, 3, 4, 7, 8, 9};
  std::vector<std::string> shownIds;
  grid.BeginUpdate();
  grid.SetRowCount(int(rows.size()) + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto it = vins.find(rows[r][6]);
    const std::string vin = it == vins.end() ? std::string() : it->second.first;
    const std::string& gas = rows[r][2];
    rows[r][2] = gas == "0" ? "CNG" : gas == "1" ? "LPG" : "undefiniert";
    const std::string& badge = rows[r][3];
    rows[r][3] = badge == "0" ? "nicht zugeteilt" : badge == "1" ? "zugeteilt" : "";
    for (int c = 0; c < 10; ++c) grid.SetCells(c, int(r) + 1, shown[c] < 0 ? vin : rows[r][size_t(shown[c])]);
    shownIds.push_back(rows[r][0]);
  }
  grid.EndUpdate();
  return shownIds;
}

using TCase = TListLoadCase<TfrmGAPData, TRawGAPs>;

// The IDs the window's grid shows, in order.
std::vector<std::string> ShownIds(TfrmGAPData& f) {
  std::vector<std::string> ids;
  for (int r = 1; r < f.sgGAP->RowCount(); ++r)
    if (!f.sgGAP->Cells(0, r).empty()) ids.push_back(f.sgGAP->Cells(0, r));
  return ids;
}

// Back to the opening state without timing: all years, no search, page 1.
void Reset(TfrmGAPData& f) {
  f.List.Search({}, 0);
  f.edtSearch->clear();
  f.List.FirstPage();
  f.LoadGAPList();
}

const std::vector<TCase> kCases = {
    {"first page", [](TfrmGAPData&) {}, [](TfrmGAPData& f) { f.LoadGAPList(); }, {}},
    {"last page",
     [](TfrmGAPData& f) { f.List.LastPage(); },
     [](TfrmGAPData& f) { f.LoadGAPList(); },
     {},
     true},
    {"search 1 %",
     [](TfrmGAPData& f) { f.edtSearch->setText("QZ"); },
     [](TfrmGAPData& f) { f.sbSearchClick(); },
     {.search = "%QZ%"}},
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VumoApplication app(argc, argv);
  SetWindowBenchSettings(EncodeDate(2021, 6, 1));
  const TWindowBenchDatabase database(Generate);
  sqlite3* raw = database.raw;
  TStringGrid bareGrid;
  bareGrid.SetColCount(int(TGAPList().Columns().size()));
  bareGrid.SetFixedRows(1);

  auto* form = new TfrmGAPData;
  const size_t heapBefore = mallinfo2().uordblks;
  form->show();  // the first load
  QApplication::processEvents();
  const double heapMiB =
      double(mallinfo2().uordblks - std::min(heapBefore, mallinfo2().uordblks)) / (1024.0 * 1024.0);

  // What the last page by hand listed.
  std::vector<std::string> ids;
  int total = 0;
  const TListLoadBench<TfrmGAPData, TRawGAPs> bench{
      .title = "GAP/GSP list, " + std::to_string(kGAPs) + " inspections",
      .runs = kRuns,
      .reset = Reset,
      .rows = [](TfrmGAPData& f) { return f.sgGAP->RowCount() - 1; },
      .byHand = [&](const TRawGAPs& page, int offset) { ids = Baseline(raw, bareGrid, page, offset, total); },
      // The baseline lists what the window lists, or its figures mean
      // nothing.
      .differs = [&](TfrmGAPData& f) -> std::string {
        if (ids == ShownIds(f) && total == f.List.Total()) return "";
        return "the baseline lists " + std::to_string(ids.size()) + " of " + std::to_string(total) +
               ", the window " + std::to_string(f.sgGAP->RowCount() - 1) + " of " +
               std::to_string(f.List.Total()) + ", not the same IDs";
      },
      .heapMiB = heapMiB,
      .heap = "heap taken by the window with a page loaded"};
  const int result = RunListLoads(*form, bench, kCases);
  delete form;
  return result;
}
