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

bool MigrateInspectionBadges() {
  // Stored dates are yyyy-mm-dd.
  const TDateFormatScope dates('-', "yyyy/mm/dd");
  TDBToolkit db;
  TDBRowList rows;
  if (!db.Select("SELECT * FROM AUs WHERE AUDate >= '2010-01-01' AND Deleted != 1", rows)) return false;

  const TDateTime firstDay = EncodeDate(2010, 1, 1);
  TInspectionBadge inspectionBadge;
  for (AnsiStringHash& row : rows) {
    TDateTime auDate = 0;
    if (!TryStrToDate(row["AUDate"], auDate)) return false;
    if (auDate < firstDay) continue;
    if (row["PlateAssigned"] != "1") continue;
    int auID = 0;
    if (!TryStrToInt(row["ID"], auID)) continue;

    // A booking whose stored values the records cannot read is left as it
    // is; the next AU goes on.
    try {
      inspectionBadge.AUID = auID;
      if (!inspectionBadge.FindByAUID()) continue;
      inspectionBadge.Remove();

      TAUBadge existing;
      existing.AUID = auID;
      if (existing.FindByAUID()) continue;
      // A fresh record per AU, so nothing of a booking loaded for an earlier
      // AU goes into this one.
      TAUBadge auBadge;
      auBadge.AUID = auID;
      auBadge.Count = -1;
      auBadge.BadgeDate = auDate;
      auBadge.BadgeReasonID = 6;
      auBadge.BadgeYear = 2010;
      auBadge.InsertBadge();
    } catch (const std::exception&) {
      continue;
    }
  }
  return true;
}

void InstallRecordUpgradeServices() {
  TUpgradeRecordServices services;
  services.MigrateInspectionBadges = MigrateInspectionBadges;
  services.IsValidControlNumber = IsValidControlNumber;
  SetUpgradeRecordServices(std::move(services));
}
