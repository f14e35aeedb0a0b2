#include "Vehiclefilterproxys.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Exceptions.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Tdbobject.h"

namespace {

// One row per AU and inspection badge row of it, one for an AU without any:
// the badge join selects nothing of its own, it only repeats the AU. The
// AU's day comes as date() writes it and gives the month and the date a
// message names; unixepoch() is the integer of strftime('%s').
const char* const StatisticsQuery =
    " SELECT date(aus.AUDate) as auDay, v.LicensePlate as LicensePlate, aus.ID as auId,";
// The vehicle's lowest-id VIN stands for it.
const char* const VinColumn =
    " (SELECT vin FROM VINs WHERE id_vehicle = aus.VehicleID ORDER BY id LIMIT 1) as vin,";
const char* const NoVinColumn = " NULL as vin,";
const char* const StatisticsQueryRest =
    " unixepoch(v.InitialRegistration) as dateInitialReg,"
    " v.EmissionCode as esn, v.VehicleGroupID as vehicleGroup,"
    " aus.AUResultBitMask as maengel, aus.AUResult as auPassed,"
    " aus.UsingErsatzverfahren as ersatzverfahren, aus.PlateAssigned as plateAssigned"
    " FROM AUs aus"
    " INNER JOIN Vehicle v ON v.ID = aus.VehicleID"
    " LEFT JOIN InspectionBadge ib ON ib.AUID = aus.ID"
    " WHERE ";
// In the order of the AUs, whatever index reads the period. The plus keeps
// the planner from walking every AU in that order to spare sorting the
// period's rows.
const char* const DeletedClause = " AND aus.Deleted = 0 ORDER BY +aus.ID;";

bool IsGroupWithoutOBD(std::int32_t group) { return group == 2 || group == 4 || group == 5; }

// A day as date() writes it, "yyyy-mm-dd", its parts as strftime() writes
// them, a day the month lacks too ("2019-02-30").
bool IsDayText(std::string_view text) {
  const auto digits = [&](std::size_t at) {
    return at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
           std::isdigit(static_cast<unsigned char>(text[at + 1]));
  };
  const std::size_t n = text.size();
  return n >= 10 && text[n - 6] == '-' && text[n - 3] == '-' && digits(n - 5) && digits(n - 2);
}

// The day as the messages name it, "dd.mm.yyyy" as strftime('%d.%m.%Y').
std::string ShownDay(std::string_view day) {
  if (!IsDayText(day)) return std::string(day);
  const std::size_t n = day.size();
  return std::string(day.substr(n - 2)) + "." + std::string(day.substr(n - 5, 2)) + "." +
         std::string(day.substr(0, n - 6));
}

}  // namespace

Vehicle::Vehicle(const QVStringA& LicensePlate, const QVStringA& vin, std::int32_t dateInitialReg,
                 const QVStringA& esn, std::int32_t vehicleGroup, std::int32_t Month, std::uint32_t maengel,
                 std::int32_t auPassed, bool ersatzverfahren, std::int32_t plateAssigned)
    : LicensePlate(LicensePlate),
      vin(vin),
      dateInitialReg(dateInitialReg),
      esn(esn),
      vehicleGroup(vehicleGroup),
      Month(Month),
      maengel(maengel),
      auPassed(auPassed),
      ersatzverfahren(ersatzverfahren),
      plateAssigned(plateAssigned) {}

bool Vehicle::HasDefects(std::uint32_t mask) const {
  if (mask == 0) return maengel == 0;
  return (maengel & mask) == mask;
}

bool Vehicle::IsDefectOBD() const {
  if (!IsGroupWithoutOBD(vehicleGroup)) return false;
  return ersatzverfahren || (dateInitialReg >= RegistrationFrom2006 && dateInitialReg != RegistrationNone);
}

VehicleList::VehicleList(std::int32_t year, std::int32_t month, TVehicleVins vins) {
  Load(year, month, vins);
}

std::string VehicleList::QueryText(TVehicleVins vins) {
  return std::string(StatisticsQuery) + (vins == TVehicleVins::Read ? VinColumn : NoVinColumn) +
         StatisticsQueryRest + DBDateCondition("aus.AUDate") + DeletedClause;
}

TSQLParams VehicleList::QueryParams(std::int32_t year, std::int32_t month) {
  const bool oneMonth = static_cast<std::uint32_t>(month) - 1 < 12;
  return DBDateParams(oneMonth ? DBMonthsRange(year, month, month) : DBYearRange(year));
}

namespace {

// The columns the statistics query gives, in the order of its select list.
enum TVehicleColumn : std::size_t {
  cAuDay,
  cLicensePlate,
  cAuId,
  cVin,
  cDateInitialReg,
  cEsn,
  cVehicleGroup,
  cMaengel,
  cAuPassed,
  cErsatzverfahren,
  cPlateAssigned,
  cColumns
};
constexpr std::array<const char*, cColumns> kColumnNames = {
    "auDay",    "LicensePlate",    "auId",         "vin", "dateInitialReg", "esn", "vehicleGroup", "maengel",
    "auPassed", "ersatzverfahren", "plateAssigned"};

// A row of texts read by the column's name, as a caller hands one over.
class TTextRow {
 public:
  explicit TTextRow(const TDBRow& row) : row(row) {}
  std::string Text(TVehicleColumn column) const { return row[kColumnNames[column]]; }
  std::optional<std::int64_t> Integer(TVehicleColumn) const { return std::nullopt; }

 private:
  const TDBRow& row;
};

// A row as the engine holds it, each column found once for the statement.
class TEngineRow {
 public:
  TEngineRow(const TSQLRow& row, const std::array<std::int32_t, cColumns>& at) : row(row), at(at) {}
  std::string Text(TVehicleColumn column) const { return row.Text(at[column]); }
  std::optional<std::int64_t> Integer(TVehicleColumn column) const { return row.Integer(at[column]); }

 private:
  const TSQLRow& row;
  const std::array<std::int32_t, cColumns>& at;
};

// An integer the engine holds is the number its text would read as; any
// other value is read from its text.
template <class Row>
bool HeldInteger(const Row& row, TVehicleColumn column, std::int32_t& value) {
  const std::optional<std::int64_t> held = row.Integer(column);
  if (!held || *held < INT32_MIN || *held > INT32_MAX) return false;
  value = static_cast<std::int32_t>(*held);
  return true;
}

template <class Row>
QVSharedPtr<Vehicle> VehicleOfRow(const Row& row) {
  // A value that is no number names its AU, so the user can find and mend
  // the one record that stops every statistic.
  const std::string auDay = row.Text(cAuDay);
  const bool dated = IsDayText(auDay);
  const auto invalid = [&](const char* column, const std::string& why) {
    return EConvertError("Die AU " + row.Text(cAuId) + " vom " + ShownDay(auDay) + " mit dem Kennzeichen \"" +
                         row.Text(cLicensePlate) + "\" hat einen ungültigen Wert (" + column + "): " + why);
  };
  const auto whole = [&](TVehicleColumn column) {
    std::int32_t value = 0;
    if (HeldInteger(row, column, value)) return value;
    try {
      return StrToInt(row.Text(column));
    } catch (const EConvertError& e) {
      throw invalid(kColumnNames[column], e.Message());
    }
  };
  // A date the 32 bits cannot hold (the zero date 1899-12-30 among them)
  // reads as no date, as an empty one does.
  std::int32_t dateInitialReg = 0;
  if (!HeldInteger(row, cDateInitialReg, dateInitialReg))
    dateInitialReg = StrToIntDef(row.Text(cDateInitialReg), 0);
  const std::int32_t vehicleGroup = whole(cVehicleGroup);
  if (!dated) throw invalid("Month", "'" + auDay + "' ist kein Datum");
  const std::int32_t month = StrToInt(std::string_view(auDay).substr(auDay.size() - 5, 2));
  const auto maengel = static_cast<std::uint32_t>(whole(cMaengel));
  const std::int32_t auPassed = whole(cAuPassed);
  bool ersatzverfahren = whole(cErsatzverfahren) != 0;
  const std::int32_t plateAssigned = whole(cPlateAssigned);
  if (!ersatzverfahren && IsGroupWithoutOBD(vehicleGroup) && (maengel & DefectLampVisualCheck))
    ersatzverfahren = true;
  return QVSharedPtr<Vehicle>(new Vehicle(row.Text(cLicensePlate), row.Text(cVin), dateInitialReg,
                                          row.Text(cEsn), vehicleGroup, month, maengel, auPassed,
                                          ersatzverfahren, plateAssigned));
}

}  // namespace

bool VehicleList::Load(std::int32_t year, std::int32_t month, TVehicleVins vins) {
  const TSQLParams params = QueryParams(year, month);
  const std::string sql = QueryText(vins);

  // Rows become vehicles as they are read; a row that fails its conversion
  // ends the load, the vehicles before it stay. The columns are found by
  // name once.
  std::array<std::int32_t, cColumns> at{};
  bool found = false;
  const int32_t rows = TDBToolkit().SelectRows(sql, params, [&](const TSQLRow& row) {
    if (!found) {
      for (std::size_t c = 0; c < cColumns; ++c) at[c] = row.Column(kColumnNames[c]);
      found = true;
    }
    push_back(VehicleOfRow(TEngineRow(row, at)));
  });
  if (rows < 0)
    throw EDatabaseError(
        WithFailureCause("Die AU-Prüfungen für die Statistik konnten nicht aus der Datenbank "
                         "gelesen werden."));
  return rows > 0;
}

std::array<VehicleList, 12> VehicleList::ByMonth() const {
  std::array<VehicleList, 12> months;
  for (const QVSharedPtr<Vehicle>& vehicle : *this) {
    const std::int32_t month = vehicle->Month;
    if (month >= 1 && month <= 12) months[month - 1].push_back(vehicle);
  }
  return months;
}

QVSharedPtr<Vehicle> VehicleList::ReadVehicle(const TDBRow& row) { return VehicleOfRow(TTextRow(row)); }
