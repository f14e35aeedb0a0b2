#pragma once
// What the report-table tests share: vehicles made in memory, and fixture
// databases under tests/fixtures/database/ loaded into a test program folder.
#include <cstdint>
#include <string>
#include <vector>

#include "Reporttable.h"
#include "Vehiclefilterproxys.h"

// A vehicle's fields with the values most tests do not care about.
struct TestVehicle {
  const char* plate = "B-QA 1";
  std::int32_t group = 2;
  std::int32_t registration = 0;
  const char* esn = "";
  std::int32_t month = 1;
  std::uint32_t defects = 0;
  std::int32_t passed = 1;
  bool ersatzverfahren = false;
  const char* vin = "";
  std::int32_t plateAssigned = 0;
};

QVSharedPtr<Vehicle> MakeVehicle(const TestVehicle& fields);

// The table's column names in column order.
std::vector<std::string> Columns(const AbstractReportTable& table);

// Runs tests/fixtures/database/<name> on the open test database; throws
// std::runtime_error when the file is missing or a statement fails.
void LoadDatabaseFixture(const std::string& name);
