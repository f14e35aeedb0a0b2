// What the reminders find due: the devices' services and calibrations and
// the persons' trainings.
#include "Lists.h"

#include "Strings.h"

namespace {

// An unset date is stored as the zero date; it is never due.
constexpr const char* kZeroDate = "1899-12-30";

std::string DayText(TDateTime day) { return FormatDateTime("yyyy-mm-dd", day); }

// Each row's values to add; false when the query failed (rows empty).
template <class Row>
bool Read(const TDBToolkit& db, const std::string& sql, TDateTime limit, std::vector<Row>& rows,
          const std::function<void(const std::vector<std::string>&)>& add) {
  rows.clear();
  if (db.SelectEach(sql, {DayText(limit), kZeroDate}, [&add](const TDBRow& row) { add(row.Values()); }) >= 0)
    return true;
  rows.clear();
  return false;
}

}  // namespace

bool LoadDevicesDue(const TDBToolkit& db, TDeviceDuty duty, TDateTime limit, std::vector<TDeviceDue>& rows) {
  // The column comes from this fixed pair only.
  const std::string column = duty == TDeviceDuty::Service ? "NextService" : "NextCalibrate";
  return Read(db,
              "SELECT ID, DevName, strftime('%d.%m.%Y', " + column +
                  ") FROM Devices WHERE strftime('%Y-%m-%d', " + column + ") <= ? AND strftime('%Y-%m-%d', " +
                  column + ") > ?",
              limit, rows, [&rows](const std::vector<std::string>& v) {
                int32_t id = 0;
                if (TryStrToInt(v[0], id)) rows.push_back({id, v[1], v[2]});
              });
}

bool LoadTrainingsDue(const TDBToolkit& db, TDateTime limit, std::vector<TTrainingDue>& rows) {
  return Read(db,
              "SELECT persons.ID, persons.Surname, persons.Lastname, checkpermissions.AUPermID, "
              "strftime('%d.%m.%Y', checkpermissions.NextTraining) "
              "FROM Persons persons LEFT JOIN PersonsRelAUCheckPermissions checkpermissions "
              "ON checkpermissions.PersonID = persons.ID "
              "WHERE persons.Deleted = 0 AND strftime('%Y-%m-%d', checkpermissions.NextTraining) <= ? "
              "AND strftime('%Y-%m-%d', checkpermissions.NextTraining) > ?",
              limit, rows, [&rows](const std::vector<std::string>& v) {
                int32_t id = 0;
                int32_t permission = 0;
                if (TryStrToInt(v[0], id) && TryStrToInt(v[3], permission))
                  rows.push_back({id, v[1], v[2], permission, v[4]});
              });
}
