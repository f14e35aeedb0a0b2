/*
 * Checks text replacement, the form of control numbers, bounded array search and the autostart
 * entry. The first three are pure calls. The autostart tests write real files, so their fixture
 * points the configuration folder into a test folder and puts the environment back afterwards.
 */
#include "Vumoutils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DbTestSupport.h"

namespace {

TEST(ReplaceAll, Cases) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  };
  // The search goes on behind the replaced part. In aaa the first two letters become b, and the
  // single a left over no longer matches aa, which gives ba.
  const Case cases[] = {
      {"a.b.c", ".", "/", "a/b/c"},
      {"aaa", "aa", "b", "ba"},  // no overlap
      {"abc", "", "x", "abc"},   // empty from replaces nothing
      {"x", "x", "xx", "xx"},    // inserted text is not searched again
      {"Straße", "ß", "ss", "Strasse"},
      {"aAa", "a", "-", "-A-"},  // case-sensitive
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.expected) << c.text;
}

TEST(IsValidControlNumber, Cases) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The accepted form is two capital letters, one digit, two digits, four digits and then one or
  // two digits, joined by hyphens. The whole text must fit, so a trailing blank or line break also
  // fails.
  const Case cases[] = {
      {"AB-1-23-4567-8", true},   {"AB-1-23-4567-89", true},   {"ab-1-23-4567-8", false},   // lower case
      {"AB-12-23-4567-8", false}, {"AB-1-23-4567-890", false}, {" AB-1-23-4567-8", false},  // leading blank
      {"AB-1-23-4567-8 ", false}, {"AB-1-23-4567-8\n", false},  // nothing may follow the number
      {"ÄB-1-23-4567-8", false},  {"A-1-23-4567-8", false},    {"AB1-23-4567-8", false},   {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidControlNumber(c.text), c.valid) << c.text;
}

TEST(IsInArray, TextsAndNumbers) {
  const std::string texts[] = {"AU", "GAP", "GSP", "nicht gelesen"};
  // The third argument is the last index and not the count: 2 covers the first three texts. An
  // empty array is therefore passed as -1, and then even a null pointer is allowed.
  EXPECT_TRUE(IsInArray("GSP", texts, 2));
  EXPECT_FALSE(IsInArray("gsp", texts, 2));
  EXPECT_FALSE(IsInArray("nicht gelesen", texts, 2));  // beyond the last index
  EXPECT_FALSE(IsInArray("AU", nullptr, -1));          // the array is not read
  const int numbers[] = {5, 7};
  EXPECT_TRUE(IsInArray(7, numbers, 1));
  EXPECT_FALSE(IsInArray(7, numbers, 0));
  EXPECT_FALSE(IsInArray(5, nullptr, -1));
}

// Sends the autostart folder into the test folder through XDG_CONFIG_HOME, so that no test touches
// the user's own entries. The variable belongs to the whole process and would otherwise leak into
// later tests.
class AutostartTest : public ::testing::Test {
 protected:
  AutostartTest() {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. The
    // flag keeps an unset variable apart from one set to an empty text, as the destructor treats
    // them differently.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfigHome = old != nullptr;
    if (old) oldConfigHome = old;
    setenv("XDG_CONFIG_HOME", (folder.Dir() + "/config").c_str(), 1);
  }
  ~AutostartTest() override {
    if (hadConfigHome)
      setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  std::string EntryPath() const { return folder.Dir() + "/config/autostart/VUMO.desktop"; }
  // A missing entry file reads as an empty text, so a comparison fails with a visible difference.
  std::string Entry() const {
    std::ifstream in(EntryPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TestProgramFolder folder{false};
  bool hadConfigHome = false;
  std::string oldConfigHome;
};

TEST_F(AutostartTest, EntryWrittenReadBackAndDeleted) {
  // The autostart folder does not exist yet.
  CreateShellLink("/opt/VUMO 5/vumo", "VUMO", CSIDL_STARTUP);
  EXPECT_EQ(Entry(),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=VUMO\n"
            "Exec=\"/opt/VUMO 5/vumo\"\n"
            "Path=/opt/VUMO 5\n"
            "Icon=/opt/VUMO 5/Icons/vumo.png\n");

  // A present entry is replaced.
  CreateShellLink("/srv/vumo/bin/vumo", "VUMO", CSIDL_STARTUP);
  EXPECT_NE(Entry().find("Exec=\"/srv/vumo/bin/vumo\"\n"), std::string::npos);
  // Counts the files in the folder: a second entry or a leftover temporary file would make it more
  // than one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Dir() + "/config/autostart"),
                          std::filesystem::directory_iterator()),
            1);

  DeleteShellLink("VUMO", CSIDL_STARTUP);
  EXPECT_FALSE(std::filesystem::exists(EntryPath()));
  DeleteShellLink("VUMO", CSIDL_STARTUP);  // a missing entry is no error
}

TEST_F(AutostartTest, ExecQuotesReservedCharacters) {
  // Inside the quotes '"', '`', '$' and '\' get a backslash, and the file's
  // string escaping doubles every backslash; '%' is doubled.
  CreateShellLink("/tmp/a\"b`c$d\\e%f/vumo", "VUMO", CSIDL_STARTUP);
  // The C++ literal doubles the backslashes once more. In the file itself, the dollar sign follows
  // two backslashes, the path's single backslash has become four, and the percent sign stands
  // twice.
  EXPECT_NE(Entry().find("Exec=\"/tmp/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e%%f/vumo\"\n"), std::string::npos)
      << Entry();
}

TEST_F(AutostartTest, UnknownFolderOrUnsafeNameWritesNothing) {
  CreateShellLink("/opt/vumo/vumo", "VUMO", 5);
  CreateShellLink("/opt/vumo/vumo", "../VUMO", CSIDL_STARTUP);
  // Not even the configuration folder may appear, so both calls have to be refused before any
  // folder is created. The second name would otherwise put the entry outside autostart.
  EXPECT_FALSE(std::filesystem::exists(folder.Dir() + "/config"));
}

}  // namespace
