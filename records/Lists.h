#pragma once
// The lists the windows show, each with its query, filters and the texts its
// codes are shown as: a window hands in its filter values and gets rows or a
// failure. The paged lists read a page's IDs first and join the rest, VINs
// included, for those IDs only.
#include "DateTime.h"
#include "PagedListQuery.h"
#include "Tdbtoolkit_old.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The shown VIN of each row that names a vehicle in vehicleColumn: its first
// VIN, with " +n" for n more where withMore; one query for all rows. False
// when it failed (the rows keep no VIN then).
bool JoinShownVINs(const TDBToolkit& db, TDBRowList& rows, const std::string& vehicleColumn,
                   const std::string& vinColumn, bool withMore);

// "AU-Erfassen": 250 AUs a page.
struct TAUListFilter {
  int32_t firstYear = 0;  // 0: every year
  int32_t lastYear = 0;
  bool deleted = false;         // deleted records shown too
  bool incomplete = false;      // only incomplete records
  bool version4 = false;        // the records taken over from version 4 shown too
  bool glueSealCounts = false;  // a missing glue seal makes a record incomplete
};

class TAUList : public TPagedListQuery {
 public:
  TAUList();
  // The shown words of "Plakette / Siegel" that stand for stored codes.
  static const std::vector<TSearchCodeWord>& CodeWords();
  // Rows: ID, AUDate, gl, PlateAssigned (its text), Deleted (the row's
  // colour code: 0 plain, 1 deleted, 2 incomplete, 3 version 4, 4 survey),
  // PlateUntil, Pruefername, LicensePlate, Name, VehicleGroupID, vin, KBA2,
  // KBA3. False when a query failed.
  bool Load(TDBToolkit& db, const TAUListFilter& filter, int32_t searchFields, TDBRowList& rows);
  // The statements of a load, for the benchmark's baseline and the tests.
  TPageStatements Statements(const TAUListFilter& filter, int32_t searchFields) const;
};

// "GAP- / GSP-Erfassen": 250 inspections a page.
struct TGAPListFilter {
  int32_t firstYear = 0;  // 0: every year
  int32_t lastYear = 0;
  bool deleted = false;
};

class TGAPList : public TPagedListQuery {
 public:
  TGAPList();
  static const std::vector<TSearchCodeWord>& CodeWords();
  // Rows: ID, GAPDate, GASMode and PlateAssigned (their texts), Deleted,
  // Pruefername, LicensePlate, VIN (the first), KBA1, KBA2, KBA3.
  bool Load(TDBToolkit& db, const TGAPListFilter& filter, int32_t searchFields, TDBRowList& rows);
  TPageStatements Statements(const TGAPListFilter& filter, int32_t searchFields) const;
};

// "Fahrzeugauswahl": the vehicles with a VIN, 250 a page.
enum class TVehiclePick { Cars, Motorcycles, GasSystems, Among };

class TVehiclePickList : public TPagedListQuery {
 public:
  explicit TVehiclePickList(TVehiclePick kind = TVehiclePick::Cars);
  // The picker's kind; its columns follow.
  void SetKind(TVehiclePick kind);
  TVehiclePick Kind() const { return kind_; }
  const std::vector<TSearchCodeWord>& CodeWords() const;
  // Rows: V.ID, Initial, V.LicensePlate, V.VIN (the first and " +n"),
  // V.KBA2, V.KBA3, and VehicleGroup, or VExt.GASMode (its text) and
  // VExt.KBA1 for gas systems. among: the vehicles of TVehiclePick::Among.
  bool Load(TDBToolkit& db, const std::vector<int32_t>& among, int32_t searchFields, TDBRowList& rows);
  TPageStatements Statements(const std::vector<int32_t>& among, int32_t searchFields) const;

 private:
  TVehiclePick kind_;
};

// The stock book's movements of one kind, every one of them, sorted by
// a column (TPagedListQuery's sort; no pages).
enum class TMovementKind { All, AU, GAP, Particle, Glue };

class TMovementList : public TPagedListQuery {
 public:
  TMovementList();
  // The kind's sort columns follow.
  void SetKind(TMovementKind kind);
  TMovementKind Kind() const { return kind_; }
  // The kind's statement in the current order.
  std::string Sql() const;
  // Each movement, its codes as texts, goes to each as it is read (none is
  // kept). The number of rows, -1 when the query failed.
  int32_t Each(const TDBToolkit& db, const std::function<void(const TDBRow&)>& each) const;

 private:
  TMovementKind kind_ = TMovementKind::All;
};

// The issued particulate badges of the badge window: ID, BIID, BadgeDate,
// Color (its text), LicensePlate, Number (the seal), KBA1 ("Ausland" for 0).
// False when the query failed (rows empty).
bool LoadParticleBadgeList(const TDBToolkit& db, TDBRowList& rows);
// "Personal- und Schulungsdaten": ID, Surname, Lastname of the persons not
// deleted.
bool LoadPersonList(const TDBToolkit& db, TDBRowList& rows);
// "Gerätedaten": ID, DevName, Manufacturer, InternalName and the four dates
// (empty when never set).
bool LoadDeviceList(const TDBToolkit& db, TDBRowList& rows);
// The test devices to choose from: ID, DevName, Manufacturer. The number of
// devices, -1 when the query failed.
int32_t LoadDeviceChoices(const TDBToolkit& db, TDBRowList& rows);

// The internal audits of a kind: AU, or GAP/GSP.
enum class TAuditKind { AU, GAPGSP };
// The key of an audit row's k-th answer (k from 1): "Answer<k>".
std::string AuditAnswerKey(size_t k);
// The audit list: one row per audit that has answers, by ID, with ID,
// "Revisions Datum", "Letzt Änderung" (dd.mm.yyyy) and its answers in
// question order under AuditAnswerKey(k) as "ja", "nein" or empty. False
// when the query failed (rows empty).
bool LoadAuditList(const TDBToolkit& db, TAuditKind kind, TDBRowList& rows);
// Every audit of the kind, the newest first: ID, RevisionDate (dd.mm.yyyy).
bool LoadAuditDates(const TDBToolkit& db, TAuditKind kind, TDBRowList& rows);

// The reminders: what is due on or before limit (a day), an unset date
// never.
enum class TDeviceDuty { Service, Calibration };
// The devices whose next service or calibration is due: ID, DevName and the
// date (dd.mm.yyyy) as NextServiceDate or NextCalibrationDate.
bool LoadDevicesDue(const TDBToolkit& db, TDeviceDuty duty, TDateTime limit, TDBRowList& rows);
// The trainings due of the persons not deleted: ID (the person's), Surname,
// Lastname, AUPermID and NextTrainingDate (dd.mm.yyyy).
bool LoadTrainingsDue(const TDBToolkit& db, TDateTime limit, TDBRowList& rows);
