#include "Tvehicle.h"

#include "Exceptions.h"
#include "Strings.h"

namespace {

[[noreturn]] void ThrowIndexError(size_t index) {
  throw ERangeError("Listenindex außerhalb des gültigen Bereichs (" + std::to_string(index) + ")");
}

}  // namespace

std::string VINTypeText(int32_t type) {
  switch (type) {
    case 0:
      return "Nicht bekannt";
    case 1:
      return "Handeingabe";
    case 2:
      return "OBD";
    default:
      return "";
  }
}

const TVIN& VINList::At(size_t index) const {
  if (index == 0 && entries.empty()) {
    empty = TVIN{};  // whatever a caller wrote into it before
    return empty;
  }
  if (index >= entries.size()) ThrowIndexError(index);
  return entries[index];
}

TVIN& VINList::At(size_t index) {
  if (index == 0 && entries.empty()) {
    empty = TVIN{};
    return empty;
  }
  if (index >= entries.size()) ThrowIndexError(index);
  return entries[index];
}

void VINList::Add(TVIN entry) { entries.push_back(std::move(entry)); }

void VINList::Erase(size_t index) {
  if (index >= entries.size()) ThrowIndexError(index);
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

TVehicle::TVehicle() { TableName = "Vehicle"; }

void TVehicle::ToFields() {
  SetField("LicensePlate", LicensePlate);
  SetField("KBA2", KBA2);
  SetField("KBA3", KBA3);
  // No date is empty text here, not the zero date: readers of the column
  // take an unset registration as empty.
  SetField("InitialRegistration",
           static_cast<int64_t>(InitialRegistration) == 0 ? std::string() : DBDateText(InitialRegistration));
  if (!(groupNull_ && VehicleGroupID == 0)) SetIntField("VehicleGroupID", VehicleGroupID);
  SetField("EmissionCode", EmissionCode);
  SetFlagField("HasNoEmissionCode", HasNoEmissionCode);
  SetFlagField("HasNoRegistration", HasNoRegistration);
}

TLoadResult TVehicle::ReadRow(bool& groupNull) {
  AnsiStringHash fields;
  bool null = false;
  const TLoadResult found = TLoadResult::FromCount(DBToolkit.SelectRows(
      "SELECT * FROM " + TableName + " WHERE ID = ? LIMIT 1", {ID}, [&](const TSQLRow& row) {
        for (int32_t column = 0; column < row.Columns(); ++column)
          fields.emplace(row.Names()[size_t(column)], row.Text(column));
        const int32_t group = row.Column("VehicleGroupID");
        null = group >= 0 && row.IsNull(group);
      }));
  if (found) {
    Fields = std::move(fields);
    groupNull = null;
  }
  return found;
}

TLoadResult TVehicle::Load() {
  bool groupNull = false;
  if (const TLoadResult row = ReadRow(groupNull); !row) return row;
  // The VINs and the extended information are read before any member
  // changes: an unread one is no vehicle, a save would replace it.
  VINList vins;
  if (!LoadVINs(ID, DBToolkit, vins)) return TLoadResult::Failed;
  TDBRowList rows;
  const int32_t extRows = DBToolkit.Query("SELECT * FROM VehicleExtInfo WHERE VehicleID = ?", rows, {ID});
  if (extRows < 0) return TLoadResult::Failed;
  VehicleExtInfo info;  // none: nothing of a vehicle loaded before stays
  if (extRows > 0) {
    auto& row = rows.front();
    info.VehicleID = StrToInt(row["VehicleID"]);
    info.KBA1 = row["KBA1"];
    info.GASMode = StrToInt(row["GASMode"]);
    info.VehicleManufacturerID = StrToInt(row["VehicleManufacturerID"]);
    info.VehicleTypeID = StrToInt(row["VehicleTypeID"]);
  }

  LicensePlate = FieldText("LicensePlate");
  KBA2 = FieldText("KBA2");
  KBA3 = FieldText("KBA3");
  HasNoEmissionCode = FieldFlag("HasNoEmissionCode");
  EmissionCode = FieldText("EmissionCode");
  HasNoRegistration = FieldFlag("HasNoRegistration");
  InitialRegistration = FieldDate("InitialRegistration");
  VehicleGroupID = groupNull ? 0 : FieldInt("VehicleGroupID");
  groupNull_ = groupNull;
  VINs = std::move(vins);
  ExtInfo = info;
  return TLoadResult::Loaded;
}

bool TVehicle::LoadVINs(int32_t vehicleId, const TDBToolkit& toolkit, VINList& list) {
  TDBRowList rows;
  if (toolkit.Query("SELECT vin, type FROM VINs WHERE id_vehicle = ? ORDER BY id", rows, {vehicleId}) < 0)
    return false;
  list = VINList();
  for (auto& row : rows) list.Add(TVIN{row["vin"], StrToInt(row["type"])});
  return true;
}

VINList TVehicle::LoadVINs(int32_t vehicleId, const TDBToolkit& toolkit) {
  VINList list;
  LoadVINs(vehicleId, toolkit, list);
  return list;
}

bool TVehicle::InsertRecord() { return Store(true); }

bool TVehicle::UpdateRecord() { return Store(false); }

bool TVehicle::Store(bool insert) {
  // Vehicle row, VINs and extended information stand or fall together, so a
  // failed VIN write never leaves the vehicle without its old VINs.
  TDBTransaction transaction;
  ClearFields();
  ToFields();
  if (!(insert ? Insert() : Update())) return false;
  // A group written is what the row holds from now on.
  groupNull_ = groupNull_ && VehicleGroupID == 0;
  const bool vinsSaved = SaveVINs();
  const bool ok = SaveExtInfo() && vinsSaved;
  if (!transaction.Started()) return ok;  // the caller's transaction decides
  if (ok && transaction.Commit()) return true;
  transaction.Rollback();
  if (insert) ID = 0;
  return false;
}

bool TVehicle::SaveVINs() {
  TDBTransaction transaction;
  if (!DBToolkit.Exec("DELETE FROM VINs WHERE id_vehicle = ?;", {ID})) return false;
  bool ok = true;
  for (const TVIN& entry : VINs)
    ok = DBToolkit.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, ?)",
                        {ID, entry.vin, entry.type}) &&
         ok;
  if (!transaction.Started()) return ok;
  return ok && transaction.Commit();
}

bool TVehicle::SaveExtInfo() {
  if (ExtInfo.KBA1 == "0") return true;
  ExtInfo.VehicleID = ID;
  TDBTransaction transaction;
  if (!DBToolkit.Exec("DELETE FROM VehicleExtInfo WHERE VehicleID = ?", {ID})) return false;
  const bool ok = DBToolkit.Exec(
      "INSERT INTO VehicleExtInfo (VehicleID, KBA1, GASMode, VehicleManufacturerID, "
      "VehicleTypeID) VALUES (?, ?, ?, ?, ?)",
      {ExtInfo.VehicleID, ExtInfo.KBA1, ExtInfo.GASMode, ExtInfo.VehicleManufacturerID,
       ExtInfo.VehicleTypeID});
  if (!transaction.Started()) return ok;
  return ok && transaction.Commit();
}

bool TVehicle::IsNoRegistrationText(const std::string& text) { return text.empty() || text == DBDateText(0); }

bool TVehicle::HasFirstRegistration() const {
  static const TDateTime k19200101 = EncodeDate(1920, 1, 1);
  return static_cast<int64_t>(InitialRegistration) > static_cast<int64_t>(k19200101);
}

// A result file without the emission code still names the stored car. The
// plate and the VIN are looked up by their indexes, whatever the database
// knows of its tables: the keys and the group, which a ninth of all vehicles
// may share, are only compared (the unary plus keeps their indexes out), and
// the lowest ID is sorted from the matches, never walked for.
const char* const TVehicle::DuplicateSearchSql =
    "SELECT ID FROM viewVehicleVin WHERE LicensePlate = ? AND VIN = ? AND +KBA2 = ? "
    "AND +KBA3 = ? AND +VehicleGroupID = ? AND (? = '' OR EmissionCode = ?) ORDER BY +ID LIMIT 1";

int32_t TVehicle::FindDuplicate() const {
  int32_t id = 0;
  return FindDuplicate(id) ? id : 0;
}

TLoadResult TVehicle::FindDuplicate(int32_t& id) const {
  TDBRowList rows;
  TLoadResult found = TLoadResult::FromCount(DBToolkit.Query(
      DuplicateSearchSql, rows,
      {LicensePlate, VINs.At(0).vin, KBA2, KBA3, VehicleGroupID, EmissionCode, EmissionCode}));
  if (found) id = StrToInt(rows.front()["ID"]);
  return found;
}
