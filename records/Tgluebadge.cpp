#include "Tgluebadge.h"

#include "Strings.h"

TGlueBadge::TGlueBadge() {
  TableName = "GlueBadge";
  BadgeTypeID = btGlueBadge;
}

void TGlueBadge::ToFields() {
  SetIntField("BIID", BIID);
  SetIntField("BIAID", BIAID);
  SetIntField("AUID", AUID);
  SetIntField("ParticleBadgeID", ParticleBadgeID);
  SetField("NumberPrefix", NumberPrefix);
  SetIntField("BadgeNumber", BadgeNumber);
}

TLoadResult TGlueBadge::LoadByBIID() {
  if (const TLoadResult row =
          LoadWithDetail("ID, BIAID, AUID, NumberPrefix, BadgeNumber, ParticleBadgeID", "BIAID");
      !row)
    return row;
  BIAID = FieldInt("BIAID");
  AUID = FieldInt("AUID");
  ParticleBadgeID = FieldInt("ParticleBadgeID");
  NumberPrefix = FieldText("NumberPrefix");
  BadgeNumber = FieldInt("BadgeNumber");
  ID = FieldInt("ID");
  return TLoadResult::Loaded;
}

bool TGlueBadge::InsertBadge() {
  if (Count == 0) return false;
  BadgeTypeID = btGlueBadge;
  if (Count != 1 && Count != -1) return false;
  if (Count == -1 && ID < 1) return false;

  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  const int32_t oldBIID = BIID;
  const int32_t oldID = ID;
  const int32_t oldBIAID = BIAID;
  bool ok = false;
  if (Count == 1) {
    // A seal number exists once: the same rule as for a range receipt.
    NumberPrefix = AnsiUpperCase(NumberPrefix);
    bool stored = true;
    if (NumbersStored(NumberPrefix, BadgeNumber, BadgeNumber, stored) && !stored && InsertInventory()) {
      BIAID = 0;
      AUID = 0;  // a seal in stock belongs to nothing
      ParticleBadgeID = 0;
      ClearFields();
      ToFields();
      ok = DBToolkit.InsertGetId(TableName, Fields, ID);
    }
  } else if (InsertInventory()) {
    BIAID = BIID;
    // Only a seal still in stock may be taken.
    ok = DBToolkit.Exec("UPDATE " + TableName +
                            " SET BIAID = ?, AUID = ?, ParticleBadgeID = ? WHERE ID = ? AND BIAID = 0",
                        {BIAID, AUID, ParticleBadgeID, ID}) &&
         DBConnection->Changes() >= 1;
  }
  if (ok && transaction.Commit()) return true;
  BIID = oldBIID;
  ID = oldID;
  BIAID = oldBIAID;
  return false;
}

bool TGlueBadge::UpdateBadge() {
  BadgeTypeID = btGlueBadge;
  if (Count != 1 && Count != -1) return false;
  BIAID = Count == -1 ? BIID : 0;
  NumberPrefix = AnsiUpperCase(NumberPrefix);
  TDBTransaction transaction;
  if (!transaction.Started() || !UpdateInventory()) return false;
  // The seal row is the one the issue BIID took out of stock (a receipt
  // finds none). Its BIID column is the receipt that took it in and stays as
  // it is: the issue rewritten here must not take the receipt's place.
  ClearFields();
  ToFields();
  Fields.erase("BIID");
  if (!DBToolkit.Update(TableName, Fields, "BIAID", BIID)) return false;
  return transaction.Commit();
}

bool TGlueBadge::DeleteBadge() { return false; }

TLoadResult TGlueBadge::FindByAUID() { return FindBy("BIAID", "AUID", AUID); }

TLoadResult TGlueBadge::FindByParticleBadgeID() {
  return FindBy("BIAID", "ParticleBadgeID", ParticleBadgeID);
}

bool TGlueBadge::Release() {
  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  const int32_t issue = BIAID;
  const int32_t oldBIID = BIID;

  // An issue of several seals is not taken apart here: removing its booking
  // would put all of them back into the stock sum.
  TDBRowList others;
  if (!DBToolkit.Select("SELECT COUNT(*) AS n FROM " + TableName + " WHERE BIAID = ? AND ID <> ?", others,
                        {issue, ID}) ||
      others[0]["n"] != "0")
    return false;

  const AnsiStringHash free{{"BIAID", "0"}, {"AUID", "0"}, {"ParticleBadgeID", "0"}};
  if (!DBToolkit.Update(TableName, free, "ID", ID)) return false;
  BIID = issue;
  if (!RemoveInventory() || !transaction.Commit()) {
    BIID = oldBIID;
    return false;
  }
  BIAID = 0;
  AUID = 0;
  ParticleBadgeID = 0;
  return true;
}

bool TGlueBadge::NumbersStored(const std::string& prefix, int32_t first, int32_t last, bool& stored) {
  // COUNT always gives a row, so a failed query is told apart from a free range.
  TDBRowList rows;
  if (!TDBToolkit().Select("SELECT COUNT(*) AS n FROM GlueBadge WHERE NumberPrefix = ? "
                           "AND BadgeNumber >= ? AND BadgeNumber <= ?",
                           rows, {prefix, first, last}))
    return false;
  stored = rows[0]["n"] != "0";
  return true;
}
