// Every file the program writes for the user, a PDF, the guild archive, a
// manual and an automatic backup: whatever stands at its name or at a name
// a writer could have used beside it (a link, a pipe, a folder), and
// whichever of the program's files or backups is chosen, nothing but the
// chosen file changes, and that only when it may be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "DateTime.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "ExportInnungArchive.h"
#include "FileSystem.h"
#include "ReportPainter.h"
#include "Tvumoconfiguration.h"
#include "Vumobackup.h"
#include "platform/os/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct TWriter {
  const char* name;
  bool backup;           // may replace a backup
  bool writesDatabase;   // records the day of the backup (the manual one)
  std::string fileName;  // below the folder USB, or empty: the writer names it
  std::function<bool(const std::string& path)> write;
};

class OutputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock([] { return EncodeDate(2019, 3, 6) + EncodeTime(10, 0, 0, 0); });
    for (const char* sub : {"/USB", "/Backups", "/Reports"}) fs::create_directories(folder.Dir() + sub);
    std::ofstream(folder.Dir() + "/Reports/AU_OTTO.lst") << "Projekt";
    std::ofstream(folder.Dir() + "/VUMO Installationsanleitung.pdf") << "Anleitung";
    std::ofstream(folder.Dir() + "/Backups/VUMO_PreUpgrade_5.7.db") << "alte Sicherung";
    std::ofstream(elsewhere.path() + "/Opfer.txt") << "Opfer";
    folder.LoadConfiguration();
    ASSERT_TRUE(SetConfigValue("BackupDir", ""));
  }
  void TearDown() override { SetClock({}); }

  // The program folder and the other folder, as they are.
  std::map<std::string, std::string> Everything() const {
    auto tree = FolderTree(folder.Dir());
    tree.merge(FolderTree(elsewhere.path()));
    return tree;
  }

  TestProgramFolder folder;
  TempFolder elsewhere;
  TDialogResponder responder;
};

TEST_F(OutputFilesTest, NothingButTheChosenFileChanges) {
  TReportDocument page;
  page.pages.emplace_back();
  page.pages.back().boxes.push_back({10, 10, 100, 10, "Bericht"});
  const std::string autoBackup = "Backups/VUMO_AutoBackup_2019-03-06-10-00-00.db";
  const TWriter writers[] = {
      {"PDF", false, false, "Bericht.pdf",
       [&page](const std::string& path) { return WriteReportPdf(page, path, "Bericht"); }},
      {"guild archive", false, false, "Export.zip",
       [](const std::string& path) {
         TGuildArchive archive;
         return archive.AddZipEntry("AU.csv", "Zeile") && archive.Commit(path);
       }},
      {"manual backup", true, true, "Sicherung.db",
       [](const std::string& path) { return BackupDatabase(path) == kManualBackupDone; }},
      {"automatic backup", true, false, "",
       [](const std::string&) {
         std::string written;
         return BackupToDirectory(written, "") == kBackupDone;
       }},
  };
  const std::string db = folder.DatabasePath();
  const std::string victim = elsewhere.path() + "/Opfer.txt";
  struct TPlacement {
    const char* name;
    std::string beside;  // appended to the target's name
    std::function<void(const std::string& at)> place;
    bool written;
  };
  const TPlacement placements[] = {
      {"nothing in the way", "", [](const std::string&) {}, true},
      {"a link to a file elsewhere", "", [&](const std::string& at) { fs::create_symlink(victim, at); },
       true},
      {"a link to the database", "", [&](const std::string& at) { fs::create_symlink(db, at); }, false},
      {"a pipe", "", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }, false},
      {"a folder", "", [](const std::string& at) { fs::create_directory(at); }, false},
      {"a link to the database at .part", ".part", [&](const std::string& at) { fs::create_symlink(db, at); },
       true},
      {"a pipe at .tmp", ".tmp", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }, true},
      {"a folder at .part", ".part", [](const std::string& at) { fs::create_directory(at); }, true},
  };
  struct TTarget {
    const char* name;
    std::string path;
    bool document;  // a PDF or an archive may write it
    bool backup;    // a backup may
  };
  const TTarget targets[] = {
      {"the installation guide", folder.Dir() + "/VUMO Installationsanleitung.pdf", false, false},
      {"a report project", folder.Dir() + "/Reports/AU_OTTO.lst", false, false},
      {"a backup of the backup folder", folder.Dir() + "/Backups/VUMO_PreUpgrade_5.7.db", false, true},
      {"the database's lock", db + ".lock", false, false},
      {"the database's journal", db + "-journal", false, false},
  };
  for (const TWriter& writer : writers) {
    SCOPED_TRACE(writer.name);
    const std::string target =
        writer.fileName.empty() ? folder.Dir() + "/" + autoBackup : folder.Dir() + "/USB/" + writer.fileName;
    std::vector<std::pair<std::string, bool>> runs;  // the path written, whether it may be
    for (const TPlacement& placement : placements) {
      SCOPED_TRACE(placement.name);
      placement.place(target + placement.beside);
      const auto before = Everything();
      const std::string databaseBefore = ReadText(db).value_or("");
      EXPECT_EQ(writer.write(target), placement.written);
      auto after = Everything();
      if (placement.written) {
        EXPECT_EQ(after[target].rfind("file ", 0), 0u) << "a regular file was written";
        after[target] = before.count(target) ? before.at(target) : "";
        if (!before.count(target)) after.erase(target);
      }
      if (writer.writesDatabase && placement.written) after[db] = before.at(db);
      EXPECT_TRUE(after == before) << "something else changed";
      if (!placement.written || !writer.writesDatabase) {
        EXPECT_TRUE(ReadText(db).value_or("") == databaseBefore) << "the database changed";
      }
      fs::remove_all(target);
      fs::remove_all(target + placement.beside);
    }
    if (writer.fileName.empty()) continue;  // its name is its own
    for (const TTarget& chosen : targets) {
      SCOPED_TRACE(chosen.name);
      const bool allowed = writer.backup ? chosen.backup : chosen.document;
      const auto before = Everything();
      const std::string databaseBefore = ReadText(db).value_or("");
      EXPECT_EQ(writer.write(chosen.path), allowed);
      auto after = Everything();
      if (allowed) {
        after[chosen.path] = before.at(chosen.path);
        if (writer.writesDatabase) after[db] = before.at(db);
      }
      EXPECT_TRUE(after == before) << "something else changed";
      if (!allowed) {
        EXPECT_TRUE(ReadText(db).value_or("") == databaseBefore);
      }
      std::ofstream(folder.Dir() + "/Backups/VUMO_PreUpgrade_5.7.db") << "alte Sicherung";
    }
  }
  // No temporary file of a writer stays anywhere.
  for (const auto& [path, what] : Everything()) EXPECT_EQ(path.find(".vumo-"), std::string::npos) << path;
}

// Another member of the group plants a link in a folder the group writes,
// before the user picks a file below it: at the folder the file is to go in,
// or at a folder two levels up, pointing into the user's own folder where a
// file of the chosen name waits. No writer writes there; each says why.
TEST_F(OutputFilesTest, APlantedLinkOnTheChosenPathIsRefusedByEveryWriter) {
  TReportDocument page;
  page.pages.emplace_back();
  page.pages.back().boxes.push_back({10, 10, 100, 10, "Bericht"});
  struct TRefusingWriter {
    const char* name;
    std::function<std::string(const std::string& path)> write;  // the reason of the refusal
  };
  const TRefusingWriter writers[] = {
      {"PDF",
       [&page](const std::string& path) {
         std::string refusal;
         return WriteReportPdf(page, path, "Bericht", &refusal) ? std::string("written") : refusal;
       }},
      {"guild archive",
       [](const std::string& path) {
         TGuildArchive archive;
         return archive.AddZipEntry("AU.csv", "Zeile") && archive.Commit(path) ? std::string("written")
                                                                               : archive.Reason();
       }},
      {"manual backup",
       [this](const std::string& path) {
         responder.Clear();
         return BackupDatabase(path) == kManualBackupRefusedTarget && responder.Boxes().size() == 1
                    ? responder.Boxes()[0].text
                    : std::string("written");
       }},
  };
  const std::string home = elsewhere.path() + "/home";
  fs::create_directories(home + "/Unter");
  fs::permissions(home, fs::perms::owner_all);
  const std::string usb = folder.Dir() + "/USB";
  fs::permissions(usb, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
  const std::string planted = usb + "/stick";
  fs::create_directory_symlink(home, planted);
  for (const char* below : {"/Datei", "/Unter/Datei"}) std::ofstream(home + below) << "privat";
  const auto before = Everything();
  for (const TRefusingWriter& writer : writers) {
    for (const char* below : {"/Datei", "/Unter/Datei"}) {
      SCOPED_TRACE(std::string(writer.name) + below);
      const std::string reason = writer.write(planted + below);
      EXPECT_EQ(reason.rfind(PlantedLinkText(planted), 0), 0u) << reason;
      EXPECT_TRUE(Everything() == before) << "something changed";
    }
  }
}

}  // namespace
