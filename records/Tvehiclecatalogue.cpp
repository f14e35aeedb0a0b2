// The catalogue lookups of TVehicle: the code tables of propulsion kinds and
// vehicle groups, and the enciphered names of the vehicle catalogue.
#include "Strings.h"
#include "Tvehicle.h"
#include "Vumocryptofunctions.h"

namespace {

using TIDTextMap = std::map<int32_t, std::string>;

// ID -> column of every row; names deciphered when decipher is set.
TIDTextMap SelectMap(const std::string& sql, const TSQLParams& params, const std::string& column,
                     bool decipher) {
  TIDTextMap result;
  TDBRowList rows;
  if (!TDBToolkit().Select(sql, rows, params)) return result;
  const std::string key = decipher ? GetCatalogLookupKey() : std::string();
  for (auto& row : rows) {
    const std::string& text = row[column];
    result.emplace(StrToInt(row["ID"]), decipher ? DecryptCatalogText(text, key) : text);
  }
  return result;
}

}  // namespace

TIDTextMap TVehicle::GetPropulsionList() {
  return SelectMap("SELECT ID, Name FROM Propulsion", {}, "Name", false);
}

TIDTextMap TVehicle::GetVehicleGroupList() {
  return SelectMap("SELECT ID, Name FROM VehicleGroups", {}, "Name", false);
}

TIDTextMap TVehicle::LookupManufacturer(const std::string& kba2) const {
  if (!kba2.empty())
    return SelectMap("SELECT ID, Manufacturer FROM VehicleManufacturer WHERE KBA2 = ?", {kba2},
                     "Manufacturer", true);
  return SelectMap("SELECT ID, Manufacturer FROM VehicleManufacturer WHERE ID = ?",
                   {ExtInfo.VehicleManufacturerID}, "Manufacturer", true);
}

std::string TVehicle::LookupMode(const std::string& kba1) const {
  const std::string search = (kba1.empty() ? ExtInfo.KBA1 : kba1).substr(0, 4);
  TDBRowList rows;
  if (!TDBToolkit().Select("SELECT Mode FROM VehicleMode WHERE KBA1 = ?", rows, {search}))
    return std::string();
  return DecryptCatalogText(rows.front()["Mode"], GetCatalogLookupKey());
}

TIDTextMap TVehicle::LookupType(const std::string& kba2, const std::string& kba3) const {
  if (!kba2.empty() && !kba3.empty())
    return SelectMap("SELECT ID, Type FROM VehicleType WHERE KBA2 = ? AND KBA3 = ?", {kba2, kba3}, "Type",
                     true);
  return SelectMap("SELECT ID, Type FROM VehicleType WHERE ID = ?", {ExtInfo.VehicleTypeID}, "Type", true);
}
