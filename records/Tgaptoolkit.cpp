/*
 * Loads, stores and deletes an inspection so that its row and its seal booking change together.
 * Saving stores the vehicle first, because the inspection needs its ID, then takes the insert or
 * the update path, whose transaction opens inside the one already running. A stored inspection
 * keeps a booking only while PlateAssigned is 1. Insert and Save also put the caller's bundle back
 * after a failure.
 */
#include "Tgaptoolkit.h"

#include "Strings.h"

namespace {

constexpr int32_t kIssueToInspection = 6;  // badge reason: issued to an inspection

// A count of -1 takes one seal out of stock, dated like the inspection. Linking it through GAPID
// is left to the caller.
void SetSealIssue(TGAPBadge& badge, const TGAP& gap) {
  badge.Count = -1;
  badge.BadgeReasonID = kIssueToInspection;
  badge.BadgeDate = gap.GAPDate;
}

}  // namespace

TLoadResult TGAPToolkit::LoadGAPInfo(TGAPInfo& info, int32_t gapId) const {
  info.GAP.ID = gapId;
  // The inspection is read first because it supplies the IDs for the other two reads. An early
  // return leaves the parts read so far in info.
  if (const TLoadResult gap = info.GAP.Load(); !gap) return gap;
  info.Inspector.ID = info.GAP.InspectorID;
  if (const TLoadResult inspector = info.Inspector.Load(); !inspector) return inspector;
  info.Vehicle.ID = info.GAP.VehicleID;
  if (const TLoadResult vehicle = info.Vehicle.Load(); !vehicle) return vehicle;

  // Vehicles the GAP/GSP entry creates have group 8.
  if (info.Vehicle.VehicleGroupID >= 1 && info.Vehicle.VehicleGroupID <= 8) {
    TDBRowList rows;
    const int32_t found = DBToolkit.Query("SELECT BIID FROM GAPBadge WHERE GAPID = ?", rows, {info.GAP.ID});
    if (found < 0) return TLoadResult::Failed;
    int32_t biid = 0;
    if (found > 0 && TryStrToInt(rows.front()["BIID"], biid)) {
      info.Badge.BIID = biid;
      if (info.Badge.LoadByBIID().IsFailed()) return TLoadResult::Failed;
    }
  }
  return TLoadResult::Loaded;
}

int32_t TGAPToolkit::InsertGAPInfo(TGAPInfo& info) const {
  const TGAPInfo before = info;
  TDBTransaction transaction;
  const auto failed = [&](int32_t code) {
    transaction.Rollback();
    info = before;
    return code;
  };
  if (!transaction.Started() || !info.GAP.InsertRecord()) return failed(rcGAPFailed);
  if (info.GAP.PlateAssigned == 1) {
    // The link is set only now because a new inspection has no ID before its insert.
    info.Badge.GAPID = info.GAP.ID;
    SetSealIssue(info.Badge, info.GAP);
    if (!info.Badge.InsertBadge()) return failed(rcBadgeFailed);
  }
  if (!transaction.Commit()) return failed(rcGAPFailed);
  return rcOk;
}

int32_t TGAPToolkit::UpdateGAP(TGAP& gap) const {
  TDBTransaction transaction;
  if (!transaction.Started()) return rcRowFailed;
  if (gap.PlateAssigned != 1) {
    // Taking the seal away from an inspection removes its booking for good.
    TGAPBadge badge;
    badge.GAPID = gap.ID;
    const TLoadResult found = badge.FindByGAPID();
    if (found.IsFailed() || (found && !badge.Remove())) return rcBookingFailed;
  } else {
    TVehicle vehicle;
    vehicle.ID = gap.VehicleID;
    if (!vehicle.Load()) return rcVehicleFailed;

    TGAPBadge badge;
    badge.GAPID = gap.ID;
    const TLoadResult found = badge.FindByGAPID();
    // Unread, a booking would be made twice.
    if (found.IsFailed()) return rcBookingFailed;
    // Set after the search, so that the values of a booking it found do not replace the
    // inspection's current date.
    SetSealIssue(badge, gap);
    if (found) {
      if (!badge.UpdateBadge()) return rcBookingFailed;
    } else {
      badge.GAPID = gap.ID;
      if (!badge.InsertBadge()) return rcBadgeFailed;
    }
  }
  if (!gap.UpdateRecord()) return rcRowFailed;
  return transaction.Commit() ? rcOk : rcRowFailed;
}

int32_t TGAPToolkit::DeleteGAP(int32_t gapId) const {
  // The seal goes back to stock together with the deletion, or neither.
  TDBTransaction transaction;
  if (!transaction.Started()) return rcGAPFailed;
  TGAPBadge badge;
  badge.GAPID = gapId;
  const TLoadResult found = badge.FindByGAPID();
  // Finding no booking is no error, since an inspection may have issued no seal.
  if (found.IsFailed() || (found && !badge.DeleteBadge())) return rcBadgeFailed;

  TGAP gap;
  gap.ID = gapId;
  if (!gap.MarkDeleted()) return rcGAPFailed;
  return transaction.Commit() ? rcOk : rcGAPFailed;
}

int32_t TGAPToolkit::SaveGAPInfo(TGAPInfo& info) const {
  const TGAPInfo before = info;
  TDBTransaction transaction;
  const auto failed = [&](int32_t code) {
    transaction.Rollback();
    info = before;
    return code;
  };
  if (!transaction.Started()) return failed(rcVehicleNotSaved);
  TVehicle& vehicle = info.Vehicle;
  if (!(vehicle.ID == 0 ? vehicle.InsertRecord() : vehicle.UpdateRecord()) || vehicle.ID == 0)
    return failed(rcVehicleNotSaved);
  info.GAP.VehicleID = vehicle.ID;
  // The meaning of -2 depends on the path: with GAP.ID 0 the inspection was not inserted,
  // otherwise the vehicle could not be loaded. The update path reads the vehicle stored just
  // above, so the link must be set before it.
  const int32_t result = info.GAP.ID == 0 ? InsertGAPInfo(info) : UpdateGAP(info.GAP);
  if (result != rcOk) return failed(result);
  if (!transaction.Commit()) return failed(rcRowFailed);
  return rcOk;
}
