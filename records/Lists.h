#pragma once
// The lists the windows show, each with its query, filters and the texts its
// codes are shown as: a window hands in its filter values and gets typed
// rows or a failure. The paged lists read a page's IDs first and join the
// rest, VINs included, for those IDs only.
#include "DateTime.h"
#include "PagedListQuery.h"
#include "Tdbtoolkit_old.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// How a row of the AU or the GAP/GSP list is shown: its colour.
enum class TRowStatus { Plain = 0, Deleted = 1, Incomplete = 2, Version4 = 3, Survey = 4 };

// "AU-Erfassen": 250 AUs a page.
struct TAUListFilter {
  int32_t firstYear = 0;  // 0: every year
  int32_t lastYear = 0;
  bool deleted = false;         // deleted records shown too
  bool incomplete = false;      // only incomplete records
  bool version4 = false;        // the records taken over from version 4 shown too
  bool glueSealCounts = false;  // a missing glue seal makes a record incomplete
};

struct TAURow {
  int32_t id = 0;
  std::string date;  // dd.mm.yyyy
  std::string guideline;
  std::string plateAssigned;  // its text
  TRowStatus status = TRowStatus::Plain;
  std::string plateUntil;  // mm/yyyy, "" for none
  std::string inspector;   // surname, a blank, last name
  std::string licensePlate;
  std::string group;  // the vehicle group's name
  std::string groupId;
  int32_t vehicleId = 0;
  std::string vin;  // the first VIN, " +n" for n more
  std::string kba2, kba3;
};

class TAUList : public TPagedList {
 public:
  using TColumns = std::vector<TListGridColumn<TAURow>>;
  // The list of its own columns, or of others (a test's).
  TAUList();
  explicit TAUList(TColumns columns) : columns_(std::move(columns)) {}
  // The grid's columns as the window shows them and the statements sort and
  // search by them; the list's own stand in the byte order of their captions.
  const TColumns& Columns() const { return columns_; }
  // The shown words of "Plakette / Siegel" that stand for stored codes.
  std::vector<TSearchCodeWord> CodeWords() const { return CodeWordsOf(columns_); }
  // The query of a load, for the benchmark's baseline and the tests.
  TPagedListQuery Query(const TAUListFilter& filter, int32_t searchFields) const;
  // False when a query failed (rows empty).
  bool Load(const TDBToolkit& db, const TAUListFilter& filter, int32_t searchFields,
            std::vector<TAURow>& rows);

 private:
  TColumns columns_;
};

// "GAP- / GSP-Erfassen": 250 inspections a page.
struct TGAPListFilter {
  int32_t firstYear = 0;  // 0: every year
  int32_t lastYear = 0;
  bool deleted = false;
};

struct TGAPRow {
  int32_t id = 0;
  std::string date;           // dd.mm.yyyy
  std::string gasMode;        // its text
  std::string plateAssigned;  // its text
  TRowStatus status = TRowStatus::Plain;
  std::string inspector;
  std::string licensePlate;
  int32_t vehicleId = 0;
  std::string vin;  // the first
  std::string kba1, kba2, kba3;
};

class TGAPList : public TPagedList {
 public:
  using TColumns = std::vector<TListGridColumn<TGAPRow>>;
  // The list of its own columns, or of others (a test's).
  TGAPList();
  explicit TGAPList(TColumns columns) : columns_(std::move(columns)) {}
  // As TAUList's.
  const TColumns& Columns() const { return columns_; }
  std::vector<TSearchCodeWord> CodeWords() const { return CodeWordsOf(columns_); }
  TPagedListQuery Query(const TGAPListFilter& filter, int32_t searchFields) const;
  bool Load(const TDBToolkit& db, const TGAPListFilter& filter, int32_t searchFields,
            std::vector<TGAPRow>& rows);

 private:
  TColumns columns_;
};

// "Fahrzeugauswahl": the vehicles with a VIN, 250 a page.
enum class TVehiclePick { Cars, Motorcycles, GasSystems, Among };

// A picked vehicle's row: group for the cars' layout, gasMode (its text)
// and kba1 for the gas systems'.
struct TVehiclePickRow {
  int32_t id = 0;
  std::string initial;  // the first registration, dd.mm.yyyy
  std::string licensePlate;
  std::string group;
  std::string gasMode;
  std::string vin;  // the first and " +n"
  std::string kba1, kba2, kba3;
};

class TVehiclePickList : public TPagedList {
 public:
  using TColumns = std::vector<TListGridColumn<TVehiclePickRow>>;
  // The grid's columns of a kind, in the byte order of their captions: the
  // gas systems' or else the cars'. Column 0, the ID, is hidden.
  static const TColumns& Columns(TVehiclePick kind);
  const TColumns& Columns() const { return Columns(kind_); }
  explicit TVehiclePickList(TVehiclePick kind = TVehiclePick::Cars) : kind_(kind) {}
  // The picker's kind; its columns follow.
  void SetKind(TVehiclePick kind) { kind_ = kind; }
  TVehiclePick Kind() const { return kind_; }
  std::vector<TSearchCodeWord> CodeWords() const { return CodeWordsOf(Columns()); }
  // among: the vehicles of TVehiclePick::Among.
  TPagedListQuery Query(const std::vector<int32_t>& among, int32_t searchFields) const;
  bool Load(const TDBToolkit& db, const std::vector<int32_t>& among, int32_t searchFields,
            std::vector<TVehiclePickRow>& rows);

 private:
  TVehiclePick kind_;
};

// The stock book's movements of one kind, every one of them, sorted by
// a column (no pages).
enum class TMovementKind { All, AU, GAP, Particle, Glue };

// A movement; of the texts only those of its kind's columns are read.
struct TMovementRow {
  int32_t id = 0;
  std::string date;  // dd.mm.yyyy
  std::string type;
  std::string year;  // the badge year; "" for none
  std::string count;
  std::string reason;
  std::string comment;
  std::string licensePlate;
  std::string colour;       // a particulate badge's, as its text
  std::string number;       // a glue seal's, as shown
  std::string badgeNumber;  // a glue seal's number as stored
};

class TMovementList : public TPagedList {
 public:
  TMovementList();
  // The kind's sort columns follow.
  void SetKind(TMovementKind kind) { kind_ = kind; }
  TMovementKind Kind() const { return kind_; }
  TPagedListQuery Query() const;
  // The rows of the list in its order, each as its statement reads them
  // (the ID first, then the kind's columns), to each as they are read;
  // between runs after each statement. Read in slices, it shows each row
  // once although another program writes meanwhile. False when a statement
  // failed.
  bool Rows(const TDBToolkit& db, const std::function<void(const std::vector<std::string>&)>& each,
            const std::function<void()>& between = {}) const;
  // Each movement, its codes as texts, goes to each as it is read (none is
  // kept beyond its slice); between runs after each statement. The number
  // of rows, -1 when a statement failed.
  int32_t Each(const TDBToolkit& db, const std::function<void(const TMovementRow&)>& each,
               const std::function<void()>& between = {});
  // The rows a slice reads; a small number lets a test see many slices.
  void SetSliceRows(int32_t rows) { sliceRows_ = rows; }

 private:
  TMovementKind kind_ = TMovementKind::All;
  int32_t sliceRows_ = 4096;
};

// The issued particulate badges of the badge window.
struct TParticleBadgeRow {
  int32_t id = 0;
  int32_t movementId = 0;  // BIID
  std::string date;        // dd.mm.yyyy
  std::string colour;      // its text
  std::string licensePlate;
  std::string number;  // the glue seal's, as shown
  std::string kba1;    // "Ausland" for 0
};
// False when the query failed (rows empty).
bool LoadParticleBadgeList(const TDBToolkit& db, std::vector<TParticleBadgeRow>& rows);

// "Personal- und Schulungsdaten": the persons not deleted.
struct TPersonRow {
  int32_t id = 0;
  std::string surname, lastname;
};
bool LoadPersonList(const TDBToolkit& db, std::vector<TPersonRow>& rows);

// "Gerätedaten": the dates dd.mm.yyyy, empty when never set.
struct TDeviceRow {
  int32_t id = 0;
  std::string name, manufacturer, internalName;
  std::string lastService, nextService, lastCalibrate, nextCalibrate;
};
bool LoadDeviceList(const TDBToolkit& db, std::vector<TDeviceRow>& rows);
// The test devices to choose from. The number of devices, -1 when the
// query failed.
struct TDeviceChoice {
  int32_t id = 0;
  std::string name, manufacturer;
};
int32_t LoadDeviceChoices(const TDBToolkit& db, std::vector<TDeviceChoice>& rows);

// The internal audits of a kind: AU, or GAP/GSP.
enum class TAuditKind { AU, GAPGSP };
// An audit with its answers in question order: "ja", "nein" or empty.
struct TAuditRow {
  int32_t id = 0;
  std::string date;         // dd.mm.yyyy
  std::string lastChanged;  // dd.mm.yyyy
  std::vector<std::string> answers;
};
// One row per audit that has answers, by ID. False when the query failed
// (rows empty).
bool LoadAuditList(const TDBToolkit& db, TAuditKind kind, std::vector<TAuditRow>& rows);
// Every audit of the kind, the newest first.
struct TAuditDate {
  int32_t id = 0;
  std::string date;  // dd.mm.yyyy
};
bool LoadAuditDates(const TDBToolkit& db, TAuditKind kind, std::vector<TAuditDate>& rows);

// The reminders: what is due on or before limit (a day), an unset date
// never. A row whose ID or permission is no number is none.
enum class TDeviceDuty { Service, Calibration };
// The devices whose next service or calibration is due.
struct TDeviceDue {
  int32_t id = 0;
  std::string name;
  std::string date;  // dd.mm.yyyy
};
bool LoadDevicesDue(const TDBToolkit& db, TDeviceDuty duty, TDateTime limit, std::vector<TDeviceDue>& rows);
// The trainings due of the persons not deleted.
struct TTrainingDue {
  int32_t personId = 0;
  std::string surname, lastname;
  int32_t permission = 0;  // AUPermID
  std::string date;        // dd.mm.yyyy
};
bool LoadTrainingsDue(const TDBToolkit& db, TDateTime limit, std::vector<TTrainingDue>& rows);
