/*
 * Checks how version numbers are turned into Windows names by a table, how versions are compared,
 * and how the running system is named. The table and comparison tests use hand-made records, so
 * they do not depend on the machine; the last test compares the current version with what uname
 * reports.
 */
#include "Qvosversion.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

using qvt::QVOSVersion;

TEST(QVOSVersion, TableLookup) {
  struct Case {
    std::uint16_t major, minor, servicePack;
    bool server;
    const char* expected;
  };
  // A version without a row of its own gets the nearest lower one of its kind, client or server:
  // 6.0 SP3 becomes "Windows Vista SP2" and 11.5 "Windows 10". 4.0 lies below the named rows and
  // ends at the unknown name.
  const Case cases[] = {
      {6, 1, 1, false, "Windows 7 SP1"},
      {6, 1, 0, false, "Windows 7"},
      {6, 1, 0, true, "Windows Server 2008 R2"},
      {6, 0, 2, false, "Windows Vista SP2"},
      {6, 0, 3, false, "Windows Vista SP2"},
      {6, 0, 0, true, "Windows Server 2008"},
      {10, 0, 0, false, "Windows 10"},
      {11, 5, 0, false, "Windows 10"},
      {10, 0, 0, true, "Windows Server 2016 Technical Preview"},
      {6, 3, 0, false, "Windows 8.1"},
      {5, 2, 0, true, "Windows Server 2003 R2"},  // row 14 is never reached
      {5, 1, 2, false, "Windows XP SP2"},
      {5, 0, 0, false, "Windows 2000"},
      {4, 0, 0, false, "unknown Windows verison"},
      {4, 0, 0, true, "unknown Windows server version"},
      {0, 0, 0, false, "unknown Windows verison"},  // a failed query keeps the start record
  };
  for (const Case& c : cases) {
    const QVOSVersion::WinVersion system{c.major, c.minor, c.servicePack, c.server, {}};
    const QVOSVersion version(system, true);
    EXPECT_EQ(version.GetName().StdStr(), c.expected)
        << c.major << "." << c.minor << " SP" << c.servicePack << (c.server ? " server" : "");
  }
}

TEST(QVOSVersion, TableRowsInOrder) {
  const QVOSVersion::WinVersion* table = QVOSVersion::Table();
  EXPECT_EQ(table[0].name.StdStr(), "Windows 10");
  // The R2 row stands ahead of the plain one, so a 5.2 server is given the R2 name.
  EXPECT_EQ(table[13].name.StdStr(), "Windows Server 2003 R2");
  EXPECT_EQ(table[14].name.StdStr(), "Windows Server 2003");
  EXPECT_EQ(table[21].name.StdStr(), "unknown Windows verison");
  EXPECT_EQ(QVOSVersion::Default().name.StdStr(), "unknown Windows verison");
  EXPECT_FALSE(QVOSVersion::Default().server);
}

TEST(QVOSVersion, IsAtLeastComparesMajorMinorServicePack) {
  const QVOSVersion::WinVersion system{6, 1, 1, false, {}};
  EXPECT_TRUE(QVOSVersion::IsAtLeast(system, 6, 1, 1));
  // The first differing part decides: minor 1 beats 0, so service pack 9 no longer counts.
  EXPECT_TRUE(QVOSVersion::IsAtLeast(system, 6, 0, 9));
  EXPECT_TRUE(QVOSVersion::IsAtLeast(system, 5, 9, 9));
  EXPECT_FALSE(QVOSVersion::IsAtLeast(system, 6, 1, 2));
  EXPECT_FALSE(QVOSVersion::IsAtLeast(system, 6, 2, 0));
  EXPECT_FALSE(QVOSVersion::IsAtLeast(system, 7, 0, 0));
}

TEST(QVOSVersion, RunningSystemIsNamedByItsKernelRelease) {
  utsname info{};
  ASSERT_EQ(uname(&info), 0);
  const QVOSVersion& current = QVOSVersion::Current();
  EXPECT_EQ(current.GetName().StdStr(), std::string(info.sysname) + " " + info.release);
  // stoi stops at the first dot, so a release such as "5.15.0" gives 5.
  EXPECT_EQ(current.GetMajor(), std::stoi(info.release));
  EXPECT_FALSE(current.IsServer());
  EXPECT_TRUE(current.IsAtLeast(current.GetMajor(), current.GetMinor(), current.GetServicePack()));
  EXPECT_FALSE(current.IsAtLeast(current.GetMajor() + 1, 0, 0));
}
