// The stock book's movement lists and the issued particulate badges.
#include "Codetexts.h"
#include "Lists.h"
#include "Strings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using TMovementColumns = std::vector<TRowColumn<TMovementRow>>;

const TListColumn kDate{"strftime('%d.%m.%Y', bi.badgedate) as BadgeDate"};
const TListColumn kType{"bt.type", {"bt"}};
const TListColumn kCount{"bi.count"};
const TListColumn kReason{"br.reason", {"br"}};
const TListJoin kTypeJoin{"bt", "left join BadgesTypes bt on bi.BadgeTypeID = bt.ID"};
const TListJoin kReasonJoin{"br", "left join BadgesReasons br on bi.BadgeReasonID = br.ID"};

// How a sort reads the list in its order, part after part, each part
// walking an index in that order (none sorts the movements it reads).
struct TMovementWalk {
  enum class TBy {
    Statement,  // the list's statement itself: an index in its order serves it
    Ties,       // the sorted value is the same for every movement of the kind
    Codes,      // a text a code of the movement names: the movements of each text in turn
    Values,     // a value of a detail row: the movements of each value in turn
    NullsApart  // those without a value, and the few with one read apart
  } by = TBy::Statement;
  // Codes: the code groups of the named table by text ascending (the codes
  // as a list, whether the text is NULL), the movement's code, the table's
  // code as joined, and codes the kind never lists.
  // Values: a row of each value ascending (its ID, whether NULL), and the
  // condition of one value ("?" that row's ID).
  std::string groups{};
  std::string code{};
  std::string joined{};
  std::vector<int32_t> never{};
  std::string valueIs{};
  // The movements whose value is NULL; NullsApart: and those with one.
  std::string nullIs{};
  std::string held{};
  std::vector<std::string> joins{};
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
// The walks of the AU and GAP/GSP lists: their plate is sorted as written.
const std::vector<TMovementWalk> kVehicleMovementWalks{kOwnOrder, kOwnOrder, kByReason, kOwnOrder,
                                                       kOwnOrder, kOwnOrder, kKindTies};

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
       // Only a movement of another kind has an inspection badge row by mistake.
       {.by = TMovementWalk::TBy::NullsApart,
        .nullIs = "ib.BadgeYear is null",
        .held =
            "ib.BadgeYear is not null and bi.ID in (select BIID from InspectionBadge where BadgeYear is not "
            "null)",
        .joins = {"ib"}},
       kOwnOrder,
       kOwnOrder,
       {.by = TMovementWalk::TBy::Codes,
        .groups = "SELECT group_concat(ID), Type IS NULL FROM BadgesTypes GROUP BY Type ORDER BY Type",
        .code = "bi.BadgeTypeID",
        .joined = "bt.ID",
        .never = {1},
        .nullIs = "bt.Type is null",
        .joins = {"bt"}}}};
  static const TMovementQuery au{{{kDate, &TMovementRow::date},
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
                                 kVehicleMovementWalks};
  static const TMovementQuery gap{{{kDate, &TMovementRow::date},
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
                                  kVehicleMovementWalks};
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
       {.by = TMovementWalk::TBy::Values,
        .groups = "SELECT min(ID), Color IS NULL FROM ParticleBadge GROUP BY Color ORDER BY Color",
        .valueIs = "pb.Color = (select Color from ParticleBadge where ID = ?)",
        .nullIs = "pb.Color is null",
        .joins = {"pb"}},
       kByReason,
       kOwnOrder,
       kOwnOrder,
       kKindTies}};
  // The seals of an issue by its movement (BIAID): one row per seal, a
  // receipt one row without a number.
  static const TMovementQuery glue{
      {{kDate, &TMovementRow::date},
       {kType, &TMovementRow::type},
       {kCount, &TMovementRow::count},
       {kReason, &TMovementRow::reason},
       {{"gb.NumberPrefix as Number", {"gb"}}, &TMovementRow::number},
       {{"gb.BadgeNumber as BadgeNumber", {"gb"}}, &TMovementRow::badgeNumber},
       {{"coalesce(v.licenseplate, '') || coalesce(v2.licenseplate, '') as LicensePlate", {"v", "v2"}},
        &TMovementRow::licensePlate}},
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
       kOwnOrder,
       {.by = TMovementWalk::TBy::Values,
        .groups =
            "SELECT min(ID), NumberPrefix IS NULL FROM GlueBadge GROUP BY NumberPrefix ORDER BY NumberPrefix",
        .valueIs = "gb.NumberPrefix = (select NumberPrefix from GlueBadge where ID = ?)",
        .nullIs = "gb.NumberPrefix is null",
        .joins = {"gb"}},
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

}  // namespace

std::vector<TPagedListQuery> TMovementList::Parts(const TDBToolkit& db) const {
  const TMovementQuery& kind = QueryOf(kind_);
  const TPagedListQuery whole = Query();
  const bool descending = whole.order.descending;
  const int32_t column = whole.order.column;
  const TMovementWalk walk =
      column >= 0 && size_t(column) < kind.walks.size() ? kind.walks[size_t(column)] : kOwnOrder;
  // A part: the list's movements of a condition, in the sorted value's
  // order or in that of the ID alone.
  const auto part = [&](const std::string& condition, TSQLParams values, bool byValue) {
    TPagedListQuery q = whole;
    q.conditions.push_back({condition, std::move(values), walk.joins});
    if (!byValue) q.order.column = 0;
    return q;
  };
  std::vector<TPagedListQuery> parts;
  switch (walk.by) {
    case TMovementWalk::TBy::Statement:
      return {whole};
    case TMovementWalk::TBy::Ties: {
      TPagedListQuery q = whole;
      q.order.column = 0;
      return {q};
    }
    case TMovementWalk::TBy::NullsApart:
      parts = {part(walk.nullIs, {}, false), part(walk.held, {}, true)};
      break;
    case TMovementWalk::TBy::Values: {
      parts.push_back(part(walk.nullIs, {}, false));
      if (db.SelectEach(walk.groups, {}, [&](const TDBRow& row) {
            if (row.Values()[1] != "1")
              parts.push_back(part(walk.valueIs, {ListNumber(row.Values()[0])}, false));
          }) < 0)
        return {};
      break;
    }
    case TMovementWalk::TBy::Codes: {
      // The codes of each text; the movements of none (a NULL text, or a
      // code the table does not hold) are only read when the code's index
      // finds any outside the named codes.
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
        return {};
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
                 std::string("EXISTS (SELECT 1 FROM BadgesInventory AS bi WHERE ") + Conditions(kind) +
                 " and (" + range + "))";
        any += (any.empty() ? "" : " or ") + range;
      }
      bool found = false;
      if (db.SelectEach(probe, outsideValues,
                        [&found](const TDBRow& row) { found = row.Values()[0] == "1"; }) < 0)
        return {};
      if (found) parts.push_back(part("(" + any + ") and " + walk.nullIs, outsideValues, false));
      for (const std::vector<int32_t>& codes : groups) {
        TSQLParams values;
        const std::string marks = Marks(codes, values);
        Marks(codes, values);
        parts.push_back(part(walk.code + " in (" + marks + ") and " + walk.joined + " in (" + marks + ")",
                             values, false));
      }
      break;
    }
  }
  // The parts stand ascending: descending, the other way round.
  if (descending) std::reverse(parts.begin(), parts.end());
  return parts;
}

int32_t TMovementList::Each(const TDBToolkit& db, const std::function<void(const TMovementRow&)>& each) {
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
  const std::vector<TPagedListQuery> parts = Parts(db);
  if (parts.empty()) return -1;
  for (const TPagedListQuery& part : parts) {
    const TListStatements s = ListStatements(part);
    if (db.SelectEach(s.page, s.pageValues, read) < 0) return -1;
  }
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
