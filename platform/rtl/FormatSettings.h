#pragma once
// Process-wide number and date settings that the conversions and date
// routines read. Main thread only, like everything that changes them.
#include <string>

struct TFormatSettings {
  // Written wherever a format has '/' and expected between the date parts.
  char DateSeparator = '.';
  // Order of day, month and year for StrToDate; the format of DateToStr.
  std::string ShortDateFormat = "dd/mm/yyyy";
  char TimeSeparator = ':';
  // Taken from the user's locale at start (a comma on German systems).
  char DecimalSeparator = '.';
};

extern TFormatSettings FormatSettings;

// Sets the date separator and short date format for its scope and puts the
// previous ones back when it ends, also when an exception passes.
class TDateFormatScope {
 public:
  TDateFormatScope(char dateSeparator, std::string shortDateFormat);
  ~TDateFormatScope();
  TDateFormatScope(const TDateFormatScope&) = delete;
  TDateFormatScope& operator=(const TDateFormatScope&) = delete;

 private:
  char savedSeparator_;
  std::string savedFormat_;
};
