#pragma once
// Inspection badge (kind 1): a stock movement of inspection badges, counted
// per badge year; an issue for an AU also names the AU.
#include <cstdint>

#include "Tbadgesbase.h"

class TInspectionBadge : public TBadgesBase {
 public:
  TInspectionBadge();

  void ToFields() override;
  TLoadResult LoadByBIID() override;
  // Refuses Count 0; both rows in one transaction.
  bool InsertBadge() override;
  bool UpdateBadge() override;
  // Soft: the InspectionBadge row stays, the stock sums skip the booking.
  bool DeleteBadge() override;

  // The movement whose detail row has AUID (the caller sets it); as
  // TAUBadge::FindByAUID.
  TLoadResult FindByAUID();
  // Hard: detail row and inventory row in one transaction; afterwards ID and
  // BIID are 0.
  bool Remove();

  int32_t AUID = 0;
  int32_t BadgeYear = 0;
};
