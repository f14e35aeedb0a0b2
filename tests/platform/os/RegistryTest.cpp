/*
 * Checks that TRegistry answers lookups by key and value name from a text file, registry.ini. The
 * fixture points VUMO_REGISTRY_DIR at a temporary folder; a test writes its sections there before
 * it opens a key, then reads the values by name. A key that did not open, or was closed again,
 * still takes reads and gives an empty string, so callers need no check of their own before
 * reading.
 */
#include "Registry.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace {

// Ends in a backslash on purpose: the sections below are mostly written without one, so a match
// relies on outer backslashes being ignored.
const char* const kKey = "SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO\\";

class RegistryTest : public ::testing::Test {
 protected:
  void Write(const std::string& ini) { WriteText(tmp_ / "registry.ini", ini); }
  TempFolder tmp_;
  // Must stay below tmp_: members are built in the order of declaration and this one reads
  // tmp_.path(). Destroyed first, it restores the variable before the folder goes.
  EnvScope env_{"VUMO_REGISTRY_DIR", tmp_.path().c_str()};
};

TEST_F(RegistryTest, ReadsAValueOfTheKey) {
  // The foreign section comes first and holds the same value name, so a reader that skipped the
  // section check would return /wrong.
  Write(
      "; written by the installer\r\n"
      "[SOFTWARE\\Other]\r\n"
      "AwnFilesInbox=/wrong\r\n"
      "[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO]\r\n"
      "  AwnFilesInbox = /srv/vudado/Prüfungen  \r\n"
      "Quoted=\" a b \"\r\n");
  TRegistry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_TRUE(reg.ValueExists("AwnFilesInbox"));
  EXPECT_EQ(reg.ReadString("AwnFilesInbox"), "/srv/vudado/Prüfungen");
  EXPECT_EQ(reg.ReadString("awnfilesinbox"), "/srv/vudado/Prüfungen");  // names without case
  EXPECT_EQ(reg.ReadString("Quoted"), " a b ");
  reg.CloseKey();
  EXPECT_EQ(reg.ReadString("AwnFilesInbox"), "");
}

TEST_F(RegistryTest, KeyPathsCompareWithoutCaseAndOuterBackslashes) {
  Write("[\\software\\brova tellmar solutions\\vudado\\vumo\\]\nAwnFilesInbox=/srv/awn\n");
  for (const char* key : {kKey, "SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO",
                          "\\SOFTWARE\\BROVA TELLMAR SOLUTIONS\\VUDADO\\VUMO"}) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key)) << key;
    EXPECT_EQ(reg.ReadString("AwnFilesInbox"), "/srv/awn") << key;
  }
}

TEST_F(RegistryTest, MissingValueReadsEmpty) {
  Write("[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO]\nOther=1\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_FALSE(reg.ValueExists("AwnFilesInbox"));
  EXPECT_EQ(reg.ReadString("AwnFilesInbox"), "");
}

TEST_F(RegistryTest, MissingKeyDoesNotOpen) {
  // Only the parent of the key exists here; a section that is a mere prefix of the wanted path
  // must not count as the key.
  Write("[SOFTWARE\\Brova Tellmar Solutions\\VUDado]\nAwnFilesInbox=/srv/awn\n");
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly(kKey));
  EXPECT_FALSE(reg.ValueExists("AwnFilesInbox"));
  EXPECT_EQ(reg.ReadString("AwnFilesInbox"), "");
}

TEST_F(RegistryTest, MissingFileHoldsNoKeys) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly(kKey));
  EXPECT_EQ(reg.ReadString("AwnFilesInbox"), "");
}

TEST(Registry, DefaultFolderIsEtcVumo) {
  EnvScope env("VUMO_REGISTRY_DIR", nullptr);
  EXPECT_EQ(TRegistry::FilePath(), "/etc/vumo/registry.ini");
}

}  // namespace
