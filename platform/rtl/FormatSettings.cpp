/*
 * Holds the process-wide format settings, taking the decimal separator from the locale at startup,
 * and lets a scope object change the date settings for a while.
 */
#include "FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <utility>

namespace {

char LocaleDecimalSeparator() {
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  // A multi-byte radix cannot stand in one char; keep the point then.
  const char sep = (radix && radix[0] && !radix[1]) ? radix[0] : '.';
  // sep is copied out before this, as radix may point into the locale's own data.
  freelocale(loc);
  return sep;
}

TFormatSettings InitialSettings() {
  TFormatSettings s;
  s.DecimalSeparator = LocaleDecimalSeparator();
  return s;
}

}  // namespace

TFormatSettings FormatSettings = InitialSettings();

TDateFormatScope::TDateFormatScope(char dateSeparator, std::string shortDateFormat)
    : savedSeparator_(FormatSettings.DateSeparator), savedFormat_(FormatSettings.ShortDateFormat) {
  FormatSettings.DateSeparator = dateSeparator;
  FormatSettings.ShortDateFormat = std::move(shortDateFormat);
}

// Restores what the constructor found, so nested scopes must end in reverse order.
TDateFormatScope::~TDateFormatScope() {
  FormatSettings.DateSeparator = savedSeparator_;
  FormatSettings.ShortDateFormat = std::move(savedFormat_);
}
