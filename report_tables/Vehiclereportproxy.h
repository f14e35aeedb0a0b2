#pragma once
// A report proxy is one vehicle category of the AU statistics: it takes or
// refuses a vehicle and counts a taken one into its table, under column names
// made of its prefix and a field name.
#include <array>
#include <cstdint>
#include <span>

#include "Qvptr.h"
#include "Qvstring.h"

class AbstractReportTable;
class Vehicle;

// One defect column of a category family: the field after the prefix and the
// AU result bit that counts into it; mask 0 is "Keine", no defect at all.
struct DefectField {
  const char* field;
  std::uint32_t mask;
};

using qvt::QVSharedPtr;
using qvt::QVStringA;

class AbstractVehicleReportProxy {
 public:
  // The table is the caller's and outlives the proxy; without one the proxy
  // takes nothing.
  explicit AbstractVehicleReportProxy(AbstractReportTable* table) : table(table) {}
  AbstractVehicleReportProxy(const AbstractVehicleReportProxy&) = delete;
  AbstractVehicleReportProxy& operator=(const AbstractVehicleReportProxy&) = delete;
  virtual ~AbstractVehicleReportProxy() = default;

  // True when the vehicle belongs here; it is then counted with its defects
  // and its result.
  virtual bool ProcessVehicle(const QVSharedPtr<Vehicle>& vehicle);
  // The defect columns, then the result columns.
  virtual void DefineColumns();
  // Counts prefix + field when the vehicle has the defects of the mask (mask
  // 0: no defect at all).
  virtual bool CountDefect(const QVSharedPtr<Vehicle>& vehicle, std::uint32_t mask, const QVStringA& field);
  virtual bool CountResult(const QVSharedPtr<Vehicle>& vehicle);
  virtual bool HasResultColumns() const { return true; }
  virtual void AddColumn(const QVStringA& field);

  virtual bool CountDefects(const QVSharedPtr<Vehicle>& vehicle) = 0;
  virtual bool Accepts(const QVSharedPtr<Vehicle>& vehicle) const = 0;
  virtual QVStringA GetPrefix() const = 0;
  virtual void DefineDefectColumns() = 0;

 protected:
  // A category family's CountDefects: "Keine" alone for a vehicle without
  // defects; otherwise every field whose bit is set. With the readiness rule
  // "Pruefbereitschaft" counts after the others, and counted alone it counts
  // "Keine" as well. Always true: the vehicle is taken with its result.
  // columns: the prefix and each field, made once for the proxy, so a
  // count does not make its column's name again.
  bool CountFamilyDefects(const QVSharedPtr<Vehicle>& vehicle, std::span<const DefectField> fields,
                          std::span<const QVStringA> columns, bool readinessRule);

  AbstractReportTable* table;

 private:
  // CountDefect for a column named in full.
  bool CountDefectColumn(const QVSharedPtr<Vehicle>& vehicle, std::uint32_t mask, const QVStringA& column);

  // The result columns with the prefix, made at the first count.
  std::array<QVStringA, 3> resultColumns;
  bool resultColumnsMade = false;
};

// The totals: takes every vehicle and counts only the result columns, which
// carry no prefix.
class TotalTable : public AbstractVehicleReportProxy {
 public:
  using AbstractVehicleReportProxy::AbstractVehicleReportProxy;
  bool CountDefect(const QVSharedPtr<Vehicle>&, std::uint32_t, const QVStringA&) override { return true; }
  bool CountDefects(const QVSharedPtr<Vehicle>&) override { return true; }
  bool Accepts(const QVSharedPtr<Vehicle>&) const override { return true; }
  QVStringA GetPrefix() const override { return QVStringA::Empty(); }
  void DefineDefectColumns() override {}
};

// Takes no vehicle and defines no column: the empty place of a combined
// statistic made of two categories.
class NoVehicleReportProxy : public AbstractVehicleReportProxy {
 public:
  using AbstractVehicleReportProxy::AbstractVehicleReportProxy;
  bool HasResultColumns() const override { return false; }
  bool CountDefects(const QVSharedPtr<Vehicle>&) override { return false; }
  bool Accepts(const QVSharedPtr<Vehicle>&) const override { return false; }
  QVStringA GetPrefix() const override { return QVStringA::Empty(); }
  void DefineDefectColumns() override {}
};
