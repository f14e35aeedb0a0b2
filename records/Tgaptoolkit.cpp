#include "Tgaptoolkit.h"

#include "Strings.h"

namespace {

constexpr int32_t kIssueToInspection = 6;  // badge reason: issued to an inspection

void SetSealIssue(TGAPBadge& badge, const TGAP& gap) {
  badge.Count = -1;
  badge.BadgeReasonID = kIssueToInspection;
  badge.BadgeDate = gap.GAPDate;
}

}  // namespace

bool TGAPToolkit::LoadGAPInfo(TGAPInfo& info, int32_t gapId) const {
  info.GAP.ID = gapId;
  if (!info.GAP.Load()) return false;
  info.Inspector.ID = info.GAP.InspectorID;
  if (!info.Inspector.Load()) return false;
  info.Vehicle.ID = info.GAP.VehicleID;
  if (!info.Vehicle.Load()) return false;

  // Vehicles the GAP/GSP entry creates have group 8.
  if (info.Vehicle.VehicleGroupID >= 1 && info.Vehicle.VehicleGroupID <= 8) {
    TDBRowList rows;
    int32_t biid = 0;
    if (DBToolkit.Select("SELECT BIID FROM GAPBadge WHERE GAPID = ?", rows, {info.GAP.ID}) &&
        TryStrToInt(rows.front()["BIID"], biid)) {
      info.Badge.BIID = biid;
      info.Badge.LoadByBIID();
    }
  }
  return true;
}

int32_t TGAPToolkit::InsertGAPInfo(TGAPInfo& info) const {
  if (!info.GAP.InsertRecord()) return -2;
  if (info.GAP.PlateAssigned == 1) {
    info.Badge.GAPID = info.GAP.ID;
    SetSealIssue(info.Badge, info.GAP);
    if (!info.Badge.InsertBadge()) return -1;
  }
  return 0;
}

int32_t TGAPToolkit::UpdateGAP(TGAP& gap) const {
  if (gap.PlateAssigned != 1) {
    // Taking the seal away from an inspection removes its booking for good.
    TGAPBadge badge;
    badge.GAPID = gap.ID;
    if (badge.FindByGAPID()) badge.Remove();
  } else {
    TVehicle vehicle;
    vehicle.ID = gap.VehicleID;
    if (!vehicle.Load()) return -2;

    TGAPBadge badge;
    badge.GAPID = gap.ID;
    const bool found = badge.FindByGAPID();
    SetSealIssue(badge, gap);
    if (found) {
      if (!badge.UpdateBadge()) return -4;
    } else {
      badge.GAPID = gap.ID;
      if (!badge.InsertBadge()) return -1;
    }
  }
  return gap.UpdateRecord() ? 0 : -3;
}

int32_t TGAPToolkit::DeleteGAP(int32_t gapId) const {
  TGAPBadge badge;
  badge.GAPID = gapId;
  if (badge.FindByGAPID()) badge.DeleteBadge();

  TGAP gap;
  gap.ID = gapId;
  return gap.MarkDeleted() ? 0 : -2;
}
