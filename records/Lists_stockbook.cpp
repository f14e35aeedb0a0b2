// The stock book's movement lists and the issued particulate badges.
#include "Codetexts.h"
#include "Lists.h"
#include "Strings.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using TMovementColumns = std::vector<TRowColumn<TMovementRow>>;

const TListColumn kDate{"strftime('%d.%m.%Y', bi.badgedate) as BadgeDate"};
const TListColumn kType{"bt.type", {"bt"}};
const TListColumn kCount{"bi.count"};
const TListColumn kReason{"br.reason", {"br"}};
const TListJoin kTypeJoin{"bt", "left join BadgesTypes bt on bi.BadgeTypeID = bt.ID"};
const TListJoin kReasonJoin{"br", "left join BadgesReasons br on bi.BadgeReasonID = br.ID"};

// An index read a slice at a time, in its order: the keys (one column or
// several) of the rows of table where holds, as the table names them, and
// the same keys as the statement a slice bounds names them.
struct TSlicedIndex {
  std::string table;
  std::vector<std::string> keys;
  std::string where{};
  std::vector<std::string> in{};
};

// How a sort reads the list in its order, part after part, each part
// walking an index in that order (none sorts more than the movements of
// one value).
struct TMovementWalk {
  enum class TBy {
    Statement,  // the list's statement itself: an index in its order serves it
    Ties,       // the sorted value is the same for every movement of the kind
    Codes,      // a text a code of the movement names: the movements of each text in turn
    Walk        // a table walked in the value's order, the rows without a value apart
  } by = TBy::Statement;
  // Codes: the code groups of the named table by text ascending (the codes
  // as a list, whether the text is NULL), the movement's code, the table's
  // code as joined, and codes the kind never lists; nullIs the rows of no
  // text, with its joins.
  std::string groups{};
  std::string code{};
  std::string joined{};
  std::vector<int32_t> never{};
  std::string nullIs{};
  std::vector<std::string> joins{};
  // Walk: the rows that have a value come from walked, the tables read in
  // the value's order and the listed one joined to them (the kind's joins
  // of their aliases left out), where keyed holds; value and tie are the
  // sorted value and the movement's ID as the walked index holds them, so
  // that it orders them itself, and slices the index. The rows without a
  // value (nullIs, on the kind's own statement) stand where the direction
  // puts the least value; they are read by the movements' ID, a slice at a
  // time. Where missed finds rows the walk cannot place, the kind's own
  // statement reads the list instead.
  std::string walked{};
  std::vector<std::string> aliases{};
  std::string keyed{};
  std::vector<std::string> keyedJoins{};
  std::string value{};
  std::string tie{};
  TSlicedIndex slices{};
  std::string missed{};
};

// A kind's list: the columns its rows read, the joins they need, the
// movements it holds, the grid's seven sort columns and how each is read.
struct TMovementQuery {
  TMovementColumns read;
  std::vector<TListJoin> joins;
  std::vector<TListCondition> conditions;
  std::vector<TListColumn> columns;
  std::vector<TMovementWalk> walks;
};

const TMovementWalk kOwnOrder{};
const TMovementWalk kKindTies{TMovementWalk::TBy::Ties};
const TMovementWalk kByReason{
    .by = TMovementWalk::TBy::Codes,
    .groups =
        "SELECT group_concat(ID), Reason IS NULL FROM BadgesReasons GROUP BY Reason "
        "ORDER BY Reason",
    .code = "bi.BadgeReasonID",
    .joined = "br.ID",
    .nullIs = "br.Reason is null",
    .joins = {"br"}};

// By the plate: the vehicles in the plate index's order, each one's
// movements through the records that name it; the plate is sorted as
// written, and the movements of no vehicle have none.
const TSlicedIndex kPlates{"Vehicle", {"LicensePlate"}, "", {"v.LicensePlate"}};
TMovementWalk ByPlate(std::string walked, std::vector<std::string> aliases) {
  aliases.push_back("v");
  return {.by = TMovementWalk::TBy::Walk,
          .nullIs = "v.licenseplate is null",
          .joins = {"v"},
          .walked = std::move(walked),
          .aliases = std::move(aliases),
          .value = "v.LicensePlate",
          .tie = "BI.ID",
          .slices = kPlates};
}

// The sort columns of the AU and GAP/GSP lists, whose movements name a vehicle.
const std::vector<TListColumn> kVehicleMovementColumns{
    {"BI.ID"},    {"BI.Badgedate"},   {"BR.Reason", {"br"}}, {"BI.ID"}, {"LicensePlate", {"v"}},
    {"BI.Count"}, {"BT.Type", {"bt"}}};

const TMovementQuery& QueryOf(TMovementKind kind) {
  // Not the inspection seals (type 1).
  static const TMovementQuery all{
      {{kDate, &TMovementRow::date},
       {kType, &TMovementRow::type},
       {{"ib.badgeyear", {"ib"}}, &TMovementRow::year},
       {kCount, &TMovementRow::count},
       {kReason, &TMovementRow::reason},
       {{"bi.comment"}, &TMovementRow::comment}},
      {kTypeJoin, kReasonJoin, {"ib", "left join InspectionBadge ib on bi.ID = ib.BIID"}},
      {{"bi.Deleted = 0"}, {"bi.BadgeTypeID <> 1"}},
      {{"BI.ID"},
       {"BI.Badgedate"},
       {"BR.Reason", {"br"}},
       {"IB.BadgeYear", {"ib"}},
       {"BI.Comment"},
       {"BI.Count"},
       {"BT.Type", {"bt"}}},
      {kOwnOrder,
       kOwnOrder,
       kByReason,
       // Only a movement of another kind has an inspection badge row by
       // mistake: the inspection badges of a year are walked by year.
       {.by = TMovementWalk::TBy::Walk,
        .nullIs = "ib.BadgeYear is null",
        .joins = {"ib"},
        .walked = "InspectionBadge AS ib cross join BadgesInventory AS bi on bi.ID = ib.BIID",
        .aliases = {"ib"},
        .keyed = "ib.BadgeYear is not null",
        .value = "IB.BadgeYear",
        .tie = "ib.BIID",
        .slices = {"InspectionBadge",
                   {"BadgeYear", "BIID"},
                   "BadgeYear is not null and BIID is not null",
                   {"ib.BadgeYear", "ib.BIID"}}},
       kOwnOrder,
       kOwnOrder,
       {.by = TMovementWalk::TBy::Codes,
        .groups = "SELECT group_concat(ID), Type IS NULL FROM BadgesTypes GROUP BY Type ORDER BY Type",
        .code = "bi.BadgeTypeID",
        .joined = "bt.ID",
        .never = {1},
        .nullIs = "bt.Type is null",
        .joins = {"bt"}}}};
  static const TMovementQuery au{
      {{kDate, &TMovementRow::date},
       {{"zq.BadgeYear as BadgeYear", {"zq"}}, &TMovementRow::year},
       {kType, &TMovementRow::type},
       {kCount, &TMovementRow::count},
       {kReason, &TMovementRow::reason},
       {{"v.licenseplate as LicensePlate", {"v"}}, &TMovementRow::licensePlate}},
      {kTypeJoin,
       kReasonJoin,
       {"zq", "left join AUBadge zq on bi.ID = zq.BIID"},
       {"a", "left join AUs a on zq.AUID = a.ID", {"zq"}},
       {"v", "left join Vehicle v on a.VehicleID = v.ID", {"a"}}},
      {{"bi.BadgeTypeID = 2"}, {"bi.Deleted = 0"}},
      kVehicleMovementColumns,
      {kOwnOrder, kOwnOrder, kByReason, kOwnOrder,
       ByPlate("Vehicle AS v cross join AUs AS a on a.VehicleID = v.ID cross join "
               "AUBadge AS zq on zq.AUID = a.ID cross join BadgesInventory AS bi on "
               "bi.ID = zq.BIID",
               {"zq", "a"}),
       kOwnOrder, kKindTies}};
  static const TMovementQuery gap{
      {{kDate, &TMovementRow::date},
       {kType, &TMovementRow::type},
       {kCount, &TMovementRow::count},
       {kReason, &TMovementRow::reason},
       {{"v.licenseplate as LicensePlate", {"v"}}, &TMovementRow::licensePlate}},
      {kTypeJoin,
       kReasonJoin,
       {"gb", "left join GAPBadge gb on bi.ID = gb.BIID"},
       {"g", "left join GAP g on gb.GAPID = g.ID", {"gb"}},
       {"v", "left join Vehicle v on g.VehicleID = v.ID", {"g"}}},
      {{"bi.BadgeTypeID = 5"}, {"bi.Deleted = 0"}},
      kVehicleMovementColumns,
      {kOwnOrder, kOwnOrder, kByReason, kOwnOrder,
       ByPlate("Vehicle AS v cross join GAP AS g on g.VehicleID = v.ID cross join "
               "GAPBadge AS gb on gb.GAPID = g.ID cross join BadgesInventory AS bi "
               "on bi.ID = gb.BIID",
               {"gb", "g"}),
       kOwnOrder, kKindTies}};
  static const TMovementQuery particle{
      {{kDate, &TMovementRow::date},
       {kType, &TMovementRow::type},
       {{"pb.color as Color", {"pb"}}, &TMovementRow::colour},
       {kCount, &TMovementRow::count},
       {kReason, &TMovementRow::reason},
       {{"v.licenseplate as LicensePlate", {"v"}}, &TMovementRow::licensePlate}},
      {kTypeJoin,
       kReasonJoin,
       {"pb", "left join ParticleBadge pb on bi.ID = pb.BIID"},
       {"v", "left join Vehicle v on pb.VehicleID = v.ID", {"pb"}}},
      {{"bi.BadgeTypeID = 4"}, {"bi.Deleted = 0"}},
      {{"BI.ID"},
       {"BI.Badgedate"},
       {"Color", {"pb"}},
       {"BR.Reason", {"br"}},
       {"LicensePlate", {"v"}},
       {"BI.Count"},
       {"BT.Type", {"bt"}}},
      {kOwnOrder,
       kOwnOrder,
       // By the colour's code, the badges of each in the order they were booked.
       {.by = TMovementWalk::TBy::Walk,
        .nullIs = "pb.Color is null",
        .joins = {"pb"},
        .walked = "ParticleBadge AS pb cross join BadgesInventory AS bi on bi.ID = pb.BIID",
        .aliases = {"pb"},
        .keyed = "pb.Color is not null",
        .value = "pb.Color",
        .tie = "pb.BIID",
        .slices = {"ParticleBadge",
                   {"Color", "BIID"},
                   "Color is not null and BIID is not null",
                   {"pb.Color", "pb.BIID"}}},
       kByReason,
       ByPlate(
           "Vehicle AS v cross join ParticleBadge AS pb on pb.VehicleID = v.ID cross join BadgesInventory "
           "AS bi on bi.ID = pb.BIID",
           {"pb"}),
       kOwnOrder,
       kKindTies}};
  // The seals of an issue by its movement (BIAID): one row per seal, a
  // receipt one row without a number.
  static const std::string kGluePlate = "coalesce(v.licenseplate, '') || coalesce(v2.licenseplate, '')";
  static const TMovementQuery glue{
      {{kDate, &TMovementRow::date},
       {kType, &TMovementRow::type},
       {kCount, &TMovementRow::count},
       {kReason, &TMovementRow::reason},
       {{"gb.NumberPrefix as Number", {"gb"}}, &TMovementRow::number},
       {{"gb.BadgeNumber as BadgeNumber", {"gb"}}, &TMovementRow::badgeNumber},
       {{kGluePlate + " as LicensePlate", {"v", "v2"}}, &TMovementRow::licensePlate}},
      {kTypeJoin,
       kReasonJoin,
       {"gb", "left join GlueBadge gb on bi.ID = gb.BIAID"},
       {"pb", "left join ParticleBadge pb on gb.ParticleBadgeID = pb.ID", {"gb"}},
       {"au", "left join AUs au on gb.AUID = au.ID", {"gb"}},
       {"v", "left join Vehicle v on v.ID = pb.VehicleID", {"pb"}},
       {"v2", "left join Vehicle v2 on v2.ID = au.VehicleID", {"au"}}},
      {{"bi.BadgeTypeID = 3"}, {"bi.Deleted = 0"}},
      {{"BI.ID"},
       {"BI.Badgedate"},
       {"BR.Reason", {"br"}},
       {"LicensePlate", {"v", "v2"}},
       {"Number", {"gb"}},
       {"BI.Count"},
       {"BT.Type", {"bt"}}},
      {kOwnOrder,
       kOwnOrder,
       kByReason,
       // A seal's plate is that of the particulate badge's vehicle or of the
       // AU's: each vehicle's seals through both. A seal of both (which no
       // booking gives) has the two plates in one, which no vehicle walks.
       {.by = TMovementWalk::TBy::Walk,
        .nullIs = kGluePlate + " = ''",
        .joins = {"v", "v2"},
        .walked = "Vehicle AS wv cross join GlueBadge AS gb on gb.ID in (select g.ID from ParticleBadge AS p "
                  "cross join GlueBadge AS g on g.ParticleBadgeID = p.ID where p.VehicleID = wv.ID union all "
                  "select g.ID from AUs AS x cross join GlueBadge AS g on g.AUID = x.ID where x.VehicleID = "
                  "wv.ID) cross join BadgesInventory AS bi on bi.ID = gb.BIAID",
        .aliases = {"gb"},
        .keyed = kGluePlate + " = wv.LicensePlate and wv.LicensePlate > ''",
        .keyedJoins = {"v", "v2"},
        .value = "wv.LicensePlate",
        .tie = "BI.ID",
        .slices = {"Vehicle", {"LicensePlate"}, "", {"wv.LicensePlate"}},
        .missed = "SELECT EXISTS (SELECT 1 FROM GlueBadge WHERE ParticleBadgeID > 0 AND AUID <> 0) OR EXISTS "
                  "(SELECT 1 FROM GlueBadge WHERE ParticleBadgeID < 0 AND AUID <> 0)"},
       // By the prefix, the seals of each by the movement that issued them.
       {.by = TMovementWalk::TBy::Walk,
        .nullIs = "gb.NumberPrefix is null",
        .joins = {"gb"},
        .walked = "GlueBadge AS gb cross join BadgesInventory AS bi on bi.ID = gb.BIAID",
        .aliases = {"gb"},
        .keyed = "gb.NumberPrefix is not null",
        .value = "gb.NumberPrefix",
        .tie = "gb.BIAID",
        .slices = {"GlueBadge",
                   {"NumberPrefix", "BIAID"},
                   "NumberPrefix is not null and BIAID is not null",
                   {"gb.NumberPrefix", "gb.BIAID"}}},
       kOwnOrder,
       kKindTies}};
  switch (kind) {
    case TMovementKind::AU:
      return au;
    case TMovementKind::GAP:
      return gap;
    case TMovementKind::Particle:
      return particle;
    case TMovementKind::Glue:
      return glue;
    default:
      return all;
  }
}

}  // namespace

TMovementList::TMovementList() { SetPageSize(0); }

TPagedListQuery TMovementList::Query() const {
  const TMovementQuery& kind = QueryOf(kind_);
  TPagedListQuery q{.table = "BadgesInventory",
                    .alias = "bi",
                    .id = "bi.id",
                    .selected = ListColumnsOf(kind.read),
                    .columns = kind.columns,
                    .joins = kind.joins,
                    .conditions = kind.conditions,
                    .ties = {"BI.ID"}};
  return Current(std::move(q), 0);
}

namespace {

std::string Marks(const std::vector<int32_t>& values, TSQLParams& params) {
  std::string marks;
  for (int32_t value : values) {
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(value);
  }
  return marks;
}

std::string Conditions(const TMovementQuery& kind) {
  std::string text;
  for (const TListCondition& c : kind.conditions) text += (text.empty() ? "" : " and ") + c.sql;
  return text;
}

std::string Listed(const std::vector<std::string>& items, const std::string& after = "") {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item + after;
  return text;
}

// keys compared with the marks of a key: "a > ?", "(a, b) > (?, ?)".
std::string Compared(const std::vector<std::string>& keys, const char* op) {
  if (keys.size() == 1) return keys[0] + " " + op + " ?";
  std::vector<std::string> marks(keys.size(), "?");
  return "(" + Listed(keys) + ") " + op + " (" + Listed(marks) + ")";
}

using TKey = std::vector<std::string>;

// The slices of an index in its order, each as the condition on its keys
// in the statement it bounds (empty for all) and that condition's values:
// rows keys a slice, every row of a key in one slice, the last slice open.
// False when a bound could not be read.
bool EachSlice(const TDBToolkit& db, const TSlicedIndex& index, bool descending, int32_t rows,
               const std::function<bool(const std::string&, const TSQLParams&)>& slice) {
  // The key rows on from one key (none: from the first), in the walk's
  // direction; nullopt for none.
  const auto keyAt = [&](const TKey* from, int32_t offset, std::optional<TKey>& key) {
    std::string sql = "SELECT " + Listed(index.keys) + " FROM " + index.table;
    std::string where = index.where;
    TSQLParams values;
    if (from) {
      where += (where.empty() ? "" : " and ") + Compared(index.keys, descending ? "<" : ">");
      values.insert(values.end(), from->begin(), from->end());
    }
    if (!where.empty()) sql += " WHERE " + where;
    sql += " ORDER BY " + Listed(index.keys, descending ? " DESC" : "") + " LIMIT 1 OFFSET ?";
    values.push_back(offset);
    key.reset();
    return db.SelectEach(sql, values, [&key](const TDBRow& row) { key = row.Values(); }) >= 0;
  };
  // A slice holds the keys above lo up to hi: (lo, hi].
  const auto run = [&](const std::optional<TKey>& lo, const std::optional<TKey>& hi) {
    std::string condition;
    TSQLParams values;
    if (lo) {
      condition = Compared(index.in, ">");
      values.insert(values.end(), lo->begin(), lo->end());
    }
    if (hi) {
      condition += (condition.empty() ? "" : " and ") + Compared(index.in, "<=");
      values.insert(values.end(), hi->begin(), hi->end());
    }
    return slice(condition, values);
  };
  std::optional<TKey> near;  // the bound the last slice ended at
  for (bool first = true;; first = false) {
    std::optional<TKey> far;
    // Ascending, a slice's last key is the rows-th on; descending, its
    // first lies below the rows keys from the top, or the rows - 1 below
    // the slice before's first.
    if (!keyAt(near ? &*near : nullptr, descending && first ? rows : rows - 1, far)) return false;
    // A key read back as a bound that does not move on: the rest at once.
    if (far && near && *far == *near) far.reset();
    if (!(descending ? run(far, near) : run(near, far)) || !far) return true;
    near = std::move(far);
  }
}

// The list sorted by a walked column: the rows without a value (by ID, a
// slice of the kind's movements at a time) where the direction puts the
// least value, the others from the walk (a slice of its index at a time).
bool Walk(const TDBToolkit& db, const TMovementQuery& kind, const TPagedListQuery& whole,
          const TMovementWalk& walk, int32_t sliceRows,
          const std::function<bool(const TMovementStatement&)>& run) {
  const bool descending = whole.order.descending;
  bool going = true;
  const auto statement = [&](TPagedListQuery q, const std::string& slice, const TSQLParams& values) {
    if (!slice.empty()) q.conditions.push_back({slice, values});
    const TListStatements s = ListStatements(q);
    going = run({s.page, s.pageValues});
    return going;
  };
  if (!walk.missed.empty()) {
    bool missed = false;
    if (db.SelectEach(walk.missed, {}, [&missed](const TDBRow& row) { missed = row.Values()[0] == "1"; }) < 0)
      return false;
    if (missed) {
      statement(whole, {}, {});
      return true;
    }
  }
  TPagedListQuery apart = whole;
  apart.conditions.push_back({walk.nullIs, {}, walk.joins});
  apart.order.column = 0;
  const TSlicedIndex movements{"BadgesInventory AS bi", {"bi.ID"}, Conditions(kind), {"bi.ID"}};
  const auto readApart = [&] {
    return EachSlice(
        db, movements, descending, sliceRows,
        [&](const std::string& slice, const TSQLParams& values) { return statement(apart, slice, values); });
  };
  TPagedListQuery walked = whole;
  walked.table = walk.walked;
  walked.alias.clear();
  std::erase_if(walked.joins, [&walk](const TListJoin& join) {
    return std::find(walk.aliases.begin(), walk.aliases.end(), join.alias) != walk.aliases.end();
  });
  walked.columns[size_t(whole.order.column)] = TListColumn(walk.value);
  walked.ties = {walk.tie};
  if (!walk.keyed.empty()) walked.conditions.push_back({walk.keyed, {}, walk.keyedJoins});
  const auto readWalked = [&] {
    return EachSlice(
        db, walk.slices, descending, sliceRows,
        [&](const std::string& slice, const TSQLParams& values) { return statement(walked, slice, values); });
  };
  if (descending) return readWalked() && (!going || readApart());
  return readApart() && (!going || readWalked());
}

}  // namespace

bool TMovementList::Statements(const TDBToolkit& db,
                               const std::function<bool(const TMovementStatement&)>& run) const {
  const TMovementQuery& kind = QueryOf(kind_);
  const TPagedListQuery whole = Query();
  const bool descending = whole.order.descending;
  const int32_t column = whole.order.column;
  const TMovementWalk& walk =
      column >= 0 && size_t(column) < kind.walks.size() ? kind.walks[size_t(column)] : kOwnOrder;
  const auto statementOf = [](const TPagedListQuery& q) {
    const TListStatements s = ListStatements(q);
    return TMovementStatement{s.page, s.pageValues};
  };
  // The list's movements of a condition, in the sorted value's order or in
  // that of the ID alone.
  const auto part = [&](const std::string& condition, TSQLParams values, bool byValue) {
    TPagedListQuery q = whole;
    q.conditions.push_back({condition, std::move(values), walk.joins});
    if (!byValue) q.order.column = 0;
    return statementOf(q);
  };
  switch (walk.by) {
    case TMovementWalk::TBy::Statement:
      run(statementOf(whole));
      return true;
    case TMovementWalk::TBy::Ties: {
      TPagedListQuery q = whole;
      q.order.column = 0;
      run(statementOf(q));
      return true;
    }
    case TMovementWalk::TBy::Walk:
      return Walk(db, kind, whole, walk, sliceRows_, run);
    case TMovementWalk::TBy::Codes:
      break;
  }
  // The codes of each text; the movements of none (a NULL text, or a code
  // the table does not hold) are only read when the code's index finds any
  // outside the named codes.
  std::vector<int32_t> named = walk.never, unnamed;
  std::vector<std::vector<int32_t>> groups;
  if (db.SelectEach(walk.groups, {}, [&](const TDBRow& row) {
        std::vector<int32_t> codes;
        const std::string& listed = row.Values()[0];
        for (size_t at = 0; at < listed.size();) {
          const size_t comma = std::min(listed.find(',', at), listed.size());
          const int32_t code = ListNumber(listed.substr(at, comma - at));
          if (std::find(walk.never.begin(), walk.never.end(), code) == walk.never.end())
            codes.push_back(code);
          at = comma + 1;
        }
        if (row.Values()[1] == "1") {
          unnamed.insert(unnamed.end(), codes.begin(), codes.end());
          return;
        }
        named.insert(named.end(), codes.begin(), codes.end());
        if (!codes.empty()) groups.push_back(std::move(codes));
      }) < 0)
    return false;
  std::sort(named.begin(), named.end());
  std::vector<std::string> outside{walk.code + " is null"};
  TSQLParams outsideValues;
  for (size_t k = 0; k <= named.size(); ++k) {
    std::string range;
    if (k > 0) {
      range = walk.code + " > ?";
      outsideValues.push_back(named[k - 1]);
    }
    if (k < named.size()) {
      range += (range.empty() ? "" : " and ") + walk.code + " < ?";
      outsideValues.push_back(named[k]);
    }
    outside.push_back(range);
  }
  if (!unnamed.empty()) outside.push_back(walk.code + " in (" + Marks(unnamed, outsideValues) + ")");
  std::string probe, any;
  for (const std::string& range : outside) {
    probe += (probe.empty() ? "SELECT " : " OR ") +
             std::string("EXISTS (SELECT 1 FROM BadgesInventory AS bi WHERE ") + Conditions(kind) + " and (" +
             range + "))";
    any += (any.empty() ? "" : " or ") + range;
  }
  bool found = false;
  if (db.SelectEach(probe, outsideValues, [&found](const TDBRow& row) { found = row.Values()[0] == "1"; }) <
      0)
    return false;
  std::vector<TMovementStatement> parts;
  if (found) parts.push_back(part("(" + any + ") and " + walk.nullIs, outsideValues, false));
  for (const std::vector<int32_t>& codes : groups) {
    TSQLParams values;
    const std::string marks = Marks(codes, values);
    Marks(codes, values);
    parts.push_back(
        part(walk.code + " in (" + marks + ") and " + walk.joined + " in (" + marks + ")", values, false));
  }
  // The parts stand ascending: descending, the other way round.
  if (descending) std::reverse(parts.begin(), parts.end());
  for (const TMovementStatement& s : parts)
    if (!run(s)) break;
  return true;
}

int32_t TMovementList::Each(const TDBToolkit& db, const std::function<void(const TMovementRow&)>& each,
                            const std::function<void()>& between) {
  const TMovementColumns& columns = QueryOf(kind_).read;
  const TMovementKind kind = kind_;
  int32_t rows = 0;
  TMovementRow row;
  const auto read = [&](const TDBRow& values) {
    row = {};
    row.id = ListNumber(values.Values().front());
    ReadRowValues(row, columns, values.Values());
    switch (kind) {
      case TMovementKind::Particle:
        row.colour = ParticleColourText(row.colour);
        break;
      case TMovementKind::AU:
        if (StrToIntDef(row.year, 0) == 0) row.year.clear();
        break;
      case TMovementKind::Glue:
        // One row is one seal of an issue.
        if (StrToIntDef(row.count, 0) < -1) row.count = "-1";
        if (!row.number.empty() || !row.badgeNumber.empty())
          row.number = GlueBadgeNumberText(row.number, row.badgeNumber);
        break;
      default:
        break;
    }
    ++rows;
    each(row);
  };
  bool ran = true;
  if (!Statements(db,
                  [&](const TMovementStatement& s) {
                    ran = db.SelectEach(s.sql, s.values, read) >= 0;
                    if (ran && between) between();
                    return ran;
                  }) ||
      !ran)
    return -1;
  return rows;
}

bool LoadParticleBadgeList(const TDBToolkit& db, std::vector<TParticleBadgeRow>& rows) {
  rows.clear();
  const bool read =
      db.SelectEach(
          "SELECT pb.ID, pb.BIID, strftime('%d.%m.%Y', bi.BadgeDate), pb.Color, v.LicensePlate, "
          "gb.NumberPrefix, gb.BadgeNumber, pb.KBA1 FROM ParticleBadge pb LEFT JOIN Vehicle v LEFT JOIN "
          "GlueBadge gb ON gb.ParticleBadgeID = pb.ID LEFT JOIN BadgesInventory bi ON bi.ID = pb.BIID WHERE "
          "pb.VehicleID = v.ID AND bi.Deleted = 0",
          {}, [&rows](const TDBRow& row) {
            const std::vector<std::string>& v = row.Values();
            TParticleBadgeRow badge{ListNumber(v[0]),
                                    ListNumber(v[1]),
                                    v[2],
                                    ParticleColourText(v[3]),
                                    v[4],
                                    v[5],
                                    v[7] == "0" ? "Ausland" : v[7]};
            if (!v[5].empty() || !v[6].empty()) badge.number = GlueBadgeNumberText(v[5], v[6]);
            rows.push_back(std::move(badge));
          }) >= 0;
  if (!read) rows.clear();
  return read;
}

bool LoadPersonList(const TDBToolkit& db, std::vector<TPersonRow>& rows) {
  rows.clear();
  const bool read = db.SelectEach("SELECT ID, Surname, Lastname FROM Persons WHERE Deleted == 0", {},
                                  [&rows](const TDBRow& row) {
                                    const std::vector<std::string>& v = row.Values();
                                    rows.push_back({ListNumber(v[0]), v[1], v[2]});
                                  }) >= 0;
  if (!read) rows.clear();
  return read;
}

int32_t LoadDeviceChoices(const TDBToolkit& db, std::vector<TDeviceChoice>& rows) {
  rows.clear();
  const int32_t read =
      db.SelectEach("SELECT ID, DevName, Manufacturer FROM Devices", {}, [&rows](const TDBRow& row) {
        const std::vector<std::string>& v = row.Values();
        rows.push_back({ListNumber(v[0]), v[1], v[2]});
      });
  if (read < 0) rows.clear();
  return read;
}

bool LoadDeviceList(const TDBToolkit& db, std::vector<TDeviceRow>& rows) {
  rows.clear();
  // A date that was never set shows empty.
  const auto date = [](const std::string& text) { return text == "30.12.1899" ? std::string() : text; };
  const bool read =
      db.SelectEach(
          "SELECT ID, DevName, Manufacturer, InternalName, strftime('%d.%m.%Y', LastService), "
          "strftime('%d.%m.%Y', NextService), strftime('%d.%m.%Y', LastCalibrate), strftime('%d.%m.%Y', "
          "NextCalibrate) FROM Devices",
          {}, [&rows, &date](const TDBRow& row) {
            const std::vector<std::string>& v = row.Values();
            rows.push_back(
                {ListNumber(v[0]), v[1], v[2], v[3], date(v[4]), date(v[5]), date(v[6]), date(v[7])});
          }) >= 0;
  if (!read) rows.clear();
  return read;
}
