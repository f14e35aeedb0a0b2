#pragma once
// The "%1".."%n" formatter: every argument supplies its own text, so the same
// argument may appear several times, in any order, or not at all.
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "Qvstring.h"

namespace qvt {

template <class S>
class IFormatableBasic {
 public:
  virtual ~IFormatableBasic() = default;
  // The text that stands for the value in a formatted result.
  virtual S FormatText() const = 0;
};

using IFormatable = IFormatableBasic<QVStringA>;

// Number parser of the placeholders and the version text. Skips codes 1..32,
// takes a sign; *end is the start of text when no digit was read; an overflow
// gives 0xFFFFFFFF and error code 34.
std::uint32_t StrToUL(const char* text, const char** end, int base, unsigned flags = 0, int* error = nullptr);

// Writes value in base (2..36, otherwise 10) with a leading "-", terminated;
// returns the characters written without the terminator. 66 bytes always suffice.
int Int64ToChars(std::int64_t value, char* buffer, int base = 10);

// Decimal text of an integer.
QVStringA Int64ToString(std::int64_t value);

namespace format_base {

template <class T>
concept FormatInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
    !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

// One argument, its text made when the argument is built.
class FormatableArgBasic : public IFormatable {
 public:
  FormatableArgBasic(const QVStringA& text) : text_(text) {}
  FormatableArgBasic(const char* text) : text_(text) {}
  FormatableArgBasic(const std::string& text) : text_(text) {}
  template <FormatInteger T>
  FormatableArgBasic(T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t))
      text_ = Unsigned64(value);
    else
      text_ = Int64ToString(static_cast<std::int64_t>(value));
  }
  FormatableArgBasic(const IFormatable& value) : text_(value.FormatText()) {}

  QVStringA FormatText() const override { return text_; }

 private:
  static QVStringA Unsigned64(std::uint64_t value);
  QVStringA text_;
};

template <class T>
decltype(auto) AsFormatable(const T& value) {
  if constexpr (std::is_base_of_v<IFormatable, T>)
    return static_cast<const IFormatable&>(value);
  else
    return FormatableArgBasic(value);
}

}  // namespace format_base

// A number with printf-style layout. Kind: 0 int, 1 unsigned, 2 long,
// 3 unsigned long, 4 long long, 5 unsigned long long, 6 float, 7 double,
// 8 long double.
class FmtNumberBasic : public IFormatable {
 public:
  enum Kind : std::uint32_t {
    KindInt,
    KindUInt,
    KindLong,
    KindULong,
    KindLongLong,
    KindULongLong,
    KindFloat,
    KindDouble,
    KindLongDouble
  };

  FmtNumberBasic(int value) : kind(KindInt) { value_.i = value; }
  FmtNumberBasic(unsigned value) : kind(KindUInt) { value_.u = value; }
  FmtNumberBasic(long value) : kind(KindLong) { value_.i = value; }
  FmtNumberBasic(unsigned long value) : kind(KindULong) { value_.u = value; }
  FmtNumberBasic(long long value) : kind(KindLongLong) { value_.i = value; }
  FmtNumberBasic(unsigned long long value) : kind(KindULongLong) { value_.u = value; }
  FmtNumberBasic(float value) : kind(KindFloat) { value_.d = value; }
  FmtNumberBasic(double value) : kind(KindDouble) { value_.d = value; }
  FmtNumberBasic(long double value) : kind(KindLongDouble) { longDouble_ = value; }
  // A text that is ready and returned unchanged.
  explicit FmtNumberBasic(const QVStringA& presetText) : preset(true), text(presetText) {}

  QVStringA FormatText() const override;

  std::uint32_t kind = KindInt;
  bool hex = false;   // upper-case hexadecimal for integers
  bool plus = false;  // always a sign
  bool left = false;  // left-justified in the width
  std::uint32_t width = 0;
  std::uint32_t precision = 1;
  bool preset = false;
  QVStringA text;

 private:
  union {
    std::int64_t i;
    std::uint64_t u;
    double d;
  } value_{};
  long double longDouble_ = 0;
};

// pattern with "%n" replaced by the text of args[n - 1]; "%%" gives "%";
// a placeholder without an argument stays as written.
QVStringA Format(const QVStringA& pattern, const IFormatable* const* args, unsigned count);

// Format(pattern, value, ...): each value is a text, an integer or an IFormatable.
template <class T>
concept FormatArgument =
    std::is_base_of_v<IFormatable, T> || std::is_constructible_v<format_base::FormatableArgBasic, const T&>;

template <FormatArgument... Args>
requires(sizeof...(Args) > 0) QVStringA Format(const QVStringA& pattern, const Args&... args) {
  auto call = [&pattern](const auto&... wrapped) {
    const IFormatable* pointers[] = {&static_cast<const IFormatable&>(wrapped)...};
    return Format(pattern, static_cast<const IFormatable* const*>(pointers),
                  static_cast<unsigned>(sizeof...(Args)));
  };
  return call(format_base::AsFormatable(args)...);
}

inline QVStringA Format(const QVStringA& pattern) {
  return Format(pattern, static_cast<const IFormatable* const*>(nullptr), 0u);
}

}  // namespace qvt
