#include "Taubadge.h"

#include "Strings.h"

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
  if (const TLoadResult row = LoadWithDetail("ID, AUID, BadgeYear", "BIID"); !row) return row;
  AUID = FieldInt("AUID");
  ID = FieldInt("ID");
  BadgeYear = FieldInt("BadgeYear");
  return TLoadResult::Loaded;
}

bool TAUBadge::InsertBadge() {
  if (Count == 0) return false;
  return InsertWithDetail(btAUBadge);
}

bool TAUBadge::UpdateBadge() { return UpdateWithDetail(btAUBadge, "BIID"); }

bool TAUBadge::DeleteBadge() { return DeleteInventory(); }

TLoadResult TAUBadge::FindByAUID() {
  if (AUID < 1) return TLoadResult::Absent;  // the receipts carry AUID 0
  AnsiStringHash row;
  if (TLoadResult detail = FirstDetailRow("BIID, BadgeYear", "AUID", AUID, row); !detail) return detail;
  int found = 0;
  if (!TryStrToInt(row["BIID"], found)) return TLoadResult::Failed;
  BadgeYear = StrToInt(row["BadgeYear"]);
  BIID = found;
  return LoadByBIID();
}

bool TAUBadge::Remove() { return RemoveWithDetail(); }
