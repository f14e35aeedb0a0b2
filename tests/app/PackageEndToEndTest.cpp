// The Debian package as a workshop installs it: tools/package builds it, it is
// unpacked into a temporary root, and the unpacked program, started from its
// own folder on a virtual display, reaches its first-start notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The package is built and unpacked once for the whole suite.
class PackageEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch = new TestProgramFolder(false);
    root = fs::path(scratch->Dir()) / "root";
    const std::string command = "VUMO_BUILD_DIR=" + Quoted(VUMO_BUILD_DIR) + " " +
                                Quoted(std::string(VUMO_SOURCE_DIR) + "/tools/package") + " " +
                                Quoted(scratch->Dir() + "/package");
    deb = CommandOutput(command + " 2>&1 | tail -n 1");
    if (!fs::is_regular_file(deb)) return;
    unpacked =
        std::system(("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root.string())).c_str()) == 0 &&
        std::system(("dpkg-deb -e " + Quoted(deb) + " " + Quoted((root / "DEBIAN").string())).c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete scratch;
    scratch = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(fs::is_regular_file(deb)) << "tools/package made no package: " << deb;
    ASSERT_TRUE(unpacked);
  }

  static inline TestProgramFolder* scratch = nullptr;
  static inline fs::path root;
  static inline std::string deb;
  static inline bool unpacked = false;
};

TEST_F(PackageEndToEnd, InstallsTheProgramFolderWithoutTheWorkshopsData) {
  const fs::path program = root / "opt/vumo";
  for (const char* file : {"vumo", "DB/VUMO-Factory.db", "Reports/AUKNachweis.lst", "Icons/vumo.png",
                           "VUMO Installationsanleitung.pdf"})
    EXPECT_TRUE(fs::is_regular_file(program / file)) << file;
  for (const char* folder : {"Backups", "ZQTAB/FAILED", "Log"}) {
    EXPECT_TRUE(fs::is_directory(program / folder)) << folder;
    EXPECT_TRUE(fs::is_empty(program / folder)) << folder;
  }
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(program / "ZQTAB"), {}),
            std::vector<fs::path>{program / "ZQTAB/FAILED"});
  // The workshop's database and catalogue are its own; the package never
  // brings, replaces or removes them.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(program / "DB"), {}),
            std::vector<fs::path>{program / "DB/VUMO-Factory.db"});

  for (const char* file :
       {"etc/vumo/registry.ini", "usr/share/applications/vumo.desktop", "usr/bin/vumo",
        "usr/share/icons/hicolor/256x256/apps/vumo.png", "usr/share/icons/hicolor/48x48/apps/vumo.png"})
    EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
  EXPECT_EQ(ReadAll(root / "DEBIAN/conffiles"), "/etc/vumo/registry.ini\n");
  const std::string postinst = ReadAll(root / "DEBIAN/postinst");
  EXPECT_NE(postinst.find("addgroup --system"), std::string::npos);
  EXPECT_NE(postinst.find("chmod 2775"), std::string::npos);
  const std::string control = ReadAll(root / "DEBIAN/control");
  EXPECT_NE(control.find("Depends:"), std::string::npos);
  EXPECT_NE(control.find("libqt6widgets6"), std::string::npos) << control;
}

TEST_F(PackageEndToEnd, TheUnpackedProgramStartsToItsFirstStartNotice) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const fs::path program = root / "opt/vumo";
  const std::string home = scratch->Dir() + "/home";
  fs::create_directories(home + "/run");
  fs::permissions(home + "/run", fs::perms::owner_all, fs::perm_options::replace);
  // Its own folder is the program folder: no VUMO_APP_DIR.
  TChildProcess run({(program / "vumo").string()},
                    {"DISPLAY=" + display.Name(), "LC_ALL=C.UTF-8", "XDG_RUNTIME_DIR=" + home + "/run",
                     "VUMO_REGISTRY_DIR=" + (root / "etc/vumo").string(), "HOME=" + home});
  ASSERT_TRUE(run.Started());
  EXPECT_FALSE(display.WaitForWindow("Information", run).empty()) << "no first-start notice";
  EXPECT_TRUE(fs::is_regular_file(program / "DB/VUMO.db"));
}

}  // namespace
