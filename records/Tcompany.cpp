/*
 * Moves the workshop's data between text members and the base class's column map. Saves rebuild
 * the map through ToFields before Insert or Update; Load fills it from the row, then copies it
 * out.
 */
#include "Tcompany.h"

#include "Strings.h"
#include "Vumoutils.h"

TCompany::TCompany() { TableName = "CompanyData"; }

void TCompany::ToFields() {
  SetField("Name", Name);
  SetField("Street", Street);
  SetField("ZIP", ZIP);
  SetField("City", City);
  SetField("Phone", Phone);
  SetField("Fax", Fax);
  SetField("EMail", EMail);
  SetField("AUControlNumber", AUControlNumber);
  SetField("GAPControlNumber", GAPControlNumber);
  SetField("GAPorGSP", GAPorGSP);
}

bool TCompany::InsertRecord() {
  ClearFields();
  ToFields();
  return Insert();
}

bool TCompany::UpdateRecord() {
  // SetField keeps a column's earlier text, so without clearing, a save after Load would write the
  // loaded values back.
  ClearFields();
  ToFields();
  return Update();
}

bool NamesGAPControlNumber(const std::string& number) {
  // The outer Trim drops blanks that stood between dashes: "-  -" becomes two blanks, then empty.
  return !Trim(ReplaceAll(Trim(number), "-", "")).empty();
}

bool TCompany::HasGAPControlNumber() const { return NamesGAPControlNumber(GAPControlNumber); }

TLoadResult TCompany::Load() {
  if (const TLoadResult row = LoadByID(); !row) return row;
  Name = FieldText("Name");
  Street = FieldText("Street");
  ZIP = FieldText("ZIP");
  City = FieldText("City");
  Phone = FieldText("Phone");
  Fax = FieldText("Fax");
  EMail = FieldText("EMail");
  AUControlNumber = FieldText("AUControlNumber");
  GAPControlNumber = FieldText("GAPControlNumber");
  GAPorGSP = FieldText("GAPorGSP");
  return TLoadResult::Loaded;
}
