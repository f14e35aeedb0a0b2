/*
 * Binds a stock movement of inspection badges to its InspectionBadge detail row, which adds the AU
 * and the badge year. The base class does the paired inventory and detail work, with BIID as the
 * link between the two rows.
 */
#include "Tinspectionbadge.h"

TInspectionBadge::TInspectionBadge() {
  TableName = "InspectionBadge";
  BadgeTypeID = btInspectionBadge;
}

void TInspectionBadge::ToFields() {
  SetIntField("BIID", BIID);
  SetIntField("AUID", AUID);
  SetIntField("BadgeYear", BadgeYear);
}

TLoadResult TInspectionBadge::LoadByBIID() {
  if (const TLoadResult row = LoadWithDetail("ID, AUID, BadgeYear", "BIID"); !row) return row;
  AUID = FieldInt("AUID");
  BadgeYear = FieldInt("BadgeYear");
  ID = FieldInt("ID");
  return TLoadResult::Loaded;
}

bool TInspectionBadge::InsertBadge() {
  // Checked here, before any statement is run, so a refused movement leaves nothing to undo.
  if (Count == 0) return false;
  return InsertWithDetail(btInspectionBadge);
}

bool TInspectionBadge::UpdateBadge() { return UpdateWithDetail(btInspectionBadge, "BIID"); }

bool TInspectionBadge::DeleteBadge() { return DeleteInventory(); }

TLoadResult TInspectionBadge::FindByAUID() { return FindBy("BIID", "AUID", AUID); }

bool TInspectionBadge::Remove() { return RemoveWithDetail(); }
