#pragma once
// The name and version of the system the process runs on. A Windows system
// is named by the table of known versions; any other system (Linux here) by
// its own name and kernel release.
#include <cstdint>

#include "Qvstring.h"

namespace qvt {

class QVOSVersion {
 public:
  struct WinVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t servicePack = 0;
    bool server = false;
    QVStringA name;
  };

  static constexpr unsigned TableSize = 22;
  // The known Windows versions, newest first.
  static const WinVersion* Table();
  // {0, 0, 0, no server, "unknown Windows verison"}.
  static const WinVersion& Default();

  // True when system's version is at least major.minor with the service pack.
  static bool IsAtLeast(const WinVersion& system, std::uint16_t major, std::uint16_t minor,
                        std::uint16_t servicePack);
  // The first table row of the system's kind that it reaches; Default() when none.
  static const WinVersion& Detect(const WinVersion& system);

  // The record of the running system: uname's system name and release,
  // major, minor and patch level of the release in the version fields.
  static WinVersion ReadRunningSystem();

  // windows: the record came from a Windows version query, so it is named by
  // the table; otherwise it is taken as it is.
  QVOSVersion(const WinVersion& system, bool windows);

  // The process-wide object of the running system, made on first use.
  static const QVOSVersion& Current();

  std::uint16_t GetMajor() const { return major_; }
  std::uint16_t GetMinor() const { return minor_; }
  std::uint16_t GetServicePack() const { return servicePack_; }
  bool IsServer() const { return server_; }
  const QVStringA& GetName() const { return name_; }
  bool IsAtLeast(std::uint16_t major, std::uint16_t minor, std::uint16_t servicePack) const;

 private:
  std::uint16_t major_ = 0;
  std::uint16_t minor_ = 0;
  std::uint16_t servicePack_ = 0;
  bool server_ = false;
  QVStringA name_;
  std::uint32_t reserved_ = 0;  // always 0
};

}  // namespace qvt
