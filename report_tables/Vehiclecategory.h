#pragma once
// What the vehicle categories of the AU statistics are made of: a family
// gives the column prefix and the defect columns with their result bits, a
// rule gives the category test by vehicle group, OBD state, emission key and
// first registration. Each category is one family and one rule.
#include <cstdint>
#include <span>
#include <vector>

#include "Reporttable.h"
#include "Vehiclefilterproxys.h"
#include "Vehiclereportproxy.h"

struct DefectFamily {
  const char* prefix;
  std::span<const DefectField> fields;  // in column order, "Keine" first
  // Readiness ("Pruefbereitschaft") counts after the other fields; when it
  // is the only field counted, the vehicle counts under "Keine" as well.
  bool readinessRule;
};

template <const DefectFamily& Family>
class VehicleProxyFamily : public AbstractVehicleReportProxy {
 public:
  explicit VehicleProxyFamily(AbstractReportTable* table) : AbstractVehicleReportProxy(table) {
    columns.reserve(Family.fields.size());
    for (const DefectField& f : Family.fields) columns.push_back(QVStringA(Family.prefix) + f.field);
  }
  bool CountDefects(const QVSharedPtr<Vehicle>& vehicle) override {
    return CountFamilyDefects(vehicle, Family.fields, columns, Family.readinessRule);
  }
  QVStringA GetPrefix() const override { return Family.prefix; }
  void DefineDefectColumns() override {
    for (const DefectField& f : Family.fields) AddColumn(f.field);
  }

 private:
  std::vector<QVStringA> columns;  // the prefix and each field
};

// The six emission key lists as bits of a set.
enum ESNListBits : unsigned {
  InPKWEu4 = 1u << 0,
  InLKWEu4 = 1u << 1,
  InPKWEu5 = 1u << 2,
  InLKWEu5 = 1u << 3,
  InPKWEu6 = 1u << 4,
  InLKWEu6 = 1u << 5,
};

// The lists that hold the key.
unsigned ESNListsHolding(const QVStringA& key);

// First registrations from `from` on and below `below`.
struct RegistrationWindow {
  std::int64_t from;
  std::int64_t below;
};
constexpr std::int64_t NoLowerLimit = INT64_MIN;
constexpr std::int64_t NoUpperLimit = INT64_MAX;

enum class OBDTest { None, Working, Defect };  // Vehicle::IsDefectOBD: not asked, false, true
enum class KeyOutcome { Take, Refuse, ByDate };

// The category test: the group, then the OBD state, then the key: a key in
// one of the own lists takes the vehicle, a key in another list refuses it,
// an empty key and a key in no list have outcomes of their own.
struct CategoryRule {
  std::int32_t group;
  OBDTest obd;
  bool byKey;  // false: group and OBD state alone decide
  unsigned ownLists;
  KeyOutcome emptyKey;
  KeyOutcome unlistedKey;
  RegistrationWindow window;

  bool Accepts(const Vehicle& vehicle) const;
};

template <class Family, const CategoryRule& Rule>
class VehicleCategoryProxy : public Family {
 public:
  // The only vehicle group the category can take.
  static constexpr std::int32_t Group = Rule.group;
  using Family::Family;
  bool Accepts(const QVSharedPtr<Vehicle>& vehicle) const override {
    return vehicle.Get() && Rule.Accepts(*vehicle);
  }
};

// Group and OBD state alone.
constexpr CategoryRule GroupRule(std::int32_t group, OBDTest obd = OBDTest::None) {
  return {group, obd, false, 0, KeyOutcome::Refuse, KeyOutcome::Refuse, {0, 0}};
}
// Only a key of the own list.
constexpr CategoryRule OwnListOnly(std::int32_t group, OBDTest obd, unsigned own) {
  return {group, obd, true, own, KeyOutcome::Refuse, KeyOutcome::Refuse, {0, 0}};
}
// Every key that no other list holds.
constexpr CategoryRule AllButOtherLists(std::int32_t group, OBDTest obd, unsigned own) {
  return {group, obd, true, own, KeyOutcome::Take, KeyOutcome::Take, {0, 0}};
}
// A key of the own list; an empty key and one in no list by first registration.
constexpr CategoryRule OwnListThenDate(std::int32_t group, OBDTest obd, unsigned own, std::int64_t from,
                                       std::int64_t below) {
  return {group, obd, true, own, KeyOutcome::ByDate, KeyOutcome::ByDate, {from, below}};
}
