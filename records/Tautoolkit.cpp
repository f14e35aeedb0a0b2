#include "Tautoolkit.h"

#include "PagedListQuery.h"
#include "Sqlclass.h"
#include "Strings.h"
#include "Tgluebadge.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"
#include "Vumofunctions.h"

namespace {

enum class EBadgeKind { None, Inspection, AU };

// AU badges replaced inspection badges for cars on 2010-01-01.
bool Before2010(const TAU& au) { return au.AUDate < EncodeDate(2010, 1, 1); }

// The booking that loading and storing an AU read and write.
EBadgeKind StoredBadgeKind(int32_t vehicleGroup, const TAU& au) {
  if (vehicleGroup == 100 || vehicleGroup == 101 || !Before2010(au)) return EBadgeKind::AU;
  if (vehicleGroup >= 1 && vehicleGroup <= 7) return EBadgeKind::Inspection;
  return EBadgeKind::None;
}

// The booking that saving an edited AU writes.
EBadgeKind UpdatedBadgeKind(int32_t vehicleGroup, const TAU& au) {
  return vehicleGroup < 100 && Before2010(au) ? EBadgeKind::Inspection : EBadgeKind::AU;
}

// The pattern, escaped with the backslash, as the search tables' query
// reads a searched text: every escaped character as itself, where an
// escaped wildcard only ends a run, as a wildcard does.
std::string SearchedText(const std::string& pattern) {
  std::string text;
  for (size_t at = 0; at < pattern.size(); ++at)
    if (pattern[at] != '\\')
      text += pattern[at];
    else if (at + 1 < pattern.size())
      text += pattern[++at];
  return text;
}

bool KnownVehicleGroup(int32_t group) { return (group >= 1 && group <= 8) || group == 100 || group == 101; }

// A first registration the record lacks, or one of today (the day the
// record was made rather than the car's), is no fact to go by.
bool FirstRegistrationImplausible(const TVehicle& vehicle) {
  return !vehicle.HasFirstRegistration() ||
         static_cast<int64_t>(vehicle.InitialRegistration) == static_cast<int64_t>(Date());
}

// Pads a key with leading zeros to its width; a missing or too long key is a
// finding.
bool KeyComplete(std::string& key, size_t width) {
  const std::string trimmed = Trim(key);
  if (trimmed.empty() || trimmed.size() > width) return false;
  if (key.size() < width) key = std::string(width - key.size(), '0') + key;
  return true;
}

// The standard issue booking of a badge put on the inspected vehicle.
void SetIssue(TBadgesBase& badge, const TAU& au) {
  badge.Count = -1;
  badge.BadgeDate = au.AUDate;
  if (badge.BadgeReasonID == 0) badge.BadgeReasonID = 7;
}

}  // namespace

TLoadResult TAUToolkit::LoadGuideline(int32_t auId, int32_t& guideline) const {
  TDBRowList rows;
  const TLoadResult found =
      TLoadResult::FromCount(Query("SELECT guideline as gl FROM AUs WHERE id = ?;", rows, {auId}));
  if (found) guideline = StrToIntDef(Trim(rows[0]["gl"]), 0);
  return found;
}

TLoadResult TAUToolkit::LoadAUInfo(TAUInfo& info, int32_t auId) const {
  info.AU.ID = auId;
  if (const TLoadResult au = info.AU.Load(); !au) return au;
  // An old AU may lack its inspector, vehicle or booking; an unread one is
  // a failed load.
  info.Person.ID = info.AU.InspectorID;
  if (info.Person.Load().IsFailed()) return TLoadResult::Failed;
  info.Vehicle.ID = info.AU.VehicleID;
  if (info.Vehicle.Load().IsFailed()) return TLoadResult::Failed;
  info.Measurement.ID = info.AU.MeasurementID;

  const EBadgeKind kind = StoredBadgeKind(info.Vehicle.VehicleGroupID, info.AU);
  if (kind != EBadgeKind::None) {
    TBadgesBase& badge = kind == EBadgeKind::Inspection ? static_cast<TBadgesBase&>(info.InspectionBadge)
                                                        : static_cast<TBadgesBase&>(info.AUBadge);
    TDBRowList rows;
    const int32_t found = Query("SELECT BIID FROM " + badge.GetTableName() + " WHERE AUID = ?", rows, {auId});
    if (found < 0) return TLoadResult::Failed;
    int32_t biid = 0;
    if (found > 0 && TryStrToInt(rows.front()["BIID"], biid)) {
      badge.BIID = biid;
      if (badge.LoadByBIID().IsFailed()) return TLoadResult::Failed;
    }
  }
  if (info.Measurement.ID > 0 && info.Measurement.Load().IsFailed()) return TLoadResult::Failed;
  return TLoadResult::Loaded;
}

TLoadResult TAUToolkit::FindStoredDuplicate(TAUInfo& info) const {
  TAU& au = info.AU;
  if (au.VehicleID == 0) return TLoadResult::Absent;  // a new vehicle has no stored AU
  bool unique = true;
  if (!au.IsUnique(unique)) return TLoadResult::Failed;
  return unique ? TLoadResult::Absent : TLoadResult::Loaded;
}

int32_t TAUToolkit::InsertAUInfo(TAUInfo& info, bool glueSealCheck) const {
  TAU& au = info.AU;
  // Whole or nothing: a failing step rolls back what the earlier ones wrote,
  // and the bundle's IDs are those from before. What the judging and the
  // duplicate test read is inside too, so a read that failed unnoticed
  // fails the commit.
  const int32_t vehicleID = info.Vehicle.ID, auVehicleID = au.VehicleID, auID = au.ID;
  const int32_t inspectorID = au.InspectorID;
  const TPerson person = info.Person;
  const TInspectionBadge inspectionBadge = info.InspectionBadge;
  const TAUBadge auBadge = info.AUBadge;
  TDBTransaction transaction;
  const auto failed = [&](int32_t code) {
    transaction.Rollback();
    info.Vehicle.ID = vehicleID;
    au.VehicleID = auVehicleID;
    au.ID = auID;
    au.InspectorID = inspectorID;
    info.Person = person;
    info.InspectionBadge = inspectionBadge;
    info.AUBadge = auBadge;
    return code;
  };
  if (!transaction.Started()) return failed(rcAUFailed);

  // An inspector that could not be looked up is no AU without one.
  TLoadResult inspector = TLoadResult::Loaded;
  uint32_t mask = ComputeIncompleteMask(info, &inspector);
  if (inspector.IsFailed()) return failed(rcAUFailed);
  if (glueSealCheck && (StrToInt(GetConfigValue("EnableGlueBadge")) & 2)) mask |= imGlueBadgeMissing;
  au.IncompleteMask = mask;

  // The stored vehicle of a bundle without one is searched once, for the
  // duplicate check and for the insert.
  int32_t storedVehicle = 0;
  if (au.VehicleID == 0 && info.Vehicle.FindDuplicate(storedVehicle).IsFailed())
    return failed(rcVehicleFailed);
  if (GetConfigValue("ignoreDuplicatedAUImport") == "0") {
    if (storedVehicle > 0) {
      au.VehicleID = storedVehicle;
      info.Vehicle.ID = storedVehicle;
    }
    const TLoadResult duplicate = FindStoredDuplicate(info);
    if (duplicate.IsFailed()) return failed(rcAUFailed);
    if (duplicate) {
      transaction.Rollback();
      return rcDuplicate;
    }
  }

  if (au.VehicleID == 0) {
    if (storedVehicle > 0)
      info.Vehicle.ID = storedVehicle;
    else if (!info.Vehicle.InsertRecord())
      return failed(rcVehicleFailed);
    au.VehicleID = info.Vehicle.ID;
  }

  if (!au.InsertRecord()) return failed(rcAUFailed);

  if (au.PlateAssigned == 1) {
    const EBadgeKind kind = StoredBadgeKind(info.Vehicle.VehicleGroupID, au);
    bool booked = true;
    if (kind == EBadgeKind::Inspection) {
      TInspectionBadge& badge = info.InspectionBadge;
      badge.BadgeYear = YearOf(au.PlateUntil);
      badge.AUID = au.ID;
      SetIssue(badge, au);
      booked = badge.InsertBadge();
    } else if (kind == EBadgeKind::AU) {
      TAUBadge& badge = info.AUBadge;
      if (!Before2010(au)) badge.BadgeYear = YearOf(au.AUDate);
      badge.AUID = au.ID;
      SetIssue(badge, au);
      booked = badge.InsertBadge();
    }
    if (!booked) return failed(rcBadgeFailed);
  }
  if (!transaction.Commit()) return failed(rcAUFailed);
  return rcOk;
}

int32_t TAUToolkit::UpdateAU(TAU& au) const {
  // Whole or nothing: any failing step leaves the AU and its bookings as
  // they were.
  TDBTransaction transaction;
  if (!transaction.Started()) return rcAUFailed;
  // A booking that cannot be looked up is no booking to leave alone.
  {
    TInspectionBadge old;
    old.AUID = au.ID;
    const TLoadResult found = old.FindByAUID();
    if (found.IsFailed() || (found && !old.Remove())) return rcBadgeFailed;
  }
  {
    TAUBadge old;
    old.AUID = au.ID;
    const TLoadResult found = old.FindByAUID();
    if (found.IsFailed() || (found && !old.Remove())) return rcBadgeFailed;
  }

  if (au.PlateAssigned == 1) {
    TVehicle vehicle;
    vehicle.ID = au.VehicleID;
    if (!vehicle.Load()) return rcVehicleFailed;
    if (UpdatedBadgeKind(vehicle.VehicleGroupID, au) == EBadgeKind::Inspection) {
      TInspectionBadge badge;
      badge.AUID = au.ID;
      const TLoadResult found = badge.FindByAUID();
      if (found.IsFailed()) return rcBadgeFailed;
      if (!found) {
        badge.BadgeYear = YearOf(au.PlateUntil);
        SetIssue(badge, au);
        if (!badge.InsertBadge()) return rcBadgeFailed;
      } else if (badge.BadgeYear != YearOf(au.PlateUntil)) {
        badge.BadgeYear = YearOf(au.PlateUntil);  // a second booking: only the year follows
        if (!badge.UpdateBadge()) return rcBadgeFailed;
      }
    } else {
      TAUBadge badge;
      badge.AUID = au.ID;
      const TLoadResult found = badge.FindByAUID();
      if (found.IsFailed()) return rcBadgeFailed;
      if (!found) {
        badge.BadgeYear = Before2010(au) ? 0 : YearOf(au.AUDate);
        SetIssue(badge, au);
        if (!badge.InsertBadge()) return rcBadgeFailed;
      }
    }
  }

  if (!au.UpdateRecord()) return rcAUFailed;
  return transaction.Commit() ? rcOk : rcAUFailed;
}

int32_t TAUToolkit::DeleteAU(int32_t auId) const {
  // Whole or nothing: the AU stays as it was with every booking when a step
  // fails.
  TDBTransaction transaction;
  if (!transaction.Started()) return rcVehicleFailed;
  // A booking that cannot be looked up would stay issued to a deleted AU.
  {
    TInspectionBadge badge;
    badge.AUID = auId;
    const TLoadResult found = badge.FindByAUID();
    if (found.IsFailed() || (found && !badge.DeleteBadge())) return rcBadgeFailed;
  }
  {
    TAUBadge badge;
    badge.AUID = auId;
    const TLoadResult found = badge.FindByAUID();
    if (found.IsFailed() || (found && !badge.DeleteBadge())) return rcBadgeFailed;
  }
  {
    TGlueBadge seal;
    seal.AUID = auId;
    const TLoadResult found = seal.FindByAUID();
    if (found.IsFailed() || (found && !seal.Release())) return rcBadgeFailed;
  }
  TAU au;
  au.ID = auId;
  if (!au.MarkDeleted()) return rcVehicleFailed;
  return transaction.Commit() ? rcOk : rcVehicleFailed;
}

int32_t TAUToolkit::StoreAUEntry(TAUInfo& info, TAUEntry& entry) const {
  TAU& au = info.AU;
  const bool isNew = au.ID == 0;
  const TAUInfo before = info;
  const int32_t newVehicleID = entry.NewVehicle.ID;
  TDBTransaction transaction;
  const auto failed = [&](int32_t code) {
    transaction.Rollback();
    info = before;
    entry.NewVehicle.ID = newVehicleID;
    return code;
  };
  if (!transaction.Started()) return failed(rcAUFailed);

  int32_t vehicleID = entry.VehicleID;
  if (entry.VehicleAction == TAUEntry::InsertVehicle) {
    if (!entry.NewVehicle.InsertRecord()) return failed(rcVehicleFailed);
    vehicleID = entry.NewVehicle.ID;
  } else if (entry.VehicleAction == TAUEntry::RegroupVehicle) {
    TVehicle vehicle;
    vehicle.ID = entry.VehicleID;
    if (!vehicle.Load()) return failed(rcVehicleFailed);
    vehicle.VehicleGroupID = entry.VehicleGroupID;
    if (!vehicle.UpdateRecord()) return failed(rcVehicleFailed);
  }
  // No AU is ever stored without its vehicle.
  if (vehicleID == 0) return failed(rcVehicleFailed);
  au.VehicleID = vehicleID;
  info.Vehicle = TVehicle();
  info.Vehicle.ID = vehicleID;
  if (!info.Vehicle.Load()) return failed(rcVehicleFailed);

  if (isNew) {
    const int32_t code = InsertAUInfo(info, false);
    if (code != rcOk) return failed(code);
    if (entry.GlueSealMissing) {
      au.IncompleteMask |= imGlueBadgeMissing;
      if (!au.UpdateRecord()) return failed(rcAUFailed);
    }
  } else {
    // An edit keeps the finding on a first registration the vehicle still
    // lacks; the entry's other findings were checked by the dialog.
    if (FirstRegistrationImplausible(info.Vehicle)) au.IncompleteMask |= imInvalidInitialRegistration;
    TGlueBadge issued;
    issued.AUID = au.ID;
    const TLoadResult found = issued.FindByAUID();
    if (found.IsFailed()) return failed(rcBadgeFailed);
    if (found && int(issued.BadgeDate) != int(au.AUDate)) {
      issued.BadgeDate = au.AUDate;
      if (!issued.UpdateBadge()) return failed(rcBadgeFailed);
    }
    const int32_t code = UpdateAU(au);
    if (code != rcOk) return failed(code);
  }

  if (entry.GlueSealID > 0) {
    TGlueBadge seal;
    seal.ID = entry.GlueSealID;
    seal.AUID = au.ID;
    seal.Count = -1;
    seal.BadgeDate = au.AUDate;
    seal.BadgeReasonID = 6;
    if (!seal.InsertBadge()) return failed(rcBadgeFailed);
  }

  const int32_t oldVehicle = entry.OldVehicleID;
  const int32_t oldVehicleRecords = !isNew && oldVehicle != 0 ? CountVehicleRecords(oldVehicle) : 1;
  if (oldVehicleRecords < 0) return failed(rcVehicleFailed);
  if (oldVehicleRecords == 0) {
    // Its extension row and VINs may be missing; only a failing statement counts.
    if (!Exec("DELETE FROM Vehicle WHERE ID = ?", {oldVehicle}) ||
        !Exec("DELETE FROM VehicleExtInfo WHERE VehicleID = ?", {oldVehicle}) ||
        !Exec("DELETE FROM VINs WHERE id_vehicle = ?", {oldVehicle}))
      return failed(rcVehicleFailed);
  }
  if (!transaction.Commit()) return failed(rcAUFailed);
  return rcOk;
}

uint32_t TAUToolkit::ComputeIncompleteMask(TAUInfo& info, TLoadResult* inspectorLookup) const {
  TVehicle& vehicle = info.Vehicle;
  TAU& au = info.AU;
  TPerson& person = info.Person;
  uint32_t mask = 0;

  if (vehicle.VINs.IsEmpty() || Trim(vehicle.VINs.At(0).vin).size() < 7) mask |= imInvalidVIN;
  if (!vehicle.HasNoRegistration && Trim(vehicle.LicensePlate).empty()) mask |= imNoLicensePlate;
  if (!KeyComplete(vehicle.KBA2, 4)) mask |= imIncompleteKBA2;
  if (!KeyComplete(vehicle.KBA3, 3)) mask |= imIncompleteKBA3;
  if (!KnownVehicleGroup(vehicle.VehicleGroupID)) mask |= imUnknownVehicleGroup;
  if (FirstRegistrationImplausible(vehicle)) mask |= imInvalidInitialRegistration;

  if (au.AUResult < 0 || au.AUResult > 2) mask |= imInvalidResult;
  if (au.AUResult == 2 && au.AUResultBitMask == 0) mask |= imRepairWithoutFailure;
  const uint32_t bits = au.AUResultBitMask;
  if ((au.AUResult == 0 || au.AUResult == 2) && (bits == 0 || bits == (rbReadiness | rbOBDFailed)))
    mask |= imInvalidResult;
  if (au.AUResult == 1 && (bits & (rbIdleSpeed | rbRaisedIdleLambda | rbIdleCO | rbFaultMemory |
                                   rbFunctionCheck | rbProbeSignals | rbNoCommunication)))
    mask |= imInvalidResult;

  if (au.PlateAssigned < 0 || au.PlateAssigned > 2) mask |= imInvalidPlateAssigned;

  if (vehicle.VehicleGroupID < 100 && au.Guideline == Guideline4) {
    if (au.PlateAssigned > 0 && au.PlateUntil == 0) mask |= imImplausiblePlateUntil;
    const int yearAU = YearOf(au.AUDate);
    const int yearUntil = YearOf(au.PlateUntil);
    if (yearUntil > yearAU + 3 || yearUntil < yearAU) mask |= imImplausiblePlateUntil;
  }

  if (inspectorLookup) *inspectorLookup = TLoadResult::Loaded;
  if (au.InspectorID < 1) au.InspectorID = person.ID;
  if (au.InspectorID < 1) {
    // The default stands in only for an identity that is not there.
    TLoadResult found = TLoadResult::Absent;
    if (!person.IdentString.empty()) found = person.FindByIdentString();
    if (found.IsAbsent()) found = person.LoadDefault();
    if (found) {
      au.InspectorID = person.ID;
    } else {
      person.ID = 0;
      if (found.IsAbsent()) mask |= imNoInspector;
      if (inspectorLookup) *inspectorLookup = found;
    }
  }
  return mask;
}

std::string TAUToolkit::IncompleteMaskText(uint32_t mask) {
  struct Finding {
    uint32_t bits;
    const char* text;
  };
  static const Finding findings[] = {
      {imNoInspector, "Prüfer konnte nicht ermittelt werden"},
      {imInvalidVIN, "eingetragene VIN ist ungültig"},
      {imNoLicensePlate, "kein KFZ Kennzeichen eingetragen"},
      {imUnknownVehicleGroup, "Fahrzeuggruppe nicht spezifiziert"},
      {imInvalidInitialRegistration, "Erstzulassungsdatum nicht gültig"},
      {imIncompleteKBA2, "KBA2 unvollständig"},
      {imIncompleteKBA3, "KBA3 unvollständig"},
      {imInvalidResult | imRepairWithoutFailure, "AU Ergebnis ungültig"},
      {imInvalidPlateAssigned, "Plakette zugeteilt besitzt ungültigen Wert"},
      {imImplausiblePlateUntil, "Gültigkeitszeitraum der Plakette unplausibel"},
      {imGlueBadgeMissing, "KFZ-Klebesiegel muss zugewiesen werden"},
  };
  std::string text;
  for (const auto& f : findings) {
    if (!(mask & f.bits)) continue;
    if (!text.empty()) text += ", ";
    text += f.text;
  }
  return text;
}

bool TAUToolkit::FindVehiclesByVINPattern(std::vector<TVehicle>* result, const std::string& licensePlate,
                                          const std::string& vinPattern,
                                          const std::string& initialRegistration, const std::string& kba2,
                                          const std::string& kba3, int32_t vehicleGroup,
                                          const std::string& kba1, int32_t gasMode,
                                          const std::string& emissionCode) const {
  TVINCondition condition{"vi.vin LIKE ? ESCAPE '\\'", {vinPattern}};
  // Without a plate, whose index finds the vehicle itself, the VINs holding
  // the pattern's runs are found in the search table first; LIKE judges
  // them. A pattern without a run of three, or no table in place: each VIN
  // read.
  const std::string matched = licensePlate.empty() ? TrigramQuery(SearchedText(vinPattern)) : "";
  if (!matched.empty() && DBConnection && SearchTablesInPlace(*DBConnection))
    condition = {"vi.id IN (" + SearchTableMatches("VINs", "vin") + ") AND " + condition.sql,
                 {matched, vinPattern}};
  return FindVehicles(result, licensePlate, initialRegistration, kba2, kba3, vehicleGroup, kba1, gasMode,
                      condition, emissionCode);
}

bool TAUToolkit::FindVehiclesByVINList(std::vector<TVehicle>* result, const std::string& licensePlate,
                                       const VINList& vins, const std::string& initialRegistration,
                                       const std::string& kba2, const std::string& kba3, int32_t vehicleGroup,
                                       const std::string& kba1, int32_t gasMode,
                                       const std::string& emissionCode) const {
  TVINCondition condition;
  if (!vins.IsEmpty()) {
    std::string placeholders;
    for (const TVIN& entry : vins) {
      if (!placeholders.empty()) placeholders += ",";
      placeholders += "?";
      condition.params.emplace_back(entry.vin);
    }
    condition.sql = "vi.vin IN (" + placeholders + ")";
  }
  return FindVehicles(result, licensePlate, initialRegistration, kba2, kba3, vehicleGroup, kba1, gasMode,
                      condition, emissionCode);
}

bool TAUToolkit::FindVehicles(std::vector<TVehicle>* result, const std::string& licensePlate,
                              const std::string& initialRegistration, const std::string& kba2,
                              const std::string& kba3, int32_t vehicleGroup, const std::string& kba1,
                              int32_t gasMode, const TVINCondition& vinCondition,
                              const std::string& emissionCode) const {
  if (!result) return false;
  const bool withExtInfo = !kba1.empty() || gasMode != -1;
  // A date field showing no date, or a window without a code, must not
  // exclude the stored car: it is found by what is known of it.
  const bool byRegistration = !TVehicle::IsNoRegistrationText(initialRegistration);
  if (licensePlate.empty() && vinCondition.sql.empty() && !byRegistration && kba2.empty() && kba3.empty() &&
      kba1.empty() && vehicleGroup < 1 && gasMode == -1)
    return false;  // the emission code alone starts no search
  result->clear();

  std::string condition;
  TSQLParams params;
  const auto add = [&](const std::string& part) {
    if (!condition.empty()) condition += " AND ";
    condition += part;
  };
  const auto addValue = [&](const std::string& column, TSQLParam value) {
    add(column + " = ?");
    params.push_back(std::move(value));
  };
  if (!licensePlate.empty()) addValue("v.LicensePlate", licensePlate);
  if (byRegistration) addValue("v.InitialRegistration", initialRegistration);
  if (!kba2.empty()) addValue("v.KBA2", kba2);
  if (!kba3.empty()) addValue("v.KBA3", kba3);
  if (vehicleGroup > 0) addValue("v.VehicleGroupID", vehicleGroup);
  if (!kba1.empty()) addValue("e.KBA1", kba1);
  if (gasMode != -1) addValue("e.GASMode", gasMode);
  if (!emissionCode.empty()) addValue("v.EmissionCode", emissionCode);
  if (!vinCondition.sql.empty()) {
    add(vinCondition.sql);
    params.insert(params.end(), vinCondition.params.begin(), vinCondition.params.end());
  }
  if (withExtInfo) add("v.ID = e.VehicleID");

  const std::string join = withExtInfo ? ", VehicleExtInfo e" : "";
  // Searched by a VIN, only vehicles with a VIN can match: the VINs are
  // found through their index first, not every vehicle looked at.
  const std::string vins = vinCondition.sql.empty() ? " LEFT JOIN" : " JOIN";
  TDBRowList rows;
  if (!Select("SELECT v.ID FROM Vehicle v" + join + vins + " VINs vi ON v.ID = vi.id_vehicle WHERE " +
                  condition + " GROUP BY v.ID",
              rows, params))
    return false;

  for (auto& row : rows) {
    TVehicle vehicle;
    vehicle.ID = StrToInt(row["ID"]);
    if (vehicle.Load().IsFailed()) return false;
    result->push_back(vehicle);
  }
  return true;
}

int32_t TAUToolkit::CountVehicleRecords(int32_t vehicleId) const {
  int32_t total = 0;
  for (const char* table : {"AUs", "ParticleBadge", "GAP"}) {
    TDBRowList rows;
    int32_t count = 0;
    if (!Select(std::string("SELECT COUNT(*) Anzahl FROM ") + table + " WHERE VehicleID = ?", rows,
                {vehicleId}) ||
        !TryStrToInt(rows.front()["Anzahl"], count))
      return -1;
    total += count;
  }
  return total;
}
