// The import run against what is not the file's fault (settings, a locked,
// read-only database, folders that are no folders), against entries that are
// no regular files, and the claim folder a run settles after a crash.
#include "Vumoimportfunctions.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>

#include "AuImportTestSupport.h"
#include "Encoding.h"
#include "PermissionBitsSupport.h"
#include "Protocoluploader.h"
#include "UserInterface.h"
#include "WriteFaultSupport.h"

namespace {

namespace fs = std::filesystem;

// A passed guideline-5 AU of 2011 (a car of 2008) without its badge
// permission: the badge rule then reads AlwaysAssignAUBadge. The plate tells
// the files apart.
std::string Awn2011(const std::string& plate, const std::string& note = "") {
  return R"(<RESULTS><RESULTSHEADER><VEHICLE><IDENT><REGISTRATION>)" + plate +
         R"(</REGISTRATION><KEY2>0603</KEY2><KEY3>123</KEY3><VIN SOURCE="HAND">WVWZZZ1JZXW000009)"
         R"(</VIN></IDENT><DATA><REGISTRATION_DATE>01.03.2008</REGISTRATION_DATE></DATA></VEHICLE>)"
         R"(</RESULTSHEADER><RESULT GL="5" METHOD="GAS_OBD_CATALYST">)"
         R"(<HEADER><END_TEST>15.03.2011</END_TEST><OPERATOR><NAME>Meier</NAME></OPERATOR>)"
         R"(</HEADER><SUMMARY><MEAS OBJECT="GAS_OBD"><VALUE RESULT="1"/></MEAS>)"
         R"(<MEAS OBJECT="PERMISSION"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="NOTES"><VALUE>)" +
         note + R"(</VALUE></MEAS></SUMMARY></RESULT></RESULTS>)";
}

// The same with levels of nesting inside its RESULT.
std::string Nested(const std::string& awn, size_t levels) {
  std::string open, close;
  for (size_t i = 0; i < levels; ++i) {
    open += "<X>";
    close += "</X>";
  }
  const size_t at = awn.find('>', awn.find("<RESULT ")) + 1;
  return awn.substr(0, at) + open + close + awn.substr(at);
}

// The same with an element of that many attributes inside its RESULT.
std::string WithAttributes(const std::string& awn, size_t count) {
  std::string element = "<X";
  for (size_t i = 0; i < count; ++i) element += " a" + std::to_string(i) + "=\"\"";
  element += "/>";
  const size_t at = awn.find('>', awn.find("<RESULT ")) + 1;
  return awn.substr(0, at) + element + awn.substr(at);
}

// A Diesel result file with its opacity curves: blasts of samples of six
// attributes each, until it holds that many attributes in all.
std::string DieselWithSeries(const std::string& plate, size_t attributes) {
  const std::string head =
      R"(<?xml version="1.0" encoding="Windows-1252"?><RESULTS><RESULTSHEADER><VEHICLE><IDENT>)"
      R"(<REGISTRATION>)" +
      plate +
      R"(</REGISTRATION><KEY2>7777</KEY2><KEY3>888</KEY3><VIN SOURCE="HAND">WMA06XZZ0AM000005</VIN>)"
      R"(</IDENT><DATA><DIESEL_GT_35>1</DIESEL_GT_35><REGISTRATION_DATE>01.03.2008</REGISTRATION_DATE></DATA>)"
      R"(</VEHICLE></RESULTSHEADER>)"
      R"(<RESULT GL="5" METHOD="SMOKE"><HEADER><RESPONSIBLE_OPERATOR><NAME>Meier</NAME>)"
      R"(</RESPONSIBLE_OPERATOR><END_TEST>03.02.2014 08:15:00</END_TEST></HEADER>)"
      R"(<SECTION OBJECT="GAS_BLAST"><MEAS OBJECT="OPACITY"><VALUE TYPE="DELTA" RESULT="1">0.2</VALUE></MEAS>)";
  const std::string tail =
      R"(</SECTION><SUMMARY><MEAS OBJECT="SMOKE"><VALUE RESULT="1"/></MEAS>)"
      R"(<MEAS OBJECT="PERMISSION"><VALUE RESULT="1"/></MEAS></SUMMARY></RESULT></RESULTS>)";
  std::string blasts;
  size_t written = 0;
  for (int blast = 1; written < attributes; ++blast) {
    blasts += "<STEP OBJECT=\"BLAST_" + std::to_string(blast) + "\"><SERIES OBJECT=\"OPACITY_CURVE\">";
    written += 2;
    for (int t = 0; t < 100 && written < attributes; ++t, written += 6)
      blasts += "<P t=\"" + std::to_string(t) + "\" k=\"" + std::to_string(t % 90) + "\" n=\"" +
                std::to_string(800 + t * 3) + "\" o=\"" + std::to_string(t % 7) + "\" v=\"1\" s=\"0\"/>";
    blasts += "</SERIES></STEP>";
  }
  return head + blasts + tail;
}

// The same number of attributes on that many elements.
std::string WithElementsOf(const std::string& awn, size_t elements, size_t each) {
  std::string element = "<X";
  for (size_t i = 0; i < each; ++i) element += " a" + std::to_string(i) + "=\"\"";
  element += "/>";
  std::string markup;
  for (size_t e = 0; e < elements; ++e) markup += element;
  const size_t at = awn.find('>', awn.find("<RESULT ")) + 1;
  return awn.substr(0, at) + markup + awn.substr(at);
}

// The largest file the bounds let through: exactly kImportMaxFileSize bytes
// in Windows-1252 (so every byte 0x80 becomes three), every attribute the
// bound allows on one element, all names alike but for their last digits,
// which is what costs the parser most.
std::string LargestAllowed(const std::string& plate) {
  const std::string awn = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + Awn2011(plate);
  const size_t count = kAwnMaxAttributes;
  const size_t each = (kImportMaxFileSize - awn.size() - 4) / count;  // ` name=""`
  std::string element = "<X";
  for (size_t i = 0; i < count; ++i) {
    const std::string digits = std::to_string(1000000 + i);
    element += " " + std::string(each - 4 - digits.size(), '\x80') + digits + "=\"\"";
  }
  element += "/>";
  const size_t at = awn.find('>', awn.find("<RESULT ")) + 1;
  std::string file = awn.substr(0, at) + element + awn.substr(at);
  file.append(kImportMaxFileSize - file.size(), ' ');
  return file;
}

// What the run does between two files: the events it lets run, standing for
// a writer at work or a window opened meanwhile.
std::function<void()> gBetweenFiles;
void BetweenFiles() {
  if (gBetweenFiles) gBetweenFiles();
}
class TBetweenFiles {
 public:
  explicit TBetweenFiles(std::function<void()> what) {
    gBetweenFiles = std::move(what);
    TUserInterface ui;
    ui.processMessages = BetweenFiles;
    kept = SetUserInterface(ui);
  }
  ~TBetweenFiles() {
    SetUserInterface(kept);
    gBetweenFiles = {};
  }

 private:
  TUserInterface kept;
};

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class ImportFilesTest : public AuImportTest {
 protected:
  std::string ClaimDir() const { return importDir + "/" + kImportClaimFolder + "/" + OwnClaimFolder(); }
  std::vector<std::string> Names(const std::string& dir) const {
    std::vector<std::string> names;
    if (fs::is_directory(dir))
      for (const auto& e : fs::directory_iterator(dir))
        if (!e.is_directory() || e.is_symlink()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void StoredNothing() {
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), 0);
  }
};

// What is not the file's fault ends the run with its text: nothing is stored,
// no file is moved, and once the cause is gone the next run imports them and
// the note goes.
TEST_F(ImportFilesTest, SystemErrorsEndTheRunAndKeepEveryFile) {
  const std::string tail =
      " AU Import abgebrochen; die Dateien bleiben im Importverzeichnis und werden beim "
      "nächsten Durchlauf eingelesen.";
  std::unique_ptr<TSQL> other;
  const struct {
    const char* name;
    std::function<void()> cause;
    std::function<void()> cure;
    std::string note;
    bool atTheFirstFile = true;  // else before any file: no progress to replace
  } cases[] = {
      {"SettingNoNumber", [] { SetConfigValue("AlwaysAssignAUBadge", "ja"); },
       [] { SetConfigValue("AlwaysAssignAUBadge", "1"); },
       "Eine Einstellung oder ein gespeicherter Wert ist keine Zahl: 'ja' ist keine gültige "
       "ganze Zahl"},
      {"LockedByAnotherConnection",
       [&] {
         other = std::make_unique<TSQL>();
         ASSERT_TRUE(other->Open(folder.DatabasePath()));
         ASSERT_EQ(other->Exec("BEGIN IMMEDIATE; INSERT INTO Devices (DevName) VALUES ('x')"), 0);
       },
       [&] { other.reset(); }, "Die Datenbank ist durch ein anderes Programm gesperrt."},
      // Even the inspectors cannot be read: no "Kein Prüfer angelegt."
      {"ExclusiveLock",
       [&] {
         other = std::make_unique<TSQL>();
         ASSERT_TRUE(other->Open(folder.DatabasePath()));
         ASSERT_GE(other->Exec("BEGIN EXCLUSIVE"), 0);
       },
       [&] { other.reset(); }, "Die Datenbank ist durch ein anderes Programm gesperrt.", false},
      {"ReadOnly", [&] { ASSERT_TRUE(DBConnection->OpenReadOnly(folder.DatabasePath())); },
       [&] { ASSERT_TRUE(DBConnection->Open(folder.DatabasePath())); },
       "Die Datenbank ist schreibgeschützt."},
  };
  StoreInspectors();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(
        db.Exec("DELETE FROM AUs; DELETE FROM Vehicle; DELETE FROM VINs; "
                "DELETE FROM Protocols; DELETE FROM BadgesInventory; DELETE FROM AUBadge"));
    SetConfigValue("AlwaysAssignAUBadge", "0");
    DropText("a.AWN", Awn2011("B-A 1"));
    DropText("b.AWN", Awn2011("B-B 2"));
    status = TRecordingStatus();
    c.cause();
    const auto begin = std::chrono::steady_clock::now();
    Run();
    // A lock is waited for briefly, then the next poll tries again.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    EXPECT_EQ(status.note, c.note + tail);
    EXPECT_TRUE(status.lines.empty());
    EXPECT_EQ(status.progress, c.atTheFirstFile ? "AU Import abgebrochen: " + c.note : "");
    EXPECT_EQ(Names(importDir), (std::vector<std::string>{"a.AWN", "b.AWN"}));
    EXPECT_TRUE(Names(importDir + "/FAILED").empty());
    EXPECT_TRUE(Names(ClaimDir()).empty());
    c.cure();
    StoredNothing();
    EXPECT_FALSE(DBInTransaction());

    // The same status bar: the note of the broken-off run goes with the
    // next run that is not.
    Run();
    EXPECT_EQ(status.note, "");
    EXPECT_EQ(status.progress, "Bereit.");
    ASSERT_EQ(status.lines.size(), 2u);
    EXPECT_TRUE(status.lines[0].hasInfo);
    EXPECT_TRUE(Names(importDir).empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE importSuccess = 1"), 2);
  }
}

// A poll that finds a transaction of the program open (a poll dispatched by
// a modal loop) does nothing and says nothing; the next poll imports.
TEST_F(ImportFilesTest, APollDuringAnOpenTransactionWaitsQuietlyForTheNext) {
  StoreInspectors();
  DropText("a.AWN", Awn2011("B-A 1"));
  {
    TDBTransaction open;
    ASSERT_TRUE(open.Started());
    Run();
    EXPECT_TRUE(status.note.empty()) << status.note;
    EXPECT_TRUE(status.lines.empty());
    EXPECT_TRUE(status.progressHistory.empty());
  }
  EXPECT_EQ(Names(importDir), std::vector<std::string>{"a.AWN"});
  EXPECT_TRUE(Names(ClaimDir()).empty());
  StoredNothing();

  Run();
  EXPECT_EQ(status.progress, "Bereit.");
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_TRUE(status.lines[0].hasInfo);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
}

// The file's records and badge booking are stored whole or not at all: a
// failure at any of their writes leaves every table as it was, but for the
// protocol of a file the import failed, which keeps its bytes by design.
TEST_F(ImportFilesTest, AFileIsStoredWholeOrNotAtAllUnderFaults) {
  const std::string path = importDir + "/a.AWN";
  RunUnderWriteFaults(folder,
                      {"the import of one file",
                       [&] {
                         StoreInspectors();
                         SetConfigValue("AlwaysAssignAUBadge", "1");
                         DropText("a.AWN", Awn2011("B-A 1"));
                       },
                       [&] {
                         int32_t mask = 0, auId = 0;
                         try {
                           const int32_t code = ImportAUFile(path, mask, auId);
                           if (code != 0) {
                             EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE importSuccess = 1"), 0);
                           }
                           return code == 0 && auId > 0;
                         } catch (const std::exception&) {
                           return false;  // the run tells it in the status bar
                         }
                       },
                       [&] {
                         EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
                         EXPECT_EQ(Count("SELECT COUNT(*) FROM AUBadge ab JOIN AUs a ON a.ID = ab.AUID"), 1);
                         EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE importSuccess = 1"), 1);
                       },
                       {"Protocols"}});
}

// A FAILED or claim folder that is a file or a link is never followed out of
// the import folder: the run ends before any file is touched.
TEST_F(ImportFilesTest, FoldersThatAreNoFoldersEndTheRun) {
  StoreInspectors();
  const std::string outside = folder.Dir() + "/anderswo";
  fs::create_directory(outside);
  const struct {
    const char* name;
    const char* folderName;
    bool link;
  } cases[] = {
      {"FailedLink", "FAILED", true},
      {"FailedFile", "FAILED", false},
      {"ClaimLink", kImportClaimFolder, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = importDir + "/" + c.folderName;
    fs::remove_all(importDir);
    fs::create_directories(importDir);
    if (std::string(c.folderName) != "FAILED") fs::create_directory(importDir + "/FAILED");
    if (c.link)
      fs::create_directory_symlink(outside, path);
    else
      DropText(c.folderName, "keine Ordner");
    Drop("not_xml.AWN", "kaputt.AWN");
    Drop("otto_cl_gl4_passed.AWN", "gut.AWN");
    status = TRecordingStatus();
    Run();
    EXPECT_EQ(status.note, std::string("Der Ordner ") + c.folderName +
                               " im AU Importverzeichnis ist kein Verzeichnis, sondern eine Datei "
                               "oder Verknüpfung. AU Import nicht durchgeführt.");
    EXPECT_TRUE(status.lines.empty());
    EXPECT_TRUE(InImport("kaputt.AWN"));
    EXPECT_TRUE(InImport("gut.AWN"));
    EXPECT_TRUE(Names(outside).empty());
    StoredNothing();
  }
}

// A link, a FIFO or a socket under a result-file name is never opened: its
// own line, and the entry itself (a link, not what it names) goes to FAILED.
// A folder of such a name is left alone.
TEST_F(ImportFilesTest, EntriesThatAreNoRegularFilesAreNeverOpened) {
  StoreInspectors();
  const std::string target = folder.Dir() + "/geheim.AWN";
  fs::copy_file(Fixture("otto_cl_gl4_passed.AWN"), target);
  fs::create_symlink(target, importDir + "/link.AWN");
  fs::create_directory_symlink(folder.Dir(), importDir + "/ordnerlink.AWN");
  ASSERT_EQ(mkfifo((importDir + "/pipe.AWN").c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = importDir + "/sock.AWN";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(importDir + "/ordner.AWN");
  Drop("otto_cl_gl4_passed.AWN", "zgut.AWN");

  Run();  // a FIFO opened for reading would wait here for a writer
  close(sock);
  const std::vector<std::string> notRegular = {"link.AWN", "ordnerlink.AWN", "pipe.AWN", "sock.AWN"};
  ASSERT_EQ(status.lines.size(), notRegular.size() + 1);
  for (size_t i = 0; i < notRegular.size(); ++i) {
    const std::string& name = notRegular[i];
    EXPECT_EQ(status.lines[i].text, name + ": " + name +
                                        " ist keine gewöhnliche Datei (Verknüpfung, Pipe oder "
                                        "Gerät) und wird nicht eingelesen.");
    EXPECT_TRUE(fs::symlink_status(importDir + "/FAILED/" + name).type() != fs::file_type::not_found) << name;
  }
  EXPECT_TRUE(fs::is_symlink(importDir + "/FAILED/link.AWN"));
  EXPECT_TRUE(fs::is_fifo(importDir + "/FAILED/pipe.AWN"));
  EXPECT_EQ(ReadBytes(target), ReadBytes(Fixture("otto_cl_gl4_passed.AWN")));
  EXPECT_TRUE(fs::is_directory(importDir + "/ordner.AWN"));
  EXPECT_EQ(status.lines.back().text, "AU Datensatz aus Datei zgut.AWN wurde vollständig importiert.");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols"), 1);
}

// A file whose content changed within the last two seconds may still be
// written: it waits for a later run.
TEST_F(ImportFilesTest, AFileStillBeingWrittenWaits) {
  StoreInspectors();
  DropText("frisch.AWN", Awn2011("B-F 1"));
  Age(importDir + "/frisch.AWN", std::chrono::seconds(0));
  Run();
  EXPECT_TRUE(status.lines.empty());
  EXPECT_TRUE(InImport("frisch.AWN"));
  EXPECT_EQ(status.progress, "Bereit.");
  StoredNothing();

  Age(importDir + "/frisch.AWN", std::chrono::seconds(3));
  Run();
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_FALSE(InImport("frisch.AWN"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
}

// A run that ended after the claim finds the file in the claim folder: the
// bytes stored as imported end it, stored as failed send it to FAILED
// (without a second protocol row), not stored keep it claimed, to be
// imported first under its name.
TEST_F(ImportFilesTest, ClaimedFilesAreSettledByTheirStoredBytes) {
  StoreInspectors();
  SetConfigValue("ignoreDuplicatedAUImport", "1");
  DropText("imported.AWN", Awn2011("B-I 1"));
  DropText("changed.AWN", Awn2011("B-C 1"));
  Drop("not_xml.AWN", "failed.AWN");
  Run();
  ASSERT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);
  ASSERT_EQ(Count("SELECT COUNT(*) FROM Protocols"), 3);
  fs::remove(importDir + "/FAILED/failed.AWN");

  // As a kill after each commit leaves them, plus one killed before it, and
  // one whose name has come back into the import folder meanwhile.
  fs::create_directories(ClaimDir());
  const std::string claim = ClaimDir() + "/";
  std::ofstream(claim + "imported.AWN", std::ios::binary) << Awn2011("B-I 1");
  fs::copy_file(Fixture("not_xml.AWN"), claim + "failed.AWN");
  std::ofstream(claim + "new.AWN", std::ios::binary) << Awn2011("B-N 1");
  std::ofstream(claim + "changed.AWN", std::ios::binary) << Awn2011("B-C 1", "anders");
  std::ofstream(claim + "twice.AWN", std::ios::binary) << Awn2011("B-T 1");
  for (const auto& name : Names(ClaimDir())) Age(claim + name);
  DropText("twice.AWN", Awn2011("B-T 2"));

  status = TRecordingStatus();
  Run();
  EXPECT_TRUE(Names(ClaimDir()).empty());
  EXPECT_EQ(Names(importDir + "/FAILED"), std::vector<std::string>{"failed.AWN"});
  EXPECT_TRUE(Names(importDir).empty());
  // imported.AWN not again; changed, new and both twice are imported now.
  EXPECT_EQ(status.lines.size(), 4u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 6);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'imported.AWN'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'changed.AWN'"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'failed.AWN'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'twice.AWN'"), 2);
}

// Hostile entries of the import folder: each goes to FAILED with its line,
// nothing outside the import folder is read, moved or deleted, and the
// files after them are imported. Among them the files that hid their levels
// from a reading beside the parser's (names of the byte 0x7F, UTF-8 lead
// bytes before a comment or a quote), in UTF-8 and Windows-1252, nesting
// at the parser's bound (imported) and one past it, masses of attributes,
// a text of 10 MB and the largest files the bounds allow (imported). Each
// is read or refused within a second of CPU.
TEST_F(ImportFilesTest, HostileEntriesGoToFailedAndTheRestIsImported) {
  StoreInspectors();
  const std::string above = folder.Dir();
  fs::create_directories(above + "/archive");
  const std::string kept = Awn2011("B-X 9");
  std::ofstream(above + "/kept.AWN", std::ios::binary) << kept;
  std::ofstream(above + "/archive/kept.AWN", std::ios::binary) << kept;
  std::string deep;
  for (int i = 0; i < 60000; ++i) deep += "<X>";
  std::string deep7F;
  for (int i = 0; i < 60000; ++i) deep7F += "<\x7F>";
  // RESULTS and RESULT are two levels.
  const size_t inside = kAwnMaxDepth - 2;
  struct TCase {
    std::string name;
    std::string bytes;
    int32_t code;
  };
  std::vector<TCase> cases = {
      {"deep.AWN", "<RESULTS><RESULT>" + deep, kImportUnreadable},
      {"..\\kept.AWN", "", kImportNameNotPlain},
      {"..\\archive\\kept.AWN", Awn2011("B-Y 1"), kImportNameNotPlain},
      {"back\\slash.AWN", Awn2011("B-Z 1"), kImportNameNotPlain},
      {"zwei..punkte.AWN", Awn2011("B-P 1"), kImportNameNotPlain},
      {"attribute-900000.AWN", WithAttributes(Awn2011("B-A 9"), 900000), kImportTooLarge},
      {"attribute-60000.AWN", WithAttributes(Awn2011("B-A 6"), 60000), kImportMisshapen},
      {"attribute-4000.AWN", WithAttributes(Awn2011("B-A 4"), kAwnMaxAttributes), 0},
      {"attribute-4001.AWN", WithAttributes(Awn2011("B-A 5"), kAwnMaxAttributes + 1), kImportMisshapen},
      {"diesel-30000.AWN", DieselWithSeries("D-S 150", 30000), 0},
      {"drei-mal-4000.AWN", WithElementsOf(Awn2011("B-A 3"), 3, kAwnMaxAttributes), 0},
      {"dreissig-mal-4000.AWN", WithElementsOf(Awn2011("B-A 30"), 30, kAwnMaxAttributes),
       kImportTooMuchMarkup},
      {"text-10mb.AWN", Awn2011("B-T 10", std::string(10u << 20, 'x')), kImportTooLarge},
      {"groesste-attribute.AWN", LargestAllowed("B-G 2"), 0},
      {"groesster-text.AWN", Awn2011("B-G 3", std::string(kImportMaxFileSize - Awn2011("B-G 3").size(), 'x')),
       0},
  };
  const struct {
    const char* name;
    const char* declaration;
  } encodings[] = {{"utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
                   {"ansi", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"}};
  int plate = 0;
  for (const auto& e : encodings) {
    const std::string d = e.declaration;
    const std::string n = e.name;
    cases.push_back({"7f-" + n + ".AWN", d + "<RESULTS><RESULT>" + deep7F, kImportUnreadable});
    cases.push_back({"7f-tail-" + n + ".AWN", d + "<RESULTS><RESULT><X\x7F>" + deep, kImportUnreadable});
    cases.push_back(
        {"lead-comment-" + n + ".AWN", d + "<RESULTS><RESULT>\xF0<!--" + deep, kImportUnreadable});
    cases.push_back({"lead-quote-" + n + ".AWN", d + "<RESULTS><RESULT><Y a=\"\xF0\">" + deep + "\"/>",
                     kImportUnreadable});
    cases.push_back(
        {"lead-apos-" + n + ".AWN", d + "<RESULTS><RESULT><Y a='\xF0'>" + deep + "'/>", kImportUnreadable});
    cases.push_back(
        {"limit-" + n + ".AWN", d + Nested(Awn2011("B-L " + std::to_string(++plate)), inside), 0});
    cases.push_back({"past-" + n + ".AWN", d + Nested(Awn2011("B-L " + std::to_string(++plate)), inside + 1),
                     kImportUnreadable});
  }
  for (const auto& c : cases) DropText(c.name, c.bytes);
  DropText("zzz.AWN", Awn2011("B-G 1"));

  std::vector<double> cpu;  // at the start of each file's turn
  {
    const TBetweenFiles clock([&] { cpu.push_back(CpuSeconds()); });
    Run();
  }
  cpu.push_back(CpuSeconds());
  for (size_t i = 1; i < cpu.size(); ++i) EXPECT_LT(cpu[i] - cpu[i - 1], 1.0) << "file " << i;
  EXPECT_EQ(status.progress, "Bereit.");
  EXPECT_TRUE(Names(importDir).empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InFailed(c.name), c.code != 0);
    const auto line = std::find_if(status.lines.begin(), status.lines.end(), [&](const auto& l) {
      return l.text.rfind(c.name + ":", 0) == 0 || l.text.find(" " + c.name + " ") != std::string::npos;
    });
    ASSERT_NE(line, status.lines.end());
    if (c.code == kImportNameNotPlain)
      EXPECT_EQ(line->text, c.name + ": Der Dateiname " + c.name +
                                " enthält \"/\", \"\\\" oder \"..\" und wird nicht eingelesen.");
    else if (c.code == 0)
      EXPECT_EQ(line->text, "AU Datensatz aus Datei " + c.name + " wurde vollständig importiert.");
    else if (c.code == kImportTooLarge)
      EXPECT_EQ(line->text,
                c.name + ": Datei " + c.name + " ist zu groß (mehr als 1 MB) und wird nicht eingelesen.");
    else if (c.code == kImportTooMuchMarkup)
      EXPECT_EQ(line->text, c.name + ": Datei " + c.name +
                                " hat einen unzulässigen Aufbau (zu viele Elemente mit Tausenden von "
                                "Attributen) und wird nicht eingelesen.");
    else if (c.code == kImportMisshapen)
      EXPECT_EQ(line->text, c.name + ": Datei " + c.name +
                                " hat einen unzulässigen Aufbau (mehr als 4000 Attribute an einem Element) "
                                "und wird nicht eingelesen.");
    else
      EXPECT_EQ(line->text, c.name + ": Datei " + c.name + " kann nicht eingelesen werden.");
  }
  EXPECT_EQ(status.lines.back().text, "AU Datensatz aus Datei zzz.AWN wurde vollständig importiert.");
  EXPECT_EQ(ReadBytes(above + "/kept.AWN"), kept);
  EXPECT_EQ(ReadBytes(above + "/archive/kept.AWN"), kept);
  EXPECT_EQ(Names(above + "/archive"), std::vector<std::string>{"kept.AWN"});
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 8);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'deep.AWN' AND importSuccess = 0"), 1);
  // The Diesel file's AU is stored with its bytes; the import keeps no
  // measurement record.
  const AnsiStringHash diesel =
      Row("SELECT a.AUResult AS result, v.VehicleGroupID AS grp FROM AUs a JOIN Vehicle v "
          "ON v.ID = a.VehicleID WHERE v.LicensePlate = 'D-S 150'");
  EXPECT_EQ(diesel.at("result"), "1");
  EXPECT_EQ(diesel.at("grp"), "5");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurements"), 0);
  const std::string dieselFile = DieselWithSeries("D-S 150", 30000);
  EXPECT_GE(AwnShapeOf(dieselFile).attributes, 30000u);
  EXPECT_GE(dieselFile.size(), 150u * 1024);
  EXPECT_LE(AwnShapeOf(dieselFile).mostOnOneElement, 6u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'diesel-30000.AWN' AND importSuccess = 1 "
                  "AND id_AU = (SELECT a.ID FROM AUs a JOIN Vehicle v ON v.ID = a.VehicleID WHERE "
                  "v.LicensePlate = 'D-S 150')"),
            1);
}

// A file whose test date is missing, or is no date of the calendar, goes to
// FAILED with its own line: no AU dated 30.12.1899 (or 31.12.9999), no
// vehicle, no badge booked.
TEST_F(ImportFilesTest, AFileWithoutATrueTestDateGoesToFailed) {
  StoreInspectors();
  SetConfigValue("AlwaysAssignAUBadge", "1");
  const std::string header =
      "<HEADER><END_TEST>15.03.2011</END_TEST><OPERATOR><NAME>Meier</NAME></OPERATOR></HEADER>";
  const struct {
    const char* name;
    std::string from, to;  // replaced in the file
    const char* finding;
  } cases[] = {
      {"31-02.AWN", "15.03.2011", "31.02.2020 10:00:00", "ungültig"},
      {"29-02.AWN", "15.03.2011", "29.02.2019", "ungültig"},
      {"00-00.AWN", "15.03.2011", "00.00.2020", "ungültig"},
      {"jahr0.AWN", "15.03.2011", "15.06.0000", "ungültig"},
      {"jahr99999.AWN", "15.03.2011", "15.06.99999", "ungültig"},
      {"leer.AWN", "15.03.2011", "", "ungültig"},
      {"kalenderende.AWN", "15.03.2011", "31.12.9999", "ungültig"},
      {"ohne-end-test.AWN", "<END_TEST>15.03.2011</END_TEST>", "", "fehlt"},
      {"ohne-header.AWN", header, "", "fehlt"},
  };
  for (const auto& c : cases) {
    std::string awn = Awn2011("B-D 1");
    awn.replace(awn.find(c.from), c.from.size(), c.to);
    DropText(c.name, awn);
  }
  Run();
  EXPECT_EQ(status.progress, "Bereit.");
  ASSERT_EQ(status.lines.size(), std::size(cases));
  for (const auto& c : cases) {
    const std::string name = c.name;
    SCOPED_TRACE(name);
    const std::string text =
        name + ": Prüfdatum " + c.finding + ". Die Datei " + name + " wird nicht eingelesen.";
    const auto line =
        std::find_if(status.lines.begin(), status.lines.end(), [&](const auto& l) { return l.text == text; });
    ASSERT_NE(line, status.lines.end());
    EXPECT_FALSE(line->hasInfo);
    EXPECT_TRUE(InFailed(name));
  }
  EXPECT_EQ(status.note, "Es sind Fehler beim AU Datenimport aufgetreten.");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUBadge"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE importSuccess = 0"),
            static_cast<int>(std::size(cases)));
}

// What follows the root element, as device software writes it, is passed
// over: such a file is stored as before, its badge booked.
TEST_F(ImportFilesTest, WhatFollowsTheRootElementIsStoredAsBefore) {
  StoreInspectors();
  SetConfigValue("AlwaysAssignAUBadge", "1");
  const struct {
    const char* name;
    std::string tail;
  } cases[] = {
      {"dos.AWN", "\r\n\x1A"},
      {"nul.AWN", std::string(4, '\0')},
      {"pi.AWN", "\r\n<?pruefgeraet pruefsumme=\"4711\"?>\r\n"},
      {"kommentar.AWN", "<!-- Ende -->"},
      {"text.AWN", "\r\nEnde der Übertragung\r\n"},
  };
  int plate = 0;
  for (const auto& c : cases) DropText(c.name, Awn2011("B-E " + std::to_string(++plate)) + c.tail);
  Run();
  EXPECT_EQ(status.progress, "Bereit.");
  ASSERT_EQ(status.lines.size(), std::size(cases));
  for (const auto& line : status.lines) {
    EXPECT_TRUE(line.hasInfo) << line.text;
    EXPECT_NE(line.text.find("wurde vollständig importiert."), std::string::npos) << line.text;
  }
  EXPECT_TRUE(status.note.empty()) << status.note;
  EXPECT_TRUE(Names(importDir).empty());
  EXPECT_TRUE(Names(importDir + "/FAILED").empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs WHERE PlateAssigned = 1"), static_cast<int>(std::size(cases)));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUBadge ab JOIN AUs a ON a.ID = ab.AUID"),
            static_cast<int>(std::size(cases)));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE importSuccess = 1"),
            static_cast<int>(std::size(cases)));
}

// Running out of memory while a file is read is that file's fault: it goes
// to FAILED with its line, and the run goes on with the next file.
TEST_F(ImportFilesTest, AFileThatExhaustsMemoryGoesToFailedAndTheRunGoesOn) {
  StoreInspectors();
  DropText("gross.AWN", Awn2011("B-OOM 1"));
  DropText("gut.AWN", Awn2011("B-G 1"));
  SetAwnParseHook([](std::string_view bytes) {
    if (bytes.find("B-OOM") != std::string_view::npos) throw std::bad_alloc();
  });
  Run();
  SetAwnParseHook({});
  EXPECT_EQ(status.progress, "Bereit.");
  ASSERT_EQ(status.lines.size(), 2u);
  EXPECT_EQ(status.lines[0].text,
            "gross.AWN: Datei gross.AWN kann nicht eingelesen werden, der Arbeitsspeicher reicht dafür "
            "nicht aus.");
  EXPECT_FALSE(status.lines[0].hasInfo);
  EXPECT_EQ(status.lines[1].text, "AU Datensatz aus Datei gut.AWN wurde vollständig importiert.");
  EXPECT_EQ(status.note, "Es sind Fehler beim AU Datenimport aufgetreten.");
  EXPECT_TRUE(InFailed("gross.AWN"));
  EXPECT_TRUE(Names(importDir).empty());
  EXPECT_TRUE(Names(ClaimDir()).empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'gross.AWN' AND importSuccess = 0"), 1);
}

// A file whose reading ended the program (its attempt mark left behind) goes
// back once; the second time it goes to FAILED with its line, unread.
TEST_F(ImportFilesTest, AFileThatEndedTheProgramTwiceGoesToFailed) {
  StoreInspectors();
  const std::string attempts = ClaimDir() + "/" + kImportAttemptFolder;
  const struct {
    const char* name;
    const char* mark;  // nullptr: none
    bool imported;
  } cases[] = {
      {"ohne.AWN", nullptr, true},
      {"einmal.AWN", "1", true},
      {"zweimal.AWN", "2", false},
  };
  fs::create_directories(attempts);
  int plate = 0;
  for (const auto& c : cases) {
    std::ofstream(ClaimDir() + "/" + c.name, std::ios::binary) << Awn2011("B-M " + std::to_string(++plate));
    Age(ClaimDir() + "/" + c.name);
    if (c.mark) std::ofstream(attempts + "/" + c.name) << c.mark;
  }
  Run();
  EXPECT_EQ(status.progress, "Bereit.");
  EXPECT_TRUE(Names(ClaimDir()).empty());
  EXPECT_TRUE(Names(attempts).empty());
  EXPECT_TRUE(Names(importDir).empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InFailed(c.name), !c.imported);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = ?", {c.name}), c.imported ? 1 : 0);
  }
  ASSERT_EQ(status.lines.size(), 3u);
  EXPECT_EQ(status.lines[0].text,
            "zweimal.AWN: VUMO wurde zweimal beendet, während die Datei zweimal.AWN eingelesen "
            "wurde. Die Datei wird zur Prüfung beiseitegelegt.");
  EXPECT_EQ(status.note, "Es sind Fehler beim AU Datenimport aufgetreten.");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);
  EXPECT_EQ(ReadAttemptMark(attempts + "/einmal.AWN"), 0);
}

// While a file is read its mark counts the readings begun, whether the run
// made the mark or moved its spare there; no mark is left once the run ends.
TEST_F(ImportFilesTest, TheMarkOfAFileBeingReadCountsItsReadings) {
  StoreInspectors();
  const std::string attempts = ClaimDir() + "/" + kImportAttemptFolder;
  const std::string spare = attempts + "/" + kImportSpareAttemptMark;
  const struct {
    const char* name;
    const char* mark;  // left by an earlier run; nullptr: none
    int32_t whileRead;
  } cases[] = {
      {"einmal.AWN", "1", 2},
      {"leer.AWN", "", 1},
      {"ohne.AWN", nullptr, 1},
      {"zweites.AWN", nullptr, 1},
  };
  for (const bool spareLeft : {false, true}) {
    SCOPED_TRACE(spareLeft ? "a spare left by a run that ended the program" : "no spare");
    fs::create_directories(attempts);
    if (spareLeft) std::ofstream(spare) << "1";
    int plate = 0;
    std::map<std::string, int32_t> counted;
    for (const auto& c : cases) {
      const std::string file = ClaimDir() + "/" + c.name;
      std::ofstream(file, std::ios::binary)
          << Awn2011("B-Z " + std::to_string(++plate) + (spareLeft ? "1" : "0"));
      Age(file);
      if (c.mark) std::ofstream(attempts + "/" + c.name) << c.mark;
    }
    SetAwnParseHook([&](std::string_view) {
      for (const auto& c : cases)
        if (const int32_t count = ReadAttemptMark(attempts + "/" + AttemptMarkName(c.name)); count > 0)
          counted[c.name] = count;
    });
    status = TRecordingStatus();
    Run();
    SetAwnParseHook({});
    EXPECT_EQ(status.progress, "Bereit.");
    for (const auto& c : cases) EXPECT_EQ(counted[c.name], c.whileRead) << c.name;
    EXPECT_TRUE(Names(attempts).empty());
    EXPECT_TRUE(Names(ClaimDir()).empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), spareLeft ? 8 : 4);
  }
}

// A failed file whose name is taken in FAILED and already as long as a name
// can be goes there under a name shortened to make room for its number.
TEST_F(ImportFilesTest, AFailedFileWithTheLongestNameTakenInFailedIsShortenedToFit) {
  StoreInspectors();
  const std::string name = std::string(251, 'L') + ".AWN";
  DropText(name, "kein XML");
  fs::create_directories(importDir + "/FAILED");
  std::ofstream(importDir + "/FAILED/" + name) << "schon da";
  Run();
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_EQ(status.lines[0].text, name + ": Datei " + name + " kann nicht eingelesen werden.");
  EXPECT_EQ(ReadBytes(importDir + "/FAILED/" + std::string(248, 'L') + "(1).AWN"), "kein XML");
  EXPECT_EQ(ReadBytes(importDir + "/FAILED/" + name), "schon da");
  EXPECT_TRUE(Names(importDir).empty());
  EXPECT_TRUE(Names(ClaimDir()).empty());
}

// A failed file that cannot be moved into FAILED goes back into the import
// folder and is told on every run, never left in the claim folder, and its
// bytes are stored once however often it is read.
TEST_F(ImportFilesTest, AFailedFileThatCannotBeSetAsideIsStoredOnce) {
  StoreInspectors();
  const std::string failed = importDir + "/FAILED";
  fs::create_directories(failed);
  DropText("kaputt.AWN", "<RESULTS><RESULT>");
  fs::permissions(failed, fs::perms::owner_read | fs::perms::owner_exec);
  {
    const TPermissionBitsHold bits;
    ASSERT_TRUE(bits.Held());
    for (int run = 0; run < 10; ++run) {
      SCOPED_TRACE(run);
      status = TRecordingStatus();
      Run();
      ASSERT_EQ(status.lines.size(), 2u);
      EXPECT_EQ(status.lines[0].text, "kaputt.AWN: Datei kaputt.AWN kann nicht eingelesen werden.");
      EXPECT_EQ(status.lines[1].text, "Verschieben der Datei kaputt.AWN schlug fehl.");
      EXPECT_TRUE(InImport("kaputt.AWN"));
      EXPECT_TRUE(Names(ClaimDir()).empty());
    }
  }
  fs::permissions(failed, fs::perms::owner_all);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols"), 1);
  status = TRecordingStatus();
  Run();
  EXPECT_TRUE(InFailed("kaputt.AWN"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols"), 1);
}

// A file judged unreadable waits while it may still be written: a writer
// that pauses 20 s halfway finishes a file that is then imported; one left
// unchanged for the settle time goes to FAILED. (The files' times of change
// stand for the time passed.)
TEST_F(ImportFilesTest, AWriterThatPausesIsWaitedFor) {
  StoreInspectors();
  const std::string whole = Awn2011("B-W 20");
  const std::string path = importDir + "/langsam.AWN";
  DropText("langsam.AWN", whole.substr(0, whole.size() / 2));
  for (const int paused : {3, 20, 29}) {
    SCOPED_TRACE(paused);
    Age(path, std::chrono::seconds(paused));
    Run();
    EXPECT_TRUE(status.lines.empty());
    EXPECT_TRUE(InImport("langsam.AWN"));
    EXPECT_TRUE(Names(ClaimDir()).empty());
    StoredNothing();
  }
  std::ofstream(path, std::ios::binary | std::ios::app) << whole.substr(whole.size() / 2);
  Age(path, std::chrono::seconds(3));
  Run();
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_EQ(status.lines[0].text, "AU Datensatz aus Datei langsam.AWN wurde vollständig importiert.");
  EXPECT_FALSE(InImport("langsam.AWN"));
  EXPECT_FALSE(InFailed("langsam.AWN"));

  DropText("liegen.AWN", whole.substr(0, whole.size() / 2));
  Age(importDir + "/liegen.AWN", std::chrono::seconds(static_cast<int>(kImportUnreadableSettleSeconds) + 1));
  status = TRecordingStatus();
  Run();
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_EQ(status.lines[0].text, "liegen.AWN: Datei liegen.AWN kann nicht eingelesen werden.");
  EXPECT_TRUE(InFailed("liegen.AWN"));
}

// A writer that pauses within the settle time keeps its file, however it
// goes on: by reopening the file by its name, or through the file it keeps
// open. A younger file is never claimed ahead of its turn, where its writer
// could no longer reach it by its name; one claimed ahead (unchanged for the
// settle time) that is written to while it waits goes back whole and is
// read by the next run. The file is imported once, whole. (The files' times
// of change stand for the time passed; the writer writes between two files
// of a run.)
TEST_F(ImportFilesTest, AWriterThatAppendsInBurstsKeepsItsFile) {
  const std::string whole = Awn2011("B-W 3");
  const std::string bursts[] = {whole.substr(0, whole.size() / 3),
                                whole.substr(whole.size() / 3, whole.size() / 3),
                                whole.substr(2 * (whole.size() / 3))};
  const struct {
    const char* name;
    bool keepsOpen;
    int firstPause;  // seconds after the first burst
  } cases[] = {
      {"ReopensByName", false, 2},
      {"KeepsItOpen", true, 2},
      {"KeepsItOpenPastTheSettleTime", true, static_cast<int>(kImportUnreadableSettleSeconds) + 1},
  };
  StoreInspectors();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db.Exec("DELETE FROM AUs; DELETE FROM Vehicle; DELETE FROM VINs; DELETE FROM Protocols"));
    const std::string path = importDir + "/w.AWN";
    std::ofstream open;  // the writer's file while it keeps it open
    const auto burst = [&](const std::string& bytes) {
      if (c.keepsOpen) {
        if (!open.is_open()) open.open(path, std::ios::binary | std::ios::app);
        open << bytes << std::flush;
      } else {
        std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
      }
    };
    DropText("a.AWN", Awn2011("B-A 1"));  // before it in the list
    burst(bursts[0]);
    Age(path, std::chrono::seconds(c.firstPause));
    status = TRecordingStatus();
    {
      const TBetweenFiles writer([&] {
        if (status.progress == "Importiere AU Datensatz 2 von 2.") burst(bursts[1]);
      });
      Run();
    }
    ASSERT_EQ(status.lines.size(), 1u);  // a.AWN
    EXPECT_EQ(Names(importDir), std::vector<std::string>{"w.AWN"});
    EXPECT_TRUE(Names(ClaimDir()).empty());
    EXPECT_EQ(ReadBytes(path), bursts[0] + bursts[1]);

    Age(path, std::chrono::seconds(10));
    status = TRecordingStatus();
    Run();
    EXPECT_TRUE(status.lines.empty());
    EXPECT_EQ(Names(importDir), std::vector<std::string>{"w.AWN"});

    burst(bursts[2]);
    open.close();
    Age(path, std::chrono::seconds(2));
    status = TRecordingStatus();
    Run();
    ASSERT_EQ(status.lines.size(), 1u);
    EXPECT_EQ(status.lines[0].text, "AU Datensatz aus Datei w.AWN wurde vollständig importiert.");
    EXPECT_TRUE(Names(importDir).empty());
    EXPECT_TRUE(Names(importDir + "/FAILED").empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'w.AWN'"), 1);
    ProtocolUploader::EStored stored = ProtocolUploader::EStored::None;
    ASSERT_TRUE(ProtocolUploader().FindStored("w.AWN", whole, stored));
    EXPECT_EQ(stored, ProtocolUploader::EStored::Imported);
  }
}

// A run that ended after a duplicate's commit leaves it claimed: the next
// run deletes it as any duplicate instead of sending it to FAILED.
TEST_F(ImportFilesTest, AClaimedDuplicateIsDeletedLikeAnyDuplicate) {
  StoreInspectors();
  DropText("erst.AWN", Awn2011("B-D 1"));
  DropText("zweit.AWN", Awn2011("B-D 1"));
  Run();
  ASSERT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
  ASSERT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'zweit.AWN' AND importSuccess = 0"), 1);
  ASSERT_TRUE(Names(importDir + "/FAILED").empty());

  fs::create_directories(ClaimDir());
  std::ofstream(ClaimDir() + "/zweit.AWN", std::ios::binary) << Awn2011("B-D 1");
  status = TRecordingStatus();
  Run();
  EXPECT_EQ(status.progress, "Bereit.");
  EXPECT_TRUE(Names(ClaimDir()).empty());
  EXPECT_TRUE(Names(importDir + "/FAILED").empty());
  EXPECT_TRUE(Names(importDir).empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'zweit.AWN'"), 1);
}

// A note keeps its blanks and tabs, and a file that declares no encoding is
// read as UTF-8 when its bytes are.
TEST_F(ImportFilesTest, NotesAsWritten) {
  StoreInspectors();
  const std::string note = "Prüfung  mit\tTab";
  const std::string utf8 = Awn2011("B-U 1", note);
  DropText("utf8.AWN", utf8);
  DropText("ansi.AWN", "<?xml version=\"1.0\"?>" + Utf8ToCp1252(Awn2011("B-W 1", note)));
  Run();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs WHERE Comment = ?", {note + "\r\n"}), 2);
  std::string bytes;
  ProtocolUploader::EStored stored = ProtocolUploader::EStored::None;
  ASSERT_TRUE(ProtocolUploader().FindStored("utf8.AWN", utf8, stored));
  EXPECT_EQ(stored, ProtocolUploader::EStored::Imported);
  ASSERT_TRUE(ProtocolUploader().FindStored("utf8.AWN", utf8 + " ", stored));
  EXPECT_EQ(stored, ProtocolUploader::EStored::None);
}

}  // namespace
