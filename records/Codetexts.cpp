#include "Codetexts.h"

#include "Strings.h"
#include "Tparticlebadge.h"

std::string PlateAssignedText(const std::string& stored) {
  const std::string v = Trim(stored);
  if (v == "0") return "nicht zugeteilt";
  if (v == "1") return "zugeteilt";
  if (v == "2") return "durch StVa";
  return {};
}

std::string GasModeText(const std::string& stored) {
  const std::string v = Trim(stored);
  if (v == "1") return "LPG";
  if (v == "0") return "CNG";
  return "undefiniert";
}

std::string ParticleColourText(const std::string& stored) {
  const int32_t colour = StrToIntDef(Trim(stored), pcNone);
  if (colour == pcRed) return "Rot";
  if (colour == pcYellow) return "Gelb";
  if (colour == pcGreen) return "Grün";
  return {};
}

std::string GlueBadgeNumberText(const std::string& prefix, const std::string& number) {
  std::string padded = number;
  if (padded.size() < 6) padded.insert(0, 6 - padded.size(), '0');
  return prefix + padded;
}
