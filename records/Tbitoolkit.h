#pragma once
// Stock-book operations across badge kinds; holds no state of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Tbadgesbase.h"
#include "Tdbtoolkit_old.h"

class TGlueBadge;
class TParticleBadge;
class TVehicle;

class TBIToolkit {
 public:
  // The most badges or seals one movement books, receipt or issue: more is
  // a typing mistake that would hold the program for minutes and could not
  // be undone. BookBadges refuses it; the booking dialogs check it first.
  static constexpr int32_t kMaxBookingCount = 99999;

  // Books one movement of any kind. Glue seals: Count 1 one seal, Count -1
  // without seal ids the seal badge.ID, Count above 1 a receipt of the number
  // range BadgeNumber .. BadgeNumber + Count - 1, a negative Count with seal
  // ids an issue of those seals (Count becomes minus their number). Ranges
  // and issues of several seals run in one transaction and are stored whole
  // or not at all (nested in the caller's transaction when one is open).
  // False, with nothing stored, for more than kMaxBookingCount badges.
  bool BookBadges(TBadgesBase& badge, const std::vector<int32_t>* sealIds = nullptr) const;

  // The operations below run in one transaction each (nested in the
  // caller's when one is open) and are stored whole or not at all.
  // A particulate badge issued to a vehicle: newVehicle (when given) stored
  // first and its ID taken as the badge's VehicleID, then the badge booked,
  // then the free seal glueSealID (when above 0) issued to it with reason 6
  // on the badge's date. After a failure the records' IDs are as before.
  bool IssueParticleBadge(TParticleBadge& badge, TVehicle* newVehicle, int32_t glueSealID) const;
  // The issued particulate badge of movement badge.BIID taken back: the
  // movement marked deleted and the glue seal issued to the badge row
  // badgeID (when above 0) back in stock. False also when the movement
  // cannot be loaded.
  bool DeleteParticleBadge(TParticleBadge& badge, int32_t badgeID) const;
  // A stock movement of particulate badges together with the receipt of
  // the glue seals that come with them (when sealReceipt is given).
  bool BookParticleBadges(TParticleBadge& badge, TGlueBadge* sealReceipt) const;

  // True when the prefix has the seal form (at most 4 characters, its first
  // "-" the second one), first <= last, and no stored seal carries a number
  // of the range. False also when the query fails.
  bool IsGlueRangeFree(const std::string& prefix, int32_t first, int32_t last) const;

  // The seals in stock, rows with ID, NumberPrefix, BadgeNumber in the order
  // the database gives; onlyFirst: at most one. Empty when there are none or
  // the query fails; queryOk tells the two apart.
  TDBRowList GetFreeGlueBadges(bool onlyFirst, bool* queryOk = nullptr) const;
  // The same seals handed to each as they are read, none kept, for lists
  // of any length. The number of seals, or -1 when the query fails.
  using TFreeGlueBadgeSink =
      std::function<void(int32_t id, const std::string& numberPrefix, const std::string& badgeNumber)>;
  int32_t EachFreeGlueBadge(bool onlyFirst, const TFreeGlueBadgeSink& each) const;

  // The stock of the badge's kind: the sum of Count over its bookings not
  // deleted, per BadgeYear for inspection badges (0 = all years) and AU
  // badges (2010 also counts those without a year), per Color for
  // particulate badges (0 = all colours). False when the query fails (stock
  // untouched) or the kind is unknown (stock 0). Sums are 64-bit; the
  // 32-bit form is false for a sum it cannot hold.
  bool GetCurrentInventory(const TBadgesBase& badge, int64_t& stock) const;
  bool GetCurrentInventory(const TBadgesBase& badge, int32_t& stock) const;

 private:
  TDBToolkit DBToolkit;
};
