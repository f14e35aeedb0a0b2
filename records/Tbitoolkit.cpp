#include "Tbitoolkit.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "Encoding.h"
#include "Strings.h"
#include "Taubadge.h"
#include "Tgluebadge.h"
#include "Tinspectionbadge.h"
#include "Tparticlebadge.h"
#include "Tvehicle.h"
#include "Tvumoindexes.h"
#include "Tvumokepttables.h"

namespace {

// Position of the first '-' in characters (not bytes); -1 without one.
// Sets the character count.
int DashPosition(const std::string& text, size_t& characters) {
  int dash = -1;
  characters = 0;
  size_t pos = 0;
  char32_t c = 0;
  while (pos < text.size()) {
    DecodeUtf8(text, pos, c);
    if (c == U'-' && dash < 0) dash = static_cast<int>(characters);
    ++characters;
  }
  return dash;
}

// The rows a figure sums: the kind's movements counted, joined to the badge
// rows (alias, table) whose column equals value (or 0 too).
struct TStockRows {
  const char* alias = nullptr;  // no badge rows joined
  const char* table = nullptr;
  const char* column = nullptr;
  int32_t value = 0;
  bool orNone = false;
  const char* kept = nullptr;  // the sums kept of them
};

// The rows of the badge's kind; false for a kind without a figure (or a
// badge whose class does not carry its kind's year or colour).
bool StockRowsOf(const TBadgesBase& badge, TStockRows& rows) {
  rows = {};
  rows.kept = kStockSums;
  switch (badge.BadgeTypeID) {
    case btInspectionBadge: {
      const auto* b = dynamic_cast<const TInspectionBadge*>(&badge);
      if (!b) return false;
      // No sums are kept of a year's inspection badges: no window shows them.
      if (b->BadgeYear != 0) rows = {"IB", "InspectionBadge", "BadgeYear", b->BadgeYear, false, nullptr};
      return true;
    }
    case btAUBadge: {
      const auto* b = dynamic_cast<const TAUBadge*>(&badge);
      if (!b) return false;
      // Badges without a year are counted with those of 2010.
      rows = {"AB", "AUBadge", "BadgeYear", b->BadgeYear, b->BadgeYear == 2010, kAUBadgeStockSums};
      return true;
    }
    case btParticleBadge: {
      const auto* b = dynamic_cast<const TParticleBadge*>(&badge);
      if (!b) return false;
      if (b->Color != 0) rows = {"PB", "ParticleBadge", "Color", b->Color, false, kParticleStockSums};
      return true;
    }
    case btGlueBadge:
    case btGAPBadge:
      return true;
    default:
      return false;
  }
}

// The sum of the movements themselves.
void InventoryQuery(const TBadgesBase& badge, const TStockRows& rows, std::string& sql, TSQLParams& params) {
  sql = "SELECT SUM(CI.Count) AS CurrentInventory FROM BadgesInventory CI";
  if (rows.alias)
    sql +=
        std::string(" INNER JOIN ") + rows.table + " " + rows.alias + " ON " + rows.alias + ".BIID = CI.ID";
  sql += " WHERE CI.BadgeTypeID = ? AND CI.Deleted != 1";
  params = {badge.BadgeTypeID};
  if (!rows.alias) return;
  const std::string column = std::string(rows.alias) + "." + rows.column;
  sql += rows.orNone ? " AND (" + column + " = ? OR " + column + " = 0)" : " AND " + column + " = ?";
  params.emplace_back(rows.value);
}

// The same sum from the sums kept of the movements, and the number of the
// counts they do not sum.
void KeptInventoryQuery(const TBadgesBase& badge, const TStockRows& rows, std::string& sql,
                        TSQLParams& params) {
  sql = std::string("SELECT SUM(Stock) AS CurrentInventory, SUM(Odd) AS Odd FROM ") + rows.kept +
        " WHERE Kind = ?";
  params = {badge.BadgeTypeID};
  if (!rows.alias) return;
  sql += rows.orNone ? " AND Value IN (?, 0)" : " AND Value = ?";
  params.emplace_back(rows.value);
}

// A sum's text as a number; the sum over no rows is empty: none in stock.
bool SumOf(const std::string& total, int64_t& value) {
  value = 0;
  if (total.empty()) return true;
  const char* end = total.c_str() + total.size();
  const auto [past, error] = std::from_chars(total.c_str(), end, value);
  return error == std::errc() && past == end;
}

}  // namespace

bool TBIToolkit::BookBadges(TBadgesBase& badge, const std::vector<int32_t>* sealIds) const {
  if (std::llabs(static_cast<int64_t>(badge.Count)) > kMaxBookingCount) return false;
  if (badge.BadgeTypeID != btGlueBadge) return badge.InsertBadge();
  auto* seal = dynamic_cast<TGlueBadge*>(&badge);
  if (!seal || seal->Count == 0) return false;

  // One seal in or out: the record books it itself.
  if (seal->Count == 1) return seal->InsertBadge();
  if (seal->Count == -1 && !sealIds) return seal->ID >= 1 && seal->InsertBadge();

  const int32_t oldBIID = seal->BIID;
  if (seal->Count > 1) {
    const std::string prefix = AnsiUpperCase(seal->NumberPrefix);
    const int64_t first = seal->BadgeNumber;
    const int64_t last = first + seal->Count - 1;
    if (last > INT32_MAX) return false;
    if (!IsGlueRangeFree(prefix, static_cast<int32_t>(first), static_cast<int32_t>(last))) return false;

    TDBTransaction transaction;
    if (!transaction.Started()) return false;
    bool ok = seal->InsertInventory();
    // One statement compiled once for the whole range.
    TSQLStatement insert(*DBConnection,
                         "INSERT INTO GlueBadge (BIID, NumberPrefix, BadgeNumber) VALUES (?, ?, ?)");
    TSQLParams values{seal->BIID, prefix, first};
    for (int64_t n = first; ok && n <= last; ++n) {
      values[2] = TSQLParam(n);
      ok = insert.Run(values);
    }
    if (ok && transaction.Commit()) return true;
    seal->BIID = oldBIID;
    return false;
  }

  // An issue of chosen seals.
  if (!sealIds || sealIds->empty()) return false;
  const int64_t chosen = static_cast<int64_t>(sealIds->size());
  if (chosen > kMaxBookingCount) return false;
  if (std::llabs(static_cast<int64_t>(seal->Count)) != chosen) seal->Count = -static_cast<int32_t>(chosen);

  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  bool ok = seal->InsertInventory();
  // "BIAID = 0": a seal that another booking took meanwhile is never taken twice.
  TSQLStatement take(*DBConnection, "UPDATE GlueBadge SET BIAID = ? WHERE ID = ? AND BIAID = 0");
  TSQLParams values{seal->BIID, 0};
  for (size_t i = 0; ok && i < sealIds->size(); ++i) {
    values[1] = TSQLParam((*sealIds)[i]);
    ok = take.Run(values) && DBConnection->Changes() > 0;
  }
  if (ok && transaction.Commit()) return true;
  seal->BIID = oldBIID;
  return false;
}

bool TBIToolkit::IssueParticleBadge(TParticleBadge& badge, TVehicle* newVehicle, int32_t glueSealID) const {
  const TParticleBadge before = badge;
  const int32_t vehicleBefore = newVehicle ? newVehicle->ID : 0;
  TDBTransaction transaction;
  const auto failed = [&] {
    transaction.Rollback();
    badge = before;
    if (newVehicle) newVehicle->ID = vehicleBefore;
    return false;
  };
  if (!transaction.Started()) return failed();
  if (newVehicle) {
    if (!newVehicle->InsertRecord() || newVehicle->ID < 1) return failed();
    badge.VehicleID = newVehicle->ID;
  }
  if (!BookBadges(badge)) return failed();
  if (glueSealID > 0) {
    TGlueBadge seal;
    seal.ID = glueSealID;
    seal.ParticleBadgeID = badge.ID;
    seal.Count = -1;
    seal.BadgeDate = badge.BadgeDate;
    seal.BadgeReasonID = 6;
    if (!BookBadges(seal)) return failed();
  }
  return transaction.Commit() || failed();
}

bool TBIToolkit::DeleteParticleBadge(TParticleBadge& badge, int32_t badgeID) const {
  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  if (!badge.LoadByBIID() || !badge.DeleteBadge()) return false;
  if (badgeID > 0) {
    TGlueBadge seal;
    seal.ParticleBadgeID = badgeID;
    const TLoadResult found = seal.FindByParticleBadgeID();
    if (found.IsFailed() || (found && !seal.Release())) return false;
  }
  return transaction.Commit();
}

bool TBIToolkit::BookParticleBadges(TParticleBadge& badge, TGlueBadge* sealReceipt) const {
  const int32_t sealBefore = sealReceipt ? sealReceipt->BIID : 0;
  const int32_t badgeBefore = badge.BIID, idBefore = badge.ID;
  TDBTransaction transaction;
  if (transaction.Started() && (!sealReceipt || BookBadges(*sealReceipt)) && BookBadges(badge) &&
      transaction.Commit())
    return true;
  transaction.Rollback();
  if (sealReceipt) sealReceipt->BIID = sealBefore;
  badge.BIID = badgeBefore;
  badge.ID = idBefore;
  return false;
}

bool TBIToolkit::IsGlueRangeFree(const std::string& prefix, int32_t first, int32_t last) const {
  size_t characters = 0;
  const int dash = DashPosition(prefix, characters);
  if (characters > 4 || first > last || dash != 1) return false;
  bool stored = true;
  return TGlueBadge::NumbersStored(prefix, first, last, stored) && !stored;
}

TDBRowList TBIToolkit::GetFreeGlueBadges(bool onlyFirst, bool* queryOk) const {
  TDBRowList rows;
  const int32_t read =
      EachFreeGlueBadge(onlyFirst, [&rows](int32_t id, const std::string& prefix, const std::string& number) {
        rows.push_back({{"ID", std::to_string(id)}, {"NumberPrefix", prefix}, {"BadgeNumber", number}});
      });
  if (read < 0) rows.clear();
  if (queryOk) *queryOk = read >= 0;
  return rows;
}

int32_t TBIToolkit::EachFreeGlueBadge(bool onlyFirst, const TFreeGlueBadgeSink& each) const {
  if (!DBConnection) return -1;
  // Read straight from the statement: no row is copied into a column map.
  TSQLStatement query(*DBConnection, std::string("SELECT ID, NumberPrefix, BadgeNumber FROM GlueBadge "
                                                 "WHERE BIAID = 0") +
                                         (onlyFirst ? " LIMIT 1" : ""));
  if (!query.Start({})) return -1;
  int32_t seals = 0;
  for (; query.Next(); ++seals) each(static_cast<int32_t>(query.Integer(0)), query.Text(1), query.Text(2));
  return query.Failed() ? -1 : seals;
}

bool TBIToolkit::GetCurrentInventory(const TBadgesBase& badge, int32_t& stock) const {
  int64_t sum = stock;  // untouched when the query fails
  const bool read = GetCurrentInventory(badge, sum);
  if (read && (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max()))
    return false;
  stock = static_cast<int32_t>(sum);
  return read;
}

bool TBIToolkit::GetCurrentInventory(const TBadgesBase& badge, int64_t& stock) const {
  TStockRows of;
  if (!StockRowsOf(badge, of)) {
    stock = 0;
    return false;
  }
  std::string sql;
  TSQLParams params;
  // SUM always gives one row: no row means the query failed.
  TDBRowList rows;
  int64_t value = 0;
  if (of.kept && DBConnection && TablesInPlace(*DBConnection).contains(of.kept)) {
    KeptInventoryQuery(badge, of, sql, params);
    if (!DBToolkit.Select(sql, rows, params)) return false;
    int64_t odd = 0;
    if (!SumOf(rows[0]["Odd"], odd) || !SumOf(rows[0]["CurrentInventory"], value)) return false;
    if (odd == 0) {
      stock = value;
      return true;
    }
  }
  InventoryQuery(badge, of, sql, params);
  rows.clear();
  if (!DBToolkit.Select(sql, rows, params) || !SumOf(rows[0]["CurrentInventory"], value)) return false;
  stock = value;
  return true;
}
