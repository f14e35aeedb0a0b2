#pragma once
// Glue seal (kind 3). Every physical seal is one GlueBadge row: BIID is the
// receipt that took it into stock, BIAID the issue that took it out (0 while
// in stock). An object stands for one seal together with one booking; after
// a load BIID is the seal's issue booking and equals BIAID.
#include <cstdint>
#include <string>

#include "Tbadgesbase.h"

class TGlueBadge : public TBadgesBase {
 public:
  TGlueBadge();

  void ToFields() override;
  // The booking BIID and the seal issued by it.
  TLoadResult LoadByBIID() override;
  // Count 1: receipt of one seal (NumberPrefix, BadgeNumber), refused when a
  // seal of that number is stored already. Count -1: issue of the seal ID,
  // which must still be in stock, to AUID or ParticleBadgeID. Anything else
  // is refused. One transaction.
  bool InsertBadge() override;
  // Rewrites the booking BIID and its seal row, whose receipt link stays.
  bool UpdateBadge() override;
  // A seal is never deleted: always false, nothing written.
  bool DeleteBadge() override;

  // The seal issued for AUID / ParticleBadgeID, loaded with its issue; as
  // TAUBadge::FindByAUID.
  TLoadResult FindByAUID();
  TLoadResult FindByParticleBadgeID();
  // Undoes the loaded issue: the seal is in stock again and the issue
  // booking is removed. One transaction.
  bool Release();

  // Whether a seal with the prefix and a number from first to last is stored
  // (in stock or used); false when the query fails.
  static bool NumbersStored(const std::string& prefix, int32_t first, int32_t last, bool& stored);

  int32_t BIAID = 0;
  int32_t AUID = 0;
  int32_t ParticleBadgeID = 0;
  std::string NumberPrefix;  // stored in upper case
  int32_t BadgeNumber = 0;
};
