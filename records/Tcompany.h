#pragma once
// The workshop's own data: the one row of CompanyData, ID 1. Every user sets
// ID to 1 before Load and UpdateRecord.
#include <string>

#include "Tdbobject.h"

class TCompany : public TVUMODBObject {
 public:
  TCompany();
  ~TCompany() = default;

  void ToFields() override;

  bool InsertRecord();
  // Writes all ten columns, empty ones included.
  bool UpdateRecord();
  // False (members untouched) when the row ID does not exist.
  TLoadResult Load();

  std::string Name;
  std::string Street;
  std::string ZIP;
  std::string City;
  std::string Phone;
  std::string Fax;
  std::string EMail;
  std::string AUControlNumber;   // eleven digits, e.g. "AB-1-23-4567-8"
  std::string GAPControlNumber;  // up to 32 characters
  std::string GAPorGSP;          // integer code as text: which of the two the workshop does
};
