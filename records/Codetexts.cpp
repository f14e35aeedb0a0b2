/*
 * Turns stored codes into display words by one table lookup, and formats seal numbers. The list
 * searches read the same rows the other way round, from word to code, so changing a text here also
 * changes what users must type.
 */
#include "Codetexts.h"

#include "Strings.h"
#include "Tparticlebadge.h"

const std::vector<TCodeText>& CodeTexts() {
  // The GAP/GSP list shows "durch StVa" but searches it as typed.
  static const std::vector<TCodeText> rows = {
      {TCode::PlateAssigned, "1", "zugeteilt", csAUList | csGAPList},
      {TCode::PlateAssigned, "0", "nicht zugeteilt", csAUList | csGAPList},
      {TCode::PlateAssigned, "2", "durch StVa", csAUList},
      {TCode::GasMode, "0", "CNG", csGAPList | csVehiclePicker},
      {TCode::GasMode, "1", "LPG", csGAPList | csVehiclePicker},
      {TCode::ParticleColour, "2", "Rot", csNone},
      {TCode::ParticleColour, "3", "Gelb", csNone},
      {TCode::ParticleColour, "4", "Grün", csNone},
  };
  return rows;
}

namespace {

// Codes are compared as text, so "01" does not match "1"; callers trim first.
std::string TextOf(TCode of, const std::string& code, const char* otherwise) {
  for (const TCodeText& row : CodeTexts())
    if (row.of == of && code == row.code) return row.text;
  return otherwise;
}

}  // namespace

std::string PlateAssignedText(const std::string& stored) {
  return TextOf(TCode::PlateAssigned, Trim(stored), "");
}

std::string GasModeText(const std::string& stored) {
  return TextOf(TCode::GasMode, Trim(stored), "undefiniert");
}

std::string ParticleColourText(const std::string& stored) {
  // Passing through an integer evens out the spelling: "04" becomes "4" and gives "Grün". Text
  // that is no number is looked up as pcNone.
  return TextOf(TCode::ParticleColour, std::to_string(StrToIntDef(Trim(stored), pcNone)), "");
}

std::string GlueBadgeNumberText(const std::string& prefix, const std::string& number) {
  std::string padded = number;
  // "1234" becomes "001234"; six or more characters stay uncut, and an empty number gives six
  // zeros.
  if (padded.size() < 6) padded.insert(0, 6 - padded.size(), '0');
  return prefix + padded;
}
