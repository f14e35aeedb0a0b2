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

bool TInspectionBadge::LoadByBIID() {
  if (!LoadWithDetail("ID, AUID, BadgeYear", "BIID")) return false;
  AUID = FieldInt("AUID");
  BadgeYear = FieldInt("BadgeYear");
  ID = FieldInt("ID");
  return true;
}

bool TInspectionBadge::InsertBadge() {
  if (Count == 0) return false;
  return InsertWithDetail(btInspectionBadge);
}

bool TInspectionBadge::UpdateBadge() { return UpdateWithDetail(btInspectionBadge, "BIID"); }

bool TInspectionBadge::DeleteBadge() { return DeleteInventory(); }

bool TInspectionBadge::FindByAUID() { return FindBy("BIID", "AUID", AUID); }

bool TInspectionBadge::Remove() { return RemoveWithDetail(); }
