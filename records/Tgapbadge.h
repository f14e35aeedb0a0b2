#pragma once
// GAP/GSP badge (kind 5): a stock movement of GAP/GSP seals; an issue names
// the GAP/GSP inspection.
#include <cstdint>

#include "Tbadgesbase.h"

class TGAPBadge : public TBadgesBase {
 public:
  TGAPBadge();

  void ToFields() override;
  TLoadResult LoadByBIID() override;
  // Refuses Count 0; both rows in one transaction.
  bool InsertBadge() override;
  bool UpdateBadge() override;
  // Soft: the GAPBadge row stays.
  bool DeleteBadge() override;

  // The movement whose detail row has GAPID (the caller sets it); as
  // TAUBadge::FindByAUID.
  TLoadResult FindByGAPID();
  // Hard: detail row and inventory row in one transaction.
  bool Remove();

  int32_t GAPID = 0;
};
