#pragma once
// AU badge (kind 2): a stock movement of AU badges; an issue names the AU
// inspection that received the badge and the year printed on it.
#include <cstdint>

#include "Tbadgesbase.h"

class TAUBadge : public TBadgesBase {
 public:
  TAUBadge();

  void ToFields() override;
  TLoadResult LoadByBIID() override;
  // Refuses Count 0; both rows in one transaction.
  bool InsertBadge() override;
  bool UpdateBadge() override;
  // Soft: the AUBadge row stays, so a deleted badge still names its AU.
  bool DeleteBadge() override;

  // The movement whose detail row has AUID (the caller sets it): loaded,
  // absent (none, or AUID below 1), or failed (a read, or a stored BIID that
  // is no number).
  TLoadResult FindByAUID();
  // Hard: detail row and inventory row in one transaction.
  bool Remove();

  int32_t AUID = 0;
  int32_t BadgeYear = 0;  // 0: a badge without a year
};
