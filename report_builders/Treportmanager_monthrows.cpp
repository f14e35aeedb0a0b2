// The lines of the month statistics: one count query grouped by month per
// line, and the patterns of those queries.
#include "MonthNames.h"
#include "Strings.h"
#include "Treportmanager.h"
#include "Treportqueries.h"
#include "VirtualTable.h"

#include <map>
#include <vector>

namespace {

// Puts " \t\t" between the clauses only, so the text starts with the first clause itself. The
// clauses stay patterns here; their placeholders are filled after joining.
std::string JoinClauses(const std::vector<std::string>& clauses) {
  std::string text;
  for (const std::string& clause : clauses) {
    if (!text.empty()) text += " \t\t";
    text += clause;
  }
  return text;
}

}  // namespace

// months[0] is January and months[11] December, the order of kMonthNames. Each count must be
// numeric text, because the year's sum is taken from the same strings that are shown.
void TReportManager::AppendMonthRecord(const std::string& label, int vehicleGroup,
                                       const std::array<std::string, 12>& months, const std::string& extra) {
  int sum = 0;
  for (const std::string& count : months) sum += StrToInt(count);
  DataSet->Append();
  // The group column is optional: FindField lets a data set without it pass, while the columns
  // below are fetched by FieldByName and have to exist.
  if (TField* group = DataSet->FindField("FahrzeugGruppenID"))
    group->SetAsString(std::to_string(vehicleGroup));
  DataSet->FieldByName("Mangel")->SetAsString(label);
  for (std::size_t m = 0; m < months.size(); ++m)
    DataSet->FieldByName(kMonthNames[m].abbreviated)->SetAsString(months[m]);
  DataSet->FieldByName("Summe")->SetAsString(std::to_string(sum));
  DataSet->FieldByName("AddData")->SetAsString(extra);
  DataSet->Post();
}

// An empty query is not run: it gives twelve zeros and leaves found true. A query that was run
// sets found to whether it returned a row.
std::array<std::string, 12> TReportManager::MonthCounts(const std::string& query, bool& found) {
  found = true;
  TDBRowList rows;
  if (!query.empty()) {
    rows = SelectReportRows(query);
    found = !rows.empty();
  }
  std::map<std::string, std::string> table;
  // GROUP BY returns no row for a month without a hit, so all twelve start at "0". The keys are
  // two digits like the result of strftime('%m'): a row "03" with 7 overwrites the entry "03",
  // which becomes months[2].
  for (int m = 1; m <= 12; ++m) table.emplace(FormatSqlPattern("%02d", {m}), std::string(1, '0'));
  for (AnsiStringHash& row : rows) table[row["Month"]] = row["NumAUs"];
  std::array<std::string, 12> months;
  for (int m = 1; m <= 12; ++m) months[m - 1] = table[FormatSqlPattern("%02d", {m})];
  return months;
}

// The record is appended even when the query finds nothing, then as a line of zeros; the result
// only tells the caller which case it was.
bool TReportManager::AddMonthRow(const std::string& query, const std::string& label, int vehicleGroup,
                                 const std::string& extra) {
  bool found = true;
  AppendMonthRecord(label, vehicleGroup, MonthCounts(query, found), extra);
  return found;
}

// Returns a text that is still a pattern. The formatting here turns %%%%m into %%m and %%d into
// %d, so a second formatting must fill what is left before the query can run. That holds also for
// kinds without a %%d, whose strftime formats still carry doubled percent signs.
std::string TReportManager::SqlAUStatistik(int year, int kind) {
  // What the second formatting has to supply depends on the kind: the vehicle group for 1, 2, 3, 5
  // and 12, the plate year and then the group for 4, the plate year for 9, a bit mask and then the
  // group for 11.
  static const std::map<int, std::vector<std::string>> conditions = {
      {1, {"AND aus.Deleted = 0", "AND v.VehicleGroupID = %%d"}},
      {2, {"AND aus.Deleted = 0", "AND aus.AUResult > 0", "AND v.VehicleGroupID = %%d"}},
      {3, {"AND aus.Deleted = 0", "AND aus.AUResult = 0", "AND v.VehicleGroupID = %%d"}},
      {4,
       {"AND strftime('%%%%Y', aus.PlateUntil) = '%%d'", "AND aus.Deleted = 0", "AND aus.PlateAssigned = 1",
        "AND v.VehicleGroupID = %%d"}},
      {5, {"AND aus.Deleted = 0", "AND aus.PlateAssigned != 1", "AND v.VehicleGroupID = %%d"}},
      {6, {"AND aus.Deleted = 0"}},
      {7, {"AND aus.Deleted = 0", "AND aus.AUResult > 0"}},
      {8, {"AND aus.Deleted = 0", "AND aus.AUResult = 0"}},
      {9,
       {"AND strftime('%%%%Y', aus.PlateUntil) = '%%d'", "AND aus.Deleted = 0", "AND aus.PlateAssigned = 1"}},
      {10, {"AND aus.Deleted = 0", "AND aus.PlateAssigned != 1"}},
      {11, {"AND aus.Deleted = 0", "AND aus.AUResultBitMask & %%d = 0", "AND v.VehicleGroupID = %%d"}},
      {12, {"AND aus.Deleted = 0", "AND aus.PlateAssigned = 1", "AND v.VehicleGroupID = %%d"}},
      {13,
       {"AND aus.Deleted = 0", "AND aus.PlateAssigned = 1", "AND (v.VehicleGroupID > 100 OR %d >= 2010)"}},
  };
  const auto found = conditions.find(kind);
  // An unknown kind gives an empty string, which MonthCounts shows as a line of zeros.
  if (found == conditions.end()) return {};
  std::vector<std::string> clauses = {"SELECT COUNT(*) AS NumAUs, strftime('%%%%m', aus.AUDate) AS Month",
                                      "FROM %s aus INNER JOIN %s v ON v.ID = aus.VehicleID",
                                      "WHERE strftime('%%%%Y', aus.AUDate) = '%d'"};
  clauses.insert(clauses.end(), found->second.begin(), found->second.end());
  clauses.push_back("GROUP BY strftime('%%%%m', aus.AUDate)");
  const std::string pattern = JoinClauses(clauses);
  // Kind 13 has a second %d that is filled at once. For 2012 the clause reads "2012 >= 2010" and
  // lets every group through; for 2009 only groups above 100 count.
  if (kind == 13) return FormatSqlPattern(pattern, {"AUs", "Vehicle", year, year});
  return FormatSqlPattern(pattern, {"AUs", "Vehicle", year});
}

// bit is a mask value, not a position: 4 matches a stored mask of 6, since 6 & 4 is 4. As in
// SqlAUStatistik the result needs a second formatting, here with the vehicle group.
std::string TReportManager::SqlMaengelByBit(int year, int bit) {
  return FormatSqlPattern(
      JoinClauses({"SELECT COUNT(*) AS NumAUs, strftime('%%%%m', aus.AUDate) AS Month",
                   "FROM %s aus INNER JOIN %s v ON v.ID = aus.VehicleID",
                   "WHERE strftime('%%%%Y', aus.AUDate) = '%d'", "AND aus.AUResultBitMask & %d > 0",
                   "AND aus.Deleted = 0", "AND v.VehicleGroupID = %%d",
                   "GROUP BY strftime('%%%%m', aus.AUDate)"}),
      {"AUs", "Vehicle", year, bit});
}

// Unlike the AU queries this one is complete after a single formatting, hence only two percent
// signs before m and Y. The count keeps the alias NumAUs because MonthCounts reads that column.
std::string TReportManager::SqlGAPStatistik(int year, int kind, int gapFlag) {
  static const std::map<int, std::vector<std::string>> conditions = {
      {1,
       {"AND %s", "AND gap.Deleted = 0",
        "AND gap.VisualCheck = 1 AND gap.FunctionalCheck = 1 AND gap.TightnessCheck = 1"}},
      {2, {"AND %s", "AND gap.Deleted = 0", "AND gap.VisualCheck = 0"}},
      {3, {"AND %s", "AND gap.Deleted = 0", "AND gap.FunctionalCheck = 0"}},
      {4, {"AND %s", "AND gap.Deleted = 0", "AND gap.TightnessCheck = 0"}},
      {5, {"AND %s", "AND gap.Deleted = 0", "AND gap.GAPResult = 1"}},
      {6, {"AND %s", "AND gap.Deleted = 0", "AND gap.GAPResult = 0"}},
      {7, {"AND gap.GasCheck = 0", "AND gap.Deleted = 0"}},
      {8, {"AND ve.GASMode = %d", "AND gap.Deleted = 0"}},
      {9, {"AND ve.GASMode = %d", "AND gap.Deleted = 0"}},
      {10, {"AND gap.Deleted = 0"}},
      {11, {"AND gap.Deleted = 0", "AND gap.GAPResult = 1"}},
  };
  const auto found = conditions.find(kind);
  if (found == conditions.end()) return {};
  std::vector<std::string> clauses = {"SELECT COUNT(*) AS NumAUs, strftime('%%m', gap.GAPDate) AS Month",
                                      "FROM %s gap"};
  const bool byGasMode = kind == 8 || kind == 9;
  // The join stands before WHERE, so its table name has to follow "GAP" and precede the year in
  // the arguments.
  if (byGasMode) clauses.push_back("INNER JOIN %s ve ON ve.VehicleID = gap.VehicleID");
  clauses.push_back("WHERE strftime('%%Y', gap.GAPDate) = '%d'");
  clauses.insert(clauses.end(), found->second.begin(), found->second.end());
  clauses.push_back("GROUP BY strftime('%%m', gap.GAPDate)");
  const std::string pattern = JoinClauses(clauses);
  if (byGasMode) return FormatSqlPattern(pattern, {"GAP", "VehicleExtInfo", year, kind == 8 ? 1 : 0});
  // Kinds 1 to 6 take the gas check condition as text after the year. Its OR form needs the
  // parentheses, as AND binds tighter and would otherwise detach the year from one half.
  if (kind <= 6)
    return FormatSqlPattern(
        pattern, {"GAP", year, gapFlag != 0 ? "gap.GasCheck = 2" : "(gap.GasCheck = 0 OR gap.GasCheck = 1)"});
  return FormatSqlPattern(pattern, {"GAP", year});
}
