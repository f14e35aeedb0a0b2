// What the reminders find due: the devices' services and calibrations and
// the persons' trainings.
#include "Lists.h"

namespace {

// An unset date is stored as the zero date; it is never due.
constexpr const char* kZeroDate = "1899-12-30";

std::string DayText(TDateTime day) { return FormatDateTime("yyyy-mm-dd", day); }

bool Read(const TDBToolkit& db, const std::string& sql, TDateTime limit, TDBRowList& rows) {
  if (db.Query(sql, rows, {DayText(limit), kZeroDate}) >= 0) return true;
  rows.clear();
  return false;
}

}  // namespace

bool LoadDevicesDue(const TDBToolkit& db, TDeviceDuty duty, TDateTime limit, TDBRowList& rows) {
  // The column and its result name come from this fixed pair only.
  const bool service = duty == TDeviceDuty::Service;
  const std::string column = service ? "NextService" : "NextCalibrate";
  const std::string shown = service ? "NextServiceDate" : "NextCalibrationDate";
  return Read(db,
              "SELECT ID, DevName, strftime('%d.%m.%Y', " + column + ") AS " + shown +
                  " FROM Devices WHERE strftime('%Y-%m-%d', " + column + ") <= ? AND strftime('%Y-%m-%d', " +
                  column + ") > ?",
              limit, rows);
}

bool LoadTrainingsDue(const TDBToolkit& db, TDateTime limit, TDBRowList& rows) {
  return Read(db,
              "SELECT persons.ID, persons.Surname, persons.Lastname, checkpermissions.AUPermID, "
              "strftime('%d.%m.%Y', checkpermissions.NextTraining) AS NextTrainingDate "
              "FROM Persons persons LEFT JOIN PersonsRelAUCheckPermissions checkpermissions "
              "ON checkpermissions.PersonID = persons.ID "
              "WHERE persons.Deleted = 0 AND strftime('%Y-%m-%d', checkpermissions.NextTraining) <= ? "
              "AND strftime('%Y-%m-%d', checkpermissions.NextTraining) > ?",
              limit, rows);
}
