/*
 * Keeps an AU badge as a detail row in AUBadge, tied by BIID to its inventory row, with the base
 * class working on both.
 */
#include "Taubadge.h"

TAUBadge::TAUBadge() {
  TableName = "AUBadge";
  BadgeTypeID = btAUBadge;
}

void TAUBadge::ToFields() {
  SetIntField("BIID", BIID);
  SetIntField("AUID", AUID);
  SetIntField("BadgeYear", BadgeYear);
}

TLoadResult TAUBadge::LoadByBIID() {
  // BIID is the search key and must be set before the call.
  if (const TLoadResult row = LoadWithDetail("ID, AUID, BadgeYear", "BIID"); !row) return row;
  AUID = FieldInt("AUID");
  ID = FieldInt("ID");
  BadgeYear = FieldInt("BadgeYear");
  return TLoadResult::Loaded;
}

bool TAUBadge::InsertBadge() {
  // Negative counts pass: an issue books -1.
  if (Count == 0) return false;
  return InsertWithDetail(btAUBadge);
}

bool TAUBadge::UpdateBadge() { return UpdateWithDetail(btAUBadge, "BIID"); }

bool TAUBadge::DeleteBadge() { return DeleteInventory(); }

TLoadResult TAUBadge::FindByAUID() { return FindBy("BIID", "AUID", AUID); }

bool TAUBadge::Remove() { return RemoveWithDetail(); }
