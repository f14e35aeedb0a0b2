#pragma once
// The badge stock book. Every movement of stock is one BadgesInventory row
// (receipt: Count > 0, issue: Count < 0) plus one row of the badge kind's
// detail table. TBadgesBase owns the inventory half; each badge class adds its
// detail row. The record's own ID and table name are those of the detail row.
#include <cstdint>
#include <map>
#include <string>

#include "DateTime.h"
#include "Tdbobject.h"

// Values of BadgeTypeID.
enum EBadgeType : int32_t {
  btInspectionBadge = 1,
  btAUBadge = 2,
  btGlueBadge = 3,
  btParticleBadge = 4,
  btGAPBadge = 5,
};

// Booking reasons by ID: below 11 issues, above 10 receipts.
using TBadgeReasons = std::map<int32_t, std::string>;

// The list control of a booking dialog, as the reason filler needs it; the
// window layer implements it over its combo box.
class IBadgeReasonList {
 public:
  virtual void Clear() = 0;
  virtual void AddItem(const std::string& text, int32_t reasonID) = 0;
  virtual void SetItemIndex(int32_t index) = 0;

 protected:
  ~IBadgeReasonList() = default;
};

class TBadgesBase : public TVUMODBObject {
 public:
  TBadgesBase() = default;
  TBadgesBase(const TBadgesBase&) = default;
  TBadgesBase& operator=(const TBadgesBase&) = default;

  // The whole movement, inventory row first, then the detail row.
  virtual TLoadResult LoadByBIID() = 0;  // the caller sets BIID
  virtual bool InsertBadge() = 0;
  virtual bool UpdateBadge() = 0;
  virtual bool DeleteBadge() = 0;  // soft

  // The inventory half; none of these opens a transaction.
  // Reads row BIID into the members; integers strictly (EConvertError), the
  // date leniently. Unless loaded, the members are unchanged.
  TLoadResult LoadInventory();
  void InventoryToFields();
  // A new row from the members; BIID becomes its id. Does not look at Count.
  bool InsertInventory();
  // Rewrites row BIID; refuses Count 0.
  bool UpdateInventory();
  // Soft: Deleted = 1 on row BIID (the field map is left alone).
  bool DeleteInventory();
  // Hard: removes row BIID and sets BIID to 0.
  bool RemoveInventory();

  // Empty when there is none or the query fails; read, when given, tells
  // the two apart (a failed one with its cause).
  static TBadgeReasons GetAllReasons(TLoadResult* read = nullptr);
  static TBadgeReasons GetIssueReasons(TLoadResult* read = nullptr);
  static TBadgeReasons GetReceiptReasons(TLoadResult* read = nullptr);
  // Lists the reasons in ascending ID, leaving out 6 and 7 (booked by the
  // inspections themselves), and selects the first. No list: nothing.
  static void FillReasonList(const TBadgeReasons& reasons, IBadgeReasonList* list);

  int32_t BIID = 0;
  int32_t Count = 0;
  int32_t BadgeTypeID = 0;
  std::string Comment;
  TDateTime BadgeDate = 0;
  int32_t BadgeReasonID = 0;
  int32_t Deleted = 0;

 protected:
  ~TBadgesBase() = default;

  // The shape the badge classes share, all on the detail table TableName.
  // Inventory row and detail row in one transaction, nested in the caller's
  // when one is open. On failure BIID and ID are what they were before.
  bool InsertWithDetail(int32_t badgeType);
  // Both rows rewritten in one transaction; the detail row is found by
  // detailKey = BIID.
  bool UpdateWithDetail(int32_t badgeType, const std::string& detailKey);
  // Detail row ID and inventory row BIID removed in one transaction; ID and
  // BIID become 0.
  bool RemoveWithDetail();
  // LoadInventory, then the detail row whose keyColumn = BIID into the field
  // map. The caller converts the columns.
  TLoadResult LoadWithDetail(const std::string& columns, const std::string& keyColumn);
  // The first detail row whose whereColumn = value.
  TLoadResult FirstDetailRow(const std::string& columns, const std::string& whereColumn, int32_t value,
                             AnsiStringHash& row) const;
  // Finds column (a BIID) of the first detail row whose whereColumn = value,
  // takes it as BIID and loads the movement. Absent for a value below 1;
  // failed when a read fails or the text is no integer (BIID unchanged).
  TLoadResult FindBy(const std::string& biidColumn, const std::string& whereColumn, int32_t value);
};
