/*
 * Sets environment variables for one scope at a time and compares the path strings that come back.
 * The application folder comes from VUMO_APP_DIR, or from the folder of the running test program
 * when that variable is unset or empty; the autostart folder comes from XDG_CONFIG_HOME, with HOME
 * as the fallback. An EnvScope object has to be alive while the function under test is called.
 */
#include "AppPaths.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace {

TEST(AppPaths, AppDirFromTheEnvironmentWithoutTrailingSeparator) {
  struct Case {
    const char* env;
    const char* dir;
  };
  // Both separators go from "/opt/vumo//", but "/" stays, since the root has no shorter name.
  const Case cases[] = {
      {"/opt/vumo", "/opt/vumo"}, {"/opt/vumo/", "/opt/vumo"}, {"/opt/vumo//", "/opt/vumo"}, {"/", "/"}};
  for (const auto& c : cases) {
    EnvScope env("VUMO_APP_DIR", c.env);
    EXPECT_EQ(GetAppDir(), c.dir) << c.env;
  }
}

TEST(AppPaths, AppDirIsTheExecutablesFolder) {
  EnvScope env("VUMO_APP_DIR", nullptr);
  const std::string exe = GetAppFileName();
  ASSERT_FALSE(exe.empty());
  // Tied to the name of the test binary; renaming it breaks this line.
  EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "os_tests");
  EXPECT_EQ(GetAppDir(), exe.substr(0, exe.rfind('/')));
  EXPECT_NE(GetAppDir().back(), '/');
  EnvScope empty("VUMO_APP_DIR", "");  // empty counts as not set
  EXPECT_EQ(GetAppDir(), exe.substr(0, exe.rfind('/')));
}

TEST(AppPaths, JoinPathMakesBackslashPathsNative) {
  struct Case {
    const char* base;
    const char* relative;
    const char* joined;
  };
  // A leading separator in the relative part does not make it absolute. A trailing one stays after
  // a name, while an empty or separator-only part gives the bare base.
  const Case cases[] = {
      {"/opt/vumo", "\\DB\\VUMO.db", "/opt/vumo/DB/VUMO.db"},
      {"/opt/vumo/", "\\Backups", "/opt/vumo/Backups"},
      {"/opt/vumo", "\\Reports\\Jahresstatistik\\", "/opt/vumo/Reports/Jahresstatistik/"},
      {"/", "\\DB\\VUMO.db", "/DB/VUMO.db"},
      {"/srv/awn", "FAILED", "/srv/awn/FAILED"},
      {"/srv/awn", "/FAILED", "/srv/awn/FAILED"},
      {"/srv/awn", "\\", "/srv/awn"},
      {"/srv/awn/", "", "/srv/awn"},
      {"", "VUMO.db", "VUMO.db"},
      {"relative/dir", "x.AWN", "relative/dir/x.AWN"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinPath(c.base, c.relative), c.joined) << c.base << " + " << c.relative;
}

TEST(AppPaths, AutostartFolderFollowsXdg) {
  EnvScope home("HOME", "/home/pruefer");
  {
    EnvScope xdg("XDG_CONFIG_HOME", "/home/pruefer/cfg");
    EXPECT_EQ(GetAutostartDir(), "/home/pruefer/cfg/autostart");
  }
  {
    EnvScope xdg("XDG_CONFIG_HOME", "cfg");  // relative: not valid, ignored
    EXPECT_EQ(GetAutostartDir(), "/home/pruefer/.config/autostart");
  }
  EnvScope xdg("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(GetAutostartDir(), "/home/pruefer/.config/autostart");
}

}  // namespace
