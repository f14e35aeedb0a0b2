// The stock book's movement lists and the issued particulate badges.
#include "Codetexts.h"
#include "Lists.h"
#include "Strings.h"

#include <array>
#include <utility>

namespace {

struct TMovementQuery {
  const char* sql;  // OrderBy follows
  std::array<const char*, 7> columns;
};

const TMovementQuery& Query(TMovementKind kind) {
  static const TMovementQuery all{
      "select bi.id, strftime('%d.%m.%Y', bi.badgedate) as BadgeDate, bt.type, ib.badgeyear, bi.count, "
      "br.reason, bi.comment from BadgesInventory bi left join BadgesTypes bt on bi.BadgeTypeID = bt.ID left "
      "join BadgesReasons br on bi.BadgeReasonID = br.ID left join InspectionBadge ib on bi.ID = ib.BIID "
      "where bi.Deleted = 0 and bi.BadgeTypeID <> 1 ",
      {"BI.ID", "BI.Badgedate", "BR.Reason", "IB.BadgeYear", "BI.Comment", "BI.Count", "BT.Type"}};
  static const TMovementQuery au{
      "select bi.id, strftime('%d.%m.%Y', bi.badgedate) as BadgeDate, zq.BadgeYear as BadgeYear, bt.type, "
      "bi.count, br.reason, v.licenseplate as LicensePlate from BadgesInventory bi left join BadgesTypes bt "
      "on bi.BadgeTypeID = bt.ID left join BadgesReasons br on bi.BadgeReasonID = br.ID left join AUBadge zq "
      "on bi.ID = zq.BIID left join AUs a on zq.AUID = a.ID left join Vehicle v on a.VehicleID = v.ID where "
      "bi.BadgeTypeID = 2 AND bi.Deleted = 0 ",
      {"BI.ID", "BI.Badgedate", "BR.Reason", "BI.ID", "LicensePlate", "BI.Count", "BT.Type"}};
  static const TMovementQuery gap{
      "select bi.id, strftime('%d.%m.%Y', bi.badgedate) as BadgeDate, bt.type, bi.count, br.reason, "
      "v.licenseplate as LicensePlate from BadgesInventory bi left join BadgesTypes bt on bi.BadgeTypeID = "
      "bt.ID left join BadgesReasons br on bi.BadgeReasonID = br.ID left join GAPBadge gb on bi.ID = gb.BIID "
      "left join GAP g on gb.GAPID = g.ID left join Vehicle v on g.VehicleID = v.ID where bi.BadgeTypeID = 5 "
      "AND bi.Deleted = 0 ",
      {"BI.ID", "BI.Badgedate", "BR.Reason", "BI.ID", "LicensePlate", "BI.Count", "BT.Type"}};
  static const TMovementQuery particle{
      "select bi.id, strftime('%d.%m.%Y',bi.badgedate) as BadgeDate, bt.type, pb.color as Color , bi.count, "
      "br.reason, v.licenseplate as LicensePlate from BadgesInventory bi left join BadgesTypes bt on "
      "bi.BadgeTypeID = bt.ID left join BadgesReasons br on bi.BadgeReasonID = br.ID left join ParticleBadge "
      "pb on bi.ID = pb.BIID left join Vehicle v on pb.VehicleID = v.ID where bi.BadgeTypeID = 4 AND "
      "bi.Deleted = 0 ",
      {"BI.ID", "BI.Badgedate", "Color", "BR.Reason", "LicensePlate", "BI.Count", "BT.Type"}};
  static const TMovementQuery glue{
      "select bi.id, strftime('%d.%m.%Y',bi.badgedate) as BadgeDate, bt.type, bi.count, br.reason, "
      "gb.NumberPrefix as Number, gb.BadgeNumber as BadgeNumber, coalesce(v.licenseplate, '') || "
      "coalesce(v2.licenseplate, '') as LicensePlate from BadgesInventory bi left join BadgesTypes bt on "
      "bi.BadgeTypeID = bt.ID left join BadgesReasons br on bi.BadgeReasonID = br.ID left join GlueBadge gb "
      "on bi.ID = gb.BIAID left join ParticleBadge pb on gb.ParticleBadgeID = pb.ID left join AUs au on "
      "gb.AUID = au.ID left join Vehicle v on v.ID = pb.VehicleID left join Vehicle v2 on v2.ID = "
      "au.VehicleID where bi.BadgeTypeID = 3 AND bi.Deleted = 0 ",
      {"BI.ID", "BI.Badgedate", "BR.Reason", "LicensePlate", "Number", "BI.Count", "BT.Type"}};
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

// The index of column among names, names.size() for none.
size_t IndexOf(const std::vector<std::string>& names, const char* column) {
  size_t i = 0;
  while (i < names.size() && names[i] != column) ++i;
  return i;
}

}  // namespace

TMovementList::TMovementList() : TPagedListQuery({}, {"BI.ID"}) { SetKind(TMovementKind::All); }

void TMovementList::SetKind(TMovementKind kind) {
  kind_ = kind;
  const auto& columns = Query(kind).columns;
  Columns.assign(columns.begin(), columns.end());
}

std::string TMovementList::Sql() const { return Query(kind_).sql + OrderBy; }

int32_t TMovementList::Each(const TDBToolkit& db, const std::function<void(const TDBRow&)>& each) const {
  std::vector<std::string> values;
  size_t colour = 0, year = 0, count = 0, number = 0, badgeNumber = 0;
  bool placed = false;
  return db.SelectEach(Sql(), {}, [&](const TDBRow& row) {
    const std::vector<std::string>& names = row.Names();
    if (!placed) {
      colour = IndexOf(names, "Color");
      year = IndexOf(names, "BadgeYear");
      count = IndexOf(names, "Count");
      number = IndexOf(names, "Number");
      badgeNumber = IndexOf(names, "BadgeNumber");
      placed = true;
    }
    values = row.Values();
    values.resize(names.size());
    switch (kind_) {
      case TMovementKind::Particle:
        if (colour < values.size()) values[colour] = ParticleColourText(values[colour]);
        break;
      case TMovementKind::AU:
        if (year < values.size() && StrToIntDef(values[year], 0) == 0) values[year].clear();
        break;
      case TMovementKind::Glue:
        // One row is one seal of an issue.
        if (count < values.size() && StrToIntDef(values[count], 0) < -1) values[count] = "-1";
        if (number < values.size() && badgeNumber < values.size() &&
            (!values[number].empty() || !values[badgeNumber].empty()))
          values[number] = GlueBadgeNumberText(values[number], values[badgeNumber]);
        break;
      default:
        break;
    }
    each(TDBRow(names, values));
  });
}

bool LoadParticleBadgeList(const TDBToolkit& db, TDBRowList& rows) {
  const bool read =
      db.Query(
          "SELECT pb.ID AS ID, pb.BIID AS BIID, strftime('%d.%m.%Y', bi.BadgeDate) AS BadgeDate, pb.Color "
          "AS Color, v.LicensePlate AS LicensePlate, gb.NumberPrefix AS Number, gb.BadgeNumber AS "
          "BadgeNumber, pb.KBA1 AS KBA1 FROM ParticleBadge pb LEFT JOIN Vehicle v LEFT JOIN GlueBadge gb "
          "ON gb.ParticleBadgeID = pb.ID LEFT JOIN BadgesInventory bi ON bi.ID = pb.BIID WHERE "
          "pb.VehicleID = v.ID AND bi.Deleted = 0",
          rows) >= 0;
  if (!read) {
    rows.clear();
    return false;
  }
  for (AnsiStringHash& row : rows) {
    row["Color"] = ParticleColourText(row["Color"]);
    if (row["KBA1"] == "0") row["KBA1"] = "Ausland";
    if (!row["Number"].empty() || !row["BadgeNumber"].empty())
      row["Number"] = GlueBadgeNumberText(row["Number"], row["BadgeNumber"]);
  }
  return true;
}

bool LoadPersonList(const TDBToolkit& db, TDBRowList& rows) {
  if (db.Query("SELECT ID, Surname, Lastname FROM Persons WHERE Deleted == 0", rows) >= 0) return true;
  rows.clear();
  return false;
}

int32_t LoadDeviceChoices(const TDBToolkit& db, TDBRowList& rows) {
  return db.Query("SELECT ID, DevName, Manufacturer FROM Devices", rows);
}

bool LoadDeviceList(const TDBToolkit& db, TDBRowList& rows) {
  if (db.Query("SELECT ID, DevName, Manufacturer, InternalName, strftime('%d.%m.%Y', LastService) AS "
               "LastService, strftime('%d.%m.%Y', NextService) AS NextService, strftime('%d.%m.%Y', "
               "LastCalibrate) AS LastCalibrate, strftime('%d.%m.%Y', NextCalibrate) AS NextCalibrate FROM "
               "Devices",
               rows) < 0) {
    rows.clear();
    return false;
  }
  // A date that was never set shows empty.
  for (AnsiStringHash& row : rows)
    for (const char* column : {"LastService", "NextService", "LastCalibrate", "NextCalibrate"}) {
      auto cell = row.find(column);
      if (cell != row.end() && cell->second == "30.12.1899") cell->second.clear();
    }
  return true;
}
