/*
 * Runs QVDir against real folders below a TempFolder and checks each result against the disk
 * through std::filesystem. Paths come with backslashes, with slashes or mixed. Two things are
 * shared by the whole process, the path separator of QVDir and the working folder, so a test that
 * changes one sets it back before it ends.
 */
#include "Qvfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "Qvexception.h"
#include "platform/os/TempFolder.h"

using qvt::QVDir;
using qvt::QVStringA;

namespace {

// The order of a directory listing is not fixed, so the names are sorted before they are compared.
std::vector<std::string> Sorted(const std::vector<QVStringA>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(n.StdStr());
  std::sort(out.begin(), out.end());
  return out;
}

bool IsDir(const std::string& path) { return std::filesystem::is_directory(path); }

}  // namespace

TEST(QVDir, PathValidity) {
  struct Case {
    const char* path;
    bool valid;
  };
  // Slashes are accepted in "/tmp/..." and in relative paths but not after a drive:
  // "Druck/Vorschau" is valid, "D:/Daten" is not. The drive must be a letter, so "1:\x" and "_:x"
  // fail. A colon further on is accepted, as in "/tmp/a:b", while "?" and "|" there are not.
  const Case cases[] = {
      {"D:\\Daten\\Druck", true},
      {"D:\\Daten\\a?b", false},
      {"D:\\a:b", true},
      {"D:/Daten", false},
      {"\\\\server\\share\\x?y", true},
      {"\\\\server\\a<b", false},
      {"1:\\x", false},
      {".\\Druck", true},
      {"..\\Druck", true},
      {"_:x", false},
      {"", false},
      {"/tmp/vumo/Druck", true},
      {"/tmp/a:b", true},
      {"/tmp/a?b", false},
      {"/tmp/a|b", false},
      {"/tmp/\"x\"", false},
      {"Druck/Vorschau", true},
      {"./Druck", true},
      {"../Druck/a:b", true},
      {"Druck/a?b", false},
      {"D:/Daten/Druck", false},
  };
  for (const Case& c : cases) {
    QVDir dir{QVStringA(c.path)};
    EXPECT_EQ(dir.IsValid(), c.valid) << c.path;
  }
}

TEST(QVDir, InvalidPathTouchesNothing) {
  TempFolder temp;
  QVDir dir{QVStringA((temp / "a?b").c_str())};
  EXPECT_FALSE(dir.Exists());
  EXPECT_FALSE(dir.Create());
  EXPECT_FALSE(dir.Clear());
  // The file system itself would accept a "?" in a name here, so the folder is missing only
  // because Create refused the path.
  EXPECT_FALSE(IsDir(temp / "a?b"));
  QVDir empty{QVStringA()};
  EXPECT_FALSE(empty.Exists());
}

// Nothing here may claim a folder that is not there afterwards.
TEST(QVDir, CreateIsTrueOnlyForAFolder) {
  TempFolder temp;
  // This file stands where a folder is wanted, once as the path itself and once as the parent of
  // "sub".
  WriteText(temp / "file", "x");
  struct Case {
    const char* name;
    std::string path;
    bool created;
  };
  const Case cases[] = {{"drive root", "D:\\", false},
                        {"drive", "D:", false},
                        {"below a missing drive", "D:\\Daten\\Druck", false},
                        {"a file of that name", temp / "file", false},
                        {"below a file", temp / "file/sub", false},
                        {"an existing folder", temp.path(), true}};
  for (const Case& c : cases) {
    QVDir dir{QVStringA(c.path.c_str())};
    EXPECT_EQ(dir.Create(QVStringA(c.path.c_str())), c.created) << c.name;
    // The same expectation is held against the disk, so a true without a folder fails, and so does
    // a folder made despite a false.
    EXPECT_EQ(IsDir(c.path), c.created) << c.name;
  }
  // Backslashes are turned into slashes, so a drive path could end up as a folder named "D:" in
  // the working folder.
  EXPECT_FALSE(IsDir("D:"));
}

TEST(QVDir, RelativePathsMeanTheWorkingFolder) {
  TempFolder temp;
  const std::filesystem::path before = std::filesystem::current_path();
  // This holds for the whole process; if it were not set back below, relative paths in later tests
  // would start here.
  std::filesystem::current_path(temp.path());
  QVDir dir{QVStringA("Druck/Vorschau")};
  ASSERT_TRUE(dir.IsValid());
  EXPECT_TRUE(dir.Create());
  EXPECT_TRUE(dir.Exists());
  WriteText(temp / "Druck/Vorschau/a.prn", "1");
  std::vector<QVStringA> files;
  EXPECT_TRUE(dir.GetEntries(files, QVStringA("*.prn"), QVDir::FilesOnly));
  EXPECT_EQ(Sorted(files), (std::vector<std::string>{"a.prn"}));
  QVDir parent{QVStringA("./Druck")};
  EXPECT_TRUE(parent.Remove(parent.GetPath()));
  std::filesystem::current_path(before);
  EXPECT_FALSE(std::filesystem::exists(temp / "Druck"));
}

TEST(QVDir, CreatesWithParents) {
  TempFolder temp;
  // Neither a nor b exists yet, and the slash at the end must not get in the way.
  const std::string path = temp / "a/b/c/";
  QVDir dir{QVStringA(path.c_str())};
  ASSERT_TRUE(dir.IsValid());
  EXPECT_FALSE(dir.Exists());
  EXPECT_TRUE(dir.Create());
  EXPECT_TRUE(IsDir(temp / "a/b/c"));
  EXPECT_TRUE(dir.Exists());
  EXPECT_TRUE(dir.Create());  // exists already
}

TEST(QVDir, CreatesBackslashPathWithParents) {
  TempFolder temp;
  // A backslash is an ordinary character in a file name here. Unconverted, the path would name one
  // entry beside the temp folder, not y inside x.
  const std::string path = temp.path() + "\\x\\y";
  QVDir dir{QVStringA(path.c_str())};
  EXPECT_TRUE(dir.Create());
  EXPECT_TRUE(IsDir(temp / "x/y"));
}

TEST(QVDir, MissingParentWithoutSeparatorThrowsRangeError) {
  QVDir dir{QVStringA("/tmp")};
  // The object's own path is fine; it is the empty argument that has no separator to cut a parent
  // off at. Create then throws and does not return false.
  EXPECT_THROW(dir.Create(QVStringA("")), qvt::QVERangeError);
}

TEST(QVDir, ListsEntries) {
  TempFolder temp;
  WriteText(temp / "one.prn", "1");
  WriteText(temp / "two.PRN", "2");
  WriteText(temp / "other.txt", "3");
  std::filesystem::create_directory(temp / "sub.prn");
  // A link to a folder, to see which of the filters counts it.
  symlink((temp / "sub.prn").c_str(), (temp / "link").c_str());
  QVDir dir{QVStringA(temp.path().c_str())};

  std::vector<QVStringA> all{QVStringA("kept")};
  // An empty pattern with flags 0 lists everything, the link included, but not "." and "..".
  ASSERT_TRUE(dir.GetEntries(all, QVStringA(), 0));
  EXPECT_EQ(all[0].StdStr(), "kept");  // entries already there stay in front
  EXPECT_EQ(Sorted({all.begin() + 1, all.end()}),
            (std::vector<std::string>{"link", "one.prn", "other.txt", "sub.prn", "two.PRN"}));

  std::vector<QVStringA> files;
  ASSERT_TRUE(dir.GetEntries(files, QVStringA("*.prn"), QVDir::FilesOnly));
  // The pattern ignores case, so "two.PRN" matches; "sub.prn" matches too but is left out as a
  // folder.
  EXPECT_EQ(Sorted(files), (std::vector<std::string>{"one.prn", "two.PRN"}));

  std::vector<QVStringA> folders;
  // With both flags set, folders are listed and files are not. The link is missing as well: it
  // does not count as the folder it points to.
  ASSERT_TRUE(dir.GetEntries(folders, QVStringA(), QVDir::FilesOnly | QVDir::DirectoriesOnly));
  EXPECT_EQ(Sorted(folders), (std::vector<std::string>{"sub.prn"}));
}

TEST(QVDir, ListingAMissingFolderFails) {
  TempFolder temp;
  QVDir dir{QVStringA((temp / "missing").c_str())};
  std::vector<QVStringA> entries{QVStringA("kept")};
  EXPECT_FALSE(dir.GetEntries(entries, QVStringA(), 0));
  // A failed listing leaves the caller's entries alone.
  ASSERT_EQ(entries.size(), 1u);
}

TEST(QVDir, ClearEmptiesAndKeepsTheFolder) {
  TempFolder temp;
  const std::string root = temp / "print";
  // A folder that still has entries cannot be removed, so Clear has to work from the deepest level
  // up.
  std::filesystem::create_directories(root + "/deep/deeper");
  WriteText(root + "/a.prn", "1");
  WriteText(root + "/deep/b.prn", "2");
  WriteText(root + "/deep/deeper/c.prn", "3");
  // A link to a folder outside goes, what it points to stays.
  std::filesystem::create_directory(temp / "outside");
  WriteText(temp / "outside/keep.txt", "k");
  symlink((temp / "outside").c_str(), (root + "/link").c_str());

  QVDir dir{QVStringA(root.c_str())};
  EXPECT_TRUE(dir.Clear());
  EXPECT_TRUE(IsDir(root));
  EXPECT_TRUE(std::filesystem::is_empty(root));
  EXPECT_TRUE(std::filesystem::exists(temp / "outside/keep.txt"));
}

TEST(QVDir, RemoveDeletesTheTree) {
  TempFolder temp;
  const std::string root = temp / "print";
  std::filesystem::create_directories(root + "/deep");
  WriteText(root + "/deep/b.prn", "2");
  QVDir dir{QVStringA(root.c_str())};
  // Unlike Clear, this takes the folder itself away as well.
  EXPECT_TRUE(dir.Remove(dir.GetPath()));
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(QVDir, RemoveAndClearOnMissingFolderDoNothingAndSaySo) {
  TempFolder temp;
  WriteText(temp / "other", "x");
  QVDir dir{QVStringA((temp / "missing").c_str())};
  // The own folder does not exist: the path argument is not touched.
  EXPECT_FALSE(dir.Remove(QVStringA(temp.path().c_str())));
  EXPECT_FALSE(dir.Clear(QVStringA(temp.path().c_str())));
  EXPECT_FALSE(dir.Remove(dir.GetPath()));
  EXPECT_FALSE(dir.Clear());
  // The file lies in the folder passed as argument above, so a call that had acted on it would
  // have deleted the file.
  EXPECT_TRUE(std::filesystem::exists(temp / "other"));
}

TEST(QVDir, SeparatorChangeRewritesPathAndIsSharedByAll) {
  QVDir dir{QVStringA("D:\\a\\b")};
  QVDir other{QVStringA("D:\\c")};
  // Holds only if every test that ran before has put the shared separator back.
  ASSERT_EQ(dir.GetPathSeparator().StdStr(), "\\");
  dir.SetPathSeparator(QVStringA("/"));
  EXPECT_EQ(dir.GetPath().StdStr(), "D:/a/b");
  EXPECT_FALSE(dir.IsValid());
  EXPECT_EQ(other.GetPathSeparator().StdStr(), "/");
  // Only the object the setter is called on has its path rewritten; the other one sees the new
  // separator but keeps its old text.
  EXPECT_EQ(other.GetPath().StdStr(), "D:\\c");
  // Restores the shared separator for the tests that follow, and the path with it.
  dir.SetPathSeparator(QVStringA("\\"));
  EXPECT_EQ(dir.GetPath().StdStr(), "D:\\a\\b");
  EXPECT_TRUE(dir.IsValid());
}

TEST(QVDir, ClearWithChangedSeparatorStaysInsideTheFolder) {
  TempFolder temp;
  const std::string root = temp / "print";
  std::filesystem::create_directory(root);
  WriteText(root + "/a.prn", "1");
  // Same name as the file inside, so a Clear that joined folder and name wrongly would hit this
  // one.
  WriteText(temp / "a.prn", "outside");
  QVDir dir{QVStringA(root.c_str())};
  dir.SetPathSeparator(QVStringA("/"));
  EXPECT_TRUE(dir.Clear(dir.GetPath()));
  // Set back before the checks, as the separator is shared with all later tests.
  dir.SetPathSeparator(QVStringA("\\"));
  EXPECT_TRUE(std::filesystem::is_empty(root));
  EXPECT_TRUE(std::filesystem::exists(temp / "a.prn"));
}
