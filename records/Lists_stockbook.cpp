// The stock book's movement lists and the issued particulate badges.
#include "Codetexts.h"
#include "Lists.h"
#include "Strings.h"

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

// A kind's list: the columns its rows read, the joins they need, the
// movements it holds and the grid's seven sort columns.
struct TMovementQuery {
  TMovementColumns read;
  std::vector<TListJoin> joins;
  std::vector<TListCondition> conditions;
  std::vector<TListColumn> columns;
};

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
       {"BT.Type", {"bt"}}}};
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
                                 kVehicleMovementColumns};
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
                                  kVehicleMovementColumns};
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
       {"BT.Type", {"bt"}}}};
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
       {"BT.Type", {"bt"}}}};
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

int32_t TMovementList::Each(const TDBToolkit& db, const std::function<void(const TMovementRow&)>& each) {
  const TMovementColumns& columns = QueryOf(kind_).read;
  const TMovementKind kind = kind_;
  int32_t rows = 0;
  TMovementRow row;
  const bool read = Load(db, Query(), [&](const std::vector<std::string>& values) {
    row = {};
    row.id = ListNumber(values.front());
    ReadRowValues(row, columns, values);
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
  });
  return read ? rows : -1;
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
