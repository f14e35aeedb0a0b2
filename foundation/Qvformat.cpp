/*
 * Fills numbered placeholders in a pattern and converts integers to and from text. Format copies
 * the literal stretches, has StrToUL read the number after each '%' and asks that argument for its
 * FormatText. FmtNumberBasic answers by assembling a printf conversion from its fields, using
 * Int64ToString for width and precision. No state is kept between calls.
 */
#include "Qvformat.h"

#include <cstring>

namespace qvt {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Above every base StrToUL accepts, so any other character, the terminator included, ends its
  // digit loop.
  return 99;
}

}  // namespace

std::uint32_t StrToUL(const char* text, const char** end, int base, unsigned flags, int* error) {
  const char* p = text;
  while (*p >= 1 && static_cast<unsigned char>(*p) <= 32) ++p;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  // An unsupported base reads nothing and leaves *error untouched.
  if (base < 0 || base == 1 || base > 16) {
    if (end) *end = text;
    return 0;
  }
  const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (base == 0) {
    if (hexPrefix) {
      base = 16;
      p += 2;
    } else {
      // The leading 0 stays unread here and counts as a digit below, so "0" alone is a valid zero
      // and "017" gives 15.
      base = p[0] == '0' ? 8 : 10;
    }
  } else if (base == 16) {
    if (hexPrefix)
      p += 2;
    else if (flags & 1)
      base = 10;
  }
  bool taken = false;
  while (*p == '0') {
    ++p;
    taken = true;
  }
  std::uint64_t value = 0;
  bool overflow = false;
  for (int digit; (digit = DigitValue(*p)) < base; ++p) {
    taken = true;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Clamping at each step keeps the next multiplication within 64 bits.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0xFFFFFFFFu;  // keep reading the digits, the value is settled
    }
  }
  // A sign or "0x" with no digit after it counts as nothing read.
  if (end) *end = taken ? p : text;
  if (overflow) {
    if (error) *error = 34;
    return 0xFFFFFFFFu;
  }
  const auto result = static_cast<std::uint32_t>(value);
  // Negation wraps modulo 2^32, so "-1" gives 0xFFFFFFFF without an error code.
  return negative ? 0u - result : result;
}

int Int64ToChars(std::int64_t value, char* buffer, int base) {
  if (base < 2 || base > 36) base = 10;
  // The longest result is 64 binary digits; sign and terminator bring the caller's buffer to 66.
  char digits[66];
  int n = 0;
  // Negating in unsigned arithmetic also handles the smallest int64, which has no positive
  // counterpart.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Digits come out lowest first and are reversed below; testing at the end lets 0 yield one
  // digit.
  do {
    const auto d = static_cast<int>(magnitude % static_cast<unsigned>(base));
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    magnitude /= static_cast<unsigned>(base);
  } while (magnitude != 0);
  int written = 0;
  if (value < 0) buffer[written++] = '-';
  while (n > 0) buffer[written++] = digits[--n];
  buffer[written] = '\0';
  return written;
}

QVStringA Int64ToString(std::int64_t value) {
  char buffer[66];
  const int n = Int64ToChars(value, buffer, 10);
  return QVStringA(buffer, static_cast<QVStringA::size_type>(n));
}

namespace format_base {

QVStringA FormatableArgBasic::Unsigned64(std::uint64_t value) {
  QVStringA text;
  // Int64ToString would show values from 2^63 up as negative.
  text.Format("%llu", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace format_base

QVStringA FmtNumberBasic::FormatText() const {
  if (preset) return text;
  if (kind > KindLongDouble) return QVStringA();
  QVStringA conversion;
  conversion.Append("%");
  if (left) conversion.Append("-");
  if (plus) conversion.Append("+");
  if (width != 0) conversion.Append(Int64ToString(width));
  // Precision 0 means none given and turns a float from "f" to "g"; width 8, precision 2 and left
  // on a double give "%-8.2f".
  if (precision != 0) conversion.Append(".").Append(Int64ToString(precision));
  const bool isFloat = kind >= KindFloat;
  if (kind == KindLong || kind == KindULong) conversion.Append("l");
  if (kind == KindLongLong || kind == KindULongLong) conversion.Append("ll");
  if (kind == KindLongDouble) conversion.Append("L");
  if (isFloat)
    conversion.Append(precision != 0 ? "f" : "g");
  else if (hex)
    conversion.Append("X");
  else
    conversion.Append(kind == KindInt || kind == KindLong || kind == KindLongLong ? "d" : "u");

    // The conversion is built above from a fixed set of pieces.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  QVStringA out;
  // The cast must match the length modifier chosen above, and kind must still name the union
  // member the constructor filled.
  switch (kind) {
    case KindInt:
      out.Format(conversion.CStr(), static_cast<int>(value_.i));
      break;
    case KindUInt:
      out.Format(conversion.CStr(), static_cast<unsigned>(value_.u));
      break;
    case KindLong:
      out.Format(conversion.CStr(), static_cast<long>(value_.i));
      break;
    case KindULong:
      out.Format(conversion.CStr(), static_cast<unsigned long>(value_.u));
      break;
    case KindLongLong:
      out.Format(conversion.CStr(), static_cast<long long>(value_.i));
      break;
    case KindULongLong:
      out.Format(conversion.CStr(), static_cast<unsigned long long>(value_.u));
      break;
    case KindFloat:
    case KindDouble:
      out.Format(conversion.CStr(), value_.d);
      break;
    case KindLongDouble:
      out.Format(conversion.CStr(), longDouble_);
      break;
  }
#pragma GCC diagnostic pop
  return out;
}

QVStringA Format(const QVStringA& pattern, const IFormatable* const* args, unsigned count) {
  using size_type = QVStringA::size_type;
  QVStringA result;
  result.Reserve(pattern.Length());
  const char* text = pattern.CStr();
  const size_type length = pattern.Length();
  size_type pos = 0;
  while (pos < length) {
    const void* hit = std::memchr(text + pos, '%', length - pos);
    if (!hit) {
      result.Append(text + pos, length - pos);
      break;
    }
    const auto percent = static_cast<size_type>(static_cast<const char*>(hit) - text);
    result.Append(text + pos, percent - pos);
    const char* end = nullptr;
    // All digits are taken, so "%12" means argument 12, not argument 1 followed by "2".
    const std::uint32_t number = StrToUL(text + percent + 1, &end, 10);
    const auto after = static_cast<size_type>(end - text);
    // Number 0, also the result when no digit follows, wraps to the largest unsigned value and
    // fails this test along with numbers above count.
    if (number - 1u < count) {
      result.Append(args[number - 1]->FormatText());
      pos = after;
    } else {
      result.Append(text + percent, after - percent);
      pos = after;
      // For "%%" the first sign was just copied and after points at the second, which is skipped
      // so that one remains.
      if (pos < length && text[pos] == '%') ++pos;
    }
  }
  return result;
}

}  // namespace qvt
