#include "Vumobadgemigration.h"

#include <exception>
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

TBadgeMigration MigrateInspectionBadges() {
  // Stored dates are yyyy-mm-dd.
  const TDateFormatScope dates('-', "yyyy/mm/dd");
  TDBToolkit db;
  TDBRowList rows;
  if (!db.Select("SELECT * FROM AUs WHERE AUDate >= '2010-01-01' AND Deleted != 1", rows))
    return TBadgeMigration::Stopped;

  const TDateTime firstDay = EncodeDate(2010, 1, 1);
  TInspectionBadge inspectionBadge;
  for (AnsiStringHash& row : rows) {
    TDateTime auDate = 0;
    if (!TryStrToDate(row["AUDate"], auDate)) return TBadgeMigration::Stopped;
    if (auDate < firstDay) continue;
    if (row["PlateAssigned"] != "1") continue;
    int auID = 0;
    if (!TryStrToInt(row["ID"], auID)) continue;

    // One AU's removal and booking go together: a part that fails takes the
    // other back with it.
    TDBTransaction booking;
    if (!booking.Started()) return TBadgeMigration::Failed;
    // A booking whose stored values the records cannot read is left as it
    // is; the next AU goes on.
    try {
      inspectionBadge.AUID = auID;
      if (!inspectionBadge.FindByAUID()) continue;
      if (!inspectionBadge.Remove()) return TBadgeMigration::Failed;

      TAUBadge existing;
      existing.AUID = auID;
      if (!existing.FindByAUID()) {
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
    } catch (const std::exception&) {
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
