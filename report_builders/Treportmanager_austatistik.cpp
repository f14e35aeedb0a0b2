// The AU result statistics and the defect statistics of one vehicle group:
// month lines of counts. The year's AUs are read once, grouped by what the
// lines' count queries test (each condition evaluated by the database, so
// NULLs and odd values count as those queries count them), and every line is
// summed from those groups.
#include "Aubits.h"
#include "Strings.h"
#include "Treportmanager.h"
#include "Treportqueries.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// AUs of the year alike in everything a count line tests. The conditions
// read "1", "0", or "" for NULL.
struct TAUCountGroup {
  int Month = 0;  // 1 … 12; 0 for a date without month
  // Passed and Failed are both kept because neither is the negation of the other: with a NULL or
  // negative AUResult neither reads "1". In the same way a NULL PlateAssigned is neither Assigned
  // nor NotAssigned.
  std::string GroupID, Above100, Passed, Failed, Assigned, NotAssigned, PlateYear;
  std::optional<int64_t> Mask;  // AUResultBitMask as an integer; none for NULL
  int Count = 0;
};

// Returns one entry per distinct combination of the tested values, with the number of AUs that
// share it. An empty result is valid and makes every line zero.
std::vector<TAUCountGroup> LoadAUCountGroups(int year) {
  // "%%" leaves a single "%" for strftime. GROUP BY 1 to 9 means the nine columns before COUNT(*),
  // so a column added there needs its number in that list. The inner join drops AUs without a
  // vehicle row.
  const std::string sql = FormatSqlPattern(
      "SELECT strftime('%%m', aus.AUDate) AS Month, v.VehicleGroupID AS GroupID, \t\t"
      "v.VehicleGroupID > 100 AS Above100, aus.AUResult > 0 AS Passed, aus.AUResult = 0 AS Failed, \t\t"
      "aus.PlateAssigned = 1 AS Assigned, aus.PlateAssigned != 1 AS NotAssigned, \t\t"
      "strftime('%%Y', aus.PlateUntil) AS PlateYear, CAST(aus.AUResultBitMask AS INTEGER) AS Mask, \t\t"
      "COUNT(*) AS NumAUs \t\tFROM %s aus INNER JOIN %s v ON v.ID = aus.VehicleID \t\t"
      "WHERE %s AND aus.Deleted = 0 \t\tGROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9",
      {"AUs", "Vehicle", DBDateCondition("aus.AUDate").c_str()});
  std::vector<TAUCountGroup> groups;
  for (AnsiStringHash& row : SelectReportRows(sql, YearParams(year))) {
    TAUCountGroup group;
    const int month = StrToIntDef(row["Month"], 0);
    // Accepts only two-digit texts from "01" to "12"; anything else becomes 0, which MonthCounts
    // skips.
    group.Month = month >= 1 && month <= 12 && row["Month"].size() == 2 ? month : 0;
    group.GroupID = row["GroupID"];
    group.Above100 = row["Above100"];
    group.Passed = row["Passed"];
    group.Failed = row["Failed"];
    group.Assigned = row["Assigned"];
    group.NotAssigned = row["NotAssigned"];
    group.PlateYear = row["PlateYear"];
    // std::stoll throws on an empty text, so a NULL mask stays unset. Such an AU then counts
    // neither for a defect nor under "Keine".
    if (!row["Mask"].empty()) group.Mask = std::stoll(row["Mask"]);
    group.Count = StrToInt(row["NumAUs"]);
    groups.push_back(std::move(group));
  }
  return groups;
}

// Zero is free for this use because the kinds of SqlAUStatistik start at 1.
constexpr int kByBit = 0;  // a line of SqlMaengelByBit

// One line: what it counts (a kind of SqlAUStatistik with the arguments its
// second pass takes, or a defect bit with the group), or zeros.
struct TCountLine {
  // The meaning of a and b depends on the kind: bit or mask and group for kByBit and 11, badge
  // year and group for 4, the year alone for 9, the group alone for 1, 2, 3, 5 and 12.
  TCountLine(std::string label, int kind, int a = 0, int b = 0, std::string extra = {})
      : Label(std::move(label)), Kind(kind), A(a), B(b), Extra(std::move(extra)) {}
  std::string Label;
  int Kind;  // -1: no query, the line holds zeros
  int A, B;
  std::string Extra;
};

// The conditions of the line's query, on one group of AUs.
bool Counts(const TAUCountGroup& g, int year, const TCountLine& line) {
  // NULL ("") counts as not fulfilled, as in a WHERE clause.
  const auto yes = [](const std::string& condition) { return condition == "1"; };
  const auto ofGroup = [&](int id) { return g.GroupID == std::to_string(id); };
  // The numbers are those of SqlAUStatistik, so a condition changed there must change here too.
  switch (line.Kind) {
    case kByBit:
      // The mask is checked for presence before it is read. With bit 4, a mask of 6 gives 4 and
      // counts, a mask of 3 gives 0 and does not.
      return g.Mask && (*g.Mask & line.A) > 0 && ofGroup(line.B);
    case 1:
      return ofGroup(line.A);
    case 2:
      return yes(g.Passed) && ofGroup(line.A);
    case 3:
      return yes(g.Failed) && ofGroup(line.A);
    case 4:
      return g.PlateYear == std::to_string(line.A) && yes(g.Assigned) && ofGroup(line.B);
    case 5:
      return yes(g.NotAssigned) && ofGroup(line.A);
    case 6:
      return true;
    case 7:
      return yes(g.Passed);
    case 8:
      return yes(g.Failed);
    case 9:
      return g.PlateYear == std::to_string(line.A) && yes(g.Assigned);
    case 10:
      return yes(g.NotAssigned);
    case 11:
      return g.Mask && (*g.Mask & line.A) == 0 && ofGroup(line.B);
    case 12:
      return yes(g.Assigned) && ofGroup(line.A);
    case 13:
      // Before 2010 only vehicle groups above 100 count, from 2010 every group: an assigned AU of
      // group 3 is left out in 2009 and counted in 2010.
      return yes(g.Assigned) && (yes(g.Above100) || year >= 2010);
    default:
      return false;
  }
}

std::array<std::string, 12> MonthCounts(const std::vector<TAUCountGroup>& groups, int year,
                                        const TCountLine& line) {
  std::array<int, 12> counts{};
  // Lines of kind -1 keep their zeros. Month 0 is tested before the index is formed, as it would
  // fall outside the array; March (3) goes to counts[2].
  if (line.Kind >= 0)
    for (const TAUCountGroup& g : groups)
      if (g.Month != 0 && Counts(g, year, line)) counts[g.Month - 1] += g.Count;
  std::array<std::string, 12> texts;
  for (std::size_t m = 0; m < counts.size(); ++m) texts[m] = std::to_string(counts[m]);
  return texts;
}

struct TTestPoint {
  int Bit;
  const char* Label;
};

// Only a label lookup; the order of the printed lines comes from GroupTestPoints.
const TTestPoint kTestPoints[] = {
    {rbIdleSpeed, "Leerlaufdrehzahl"},
    {rbRaisedIdleLambda, "Lambda im erhöhten Leerlauf"},
    {rbIgnitionTiming, "Zündzeitpunkt"},
    {rbDwellAngle, "Schließwinkel"},
    {rbIdleCO, "CO-Gehalt bei Leerlauf"},
    {rbRaisedIdleSpeed, "Erhöhte Leerlaufdrehzahl"},
    {rbRaisedIdleCO, "CO-Gehalt bei erhöhtem Leerlauf"},
    {rbClosedLoop, "Regelkreisprüfung"},
    {rbReadiness, "Prüfbereitschaft"},
    {rbFaultMemory, "Fehlerspeicher"},
    {rbGovernedSpeed, "Abregeldrehzahl"},
    {rbOpacity, "Trübungswert"},
    {rbAccelerationTime, "Beschleunigungszeit"},
    {rbVisualCheck, "Sichtprüfung (Bis 31.12.2009)"},
    {rbLampVisualCheck, "Sichtprüfung (Kontrollleuchte)"},
    {rbLampActivation, "Ansteuerung Kontrollleuchte"},
    {rbLampStatus, "Status Kontrollleuchte"},
    {rbProbeSignals, "Signale Regelsonden"},
    {rbNoCommunication, "Kein Kommunikationsaufbau"},
};

const char* TestPointLabel(int bit) {
  for (const TTestPoint& point : kTestPoints)
    if (point.Bit == bit) return point.Label;
  return "";
}

struct TGroupTestPoints {
  std::vector<int> Bits;  // the lines, in order
  int Mask;               // what "Keine" tests
};

// Groups 3, 6 and 7 leave "Prüfbereitschaft" (rbReadiness) out of their mask.
TGroupTestPoints GroupTestPoints(int vehicleGroup) {
  // Bits sets which lines appear and in which order. Mask is written out separately because the
  // two differ for some groups.
  switch (vehicleGroup) {
    case 1:
      return {{rbIdleSpeed, rbIgnitionTiming, rbDwellAngle, rbIdleCO, rbVisualCheck},
              (rbIdleSpeed | rbIgnitionTiming | rbDwellAngle | rbIdleCO | rbVisualCheck)};
    case 2:
      return {{rbIdleSpeed, rbIgnitionTiming, rbIdleCO, rbRaisedIdleLambda, rbRaisedIdleCO, rbClosedLoop,
               rbVisualCheck},
              (rbIdleSpeed | rbRaisedIdleLambda | rbIgnitionTiming | rbIdleCO | rbRaisedIdleCO |
               rbClosedLoop | rbVisualCheck)};
    case 3:
      return {{rbIdleSpeed, rbRaisedIdleLambda, rbRaisedIdleCO, rbLampVisualCheck, rbLampStatus,
               rbLampActivation, rbReadiness, rbProbeSignals, rbFaultMemory, rbNoCommunication},
              (rbIdleSpeed | rbRaisedIdleLambda | rbRaisedIdleCO | rbFaultMemory | rbLampVisualCheck |
               rbLampActivation | rbLampStatus | rbProbeSignals | rbNoCommunication)};
    case 4:
    case 5:
      return {{rbVisualCheck, rbAccelerationTime, rbOpacity, rbGovernedSpeed, rbIdleSpeed},
              (rbIdleSpeed | rbGovernedSpeed | rbOpacity | rbAccelerationTime | rbVisualCheck)};
    case 6:
    case 7:
      return {{rbIdleSpeed, rbAccelerationTime, rbOpacity, rbGovernedSpeed, rbLampVisualCheck, rbLampStatus,
               rbLampActivation, rbReadiness, rbFaultMemory, rbNoCommunication},
              (rbIdleSpeed | rbFaultMemory | rbGovernedSpeed | rbOpacity | rbAccelerationTime |
               rbLampVisualCheck | rbLampActivation | rbLampStatus | rbNoCommunication)};
    // Groups 100 and 101 have two points each, the same ones FillAUKNachweis judges for them.
    case 100:
      return {{rbIdleSpeed, rbIdleCO}, (rbIdleSpeed | rbIdleCO)};
    case 101:
      return {{rbRaisedIdleSpeed, rbRaisedIdleCO}, (rbRaisedIdleSpeed | rbRaisedIdleCO)};
    default:
      // An unknown group gets no defect lines. Mask 0 makes the test of kind 11 true for every AU
      // of the group whose mask is not NULL.
      return {{}, 0};
  }
}

std::string BadgeYearLabel(int badgeYear) {
  return "Prüfplakette zugeteilt für " + std::to_string(badgeYear);
}

struct TCountedLine {
  // A reference into the vector passed to CountLines, which must outlive the result and not grow
  // meanwhile.
  const TCountLine& Line;
  std::array<std::string, 12> Months;
};

// Queries the database once, however many lines there are; each line is then summed in memory.
std::vector<TCountedLine> CountLines(int year, const std::vector<TCountLine>& lines) {
  const std::vector<TAUCountGroup> groups = LoadAUCountGroups(year);
  std::vector<TCountedLine> counted;
  for (const TCountLine& line : lines) counted.push_back({line, MonthCounts(groups, year, line)});
  return counted;
}

}  // namespace

void TReportManager::FillErgebnisstatistikAU(int year, int badgeYears) {
  std::vector<TCountLine> lines = {{"Anzahl Fahrzeuge", 6}, {"Bestanden", 7}, {"Nicht bestanden", 8}};
  // For 2009 and three badge years this adds lines for 2009, 2010 and 2011 with extras "0", "1"
  // and "2". From 2010 on the lines remain but hold zeros (kind -1).
  for (int i = 0; i < badgeYears; ++i)
    lines.push_back({BadgeYearLabel(year + i), year < 2010 ? 9 : -1, year + i, 0, std::to_string(i)});
  lines.push_back({"Prüfnachweissiegel verklebt", 13});
  lines.push_back({"Plakette bzw. Siegel nicht zugeteilt", 10});
  // CountLines finishes before the first record is appended, so a refused query leaves the dataset
  // unchanged.
  for (const TCountedLine& counted : CountLines(year, lines))
    AppendMonthRecord(counted.Line.Label, 0, counted.Months, counted.Line.Extra);
}

void TReportManager::FillMaengelstatistikAU(int year, int vehicleGroup, int badgeYears) {
  const TGroupTestPoints points = GroupTestPoints(vehicleGroup);
  std::vector<TCountLine> lines = {{"Keine", 11, points.Mask, vehicleGroup}};
  for (int bit : points.Bits) lines.push_back({TestPointLabel(bit), kByBit, bit, vehicleGroup});
  lines.push_back({"Anzahl Fahrzeuge", 1, vehicleGroup});
  lines.push_back({"Bestanden", 2, vehicleGroup});
  lines.push_back({"Nicht bestanden", 3, vehicleGroup});
  // Groups from 100 up get no badge year lines.
  if (vehicleGroup < 100)
    for (int i = 0; i < badgeYears; ++i)
      lines.push_back(
          {BadgeYearLabel(year + i), year < 2010 ? 4 : -1, year + i, vehicleGroup, std::to_string(i)});
  // The same limit as kind 13, applied to one group: up to group 100 the line holds zeros before
  // 2010.
  lines.push_back(
      {"Prüfnachweissiegel verklebt", vehicleGroup > 100 || year >= 2010 ? 12 : -1, vehicleGroup});
  lines.push_back(
      {std::string(vehicleGroup < 100 ? "Plakette bzw. Siegel" : "Prüfnachweissiegel") + " nicht zugeteilt",
       5, vehicleGroup});
  // Counted before anything is appended: a refused statement leaves no record.
  const std::vector<TCountedLine> counted = CountLines(year, lines);
  AppendEmptyRecord();
  for (const TCountedLine& line : counted)
    AppendMonthRecord(line.Line.Label, vehicleGroup, line.Months, line.Line.Extra);
}
