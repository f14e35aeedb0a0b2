#pragma once
// Text conversions of the run-time library. Texts are UTF-8 std::string
// (the program's AnsiString); numbers are decimal.
#include <string>
#include <string_view>

// Strict: optional sign and decimal digits, nothing else, within 32 bits;
// anything else (an empty text included) throws EConvertError.
int StrToInt(std::string_view text);

// StrToInt's rule, but defaultValue instead of the exception.
int StrToIntDef(std::string_view text, int defaultValue);

// StrToInt's rule; false (value untouched) instead of the exception.
bool TryStrToInt(std::string_view text, int& value);

// Lenient: skips leading blanks and control characters, then an optional
// sign and the leading digits; 0 when there are none; never throws
// (saturates at the 32-bit limits).
int StrToIntLeading(std::string_view text);

// General float text: at most 15 significant digits, no trailing zeros,
// FormatSettings.DecimalSeparator, exponent form ("1E-05") for tiny or huge values.
std::string FloatToStr(double value);

// Strict: sign, digits, FormatSettings.DecimalSeparator with digits, optional
// exponent; nothing else. Throws EConvertError; reads what FloatToStr writes.
double StrToFloat(std::string_view text);

// Removes leading and trailing blanks and control characters (bytes 0 to 32).
std::string Trim(std::string_view text);

// Upper-cases the letters that Windows-1252 holds (a-z, à-þ, ÿ, š, œ, ž);
// ß, µ and everything else stay as they are.
std::string AnsiUpperCase(std::string_view text);

// AnsiUpperCase of one code point.
char32_t AnsiUpperChar(char32_t codePoint);
