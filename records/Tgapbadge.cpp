/*
 * Binds the GAP/GSP seal booking to its GAPBadge detail row and leaves the paired inventory and
 * detail work to the base class.
 */
#include "Tgapbadge.h"

TGAPBadge::TGAPBadge() {
  TableName = "GAPBadge";
  BadgeTypeID = btGAPBadge;
}

void TGAPBadge::ToFields() {
  SetIntField("BIID", BIID);
  SetIntField("GAPID", GAPID);
}

TLoadResult TGAPBadge::LoadByBIID() {
  // GAPID is assigned only after a successful read, so an absent or failed one leaves it alone.
  if (const TLoadResult row = LoadWithDetail("ID, GAPID", "BIID"); !row) return row;
  GAPID = FieldInt("GAPID");
  ID = FieldInt("ID");
  return TLoadResult::Loaded;
}

bool TGAPBadge::InsertBadge() {
  if (Count == 0) return false;
  return InsertWithDetail(btGAPBadge);
}

bool TGAPBadge::UpdateBadge() { return UpdateWithDetail(btGAPBadge, "BIID"); }

bool TGAPBadge::DeleteBadge() { return DeleteInventory(); }

TLoadResult TGAPBadge::FindByGAPID() { return FindBy("BIID", "GAPID", GAPID); }

bool TGAPBadge::Remove() { return RemoveWithDetail(); }
