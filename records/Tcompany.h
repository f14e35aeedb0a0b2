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

  bool HasGAPControlNumber() const;
};

// Whether a GAP/GSP control number as typed or stored names one: the dashes
// and blanks the company window's mask leaves in an empty field name none.
bool NamesGAPControlNumber(const std::string& number);

// What the GAP/GSP entry, its certificate and the guild export say while the
// company has no GAP/GSP control number: none of them runs without it.
inline constexpr const char* kGAPControlNumberMissing =
    "Die GAP- / GSP-Kontrollnummer Ihres Betriebs fehlt.\n"
    "Bitte tragen Sie sie zuerst in den „Betriebsdaten“ ein (Menü „Einstellungen“).";
