/*
 * Checks the bit mask GetEnvironmentProblems returns for a program folder, the three global flags
 * it sets along the way and the rule for a default inspector. The fixture builds a folder without
 * any finding, so a case breaks one thing and the bits that appear come from that break. A table
 * pairs arranging functions with exact masks, and one parameterized body derives the expected
 * flags from the mask. Settings, flags and the database connection are shared by the process, so
 * SetUp lays them down anew before a test changes them.
 */
#include "Vumoenvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "DbTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a comparison with expected text fails instead of throwing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tests run as root, where permission bits do not stop a write: a folder is
// made unwritable for the probe by a folder that stands under the probe's
// name (it can be neither removed as a file nor created anew).
void BlockProbe(const std::string& folder) { fs::create_directories(folder + "/__write_.chk"); }

// A program folder in good order: backup and import folders exist, the AU
// import is on and a default inspector is recorded.
class EnvironmentTest : public ::testing::Test {
 public:
  void SetUp() override {
    folder.LoadConfiguration();
    // The import folder is one of its own here; the fallback "\ZQTAB" only
    // where a case makes it.
    fs::create_directory(Import());
    // remove_all also takes a folder with contents and accepts a missing one, so it does not
    // matter what the program folder came with.
    fs::remove_all(folder.Dir() + "/ZQTAB");
    ASSERT_TRUE(SetConfigValue("BackupDir", Backups()));
    ASSERT_TRUE(SetConfigValue("TABFileDir", Import()));
    ASSERT_TRUE(SetConfigValue("AUImport", "1"));
    AddPerson(1, 0);
    // The flags are globals that outlive a test. Starting from false, a true seen later was set by
    // the check and not left over from an earlier test.
    DBDirWritable = ImportDirWritable = BackupDirAccessible = false;
  }

  std::string Backups() const { return folder.Dir() + "/Backups"; }
  std::string Import() const { return folder.Dir() + "/Import"; }
  std::string DBDir() const { return folder.Dir() + "/DB"; }

  // A failed ASSERT returns from this helper only: the test is marked as failed, but its caller
  // runs on.
  static void AddPerson(int isDefault, int deleted) {
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO Persons (Surname, Lastname, IdentString, IsDefault, Deleted) VALUES "
                          "('Anna', 'Prüfer', 'AP', ?, ?)",
                          {isDefault, deleted}));
  }

  // Public like the path helpers, because the arranging lambdas of the case table are no members
  // of the fixture and reach it through a reference.
  TestProgramFolder folder;
};

TEST_F(EnvironmentTest, GoodEnvironmentHasNoFindingAndLeavesNoProbe) {
  EXPECT_EQ(GetEnvironmentProblems(), 0);
  EXPECT_TRUE(DBDirWritable);
  EXPECT_TRUE(ImportDirWritable);
  EXPECT_TRUE(BackupDirAccessible);
  EXPECT_FALSE(fs::exists(DBDir() + "/__write_.chk"));
  EXPECT_FALSE(fs::exists(Import() + "/__write_.chk"));
  // The configured import folder serves here, so the check must not bring the fallback into being.
  EXPECT_FALSE(fs::exists(folder.Dir() + "/ZQTAB"));
}

// arrange is a plain function pointer, so the lambdas in the table cannot capture, and what they
// need comes through the fixture reference. mask is the whole expected result: it is compared for
// equality, so a surplus bit fails a case just as a missing one does.
struct FindingCase {
  const char* name;
  void (*arrange)(EnvironmentTest&);
  int32_t mask;
};

class EnvironmentFindingTest : public EnvironmentTest, public ::testing::WithParamInterface<FindingCase> {};

TEST_P(EnvironmentFindingTest, SetsItsBit) {
  const FindingCase& c = GetParam();
  c.arrange(*this);
  EXPECT_EQ(GetEnvironmentProblems(), c.mask);
  // A flag is the opposite of its bit. For a mask of kEnvBackupDirMissing alone,
  // BackupDirAccessible must be false and the two writable flags true, which also shows that one
  // finding does not spill over into the others.
  EXPECT_EQ(DBDirWritable, (c.mask & kEnvDBDirNotWritable) == 0);
  EXPECT_EQ(ImportDirWritable, (c.mask & kEnvImportDirNotWritable) == 0);
  EXPECT_EQ(BackupDirAccessible, (c.mask & kEnvBackupDirMissing) == 0);
}

// fs::permissions replaces the whole mode unless told otherwise, so this leaves 0444 with no write
// bit for anyone. Root could still open such a file for writing, so the case that uses it holds
// only if the check looks at the mode and does not merely try to open the file.
const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

// The last argument turns the name field into the test's name, so a new case needs a name of its
// own made of letters, digits or underscores; gtest rejects duplicates and other characters.
INSTANTIATE_TEST_SUITE_P(
    Findings, EnvironmentFindingTest,
    ::testing::Values(
        FindingCase{"DatabaseFolderTakesNoProbe", [](EnvironmentTest& t) { BlockProbe(t.DBDir()); },
                    kEnvDBDirNotWritable},
        FindingCase{"DatabaseFileReadOnly",
                    [](EnvironmentTest& t) { fs::permissions(t.folder.DatabasePath(), kReadOnly); },
                    kEnvDBDirNotWritable},
        // The open connection still answers; only the file is gone.
        FindingCase{"DatabaseFileMissing", [](EnvironmentTest& t) { fs::remove(t.folder.DatabasePath()); },
                    kEnvDBDirNotWritable},
        FindingCase{"ImportFolderTakesNoProbe", [](EnvironmentTest& t) { BlockProbe(t.Import()); },
                    kEnvImportDirNotWritable},
        // The probe goes to "\ZQTAB", which is missing as well.
        FindingCase{"ImportFolderMissing", [](EnvironmentTest& t) { fs::remove(t.Import()); },
                    kEnvImportDirMissing | kEnvImportDirNotWritable},
        FindingCase{"ImportFolderMissingWithFallback",
                    [](EnvironmentTest& t) {
                      fs::remove(t.Import());
                      // This folder is the only difference from the case above: the probe now
                      // succeeds in the fallback, so the not-writable bit falls away while the
                      // missing bit stays.
                      fs::create_directory(t.folder.Dir() + "/ZQTAB");
                    },
                    kEnvImportDirMissing},
        FindingCase{"ImportFolderIsAFile",
                    [](EnvironmentTest& t) {
                      // The folder has to go before a file can take its name. A path that exists
                      // but is no folder is then counted as missing.
                      fs::remove(t.Import());
                      std::ofstream(t.Import()) << "x";
                    },
                    kEnvImportDirMissing | kEnvImportDirNotWritable},
        FindingCase{"ImportSwitchedOnByBitZero",
                    [](EnvironmentTest& t) {
                      fs::remove(t.Import());
                      // 3 is binary 11, so bit zero is set and the import is on although the value
                      // is not 1. The removed folder makes this visible, since with the import off
                      // the mask would be 0.
                      ASSERT_TRUE(SetConfigValue("AUImport", "3"));
                    },
                    kEnvImportDirMissing | kEnvImportDirNotWritable},
        // The program's own folders and a FAILED folder are no import folder,
        // as the root is none; "\ZQTAB" below the program folder is one.
        FindingCase{
            "ImportFolderIsTheProgramFolder",
            [](EnvironmentTest& t) { ASSERT_TRUE(SetConfigValue("TABFileDir", t.folder.Dir() + "/")); },
            kEnvImportDirNotWritable},
        FindingCase{"ImportFolderIsDB",
                    [](EnvironmentTest& t) { ASSERT_TRUE(SetConfigValue("TABFileDir", t.DBDir())); },
                    kEnvImportDirNotWritable},
        FindingCase{"ImportFolderIsBackups",
                    [](EnvironmentTest& t) { ASSERT_TRUE(SetConfigValue("TABFileDir", t.Backups())); },
                    kEnvImportDirNotWritable},
        FindingCase{"ImportFolderIsReports",
                    [](EnvironmentTest& t) {
                      // The folder is created so that its role causes the finding and not its
                      // absence, which would add kEnvImportDirMissing.
                      fs::create_directories(t.folder.Dir() + "/Reports");
                      ASSERT_TRUE(SetConfigValue("TABFileDir", t.folder.Dir() + "/Reports"));
                    },
                    kEnvImportDirNotWritable},
        FindingCase{"ImportFolderIsIcons",
                    [](EnvironmentTest& t) {
                      fs::create_directories(t.folder.Dir() + "/Icons");
                      ASSERT_TRUE(SetConfigValue("TABFileDir", t.folder.Dir() + "/Icons"));
                    },
                    kEnvImportDirNotWritable},
        FindingCase{"ImportFolderIsAFailedFolder",
                    [](EnvironmentTest& t) {
                      // Import itself is accepted as an import folder; only the FAILED folder
                      // inside it is refused.
                      fs::create_directories(t.Import() + "/FAILED");
                      ASSERT_TRUE(SetConfigValue("TABFileDir", t.Import() + "/FAILED"));
                    },
                    kEnvImportDirNotWritable},
        FindingCase{"ImportFolderIsDBThroughALink",
                    [](EnvironmentTest& t) {
                      fs::remove(t.Import());
                      // The setting still reads ".../Import" and only the link leads to DB, so
                      // comparing the text of the paths would find nothing. The case needs a check
                      // that goes by the folder the link resolves to.
                      fs::create_directory_symlink(t.DBDir(), t.Import());
                    },
                    kEnvImportDirNotWritable},
        // A link the installation set (in a folder only its owner writes) is
        // followed; one in a folder the group writes is refused.
        FindingCase{"ImportFolderIsTheInstallationsLink",
                    [](EnvironmentTest& t) {
                      // The real folder moves aside and a link takes over its name, so the setting
                      // stays as SetUp stored it and the probe lands in the moved folder.
                      fs::rename(t.Import(), t.folder.Dir() + "/Geraet");
                      fs::create_directory_symlink(t.folder.Dir() + "/Geraet", t.Import());
                    },
                    0},
        FindingCase{"ImportFolderThroughAMembersLink",
                    [](EnvironmentTest& t) {
                      fs::create_directory(t.folder.Dir() + "/anderswo");
                      // The mode becomes 0770, which lets the group put links into Import. The
                      // link's target is an ordinary folder, so the finding comes from where the
                      // link stands and not from where it leads.
                      fs::permissions(t.Import(), fs::perms::owner_all | fs::perms::group_all);
                      fs::create_directory_symlink(t.folder.Dir() + "/anderswo", t.Import() + "/eingang");
                      ASSERT_TRUE(SetConfigValue("TABFileDir", t.Import() + "/eingang"));
                    },
                    kEnvImportDirNotWritable},
        FindingCase{"ImportFolderIsTheRoot",
                    [](EnvironmentTest&) { ASSERT_TRUE(SetConfigValue("TABFileDir", "/")); },
                    kEnvImportDirNotWritable},
        FindingCase{"ImportFolderIsZQTABBelowTheProgramFolder",
                    [](EnvironmentTest& t) {
                      fs::create_directory(t.folder.Dir() + "/ZQTAB");
                      ASSERT_TRUE(SetConfigValue("TABFileDir", t.folder.Dir() + "/ZQTAB"));
                    },
                    0},
        FindingCase{"BackupFolderMissing", [](EnvironmentTest& t) { fs::remove(t.Backups()); },
                    kEnvBackupDirMissing},
        FindingCase{"BackupFolderEmptySetting",
                    [](EnvironmentTest&) { ASSERT_TRUE(SetConfigValue("BackupDir", "")); },
                    kEnvBackupDirMissing},
        FindingCase{"NoInspector",
                    [](EnvironmentTest&) { ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM Persons")); },
                    kEnvNoInspector},
        FindingCase{
            "InspectorWithoutDefault",
            [](EnvironmentTest&) { ASSERT_TRUE(TDBToolkit().Exec("UPDATE Persons SET IsDefault = 0")); },
            kEnvNoDefaultInspector},
        // Deleted rows count as inspectors, but not as the default one.
        FindingCase{
            "OnlyDeletedInspectors",
            [](EnvironmentTest&) { ASSERT_TRUE(TDBToolkit().Exec("UPDATE Persons SET Deleted = 1")); },
            kEnvNoDefaultInspector},
        FindingCase{"SeveralAtOnce",
                    [](EnvironmentTest& t) {
                      // A first finding does not end the check: the three bits are joined with OR.
                      // The import folder is left in order, so its bits stay clear and
                      // ImportDirWritable is true.
                      BlockProbe(t.DBDir());
                      fs::remove(t.Backups());
                      ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM Persons"));
                    },
                    kEnvDBDirNotWritable | kEnvBackupDirMissing | kEnvNoInspector}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnvironmentTest, ImportSwitchedOffChecksNoImportFolderAndKeepsItsFlag) {
  // With the folder gone, a check that looked at it in spite of the setting would show up in the
  // mask.
  fs::remove(Import());
  // "2" is binary 10, so bit zero is clear and the import is off just as for "0". A text without a
  // number such as "kein" switches it off too.
  for (const char* mode : {"0", "2", "kein", ""}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(SetConfigValue("AUImport", mode));
    // Both values are tried because a check that wrote a fixed value into the flag would still
    // pass with one of them.
    for (bool before : {true, false}) {
      ImportDirWritable = before;
      EXPECT_EQ(GetEnvironmentProblems(), 0);
      EXPECT_EQ(ImportDirWritable, before);
    }
  }
}

TEST_F(EnvironmentTest, PlantedLinkOrLeftoverUnderTheProbeNameIsRemovedNotFollowed) {
  const std::string victim = folder.Dir() + "/victim.txt";
  std::ofstream(victim) << "keep me";
  // Opening the probe's name for writing would follow this link and truncate victim.txt, so the
  // intact text below shows that the link itself was removed first.
  fs::create_symlink(victim, Import() + "/__write_.chk");
  std::ofstream(DBDir() + "/__write_.chk") << "left by a crash";

  EXPECT_EQ(GetEnvironmentProblems(), 0);
  EXPECT_EQ(ReadAll(victim), "keep me");
  // fs::exists on a plain path follows links and answers for the target. symlink_status looks at
  // the link itself, so even a dangling one left behind would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Import() + "/__write_.chk")));
  EXPECT_FALSE(fs::exists(DBDir() + "/__write_.chk"));
}

TEST_F(EnvironmentTest, RestoreLeftoverIsDeletedAndSetsNoBit) {
  // The leftover carries the database's full path with an "i" appended, so "x.db" has its leftover
  // at "x.dbi". The temporary stream closes at the end of the statement, so the file is complete
  // before the check runs.
  std::ofstream(folder.DatabasePath() + "i") << "half a conversion";
  EXPECT_EQ(GetEnvironmentProblems(), 0);
  EXPECT_FALSE(fs::exists(folder.DatabasePath() + "i"));
}

TEST_F(EnvironmentTest, ReadsTheConfigurationWithoutAddingKeys) {
  ConfigMap.erase("TABFileDir");
  ConfigMap.erase("BackupDir");
  // Counted after the two keys are erased. A lookup that inserts what it does not find, as
  // operator[] of a std::map does, would raise the count and fail the comparison at the end.
  const size_t keys = ConfigMap.size();
  // A setting that is absent counts like a folder that is missing, and as SetUp removed the
  // fallback as well, the import folder gets both of its bits.
  EXPECT_EQ(GetEnvironmentProblems(), kEnvImportDirMissing | kEnvImportDirNotWritable | kEnvBackupDirMissing);
  EXPECT_EQ(ConfigMap.size(), keys);
}

TEST_F(EnvironmentTest, DefaultInspectorRule) {
  // setup is SQL run on top of a single default inspector who is not deleted. The case with a
  // second person shows that someone without the default mark does not step in for a deleted
  // default.
  struct Case {
    const char* name;
    const char* setup;
    bool expected;
  } cases[] = {
      {"default inspector", "", true},
      {"no persons", "DELETE FROM Persons", false},
      {"no default", "UPDATE Persons SET IsDefault = 0", false},
      {"default deleted, another not",
       "UPDATE Persons SET Deleted = 1; INSERT INTO Persons (Surname, IsDefault) VALUES ('B', 0)", false},
      {"all deleted", "UPDATE Persons SET Deleted = 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the same single row; otherwise the person "B" inserted by one
    // case would still be there in the next.
    ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM Persons"));
    AddPerson(1, 0);
    if (*c.setup) {
      ASSERT_TRUE(TDBToolkit().Exec(c.setup));
    }
    EXPECT_EQ(hasDefaultInspector(), c.expected);
  }
}

// A read of the inspectors that fails is told as failed, never as "no
// inspector": each read of the check, and of the search for the default
// inspector the start makes, fails in turn.
TEST_F(EnvironmentTest, AFailedReadOfTheInspectorsIsToldAsFailed) {
  ASSERT_TRUE(TDBToolkit().Exec("UPDATE Persons SET IsDefault = 1"));
  struct Case {
    const char* name;
    // Returns whether the read was reported as failed. It has to be repeatable, since it runs once
    // undisturbed and then once for each read counted.
    std::function<bool()> toldFailed;  // runs it
  };
  const Case cases[] = {
      {"environment check",
       [] {
         bool readFailed = false;
         (void)GetEnvironmentProblems(readFailed);  // the case reads only whether a read failed
         return readFailed;
       }},
      {"default inspector", [] { return FindUsableDefaultInspector() == TFound::Failed; }},
  };
  TReadFaults faults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With 0 armed nothing fails and the run only counts the reads. If it counts 4, the loop below
    // arms 1 to 4 in turn, so no read of the path is left out.
    faults.Arm(0);
    EXPECT_FALSE(c.toldFailed());
    const int32_t reads = faults.Reads();
    // Were no read counted, the loop would not run at all and the test would pass without having
    // tried a failure.
    ASSERT_GE(reads, 3);  // persons, the default one, its row and permissions
    for (int32_t k = 1; k <= reads; ++k) {
      SCOPED_TRACE("read " + std::to_string(k) + " of " + std::to_string(reads));
      faults.Arm(k);
      const bool told = c.toldFailed();
      // Confirms that the armed read was reached, as otherwise the answer would say nothing about
      // how its failure is told.
      ASSERT_TRUE(faults.Fired());
      EXPECT_TRUE(told) << faults.FailedRead();
    }
  }
  // With the faults off the search succeeds again, so a failure is not remembered beyond the call
  // it happened in.
  faults.Arm(0);
  EXPECT_EQ(FindUsableDefaultInspector(), TFound::Some);
}

}  // namespace
