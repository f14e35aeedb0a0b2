/*
 * Implements the non-template parts of the string type: case-blind UTF-8 comparison, printf
 * formatting, path splitting and the conversions to other string forms. The path functions locate
 * the last separator or dot and build a new string from the piece, leaving the argument untouched.
 * UTF-16 input runs from UTF8Encode through ToUTF8 to WideToMultiByte, which reports failure as
 * false; UTF8Encode turns that into an exception.
 */
#include "Qvstring.h"

#include <cstdio>
#include <string_view>

#include "Encoding.h"
#include "Qvexception.h"
#include "Strings.h"

namespace qvt {

namespace detail {

char32_t UpperLocale(char32_t ch) { return AnsiUpperChar(ch); }

namespace {

// One character of UTF-8; a broken byte stands for itself, apart from every
// real character.
char32_t NextFolded(std::string_view text, size_t& pos) {
  // Read before decoding, because DecodeUtf8 owns the movement of pos; the loop in
  // EqualNoCaseLocaleUtf8 relies on it advancing even when it fails.
  const auto byte = static_cast<unsigned char>(text[pos]);
  char32_t ch = 0;
  if (DecodeUtf8(text, pos, ch)) return UpperLocale(ch);
  // 0x110000 is one past the last Unicode code point, so a stray byte 0xE4 becomes 0x1100E4 and
  // cannot equal a decoded U+00E4.
  return 0x110000 + byte;
}

}  // namespace

bool EqualNoCaseLocaleUtf8(const char* a, const char* b, std::size_t count) {
  const std::string_view left(a, count), right(b, count);
  size_t pa = 0, pb = 0;
  while (pa < count && pb < count)
    if (NextFolded(left, pa) != NextFolded(right, pb)) return false;
  return pa == count && pb == count;
}

// The first pass formats into the stack buffer and learns the full length n. A result of 255
// characters still fits there; one of 300 resizes out to 300 and is formatted again, the
// terminator landing on the string's own. Each pass needs its own va_copy, since vsnprintf uses up
// the list it is given.
void FormatInto(std::string& out, const char* pattern, va_list args) {
  char small[256];
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(small, sizeof small, pattern, copy);
  va_end(copy);
  if (n < 0) {
    out.clear();
  } else if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else {
    out.resize(static_cast<size_t>(n));
    va_copy(copy, args);
    std::vsnprintf(out.data(), out.size() + 1, pattern, copy);
    va_end(copy);
  }
}

}  // namespace detail

namespace {

using size_type = QVStringA::size_type;
constexpr size_type npos = QVStringA::npos;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

size_type LastSeparator(const QVStringA& path) { return FindLastOf("/\\", path); }

size_type LastDot(const QVStringA& path) { return path.rfind(".", 1); }

}  // namespace

size_type FindLastOf(const char* set, const QVStringA& text) {
  for (size_type i = text.Length(); i-- > 0;)
    if (text[i] != '\0' && std::strchr(set, text[i])) return i;
  return npos;
}

QVStringA ExtractFilePath(const QVStringA& path) {
  const size_type sep = LastSeparator(path);
  return sep == npos ? QVStringA() : QVStringA(path.CStr(), sep + 1);
}

QVStringA ExtractFileName(const QVStringA& path, bool withExtension) {
  const size_type sep = LastSeparator(path);
  const size_type begin = sep == npos ? 0 : sep + 1;
  size_type end = path.Length();
  if (!withExtension) {
    // A dot counts only behind the last separator: in "/a.b/file" the dot at 2 lies before the
    // separator at 4, so the name stays "file".
    const size_type dot = LastDot(path);
    if (dot != npos && (sep == npos || dot > sep)) end = dot;
  }
  return QVStringA(path.CStr() + begin, end - begin);
}

QVStringA ExtractFileExt(const QVStringA& path) {
  const size_type dot = LastDot(path);
  return dot == npos ? QVStringA() : QVStringA(path.CStr() + dot, path.Length() - dot);
}

QVStringA ChangeFileExt(const QVStringA& path, const QVStringA& extension) {
  const size_type dot = LastDot(path);
  QVStringA result(path.CStr(), dot == npos ? path.Length() : dot);
  result.Append(extension);
  return result;
}

QVStringA IncludeTrailingChar(const QVStringA& path, char ch) {
  QVStringA result(path);
  // An empty path stays empty, so it never turns into the root "/".
  if (!path.IsEmpty() && path[path.Length() - 1] != ch) result.Append(&ch, 1);
  return result;
}

QVStringA IncludeTrailingBackslash(const QVStringA& path) {
  if (!path.IsEmpty() && IsSeparator(path[path.Length() - 1])) return path;
  return IncludeTrailingChar(path, '/');
}

std::string ToAnsiString(const QVStringA& text) { return text.StdStr(); }

std::u16string ToUnicodeString(const QVStringA& text) { return Utf8ToUtf16(text.View()); }

bool WideToMultiByte(const QVStringW& in, unsigned codePage, QVStringA& out) {
  if (in.IsEmpty()) {
    out.Clear();
    return true;
  }
  // One UTF-16 unit gives at most three UTF-8 bytes (a surrogate pair gives four for two units).
  // The product is taken in 64 bits so that it cannot wrap before the check.
  if (static_cast<std::uint64_t>(in.Length()) * 3 >= npos) in.ThrowRangeError();
  std::string utf8 = Utf16ToUtf8(in.View());
  switch (codePage) {
    case CodePageUtf8:
      break;
    case CodePageAnsi:
    case CodePageCp1252:
      utf8 = Utf8ToCp1252(utf8);
      break;
    default:
      out.Clear();
      return false;
  }
  out = QVStringA(std::move(utf8));
  // Empty input has already returned true, so an empty result here means that the conversion
  // failed.
  return !out.IsEmpty();
}

bool ToUTF8(const QVStringW& in, QVStringA& out) { return WideToMultiByte(in, CodePageUtf8, out); }

QVStringA UTF8Encode(const QVStringW& in) {
  QVStringA out;
  if (!ToUTF8(in, out)) throw QVException(QVStringA("UTF8 encoding failed!"));
  return out;
}

}  // namespace qvt
