/*
 * Names a system version either through a table of known Windows releases or directly from what
 * uname reports. Current() builds one object from ReadRunningSystem and keeps it for the life of
 * the process; a record marked as Windows goes through Detect instead. Both Detect and the public
 * comparison rest on the static IsAtLeast.
 */
#include "Qvosversion.h"

#include <sys/utsname.h>

#include <cstdio>

namespace qvt {

const QVOSVersion::WinVersion* QVOSVersion::Table() {
  // Order matters, since Detect takes the first row reached: a higher service pack must stand
  // before a lower one, and the 0.0.0 rows, which match any version of their kind, must stay last.
  // TableSize has to follow the number of rows; a larger value would add empty rows.
  static const WinVersion table[TableSize] = {
      {10, 0, 0, false, "Windows 10"},
      {10, 0, 0, true, "Windows Server 2016 Technical Preview"},
      {6, 3, 0, false, "Windows 8.1"},
      {6, 3, 0, true, "Windows Server 2012 R2"},
      {6, 2, 0, false, "Windows 8"},
      {6, 2, 0, true, "Windows Server 2012"},
      {6, 1, 1, false, "Windows 7 SP1"},
      {6, 1, 0, false, "Windows 7"},
      {6, 1, 0, true, "Windows Server 2008 R2"},
      {6, 0, 0, true, "Windows Server 2008"},
      {6, 0, 2, false, "Windows Vista SP2"},
      {6, 0, 1, false, "Windows Vista SP1"},
      {6, 0, 0, false, "Windows Vista"},
      {5, 2, 0, true, "Windows Server 2003 R2"},
      {5, 2, 0, true, "Windows Server 2003"},
      {5, 1, 3, false, "Windows XP SP3"},
      {5, 1, 2, false, "Windows XP SP2"},
      {5, 1, 1, false, "Windows XP SP1"},
      {5, 1, 0, false, "Windows XP"},
      {5, 0, 0, false, "Windows 2000"},
      {0, 0, 0, true, "unknown Windows server version"},
      {0, 0, 0, false, "unknown Windows verison"},
  };
  return table;
}

const QVOSVersion::WinVersion& QVOSVersion::Default() {
  static const WinVersion row{0, 0, 0, false, "unknown Windows verison"};
  return row;
}

bool QVOSVersion::IsAtLeast(const WinVersion& system, std::uint16_t major, std::uint16_t minor,
                            std::uint16_t servicePack) {
  // The first differing part decides: 10.0 is at least 6.3 because 10 > 6, and the minor number is
  // not looked at.
  if (system.major != major) return system.major > major;
  if (system.minor != minor) return system.minor > minor;
  return system.servicePack >= servicePack;
}

// A client system 6.1 with service pack 2 fails the rows down to 6.2 and stops at 6.1 with service
// pack 1, "Windows 7 SP1".
const QVOSVersion::WinVersion& QVOSVersion::Detect(const WinVersion& system) {
  const WinVersion* table = Table();
  for (unsigned i = 0; i < TableSize; ++i)
    if (table[i].server == system.server &&
        IsAtLeast(system, table[i].major, table[i].minor, table[i].servicePack))
      return table[i];
  return Default();
}

QVOSVersion::WinVersion QVOSVersion::ReadRunningSystem() {
  WinVersion system = Default();
  utsname info{};
  if (uname(&info) != 0) return system;
  unsigned major = 0, minor = 0, patch = 0;
  // Parts that cannot be read stay 0: "5.15.0-91-generic" gives 5, 15 and 0, and "6.1" gives a
  // patch level of 0.
  std::sscanf(info.release, "%u.%u.%u", &major, &minor, &patch);
  system.major = static_cast<std::uint16_t>(major);
  system.minor = static_cast<std::uint16_t>(minor);
  system.servicePack = static_cast<std::uint16_t>(patch);
  system.name = QVStringA(info.sysname) + " " + info.release;
  return system;
}

QVOSVersion::QVOSVersion(const WinVersion& system, bool windows) {
  // For Windows the table row replaces the record's own numbers too, so 6.1 with service pack 2 is
  // kept as service pack 1.
  const WinVersion& row = windows ? Detect(system) : system;
  major_ = row.major;
  minor_ = row.minor;
  servicePack_ = row.servicePack;
  server_ = row.server;
  name_ = row.name;
}

const QVOSVersion& QVOSVersion::Current() {
  static const QVOSVersion current(ReadRunningSystem(), false);
  return current;
}

bool QVOSVersion::IsAtLeast(std::uint16_t major, std::uint16_t minor, std::uint16_t servicePack) const {
  // The name stays empty, as the comparison reads only the numbers.
  const WinVersion own{major_, minor_, servicePack_, server_, {}};
  return IsAtLeast(own, major, minor, servicePack);
}

}  // namespace qvt
