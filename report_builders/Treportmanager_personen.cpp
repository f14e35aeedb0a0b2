// "Schulungsplan" and "Personaldaten": one record per inspector, with the
// training dates of each class held.
#include "DateTime.h"
#include "Strings.h"
#include "Treportmanager.h"
#include "Treportqueries.h"
#include "VirtualTable.h"

#include <functional>

namespace {

// Column prefixes of the training classes 0 … 5 (AUPermID).
const char* ClassPrefix(int klass) {
  static const char* const prefixes[] = {"Otto", "DieselBis75t", "DieselUeber28t", "Kraftrad", "GAP", "GSP"};
  return klass >= 0 && klass <= 5 ? prefixes[klass] : nullptr;
}

struct TRoleTexts {
  const char* responsible;
  const char* skilled;
  const char* appointee;
  const char* deputy;
};

std::string RoleText(const AnsiStringHash& row, const TRoleTexts& texts) {
  std::string role = StrToInt(row.at("AUResponsiblePerson")) == 1 ? texts.responsible : texts.skilled;
  const int assigned = StrToInt(row.at("AUAssignedPerson"));
  if (assigned == 1) role += std::string(", ") + texts.appointee;
  if (assigned == 2) role += std::string(", ") + texts.deputy;
  return role;
}

// The query's columns of a person and its classes, ordered by family name,
// person and class; the rows of one inspector follow one another.
const char* const kPersonColumns =
    "SELECT \t\tpersons.Surname, persons.Lastname, persons.AUResponsiblePerson, \t\t"
    "persons.AUAssignedPerson, persons.ID, \t\tpermissions.AUPermID AS AUPermID, \t\t";
const char* const kPersonOrder = " \t\tORDER BY persons.Lastname, persons.ID, permissions.AUPermID";

}  // namespace

// One empty record, then one per inspector: the inspector's fields from its
// first row, the class columns from each of its rows.
static bool AppendInspectors(TDataSet& dataSet, TDBRowList& rows, const TRoleTexts& roles,
                             const std::function<void(AnsiStringHash&)>& fillClass) {
  if (rows.empty()) return false;
  dataSet.Append();
  dataSet.Post();
  int current = -1;
  bool open = false;
  for (AnsiStringHash& row : rows) {
    const int id = StrToInt(row["ID"]);
    if (!open || id != current) {
      if (open) dataSet.Post();
      dataSet.Append();
      open = true;
      current = id;
      dataSet.FieldByName("PrueferID")->SetAsInteger(id);
      dataSet.FieldByName("AUResponsibilities")->SetAsString(RoleText(row, roles));
      dataSet.FieldByName("PrueferName")->SetAsString(row["Lastname"] + ", " + row["Surname"]);
    }
    fillClass(row);
  }
  dataSet.Post();
  return true;
}

// The year runs from the Monday of its ISO week 1 to the Sunday of its last
// ISO week; a date's week counts only inside it.
bool TReportManager::FillSchulungsplan(int year) {
  const TDateTime fourthJanuary = EncodeDate(year, 1, 4), lastWeekDay = EncodeDate(year, 12, 28);
  const TDateTime first = fourthJanuary + 1 - DayOfTheWeek(fourthJanuary);
  const TDateTime last = lastWeekDay + 7 - DayOfTheWeek(lastWeekDay);
  const std::string firstText = FormatDateTime("yyyy-mm-dd", first);
  const std::string lastText = FormatDateTime("yyyy-mm-dd", last);

  const std::string required =
      "(strftime('%Y', permissions.LastTraining)+3)||strftime('-%m-%d', permissions.LastTraining)";
  const std::string sql =
      kPersonColumns +
      FormatSqlPattern(
          "strftime('%%Y-%%m-%%d', permissions.LastTraining) AS LastTrainingDay, \t\t%s AS "
          "RequiredTrainingDay, \t\t"
          "strftime('%%Y-%%m-%%d', permissions.NextTraining) AS NextTrainingDay \t\tFROM %s persons \t\t"
          "LEFT JOIN %s permissions ON permissions.PersonID = persons.ID \t\tWHERE \t\t( \t\t"
          "(strftime('%%Y-%%m-%%d', permissions.LastTraining) >= ? AND \t\t"
          "strftime('%%Y-%%m-%%d', permissions.LastTraining) <= ?) \t\tOR \t\t"
          "(%s >= ? AND %s <= ?) \t\tOR \t\t"
          "(strftime('%%Y-%%m-%%d', permissions.NextTraining) >= ? AND \t\t"
          "strftime('%%Y-%%m-%%d', permissions.NextTraining) <= ?) \t\t) \t\tAND \t\tpersons.Deleted != 1",
          {required.c_str(), "Persons", "PersonsRelAUCheckPermissions", required.c_str(), required.c_str()}) +
      kPersonOrder;
  TDBRowList rows = SelectReportRows(sql, {firstText, lastText, firstText, lastText, firstText, lastText});

  const auto week = [&](const std::string& text) {
    TDateTime date = 0;
    bool valid = TryISODateToDate(text, date);
    // A last training on 29 February is due again on 28 February.
    if (!valid && text.size() == 10 && text.ends_with("-02-29"))
      valid = TryISODateToDate(text.substr(0, 4) + "-02-28", date);
    return valid && date >= first && date <= last ? WeekOfTheYear(date) : 0;
  };
  return AppendInspectors(
      *DataSet, rows, {"Verantwortliche Person", "Fachkraft", "AU Beauftragter", "Stellv. AU Beauftragter"},
      [&](AnsiStringHash& row) {
        const char* prefix = ClassPrefix(StrToInt(row["AUPermID"]));
        if (!prefix) return;  // a class the editor never writes
        const std::string p(prefix);
        DataSet->FieldByName(p + "_G")->SetAsInteger(week(row["NextTrainingDay"]));
        DataSet->FieldByName(p + "_E")->SetAsInteger(week(row["LastTrainingDay"]));
        DataSet->FieldByName(p + "_V")->SetAsInteger(week(row["RequiredTrainingDay"]));
      });
}

namespace {

// A last training on 29 February is due again on 28 February where the
// year has no 29 February, as in the training plan.
std::string DueDay(const std::string& ddmmyyyy) {
  int year = 0;
  if (ddmmyyyy.size() == 10 && ddmmyyyy.starts_with("29.02.") && TryStrToInt(ddmmyyyy.substr(6), year) &&
      !IsLeapYear(year))
    return "28.02." + ddmmyyyy.substr(6);
  return ddmmyyyy;
}

}  // namespace

bool TReportManager::FillPersonaldaten() {
  const std::string sql =
      kPersonColumns +
      FormatSqlPattern(
          "strftime('%%d.%%m.%%Y', permissions.LastTraining) AS LastTrainingDay, \t\t"
          "(strftime('%%d.%%m.', permissions.LastTraining)||(strftime('%%Y', permissions.LastTraining)+3)) "
          "AS RequiredTrainingDay, \t\tstrftime('%%d.%%m.%%Y', permissions.NextTraining) AS NextTrainingDay "
          "\t\t"
          "FROM %s persons \t\tLEFT JOIN %s permissions ON permissions.PersonID = persons.ID \t\t"
          "WHERE \t\tpersons.Deleted != 1",
          {"Persons", "PersonsRelAUCheckPermissions"}) +
      kPersonOrder;
  TDBRowList rows = SelectReportRows(sql);
  return AppendInspectors(*DataSet, rows, {"VP", "Fk", "AUB", "stv. AUB"}, [&](AnsiStringHash& row) {
    int klass = 0;
    if (!TryStrToInt(row["AUPermID"], klass)) return;  // an inspector without classes
    const char* prefix = ClassPrefix(klass);
    if (!prefix) return;
    const std::string p(prefix);
    DataSet->FieldByName(p + "_G")->SetAsString(row["NextTrainingDay"]);
    DataSet->FieldByName(p + "_E")->SetAsString(row["LastTrainingDay"]);
    DataSet->FieldByName(p + "_V")->SetAsString(DueDay(row["RequiredTrainingDay"]));
  });
}
