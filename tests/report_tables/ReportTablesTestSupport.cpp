/*
 * Helpers for the report table tests: they build a vehicle from named fields, list a table's
 * column names as plain strings and run an SQL fixture.
 */
#include "ReportTablesTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Tdbtoolkit_old.h"

QVSharedPtr<Vehicle> MakeVehicle(const TestVehicle& fields) {
  // The arguments go by position, so their order must follow the constructor of Vehicle.
  return QVSharedPtr<Vehicle>(new Vehicle(fields.plate, fields.vin, fields.registration, fields.esn,
                                          fields.group, fields.month, fields.defects, fields.passed,
                                          fields.ersatzverfahren, fields.plateAssigned));
}

std::vector<std::string> Columns(const AbstractReportTable& table) {
  std::vector<std::string> names;
  for (const auto& name : table.GetContents().columns) names.push_back(name.StdStr());
  return names;
}

void LoadDatabaseFixture(const std::string& name) {
  const std::string path = std::string(VUMO_FIXTURES_DIR) + "/database/" + name;
  std::ifstream in(path, std::ios::binary);
  // Throws, so that a test stops at the missing file and not later at absent rows.
  if (!in) throw std::runtime_error("fixture missing: " + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (!TDBToolkit().Exec(text.str())) throw std::runtime_error("fixture does not load: " + path);
}
