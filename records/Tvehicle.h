#pragma once
// The customer vehicle: one row of Vehicle, its ordered rows of VINs and at
// most one row of VehicleExtInfo.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Tdbobject.h"

// One VIN of a vehicle with its input type.
struct TVIN {
  std::string vin;
  int32_t type = 0;  // 0 "Nicht bekannt", 1 "Handeingabe", 2 "OBD"

  bool operator==(const TVIN& other) const = default;
};

// The input type's display text; empty for an unknown type.
std::string VINTypeText(int32_t type);

// The VINs of one vehicle in stored order; entry 0 is the vehicle's first VIN.
class VINList {
 public:
  // Index 0 of an empty list gives an empty entry of the list's own; any other
  // index at or beyond the count throws ERangeError.
  const TVIN& At(size_t index) const;
  TVIN& At(size_t index);
  void Add(TVIN entry);
  // Removes the entry at the index; ERangeError when there is none.
  void Erase(size_t index);
  size_t Count() const { return entries.size(); }
  bool IsEmpty() const { return entries.empty(); }

  std::vector<TVIN>::const_iterator begin() const { return entries.begin(); }
  std::vector<TVIN>::const_iterator end() const { return entries.end(); }

  // Same count and, index by index, the same VIN text and input type.
  bool operator==(const VINList& other) const { return entries == other.entries; }

 private:
  std::vector<TVIN> entries;
  mutable TVIN empty;
};

// Extended information, used by the GAP/GSP inspections. KBA1 "0" means the
// vehicle has none.
struct VehicleExtInfo {
  int32_t VehicleID = 0;
  std::string KBA1 = "0";
  int32_t GASMode = 0;  // 1 LPG, 0 CNG
  int32_t VehicleManufacturerID = 0;
  int32_t VehicleTypeID = 0;
};

class TVehicle : public TVUMODBObject {
 public:
  TVehicle();
  // Copies carry everything, the extended information included.
  TVehicle(const TVehicle& other) = default;
  TVehicle& operator=(const TVehicle& other) = default;
  ~TVehicle() = default;

  void ToFields() override;

  // Reads the row ID, its VINs and its extended information (a vehicle may
  // lack that); unless loaded, nothing changed. Integer columns are strict,
  // but a NULL group reads as none (0), as a new vehicle has.
  TLoadResult Load();
  // Store the row, then its VINs and extended information. Where no
  // transaction is open, all of it runs in one: a failure leaves what was
  // stored before (and ID 0 after a failed insert).
  bool InsertRecord();
  bool UpdateRecord();

  // The VINs of a vehicle in stored order; false (list untouched) when the
  // query fails.
  static bool LoadVINs(int32_t vehicleId, const TDBToolkit& toolkit, VINList& list);
  // As above, for lists that show a failed read as no VIN.
  static VINList LoadVINs(int32_t vehicleId, const TDBToolkit& toolkit);
  // Replaces the VINs rows of ID by the list.
  bool SaveVINs();
  // Replaces the VehicleExtInfo row of ID, unless KBA1 is "0".
  bool SaveExtInfo();

  // ID of a stored vehicle with the same plate, a VIN equal to the first one
  // of this vehicle, keys, group and emission code (the lowest such ID); 0
  // when there is none or the query fails. An empty emission code matches
  // any stored one.
  int32_t FindDuplicate() const;
  // As above, telling a failed query from none; id is set when found.
  TLoadResult FindDuplicate(int32_t& id) const;
  // Its statement; the values bound: plate, VIN, KBA2, KBA3, group, then the
  // emission code twice.
  static const char* const DuplicateSearchSql;

  // A registration text that names no date: empty (NULL reads so) or the
  // zero date 1899-12-30. Vehicle searches drop such a criterion.
  static bool IsNoRegistrationText(const std::string& text);
  // Whether the first registration is a date: one later than 1920-01-01
  // (none, the zero date and older ones stand for a record without it).
  bool HasFirstRegistration() const;

  // Catalogue lookups (Tvehiclecatalogue.cpp). Names come deciphered with the
  // catalogue key; without one they are empty (and the user is told once). A
  // failed query gives an empty result and sets *failed when given (it is
  // never cleared). An empty key argument looks up by the extended
  // information instead.
  static std::map<int32_t, std::string> GetPropulsionList(bool* failed = nullptr);
  static std::map<int32_t, std::string> GetVehicleGroupList(bool* failed = nullptr);
  std::map<int32_t, std::string> LookupManufacturer(const std::string& kba2, bool* failed = nullptr) const;
  // Searches the first four characters of kba1 (or of ExtInfo.KBA1).
  std::string LookupMode(const std::string& kba1, bool* failed = nullptr) const;
  // Either key empty: by ExtInfo.VehicleTypeID.
  std::map<int32_t, std::string> LookupType(const std::string& kba2, const std::string& kba3,
                                            bool* failed = nullptr) const;

  std::string LicensePlate;
  VINList VINs;
  std::string KBA2;
  std::string KBA3;
  TDateTime InitialRegistration = 0;
  int32_t VehicleGroupID = 0;
  VehicleExtInfo ExtInfo;
  std::string EmissionCode;
  bool HasNoEmissionCode = true;
  bool HasNoRegistration = true;

 private:
  bool Store(bool insert);
  // The row as the record base reads it; groupNull: its group is NULL.
  TLoadResult ReadRow(bool& groupNull);

  // The group was NULL when the row was read: a save that leaves the group
  // none writes no group, so the NULL stays until one is chosen.
  bool groupNull_ = false;
};
