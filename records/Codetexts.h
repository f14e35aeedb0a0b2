#pragma once
// The texts the lists and printouts show for stored codes: one rule each.
#include <cstdint>
#include <string>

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
