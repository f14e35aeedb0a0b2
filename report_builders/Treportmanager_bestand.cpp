// Stock proofs: per month the receipts, the issues and the stock at the
// month's end, from the stock carried into the year. The movements of the
// type are read once, summed by month of the year (or before it) and badge
// year or colour. A movement dated in a plain day "yyyy-mm-dd" counts by its
// stored text, as the date functions of the proof's per-column queries read
// it; the few others (a time after the day, another form, a number) are read
// apart, through their own index, and counted as those functions count them.
#include "MonthNames.h"
#include "Strings.h"
#include "Treportmanager.h"
#include "Treportqueries.h"
#include "Tvumoindexes.h"
#include "VirtualTable.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace {

// The movements of a key (badge year or colour) in one month of the year, or
// in the years before it: their sum, and the sums of their receipts
// (Count > 0) and issues (Count < 0).
struct TMovementSum {
  int Month = 0;              // 1 … 12; 0 for the years before
  std::string Key, UpTo2010;  // the key's text; for badge years, whether <= 2010 ("1", "0", "" for NULL)
  int Total = 0, Receipts = 0, Issues = 0;
};

// How a proof of a few keys reads: the years before through another FROM …
// WHERE part (empty: as the year), and both periods with a condition on the
// keys asked for (its "?" bound to params), so that an index of the keys
// reads only their movements and no sum of another key is made.
struct TKeyedRead {
  std::string carriedFrom;
  std::string keys;  // " AND …", or empty
  TSQLParams params;
};

// The month of a month text as both reads take it; -1 for none.
int MonthOf(const std::string& text) {
  const int month = StrToIntDef(text, -1);
  return month >= 1 && month <= 12 ? month : -1;
}

// keyColumn and upTo2010Column are expressions of the statement, or "NULL".
// Three reads: the years before as one sum per key (no grouping without a
// key), the year's movements by month and key, both by the stored text of
// every movement in the text range of their days; then the movements not
// dated in a plain day, by stored text and key, each group taken out of the
// sums it went into by its text and put into those its day gives.
std::vector<TMovementSum> LoadMovementSums(int year, const std::string& from, const std::string& keyColumn,
                                           const std::string& upTo2010Column, const TKeyedRead& keyed = {}) {
  // A key's UpTo2010 is the key's own: one sum per key.
  const bool grouped = keyColumn != "NULL" || upTo2010Column != "NULL";
  const TDBDateRange before = DBBeforeYear(year), days = DBYearRange(year);
  const char* const key = keyColumn.c_str();
  const char* const upTo2010 = upTo2010Column.c_str();
  const std::string carriedSql = FormatSqlPattern(
      "SELECT %s AS KeyValue, %s AS UpTo2010, SUM(bi.Count) AS NumPlaketten "
      "%s AND bi.BadgeDate < ? AND bi.Deleted != 1%s%s",
      {key, upTo2010, keyed.carriedFrom.empty() ? from.c_str() : keyed.carriedFrom.c_str(),
       keyed.keys.c_str(), grouped ? " GROUP BY 1" : ""});
  TSQLParams carriedParams = {before.Until};
  carriedParams.insert(carriedParams.end(), keyed.params.begin(), keyed.params.end());
  const std::string yearSql = FormatSqlPattern(
      "SELECT substr(bi.BadgeDate, 6, 2) AS Monat, %s AS KeyValue, %s AS UpTo2010, "
      "SUM(CASE WHEN bi.Count > 0 THEN bi.Count END) AS Zugaenge, "
      "SUM(CASE WHEN bi.Count < 0 THEN bi.Count END) AS Abgaenge "
      "%s AND bi.BadgeDate >= ? AND bi.BadgeDate < ? AND bi.Deleted != 1%s GROUP BY 1, 2",
      {key, upTo2010, from.c_str(), keyed.keys.c_str()});
  TSQLParams yearParams = {days.From, days.Until};
  yearParams.insert(yearParams.end(), keyed.params.begin(), keyed.params.end());
  // The terms of each group are those of its stored text alone.
  const std::string date = DBDateCondition("bi.BadgeDate");
  const std::string oddSql = FormatSqlPattern(
      "SELECT %s AS KeyValue, %s AS UpTo2010, bi.BadgeDate < ? AS BeforeText, %s AS BeforeDay, "
      "bi.BadgeDate >= ? AND bi.BadgeDate < ? AS YearText, substr(bi.BadgeDate, 6, 2) AS TextMonth, "
      "%s AS YearDay, strftime('%%m', bi.BadgeDate) AS DayMonth, SUM(bi.Count) AS NumPlaketten, "
      "SUM(CASE WHEN bi.Count > 0 THEN bi.Count END) AS Zugaenge, "
      "SUM(CASE WHEN bi.Count < 0 THEN bi.Count END) AS Abgaenge "
      "%s AND %s AND bi.Deleted != 1 GROUP BY bi.BadgeDate, 1, 2",
      {key, upTo2010, date.c_str(), date.c_str(), from.c_str(), OddDayCondition("bi.BadgeDate").c_str()});
  TSQLParams oddParams = {before.Until};
  for (const TSQLParam& param : DBDateParams(before)) oddParams.push_back(param);
  oddParams.push_back(days.From);
  oddParams.push_back(days.Until);
  for (const TSQLParam& param : DBDateParams(days)) oddParams.push_back(param);

  std::vector<TMovementSum> sums;
  for (AnsiStringHash& row : SelectReportRows(carriedSql, carriedParams)) {
    TMovementSum sum;
    sum.Key = row["KeyValue"];
    sum.UpTo2010 = row["UpTo2010"];
    sum.Total = StrToIntDef(row["NumPlaketten"], 0);  // NULL: a sum over nothing
    sums.push_back(std::move(sum));
  }
  for (AnsiStringHash& row : SelectReportRows(yearSql, yearParams)) {
    TMovementSum sum;
    sum.Month = MonthOf(row["Monat"]);
    if (sum.Month < 0) continue;
    sum.Key = row["KeyValue"];
    sum.UpTo2010 = row["UpTo2010"];
    sum.Receipts = StrToIntDef(row["Zugaenge"], 0);
    sum.Issues = -StrToIntDef(row["Abgaenge"], 0);
    sums.push_back(std::move(sum));
  }
  // A date text that names no day (empty, or no date at all) counts nowhere.
  for (AnsiStringHash& row : SelectReportRows(oddSql, oddParams)) {
    const int total = StrToIntDef(row["NumPlaketten"], 0), receipts = StrToIntDef(row["Zugaenge"], 0),
              issues = -StrToIntDef(row["Abgaenge"], 0);
    const auto add = [&](int month, int sign) {
      if (month < 0) return;
      TMovementSum sum;
      sum.Month = month;
      sum.Key = row["KeyValue"];
      sum.UpTo2010 = row["UpTo2010"];
      sum.Total = month == 0 ? sign * total : 0;
      sum.Receipts = month == 0 ? 0 : sign * receipts;
      sum.Issues = month == 0 ? 0 : sign * issues;
      sums.push_back(std::move(sum));
    };
    if (row["BeforeText"] == "1") add(0, -1);
    if (row["BeforeDay"] == "1") add(0, 1);
    if (row["YearText"] == "1") add(MonthOf(row["TextMonth"]), -1);
    if (row["YearDay"] == "1") add(MonthOf(row["DayMonth"]), 1);
  }
  return sums;
}

// One column group of a proof.
struct TStockColumn {
  std::string Prefix;  // of its fields: "Jahr0_", "Typ2_", ""
  int Carried = 0;
  std::array<int, 12> Receipts{}, Issues{};
};

TStockColumn SumColumn(const std::vector<TMovementSum>& sums, std::string prefix,
                       const std::function<bool(const TMovementSum&)>& belongs) {
  TStockColumn column{std::move(prefix)};
  for (const TMovementSum& sum : sums) {
    if (!belongs(sum)) continue;
    if (sum.Month == 0) {
      column.Carried += sum.Total;
    } else {
      column.Receipts[sum.Month - 1] += sum.Receipts;
      column.Issues[sum.Month - 1] += sum.Issues;
    }
  }
  return column;
}

// The twelve month records after the empty one; a column's stock runs from
// its carried stock.
void AppendStockMonths(TDataSet& dataSet, const std::vector<TStockColumn>& columns) {
  std::vector<int> stocks;
  for (const TStockColumn& column : columns) stocks.push_back(column.Carried);
  for (std::size_t m = 0; m < 12; ++m) {
    dataSet.Append();
    dataSet.FieldByName("Monat")->SetAsString(kMonthNames[m].abbreviated);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const TStockColumn& column = columns[c];
      stocks[c] += column.Receipts[m] - column.Issues[m];
      dataSet.FieldByName(column.Prefix + "Zugang")->SetAsInteger(column.Receipts[m]);
      dataSet.FieldByName(column.Prefix + "Abgang")->SetAsInteger(column.Issues[m]);
      dataSet.FieldByName(column.Prefix + "Bestand")->SetAsInteger(stocks[c]);
    }
    dataSet.Post();
  }
}

}  // namespace

bool TReportManager::FillBadgeStockProof(int year, int badgeTypeID, int& previousStock) {
  const std::vector<TMovementSum> sums = LoadMovementSums(
      year,
      FormatSqlPattern("FROM %s bi \t\tWHERE \t\tbi.BadgeTypeID = %d", {"BadgesInventory", badgeTypeID}),
      "NULL", "NULL");
  const TStockColumn column = SumColumn(sums, "", [](const TMovementSum&) { return true; });
  AppendEmptyRecord();
  previousStock = column.Carried;
  AppendStockMonths(*DataSet, {column});
  return true;
}

bool TReportManager::FillPlakettenbestandKFZKlebesiegel(int year, int& previousStock) {
  return FillBadgeStockProof(year, 3, previousStock);
}

// Badge years up to 2010 count together: a column of such a year takes every
// seal of a badge year up to 2010.
bool TReportManager::FillPlakettenbestandNachweissiegel(int year, int& stock0, int& stock1, int& stock2,
                                                        int& badgeYear0, int& badgeYear1, int& badgeYear2) {
  std::array<int, 3> badgeYears{};
  if (year > 2010)
    badgeYears = {year - 1, year, year + 1};
  else if (year == 2010)
    badgeYears = {2010, 2011, 0};
  else
    badgeYears = {year, 0, 0};
  // The groups' badge years alone are read; the years before through their
  // index, never by every seal since the first: from badgeYears[0],
  // or from the lowest when that group takes every year up to 2010. CROSS
  // JOIN keeps the seals the outer loop (led by the movements' dates, the
  // read would take every movement before the year); the conditions on the
  // movement make the join an inner one anyway.
  const int lastBadgeYear = std::max(*std::max_element(badgeYears.begin(), badgeYears.end()), 2010);
  TKeyedRead keyed{
      FormatSqlPattern("FROM %s ib CROSS JOIN %s bi ON bi.ID = ib.BIID AND bi.BadgeTypeID = 2 WHERE 1",
                       {"AUBadge", "BadgesInventory"}),
      badgeYears[0] <= 2010 ? " AND ib.BadgeYear <= ?" : " AND ib.BadgeYear >= ? AND ib.BadgeYear <= ?",
      {}};
  if (badgeYears[0] > 2010) keyed.params.push_back(badgeYears[0]);
  keyed.params.push_back(badgeYears[0] <= 2010 ? lastBadgeYear : badgeYears[2]);
  const std::vector<TMovementSum> sums = LoadMovementSums(
      year,
      FormatSqlPattern(
          "FROM %s ib \t\tLEFT JOIN %s bi \t\t\tON bi.ID = ib.BIID \t\t\tAND bi.BadgeTypeID = 2 \t\tWHERE 1",
          {"AUBadge", "BadgesInventory"}),
      "ib.BadgeYear", "ib.BadgeYear <= 2010", keyed);

  std::vector<TStockColumn> columns;
  for (int j = 0; j < 3; ++j) {
    const int badgeYear = badgeYears[j];
    const std::string prefix = "Jahr" + std::to_string(j) + "_";
    if (badgeYear == 0) {
      columns.push_back({prefix});
      continue;
    }
    const std::string yearText = std::to_string(badgeYear);
    columns.push_back(SumColumn(sums, prefix, [&](const TMovementSum& sum) {
      return sum.Key == yearText || (badgeYear <= 2010 && sum.UpTo2010 == "1");
    }));
  }
  AppendEmptyRecord();
  stock0 = columns[0].Carried;
  stock1 = columns[1].Carried;
  stock2 = columns[2].Carried;
  badgeYear0 = badgeYears[0];
  badgeYear1 = badgeYears[1];
  badgeYear2 = badgeYears[2];
  AppendStockMonths(*DataSet, columns);
  return true;
}

// A movement counts for a colour only through a ParticleBadge row of it.
bool TReportManager::FillPlakettenbestandFeinstaub(int year, int& stock2, int& stock3, int& stock4) {
  const std::vector<TMovementSum> sums = LoadMovementSums(
      year,
      FormatSqlPattern("FROM %s bi \t\tLEFT JOIN %s pb ON pb.BIID = bi.ID \t\tWHERE \t\tbi.BadgeTypeID = 4",
                       {"BadgesInventory", "ParticleBadge"}),
      "pb.Color", "NULL");
  std::vector<TStockColumn> columns;
  for (int colour = 2; colour <= 4; ++colour) {
    const std::string colourText = std::to_string(colour);
    columns.push_back(SumColumn(sums, "Typ" + colourText + "_",
                                [&](const TMovementSum& sum) { return sum.Key == colourText; }));
  }
  AppendEmptyRecord();
  stock2 = columns[0].Carried;
  stock3 = columns[1].Carried;
  stock4 = columns[2].Carried;
  AppendStockMonths(*DataSet, columns);
  return true;
}

bool TReportManager::FillPlakettenbestandGAPGSP(int year, int& previousStock) {
  return FillBadgeStockProof(year, 5, previousStock);
}
