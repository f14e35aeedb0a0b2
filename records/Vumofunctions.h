#pragma once
// The AU rules shared by the import, the AU entry dialog and the record
// toolkit: inspection intervals, the next due date and the guideline versions.
#include <cstdint>
#include <map>

#include "DateTime.h"
#include "Qvstring.h"

// Supported AU guideline versions; 0 where a text names none of them.
enum ESupportedGuideLines : int32_t {
  GuidelineUnsupported = 0,
  Guideline4 = 4,
  Guideline5 = 5,
  Guideline501 = 501,  // guideline 5.01
};

// 1 year for the Diesel groups over 3.5 t (5 and 7), 2 years otherwise.
int32_t DueIntervalYears(uint32_t vehicleGroup);
// The first of the month of the date, after passed the interval's years later.
TDateTime NextDueDate(uint32_t vehicleGroup, bool passed, const TDateTime date);

// "1" to "4" read as 4, "5" as 5, "5.01" as 501; any other text 0.
ESupportedGuideLines GuidelineFromText(const qvt::QVStringA& text);
// Value -> text, in the order 4, 5, 501; also the entry dialog's choices.
const std::map<ESupportedGuideLines, qvt::QVStringA>& GetGuidelineTextMap();
// The value's text; empty for a value that is not supported.
qvt::QVStringA GuidelineToText(ESupportedGuideLines value);
bool IsGuidelineSupported(const qvt::QVStringA& text);
bool IsGuidelineValueSupported(ESupportedGuideLines value);

// a is not empty and begins with b (byte-wise).
bool StartsWith(const qvt::QVStringA& a, const qvt::QVStringA& b);
bool GuidelineValueStartsWith(ESupportedGuideLines value, const qvt::QVStringA& prefix);
// Guideline 5 and later ("5", "5.01"), whose test points the entry dialog shows.
bool IsGuideline5Text(const qvt::QVStringA& text);
bool IsGuideline5Value(ESupportedGuideLines value);
