// The Debian package as a workshop installs it: tools/package builds it, it is
// unpacked into a temporary root, and the unpacked program, started from its
// own folder on a virtual display, reaches its first-start notice.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
  const std::string control = ReadAll(root / "DEBIAN/control");
  EXPECT_NE(control.find("Depends:"), std::string::npos);
  EXPECT_NE(control.find("libqt6widgets6"), std::string::npos) << control;
  // One XML library: TinyXML-2, not the first TinyXML beside it.
  EXPECT_NE(control.find("libtinyxml2-"), std::string::npos) << control;
  EXPECT_EQ(control.find("libtinyxml2.6"), std::string::npos) << control;
}

// What the package lays down: the data folders and the settings file reach
// nobody outside their owner and group, and Debian's copyright and
// changelog come with it.
TEST_F(PackageEndToEnd, TheDataFoldersAndTheSettingsAreClosedToOthers) {
  // "drwxrwx--- root/root 0 2026-12-16 22:00 ./opt/vumo/DB/": the mode and
  // the path of every entry.
  std::map<std::string, std::string> modes;
  std::istringstream listing(CommandOutput("dpkg-deb -c " + Quoted(deb)));
  for (std::string line; std::getline(listing, line);) {
    const size_t path = line.find(" ./");
    if (path == std::string::npos) continue;
    std::string name = line.substr(path + 2);
    if (const size_t arrow = name.find(" -> "); arrow != std::string::npos) name.resize(arrow);
    if (name.size() > 1 && name.back() == '/') name.pop_back();
    modes[name] = line.substr(0, 10);
  }
  for (const char* folder :
       {"/opt/vumo/DB", "/opt/vumo/Backups", "/opt/vumo/ZQTAB", "/opt/vumo/ZQTAB/FAILED", "/opt/vumo/Log"})
    EXPECT_EQ(modes[folder], "drwxrwx---") << folder;
  EXPECT_EQ(modes["/etc/vumo/registry.ini"], "-rw-r-----");
  EXPECT_EQ(modes["/usr/bin/vumo"], "-rwxr-xr-x");
  EXPECT_EQ(modes["/opt/vumo/DB/VUMO-Factory.db"], "-rw-r--r--");
  for (const char* file : {"/usr/share/doc/vumo/copyright", "/usr/share/doc/vumo/changelog.gz"})
    EXPECT_EQ(modes[file], "-rw-r--r--") << file;
  const std::string control = ReadAll(root / "DEBIAN/control");
  EXPECT_NE(control.find("\n Die Daten der Werkstatt"), std::string::npos) << control;
  // The starter makes new files the group's alone.
  EXPECT_NE(ReadAll(root / "usr/bin/vumo").find("umask 007\n"), std::string::npos);
}

// A root holding the package's data folders and settings file as dpkg
// unpacked them, for one run of the postinst.
fs::path PostinstRoot(const fs::path& unpacked, const fs::path& at) {
  fs::remove_all(at);
  fs::create_directories(at / "opt/vumo");
  std::string copy = "cp -a";
  for (const char* folder : {"DB", "Backups", "ZQTAB", "Log"})
    copy += " " + Quoted((unpacked / "opt/vumo" / folder).string());
  copy += " " + Quoted((at / "opt/vumo").string()) + " && cp -a " + Quoted((unpacked / "etc").string()) +
          " " + Quoted(at.string());
  return std::system(copy.c_str()) == 0 ? at : fs::path();
}

bool MountNamespaces() { return std::system("unshare --mount true 2>/dev/null") == 0; }

// The postinst's configure, run twice as an upgrade and a later
// dpkg-reconfigure run it, in a mount namespace whose group file knows vumo
// as 4242, so the machine's groups stay as they are. Its output, and
// "rc=<exit code>" last.
std::string Configure(const fs::path& postinst, const fs::path& at) {
  // The machine's own vumo line, where the package is installed, gives way
  // to the test's: the first line of a name wins.
  const std::string groups = (at / "group").string();
  if (std::system(
          ("grep -v '^vumo:' /etc/group > " + Quoted(groups) + "; echo 'vumo:x:4242:' >> " + Quoted(groups))
              .c_str()) != 0)
    return "rc=group";
  const std::string configure =
      "DPKG_ROOT=" + Quoted(at.string()) + " sh " + Quoted(postinst.string()) + " configure";
  return CommandOutput("unshare --mount sh -c " +
                       Quoted("mount --bind " + groups + " /etc/group && " + configure + " && " + configure) +
                       " 2>&1; echo \"rc=$?\"");
}

struct Inode {
  uid_t owner = 0;
  gid_t group = 0;
  unsigned mode = 0;  // with the type
  std::string bytes;
  bool operator==(const Inode&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Inode& i) {
  return out << i.owner << ":" << i.group << " " << std::oct << i.mode << std::dec << " \"" << i.bytes
             << "\"";
}
Inode InodeOf(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return {};
  return {st.st_uid, st.st_gid, st.st_mode, S_ISREG(st.st_mode) ? ReadAll(path) : ""};
}

// The postinst of an upgrade over an installation made with the looser
// modes of before (the folders root:vumo 2775): the folders become the
// group's alone, files lose what they gave others and gain nothing, and a
// link a member planted leads no change elsewhere.
TEST_F(PackageEndToEnd, ThePostinstClosesAnExistingInstallationToOthers) {
  if (!MountNamespaces())
    GTEST_SKIP() << "no mount namespace here: the postinst would change the machine's groups";
  const fs::path scratchRoot = PostinstRoot(root, fs::path(scratch->Dir()) / "postinst");
  ASSERT_FALSE(scratchRoot.empty());
  const fs::path program = scratchRoot / "opt/vumo";
  const auto make = [](const fs::path& path, mode_t mode) {
    std::ofstream(path) << "data";
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  };
  for (const char* folder : {"DB", "Backups", "ZQTAB", "ZQTAB/FAILED", "Log"}) {
    ASSERT_EQ(chown((program / folder).c_str(), 0, 4242), 0);
    ASSERT_EQ(chmod((program / folder).c_str(), 02775), 0);
  }
  make(program / "DB/VUMO.db", 0664);
  make(program / "Backups/VUMO_AutoBackup_1.db", 0664);
  make(program / "Log/000000_vumo.QVLog", 0664);
  make(program / "Log/000001_vumo.QVLog", 0600);
  make(program / "ZQTAB/FAILED/broken.AWN", 0666);
  const fs::path outside = scratchRoot / "outside";
  make(outside, 0644);
  fs::create_symlink(outside, program / "Log/000002_vumo.QVLog");
  ASSERT_EQ(chmod((scratchRoot / "etc/vumo/registry.ini").c_str(), 0644), 0);

  const std::string told = Configure(root / "DEBIAN/postinst", scratchRoot);
  ASSERT_TRUE(told.ends_with("rc=0")) << told;

  const auto modeOf = [](const fs::path& path) { return InodeOf(path).mode & 07777; };
  const auto groupOf = [](const fs::path& path) { return InodeOf(path).group; };
  for (const char* folder : {"DB", "Backups", "ZQTAB", "ZQTAB/FAILED", "Log"}) {
    EXPECT_EQ(modeOf(program / folder), 02770u) << folder;
    EXPECT_EQ(groupOf(program / folder), 4242u) << folder;
  }
  const struct {
    const char* file;
    unsigned mode;
  } files[] = {
      {"DB/VUMO.db", 0660},
      {"Backups/VUMO_AutoBackup_1.db", 0660},
      {"Log/000000_vumo.QVLog", 0660},
      {"Log/000001_vumo.QVLog", 0600},
      {"ZQTAB/FAILED/broken.AWN", 0660},
      {"DB/VUMO-Factory.db", 0644},  // the members copy it at a first start
  };
  for (const auto& f : files) EXPECT_EQ(modeOf(program / f.file), f.mode) << f.file;
  EXPECT_EQ(modeOf(outside), 0644u) << "a planted link leads no change elsewhere";
  EXPECT_EQ(modeOf(scratchRoot / "etc/vumo/registry.ini"), 0640u);
  EXPECT_EQ(groupOf(scratchRoot / "etc/vumo/registry.ini"), 4242u);
}

// Root runs the postinst over folders every member writes. A link a member
// planted at a data folder, at a file in one, or a second name of a file
// elsewhere, leads no change outside: the folder standing for /etc, its
// passwd and a single file keep owner, group, mode and bytes, and the
// output names what was left.
TEST_F(PackageEndToEnd, ThePostinstChangesNothingThroughAPlantedLink) {
  if (!MountNamespaces())
    GTEST_SKIP() << "no mount namespace here: the postinst would change the machine's groups";
  enum Kind { FolderLink, FileLink, HardLink };
  const struct {
    const char* at;
    Kind kind;
  } plants[] = {
      {"DB", FolderLink},
      {"Backups", FolderLink},
      {"ZQTAB", FolderLink},
      {"ZQTAB/FAILED", FolderLink},
      {"Log", FolderLink},
      {"DB/VUMO.db", FileLink},
      {"Backups/VUMO_AutoBackup_1.db", FileLink},
      {"ZQTAB/AU_1.AWN", FileLink},
      {"ZQTAB/FAILED/AU_2.AWN", FileLink},
      {"Log/000000_vumo.QVLog", FileLink},
      {"Log/000001_vumo.QVLog", HardLink},
  };
  int run = 0;
  for (const auto& plant : plants)
    for (const bool toFolder : {true, false}) {
      if (plant.kind == HardLink && toFolder) continue;
      SCOPED_TRACE(std::string(plant.at) + (toFolder ? " -> the folder" : " -> the file"));
      const fs::path at = PostinstRoot(root, fs::path(scratch->Dir()) / ("planted" + std::to_string(run++)));
      ASSERT_FALSE(at.empty());
      // What a member reaches through the group's folders: /etc (whose
      // passwd the group could then write) and a file of the group's
      // elsewhere, both ready to be closed were they taken for the group's.
      const fs::path etc = at / "etc-standing-in", passwd = etc / "passwd", file = at / "elsewhere.db";
      fs::create_directories(etc);
      std::ofstream(passwd) << "root:x:0:0:root:/root:/bin/sh\n";
      std::ofstream(file) << "SQLite format 3";
      ASSERT_EQ(chmod(etc.c_str(), 0775), 0);
      for (const fs::path& target : {passwd, file}) {
        ASSERT_EQ(chown(target.c_str(), 0, 4242), 0);
        ASSERT_EQ(chmod(target.c_str(), 0664), 0);
      }
      const Inode before[] = {InodeOf(etc), InodeOf(passwd), InodeOf(file)};

      const fs::path planted = at / "opt/vumo" / plant.at;
      fs::remove_all(planted);
      if (plant.kind == HardLink)
        fs::create_hard_link(file, planted);
      else
        fs::create_symlink(toFolder ? etc : file, planted);

      const std::string told = Configure(root / "DEBIAN/postinst", at);
      EXPECT_TRUE(told.ends_with("rc=0")) << told;
      EXPECT_EQ(InodeOf(etc), before[0]);
      EXPECT_EQ(InodeOf(passwd), before[1]);
      EXPECT_EQ(InodeOf(file), before[2]);
      EXPECT_NE(told.find(planted.string() + " bleibt, wie es ist"), std::string::npos) << told;
      // What lies beside the link is closed as ever.
      for (const char* folder : {"DB", "Backups", "ZQTAB", "ZQTAB/FAILED", "Log"}) {
        const fs::path path = at / "opt/vumo" / folder;
        if (fs::is_symlink(path) || !fs::exists(path)) continue;
        EXPECT_EQ(InodeOf(path).mode, S_IFDIR | 02770u) << folder;
      }
    }
}

// The administrator's own link at a data folder's name, to a folder outside
// the program's (a share of backups): the folder it leads to stays as it is,
// and when users outside the group may read it the output says so; one
// closed to them is not named.
TEST_F(PackageEndToEnd, ThePostinstNamesTheAdministratorsLinkToAFolderOthersRead) {
  if (!MountNamespaces())
    GTEST_SKIP() << "no mount namespace here: the postinst would change the machine's groups";
  for (const unsigned mode : {0755u, 0750u}) {
    SCOPED_TRACE(std::to_string(mode));
    const fs::path at = PostinstRoot(root, fs::path(scratch->Dir()) / ("own-link-" + std::to_string(mode)));
    ASSERT_FALSE(at.empty());
    const fs::path share = at / "var/lib/nas-backups";
    fs::create_directories(share);
    ASSERT_EQ(chmod(share.c_str(), mode), 0);
    std::ofstream(share / "VUMO_AutoBackup_1.db") << "SQLite format 3";
    const Inode before[] = {InodeOf(share), InodeOf(share / "VUMO_AutoBackup_1.db")};
    const fs::path backups = at / "opt/vumo/Backups";
    fs::remove_all(backups);
    fs::create_directory_symlink(share, backups);

    const std::string told = Configure(root / "DEBIAN/postinst", at);
    EXPECT_TRUE(told.ends_with("rc=0")) << told;
    EXPECT_EQ(InodeOf(share), before[0]);
    EXPECT_EQ(InodeOf(share / "VUMO_AutoBackup_1.db"), before[1]);
    const std::string named = "vumo: " + backups.string() + " führt zu " + share.string() +
                              ", einem Ordner, den auch Benutzer außerhalb der Gruppe vumo lesen können";
    EXPECT_EQ(told.find(named) != std::string::npos, mode == 0755u) << told;
  }
}

// The package's version is the program's with the build's commit count and
// commit, in its control file and its changelog alike; the program's own
// version stays.
TEST_F(PackageEndToEnd, TheVersionNamesTheBuildsCommit) {
  const std::string git = "git -C " + Quoted(VUMO_SOURCE_DIR);
  const std::string count = CommandOutput(git + " rev-list --count HEAD");
  const std::string commit = CommandOutput(git + " rev-parse --short=10 HEAD");
  ASSERT_FALSE(count.empty() || commit.empty()) << "no checkout of git here";
  const std::string version = "5.8.38.0+" + count + ".g" + commit;
  EXPECT_NE(ReadAll(root / "DEBIAN/control").find("\nVersion: " + version + "\n"), std::string::npos)
      << ReadAll(root / "DEBIAN/control");
  const std::string changelog =
      CommandOutput("gzip -dc " + Quoted((root / "usr/share/doc/vumo/changelog.gz").string()));
  EXPECT_EQ(changelog.substr(0, changelog.find('\n')), "vumo (" + version + ") stable; urgency=medium");
  EXPECT_NE(fs::path(deb).filename().string().find("vumo_" + version + "_"), std::string::npos) << deb;
}

// Two builds of the same program version: the later commit's is an upgrade
// for dpkg, and both are newer than the program version alone, which a
// tree outside a checkout gets.
TEST(PackageVersion, ALaterCommitsBuildIsAnUpgrade) {
  TestProgramFolder scratch(false);
  const std::string repo = scratch.Dir() + "/repo";
  fs::create_directories(repo);
  // No checkout around the scratch folder counts.
  const auto versionOf = [&scratch](const std::string& tree) {
    return CommandOutput("GIT_CEILING_DIRECTORIES=" + Quoted(scratch.Dir()) +
                         " cmake -DVUMO_SOURCE_DIR=" + Quoted(tree) + " -DVUMO_PROGRAM_VERSION=5.8.38.0 -P " +
                         Quoted(std::string(VUMO_SOURCE_DIR) + "/cmake/VumoPackageVersion.cmake"));
  };
  EXPECT_EQ(versionOf(repo), "5.8.38.0");
  const std::string git = "git -C " + Quoted(repo) + " -c user.name=V -c user.email=v@example.org ";
  ASSERT_EQ(std::system((git + "init -q && " + git + "commit -q --allow-empty -m one").c_str()), 0);
  const std::string first = versionOf(repo);
  ASSERT_EQ(std::system((git + "commit -q --allow-empty -m two").c_str()), 0);
  const std::string second = versionOf(repo);
  EXPECT_EQ(first.rfind("5.8.38.0+1.g", 0), 0u) << first;
  EXPECT_EQ(second.rfind("5.8.38.0+2.g", 0), 0u) << second;
  for (const auto& [newer, older] : {std::pair{second, first}, {first, std::string("5.8.38.0")}})
    EXPECT_EQ(std::system(("dpkg --compare-versions " + Quoted(newer) + " gt " + Quoted(older)).c_str()), 0)
        << newer << " after " << older;
}

// Lintian takes the package's maintainer and changelog addresses.
TEST_F(PackageEndToEnd, LintianTakesTheMaintainerAddress) {
  if (std::system("command -v lintian >/dev/null") != 0) GTEST_SKIP() << "no lintian here";
  const std::string told = CommandOutput("lintian --no-cfg " + Quoted(deb) + " 2>&1");
  EXPECT_EQ(told.find("bogus-mail-host"), std::string::npos) << told;
  EXPECT_EQ(told.find("mail-address"), std::string::npos) << told;
}

// The starter from a text console or over ssh without a display: a German
// sentence and exit code 1, instead of Qt's abort.
TEST_F(PackageEndToEnd, TheStarterWithoutADisplaySaysSo) {
  const std::string starter = (root / "usr/bin/vumo").string();
  const std::string told =
      CommandOutput("env -i PATH=/usr/bin:/bin sh " + Quoted(starter) + " 2>&1 >/dev/null; echo \"rc=$?\"");
  EXPECT_NE(told.find("VUMO braucht eine grafische Oberfläche"), std::string::npos) << told;
  EXPECT_NE(told.find("rc=1"), std::string::npos) << told;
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
