// The stock book's movement lists and the issued particulate badges.
#include "Codetexts.h"
#include "Lists.h"
#include "Strings.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TMovementColumn = TRowColumn<TMovementRow>;
using TMovementColumns = std::vector<TMovementColumn>;

// The columns that the kinds' rows share.
const TMovementColumn kDate{{"strftime('%d.%m.%Y', bi.badgedate) as BadgeDate"}, &TMovementRow::date};
const TMovementColumn kType{{"bt.type", {"bt"}}, &TMovementRow::type};
const TMovementColumn kCount{{"bi.count"}, &TMovementRow::count};
const TMovementColumn kReason{{"br.reason", {"br"}}, &TMovementRow::reason};
const TMovementColumn kPlate{{"v.licenseplate as LicensePlate", {"v"}}, &TMovementRow::licensePlate};
// Every kind reads its movements' type and reason as texts.
const TListJoin kTypeJoin{"bt", "left join BadgesTypes bt on bi.BadgeTypeID = bt.ID"};
const TListJoin kReasonJoin{"br", "left join BadgesReasons br on bi.BadgeReasonID = br.ID"};

// How a sort reads the list in its order, part after part, each part
// walking an index in that order or, where the kind holds few movements,
// sorting them. Codes and Walk read by hand what no one index orders: the
// movements' index of a code does not hold the text the code names, and a
// value of another table is ordered by that table's index, reached from
// the movements only through their badge rows.
struct TMovementWalk {
  enum class TBy {
    Statement,  // the list's statement itself: an index in its order serves it
    Ties,       // the sorted value is the same for every movement of the kind
    Codes,      // a text a code of the movement names: the movements of each text in turn
    Walk        // a table walked in the value's order, the rows without a value apart
  } by = TBy::Statement;
  // The rows of no value (of no text), through the sort column's joins.
  std::string nullIs{};
  // Codes: the named table's codes by text ascending (the code, the text),
  // the movement's code, the table's code as joined, and codes the kind
  // never lists.
  std::string codes{};
  std::string code{};
  std::string joined{};
  std::vector<int32_t> never{};
  // Walk: the rows that have a value come from walked, the tables read in
  // the value's order and the listed one joined to them (the kind's joins
  // of their aliases left out), where keyed holds; value and tie are the
  // sorted value and the movement's ID as the walked index holds them, so
  // that it orders them itself. The rows without a value stand where the
  // direction puts the least value, read by the movements' ID. A kind of
  // fewer movements than table holds rows is read through its own
  // movements and sorted by sorted (the value as the kind's statement
  // holds it, "" for value); so is every kind where missed finds rows the
  // walk cannot place.
  std::string walked{};
  std::vector<std::string> aliases{};
  std::string keyed{};
  std::vector<std::string> keyedJoins{};
  std::string value{};
  std::string tie{};
  std::string table{};
  std::string sorted{};
  std::string missed{};
};

// A sort column of the grid and how the list sorted by it is read.
struct TSortColumn {
  TListColumn column;
  TMovementWalk walk{};
};

// A kind's list: the columns its rows read, the joins they need besides
// the type's and the reason's, the movements it holds, the grid's seven
// sort columns, and what tells a movement's several rows apart (its joins
// declared), "" for one row.
struct TMovementQuery {
  TMovementColumns read;
  std::vector<TListJoin> joins;
  std::vector<TListCondition> conditions;
  std::vector<TSortColumn> sorts;
  std::string row{};
};

// The sort columns that the kinds share.
const TSortColumn kIdSort{{"BI.ID"}};
const TSortColumn kDateSort{{"BI.Badgedate"}};
const TSortColumn kCountSort{{"BI.Count"}};
const TSortColumn kReasonSort{{"BR.Reason", {"br"}},
                              {.by = TMovementWalk::TBy::Codes,
                               .nullIs = "br.Reason is null",
                               .codes = "SELECT ID, Reason FROM BadgesReasons ORDER BY Reason",
                               .code = "bi.BadgeReasonID",
                               .joined = "br.ID"}};
// Of a kind of one badge type, where every movement has the same type.
const TSortColumn kKindTypeSort{{"BT.Type", {"bt"}}, {TMovementWalk::TBy::Ties}};

// By a column of a table of the movements' badge rows: its index walked in
// the value's order (value as it holds it), each movement found by key.
TMovementWalk ByBadgeColumn(const std::string& table, const std::string& alias, const std::string& column,
                            const std::string& movement, std::string value) {
  const std::string tie = alias + "." + movement;
  return {.by = TMovementWalk::TBy::Walk,
          .nullIs = alias + "." + column + " is null",
          .walked = table + " AS " + alias + " cross join BadgesInventory AS bi on bi.ID = " + tie,
          .aliases = {alias},
          .keyed = alias + "." + column + " is not null",
          .value = std::move(value),
          .tie = tie,
          .table = table};
}

// By the plate: the vehicles in the plate index's order, each one's
// movements through the records that name it; the plate is sorted as
// written, and the movements of no vehicle have none.
TSortColumn PlateSort(std::string walked, std::vector<std::string> aliases) {
  aliases.push_back("v");
  return {{"LicensePlate", {"v"}},
          {.by = TMovementWalk::TBy::Walk,
           .nullIs = "v.licenseplate is null",
           .walked = std::move(walked),
           .aliases = std::move(aliases),
           .keyed = "v.LicensePlate is not null",
           .value = "v.LicensePlate",
           .tie = "BI.ID",
           .table = "Vehicle"}};
}

// The sorts of the AU and GAP/GSP lists, whose movements name a vehicle.
std::vector<TSortColumn> VehicleSorts(TSortColumn plate) {
  return {kIdSort, kDateSort, kReasonSort, kIdSort, std::move(plate), kCountSort, kKindTypeSort};
}

const TMovementQuery& QueryOf(TMovementKind kind) {
  // Not the inspection seals (type 1).
  static const TMovementQuery all{
      .read = {kDate,
               kType,
               {{"ib.badgeyear", {"ib"}}, &TMovementRow::year},
               kCount,
               kReason,
               {{"bi.comment"}, &TMovementRow::comment}},
      .joins = {{"ib", "left join InspectionBadge ib on bi.ID = ib.BIID"}},
      .conditions = {{"bi.Deleted = 0"}, {"bi.BadgeTypeID <> 1"}},
      .sorts = {kIdSort,
                kDateSort,
                kReasonSort,
                // Only a movement of another kind has an inspection badge row by
                // mistake: the inspection badges of a year are walked by year.
                {{"IB.BadgeYear", {"ib"}},
                 ByBadgeColumn("InspectionBadge", "ib", "BadgeYear", "BIID", "IB.BadgeYear")},
                {{"BI.Comment"}},
                kCountSort,
                {{"BT.Type", {"bt"}},
                 {.by = TMovementWalk::TBy::Codes,
                  .nullIs = "bt.Type is null",
                  .codes = "SELECT ID, Type FROM BadgesTypes ORDER BY Type",
                  .code = "bi.BadgeTypeID",
                  .joined = "bt.ID",
                  .never = {1}}}}};
  static const TMovementQuery au{
      .read = {kDate,
               {{"zq.BadgeYear as BadgeYear", {"zq"}}, &TMovementRow::year},
               kType,
               kCount,
               kReason,
               kPlate},
      .joins = {{"zq", "left join AUBadge zq on bi.ID = zq.BIID"},
                {"a", "left join AUs a on zq.AUID = a.ID", {"zq"}},
                {"v", "left join Vehicle v on a.VehicleID = v.ID", {"a"}}},
      .conditions = {{"bi.BadgeTypeID = 2"}, {"bi.Deleted = 0"}},
      .sorts = VehicleSorts(
          PlateSort("Vehicle AS v cross join AUs AS a on a.VehicleID = v.ID cross join AUBadge "
                    "AS zq on zq.AUID = a.ID cross join BadgesInventory AS bi on bi.ID = zq.BIID",
                    {"zq", "a"}))};
  static const TMovementQuery gap{
      .read = {kDate, kType, kCount, kReason, kPlate},
      .joins = {{"gb", "left join GAPBadge gb on bi.ID = gb.BIID"},
                {"g", "left join GAP g on gb.GAPID = g.ID", {"gb"}},
                {"v", "left join Vehicle v on g.VehicleID = v.ID", {"g"}}},
      .conditions = {{"bi.BadgeTypeID = 5"}, {"bi.Deleted = 0"}},
      .sorts = VehicleSorts(
          PlateSort("Vehicle AS v cross join GAP AS g on g.VehicleID = v.ID cross join GAPBadge "
                    "AS gb on gb.GAPID = g.ID cross join BadgesInventory AS bi on bi.ID = gb.BIID",
                    {"gb", "g"}))};
  static const TMovementQuery particle{
      .read = {kDate, kType, {{"pb.color as Color", {"pb"}}, &TMovementRow::colour}, kCount, kReason, kPlate},
      .joins = {{"pb", "left join ParticleBadge pb on bi.ID = pb.BIID"},
                {"v", "left join Vehicle v on pb.VehicleID = v.ID", {"pb"}}},
      .conditions = {{"bi.BadgeTypeID = 4"}, {"bi.Deleted = 0"}},
      .sorts = {kIdSort,
                kDateSort,
                // By the colour's code, the badges of each in the order they were booked.
                {{"Color", {"pb"}}, ByBadgeColumn("ParticleBadge", "pb", "Color", "BIID", "pb.Color")},
                kReasonSort,
                PlateSort("Vehicle AS v cross join ParticleBadge AS pb on pb.VehicleID = v.ID cross join "
                          "BadgesInventory AS bi on bi.ID = pb.BIID",
                          {"pb"}),
                kCountSort,
                kKindTypeSort}};
  // The seals of an issue by its movement (BIAID): one row per seal, a
  // receipt one row without a number.
  static const std::string kGluePlate = "coalesce(v.licenseplate, '') || coalesce(v2.licenseplate, '')";
  static const TMovementQuery glue{
      .read = {kDate,
               kType,
               kCount,
               kReason,
               {{"gb.NumberPrefix as Number", {"gb"}}, &TMovementRow::number},
               {{"gb.BadgeNumber as BadgeNumber", {"gb"}}, &TMovementRow::badgeNumber},
               {{kGluePlate + " as LicensePlate", {"v", "v2"}}, &TMovementRow::licensePlate}},
      .joins = {{"gb", "left join GlueBadge gb on bi.ID = gb.BIAID"},
                {"pb", "left join ParticleBadge pb on gb.ParticleBadgeID = pb.ID", {"gb"}},
                {"au", "left join AUs au on gb.AUID = au.ID", {"gb"}},
                {"v", "left join Vehicle v on v.ID = pb.VehicleID", {"pb"}},
                {"v2", "left join Vehicle v2 on v2.ID = au.VehicleID", {"au"}}},
      .conditions = {{"bi.BadgeTypeID = 3"}, {"bi.Deleted = 0"}},
      .sorts =
          {kIdSort,
           kDateSort,
           kReasonSort,
           // A seal's plate is that of the particulate badge's vehicle or of the
           // AU's: each vehicle's seals through both. A seal of both (which no
           // booking gives) has the two plates in one, which no vehicle walks.
           {{"LicensePlate", {"v", "v2"}},
            {.by = TMovementWalk::TBy::Walk,
             .nullIs = kGluePlate + " = ''",
             .walked = "Vehicle AS wv cross join GlueBadge AS gb on gb.ID in (select g.ID from ParticleBadge "
                       "AS p cross join GlueBadge AS g on g.ParticleBadgeID = p.ID where p.VehicleID = wv.ID "
                       "union all select g.ID from AUs AS x cross join GlueBadge AS g on g.AUID = x.ID where "
                       "x.VehicleID = wv.ID) cross join BadgesInventory AS bi on bi.ID = gb.BIAID",
             .aliases = {"gb"},
             .keyed = kGluePlate + " = wv.LicensePlate and wv.LicensePlate > ''",
             .keyedJoins = {"v", "v2"},
             .value = "wv.LicensePlate",
             .tie = "BI.ID",
             .table = "Vehicle",
             .sorted = kGluePlate,
             .missed = "SELECT EXISTS (SELECT 1 FROM GlueBadge WHERE ParticleBadgeID > 0 AND AUID <> 0) OR "
                       "EXISTS (SELECT 1 FROM GlueBadge WHERE ParticleBadgeID < 0 AND AUID <> 0)"}},
           // By the prefix, the seals of each by the movement that issued them.
           {{"Number", {"gb"}}, ByBadgeColumn("GlueBadge", "gb", "NumberPrefix", "BIAID", "gb.NumberPrefix")},
           kCountSort,
           kKindTypeSort},
      .row = "gb.ID"};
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
  std::vector<TListJoin> joins{kTypeJoin, kReasonJoin};
  joins.insert(joins.end(), kind.joins.begin(), kind.joins.end());
  TPagedListQuery q{.table = "BadgesInventory",
                    .alias = "bi",
                    .id = "bi.id",
                    .selected = ListColumnsOf(kind.read),
                    .columns = ListColumnsOf(kind.sorts),
                    .joins = std::move(joins),
                    .conditions = kind.conditions,
                    .ties = {"BI.ID"}};
  return Current(std::move(q), 0);
}

namespace {

// The kind's movements in a statement written by hand.
std::string MovementsOf(const TMovementQuery& kind) {
  std::string conditions;
  for (const TListCondition& c : kind.conditions) conditions += (conditions.empty() ? "" : " and ") + c.sql;
  return "BadgesInventory AS bi WHERE " + conditions;
}

// A kind of fewer movements than kFew and than its walked table holds is
// sorted rather than walked, in one statement: a limit would make the
// engine keep the rows in order as it reads them, which costs more than
// sorting them once. A larger kind is walked so that its first rows show
// at once and the window answers between the slices.
constexpr int32_t kFew = 262144;

// A part of a sort's reading: the rows of q in the order of keys (the
// sorted value as q holds it, the movement's ID, the row of a movement's
// several), read a slice of rows at a time, or all at once where rows is 0.
struct TPart {
  TPagedListQuery q;
  std::vector<std::string> keys;
  int32_t rows = 0;
};

// The rows after key in the order of keys, written so that the engine
// ranges its index by the first: "a >= ? and (a > ? or b > ?)".
std::string Following(const std::vector<std::string>& keys, const TSQLParams& key, bool descending,
                      TSQLParams& values, size_t k = 0) {
  const std::string beyond = keys[k] + (descending ? " < ?" : " > ?");
  values.push_back(key[k]);
  if (k + 1 == keys.size()) return beyond;
  values.push_back(key[k]);
  const std::string head = keys[k] + (descending ? " <= ?" : " >= ?") + " and (" + beyond + " or ";
  return head + Following(keys, key, descending, values, k + 1) + ")";
}

TSQLParam ValueOf(const TSQLRow& row, int32_t column) {
  if (row.IsNull(column)) return {};
  if (const std::optional<int64_t> number = row.Integer(column)) return *number;
  return row.Text(column);
}

using TRowId = std::pair<int64_t, int64_t>;  // the movement, the row of its several (or none)

// The parts in turn, each a slice after the last row's key at a time, and
// each row to each once. One statement reads one state of the file, but
// another program may commit between two (data_version says so), and a
// commit may move any row to any key without the file saying which: no
// point behind the reached key is known that a moved row cannot have
// reached. So the reading starts over from the first part, skipping the
// rows shown, and a row found behind shows where the new pass reads it. A
// pass starts over only once it is beyond where the passes before it ended;
// the reading ends with a pass that no commit came between. Until a commit
// comes no row can come twice, and the rows shown are only listed.
bool ReadParts(const TDBToolkit& db, const std::vector<TPart>& parts, bool descending, int32_t columns,
               bool several, const std::function<void(const std::vector<std::string>&)>& each,
               const std::function<void()>& between) {
  const std::string versionOf = "SELECT data_version FROM pragma_data_version";
  int64_t version = 0, now = 0;
  if (!ReadListNumber(db, versionOf, {}, version)) return false;
  bool changed = false;
  std::vector<TRowId> listed;
  std::set<TRowId> shown;
  // A slice's rows, one after the other, until they go to each.
  std::vector<std::string> cells, row = std::vector<std::string>(size_t(columns));
  for (size_t reached = 0;;) {
    const size_t before = reached;
    size_t slices = 0;
    bool moved = false, over = false;
    for (size_t p = 0; p < parts.size() && !over; ++p) {
      const TPart& part = parts[p];
      const int32_t last = columns + int32_t(part.keys.size()) - 1;
      std::optional<TSQLParams> after;
      for (bool more = true; more && !over;) {
        TPagedListQuery q = part.q;
        for (const std::string& key : part.keys) q.selected.emplace_back(key);
        // A braced list is evaluated in order: Following writes the values it copies.
        TSQLParams values;
        if (after)
          q.conditions.push_back({"(" + Following(part.keys, *after, descending, values) + ")", values});
        const TListStatements s = ListStatements(q);
        values = s.pageValues;
        if (part.rows > 0) values.push_back(part.rows);
        int32_t read = 0;
        cells.clear();
        if (db.SelectRows(part.rows > 0 ? s.page + " LIMIT ?" : s.page, values,
                          [&](const TSQLRow& r) {
                            // Only a full slice's last row bounds the next.
                            if (++read == part.rows) {
                              after.emplace();
                              for (int32_t k = columns; k <= last; ++k) after->push_back(ValueOf(r, k));
                            }
                            const TRowId id{r.Integer(0).value_or(0),
                                            several ? r.Integer(last).value_or(INT64_MIN) : INT64_MIN};
                            if (!changed)
                              listed.push_back(id);
                            else if (!shown.insert(id).second)
                              return;
                            cells.resize(cells.size() + size_t(columns));
                            for (int32_t k = 0; k < columns; ++k)
                              r.AssignText(k, cells[cells.size() - size_t(columns - k)]);
                          }) < 0 ||
            !ReadListNumber(db, versionOf, {}, now))
          return false;
        moved = moved || now != version;
        version = now;
        if (moved && !changed) {
          changed = true;
          shown.insert(listed.begin(), listed.end());
          listed = {};
        }
        reached = std::max(reached, ++slices);
        more = part.rows > 0 && read == part.rows;
        for (auto at = cells.begin(); at != cells.end(); at += columns) {
          std::swap_ranges(at, at + columns, row.begin());
          each(row);
        }
        if (between) between();
        over = moved && slices > before;
      }
    }
    if (!moved) return true;
  }
}

}  // namespace

bool TMovementList::Rows(const TDBToolkit& db,
                         const std::function<void(const std::vector<std::string>&)>& each,
                         const std::function<void()>& between) const {
  const TMovementQuery& kind = QueryOf(kind_);
  const TPagedListQuery whole = Query();
  const bool descending = whole.order.descending;
  const size_t column = size_t(whole.order.column);
  const TSortColumn& sort = column < kind.sorts.size() ? kind.sorts[column] : kIdSort;
  const TMovementWalk& walk = sort.walk;
  if (walk.by == TMovementWalk::TBy::Statement || walk.by == TMovementWalk::TBy::Ties) {
    TPagedListQuery q = whole;
    if (walk.by == TMovementWalk::TBy::Ties) q.order.column = 0;
    const TListStatements s = ListStatements(q);
    if (db.SelectEach(s.page, s.pageValues, [&each](const TDBRow& row) { each(row.Values()); }) < 0)
      return false;
    if (between) between();
    return true;
  }
  std::vector<std::string> ties{"BI.ID"};
  if (!kind.row.empty()) ties.push_back(kind.row);
  // The list's movements of a condition by the ID.
  const auto byId = [&](std::string condition, TSQLParams values) {
    TPagedListQuery q = whole;
    q.conditions.push_back({std::move(condition), std::move(values), sort.column.joins});
    q.order.column = 0;
    q.ties = ties;
    return TPart{std::move(q), ties, sliceRows_};
  };
  const std::string ofKind = MovementsOf(kind);
  std::vector<TPart> parts;
  if (walk.by == TMovementWalk::TBy::Walk) {
    // Few movements, or some the walk misses: the kind's own, sorted.
    int64_t missed = 0, movements = 0, walkedRows = 0;
    if (!walk.missed.empty() && !ReadListNumber(db, walk.missed, {}, missed)) return false;
    const auto upTo = [&db](const std::string& from, int64_t most, int64_t& rows) {
      return ReadListNumber(db, "SELECT count(*) FROM (SELECT 1 FROM " + from + " LIMIT ?)", {most}, rows);
    };
    if (missed == 0 && !(upTo(ofKind, kFew, movements) && upTo(walk.table, movements + 1, walkedRows)))
      return false;
    TPagedListQuery q = whole;
    q.ties = ties;
    if (missed != 0 || (movements < kFew && movements <= walkedRows)) {
      q.columns[column].expression = walk.sorted.empty() ? walk.value : walk.sorted;
      parts.push_back({q, q.ties});
    } else {
      parts.push_back(byId(walk.nullIs, {}));
      q.ties[0] = walk.tie;
      q.table = walk.walked;
      q.alias.clear();
      std::erase_if(q.joins, [&walk](const TListJoin& join) {
        return std::find(walk.aliases.begin(), walk.aliases.end(), join.alias) != walk.aliases.end();
      });
      q.columns[column] = TListColumn(walk.value);
      if (!walk.keyed.empty()) q.conditions.push_back({walk.keyed, {}, walk.keyedJoins});
      std::vector<std::string> keys{walk.value};
      keys.insert(keys.end(), q.ties.begin(), q.ties.end());
      parts.push_back({std::move(q), std::move(keys), sliceRows_});
    }
  } else {
    // The codes of each text; the movements of none (a NULL text, or a code
    // the table does not hold) are only read when the code's index finds
    // any outside the named codes.
    std::vector<int32_t> named = walk.never, unnamed;
    std::vector<std::vector<int32_t>> groups;
    std::string text;  // of the last group
    if (db.SelectRows(walk.codes, {}, [&](const TSQLRow& row) {
          const int32_t code = int32_t(row.Integer(0).value_or(0));
          if (std::find(walk.never.begin(), walk.never.end(), code) != walk.never.end()) return;
          if (row.IsNull(1)) return unnamed.push_back(code);
          named.push_back(code);
          if (groups.empty() || row.Text(1) != text) groups.emplace_back();
          text = row.Text(1);
          groups.back().push_back(code);
        }) < 0)
      return false;
    std::sort(named.begin(), named.end());
    // Outside the named codes: NULL, below each named code and above the
    // one before it, above the last, each a range of the code's index.
    std::vector<std::string> outside{walk.code + " is null"};
    TSQLParams outsideValues;
    for (size_t k = 0; k < named.size(); ++k) {
      if (k > 0) outsideValues.push_back(named[k - 1]);
      outsideValues.push_back(named[k]);
      outside.push_back((k > 0 ? walk.code + " > ? and " : std::string()) + walk.code + " < ?");
    }
    if (!named.empty()) outsideValues.push_back(named.back());
    outside.push_back(named.empty() ? "1" : walk.code + " > ?");  // no code named: every one is outside
    if (!unnamed.empty()) outside.push_back(walk.code + " in (" + ListMarks(unnamed, outsideValues) + ")");
    std::string probe, any;
    for (const std::string& range : outside) {
      probe += (probe.empty() ? "SELECT " : " OR ") + std::string("EXISTS (SELECT 1 FROM ") + ofKind +
               " and (" + range + "))";
      any += (any.empty() ? "" : " or ") + range;
    }
    int64_t found = 0;
    if (!ReadListNumber(db, probe, outsideValues, found)) return false;
    if (found != 0) parts.push_back(byId("(" + any + ") and " + walk.nullIs, outsideValues));
    for (const std::vector<int32_t>& codes : groups) {
      TSQLParams values;
      const std::string marks = ListMarks(codes, values);
      ListMarks(codes, values);
      parts.push_back(
          byId(walk.code + " in (" + marks + ") and " + walk.joined + " in (" + marks + ")", values));
    }
  }
  // The parts stand ascending: descending, the other way round.
  if (descending) std::reverse(parts.begin(), parts.end());
  return ReadParts(db, parts, descending, int32_t(1 + kind.read.size()), !kind.row.empty(), each, between);
}

int32_t TMovementList::Each(const TDBToolkit& db, const std::function<void(const TMovementRow&)>& each,
                            const std::function<void()>& between) {
  const TMovementColumns& columns = QueryOf(kind_).read;
  int32_t rows = 0;
  TMovementRow row;
  // Every member the kind reads is written anew: the row keeps its room.
  const auto read = [&](const std::vector<std::string>& values) {
    row.id = ListNumber(values.front());
    ReadRowValues(row, columns, values);
    switch (kind_) {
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
  if (!Rows(db, read, between)) return -1;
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
