#pragma once
// One yearly statistic made of two or three vehicle categories: every member
// counts into the one table under its own prefix, and the statistic takes a
// vehicle when some member takes it. A NoVehicleReportProxy fills the third
// place of a statistic of two categories.
#include <cstdint>
#include <type_traits>

#include "Reporttablebuilders.h"

template <VehicleReportProxyType P1, VehicleReportProxyType P2, VehicleReportProxyType P3>
class AbstractVehicleProxyWholeTable : public AbstractVehicleReportProxy {
 public:
  explicit AbstractVehicleProxyWholeTable(AbstractReportTable* table)
      : AbstractVehicleReportProxy(table),
        first(Member<P1>(table)),
        second(Member<P2>(table)),
        third(Member<P3>(table)) {}
  // The members go third to first, as they are declared.
  ~AbstractVehicleProxyWholeTable() override = default;

  bool HasResultColumns() const override { return false; }
  // Every member is offered the vehicle, whatever the others answered.
  bool CountDefects(const QVSharedPtr<Vehicle>& vehicle) override {
    if (!table) return false;
    const bool byFirst = first->ProcessVehicle(vehicle);
    const bool bySecond = second->ProcessVehicle(vehicle);
    const bool byThird = third->ProcessVehicle(vehicle);
    return byFirst || bySecond || byThird;
  }
  bool Accepts(const QVSharedPtr<Vehicle>&) const override { return true; }
  QVStringA GetPrefix() const override { return QVStringA::Empty(); }
  // The members' columns, member by member.
  void DefineDefectColumns() override {
    first->DefineColumns();
    second->DefineColumns();
    third->DefineColumns();
  }

 private:
  template <class P>
  static P* Member(AbstractReportTable* table) {
    return new P(std::is_same_v<P, NoVehicleReportProxy> ? nullptr : table);
  }

  qvt::QVUniquePtr<P1> first;
  qvt::QVUniquePtr<P2> second;
  qvt::QVUniquePtr<P3> third;
};

// A combined statistic takes the groups its members take.
template <class P1, class P2, class P3>
struct TakesGroup<AbstractVehicleProxyWholeTable<P1, P2, P3>> {
  static constexpr bool Of(std::int32_t group) {
    return TakesGroup<P1>::Of(group) || TakesGroup<P2>::Of(group) || TakesGroup<P3>::Of(group);
  }
};
