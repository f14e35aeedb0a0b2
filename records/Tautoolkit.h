#pragma once
// Keeps an AU together with what belongs to it: vehicle, inspector, measured
// values and badge bookings. Also judges an AU's completeness and searches
// vehicles.
#include <cstdint>
#include <string>
#include <vector>

#include "Aubits.h"
#include "Tau.h"
#include "Taubadge.h"
#include "Tdbtoolkit_old.h"
#include "Tinspectionbadge.h"
#include "Tmeasurement.h"
#include "Tperson.h"
#include "Tvehicle.h"

// The AU bundle.
struct TAUInfo {
  TVehicle Vehicle;          // its ID is the AU's VehicleID
  TPerson Person;            // its ID is the AU's InspectorID
  TMeasurement Measurement;  // its ID is the AU's MeasurementID
  TAU AU;
  TInspectionBadge InspectionBadge;  // issue booking of kind 1, until 2009 for cars
  TAUBadge AUBadge;                  // issue booking of kind 2
};

// A condition on the VIN column vi.vin with its values; empty: no VIN criterion.
struct TVINCondition {
  std::string sql;
  TSQLParams params;
};

// An AU entered by hand, as the entry dialog hands it over once everything
// is asked: what to do with its vehicle and its glue seal.
struct TAUEntry {
  enum EVehicleAction { UseVehicle, InsertVehicle, RegroupVehicle };
  EVehicleAction VehicleAction = UseVehicle;
  int32_t VehicleID = 0;         // UseVehicle, RegroupVehicle: the stored vehicle
  int32_t VehicleGroupID = 0;    // RegroupVehicle: the group it gets
  TVehicle NewVehicle;           // InsertVehicle: stored as it is; gets its ID
  int32_t GlueSealID = 0;        // the free seal picked for the AU; 0: none
  bool GlueSealMissing = false;  // a new AU is stored marked as lacking its seal
  int32_t OldVehicleID = 0;      // edit: the vehicle named before, removed when nothing names it
};

class TAUToolkit : public TDBToolkit {
 public:
  // Result codes of the storing operations.
  static constexpr int32_t rcOk = 0;
  static constexpr int32_t rcBadgeFailed = -1;    // booking (Insert, Update), glue seal (Delete)
  static constexpr int32_t rcVehicleFailed = -2;  // Update: vehicle; Delete: marking the AU
  static constexpr int32_t rcAUFailed = -3;       // the AU row
  static constexpr int32_t rcDuplicate = -5;      // Insert: the AU is stored already

  // The AU auId with its inspector, vehicle, measured values and badge
  // booking; absent when there is no such AU (an old one may lack the rest),
  // failed when any of these reads fails.
  TLoadResult LoadAUInfo(TAUInfo& info, int32_t auId) const;
  // The stored guideline of the AU auId (0 when it is no number).
  TLoadResult LoadGuideline(int32_t auId, int32_t& guideline) const;
  // The storing operations run in one transaction each, nested in the
  // caller's when one is open: a failing step rolls back everything the call
  // wrote, so the database is as it was before.
  // Judges and stores a new AU with its vehicle (a stored equal vehicle is
  // reused) and books its badge issue; after a failure the bundle's IDs are
  // what they were before.
  [[nodiscard]] int32_t InsertAUInfo(TAUInfo& info, bool glueSealCheck) const;
  // The duplicate rule of InsertAUInfo, which applies it while
  // ignoreDuplicatedAUImport is "0": an AU of a stored vehicle (its
  // VehicleID set) that is not unique. Loaded when the AU is stored already,
  // absent when it is not (or its vehicle is new), failed when the test
  // could not be made.
  TLoadResult FindStoredDuplicate(TAUInfo& info) const;
  // Saves an edited AU and books its badge anew.
  [[nodiscard]] int32_t UpdateAU(TAU& au) const;
  // Soft-deletes the AU; its badges go back to stock, its glue seal is freed.
  // -1 when a booking cannot be put back or the seal cannot be released.
  [[nodiscard]] int32_t DeleteAU(int32_t auId) const;
  // What the AU entry's OK stores, in one transaction: the vehicle step, then
  // a new AU (the AU's ID 0) with InsertAUInfo or an edited one with the date
  // of its issued seal moved and UpdateAU, then the picked glue seal issued to
  // it, then for an edit the old vehicle removed when nothing names it. -2
  // the vehicle, -1 a booking or the seal, else the codes of the two calls.
  // After a failure the bundle's IDs are what they were before.
  [[nodiscard]] int32_t StoreAUEntry(TAUInfo& info, TAUEntry& entry) const;

  // The findings of the bundle as a mask of EIncompleteMask bits. May pad
  // the vehicle's KBA2 and KBA3, set the AU's InspectorID and load another
  // person into the bundle; writes nothing. inspectorLookup, when given,
  // becomes failed when looking up the inspector failed (the mask then does
  // not say the AU lacks one), else loaded.
  uint32_t ComputeIncompleteMask(TAUInfo& info, TLoadResult* inspectorLookup = nullptr) const;
  // The German texts of the set bits, joined by ", ".
  static std::string IncompleteMaskText(uint32_t mask);

  // Stored vehicles matching every criterion given (texts not empty, group
  // above 0, gas mode not -1; a registration of 1899-12-30 counts as none),
  // each loaded in full. False when nothing is to be searched (result untouched), the
  // query fails or no vehicle matches.
  // vinPattern is a LIKE pattern with '\' as escape character: the caller
  // adds the wildcards it means and escapes typed text with EscapeLikeText.
  bool FindVehiclesByVINPattern(std::vector<TVehicle>* result, const std::string& licensePlate,
                                const std::string& vinPattern, const std::string& initialRegistration,
                                const std::string& kba2, const std::string& kba3, int32_t vehicleGroup,
                                const std::string& kba1, int32_t gasMode,
                                const std::string& emissionCode) const;
  // Vehicles having any VIN of the list; an empty list sets no VIN criterion.
  bool FindVehiclesByVINList(std::vector<TVehicle>* result, const std::string& licensePlate,
                             const VINList& vins, const std::string& initialRegistration,
                             const std::string& kba2, const std::string& kba3, int32_t vehicleGroup,
                             const std::string& kba1, int32_t gasMode, const std::string& emissionCode) const;
  bool FindVehicles(std::vector<TVehicle>* result, const std::string& licensePlate,
                    const std::string& initialRegistration, const std::string& kba2, const std::string& kba3,
                    int32_t vehicleGroup, const std::string& kba1, int32_t gasMode,
                    const TVINCondition& vinCondition, const std::string& emissionCode) const;

  // AU, particulate badge and GAP/GSP records naming the vehicle, soft-deleted
  // ones included; -1 when a count cannot be taken.
  int32_t CountVehicleRecords(int32_t vehicleId) const;
};
