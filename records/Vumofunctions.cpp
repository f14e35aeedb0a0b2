/*
 * Works out inspection due dates and converts guideline versions between text and enum value. Two
 * constant maps, one per direction, hold the versions. The support checks run on these
 * conversions, so a new version needs an entry in both maps.
 */
#include "Vumofunctions.h"

namespace {

const std::map<qvt::QVStringA, ESupportedGuideLines>& GuidelineValueMap() {
  // Four texts share one value, so a round trip is not exact: "2" is read as Guideline4 and
  // written back as "4".
  static const std::map<qvt::QVStringA, ESupportedGuideLines> map = {
      {"1", Guideline4}, {"2", Guideline4}, {"3", Guideline4},
      {"4", Guideline4}, {"5", Guideline5}, {"5.01", Guideline501},
  };
  return map;
}

}  // namespace

int32_t DueIntervalYears(uint32_t vehicleGroup) { return (vehicleGroup == 5 || vehicleGroup == 7) ? 1 : 2; }

TDateTime NextDueDate(uint32_t vehicleGroup, bool passed, const TDateTime date) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  if (passed) year += DueIntervalYears(vehicleGroup);
  // Day 1 exists in every month and year: a passed 2024-02-29 gives 2026-02-01 in group 1 and
  // 2025-02-01 in group 5, a failed one 2024-02-01.
  return EncodeDate(year, month, 1);
}

ESupportedGuideLines GuidelineFromText(const qvt::QVStringA& text) {
  const auto& map = GuidelineValueMap();
  const auto it = map.find(text);
  return it == map.end() ? GuidelineUnsupported : it->second;
}

const std::map<ESupportedGuideLines, qvt::QVStringA>& GetGuidelineTextMap() {
  static const std::map<ESupportedGuideLines, qvt::QVStringA> map = {
      {Guideline4, "4"},
      {Guideline5, "5"},
      {Guideline501, "5.01"},
  };
  return map;
}

qvt::QVStringA GuidelineToText(ESupportedGuideLines value) {
  const auto& map = GetGuidelineTextMap();
  const auto it = map.find(value);
  return it == map.end() ? qvt::QVStringA() : it->second;
}

bool IsGuidelineSupported(const qvt::QVStringA& text) {
  return GuidelineFromText(text) != GuidelineUnsupported;
}

bool IsGuidelineValueSupported(ESupportedGuideLines value) { return !GuidelineToText(value).IsEmpty(); }

bool StartsWith(const qvt::QVStringA& a, const qvt::QVStringA& b) {
  // The empty check matters only when b is empty too, since every text begins with an empty one.
  return !a.IsEmpty() && a.View().starts_with(b.View());
}

bool GuidelineValueStartsWith(ESupportedGuideLines value, const qvt::QVStringA& prefix) {
  return StartsWith(GuidelineToText(value), prefix);
}

bool IsGuideline5Text(const qvt::QVStringA& text) { return StartsWith(text, "5"); }

bool IsGuideline5Value(ESupportedGuideLines value) { return GuidelineValueStartsWith(value, "5"); }
