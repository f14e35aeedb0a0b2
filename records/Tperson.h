#pragma once
// The inspector ("Prüfer"): one row of Persons and the person's training
// permissions in PersonsRelAUCheckPermissions.
#include <cstdint>
#include <string>
#include <vector>

#include "Tdbobject.h"

// Permission categories (AUPermID).
enum EAUPermission : int32_t {
  AUPermOtto = 0,
  AUPermDieselUpTo75 = 1,
  AUPermDieselOver28 = 2,
  AUPermMotorcycle = 3,
  AUPermGAP = 4,
  AUPermGSP = 5,
};

struct TAUCheckPermission {
  int32_t AUPermID = 0;
  TDateTime LastTraining = 0;
  TDateTime NextTraining = 0;
};

class TPerson : public TVUMODBObject {
 public:
  TPerson();
  ~TPerson() = default;

  void ToFields() override;

  // Appends a copy unless the list holds six entries already.
  void AddPermission(TAUCheckPermission permission);
  void ClearPermissions() { Permissions.clear(); }
  const std::vector<TAUCheckPermission>& GetPermissions() const { return Permissions; }

  // The row first; then the permission rows of ID are replaced by the list,
  // all in one transaction (nested in the caller's): on failure the person
  // and its permissions are as they were, and ID too.
  bool InsertRecord();
  bool UpdateRecord();
  // Reads the row ID and its permissions; false (nothing changed) when the
  // row does not exist, false too when the permissions cannot be read.
  // Integer columns are strict; permission rows lenient.
  TLoadResult Load();
  // Replaces the permission rows of ID by the list in one transaction.
  bool WritePermissions();

  // Loads the first person whose IdentString contains the trimmed member
  // IdentString (as text: % and _ are no wildcards). An identity that is
  // empty after trimming finds no one (absent).
  TLoadResult LoadByIdentString();
  TLoadResult FindByIdentString() { return LoadByIdentString(); }
  // Soft delete of the row ID; false for ID 0 without a statement.
  bool MarkDeleted();
  bool ClearDefault();
  // This row becomes the only one with IsDefault 1, in one transaction.
  bool SetDefault();
  // Loads the default inspector: IsDefault 1 and not deleted.
  TLoadResult LoadDefault();

  std::string Surname;   // given name ("Vorname:")
  std::string Lastname;  // family name ("Name:")
  std::string IdentString;
  int32_t AUResponsiblePerson = 0;
  int32_t AUAssignedPerson = 0;
  int32_t GAPAssignedPerson = 0;
  int32_t Deleted = 0;
  int32_t IsDefault = 0;

 private:
  bool Store(bool insert);
  // The first of rows, each a whole row of the table.
  TLoadResult LoadFoundID(const TDBRowList& rows);
  // The person of Fields and its permissions.
  TLoadResult LoadFromFields();

  std::vector<TAUCheckPermission> Permissions;
};

// What a question for persons found.
enum class TFound { Failed, None, Some };
// Whether Persons holds an inspector: one not deleted, or any row with
// deletedCount.
TFound FindInspector(bool deletedCount = false);
// Whether a default inspector (IsDefault 1, not deleted) exists.
TFound FindDefaultInspector();
// The inspectors to choose for an AU (an AU permission) or, with gasSystems,
// for a GAP/GSP (a gas permission), not deleted, and alsoID (a record's own
// inspector) whatever it is now: ID and Name ("Vorname Name"). False when the
// query failed.
bool LoadInspectorChoices(bool gasSystems, int32_t alsoID, TDBRowList& rows);
// What an entry window says when LoadInspectorChoices failed.
inline constexpr const char* kInspectorChoicesUnreadable = "Die Prüfer konnten nicht gelesen werden.";
