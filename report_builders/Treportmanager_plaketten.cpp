// Lists of the badge stock book: receipts and special issues, the seals and
// badges applied to vehicles, and the glue seals still free.
#include "Strings.h"
#include "Treportmanager.h"
#include "Treportqueries.h"
#include "VirtualTable.h"

#include <map>

namespace {

// A code's list text; empty for a value the table lacks.
std::string CodeText(const std::map<std::string, std::string>& table, const std::string& value) {
  // find leaves the shared table unchanged, where operator[] would add each unknown code to it.
  const auto found = table.find(value);
  return found == table.end() ? std::string() : found->second;
}

// The keys are text because the rows deliver column values as strings.
const std::map<std::string, std::string> kColours = {{"2", "rot"}, {"3", "gelb"}, {"4", "grün"}};

// The prefix and the number padded with zeros to six characters.
std::string SealNumber(const std::string& prefix, const std::string& number) {
  // size() is unsigned, so the subtraction may run only below six characters; with seven it would
  // wrap to a huge count. "123" becomes "000123", while "1234567" stays as it is.
  return prefix + (number.size() < 6 ? std::string(6 - number.size(), '0') : std::string()) + number;
}

}  // namespace

// Appends the bookings of a "Zu-/Sonderabgänge" list; detail: the
// Spezifizierung column's text of a row.
static bool AppendBookings(TDataSet& dataSet, TDBRowList& rows,
                           std::string (*detail)(const AnsiStringHash&)) {
  // Without bookings the data set is left untouched, without even the empty leading record.
  if (rows.empty()) return false;
  dataSet.Append();
  dataSet.Post();
  for (AnsiStringHash& row : rows) {
    dataSet.Append();
    dataSet.FieldByName("Datum")->SetAsString(row["Datum"]);
    dataSet.FieldByName("Anzahl")->SetAsString(row["Anzahl"]);
    // The sign of the count decides the kind: -5 is an "Abgang", 5 a "Zugang". Zero and text that
    // is no number also come out as "Zugang".
    dataSet.FieldByName("Art")->SetAsString(StrToIntDef(row["Anzahl"], 0) < 0 ? "Abgang" : "Zugang");
    dataSet.FieldByName("Grund")->SetAsString(row["Grund"]);
    dataSet.FieldByName("Erläuterung")->SetAsString(row["Comment"]);
    dataSet.FieldByName("Spezifizierung")->SetAsString(detail(row));
    dataSet.Post();
  }
  return true;
}

namespace {

// The list of one badge type: its detail table and the column it shows.
std::string BookingsSql(int badgeTypeID, const char* detail, const char* detailColumn, bool withReason7) {
  // Select, from and where are pieces of one pattern and are formatted together at the end, so the
  // arguments must follow the order of the placeholders across all three.
  std::string select =
      "SELECT strftime('%%d.%%m.%%Y', bi.BadgeDate) as Datum, bi.Count as Anzahl, \t\t"
      "br.Reason as Grund, bi.Comment";
  // A column may be given only together with its detail table, since it refers to the alias d that
  // the join below introduces.
  if (detailColumn) select += std::string(", ") + detailColumn + " as Spezifizierung";
  std::string from = " \t\tFROM %s bi \t\tLEFT JOIN %s br ON br.ID = bi.BadgeReasonID";
  // The LEFT JOIN keeps a booking that has no row in the detail table; its Spezifizierung then has
  // no value.
  if (detail) from += " \t\tLEFT JOIN %s d ON d.BIID = bi.ID";
  // Reason 6 is left out here because those bookings have lists of their own, as in
  // FillVerklebteFeinstaub and FillVerklebteKlebesiegel. The date condition becomes part of the
  // pattern instead of an argument, so a percent sign in it would be read as a placeholder.
  const std::string where =
      std::string(" \t\tWHERE \t\tbi.BadgeTypeID = %d AND \t\tbi.BadgeReasonID != 6 AND") +
      (withReason7 ? "" : " \t\tbi.BadgeReasonID != 7 AND") + " \t\t" + DBDateCondition("bi.BadgeDate") +
      " AND \t\tbi.Deleted != 1 \t\tORDER BY bi.BadgeDate, bi.ID";
  const std::string pattern = select + from + where;
  // The detail table goes before the badge type, as its join precedes the WHERE clause.
  if (detail) return FormatSqlPattern(pattern, {"BadgesInventory", "BadgesReasons", detail, badgeTypeID});
  return FormatSqlPattern(pattern, {"BadgesInventory", "BadgesReasons", badgeTypeID});
}

// AsStored and Colour read the Spezifizierung column and so fit only queries built with a detail
// column; a list without one has to use Nothing.
std::string AsStored(const AnsiStringHash& row) { return row.at("Spezifizierung"); }
std::string Colour(const AnsiStringHash& row) { return CodeText(kColours, row.at("Spezifizierung")); }
std::string Nothing(const AnsiStringHash&) { return {}; }

}  // namespace

// Each badge type from 1 to 4 is tied to its detail table, column and text function, which must
// match one another. Another type returns false before any query is run; type 5 has its own method
// below.
bool TReportManager::FillZuSonderabgaenge(int year, int badgeTypeID) {
  struct TList {
    const char* detail;
    const char* column;
    std::string (*text)(const AnsiStringHash&);
  };
  static const std::map<int, TList> lists = {
      {1, {"InspectionBadge", "d.BadgeYear", AsStored}},
      {2, {"AUBadge", "d.BadgeYear", AsStored}},
      {3, {nullptr, nullptr, Nothing}},
      {4, {"ParticleBadge", "d.Color", Colour}},
  };
  const auto list = lists.find(badgeTypeID);
  if (list == lists.end()) return false;
  TDBRowList rows = SelectReportRows(
      BookingsSql(badgeTypeID, list->second.detail, list->second.column, false), YearParams(year));
  return AppendBookings(*DataSet, rows, list->second.text);
}

// The detail table is joined but no column of it is selected, hence Nothing as the text function.
// This list alone keeps bookings with reason 7.
bool TReportManager::FillGAPGSPPlakettenZuSonderabgaenge(int year) {
  TDBRowList rows = SelectReportRows(BookingsSql(5, "GAPBadge", nullptr, true), YearParams(year));
  return AppendBookings(*DataSet, rows, Nothing);
}

// Lists the bookings of badge type 4 with reason 6, the reason BookingsSql excludes. Badge and
// vehicle are joined with LEFT JOIN, so a booking lacking either is still listed with those fields
// empty, and a code outside the tables below prints empty too.
bool TReportManager::FillVerklebteFeinstaub(int year) {
  static const std::map<std::string, std::string> vehicleTypes = {{"1", "PKW"}, {"2", "LKW"}};
  static const std::map<std::string, std::string> engineTypes = {{"1", "OTTO"},
                                                                 {"2", "Diesel ohne Partikelfilter"},
                                                                 {"3", "Diesel mit Partikelfilter"},
                                                                 {"4", "Elektrofahrzeug"}};
  TDBRowList rows = SelectReportRows(
      FormatSqlPattern(
          "SELECT strftime('%%d.%%m.%%Y', bi.BadgeDate) as Datum, \t\tv.LicensePlate, %s AS VIN, \t\t"
          "pb.VehicleType, pb.EngineType, pb.KBA1, pb.Color \t\tFROM %s bi \t\tLEFT JOIN %s pb ON pb.BIID = "
          "bi.ID \t\t"
          "LEFT JOIN %s v ON v.ID = pb.VehicleID \t\tWHERE \t\tbi.BadgeTypeID = 4 AND \t\tbi.BadgeReasonID = "
          "6 "
          "AND \t\t"
          "%s AND \t\tbi.Deleted != 1 \t\tORDER BY bi.BadgeDate, bi.ID",
          {FirstVINColumn("v.ID").c_str(), "BadgesInventory", "ParticleBadge", "Vehicle",
           DBDateCondition("bi.BadgeDate").c_str()}),
      YearParams(year));
  if (rows.empty()) return false;
  AppendEmptyRecord();
  for (AnsiStringHash& row : rows) {
    DataSet->Append();
    DataSet->FieldByName("Datum")->SetAsString(row["Datum"]);
    DataSet->FieldByName("Kennzeichen")->SetAsString(row["LicensePlate"]);
    DataSet->FieldByName("Fahrzeugart")->SetAsString(CodeText(vehicleTypes, row["VehicleType"]));
    DataSet->FieldByName("Antriebsart")->SetAsString(CodeText(engineTypes, row["EngineType"]));
    DataSet->FieldByName("KBA1")->SetAsString(row["KBA1"]);
    DataSet->FieldByName("Farbe")->SetAsString(CodeText(kColours, row["Color"]));
    DataSet->FieldByName("VIN")->SetAsString(row["VIN"]);
    DataSet->Post();
  }
  return true;
}

// One record per applied seal, each with the vehicle of its AU or of its
// particulate badge, taken from Vehicle: a vehicle without VIN keeps its
// plate, and seals of one AU or of no known use stay apart.
bool TReportManager::FillVerklebteKlebesiegel(int year) {
  // The inner join with GlueBadge yields a row per seal, so a booking of three seals gives three
  // records. The vehicle is looked up along two separate paths, through the AU (va) and through
  // the particulate badge (vp). The two VIN columns come first in the arguments because they stand
  // in the select list, and "Vehicle" is passed once for each path.
  TDBRowList rows = SelectReportRows(
      FormatSqlPattern(
          "SELECT strftime('%%d.%%m.%%Y', bi.BadgeDate) as Datum, \t\tgb.AUID, gb.ParticleBadgeID, \t\t"
          "va.ID AS VehicleFromAU, va.LicensePlate AS LicensePlateFromAU, %s AS VINFromAU, \t\t"
          "vp.ID AS VehicleFromParticleBadge, vp.LicensePlate AS LicensePlateFromParticleBadge, "
          "%s AS VINFromParticleBadge, \t\tgb.NumberPrefix, gb.BadgeNumber \t\tFROM %s bi \t\t"
          "INNER JOIN %s gb ON gb.BIAID = bi.ID \t\tLEFT JOIN %s aus ON aus.ID = gb.AUID \t\t"
          "LEFT JOIN %s va ON va.ID = aus.VehicleID \t\tLEFT JOIN %s pb ON pb.ID = gb.ParticleBadgeID \t\t"
          "LEFT JOIN %s vp ON vp.ID = pb.VehicleID \t\tWHERE bi.BadgeTypeID = 3 AND \t\tbi.BadgeReasonID = 6 "
          "AND "
          "\t\t"
          "gb.BIAID IS NOT NULL AND gb.BIAID != 0 AND \t\t%s AND \t\t"
          "bi.Deleted != 1 \t\tORDER BY bi.BadgeDate, gb.NumberPrefix, gb.BadgeNumber, gb.ID",
          {FirstVINColumn("va.ID").c_str(), FirstVINColumn("vp.ID").c_str(), "BadgesInventory", "GlueBadge",
           "AUs", "Vehicle", "ParticleBadge", "Vehicle", DBDateCondition("bi.BadgeDate").c_str()}),
      YearParams(year));
  if (rows.empty()) return false;
  AppendEmptyRecord();
  for (AnsiStringHash& row : rows) {
    // The AU takes precedence: a seal with AUID 12 and ParticleBadgeID 7 counts as
    // "Abgasuntersuchung". A missing or zero ID counts as not set, and with neither the use is
    // "unbekannt".
    const bool withAU = StrToIntDef(row["AUID"], 0) > 0;
    const bool withBadge = !withAU && StrToIntDef(row["ParticleBadgeID"], 0) > 0;
    const char* use = withAU ? "Abgasuntersuchung" : withBadge ? "Feinstaubplakette" : "unbekannt";
    // Of unknown use: the vehicle of the AU when there is one, else of the badge.
    const bool fromAU = withAU || (!withBadge && !row["VehicleFromAU"].empty());
    DataSet->Append();
    DataSet->FieldByName("Datum")->SetAsString(row["Datum"]);
    // Plate and VIN must be chosen by the same flag, or a record could mix the data of two
    // vehicles.
    DataSet->FieldByName("Kennzeichen")
        ->SetAsString(fromAU ? row["LicensePlateFromAU"] : row["LicensePlateFromParticleBadge"]);
    DataSet->FieldByName("VIN")->SetAsString(fromAU ? row["VINFromAU"] : row["VINFromParticleBadge"]);
    DataSet->FieldByName("SiegelNr")->SetAsString(SealNumber(row["NumberPrefix"], row["BadgeNumber"]));
    DataSet->FieldByName("Verwendung")->SetAsString(use);
    DataSet->Post();
  }
  return true;
}

// Takes no year, since a free seal belongs to no booking and so has no booking date. BIAID null or
// 0 is the exact opposite of the condition in FillVerklebteKlebesiegel, so no seal can appear in
// both lists.
bool TReportManager::FillFreieKFZKlebesiegel() {
  TDBRowList rows =
      SelectReportRows(FormatSqlPattern("SELECT \t\tgb.NumberPrefix, gb.BadgeNumber \t\tFROM %s gb \t\tWHERE "
                                        "\t\tgb.BIAID IS NULL OR gb.BIAID = 0 \t\t"
                                        "ORDER BY gb.NumberPrefix, gb.BadgeNumber",
                                        {"GlueBadge"}));
  if (rows.empty()) return false;
  AppendEmptyRecord();
  for (AnsiStringHash& row : rows) {
    DataSet->Append();
    DataSet->FieldByName("SiegelNr")->SetAsString(SealNumber(row["NumberPrefix"], row["BadgeNumber"]));
    DataSet->Post();
  }
  return true;
}
