/*
 * Tests the archive that the guild exports are packed into, and the two functions that prepare and
 * check the control number used in its names and titles. Entries are collected in memory by
 * AddZipEntry and reach the disk only through Commit, which either replaces the target as a whole
 * or leaves the folder as it was. The tests read the finished zip back and list the folder, so a
 * leftover temporary file shows up as well.
 */
#include "ExportInnungArchive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FileSystem.h"
#include "GuildExportTestSupport.h"
#include "platform/os/TempFolder.h"

using qvt::QVStringA;

namespace {

TEST(NormalizeControlNumber, RemovesHyphensThenTrimsBothEnds) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // The order matters for "- ab-1 -": removing the hyphens leaves " ab1 ", which then trims to
  // "ab1". Trimming first would find no outer blanks and leave them in the result. Only blanks and
  // tabs at the ends are shown to go; a leading no-break space stays.
  const Case cases[] = {
      {"blank and tab around", " 12-345-6789\t", "123456789"},
      {"case kept", "ab-12", "ab12"},
      {"inner blank kept", "12 345", "12 345"},
      {"blanks and hyphens only", " - -\t- ", ""},
      {"blanks kept at the ends only by hyphens", "- ab-1 -", "ab1"},
      {"empty", "", ""},
      {"leading no-break space kept",
       "\xC2\xA0"
       "AB-1",
       "\xC2\xA0"
       "AB1"},
      {"stored form of the guild", "AB-1-23-4567-89", "AB123456789"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeControlNumber(c.text).StdStr(), c.expected) << c.name;
}

TEST(CheckExportControlNumber, RefusesWhatTheUnquotedFilesCannotCarry) {
  struct Case {
    const char* name;
    const char* number;
    bool ok;
  };
  // The position decides for the signs =, + and @: at the start they are refused, inside the
  // number they are accepted. An empty number is allowed too.
  const Case cases[] = {
      {"guild form", "AB-1-23-4567-89", true},
      {"blanks and lower case", " ab-12 34 ", true},
      {"empty", "", true},
      {"umlaut", "M\xC3\xBC-1", true},
      {"sign inside", "AB=1+2@3", true},
      {"semicolon", "AB;1", false},
      {"slash", "AB/1", false},
      {"backslash", "AB\\1", false},
      {"colon", "C:1", false},
      {"tab", "AB\t1", false},
      {"line break", "AB\r\n1", false},
      {"DEL", "AB\x7F", false},
      {"formula", "=1+1", false},
      {"plus first", "+49", false},
      {"at first", "@SUM", false},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so an accepted number must leave the reason empty, and a refused one
    // must fill it with the label passed in and the request to correct the company data.
    std::string reason;
    EXPECT_EQ(CheckExportControlNumber(c.number, "AU-Kontrollnummer", reason), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(reason, "") << c.name;
    } else {
      EXPECT_NE(reason.find("AU-Kontrollnummer in den Firmendaten"), std::string::npos) << reason;
      EXPECT_NE(reason.find("Bitte korrigieren Sie die Firmendaten."), std::string::npos) << reason;
    }
  }
}

TEST(GuildArchive, CommitWritesTheEntriesInCallOrderAsTheyWereGiven) {
  TempFolder tmp;
  TGuildArchive archive;
  const std::string csv = "AB-1 {VUMO-5.8.38};Anzahl_Fahrzeuge\r\n1;0\r\nSumme;0\n";
  ASSERT_TRUE(archive.AddZipEntry("V33_AB1_2018_A.csv", csv));
  ASSERT_TRUE(archive.AddZipEntry("V33_M\xC3\xA4rz_2018.csv", "M\xE4rz"));  // the name as Windows-1252
  // Windows-1252 bytes that happen to read as UTF-8 stay bytes of a name without the UTF-8 mark.
  ASSERT_TRUE(archive.AddZipEntry("V2_\xC3\x83\xC2\xA4_2018.csv", std::string(3000, ';')));
  // An entry without content is valid and must come back with size 0.
  ASSERT_TRUE(archive.AddZipEntry("V33_ab1_2018.txt", ""));
  EXPECT_EQ(archive.EntryCount(), 4u);
  ASSERT_TRUE(archive.Commit(tmp / "Export_AB1_2018.zip")) << archive.Reason();

  const TZipRead zip = ReadZip(tmp / "Export_AB1_2018.zip");
  ASSERT_TRUE(zip.opened);
  EXPECT_EQ(zip.comment, "");
  struct Expected {
    std::string name, content;
  };
  // Names go in as UTF-8 and are stored as Windows-1252, while the content is stored untouched. In
  // the third name the bytes C3 83 C2 A4 are two characters that become C3 A4, which by chance
  // would also be valid UTF-8 for a single one.
  const Expected expected[] = {{"V33_AB1_2018_A.csv", csv},
                               {"V33_M\xE4rz_2018.csv", "M\xE4rz"},
                               {"V2_\xC3\xA4_2018.csv", std::string(3000, ';')},
                               {"V33_ab1_2018.txt", ""}};
  // Asserted, because the loop indexes the expected list by the entries found.
  ASSERT_EQ(zip.entries.size(), std::size(expected));
  for (std::size_t i = 0; i < zip.entries.size(); ++i) {
    const TZipEntryRead& e = zip.entries[i];
    EXPECT_EQ(e.name, expected[i].name) << i;
    EXPECT_EQ(e.content, expected[i].content) << i;
    EXPECT_EQ(e.size, expected[i].content.size()) << i;
    // Method 8 is deflate, expected even for the empty entry.
    EXPECT_EQ(e.method, 8) << i;
    EXPECT_EQ(e.comment, "") << i;
    EXPECT_EQ(e.flags & 0x0800, 0) << i;  // no UTF-8 name
  }
  EXPECT_EQ(OutsideZipCheck(tmp / "Export_AB1_2018.zip"), "");
  // The finished zip is the only file left, so nothing from the writing stays behind.
  EXPECT_EQ(FolderContents(tmp.path()), (std::vector<std::string>{"Export_AB1_2018.zip"}));
}

TEST(GuildArchive, ReplacesAnOldFileWholeInsteadOfAppending) {
  TempFolder tmp;
  TGuildArchive first, second;
  ASSERT_TRUE(first.AddZipEntry("old.csv", "alt"));
  ASSERT_TRUE(first.Commit(tmp / "x.zip"));
  ASSERT_TRUE(second.AddZipEntry("new.csv", "neu"));
  ASSERT_TRUE(second.Commit(tmp / "x.zip"));
  const TZipRead zip = ReadZip(tmp / "x.zip");
  // A single entry shows that the second Commit replaced the file instead of adding to the zip
  // already there.
  ASSERT_EQ(zip.entries.size(), 1u);
  EXPECT_EQ(zip.entries[0].name, "new.csv");
  EXPECT_FALSE(FileIsReadOnly(tmp / "x.zip"));
}

TEST(GuildArchive, RefusesUnsafeAndRepeatedNames) {
  struct Case {
    const char* name;
    const char* entry;
  };
  const Case cases[] = {
      {"slash", "dir/V2.csv"},
      {"leading slash", "/etc/V2.csv"},
      {"backslash", "..\\V2.csv"},
      {"colon", "C:V2.csv"},
      {"parent", ".."},
      {"self", "."},
      {"empty", ""},
      {"tab", "V2\t.csv"},
      {"line feed", "V2\n.csv"},
      {"DEL", "V2\x7F.csv"},
      {"repeated", "V33_A.csv"},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    TGuildArchive archive;
    // Gives the "repeated" case a name to collide with, and lets the count show that a refused
    // entry leaves the accepted one in place.
    ASSERT_TRUE(archive.AddZipEntry("V33_A.csv", "1"));
    EXPECT_FALSE(archive.AddZipEntry(c.entry, "x")) << c.name;
    EXPECT_NE(archive.Reason(), "") << c.name;
    EXPECT_EQ(archive.EntryCount(), 1u) << c.name;
    // Holds without any Commit: adding or refusing entries does not touch the folder.
    EXPECT_TRUE(FolderContents(tmp.path()).empty()) << c.name;
  }
}

TEST(GuildArchive, AFailedCommitLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* name;
    const char* path;
    bool limitSize;
  };
  // Two cases fail because the target folder cannot be used, the third because writing stops
  // partway while an old archive is in place.
  const Case cases[] = {
      {"a file where the folder should be", "file/Export.zip", false},
      {"folder missing", "missing/Export.zip", false},
      {"file size limit midway over an old file", "Export.zip", true},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    // Both files are created in each case, so the same checks at the end fit all three. The first
    // also serves as the "folder" that is really a file.
    WriteText(tmp / "file", "kein Ordner");
    WriteText(tmp / "Export.zip", "altes Archiv");
    TGuildArchive archive;
    std::string incompressible;
    // The unsigned product wraps around and gives digits with little repetition. Even packed at
    // about 3.3 bits per digit, 300000 of them stay far above the limit of 4096 bytes, so the
    // write really fails partway.
    for (unsigned i = 0; incompressible.size() < 300000; ++i)
      incompressible += std::to_string(i * 2654435761u);
    ASSERT_TRUE(archive.AddZipEntry("V33_A.csv", incompressible));
    bool committed = false;
    {
      // The limit is confined to this block so that it covers only the Commit and not the file
      // checks after it. RLIM_INFINITY leaves the other cases unrestricted.
      FileSizeLimit limit(c.limitSize ? 4096 : RLIM_INFINITY);
      committed = archive.Commit(tmp / c.path);
    }
    EXPECT_FALSE(committed) << c.name;
    EXPECT_NE(archive.Reason().find("konnte nicht geschrieben werden"), std::string::npos)
        << archive.Reason();
    // The old archive must survive byte for byte, even when the new one failed in the middle of
    // writing.
    EXPECT_EQ(ReadBytes(tmp / "Export.zip"), "altes Archiv") << c.name;
    EXPECT_EQ(ReadBytes(tmp / "file"), "kein Ordner") << c.name;
    EXPECT_EQ(FolderContents(tmp.path()), (std::vector<std::string>{"Export.zip", "file"})) << c.name;
  }
}

TEST(GuildArchive, AnArchiveWithoutEntriesIsNotWritten) {
  TempFolder tmp;
  TGuildArchive archive;
  // Commit itself refuses an empty archive, gives a reason and creates no file.
  EXPECT_FALSE(archive.Commit(tmp / "x.zip"));
  EXPECT_NE(archive.Reason(), "");
  EXPECT_TRUE(FolderContents(tmp.path()).empty());
}

}  // namespace
