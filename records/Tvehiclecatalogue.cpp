// The catalogue lookups of TVehicle: the code tables of propulsion kinds and
// vehicle groups, and the enciphered names of the vehicle catalogue.
#include "Strings.h"
#include "Tvehicle.h"
#include "Vumocryptofunctions.h"

namespace {

using TIDTextMap = std::map<int32_t, std::string>;

// ID -> column of every row; names deciphered when decipher is set.
TIDTextMap SelectMap(const std::string& sql, const TSQLParams& params, const std::string& column,
                     bool decipher, bool* failed) {
  TIDTextMap result;
  TDBRowList rows;
  const int32_t found = TDBToolkit().Query(sql, rows, params);
  // A failed query (negative count) and one without rows both return an empty map; the flag alone
  // tells them apart, and it may be null when the caller does not care.
  if (found < 0 && failed) *failed = true;
  if (found <= 0) return result;
  // Fetched once for all rows and only after a row was found, so plain code tables and empty
  // results never ask for the catalogue key.
  const std::string key = decipher ? GetCatalogLookupKey() : std::string();
  for (auto& row : rows) {
    const std::string& text = row[column];
    // Should an ID occur twice, emplace keeps the first row's text.
    result.emplace(StrToInt(row["ID"]), decipher ? DecryptCatalogText(text, key) : text);
  }
  return result;
}

}  // namespace

TIDTextMap TVehicle::GetPropulsionList(bool* failed) {
  return SelectMap("SELECT ID, Name FROM Propulsion", {}, "Name", false, failed);
}

TIDTextMap TVehicle::GetVehicleGroupList(bool* failed) {
  return SelectMap("SELECT ID, Name FROM VehicleGroups", {}, "Name", false, failed);
}

TIDTextMap TVehicle::LookupManufacturer(const std::string& kba2, bool* failed) const {
  // A given KBA2 wins and may match several manufacturers; only without one does the stored
  // manufacturer ID decide.
  if (!kba2.empty())
    return SelectMap("SELECT ID, Manufacturer FROM VehicleManufacturer WHERE KBA2 = ?", {kba2},
                     "Manufacturer", true, failed);
  return SelectMap("SELECT ID, Manufacturer FROM VehicleManufacturer WHERE ID = ?",
                   {ExtInfo.VehicleManufacturerID}, "Manufacturer", true, failed);
}

std::string TVehicle::LookupMode(const std::string& kba1, bool* failed) const {
  // Text shorter than four characters is searched whole: "0603ABC" becomes "0603", while the
  // default ExtInfo.KBA1 "0" stays "0".
  const std::string search = (kba1.empty() ? ExtInfo.KBA1 : kba1).substr(0, 4);
  TDBRowList rows;
  const int32_t found = TDBToolkit().Query("SELECT Mode FROM VehicleMode WHERE KBA1 = ?", rows, {search});
  if (found < 0 && failed) *failed = true;
  if (found <= 0) return std::string();
  return DecryptCatalogText(rows.front()["Mode"], GetCatalogLookupKey());
}

TIDTextMap TVehicle::LookupType(const std::string& kba2, const std::string& kba3, bool* failed) const {
  // One key alone is ignored: KBA2 "0603" with an empty KBA3 searches by the stored type ID.
  if (!kba2.empty() && !kba3.empty())
    return SelectMap("SELECT ID, Type FROM VehicleType WHERE KBA2 = ? AND KBA3 = ?", {kba2, kba3}, "Type",
                     true, failed);
  return SelectMap("SELECT ID, Type FROM VehicleType WHERE ID = ?", {ExtInfo.VehicleTypeID}, "Type", true,
                   failed);
}
