/*
 * Writes and reads a stock movement as two linked rows, one in BadgesInventory and one in the
 * badge kind's detail table, with BIID as the link. The WithDetail methods wrap the inventory
 * methods in a transaction and get the detail columns from the badge class through ToFields.
 * Fields is shared by both halves: inserts and updates clear and refill it for each table, and
 * loads replace it, so it holds one row at a time. FindBy goes the other way, from a detail column
 * to the BIID and then to the full load.
 */
#include "Tbadgesbase.h"

#include "Strings.h"

namespace {

const char* const InventoryTable = "BadgesInventory";

// A row whose ID is no integer is skipped without making the read a failure, and emplace keeps the
// first text if an ID came twice.
TBadgeReasons ReadReasons(const std::string& sql, TLoadResult* read) {
  TBadgeReasons reasons;
  TDBRowList rows;
  const TLoadResult found = TLoadResult::FromCount(TDBToolkit().Query(sql, rows));
  if (read) *read = found;
  for (auto& row : rows) {
    int id = 0;
    if (TryStrToInt(row["ID"], id)) reasons.emplace(id, row["Reason"]);
  }
  return reasons;
}

}  // namespace

TLoadResult TBadgesBase::LoadInventory() {
  TDBRowList rows;
  const TLoadResult found =
      TLoadResult::FromCount(DBToolkit.Query("SELECT ID AS BIID, BadgeTypeID, Count, Comment, BadgeDate, "
                                             "BadgeReasonID, Deleted FROM " +
                                                 std::string(InventoryTable) + " WHERE ID = ? LIMIT 1",
                                             rows, {BIID}));
  if (!found) return found;
  // The map is replaced before the conversions below, so after an EConvertError it holds the new
  // row while the members still hold the old one.
  Fields = rows.front();
  // Converted first, so a column that is no integer leaves the members whole.
  const int32_t badgeType = FieldInt("BadgeTypeID");
  const int32_t count = FieldInt("Count");
  const std::string comment = FieldText("Comment");
  const int32_t reason = FieldInt("BadgeReasonID");
  const int32_t deleted = FieldInt("Deleted");
  const TDateTime date = FieldDate("BadgeDate");
  BadgeTypeID = badgeType;
  Count = count;
  Comment = comment;
  BadgeReasonID = reason;
  Deleted = deleted;
  BadgeDate = date;
  return TLoadResult::Loaded;
}

// BIID is left out on purpose: an insert gets its ID from the database, and an update uses it only
// as the key.
void TBadgesBase::InventoryToFields() {
  SetIntField("BadgeTypeID", BadgeTypeID);
  SetIntField("Count", Count);
  SetField("Comment", Comment);
  SetDateField("BadgeDate", BadgeDate);
  SetIntField("BadgeReasonID", BadgeReasonID);
  SetIntField("Deleted", Deleted);
}

bool TBadgesBase::InsertInventory() {
  ClearFields();
  InventoryToFields();
  int32_t newID = 0;
  if (!DBToolkit.InsertGetId(InventoryTable, Fields, newID)) return false;
  BIID = newID;
  return true;
}

bool TBadgesBase::UpdateInventory() {
  // Checked before the map is cleared, so a refused update leaves Fields as it was.
  if (Count == 0) return false;
  ClearFields();
  InventoryToFields();
  return DBToolkit.Update(InventoryTable, Fields, "ID", BIID);
}

bool TBadgesBase::DeleteInventory() {
  // A map of its own with one column, so unsaved changes in the other members are not written
  // along.
  const AnsiStringHash deleted{{"Deleted", "1"}};
  if (!DBToolkit.Update(InventoryTable, deleted, "ID", BIID)) return false;
  Deleted = 1;
  return true;
}

bool TBadgesBase::RemoveInventory() {
  if (!DBToolkit.Delete(InventoryTable, "ID", std::to_string(BIID))) return false;
  BIID = 0;
  return true;
}

TBadgeReasons TBadgesBase::GetAllReasons(TLoadResult* read) {
  return ReadReasons("SELECT ID, Reason FROM BadgesReasons", read);
}

TBadgeReasons TBadgesBase::GetIssueReasons(TLoadResult* read) {
  return ReadReasons("SELECT ID, Reason FROM BadgesReasons WHERE ID < 11", read);
}

TBadgeReasons TBadgesBase::GetReceiptReasons(TLoadResult* read) {
  return ReadReasons("SELECT ID, Reason FROM BadgesReasons WHERE ID > 10", read);
}

void TBadgesBase::FillReasonList(const TBadgeReasons& reasons, IBadgeReasonList* list) {
  if (!list) return;
  list->Clear();
  // Index 0 is selected only if something was added: reasons 1, 6 and 8 list 1 and 8 and select 1,
  // while 6 and 7 alone leave the list empty.
  bool any = false;
  for (const auto& [id, text] : reasons) {
    if (id == 6 || id == 7) continue;
    list->AddItem(text, id);
    any = true;
  }
  if (any) list->SetItemIndex(0);
}

bool TBadgesBase::InsertWithDetail(int32_t badgeType) {
  BadgeTypeID = badgeType;
  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  const int32_t oldBIID = BIID;
  int32_t newID = 0;
  if (InsertInventory()) {
    // BIID is already the new inventory ID when ToFields runs, and clearing first keeps inventory
    // columns out of the detail insert.
    ClearFields();
    ToFields();
    if (DBToolkit.InsertGetId(TableName, Fields, newID) && transaction.Commit()) {
      ID = newID;
      return true;
    }
  }
  // The rolled-back row id would be handed out again by the next insert.
  BIID = oldBIID;
  return false;
}

bool TBadgesBase::UpdateWithDetail(int32_t badgeType, const std::string& detailKey) {
  BadgeTypeID = badgeType;
  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  // Count 0 ends here, before either row is written.
  if (!UpdateInventory()) return false;
  ClearFields();
  ToFields();
  if (!DBToolkit.Update(TableName, Fields, detailKey, BIID)) return false;
  return transaction.Commit();
}

bool TBadgesBase::RemoveWithDetail() {
  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  // RemoveInventory sets BIID to 0 before the commit, so the old value is needed if the commit
  // then fails.
  const int32_t oldBIID = BIID;
  if (!DBToolkit.Delete(TableName, "ID", std::to_string(ID))) return false;
  if (!RemoveInventory() || !transaction.Commit()) {
    BIID = oldBIID;
    return false;
  }
  ID = 0;
  return true;
}

// If the inventory row loads but the detail row does not, the inventory members have already
// changed and Fields holds the inventory row.
TLoadResult TBadgesBase::LoadWithDetail(const std::string& columns, const std::string& keyColumn) {
  if (const TLoadResult inventory = LoadInventory(); !inventory) return inventory;
  AnsiStringHash row;
  if (const TLoadResult detail = FirstDetailRow(columns, keyColumn, BIID, row); !detail) return detail;
  Fields = std::move(row);
  return TLoadResult::Loaded;
}

// Only value is bound; the column names become part of the SQL text and must be fixed in code.
// Without an ORDER BY, the database decides which of several matches comes first.
TLoadResult TBadgesBase::FirstDetailRow(const std::string& columns, const std::string& whereColumn,
                                        int32_t value, AnsiStringHash& row) const {
  TDBRowList rows;
  const TLoadResult found = TLoadResult::FromCount(DBToolkit.Query(
      "SELECT " + columns + " FROM " + TableName + " WHERE " + whereColumn + " = ? LIMIT 1", rows, {value}));
  if (found) row = std::move(rows.front());
  return found;
}

TLoadResult TBadgesBase::FindBy(const std::string& biidColumn, const std::string& whereColumn,
                                int32_t value) {
  // 0 names no record: it would match the stock receipts (and seals in stock).
  if (value < 1) return TLoadResult::Absent;
  AnsiStringHash row;
  if (TLoadResult detail = FirstDetailRow(biidColumn, whereColumn, value, row); !detail) return detail;
  // The column name is also the key into the row, so biidColumn must be a plain name, not an
  // expression or a list.
  int found = 0;
  // A booking is there, but which one cannot be told: no answer to act on.
  if (!TryStrToInt(row[biidColumn], found)) return TLoadResult::Failed;
  BIID = found;
  return LoadByBIID();
}
