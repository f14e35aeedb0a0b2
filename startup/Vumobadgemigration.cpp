#include "Vumobadgemigration.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "DateTime.h"
#include "FormatSettings.h"
#include "Strings.h"
#include "Taubadge.h"
#include "Tdbtoolkit_old.h"
#include "Tinspectionbadge.h"
#include "Tvumoupgradesteps.h"
#include "Vumoutils.h"

TBadgeMigration MigrateInspectionBadges(std::vector<TUnmigratedAU>& left) {
  left.clear();
  // Stored dates are yyyy-mm-dd.
  const TDateFormatScope dates('-', "yyyy/mm/dd");
  TDBToolkit db;
  TDBRowList rows;
  if (db.Query("SELECT a.ID, a.AUDate, a.PlateAssigned, v.LicensePlate FROM AUs a LEFT JOIN Vehicle v "
               "ON v.ID = a.VehicleID WHERE a.AUDate >= '2010-01-01' AND a.Deleted != 1 ORDER BY a.ID",
               rows) < 0)
    return TBadgeMigration::Failed;

  const TDateTime firstDay = EncodeDate(2010, 1, 1);
  TInspectionBadge inspectionBadge;
  for (AnsiStringHash& row : rows) {
    if (row["PlateAssigned"] != "1") continue;
    int auID = 0;
    if (!TryStrToInt(row["ID"], auID)) continue;
    const auto leave = [&] { left.push_back({auID, row["LicensePlate"]}); };
    // A date that is no date leaves this AU's booking where it was; the
    // others are moved all the same.
    TDateTime auDate = 0;
    if (!TryStrToDate(row["AUDate"], auDate)) {
      leave();
      continue;
    }
    if (auDate < firstDay) continue;

    // One AU's removal and booking go together: a part that fails takes the
    // other back with it.
    TDBTransaction booking;
    if (!booking.Started()) return TBadgeMigration::Failed;
    // A booking whose stored values the records cannot read is left as it
    // is (the guard takes back what was done of it); the next AU goes on.
    try {
      inspectionBadge.AUID = auID;
      const TLoadResult found = inspectionBadge.FindByAUID();
      if (found.IsFailed()) return TBadgeMigration::Failed;
      if (!found) continue;
      if (!inspectionBadge.Remove()) return TBadgeMigration::Failed;

      TAUBadge existing;
      existing.AUID = auID;
      const TLoadResult booked = existing.FindByAUID();
      if (booked.IsFailed()) return TBadgeMigration::Failed;
      if (!booked) {
        // A fresh record per AU, so nothing of a booking loaded for an
        // earlier AU goes into this one.
        TAUBadge auBadge;
        auBadge.AUID = auID;
        auBadge.Count = -1;
        auBadge.BadgeDate = auDate;
        auBadge.BadgeReasonID = 6;
        auBadge.BadgeYear = 2010;
        if (!auBadge.InsertBadge()) return TBadgeMigration::Failed;
      }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      leave();
      continue;
    }
    if (!booking.Commit()) return TBadgeMigration::Failed;
  }
  return TBadgeMigration::Done;
}

void InstallRecordUpgradeServices() {
  TUpgradeRecordServices services;
  services.MigrateInspectionBadges = MigrateInspectionBadges;
  services.IsValidControlNumber = IsValidControlNumber;
  SetUpgradeRecordServices(std::move(services));
}
