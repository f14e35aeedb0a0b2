/*
 * Converts between text and numbers and trims and upper-cases UTF-8 text. The strict integer
 * conversions share one parser that reports failure through its result, so they differ only in how
 * they answer bad input; the lenient one has its own loop. FloatToStr and StrToFloat both go by
 * FormatSettings.DecimalSeparator at the moment of the call, so a fraction written under one
 * separator reads back only while the same one is set.
 */
#include "Strings.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "Encoding.h"
#include "Exceptions.h"
#include "FormatSettings.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Writes value only on success, which TryStrToInt's promise to leave it untouched rests on. A sign
// with no digit after it fails like an empty text.
bool ParseStrictInt(std::string_view text, int& value) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos == text.size()) return false;
  long long v = 0;
  for (; pos < text.size(); ++pos) {
    if (!IsDigit(text[pos])) return false;
    v = v * 10 + (text[pos] - '0');
    // Tested after each digit, so v never passes 21474836489 and cannot overflow however long the
    // text is. The bound is one above the largest int because the sign is not applied yet:
    // "-2147483648" must get through, while "2147483648" also passes here and is refused by the
    // range check after the loop.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return false;
  value = static_cast<int>(v);
  return true;
}

// what completes a German sentence: "12a" gives "'12a' ist keine gültige ganze Zahl".
[[noreturn]] void ThrowNoNumber(std::string_view text, const char* what) {
  throw EConvertError("'" + std::string(text) + "' ist " + what);
}

}  // namespace

int StrToInt(std::string_view text) {
  int v = 0;
  if (!ParseStrictInt(text, v)) ThrowNoNumber(text, "keine gültige ganze Zahl");
  return v;
}

int StrToIntDef(std::string_view text, int defaultValue) {
  int v = 0;
  return ParseStrictInt(text, v) ? v : defaultValue;
}

bool TryStrToInt(std::string_view text, int& value) { return ParseStrictInt(text, value); }

int StrToIntLeading(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 32) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  long long v = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    // Past the limit, digits are still consumed but no longer added, so v stays small enough for
    // long long yet outside int, and the clamps below catch it: "99999999999" stops at 9999999999
    // and returns 2147483647. Text after the digits is ignored, so "12abc" gives 12.
    if (v <= 2147483648LL) v = v * 10 + (text[pos] - '0');
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

std::string FloatToStr(double value) {
  if (value == 0) return "0";  // also -0
  char buf[40];
  // Fifteen digits hide binary rounding: 0.1 + 0.2 comes out as "0.3", not 0.30000000000000004.
  // The price is that reading the text back may not give the identical double.
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string out(buf);
  // snprintf follows the C locale, which a GUI toolkit may switch to the
  // user's; take either mark and put ours in.
  for (char& c : out) {
    if (c == '.' || c == ',') c = FormatSettings.DecimalSeparator;
  }
  return out;
}

double StrToFloat(std::string_view text) {
  // Check the shape ourselves, then let from_chars read the C form.
  std::string c;
  size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    // from_chars refuses a leading plus, so only a minus is copied.
    if (text[pos] == '-') c += '-';
    ++pos;
  }
  size_t digits = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits) c += text[pos];
  if (pos < text.size() && text[pos] == FormatSettings.DecimalSeparator) {
    c += '.';
    // digits counts both sides of the mark, so ",5" and "5," pass under a comma separator but ","
    // alone does not. With that separator "1.5" stops at the point and fails the end-of-text
    // check.
    for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits) c += text[pos];
  }
  if (digits == 0) ThrowNoNumber(text, "keine gültige Gleitkommazahl");
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    c += 'e';
    ++pos;
    // Unlike the leading sign, a plus may be copied here: from_chars takes it in an exponent, and
    // FloatToStr writes it, as in "1E+20".
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) c += text[pos++];
    size_t expDigits = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++expDigits) c += text[pos];
    if (expDigits == 0) ThrowNoNumber(text, "keine gültige Gleitkommazahl");
  }
  if (pos != text.size()) ThrowNoNumber(text, "keine gültige Gleitkommazahl");
  double v = 0;
  const auto res = std::from_chars(c.data(), c.data() + c.size(), v);
  // The shape is already checked, so this mainly catches values a double cannot hold, such as
  // "1E999".
  if (res.ec != std::errc() || res.ptr != c.data() + c.size()) {
    ThrowNoNumber(text, "keine gültige Gleitkommazahl");
  }
  return v;
}

// The casts to unsigned char matter where char is signed: the bytes of "ä" would be negative
// there, count as 32 or less and be cut off.
std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(begin, end - begin));
}

char32_t AnsiUpperChar(char32_t cp) {
  if (cp >= U'a' && cp <= U'z') return cp - 32;
  // These letters lie 32 above their capitals. 0xF7 is the division sign and would turn into the
  // multiplication sign; 0xFF is left to the switch because 32 less is ß.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
  switch (cp) {
    case 0xFF:
      return 0x178;  // ÿ -> Ÿ
    case 0x161:
      return 0x160;  // š -> Š
    case 0x153:
      return 0x152;  // œ -> Œ
    case 0x17E:
      return 0x17D;  // ž -> Ž
    default:
      return cp;
  }
}

std::string AnsiUpperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    char32_t cp = 0;
    // The loop relies on pos moving forward even when decoding fails; the bytes passed over are
    // then copied as they are.
    if (DecodeUtf8(text, pos, cp)) {
      AppendUtf8(out, AnsiUpperChar(cp));
    } else {
      out.append(text.substr(start, pos - start));  // broken bytes pass unchanged
    }
  }
  return out;
}
