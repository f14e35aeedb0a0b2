/*
 * Wraps a standard string behind 32-bit lengths for two character types, with the case rules
 * supplied by a traits class. Text enters through the constructors, Append, Insert, Replace or
 * formatting, and the size checks on these paths keep the length below npos, which leaves that
 * value free as a marker. The searches share FindWith and differ just in the equality test they
 * pass; the partial comparisons share ComparePart. Edits change the string in place and return it
 * for chaining, while the path and conversion functions at the end return or fill separate
 * strings.
 */
#pragma once
// The library's text type. QVStringA holds UTF-8 text, QVStringW UTF-16.
// Copies are independent values (the standard string does the buffer work);
// positions and counts are 32-bit, with npos for "not found" / "to the end".
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qvt {

namespace detail {
[[noreturn]] void ThrowRangeError();
[[noreturn]] void ThrowConvertError();
// German locale case rule: the plain one-to-one upper-casing of the
// Windows-1252 letters of platform/rtl (AnsiUpperChar); ß stays ß.
char32_t UpperLocale(char32_t ch);
// count is in bytes and holds for both texts, so spellings of different byte length cannot be
// compared as equal.
bool EqualNoCaseLocaleUtf8(const char* a, const char* b, std::size_t count);
void FormatInto(std::string& out, const char* pattern, va_list args);
}  // namespace detail

// Bits that may be combined; when both case flags are set, Replace uses the locale rule.
enum ReplaceFlags : unsigned {
  ReplaceIgnoreCase = 1,
  ReplaceOnce = 2,
  ReplaceIgnoreCaseLocale = 4,
};

class QVStringBase {
 public:
  using size_type = std::uint32_t;
  // Reserved as a marker, so the longest text has 0xFFFFFFFE characters.
  static constexpr size_type npos = 0xFFFFFFFFu;
};

// The runtime's case rule is the "C" locale's: only ASCII letters fold.
template <class CharT>
struct QVStringTraitsBasic {
  using char_type = CharT;
  static std::size_t Length(const CharT* text) { return std::char_traits<CharT>::length(text); }
  static CharT ToUpper(CharT c) { return (c >= 'a' && c <= 'z') ? static_cast<CharT>(c - 'a' + 'A') : c; }
  static bool EqualNoCase(const CharT* a, const CharT* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      if (ToUpper(a[i]) != ToUpper(b[i])) return false;
    return true;
  }
};

struct QVStringTraitsA : QVStringTraitsBasic<char> {
  static bool EqualNoCaseLocale(const char* a, const char* b, std::size_t count) {
    return detail::EqualNoCaseLocaleUtf8(a, b, count);
  }
};

struct QVStringTraitsW : QVStringTraitsBasic<char16_t> {
  static bool EqualNoCaseLocale(const char16_t* a, const char16_t* b, std::size_t count) {
    // Folds one UTF-16 unit at a time, so the halves of a surrogate pair are looked up separately.
    for (std::size_t i = 0; i < count; ++i)
      if (detail::UpperLocale(a[i]) != detail::UpperLocale(b[i])) return false;
    return true;
  }
};

template <class CharT, class Traits>
class QVStringBasic : public QVStringBase {
 public:
  using char_type = CharT;
  using std_string = std::basic_string<CharT>;
  using view_type = std::basic_string_view<CharT>;

  QVStringBasic() = default;
  // A null pointer gives an empty string.
  QVStringBasic(const CharT* text) {
    if (text) Append(text, CheckedSize(Traits::Length(text)));
  }
  // A null text is acceptable only with count 0, where Append returns before touching it.
  QVStringBasic(const CharT* text, size_type count) { Append(text, count); }
  QVStringBasic(const std_string& text) : s_(text) { CheckedSize(s_.size()); }
  QVStringBasic(std_string&& text) : s_(std::move(text)) { CheckedSize(s_.size()); }
  explicit QVStringBasic(view_type text) { Append(text.data(), CheckedSize(text.size())); }

  // The one shared empty string; default value of string parameters.
  static const QVStringBasic& Empty() {
    // Built on first use and alive until the program ends, so a reference to it may be kept as a
    // default argument.
    static const QVStringBasic empty;
    return empty;
  }

  size_type Length() const { return static_cast<size_type>(s_.size()); }
  // Counting the terminator, as the buffer holds it.
  size_type Capacity() const { return static_cast<size_type>(s_.capacity() + 1); }
  bool IsEmpty() const { return s_.empty(); }
  const CharT* CStr() const { return s_.c_str(); }
  // Not range-checked. Index Length() reads the terminator; anything beyond is undefined.
  const CharT& operator[](size_type i) const { return s_[i]; }
  CharT& operator[](size_type i) { return s_[i]; }
  const std_string& StdStr() const { return s_; }
  view_type View() const { return s_; }

  // Room for n characters and the terminator.
  void Reserve(size_type n) {
    // The terminator would need a slot at n + 1, which no longer fits 32 bits for npos.
    if (n == npos) ThrowRangeError();
    s_.reserve(n);
  }
  // Swapping with a fresh string gives the buffer back, whereas clear() on the standard string
  // would normally keep its capacity.
  void Clear() { std_string().swap(s_); }
  void Resize(size_type n) {
    if (n == npos) ThrowRangeError();
    s_.resize(n);
  }

  QVStringBasic& Append(const CharT* text, size_type count) {
    if (count == 0) return *this;
    // Subtracting avoids a 32-bit wrap that Length() + count could suffer. With Length() 10, a
    // count of 4294967284 is the largest accepted and gives npos - 1 in total.
    if (count >= npos - Length()) ThrowRangeError();
    s_.append(text, count);
    return *this;
  }
  QVStringBasic& Append(const QVStringBasic& other, size_type pos, size_type count) {
    // A pos equal to the length is valid and appends nothing; only one beyond it throws. A count
    // running past the end, npos included, is cut to what is left.
    if (pos > other.Length()) ThrowRangeError();
    if (count > other.Length() - pos) count = other.Length() - pos;
    // When a string is appended to itself, the part is copied out first so that the source does
    // not move while the buffer grows.
    if (&other == this) {
      const QVStringBasic part(CStr() + pos, count);
      return Append(part.CStr(), count);
    }
    return Append(other.CStr() + pos, count);
  }
  QVStringBasic& Append(const QVStringBasic& other) { return Append(other, 0, npos); }
  QVStringBasic& Append(const CharT* text) {
    return text ? Append(text, CheckedSize(Traits::Length(text))) : *this;
  }
  QVStringBasic& Insert(size_type pos, const CharT* text, size_type count) {
    if (count == 0) return *this;
    if (count >= npos - Length()) ThrowRangeError();
    // A position past the end means the end, unlike Append with a position, which throws.
    if (pos > Length()) pos = Length();
    s_.insert(pos, text, count);
    return *this;
  }

  // Shorter texts order first; equal lengths order by unsigned characters.
  int Compare(const QVStringBasic& other) const {
    // This is not alphabetical order: "b" sorts before "aa" because 1 is less than 2. The result
    // is still a consistent order for sorted containers, and 0 agrees with operator==.
    if (Length() != other.Length()) return Length() < other.Length() ? -1 : 1;
    return s_.compare(other.s_);
  }
  friend bool operator<(const QVStringBasic& a, const QVStringBasic& b) { return a.Compare(b) < 0; }
  friend bool operator==(const QVStringBasic& a, const QVStringBasic& b) { return a.s_ == b.s_; }

  // Compares n characters of this string from pos with the start of other.
  int Compare(const QVStringBasic& other, size_type n, size_type pos) const {
    return ComparePart(other, n, pos, false);
  }
  // Folds with detail::UpperLocale, not with the ASCII-only rule that find_nocase uses.
  int CompareNoCase(const QVStringBasic& other, size_type n, size_type pos) const {
    return ComparePart(other, n, pos, true);
  }

  size_type find(const CharT* text, size_type count, size_type pos = 0) const {
    return FindWith(text, count, pos, [](const CharT* a, const CharT* b, size_t n) {
      return std::char_traits<CharT>::compare(a, b, n) == 0;
    });
  }
  size_type find_nocase(const CharT* text, size_type count, size_type pos = 0) const {
    return FindWith(text, count, pos, &Traits::EqualNoCase);
  }
  // For UTF-8 text, count and the returned position are in bytes, and a match covers exactly count
  // bytes.
  size_type find_nocase_locale(const CharT* text, size_type count, size_type pos = 0) const {
    return FindWith(text, count, pos, &Traits::EqualNoCaseLocale);
  }
  // Last occurrence that ends at or before pos (npos: the end).
  size_type rfind(const CharT* text, size_type count, size_type pos = npos) const {
    // pos bounds the end of the match, not its start. In "a/b/c" a search for "/" with pos 3
    // starts at index 2 and finds 1; with npos it starts at index 4 and finds 3.
    const size_type end = pos == npos ? Length() : pos;
    if (count == 0) return end < Length() ? end : Length();
    if (end < count || count > Length()) return npos;
    size_type start = end - count;
    // A pos more than count characters past the end finds nothing; a smaller excess is pulled back
    // to the last place where the text fits.
    if (start > Length()) return npos;
    if (start > Length() - count) start = Length() - count;  // never compare past the end
    // i starts one too high because the condition lowers it before the body runs; this lets the
    // unsigned index reach 0 and stop there.
    for (size_type i = start + 1; i-- > 0;)
      if (s_[i] == text[0] && std::char_traits<CharT>::compare(s_.data() + i, text, count) == 0) return i;
    return npos;
  }

  // Works in two passes: the first counts the matches to get the exact new length, the second
  // copies into a separate buffer. Matches do not overlap and inserted text is not searched again:
  // replacing "aa" by "b" in "aaa" finds one match at 0, resumes at 2 and gives "ba". As s_ is
  // replaced only at the end, text and replacement may point into this string.
  QVStringBasic& Replace(const CharT* text, size_type count, const CharT* replacement,
                         size_type replacementCount, unsigned flags = 0, size_type start = 0) {
    if (count == 0 || IsEmpty()) return *this;
    const size_type limit = (flags & ReplaceOnce) ? 1 : npos;
    auto next = [&](size_type from) {
      if (flags & ReplaceIgnoreCaseLocale) return find_nocase_locale(text, count, from);
      if (flags & ReplaceIgnoreCase) return find_nocase(text, count, from);
      return find(text, count, from);
    };
    size_type occurrences = 0;
    for (size_type p = next(start); p != npos && occurrences < limit; p = next(p + count)) ++occurrences;
    // Also covers a start beyond the end, where the search gives npos, so the copying below can
    // rely on start being in range.
    if (occurrences == 0) return *this;
    // Computed in 64 bits, so growth past the 32-bit limit is seen before anything is allocated.
    // The subtraction cannot go negative, since the matches lie side by side within the string.
    const std::uint64_t newLength = std::uint64_t(Length()) - std::uint64_t(count) * occurrences +
                                    std::uint64_t(replacementCount) * occurrences;
    if (newLength >= npos) ThrowRangeError();
    std_string out;
    out.reserve(static_cast<size_t>(newLength));
    out.append(s_, 0, start);
    size_type from = start;
    for (size_type done = 0; done < occurrences; ++done) {
      // Repeats the search of the counting pass over unchanged text, so it finds the same matches
      // and p is never npos.
      const size_type p = next(from);
      out.append(s_, from, p - from);
      out.append(replacement, replacementCount);
      from = p + count;
    }
    out.append(s_, from);
    s_ = std::move(out);
    return *this;
  }

  // Removes trailing codes 1..32 and trailing characters of the set.
  QVStringBasic& TrimRight(const CharT* set = nullptr, size_type setCount = 0) {
    // The set adds to the blanks and control codes, it does not replace them: "ab; \n" with the
    // set ";" shrinks from 5 characters to 2.
    size_t n = s_.size();
    while (n > 0 && Trimmable(s_[n - 1], set, setCount)) --n;
    s_.resize(n);
    return *this;
  }

  // Removes leading codes 1..32 and leading characters of the set.
  QVStringBasic& TrimLeft(const CharT* set = nullptr, size_type setCount = 0) {
    size_t n = 0;
    while (n < s_.size() && Trimmable(s_[n], set, setCount)) ++n;
    s_.erase(0, n);
    return *this;
  }

  // printf-style formatting; the string becomes the formatted text.
  QVStringBasic& FormatV(const char* pattern, va_list args) requires std::is_same_v<CharT, char> {
    detail::FormatInto(s_, pattern, args);
    return *this;
  }
  // The attribute counts the hidden this as argument 1, so the pattern is 2 and the values start
  // at 3.
  [[gnu::format(printf, 2, 3)]] QVStringBasic& Format(const char* pattern,
                                                      ...) requires std::is_same_v<CharT, char> {
    va_list args;
    va_start(args, pattern);
    detail::FormatInto(s_, pattern, args);
    va_end(args);
    return *this;
  }

  [[noreturn]] void ThrowRangeError() const { detail::ThrowRangeError(); }
  [[noreturn]] void ThrowConvertError() const { detail::ThrowConvertError(); }

  friend QVStringBasic operator+(const QVStringBasic& l, const QVStringBasic& r) {
    QVStringBasic s(l);
    s.Append(r);
    return s;
  }
  // A null l counts as empty text.
  friend QVStringBasic operator+(const CharT* l, const QVStringBasic& r) {
    QVStringBasic s(l);
    s.Append(r);
    return s;
  }
  friend QVStringBasic operator+(const QVStringBasic& l, const CharT* r) {
    QVStringBasic s(l);
    s.Append(r);
    return s;
  }
  // The overloads taking a temporary build the result in that temporary's buffer, so a chain such
  // as a + b + c copies a once and then keeps appending. Here the left text is pushed in at the
  // front of r.
  friend QVStringBasic operator+(const QVStringBasic& l, QVStringBasic&& r) {
    r.Insert(0, l.CStr(), l.Length());
    return std::move(r);
  }
  friend QVStringBasic operator+(const CharT* l, QVStringBasic&& r) {
    if (l) r.Insert(0, l, CheckedSize(Traits::Length(l)));
    return std::move(r);
  }
  friend QVStringBasic operator+(QVStringBasic&& l, const QVStringBasic& r) {
    l.Append(r);
    return std::move(l);
  }
  friend QVStringBasic operator+(QVStringBasic&& l, const CharT* r) {
    l.Append(r);
    return std::move(l);
  }
  // Both operands are temporaries; without this overload the two single-temporary forms would be
  // equally good and the call ambiguous.
  friend QVStringBasic operator+(QVStringBasic&& l, QVStringBasic&& r) {
    l.Append(r);
    return std::move(l);
  }

 private:
  // Must run before the narrowing: a size of 2^32 + 5 would otherwise turn into 5.
  static size_type CheckedSize(std::size_t n) {
    if (n >= npos) detail::ThrowRangeError();
    return static_cast<size_type>(n);
  }

  // NUL and codes above 32 stay unless the set holds them.
  static bool Trimmable(CharT ch, const CharT* set, size_type setCount) {
    const auto code = static_cast<std::make_unsigned_t<CharT>>(ch);
    if (code >= 1 && code <= 32) return true;
    return set && std::char_traits<CharT>::find(set, setCount, ch) != nullptr;
  }

  template <class Equal>
  size_type FindWith(const CharT* text, size_type count, size_type pos, Equal equal) const {
    // Empty text is found at pos itself, even at the very end. Because pos is within the string
    // here, the subtraction below cannot wrap.
    if (pos > Length()) return npos;
    if (count == 0) return pos;
    if (count > Length() - pos) return npos;
    for (size_type i = pos; i <= Length() - count; ++i)
      if (equal(s_.data() + i, text, count)) return i;
    return npos;
  }

  // Compares at most n characters, but no more than other holds: "abcdef" from 2 against "cd" with
  // n 10 compares two characters and gives 0. If this string runs out first it orders lower: "abc"
  // from 1 against "bcd" with n 3 has 2 characters against 3 and gives -1.
  int ComparePart(const QVStringBasic& other, size_type n, size_type pos, bool noCase) const {
    if (pos > Length()) ThrowRangeError();
    const size_type otherLength = n < other.Length() ? n : other.Length();
    size_type ownLength = n <= other.Length() ? (n < Length() ? n : Length()) : otherLength;
    if (ownLength > Length() - pos) ownLength = Length() - pos;
    if (ownLength != otherLength) return ownLength < otherLength ? -1 : 1;
    for (size_type i = 0; i < ownLength; ++i) {
      char32_t a = static_cast<std::make_unsigned_t<CharT>>(s_[pos + i]);
      char32_t b = static_cast<std::make_unsigned_t<CharT>>(other.s_[i]);
      if (noCase) {
        a = detail::UpperLocale(a);
        b = detail::UpperLocale(b);
      }
      if (a != b) return a < b ? -1 : 1;
    }
    return 0;
  }

  // Its size stays below npos, which makes the cast in Length() lossless. FormatInto writes here
  // without that check, but its length is an int and so fits.
  std_string s_;
};

using QVStringA = QVStringBasic<char, QVStringTraitsA>;
using QVStringW = QVStringBasic<char16_t, QVStringTraitsW>;

// Index of the last character of text that occurs in set; NUL never matches.
QVStringA::size_type FindLastOf(const char* set, const QVStringA& text);

// Path functions; "/" and "\" both separate folders.
QVStringA ExtractFilePath(const QVStringA& path);
QVStringA ExtractFileName(const QVStringA& path, bool withExtension = true);
// The result includes the dot, and is empty when there is none.
QVStringA ExtractFileExt(const QVStringA& path);
// The old dot goes with the old extension, so the new one has to bring its own.
QVStringA ChangeFileExt(const QVStringA& path, const QVStringA& extension);
QVStringA IncludeTrailingChar(const QVStringA& path, char ch);
// Appends this platform's separator "/" unless the path already ends with one.
QVStringA IncludeTrailingBackslash(const QVStringA& path);

// The program's own string types: UTF-8 bytes and UTF-16.
std::string ToAnsiString(const QVStringA& text);
std::u16string ToUnicodeString(const QVStringA& text);

// Code pages understood by WideToMultiByte.
constexpr unsigned CodePageAnsi = 0;  // the system's ANSI code page: Windows-1252
constexpr unsigned CodePageCp1252 = 1252;
constexpr unsigned CodePageUtf8 = 65001;

// False, with out emptied, for an unknown code page; empty input succeeds.
bool WideToMultiByte(const QVStringW& in, unsigned codePage, QVStringA& out);
bool ToUTF8(const QVStringW& in, QVStringA& out);
// Throws QVException where ToUTF8 gives false.
QVStringA UTF8Encode(const QVStringW& in);

}  // namespace qvt
