#pragma once
// A stored vehicle for tests: its Vehicle row, its VINs and, when a gas mode
// is given, its VehicleExtInfo row, written straight into the tables.
#include "Tdbtoolkit_old.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

struct TVehicleSeed {
  std::string plate = "HH-AB 1";
  int group = 2;
  int vins = 1;  // the first is "VIN<vehicle ID>A", then B, C …
  std::string firstRegistration = "2015-03-01";
  std::string kba2 = "0603";
  std::string kba3 = "123";
  std::string gasMode = "";  // a VehicleExtInfo row when set
  std::string kba1 = "";
  std::string vin = "";  // the first VIN's text instead of "VIN<vehicle ID>A"
};

// The vehicle's ID.
inline int32_t AddVehicle(const TVehicleSeed& s) {
  TDBToolkit db;
  int32_t id = 0;
  EXPECT_TRUE(db.InsertGetId("Vehicle",
                             {{"LicensePlate", s.plate},
                              {"KBA2", s.kba2},
                              {"KBA3", s.kba3},
                              {"VehicleGroupID", std::to_string(s.group)},
                              {"InitialRegistration", s.firstRegistration}},
                             id));
  for (int k = 0; k < s.vins; ++k)
    EXPECT_TRUE(db.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)",
                        {id, k == 0 && !s.vin.empty() ? s.vin : "VIN" + std::to_string(id) + char('A' + k)}));
  if (!s.gasMode.empty()) {
    EXPECT_TRUE(
        db.Exec("INSERT INTO VehicleExtInfo (VehicleID, KBA1, GASMode, VehicleManufacturerID, VehicleTypeID) "
                "VALUES (?, ?, ?, 0, 0)",
                {id, s.kba1, s.gasMode}));
  }
  return id;
}
