#pragma once
// Four-part version number major.minor.release.build; 0.0.0.0 is no version.
#include <cstdint>

#include "Qvformat.h"
#include "Qvstring.h"

namespace qvt {

class QVVersion : public IFormatable {
 public:
  QVVersion() = default;
  QVVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t release, std::uint32_t build)
      : minor_(minor), major_(major), build_(build), release_(release) {}
  // Never throws: an unreadable text leaves 0.0.0.0.
  explicit QVVersion(const QVStringA& text) { Parse(text); }

  // Dotted decimal text; false and 0.0.0.0 when it cannot be read.
  bool Parse(const QVStringA& text);
  void Clear() { minor_ = major_ = build_ = release_ = 0; }
  bool IsValid() const { return (minor_ | major_ | build_ | release_) != 0; }

  std::uint32_t Major() const { return major_; }
  std::uint32_t Minor() const { return minor_; }
  std::uint32_t Release() const { return release_; }
  std::uint32_t Build() const { return build_; }
  void SetRelease(std::uint32_t release) { release_ = release; }
  void SetBuild(std::uint32_t build) { build_ = build; }

  // The first count components joined by "." (0 counts as 1, at most 4).
  QVStringA ToString(unsigned count = 4) const;
  QVStringA FormatText() const override { return ToString(4); }

  friend bool operator<(const QVVersion& a, const QVVersion& b) { return a.Compare(b) < 0; }
  friend bool operator>(const QVVersion& a, const QVVersion& b) { return a.Compare(b) > 0; }
  friend bool operator==(const QVVersion& a, const QVVersion& b) { return a.Compare(b) == 0; }
  friend bool operator!=(const QVVersion& a, const QVVersion& b) { return a.Compare(b) != 0; }

 private:
  int Compare(const QVVersion& other) const;

  std::uint32_t minor_ = 0;
  std::uint32_t major_ = 0;
  std::uint32_t build_ = 0;
  std::uint32_t release_ = 0;
};

}  // namespace qvt
