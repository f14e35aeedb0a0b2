#pragma once
// The texts the lists and printouts show for stored codes, and the words
// the list searches take for them: one table, one rule each.
#include <cstdint>
#include <string>
#include <vector>

// The stored codes that are shown as words.
enum class TCode { PlateAssigned, GasMode, ParticleColour };

// The lists whose search takes a shown text for its code.
enum TCodeSearch : uint32_t {
  csNone = 0,
  csAUList = 1,
  csGAPList = 2,
  csVehiclePicker = 4,
};

// A stored code (as its decimal text) and the text shown for it; typed into
// the search of a list of searchedIn while its column is searched, the text
// searches the code.
struct TCodeText {
  TCode of;
  const char* code;
  const char* text;
  uint32_t searchedIn;
};

// Every row, in the order the searches try them.
const std::vector<TCodeText>& CodeTexts();

// The text of a stored value by the table; a value it does not hold:
// PlateAssigned (0, 1, 2) empty, VehicleExtInfo.GASMode (0, 1)
// "undefiniert", ParticleBadge.Color (2, 3, 4, read as a number) empty.
std::string PlateAssignedText(const std::string& stored);
std::string GasModeText(const std::string& stored);
std::string ParticleColourText(const std::string& stored);
// A seal number as shown: the prefix, then the number with "0" in front up
// to six digits.
std::string GlueBadgeNumberText(const std::string& prefix, const std::string& number);
