/*
 * Keeps persons together with their AU check permissions and answers the searches for inspectors.
 * A save writes the person row and then replaces its permission rows, all in one transaction. The
 * loads by ID, by ident string and for the default person end in the same routine, which fills the
 * members from the fetched row and then reads the permissions. The free functions at the end query
 * without building a person.
 */
#include "Tperson.h"

#include "Strings.h"

namespace {

const char* const kPermissionTable = "PersonsRelAUCheckPermissions";

}  // namespace

TPerson::TPerson() { TableName = "Persons"; }

void TPerson::ToFields() {
  SetField("Surname", Surname);
  SetField("Lastname", Lastname);
  SetField("IdentString", IdentString);
  SetIntField("AUResponsiblePerson", AUResponsiblePerson);
  SetIntField("GAPAssignedPerson", GAPAssignedPerson);
  SetIntField("AUAssignedPerson", AUAssignedPerson);
  SetIntField("Deleted", Deleted);
  SetIntField("IsDefault", IsDefault);
}

void TPerson::AddPermission(TAUCheckPermission permission) {
  // A seventh permission is dropped silently; the bound holds for additions made here, not for
  // rows that are loaded.
  if (Permissions.size() >= 6) return;
  Permissions.push_back(permission);
}

bool TPerson::InsertRecord() { return Store(true); }

bool TPerson::UpdateRecord() { return Store(false); }

bool TPerson::Store(bool insert) {
  // The person and its permissions stand or fall together.
  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  const int32_t oldID = ID;
  ClearFields();
  ToFields();
  // The order matters: the permission rows carry the person's ID, which a new person has only
  // after Insert.
  if ((insert ? Insert() : Update()) && WritePermissions() && transaction.Commit()) return true;
  transaction.Rollback();
  ID = oldID;  // a rolled-back row id would be handed out again
  return false;
}

bool TPerson::WritePermissions() {
  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  // The stored set is replaced, not compared: with two rows stored and three in Permissions, two
  // are deleted and three inserted. An empty list therefore removes them all. The transaction
  // keeps the old rows if an insert fails.
  bool ok = DBToolkit.Exec(std::string("DELETE FROM ") + kPermissionTable + " WHERE PersonID = ?", {ID});
  for (auto it = Permissions.begin(); ok && it != Permissions.end(); ++it)
    ok = DBToolkit.Exec(std::string("INSERT INTO ") + kPermissionTable +
                            " (PersonID, AUPermID, LastTraining, NextTraining) "
                            "VALUES (?, ?, ?, ?)",
                        {ID, it->AUPermID, DBDateText(it->LastTraining), DBDateText(it->NextTraining)});
  return ok && transaction.Commit();
}

TLoadResult TPerson::Load() {
  if (const TLoadResult row = LoadByID(); !row) return row;
  return LoadFromFields();
}

// Needs Fields to hold the person's row and ID to be set. When the permission read fails, the
// person's members are already overwritten and Permissions is empty, so the object is then not fit
// for saving.
TLoadResult TPerson::LoadFromFields() {
  Surname = FieldText("Surname");
  Lastname = FieldText("Lastname");
  IdentString = FieldText("IdentString");
  AUResponsiblePerson = FieldInt("AUResponsiblePerson");
  GAPAssignedPerson = FieldInt("GAPAssignedPerson");
  AUAssignedPerson = FieldInt("AUAssignedPerson");
  Deleted = FieldInt("Deleted");
  IsDefault = FieldInt("IsDefault");

  Permissions.clear();
  TDBRowList rows;
  // Unread permissions are no person: a save would drop them all.
  const int32_t found =
      DBToolkit.Query(std::string("SELECT * FROM ") + kPermissionTable + " WHERE PersonID = ?", rows, {ID});
  if (found < 0) return TLoadResult::Failed;
  for (auto& row : rows) {
    TAUCheckPermission p;
    p.AUPermID = StrToIntLeading(row["AUPermID"]);
    p.LastTraining = DBDateValue(row["LastTraining"]);
    p.NextTraining = DBDateValue(row["NextTraining"]);
    Permissions.push_back(p);  // no bound: every stored row is read
  }
  return TLoadResult::Loaded;
}

// The row the search read whole: not read a second time by its ID.
TLoadResult TPerson::LoadFoundID(const TDBRowList& rows) {
  const int32_t found = StrToInt(rows.front().at("ID"));
  if (found <= 0) return TLoadResult::Absent;
  // Must be set before the fields are taken over, because the permissions are looked up by this
  // ID.
  ID = found;
  Fields = rows.front();
  return LoadFromFields();
}

TLoadResult TPerson::LoadByIdentString() {
  const std::string ident = Trim(IdentString);
  if (ident.empty()) return TLoadResult::Absent;  // would match everyone
  TDBRowList rows;
  // Matches the text anywhere in the column: " 12 " is trimmed to 12 and also finds "A123".
  // Escaping keeps wildcard characters in the input literal. Deleted persons are found too, unlike
  // in LoadDefault.
  const TLoadResult found = TLoadResult::FromCount(
      DBToolkit.Query("SELECT * FROM " + TableName + " WHERE IdentString LIKE ? ESCAPE '\\' LIMIT 1", rows,
                      {"%" + EscapeLikeText(ident) + "%"}));
  return found ? LoadFoundID(rows) : found;
}

bool TPerson::MarkDeleted() {
  if (ID == 0) return false;
  if (!DBToolkit.Update(TableName, {{"Deleted", "1"}}, "ID", ID)) return false;
  Deleted = 1;
  return true;
}

bool TPerson::ClearDefault() {
  if (!DBToolkit.Update(TableName, {{"IsDefault", "0"}}, "ID", ID)) return false;
  IsDefault = 0;
  return true;
}

bool TPerson::SetDefault() {
  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  // False also when none had it; a statement that failed refuses the commit.
  DBToolkit.Update(TableName, {{"IsDefault", "0"}}, "IsDefault", 1);
  // Clearing must come first, or it would also remove the flag set here. The member follows only
  // after the commit.
  if (!DBToolkit.Update(TableName, {{"IsDefault", "1"}}, "ID", ID) || !transaction.Commit()) return false;
  IsDefault = 1;
  return true;
}

TLoadResult TPerson::LoadDefault() {
  TDBRowList rows;
  const TLoadResult found = TLoadResult::FromCount(
      DBToolkit.Query("SELECT * FROM " + TableName + " WHERE IsDefault = 1 AND Deleted = 0 LIMIT 1", rows));
  return found ? LoadFoundID(rows) : found;
}

namespace {

TFound Found(const std::string& sql) {
  TDBRowList rows;
  const int32_t read = TDBToolkit().Query(sql, rows);
  // A negative row count means the query failed, which callers can thus tell from an empty result.
  return read < 0 ? TFound::Failed : read == 0 ? TFound::None : TFound::Some;
}

}  // namespace

TFound FindInspector(bool deletedCount) {
  return Found(deletedCount ? "SELECT ID FROM Persons LIMIT 1"
                            : "SELECT ID FROM Persons WHERE Deleted == 0 LIMIT 1");
}

TFound FindDefaultInspector() {
  return Found("SELECT ID FROM Persons WHERE Deleted == 0 AND IsDefault == 1 LIMIT 1");
}

bool LoadInspectorChoices(bool gasSystems, int32_t alsoID, TDBRowList& rows) {
  const std::string permitted = gasSystems
                                    ? "prel.AUPermID >= " + std::to_string(AUPermGAP)
                                    : "(prel.AUPermID >= " + std::to_string(AUPermOtto) +
                                          " AND prel.AUPermID <= " + std::to_string(AUPermMotorcycle) + ")";
  TSQLParams params;
  std::string also;
  if (alsoID != 0) {
    // This condition stands outside the permission test, so the person is listed even when deleted
    // or without a fitting permission.
    also = " OR p.ID = ?";
    params.push_back(alsoID);
  }
  // The join gives one row per permission, and DISTINCT folds them: a person with two fitting
  // permissions appears once. The LEFT JOIN keeps the person asked for by alsoID even without a
  // permission row.
  if (TDBToolkit().Query("select distinct p.id as ID, p.surname || ' ' || p.lastname as Name from Persons p "
                         "LEFT JOIN PersonsRelAUCheckPermissions prel ON prel.PersonID = p.ID WHERE (" +
                             permitted + " AND p.Deleted != 1)" + also,
                         rows, params) >= 0)
    return true;
  rows.clear();
  return false;
}
