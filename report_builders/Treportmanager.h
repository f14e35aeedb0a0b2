#pragma once
// Fills the memory dataset of a single report: one builder per report kind
// ("Fill" and the kind), each appending records to DataSet and never
// clearing, sorting or positioning it. A manager lives for one builder call;
// the dataset belongs to the calling window.
//
// Records are written Append, fields by name (FieldByName: a field the
// dataset lacks raises EDatabaseError), Post. Every builder but
// FillErgebnisstatistikAU starts its data with one record without any field
// set, which the report's field declaration uses up.
#include <array>
#include <cstdint>
#include <map>
#include <string>

class TDataSet;

// Report variables of a window: name -> text, in name order. Builders that
// hand variables back insert or overwrite their own entries.
using TReportVariables = std::map<std::string, std::string>;

// What the certificates say when a read of their record failed (the record
// may well exist), before the cause; a record that is not there keeps the
// kind's own message.
inline constexpr const char* kAUDataUnreadable = "Die AU Daten konnten nicht gelesen werden.";
inline constexpr const char* kGAPDataUnreadable = "Die GAP Daten konnten nicht gelesen werden.";

class TReportManager {
 public:
  TReportManager() = default;
  explicit TReportManager(TDataSet* dataSet) : DataSet(dataSet) {}

  TDataSet* DataSet = nullptr;  // not owned

  // "Prüfmittelliste" into VTPruefmittelliste: every device by maker and
  // name, the dates as stored, the deadlines repeating the next dates. The
  // year is not used. False, nothing appended, when there is no device or
  // the query fails.
  bool FillPruefmittelliste(int year);

  // In the builders below a statement the database refuses raises EDatabaseError:
  // nothing is counted as zero or reported as "nothing found" because a query
  // failed. Where a builder appends after its query, a refused query leaves
  // the dataset as it was.

  // One line of a month statistics: runs query (none when empty) and appends
  // FahrzeugGruppenID (when the dataset has it: the group), Mangel (label),
  // Jan … Dez (the rows' NumAUs by their Month "01" … "12", else "0"), Summe
  // and AddData (extra). False when the query found no row; the line then
  // holds zeros.
  bool AddMonthRow(const std::string& query, const std::string& label, int vehicleGroup,
                   const std::string& extra);
  // Count patterns of AddMonthRow. The AU patterns need a second pass
  // (FormatSqlPattern with integers only): kinds 1–3, 5, 12 the group; 4 the
  // badge year and the group; 9 the badge year; 11 the mask and the group;
  // 6–8, 10, 13 nothing; SqlMaengelByBit the group. Empty for another kind.
  static std::string SqlAUStatistik(int year, int kind);
  static std::string SqlMaengelByBit(int year, int bit);
  // A finished statement; gapFlag non-zero counts GAP, zero GSP tests
  // (kinds 1–6). Empty for a kind outside 1–11.
  static std::string SqlGAPStatistik(int year, int kind, int gapFlag);

  // The AU result statistics of all groups (group 0 on every line), without
  // the empty leading record.
  void FillErgebnisstatistikAU(int year, int badgeYears);
  // The empty record, then "Keine", the group's test points, the results,
  // the badge years and the seal lines of one vehicle group.
  void FillMaengelstatistikAU(int year, int vehicleGroup, int badgeYears);

  // "Prüfungsübersicht": the year's AUs of the months first … last in date
  // order. False, nothing appended, when there is none.
  bool FillPruefuebersicht(int year, int firstMonth, int lastMonth);

  // Stock proofs: the empty record and one record per month; the out values
  // are the stocks carried into the year (and the badge years of the AU
  // seal's three column groups, 0 for a group not in use). Always true.
  bool FillPlakettenbestandNachweissiegel(int year, int& stock0, int& stock1, int& stock2, int& badgeYear0,
                                          int& badgeYear1, int& badgeYear2);
  bool FillPlakettenbestandKFZKlebesiegel(int year, int& previousStock);
  bool FillPlakettenbestandFeinstaub(int year, int& stock2, int& stock3, int& stock4);
  bool FillPlakettenbestandGAPGSP(int year, int& previousStock);

  // The inspectors with a training date in the ISO weeks of the year, by
  // family name: per class the weeks of the required (_V), next (_G) and
  // last (_E) training, 0 for a date outside the year, null for a class not
  // held. False, nothing appended, when there is none.
  bool FillSchulungsplan(int year);
  // Every inspector not deleted with the dates of the classes held. False,
  // nothing appended, when there is none.
  bool FillPersonaldaten();

  // Receipts and special issues of a badge type (1 to 4) in the year: every
  // booking but the issues of reasons 6 and 7. False, nothing appended, for
  // another type or when there is none.
  bool FillZuSonderabgaenge(int year, int badgeTypeID);
  // The same for the GAP/GSP seals, leaving out reason 6 only.
  bool FillGAPGSPPlakettenZuSonderabgaenge(int year);
  // The particulate badges applied in the year.
  bool FillVerklebteFeinstaub(int year);
  // The glue seals applied in the year, one record per seal.
  bool FillVerklebteKlebesiegel(int year);
  // The glue seals no issue has used.
  bool FillFreieKFZKlebesiegel();

  // GAP/GSP tests with an assigned badge in the months first … last.
  bool FillGAPGSPPruefuebersicht(int year, int firstMonth, int lastMonth);
  // The empty record and the seventeen month lines of the GAP/GSP tests.
  void FillMaengelstatistikGAPGSP(int year);
  // One record per GAP/GSP test of the year with its marks "1"/"0".
  bool FillPruefnachweiseGAPGSP(int year);

  // The proof of one motorcycle AU (VTAUDaten): the empty record, then the
  // four test points with Ergebnis 1 passed, 0 failed, -1 not judged for the
  // vehicle's group; and the AU's eleven "Globals." variables in variables.
  // deviceText is the test device as the user chose it. False, with nothing
  // appended or set, when there is no AU auId; a failed read raises
  // EDatabaseError with kAUDataUnreadable and its cause.
  bool FillAUKNachweis(int32_t auId, TReportVariables& variables, std::string deviceText);

  // The certificate of one GAP/GSP inspection (VTGAPDaten): the empty record,
  // then the fourteen rows of the vehicle's sections 3 to 9 laid out by
  // Zeilentyp; and the inspection's seventeen "Globals." variables in
  // variables, other entries kept. A deleted inspection prints too. False,
  // with nothing appended or set, when the inspection, its inspector or its
  // vehicle does not exist; a failed read (the catalogue lookups and the
  // propulsions included) raises EDatabaseError with kGAPDataUnreadable and
  // its cause, a failed read of the company with its own text. A workshop
  // without its company row prints the control number "GAP-".
  bool FillGAPGSPNachweis(int32_t gapId, TReportVariables& variables);

  // The due customer vehicles into VTKundenfahrzeuge: after the empty record
  // one record per live AU with a badge whose validity ends in the month of
  // the year, in AU date order, with the vehicle's plate and first VIN. A
  // vehicle without a VIN is not listed. False, nothing appended, when none
  // is due (a month outside 1 to 12 finds none). A failed read, a VIN's
  // included, raises EDatabaseError and leaves the dataset as it was.
  bool FillFaelligeKundenfahrzeuge(int year, int month);
  // The checklist of an internal AU (GAP/GSP) audit into VTRevision: after
  // the empty record one record per catalogue question in ID order, a
  // question the audit lacks as not fulfilled. False, nothing appended, for
  // an audit that does not exist or has no answers and for an empty
  // catalogue.
  bool FillRevision(int revisionID);
  bool FillGAPGSPRevision(int revisionID);

 private:
  // Append and Post with no field set.
  void AppendEmptyRecord();
  // The month texts "01" … "12" of a count query (all "0" for an empty text);
  // found: whether it had a row.
  static std::array<std::string, 12> MonthCounts(const std::string& query, bool& found);
  // One record of a month statistics (the fields of AddMonthRow).
  void AppendMonthRecord(const std::string& label, int vehicleGroup,
                         const std::array<std::string, 12>& months, const std::string& extra);
  // The stock proof of the badges of one type without companion rows (3
  // glue seals, 5 GAP/GSP seals) into Monat, Zugang, Abgang, Bestand.
  bool FillBadgeStockProof(int year, int badgeTypeID, int& previousStock);
};
