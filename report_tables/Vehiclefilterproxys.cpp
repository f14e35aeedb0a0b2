#include "Vehiclefilterproxys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Exceptions.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Tdbobject.h"

namespace {

// One row per AU: no join may repeat an AU (a file from before version 5 can
// hold two inspection badge rows of one AU, and the guild's statistics count
// each AU once). The AU's day comes as date() writes it and gives the month and the date a
// message names; unixepoch() is the integer of strftime('%s').
const char* const StatisticsQuery =
    " SELECT date(aus.AUDate) as auDay, v.LicensePlate as LicensePlate, aus.ID as auId,";
// The same rows with the stored AU day and first registration as they are,
// in the order the date index reads them: the engine's date functions and
// its sorting made the read a third dearer, and a plain stored day reads the
// same without them.
const char* const StoredDaysQuery =
    " SELECT aus.AUDate as auDay, v.LicensePlate as LicensePlate, aus.ID as auId,";
// The vehicle's lowest-id VIN stands for it.
const char* const VinColumn =
    " (SELECT vin FROM VINs WHERE id_vehicle = aus.VehicleID ORDER BY id LIMIT 1) as vin,";
const char* const NoVinColumn = " NULL as vin,";
const char* const StatisticsQueryRest = " unixepoch(v.InitialRegistration) as dateInitialReg,";
const char* const StoredDaysQueryRest = " v.InitialRegistration as dateInitialReg,";
const char* const StatisticsQueryFrom =
    " v.EmissionCode as esn, v.VehicleGroupID as vehicleGroup,"
    " aus.AUResultBitMask as maengel, aus.AUResult as auPassed,"
    " aus.UsingErsatzverfahren as ersatzverfahren, aus.PlateAssigned as plateAssigned"
    " FROM AUs aus"
    " INNER JOIN Vehicle v ON v.ID = aus.VehicleID"
    " WHERE ";
// In the order of the AUs, whatever index reads the period. The plus keeps
// the planner from walking every AU in that order to spare sorting the
// period's rows.
const char* const DeletedClause = " AND aus.Deleted = 0 ORDER BY +aus.ID;";
const char* const StoredDaysWhere = "aus.AUDate >= ? AND aus.AUDate < ? AND aus.Deleted = 0;";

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
  return std::string(StoredDaysQuery) + (vins == TVehicleVins::Read ? VinColumn : NoVinColumn) +
         StoredDaysQueryRest + StatisticsQueryFrom + StoredDaysWhere;
}

std::string VehicleList::ReadDaysQueryText(TVehicleVins vins) {
  return std::string(StatisticsQuery) + (vins == TVehicleVins::Read ? VinColumn : NoVinColumn) +
         StatisticsQueryRest + StatisticsQueryFrom + DBDateCondition("aus.AUDate") + DeletedClause;
}

namespace {

TDBDateRange Period(std::int32_t year, std::int32_t month) {
  const bool oneMonth = static_cast<std::uint32_t>(month) - 1 < 12;
  return oneMonth ? DBMonthsRange(year, month, month) : DBYearRange(year);
}

}  // namespace

TSQLParams VehicleList::QueryParams(std::int32_t year, std::int32_t month) {
  // The range of stored texts of the period's condition, without the days
  // date() reads.
  TSQLParams range = DBDateParams(Period(year, month));
  range.resize(2);
  return range;
}

TSQLParams VehicleList::ReadDaysQueryParams(std::int32_t year, std::int32_t month) {
  return DBDateParams(Period(year, month));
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

// A row of the stored days' query with its AU day and first registration as
// the engine's date functions would give them.
class TStoredDaysRow {
 public:
  TStoredDaysRow(const TSQLRow& row, const std::array<std::int32_t, cColumns>& at, const std::string& day,
                 std::optional<std::int64_t> seconds)
      : row(row), at(at), day(day), seconds(seconds) {}
  std::string Text(TVehicleColumn column) const {
    if (column == cAuDay) return day;
    if (column == cDateInitialReg) return seconds ? std::to_string(*seconds) : std::string();
    return row.Text(at[column]);
  }
  std::optional<std::int64_t> Integer(TVehicleColumn column) const {
    if (column == cDateInitialReg) return seconds;
    return column == cAuDay ? std::nullopt : row.Integer(at[column]);
  }

 private:
  const TSQLRow& row;
  const std::array<std::int32_t, cColumns>& at;
  const std::string& day;
  const std::optional<std::int64_t> seconds;
};

// The days since 1970-01-01 of a day stored as "yyyy-mm-dd" that its month
// has: date() gives such a text back as it is and unixepoch() its midnight,
// for every year 0000 … 9999. None for any other text.
std::optional<std::int64_t> PlainDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto number = [&](std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  int y = 0, m = 0, d = 0;
  if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month(static_cast<unsigned>(m)),
                                        std::chrono::day(static_cast<unsigned>(d))};
  if (!day.ok()) return std::nullopt;
  return std::chrono::sys_days(day).time_since_epoch().count();
}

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

namespace {

[[noreturn]] void ThrowUnread() {
  throw EDatabaseError(
      WithFailureCause("Die AU-Prüfungen für die Statistik konnten nicht aus der Datenbank "
                       "gelesen werden."));
}

// The columns of the query, found by name in its first row.
struct TColumns {
  std::array<std::int32_t, cColumns> at{};
  bool found = false;
  void Find(const TSQLRow& row) {
    if (found) return;
    for (std::size_t c = 0; c < cColumns; ++c) at[c] = row.Column(kColumnNames[c]);
    found = true;
  }
};

// The vehicles of the period in the order of their AUs, read from the stored
// days; none when a day or registration of the period is stored in another
// way than as a plain day, or a row does not convert: the query that reads
// them through the engine's date functions says what those give.
std::optional<VehicleList> StoredDaysVehicles(std::int32_t year, std::int32_t month, TVehicleVins vins) {
  const TDBDateRange period = Period(year, month);
  TColumns columns;
  bool plain = true;
  std::vector<std::pair<std::int64_t, QVSharedPtr<Vehicle>>> read;
  const int32_t rows = TDBToolkit().SelectRows(
      VehicleList::QueryText(vins), VehicleList::QueryParams(year, month), [&](const TSQLRow& row) {
        if (!plain) return;
        columns.Find(row);
        const std::array<std::int32_t, cColumns>& at = columns.at;
        const std::string day = row.Text(at[cAuDay]);
        const std::optional<std::int64_t> id = row.Integer(at[cAuId]);
        if (!id || !PlainDay(day)) {
          plain = false;
          return;
        }
        // A plain day is its own date(): the range's days beside the period
        // are not the period's.
        if (day < period.From || day >= period.Until) return;
        // NULL and the empty text hold no date, as unixepoch() reads them.
        std::optional<std::int64_t> seconds;
        const std::string registration = row.Text(at[cDateInitialReg]);
        if (!registration.empty()) {
          const std::optional<std::int64_t> days = PlainDay(registration);
          if (!days) {
            plain = false;
            return;
          }
          seconds = *days * 86400;
        }
        try {
          read.emplace_back(*id, VehicleOfRow(TStoredDaysRow(row, at, day, seconds)));
        } catch (const EConvertError&) {
          plain = false;
        }
      });
  if (rows < 0) ThrowUnread();
  if (!plain) return std::nullopt;
  // Into the order of the AUs.
  std::vector<std::pair<std::int64_t, std::size_t>> order(read.size());
  for (std::size_t i = 0; i < read.size(); ++i) order[i] = {read[i].first, i};
  std::sort(order.begin(), order.end());
  VehicleList vehicles;
  vehicles.reserve(read.size());
  for (const auto& [id, at] : order) vehicles.push_back(std::move(read[at].second));
  return vehicles;
}

}  // namespace

bool VehicleList::Load(std::int32_t year, std::int32_t month, TVehicleVins vins) {
  if (std::optional<VehicleList> stored = StoredDaysVehicles(year, month, vins)) {
    insert(end(), std::make_move_iterator(stored->begin()), std::make_move_iterator(stored->end()));
    return !stored->empty();
  }

  // Rows become vehicles as they are read; a row that fails its conversion
  // ends the load, the vehicles before it stay.
  TColumns columns;
  const int32_t rows = TDBToolkit().SelectRows(ReadDaysQueryText(vins), ReadDaysQueryParams(year, month),
                                               [&](const TSQLRow& row) {
                                                 columns.Find(row);
                                                 push_back(VehicleOfRow(TEngineRow(row, columns.at)));
                                               });
  if (rows < 0) ThrowUnread();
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
