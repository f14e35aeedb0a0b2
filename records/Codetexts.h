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

// PlateAssigned: 0 "nicht zugeteilt", 1 "zugeteilt", 2 "durch StVa", any
// other value empty.
std::string PlateAssignedText(const std::string& stored);
// VehicleExtInfo.GASMode: 0 "CNG", 1 "LPG", any other value "undefiniert".
std::string GasModeText(const std::string& stored);
// ParticleBadge.Color: 2 "Rot", 3 "Gelb", 4 "Grün", any other value empty.
std::string ParticleColourText(const std::string& stored);
// A seal number as shown: the prefix, then the number with "0" in front up
// to six digits.
std::string GlueBadgeNumberText(const std::string& prefix, const std::string& number);
