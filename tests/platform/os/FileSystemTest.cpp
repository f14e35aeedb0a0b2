/*
 * Runs the file functions against real files in a temporary folder and checks both the returned
 * answer and what stands on disk afterwards. Many tests run a table of cases that prepare a
 * folder, make one call and compare the folder's listing or contents, so that leftovers and side
 * effects show up as well as wrong results. The later tests deal with links, held folders, output
 * files chosen by the user and temporary files left by earlier processes. Some tests change state
 * of the whole process, such as the umask, the working folder or VUMO_APP_DIR, and this has to be
 * in place before the call and undone after it.
 */
#include "FileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "AppPaths.h"
#include "TempFolder.h"
#include "database/PermissionBitsSupport.h"

namespace {

// Keeps the order of the entries, so a comparison with the result also checks how the listing was
// sorted.
std::vector<std::string> Names(const std::vector<TFindEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.Name);
  return names;
}

// The iterator gives entries in no fixed order, hence the sort, which goes by bytes: a name
// starting with "." comes before "B", and "B" before "a". Names with a leading dot are included,
// so a temporary file left behind makes a comparison fail.
std::vector<std::string> FolderContents(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileSystem, ExistsTellsFilesFromFolders) {
  TempFolder tmp;
  WriteText(tmp / "VUMO.db", "x");
  ASSERT_TRUE(CreateDir(tmp / "DB"));
  EXPECT_TRUE(FileExists(tmp / "VUMO.db"));
  EXPECT_FALSE(DirectoryExists(tmp / "VUMO.db"));
  EXPECT_TRUE(DirectoryExists(tmp / "DB"));
  EXPECT_FALSE(FileExists(tmp / "DB"));
  EXPECT_FALSE(FileExists(tmp / "missing"));
  EXPECT_FALSE(DirectoryExists(tmp / "missing"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(DirectoryExists(""));
}

// Where the bits stop a user on the way to a file: the first folder that
// may not be entered, else the file for what is asked of it; nothing where
// nothing stands or nothing is refused.
TEST(FileSystem, RefusedByPermissionsNamesWhereTheWayEnds) {
  namespace fs = std::filesystem;
  TempFolder tmp;
  ASSERT_TRUE(CreateDir(tmp / "DB"));
  ASSERT_TRUE(CreateDir(tmp / "DB/Sub"));
  WriteText(tmp / "DB/Sub/VUMO.db", "x");
  // The bits are set on one entry and the question is asked about another, which lets a case close
  // a folder above the file. In FolderClosed, DB loses all its bits and the question is about
  // DB/Sub/VUMO.db; the answer is DB, because the way ends there and the bits further down do not
  // matter.
  const struct {
    const char* name;
    const char* folder;  // below tmp; its bits become bits
    fs::perms bits;
    const char* path;  // asked, below tmp
    int access;
    const char* refused;  // below tmp; nullptr: nothing refused
  } cases[] = {
      {"Allowed", "DB", fs::perms::owner_all, "DB/Sub/VUMO.db", R_OK | W_OK, nullptr},
      {"FolderClosed", "DB", fs::perms::none, "DB/Sub/VUMO.db", R_OK, "DB"},
      {"FolderClosedItself", "DB", fs::perms::none, "DB", X_OK, "DB"},
      {"FolderReadOnly", "DB/Sub", fs::perms::owner_read | fs::perms::owner_exec, "DB/Sub", W_OK | X_OK,
       "DB/Sub"},
      {"FileUnreadable", "DB/Sub/VUMO.db", fs::perms::none, "DB/Sub/VUMO.db", R_OK, "DB/Sub/VUMO.db"},
      {"FileReadOnlyAskedToRead", "DB/Sub/VUMO.db", fs::perms::owner_read, "DB/Sub/VUMO.db", R_OK, nullptr},
      {"NothingThere", "DB", fs::perms::owner_all, "DB/Sub/missing.db", R_OK, nullptr},
      {"NothingBelowAClosedFolder", "DB", fs::perms::none, "DB/Sub/missing.db", R_OK, "DB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(tmp / c.folder, c.bits);
    {
      // Root passes permission checks whatever the bits say, so the refusals can be tested only
      // while the hold is in force. If it cannot be had, the skip ends the whole test, not just
      // this case.
      const TPermissionBitsHold bits;
      if (!bits.Held()) GTEST_SKIP() << "root here cannot give up its rights over the bits";
      EXPECT_EQ(RefusedByPermissions(tmp / c.path, c.access), c.refused ? tmp / c.refused : "");
      // Entering Sub fails only where DB itself is closed. With read and execute bits Sub refuses
      // writing but can still be entered, and a file's own bits have no say in it.
      EXPECT_EQ(MayEnterFolder(tmp / "DB/Sub"), c.refused == nullptr || std::string(c.refused) != "DB");
    }
    // Opens the entry again, since the next case counts on every folder and file but its own being
    // accessible.
    fs::permissions(tmp / c.folder, fs::perms::owner_all);
  }
  EXPECT_EQ(RefusedByPermissions("", R_OK), "");
}

TEST(FileSystem, CreateDirMakesOneLevel) {
  TempFolder tmp;
  EXPECT_TRUE(CreateDir(tmp / "FAILED"));
  EXPECT_FALSE(CreateDir(tmp / "FAILED"));          // exists already
  EXPECT_FALSE(CreateDir(tmp / "no/such/parent"));  // parent missing
  EXPECT_FALSE(CreateDir(""));
}

TEST(FileSystem, CopyWithAndWithoutReplacing) {
  struct Case {
    const char* name;
    bool targetExists;
    bool targetReadOnly;
    bool failIfExists;
    bool ok;
    const char* targetAfter;  // nullptr: no target
  };
  // The source holds "neu" and an existing target "alt", so the content afterwards tells whether
  // the target was replaced. Each refused copy has to leave "alt" in place.
  const Case cases[] = {
      {"new target, fail if exists", false, false, true, true, "neu"},
      {"new target, overwrite", false, false, false, true, "neu"},
      {"existing target, fail if exists", true, false, true, false, "alt"},
      {"existing target, overwrite", true, false, false, true, "neu"},
      {"read-only target, overwrite", true, true, false, false, "alt"},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    WriteText(tmp / "source.db", "neu");
    if (c.targetExists) WriteText(tmp / "target.db", "alt");
    // The mode bits of a file guard its content, not its name: a rename over it depends on the
    // rights of the folder. The case pins that an overwriting copy nevertheless refuses a target
    // marked read-only.
    if (c.targetReadOnly) chmod((tmp / "target.db").c_str(), 0444);
    EXPECT_EQ(CopyFile(tmp / "source.db", tmp / "target.db", c.failIfExists), c.ok) << c.name;
    EXPECT_EQ(ReadText(tmp / "target.db").value_or("<none>"), c.targetAfter) << c.name;
    EXPECT_EQ(ReadText(tmp / "source.db"), "neu") << c.name;
    // The exact listing shows that neither a successful nor a refused copy leaves an extra file in
    // the folder.
    EXPECT_EQ(FolderContents(tmp.path()), (std::vector<std::string>{"source.db", "target.db"})) << c.name;
  }
}

// A file of several blocks, copied by the kernel into a plain descriptor and
// block by block into one the kernel does not copy into (appending): every
// byte, each counted once.
TEST(FileSystem, CopyIntoADescriptorCopiesAndCountsEveryByte) {
  // 3 MiB plus 17 bytes, 3145745 in all, so the last block is a short one and has to be written
  // and counted too.
  std::string bytes((size_t(3) << 20) + 17, '\0');
  // The pattern repeats only every 251 bytes. As 251 is an odd prime, a block of a power of two in
  // size that is dropped, doubled or swapped with its neighbour puts different bytes at that place
  // and the comparison fails.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7919 % 251);
  for (const int flags : {O_WRONLY | O_CREAT, O_WRONLY | O_CREAT | O_APPEND}) {
    TempFolder tmp;
    WriteText(tmp / "VUMO.db", bytes);
    const int out = open((tmp / "copy.db").c_str(), flags, 0644);
    ASSERT_GE(out, 0);
    // A new counter for each round, as it is compared with the size of a single copy.
    std::atomic<std::uint64_t> copied{0};
    EXPECT_TRUE(CopyFileInto(tmp / "VUMO.db", out, &copied)) << flags;
    close(out);
    EXPECT_EQ(copied, bytes.size()) << flags;
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 3 MB.
    EXPECT_TRUE(ReadText(tmp / "copy.db") == bytes) << flags;
  }
}

TEST(FileSystem, CopyOfAMissingSourceWritesNothing) {
  TempFolder tmp;
  for (bool failIfExists : {true, false}) {
    EXPECT_FALSE(CopyFile(tmp / "missing.db", tmp / "target.db", failIfExists));
    // In both modes the missing source has to be noticed without leaving an empty target behind.
    EXPECT_TRUE(FolderContents(tmp.path()).empty());
  }
  WriteText(tmp / "source.db", "x");
  EXPECT_FALSE(CopyFile(tmp / "source.db", tmp / "no-such-folder/target.db", false));
}

TEST(FileSystem, ACancelledCopyLeavesNothingOfItself) {
  // The flag is set before the copy starts, so even a file of three bytes, which would be copied
  // at once, has to be given up. One call has no target yet and the other has an old one to keep.
  const std::atomic<bool> cancelled{true};
  TempFolder tmp;
  WriteText(tmp / "source.db", "neu");
  WriteText(tmp / "old.db", "alt");
  EXPECT_FALSE(CopyFile(tmp / "source.db", tmp / "new.db", true, nullptr, &cancelled));
  EXPECT_FALSE(CopyFile(tmp / "source.db", tmp / "old.db", false, nullptr, &cancelled));
  EXPECT_EQ(FolderContents(tmp.path()), (std::vector<std::string>{"old.db", "source.db"}));
  EXPECT_EQ(ReadText(tmp / "old.db"), "alt");
}

TEST(FileSystem, CopyGetsDefaultPermissionsNotTheSources) {
  TempFolder tmp;
  WriteText(tmp / "backup.db", "x");
  // If the mark travelled with the copy, a database restored from a read-only backup could not be
  // written to afterwards.
  chmod((tmp / "backup.db").c_str(), 0444);
  ASSERT_TRUE(CopyFile(tmp / "backup.db", tmp / "VUMO.db", false));
  EXPECT_FALSE(FileIsReadOnly(tmp / "VUMO.db"));
  EXPECT_TRUE(FileIsReadOnly(tmp / "backup.db"));
}

TEST(FileSystem, WriteFileReplacingIsAllOrNothing) {
  struct Case {
    const char* name;
    const char* target;    // below the folder
    const char* existing;  // old content of target; nullptr: none
    // Runs after the old content is written, so it can take the write bits from that file. The
    // lambdas capture nothing and therefore convert to this plain function pointer.
    void (*prepare)(const TempFolder&);
    int error;  // 0: written
  };
  const std::string content(200000, 'x');
  const Case cases[] = {
      {"new file", "export.zip", nullptr, nullptr, 0},
      {"replaces an old file", "export.zip", "alt", nullptr, 0},
      {"folder missing", "none/export.zip", nullptr, nullptr, ENOENT},
      {"a file where the folder should be", "file/export.zip", nullptr,
       [](const TempFolder& t) { WriteText(t / "file", "f"); }, ENOTDIR},
      {"a folder at the path", "export.zip", nullptr,
       [](const TempFolder& t) { CreateDir(t / "export.zip"); }, EISDIR},
      {"read-only old file", "export.zip", "alt",
       [](const TempFolder& t) { chmod((t / "export.zip").c_str(), 0444); }, EACCES},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    if (c.existing) WriteText(tmp / c.target, c.existing);
    if (c.prepare) c.prepare(tmp);
    // Taken after the preparation, so the file or folder put in the way belongs to the expected
    // state and a failed write has to leave exactly that.
    const auto before = FolderContents(tmp.path());
    // No errno value is -1, so a failure that does not report its reason is caught by the
    // comparison below.
    int error = -1;
    EXPECT_EQ(WriteFileReplacing(tmp / c.target, content, &error), c.error == 0) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(ReadText(tmp / c.target), content) << c.name;
      EXPECT_FALSE(FileIsReadOnly(tmp / c.target)) << c.name;
      // The target is the only entry left, which means a temporary file used on the way is gone
      // after success too.
      EXPECT_EQ(FolderContents(tmp.path()), (std::vector<std::string>{c.target})) << c.name;
    } else {
      EXPECT_EQ(error, c.error) << c.name;
      if (c.existing) {
        EXPECT_EQ(ReadText(tmp / c.target), c.existing) << c.name;
      }
      EXPECT_EQ(FolderContents(tmp.path()), before) << c.name;
    }
  }
}

TEST(FileSystem, WriteFileReplacingFailingMidwayKeepsTheOldFile) {
  TempFolder tmp;
  WriteText(tmp / "export.zip", "alt");
  int error = 0;
  {
    // The write of 100000 bytes can start but passes the limit of 4096 and fails partway. The
    // limit ends with this block, before the results are read.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(WriteFileReplacing(tmp / "export.zip", std::string(100000, 'x'), &error));
  }
  // The reason has to be that of the failed write; the clearing up that follows must not replace
  // it with an error of its own.
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(ReadText(tmp / "export.zip"), "alt");
  EXPECT_EQ(FolderContents(tmp.path()), (std::vector<std::string>{"export.zip"}));
}

TEST(FileSystem, ReadOnlyMark) {
  TempFolder tmp;
  WriteText(tmp / "VUMO.db", "x");
  EXPECT_FALSE(FileIsReadOnly(tmp / "VUMO.db"));
  // Asking the system whether root may write would give yes in spite of these bits, so the answer
  // has to come from the mode bits themselves.
  chmod((tmp / "VUMO.db").c_str(), 0444);
  EXPECT_TRUE(FileIsReadOnly(tmp / "VUMO.db"));  // also for root
  EXPECT_FALSE(FileIsReadOnly(tmp / "missing.db"));
}

TEST(FileSystem, DeleteOnlyFiles) {
  TempFolder tmp;
  WriteText(tmp / "a.AWN", "x");
  ASSERT_TRUE(CreateDir(tmp / "FAILED"));
  EXPECT_TRUE(DeleteFile(tmp / "a.AWN"));
  EXPECT_FALSE(FileExists(tmp / "a.AWN"));
  // Deleting a file that is already gone counts as a failure, so the result tells whether this
  // call removed something.
  EXPECT_FALSE(DeleteFile(tmp / "a.AWN"));
  // The folder is empty and could be removed, yet it is refused because it is no file.
  EXPECT_FALSE(DeleteFile(tmp / "FAILED"));
  EXPECT_TRUE(DirectoryExists(tmp / "FAILED"));
}

TEST(FileSystem, MoveNeverReplaces) {
  TempFolder tmp;
  WriteText(tmp / "a.AWN", "neu");
  WriteText(tmp / "b.AWN", "alt");
  // A plain rename would silently replace b.AWN. TargetExists is kept apart from Failed so that a
  // caller can choose another name, and both files keep their content.
  EXPECT_EQ(MoveFile(tmp / "a.AWN", tmp / "b.AWN"), TMoveResult::TargetExists);
  EXPECT_EQ(ReadText(tmp / "a.AWN"), "neu");
  EXPECT_EQ(ReadText(tmp / "b.AWN"), "alt");
  EXPECT_EQ(MoveFile(tmp / "a.AWN", tmp / "c.AWN"), TMoveResult::Moved);
  EXPECT_FALSE(FileExists(tmp / "a.AWN"));
  EXPECT_EQ(ReadText(tmp / "c.AWN"), "neu");
  // a.AWN was moved to c.AWN above, so this is the case of a missing source.
  EXPECT_EQ(MoveFile(tmp / "a.AWN", tmp / "d.AWN"), TMoveResult::Failed);
  EXPECT_EQ(MoveFile(tmp / "c.AWN", tmp / "no-such-folder/c.AWN"), TMoveResult::Failed);
}

TEST(FileSystem, MoveIntoAFolderThatHoldsTheNamePicksAFreeOne) {
  struct Case {
    std::string name;
    std::vector<std::string> present;  // already in FAILED
    std::string movedTo;
  };
  // The longest names a folder takes: 255 bytes.
  const std::string longest = std::string(251, 'L') + ".AWN";
  // Each "ä" takes two bytes in UTF-8, so 125 of them make 250 bytes; with "x" in front and ".AWN"
  // behind, the name reaches the limit of 255.
  std::string umlauts;
  for (int i = 0; i < 125; ++i) umlauts += "ä";
  // The number goes before the last dot, or at the end of a name without one, and the lowest free
  // number is taken: with A(2).AWN present the file still becomes A(1).AWN. For the umlaut name,
  // "(1)" and ".AWN" leave 248 bytes for the stem. "x" and 247 more bytes would split an "ä", so
  // 246 are kept, which is 123 whole characters, and the name ends up 254 bytes long.
  const Case cases[] = {
      {"A.AWN", {}, "A.AWN"},
      {"A.AWN", {"A.AWN"}, "A(1).AWN"},
      {"A.AWN", {"A.AWN", "A(1).AWN"}, "A(2).AWN"},
      {"A.AWN", {"A.AWN", "A(2).AWN"}, "A(1).AWN"},
      {"B.TAB", {"B.TAB", "B(1).TAB", "B(2).TAB"}, "B(3).TAB"},
      {"x.y.AWN", {"x.y.AWN"}, "x.y(1).AWN"},
      {"README", {"README"}, "README(1)"},
      // Shortened to make room for the number, never cutting a character.
      {longest, {longest}, std::string(248, 'L') + "(1).AWN"},
      {longest, {longest, std::string(248, 'L') + "(1).AWN"}, std::string(248, 'L') + "(2).AWN"},
      {"x" + umlauts + ".AWN", {"x" + umlauts + ".AWN"}, "x" + umlauts.substr(0, 246) + "(1).AWN"},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    ASSERT_TRUE(CreateDir(tmp / "FAILED"));
    for (const auto& p : c.present) WriteText(tmp / ("FAILED/" + p), "alt");
    WriteText(tmp / c.name, "neu");
    std::string movedTo;
    ASSERT_TRUE(MoveFileToFreeName(tmp / c.name, tmp / "FAILED", &movedTo)) << c.name;
    EXPECT_EQ(movedTo, tmp / (std::string("FAILED/") + c.movedTo)) << c.name;
    EXPECT_EQ(ReadText(movedTo), "neu") << c.name;
    EXPECT_FALSE(FileExists(tmp / c.name)) << c.name;
    // The files that were there first keep their names and their content.
    for (const auto& p : c.present) EXPECT_EQ(ReadText(tmp / ("FAILED/" + p)), "alt") << c.name << ": " << p;
  }
}

TEST(FileSystem, MoveToAMissingFolderFails) {
  TempFolder tmp;
  WriteText(tmp / "A.AWN", "x");
  // The folder is not created on the way, and the file stays where it was, so the caller can try
  // again.
  EXPECT_FALSE(MoveFileToFreeName(tmp / "A.AWN", tmp / "FAILED"));
  EXPECT_TRUE(FileExists(tmp / "A.AWN"));
}

TEST(FileSystem, MaskMatchesWithoutCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // The mask has to cover the whole name, so "A1234.AWN.bak" fails "*.AWN". A "*" may stand for
  // nothing, as in ".AWN", while "?" needs exactly one character. "*.*" also takes names without a
  // dot, as file masks on Windows do. Case is ignored beyond ASCII too: "ü" matches "Ü".
  const Case cases[] = {
      {"A1234.AWN", "*.AWN", true},
      {"a1234.awn", "*.AWN", true},
      {"A1234.Awn", "*.AWN", true},
      {"A1234.AWNX", "*.AWN", false},
      {"A1234.AWN.bak", "*.AWN", false},
      {".AWN", "*.AWN", true},
      {"Prüfung.tab", "PRÜFUNG.TAB", true},
      {"ab", "a?", true},
      {"a", "a?", false},
      {"anything", "*.*", true},
      {"VUMO_AutoBackup_2019-03-06-13-17-44.db", "VUMO_AutoBackup_*.db", true},
      {"vumo_autobackup_x.DB", "VUMO_AutoBackup_*.db", true},
      {"VUMO_PreUpgrade_5.7.db", "VUMO_AutoBackup_*.db", false},
      {"VUMO-DB-Backup-2019-03-06.db", "VUMO_AutoBackup_*.db", false},
      {"aXbXc", "*X*c", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(FileSystem, ListingMatchesWithoutCaseAndMarksFolders) {
  TempFolder tmp;
  for (const char* name : {"c.Awn", "a.AWN", "B.awn", "d.TAB", "e.awnx", "f.tab.bak", "g.xml"})
    WriteText(tmp / name, "x");
  ASSERT_TRUE(CreateDir(tmp / "dir.AWN"));
  const auto awn = FindFiles(tmp.path(), "*.AWN");
  // The order ignores case as well; by bytes, "B.awn" would come before "a.AWN". The folder is
  // listed because its name matches, so callers that want files have to look at IsDirectory.
  EXPECT_EQ(Names(awn), (std::vector<std::string>{"a.AWN", "B.awn", "c.Awn", "dir.AWN"}));
  for (const auto& e : awn) EXPECT_EQ(e.IsDirectory, e.Name == "dir.AWN") << e.Name;
  EXPECT_EQ(Names(FindFiles(tmp.path(), "*.TAB")), (std::vector<std::string>{"d.TAB"}));
  // Seven files and one folder; the entries "." and ".." are not reported.
  EXPECT_EQ(FindFiles(tmp.path(), "*.*").size(), 8u);
  // A missing folder and an empty path give an empty list, the same as a folder without a match.
  EXPECT_TRUE(FindFiles(tmp / "missing", "*.AWN").empty());
  EXPECT_TRUE(FindFiles("", "*.AWN").empty());
}

// Only a regular file is opened; a link is refused, a FIFO not even opened
// (it would wait for a writer).
TEST(FileSystem, RegularFileOnly) {
  TempFolder tmp;
  WriteText(tmp / "file.AWN", "Inhalt");
  std::filesystem::create_symlink(tmp / "file.AWN", tmp / "link.AWN");
  ASSERT_EQ(mkfifo((tmp / "pipe.AWN").c_str(), 0644), 0);
  ASSERT_TRUE(CreateDir(tmp / "dir.AWN"));
  const struct {
    const char* name;
    TEntryKind kind;
    TRegularFile::EOpen open;
  } cases[] = {
      {"file.AWN", TEntryKind::Regular, TRegularFile::EOpen::Opened},
      {"link.AWN", TEntryKind::Link, TRegularFile::EOpen::NotRegular},
      {"pipe.AWN", TEntryKind::Other, TRegularFile::EOpen::NotRegular},
      {"dir.AWN", TEntryKind::Directory, TRegularFile::EOpen::NotRegular},
      {"none.AWN", TEntryKind::Missing, TRegularFile::EOpen::Missing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryKind(tmp / c.name), c.kind) << c.name;
    // A new object for each case, so nothing from the file opened before can influence the result.
    TRegularFile file;
    EXPECT_EQ(file.Open(tmp / c.name), c.open) << c.name;
  }
  const auto entries = FindFiles(tmp.path(), "*.AWN");
  // The listing contains the link as an entry of its own and marks it, and nothing else is marked.
  for (const auto& e : entries) EXPECT_EQ(e.IsLink, e.Name == "link.AWN") << e.Name;

  TRegularFile file;
  ASSERT_EQ(file.Open(tmp / "file.AWN"), TRegularFile::EOpen::Opened);
  EXPECT_EQ(file.Size(), 6);
  std::string bytes;
  EXPECT_TRUE(file.ReadAll(bytes));
  EXPECT_EQ(bytes, "Inhalt");
  // The file now has 15 bytes instead of the 6 it had when opened. ReadAll has to report this,
  // since a file still being written would otherwise be taken for complete.
  WriteText(tmp / "file.AWN", "Inhalt und mehr");  // grown since it was opened
  EXPECT_FALSE(file.ReadAll(bytes));
  // The write just above set the time, and five seconds leave room for a slow machine.
  EXPECT_LT(SecondsSinceModified(tmp / "file.AWN"), 5.0);
  EXPECT_TRUE(SyncFolder(tmp.path()));
  EXPECT_FALSE(SyncFolder(tmp / "none"));
}

// The one rule: a link is followed only where it stands in a folder that
// only root or this user can change; one in a folder others may write (here
// one the group writes) is refused wherever it stands on the path, before
// anything is opened through it.
TEST(FileSystem, APlantedLinkOnThePathIsRefusedAndTheInstallationsOwnFollowed) {
  TempFolder tmp;
  ASSERT_TRUE(CreateDir(tmp / "Gruppe"));
  ASSERT_TRUE(CreateDir(tmp / "Gruppe/Sicherungen"));
  ASSERT_TRUE(CreateDir(tmp / "privat"));
  ASSERT_TRUE(CreateDir(tmp / "privat/Sicherungen"));
  WriteText(tmp / "privat/Sicherungen/geheim.db", "geheim");
  WriteText(tmp / "Gruppe/datei", "");
  // Write permission for the group makes Gruppe a folder that others can change, and this alone
  // decides how Verweis is judged. Eigener and Weiter stand directly in the temporary folder,
  // which is not opened to the group.
  ASSERT_EQ(chmod((tmp / "Gruppe").c_str(), 02770), 0);
  namespace fs = std::filesystem;
  fs::create_directory_symlink(tmp / "privat/Sicherungen", tmp / "Gruppe/Verweis");
  fs::create_directory_symlink(tmp / "privat", tmp / "Eigener");
  // This link stands in a private folder and may be followed, but it leads to Verweis. The walk
  // therefore has to apply the rule to links it meets inside the target of another link as well.
  fs::create_directory_symlink("Gruppe/Verweis", tmp / "Weiter");
  const std::string planted = tmp / "Gruppe/Verweis";
  // Where a link is refused, the object names the link at fault, not the path asked for: opening
  // Weiter reports Gruppe/Verweis. The folder "unten" behind Verweis does not exist, and the
  // answer is still PlantedLink and not Missing, because the walk stops before looking behind the
  // link. A ".." is walked as well, and the name after it is judged in the folder it leads to.
  const struct {
    std::string path;
    TFolder::EOpen open;
    std::string reached;  // where it leads, when opened
  } cases[] = {
      {tmp / "Gruppe/Sicherungen", TFolder::EOpen::Opened, tmp / "Gruppe/Sicherungen"},
      {tmp / "Gruppe//./Sicherungen/", TFolder::EOpen::Opened, tmp / "Gruppe/Sicherungen"},
      {tmp / "Gruppe/Sicherungen/..", TFolder::EOpen::Opened, tmp / "Gruppe"},
      {tmp / "Eigener/Sicherungen", TFolder::EOpen::Opened, tmp / "privat/Sicherungen"},
      {tmp / "Eigener", TFolder::EOpen::Opened, tmp / "privat"},
      {tmp / "Gruppe/Verweis", TFolder::EOpen::PlantedLink, ""},
      {tmp / "Gruppe/Verweis/unten", TFolder::EOpen::PlantedLink, ""},
      {tmp / "Gruppe/Sicherungen/../Verweis", TFolder::EOpen::PlantedLink, ""},
      {tmp / "Weiter", TFolder::EOpen::PlantedLink, ""},
      {tmp / "Gruppe/datei", TFolder::EOpen::NotFolder, ""},
      {tmp / "Gruppe/datei/unten", TFolder::EOpen::NotFolder, ""},
      {tmp / "fehlt/Sicherungen", TFolder::EOpen::Missing, ""},
      {"", TFolder::EOpen::Missing, ""},
      {"/", TFolder::EOpen::Opened, "/"},
  };
  for (const auto& c : cases) {
    TFolder folder;
    EXPECT_EQ(folder.Open(c.path), c.open) << c.path;
    EXPECT_EQ(folder.IsOpen(), c.open == TFolder::EOpen::Opened) << c.path;
    if (c.open == TFolder::EOpen::Opened) {
      // The folder's path is reported with its links resolved, so the expected one is resolved
      // too; the temporary folder may itself lie behind a link.
      EXPECT_EQ(folder.PathNow(), fs::canonical(c.reached).string()) << c.path;
    }
    if (c.open == TFolder::EOpen::PlantedLink) {
      EXPECT_EQ(folder.PlantedLink(), planted) << c.path;
    }
  }
  // A relative path starts in the working folder.
  const std::string before = fs::current_path();
  // The working folder belongs to the whole process. It is set back below, before other tests run
  // and before the temporary folder goes.
  fs::current_path(tmp.path());
  TFolder relative;
  EXPECT_EQ(relative.Open("Gruppe/Verweis"), TFolder::EOpen::PlantedLink);
  EXPECT_EQ(relative.PlantedLink(), fs::canonical(tmp.path()).string() + "/Gruppe/Verweis");
  // The same object is opened again after a refusal, so a failed Open must not spoil a later one.
  EXPECT_EQ(relative.Open("Eigener/Sicherungen"), TFolder::EOpen::Opened);
  fs::current_path(before);

  EXPECT_EQ(PlantedLinkText(planted),
            "Der Ordner \"" + planted +
                "\" ist ein Verweis in einem Ordner, den auch andere Benutzer ändern können. Aus "
                "Sicherheitsgründen wird er nicht verwendet.");
  // Through the planted link nothing is read, written, made or deleted;
  // through the installation's own link everything is.
  const std::string through = planted + "/geheim.db";
  const std::string own = tmp / "Eigener/Sicherungen/geheim.db";
  // Behind the link stands a regular file, but the path is judged by the link it passes through.
  EXPECT_EQ(EntryKind(through), TEntryKind::Link);
  // An empty string means that the path may not be followed; callers have to check for it before
  // they use the result as a path.
  EXPECT_EQ(ResolvedThroughOwnLinks(through), "");
  TRegularFile read;
  EXPECT_EQ(read.Open(through), TRegularFile::EOpen::NotRegular);
  EXPECT_FALSE(CopyFile(through, tmp / "kopie.db", true));
  EXPECT_FALSE(WriteFileReplacing(through, "überschrieben"));
  EXPECT_FALSE(CreateDir(planted + "/neu"));
  EXPECT_FALSE(DeleteFile(through));
  EXPECT_FALSE(RenameOver(through, tmp / "weg.db"));
  EXPECT_TRUE(FindFiles(planted, "*").empty());
  EXPECT_EQ(RefusedOutputFile(through), PlantedLinkText(planted));
  EXPECT_EQ(RefusedOutputFile(through, TOutputKind::Backup), PlantedLinkText(planted));
  std::string refusal;
  // The writer gets a descriptor and not a path, so the choice of the place stays with
  // WriteOutputFile. On refusal the text for the user is the same as the one RefusedOutputFile
  // gives.
  EXPECT_FALSE(WriteOutputFile(
      through, TOutputKind::Backup, [](int out) { return WriteAll(out, "neu"); }, &refusal));
  EXPECT_EQ(refusal, PlantedLinkText(planted));
  // ELOOP is also what open() reports for a link under O_NOFOLLOW, which keeps this refusal apart
  // from a missing file. It is checked right away, since a later call could overwrite errno.
  EXPECT_EQ(OpenFile(through, O_RDONLY), -1);
  EXPECT_EQ(errno, ELOOP);
  // Read by its direct path, the file shows that none of the calls above reached it.
  EXPECT_EQ(ReadText(tmp / "privat/Sicherungen/geheim.db"), "geheim");
  EXPECT_FALSE(fs::exists(tmp / "privat/Sicherungen/neu"));

  EXPECT_TRUE(FileExists(own));
  EXPECT_EQ(ResolvedThroughOwnLinks(own), fs::canonical(tmp / "privat/Sicherungen/geheim.db").string());
  // The write goes to the file behind the link, as the next line shows by reading it under its
  // real path.
  EXPECT_TRUE(WriteFileReplacing(own, "neu"));
  EXPECT_EQ(ReadText(tmp / "privat/Sicherungen/geheim.db"), "neu");
}

// A held folder's entries are reached through its descriptor, whatever was
// put at its name since.
TEST(FileSystem, AHeldFolderIsReachedThroughItsDescriptor) {
  TempFolder tmp;
  ASSERT_TRUE(CreateDir(tmp / "Gruppe"));
  ASSERT_TRUE(CreateDir(tmp / "Gruppe/Sicherungen"));
  ASSERT_TRUE(CreateDir(tmp / "privat"));
  WriteText(tmp / "Gruppe/Sicherungen/a.db", "a");
  WriteText(tmp / "privat/a.db", "privat");
  TFolder held;
  ASSERT_EQ(held.Open(tmp / "Gruppe/Sicherungen"), TFolder::EOpen::Opened);
  // The opened folder moves to "woanders", and its old name becomes a link to privat, which has an
  // a.db of its own. A lookup by name would now read "privat"; through the descriptor it still
  // reads "a".
  std::filesystem::rename(tmp / "Gruppe/Sicherungen", tmp / "Gruppe/woanders");
  std::filesystem::create_directory_symlink(tmp / "privat", tmp / "Gruppe/Sicherungen");
  EXPECT_EQ(ReadText(held.EntryPath("a.db")), "a");
  // A replacing write needs more than one step, and all of them have to stay in the held folder.
  // b.db lands in woanders and nothing appears in privat.
  EXPECT_TRUE(WriteFileReplacing(held.EntryPath("b.db"), "b"));
  EXPECT_EQ(ReadText(tmp / "Gruppe/woanders/b.db"), "b");
  EXPECT_FALSE(std::filesystem::exists(tmp / "privat/b.db"));
  // Both folders hold an a.db; only the one in the held folder may go.
  EXPECT_TRUE(DeleteFile(held.EntryPath("a.db")));
  EXPECT_EQ(ReadText(tmp / "privat/a.db"), "privat");
}

// A file the user chooses for a PDF, an archive or a backup: never one of
// the database's files or the program's, never something that is no
// regular file, and a backup replaced by a backup only.
TEST(FileSystem, ChosenOutputFileRefusals) {
  TempFolder tmp;
  const std::string program = tmp / "program";
  // The order matters, as CreateDir makes one level at a time: the empty name creates the program
  // folder itself, and ZQTAB has to come before ZQTAB/FAILED.
  for (const char* folder : {"", "/DB", "/Backups", "/Reports", "/Icons", "/ZQTAB", "/ZQTAB/FAILED", "/USB"})
    ASSERT_TRUE(CreateDir(program + folder));
  ASSERT_TRUE(CreateDir(tmp / "Sicherungen"));
  EnvScope appDir("VUMO_APP_DIR", program.c_str());
  // Makes a folder outside the program count as a place for backups, so the backup in it is
  // protected from documents like those in the program's own folder.
  AddBackupFolder(tmp / "Sicherungen");
  // Each file holds its own name, which is what the last check of this test reads back.
  for (const char* name : {"VUMO.db", "VUMO.db-journal", "VUMO.db.lock"})
    WriteText(program + "/DB/" + name, name);
  for (const char* name : {"/VUMO Installationsanleitung.pdf", "/vumo.desktop", "/Notiz.txt",
                           "/Reports/AU_OTTO.lst", "/Icons/vumo.png", "/ZQTAB/FAILED/a.awn",
                           "/Backups/VUMO_AutoBackup_2019-03-06-10-00-00.db", "/USB/alt.pdf"})
    WriteText(program + name, name);
  WriteText(tmp / "Sicherungen/VUMO-DB-Backup-2019-03-06.db", "Sicherung");
  WriteText(tmp / "old.pdf", "alt");
  ASSERT_EQ(mkfifo((tmp / "pipe.pdf").c_str(), 0644), 0);
  ASSERT_TRUE(CreateDir(tmp / "folder.pdf"));
  std::filesystem::create_symlink(program + "/DB/VUMO.db", tmp / "link-to-db.pdf");
  std::filesystem::create_symlink(program + "/DB", tmp / "link-to-DB");
  std::filesystem::create_symlink(tmp / "old.pdf", tmp / "link-to-old.pdf");
  std::filesystem::create_symlink(program + "/Reports/AU_OTTO.lst", tmp / "link-to-report.pdf");
  // A hard link has no target to resolve, and its path has nothing to do with the program. It can
  // be recognised only by comparing the file itself with those of the database.
  std::filesystem::create_hard_link(program + "/DB/VUMO.db", tmp / "hard-link.db");

  const std::string database = "gehört zur VUMO Datenbank";
  const std::string programFile = "gehört zum VUMO Programm";
  const std::string backupFile = "ist eine Datensicherung und darf nur durch eine Datensicherung ersetzt";
  // The DB folder is closed as a whole: Bericht.pdf is refused there although it does not exist.
  // In Reports and Backups a new Bericht.pdf is allowed, and only what stands there already is
  // protected. In the program folder itself Notiz.txt may be replaced, while the manual, the
  // desktop file and the executable may not. Links are judged by what they lead to, so
  // link-to-old.pdf is allowed and link-to-report.pdf is not.
  const struct {
    std::string path;
    std::string document;  // a part of the reason for a PDF or an archive; empty: may be written
    std::string backup;    // the same for a backup
  } cases[] = {
      {program + "/DB/VUMO.db", database, database},
      {program + "/DB/VUMO.db-journal", database, database},
      {program + "/DB/VUMO.db.lock", database, database},
      {program + "/DB/Bericht.pdf", database, database},
      {program + "/DB/../DB/VUMO.db", database, database},
      {tmp / "link-to-db.pdf", database, database},
      {tmp / "link-to-DB/VUMO.db-journal", database, database},
      {tmp / "hard-link.db", database, database},
      {tmp / "pipe.pdf", "ist eine Pipe, keine gewöhnliche Datei", "ist eine Pipe"},
      {tmp / "folder.pdf", "ist ein Ordner, keine gewöhnliche Datei", "ist ein Ordner"},
      {program + "/Reports", "ist ein Ordner", "ist ein Ordner"},
      {"/dev/null", "ist ein Gerät, keine gewöhnliche Datei", "ist ein Gerät"},
      {"", "keine Datei angegeben", "keine Datei angegeben"},
      {program + "/VUMO Installationsanleitung.pdf", programFile, programFile},
      {program + "/vumo.desktop", programFile, programFile},
      {program + "/Notiz.txt", "", ""},
      {GetAppFileName(), programFile, programFile},
      {program + "/Reports/AU_OTTO.lst", programFile, programFile},
      {program + "/Icons/vumo.png", programFile, programFile},
      {program + "/ZQTAB/FAILED/a.awn", programFile, programFile},
      {tmp / "link-to-report.pdf", programFile, programFile},
      {program + "/Backups/VUMO_AutoBackup_2019-03-06-10-00-00.db", backupFile, ""},
      {tmp / "Sicherungen/VUMO-DB-Backup-2019-03-06.db", backupFile, ""},
      {tmp / "new.pdf", "", ""},
      {tmp / "old.pdf", "", ""},
      {tmp / "link-to-old.pdf", "", ""},
      {program + "/Bericht.pdf", "", ""},
      {program + "/Reports/Bericht.pdf", "", ""},
      {program + "/Backups/Bericht.pdf", "", ""},
      {program + "/USB/alt.pdf", "", ""},
  };
  const auto before = FolderContents(program + "/DB");
  for (const auto& c : cases) {
    for (const TOutputKind kind : {TOutputKind::Document, TOutputKind::Backup}) {
      const std::string& expected = kind == TOutputKind::Document ? c.document : c.backup;
      const std::string refusal = RefusedOutputFile(c.path, kind);
      const char* what = kind == TOutputKind::Document ? " as a document" : " as a backup";
      if (expected.empty()) {
        EXPECT_EQ(refusal, "") << c.path << what;
      } else {
        EXPECT_NE(refusal.find(expected), std::string::npos) << c.path << what << ": " << refusal;
        if (!c.path.empty()) {
          // The message quotes the path as it was given, not the resolved one, so users recognise
          // what they chose. An empty path leaves nothing to quote.
          EXPECT_NE(refusal.find("\"" + c.path + "\""), std::string::npos) << refusal;
        }
      }
    }
  }
  // Asking must not leave traces, such as a file created in the database folder to try out whether
  // it can be written.
  EXPECT_EQ(FolderContents(program + "/DB"), before);
  EXPECT_EQ(ReadText(program + "/DB/VUMO.db"), "VUMO.db");
}

// A file written for the user is written whole or not at all, and nothing
// else changes: not what a link at its name or at a name a writer could
// have used beside it leads to, not a pipe or folder placed there, not a
// file of the program or a backup, and no temporary file stays.
TEST(FileSystem, AnOutputChangesNothingButTheChosenFile) {
  TempFolder tmp;
  const std::string program = tmp / "program";
  for (const char* folder : {"", "/DB", "/Backups", "/Reports", "/USB"})
    ASSERT_TRUE(CreateDir(program + folder));
  EnvScope appDir("VUMO_APP_DIR", program.c_str());
  WriteText(program + "/DB/VUMO.db", "Datenbank");
  WriteText(program + "/Reports/AU_OTTO.lst", "Projekt");
  WriteText(program + "/Backups/VUMO_AutoBackup_2019-03-06-10-00-00.db", "alte Sicherung");
  WriteText(tmp / "victim.txt", "Opfer");
  const std::string target = program + "/USB/Bericht.pdf";

  struct Case {
    const char* name;
    // Only stored here and run when its case comes up, since several cases put different things at
    // the same path.
    std::function<void()> place;
    std::string path;
    TOutputKind kind;
    bool written;
  };
  // The strings are captured by value, because the temporaries passed in are gone by the time the
  // case runs.
  const auto link = [](const std::string& to, const std::string& at) {
    return [to, at] { std::filesystem::create_symlink(to, at); };
  };
  const auto fifo = [](const std::string& at) { return [at] { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }; };
  const auto folder = [](const std::string& at) { return [at] { ASSERT_TRUE(CreateDir(at)); }; };
  // A link to an ordinary file at the name is replaced by the new file and not written through:
  // victim.txt keeps "Opfer". A link to the database is refused instead. Entries at the target's
  // name with ".part" or ".tmp" added must neither be used nor disturb the write, so a temporary
  // file needs a name that is not fixed.
  const Case cases[] = {
      {"nothing in the way", [] {}, target, TOutputKind::Document, true},
      {"a link to a file elsewhere at the name", link(tmp / "victim.txt", target), target,
       TOutputKind::Document, true},
      {"a link to the database at the name", link(program + "/DB/VUMO.db", target), target,
       TOutputKind::Document, false},
      {"a pipe at the name", fifo(target), target, TOutputKind::Document, false},
      {"a folder at the name", folder(target), target, TOutputKind::Document, false},
      {"a link to the database at a fixed temporary name", link(program + "/DB/VUMO.db", target + ".part"),
       target, TOutputKind::Document, true},
      {"a pipe at a fixed temporary name", fifo(target + ".tmp"), target, TOutputKind::Document, true},
      {"a folder at a fixed temporary name", folder(target + ".part"), target, TOutputKind::Document, true},
      {"a program file", [] {}, program + "/Reports/AU_OTTO.lst", TOutputKind::Document, false},
      {"a backup, by a document", [] {}, program + "/Backups/VUMO_AutoBackup_2019-03-06-10-00-00.db",
       TOutputKind::Document, false},
      {"a backup, by a backup", [] {}, program + "/Backups/VUMO_AutoBackup_2019-03-06-10-00-00.db",
       TOutputKind::Backup, true},
      {"the database, by a backup", [] {}, program + "/DB/VUMO.db", TOutputKind::Backup, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.place();
    // Taken after the case has placed its entry, so that entry counts as something that has to
    // stay as it is.
    const auto before = FolderTree(tmp.path());
    std::string refusal;
    const bool written = WriteOutputFile(
        c.path, c.kind, [](int out) { return WriteAll(out, "neu"); }, &refusal);
    EXPECT_EQ(written, c.written) << refusal;
    // A reason is given exactly when nothing was written.
    EXPECT_EQ(refusal.empty(), c.written) << refusal;
    auto after = FolderTree(tmp.path());
    if (c.written) {
      // The chosen path has to hold a plain file with the new content. Its entry is then set back
      // to the earlier state, or erased if there was none, so that comparing the two trees covers
      // everything except the chosen file.
      EXPECT_EQ(after[c.path], "file neu");
      after[c.path] = before.count(c.path) ? before.at(c.path) : "";
      if (!before.count(c.path)) after.erase(c.path);
    }
    EXPECT_EQ(after, before);
    // Clears the paths the next case may use. remove_all deletes a link itself and not what it
    // leads to, so the database survives, and a path that is not there is no error.
    std::filesystem::remove_all(target);
    std::filesystem::remove_all(target + ".part");
    std::filesystem::remove_all(target + ".tmp");
  }
}

// The new file's permissions are the default ones under the umask, which
// the writing never changes for the process.
TEST(FileSystem, AWrittenFileGetsTheDefaultPermissions) {
  TempFolder tmp;
  for (const mode_t mask : {022, 027, 077}) {
    // The mask belongs to the process and umask() can only read it by setting it. A writer that
    // looked it up in this way would change it for a moment, and files made by other threads in
    // that moment would get wrong permissions. The watcher below looks for such a moment.
    const mode_t before = umask(mask);
    std::atomic<bool> stop{false};
    std::atomic<bool> changed{false};
    // Another thread sees the process's mask unchanged all the while.
    std::thread watcher([&] {
      while (!stop) {
        // Opened anew in each pass to get the current state. The value after "Umask:" is octal,
        // hence the base 8: "0022" becomes 18, which is 022.
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
          if (line.rfind("Umask:", 0) == 0 && std::stoi(line.substr(6), nullptr, 8) != static_cast<int>(mask))
            changed = true;
      }
    });
    // Repeated so that the watcher has many chances to catch even a short change.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(WriteFileReplacing(tmp / "export.zip", "x"));
    // Has to come before the join, which would otherwise wait for a loop that does not end.
    stop = true;
    watcher.join();
    // Put back only after the watcher has finished, since it would report this change as well.
    umask(before);
    struct stat st {};
    ASSERT_EQ(stat((tmp / "export.zip").c_str(), &st), 0);
    // With the mask 027, for example, the group loses writing and others lose everything, as for a
    // file created in the ordinary way.
    EXPECT_EQ(st.st_mode & 0777, kFileMode & ~mask) << std::oct << mask;
    EXPECT_FALSE(changed) << "the umask changed while a file was written";
  }
}

// The same file under every name it has, a file that is not there yet by
// the path it would have, and two files never.
TEST(FileSystem, SameFileUnderEachOfItsNames) {
  TempFolder tmp;
  ASSERT_TRUE(CreateDir(tmp / "DB"));
  WriteText(tmp / "DB/VUMO.db", "db");
  WriteText(tmp / "other.db", "db");
  std::filesystem::create_symlink(tmp / "DB/VUMO.db", tmp / "link.db");
  std::filesystem::create_symlink(tmp / "DB", tmp / "link-to-DB");
  std::filesystem::create_hard_link(tmp / "DB/VUMO.db", tmp / "hard.db");
  const std::string db = tmp / "DB/VUMO.db";
  // Existing files are the same by identity, not by content: other.db has the same bytes and is
  // still another file. A missing file has no identity to compare, so link-to-DB/new.db is
  // resolved to DB/new.db and the paths decide. An empty path equals nothing.
  const struct {
    const char* name;
    std::string a, b;
    bool same;
  } cases[] = {
      {"itself", db, db, true},
      {"a symbolic link", tmp / "link.db", db, true},
      {"a hard link", tmp / "hard.db", db, true},
      {"through a linked folder", tmp / "link-to-DB/VUMO.db", db, true},
      {"with .. and a doubled separator", tmp / "DB/..//DB/VUMO.db", db, true},
      {"a folder and a link to it", tmp / "link-to-DB", tmp / "DB", true},
      {"a missing file by its resolved path", tmp / "link-to-DB/new.db", tmp / "DB/new.db", true},
      {"another file of the same bytes", tmp / "other.db", db, false},
      {"a missing file beside the file", tmp / "DB/new.db", db, false},
      {"two missing files", tmp / "DB/a.db", tmp / "DB/b.db", false},
      {"an empty path", "", db, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSameFile(c.a, c.b), c.same) << c.name;
    // The answer must not depend on which of the two names comes first, also when only one of the
    // files exists.
    EXPECT_EQ(IsSameFile(c.b, c.a), c.same) << c.name << ", the other way";
  }
}

// A process that dies in a replacing write leaves its temporary file; the
// next process removes those older than itself, and only those: at the
// start in the program's folders, and in a folder the user writes a file
// into when it writes there.
TEST(FileSystem, StaleWriteFilesOfEarlierProcessesAreRemoved) {
  TempFolder tmp;
  // An hour back puts the file before the start of this process. It has to be called after the
  // content is written, because writing sets the time to now.
  const auto backdate = [](const std::string& path) {
    const utimbuf old{time(nullptr) - 3600, time(nullptr) - 3600};
    ASSERT_EQ(utime(path.c_str(), &old), 0) << path;
  };
  // Only the first two names fit the pattern of ".vumo-write-" and six characters.
  // ".vumo-write-abc" is too short and "x.vumo-write-abcdef" starts differently, so both stay
  // although they are just as old.
  for (const char* name : {".vumo-write-a1B2c3", ".vumo-write-XyZ987", ".vumo-write-abc",
                           "x.vumo-write-abcdef", "Bericht.pdf"}) {
    WriteText(tmp / name, "Teil");
    backdate(tmp / name);
  }
  WriteText(tmp / ".vumo-write-new123", "in Arbeit");  // a write of now
  // Name and age both fit here, so the folder is kept for the sole reason that it is no file.
  ASSERT_TRUE(CreateDir(tmp / ".vumo-write-dir456"));
  backdate(tmp / ".vumo-write-dir456");

  EXPECT_EQ(RemoveStaleWriteFiles(tmp.path()), 2);
  EXPECT_EQ(FolderContents(tmp.path()),
            (std::vector<std::string>{".vumo-write-abc", ".vumo-write-dir456", ".vumo-write-new123",
                                      "Bericht.pdf", "x.vumo-write-abcdef"}));
  // A missing folder counts as one with nothing to remove.
  EXPECT_EQ(RemoveStaleWriteFiles(tmp / "none"), 0);

  ASSERT_TRUE(CreateDir(tmp / "Ausgabe"));
  WriteText(tmp / "Ausgabe/.vumo-write-Qr56St", "Teil");
  backdate(tmp / "Ausgabe/.vumo-write-Qr56St");
  // Written after this process started, so it may belong to a write still going on. The output
  // below removes the backdated file beside it and leaves this one.
  WriteText(tmp / "Ausgabe/.vumo-write-now789", "in Arbeit");
  ASSERT_TRUE(WriteOutputFile(tmp / "Ausgabe/Liste.csv", TOutputKind::Document,
                              [](int out) { return WriteAll(out, "a;b"); }));
  EXPECT_EQ(FolderContents(tmp / "Ausgabe"), (std::vector<std::string>{".vumo-write-now789", "Liste.csv"}));
}

}  // namespace
