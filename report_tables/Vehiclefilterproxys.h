#pragma once
// The AU inspections as the statistics see them: one Vehicle per AU of a year
// (or of one month of it), whatever inspection badge rows it has, loaded by
// one query (two when a stored day needs the engine's reading). The table
// builders share a list out among their proxies by erasing every vehicle a
// proxy takes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Aubits.h"
#include "Qvptr.h"
#include "Qvstring.h"
#include "Tdbtoolkit_old.h"

using qvt::QVSharedPtr;
using qvt::QVStringA;

// First registrations are seconds since 1970-01-01 UTC; the category limits
// are midnight of 1 January at UTC+1. Lower limits are included.
constexpr std::int32_t RegistrationFrom2006 = 1136070000;
constexpr std::int32_t RegistrationFrom2011 = 1293836400;
constexpr std::int32_t RegistrationFrom2014 = 1388530800;
constexpr std::int32_t RegistrationFrom2015 = 1420066800;
// The largest 32-bit value stands for no date.
constexpr std::int32_t RegistrationNone = 2147483647;

// Visual check of the malfunction lamp: an AU of a vehicle without working
// OBD that has it used the substitute procedure.
constexpr std::uint32_t DefectLampVisualCheck = rbLampVisualCheck;

class Vehicle {
 public:
  Vehicle(const QVStringA& LicensePlate, const QVStringA& vin, std::int32_t dateInitialReg,
          const QVStringA& esn, std::int32_t vehicleGroup, std::int32_t Month, std::uint32_t maengel,
          std::int32_t auPassed, bool ersatzverfahren, std::int32_t plateAssigned);

  // Mask 0: no defect at all; otherwise every bit of the mask is set.
  bool HasDefects(std::uint32_t mask) const;
  // Groups 2, 4 and 5 whose OBD counts as defective: the substitute procedure,
  // or a first registration from 2006 on.
  bool IsDefectOBD() const;

  QVStringA LicensePlate;
  QVStringA vin;
  std::int32_t dateInitialReg;  // 0 without a date
  QVStringA esn;                // as stored: no case change, no trimming
  std::int32_t vehicleGroup;
  std::int32_t Month;     // of the AU date, 1..12
  std::uint32_t maengel;  // one bit per defect found
  std::int32_t auPassed;  // 0 not passed; anything else passed
  bool ersatzverfahren;
  std::int32_t plateAssigned;
  // The emission key lists that hold esn (ESNListsHolding), -1 until a
  // category first asks: the many categories of one job ask once.
  mutable std::int32_t esnLists = -1;
};

// Whether a load reads each vehicle's VIN. Only the evidence lists show it;
// the statistics that only count leave it empty and spare a lookup an AU.
enum class TVehicleVins { Read, Skipped };

class VehicleList : public std::vector<QVSharedPtr<Vehicle>> {
 public:
  VehicleList() = default;
  // The AUs of the year; a month outside 1..12 means the whole year.
  VehicleList(std::int32_t year, std::int32_t month, TVehicleVins vins = TVehicleVins::Read);

  // Appends the AUs of the year (and month) that are not deleted and have
  // their vehicle, one vehicle each; false when there is none. A failed query
  // throws EDatabaseError, so a statistic never counts an empty list it could
  // not read.
  bool Load(std::int32_t year, std::int32_t month, TVehicleVins vins = TVehicleVins::Read);

  // The statistics query a load runs: the stored AU days of the period and a
  // day beside it, each with the stored first registration, in the order the
  // date index reads them; its values are QueryParams. The load puts the
  // vehicles into the order of their AUs. When a day or registration is not
  // stored as a plain "yyyy-mm-dd" day, or a row does not convert, the load
  // runs ReadDaysQueryText instead.
  static std::string QueryText(TVehicleVins vins = TVehicleVins::Read);
  // The period: the month of year, or the whole year for a month outside
  // 1 … 12.
  static TSQLParams QueryParams(std::int32_t year, std::int32_t month);
  // The statistics query whose rows ReadVehicle reads: the days as the
  // engine's date functions read them, in the order of the AUs; its values
  // are the period's DBDateParams (ReadDaysQueryParams).
  static std::string ReadDaysQueryText(TVehicleVins vins = TVehicleVins::Read);
  static TSQLParams ReadDaysQueryParams(std::int32_t year, std::int32_t month);

  // Throws EConvertError for a group, month, defect mask, result or flag that
  // is empty or no number.
  static QVSharedPtr<Vehicle> ReadVehicle(const TDBRow& row);

  // The vehicles of each month (January first), in list order: a year read
  // once gives what the month's own query would.
  std::array<VehicleList, 12> ByMonth() const;
};
