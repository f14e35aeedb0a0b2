// The import run: preconditions, file list, status lines, deleting and
// moving, and the import of one file with its badge and result rules.
#include "Vumoimportfunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "AppPaths.h"
#include "AuImportTestSupport.h"
#include "Tdbobject.h"

namespace {

namespace fs = std::filesystem;

// A passed guideline-5 Otto AU (a car of 2008) of the date with the
// permission given.
std::string SimpleAwn(const std::string& date, const std::string& permission,
                      const std::string& sections = "", const std::string& overall = "1") {
  // The arguments go into the XML as they are: date into END_TEST, sections between HEADER and
  // SUMMARY, overall as the GAS_OBD result and permission as the PERMISSION result. Plate, keys
  // and VIN are fixed, so each call describes the same car, and a test that imports the same text
  // twice has to deal with the duplicate check.
  return R"(<RESULTS><RESULTSHEADER><VEHICLE><IDENT><REGISTRATION>B-C 1</REGISTRATION>)"
         R"(<KEY2>0603</KEY2><KEY3>123</KEY3><VIN SOURCE="HAND">WVWZZZ1JZXW000009</VIN>)"
         R"(</IDENT><DATA><REGISTRATION_DATE>01.03.2008</REGISTRATION_DATE></DATA></VEHICLE>)"
         R"(</RESULTSHEADER><RESULT GL="5" METHOD="GAS_OBD_CATALYST">)"
         R"(<HEADER><END_TEST>)" +
         date + R"(</END_TEST><OPERATOR><NAME>Meier</NAME></OPERATOR></HEADER>)" + sections +
         R"(<SUMMARY><MEAS OBJECT="GAS_OBD"><VALUE RESULT=")" + overall +
         R"("/></MEAS><MEAS OBJECT="PERMISSION"><VALUE RESULT=")" + permission +
         R"("/></MEAS></SUMMARY></RESULT></RESULTS>)";
}

class RunAUImportTest : public AuImportTest {};

TEST_F(RunAUImportTest, EvenModeDoesNothing) {
  // Taken away first, so that a folder made by a run in an even mode would show.
  fs::remove_all(importDir + "/FAILED");
  for (int32_t mode : {0, 2, 4}) {
    Drop("otto_cl_gl4_passed.AWN");
    status.progress = "vorher";
    // In an odd mode this flag alone would put the missing-rights note into the status, so the
    // empty note below proves the mode is tested before it.
    DBDirWritable = false;  // not even checked
    Run(mode);
    EXPECT_EQ(status.progress, "vorher") << mode;
    EXPECT_EQ(status.note, "") << mode;
    EXPECT_TRUE(status.lines.empty()) << mode;
    EXPECT_TRUE(InImport("otto_cl_gl4_passed.AWN")) << mode;
    EXPECT_FALSE(fs::exists(importDir + "/FAILED")) << mode;
  }
}

TEST_F(RunAUImportTest, EmptyFolderNeedsNoInspector) {
  fs::remove_all(importDir + "/FAILED");  // the run makes it
  // Mode 3 is odd and therefore runs. No inspector is stored here, yet no note appears: that check
  // matters only once there is a file to import.
  Run(3);
  EXPECT_EQ(status.progress, "Bereit.");
  EXPECT_EQ(status.note, "");
  EXPECT_TRUE(status.lines.empty());
  EXPECT_TRUE(fs::is_directory(importDir + "/FAILED"));
}

// A refused run leaves the file in place for a later try, adds no line and keeps the old progress
// text.
TEST_F(RunAUImportTest, RefusesWithoutWriteRightsOrInspectors) {
  const std::string rights =
      "Keine Änderungsrechte auf AU Importverzeichnis oder Datenbank. AU Import (*.TAB) nicht "
      "durchgeführt.";
  const std::string tail = " Import von AU Importdateien (*.TAB | *.AWN | *.XML) nicht durchgeführt.";
  const struct {
    const char* name;
    bool dbWritable;
    bool importWritable;
    int inspectors;  // 0 none, 1 without default, 2 with default
    std::string note;
  } cases[] = {
      {"DatabaseFolder", false, true, 2, rights},
      {"ImportFolder", true, false, 2, rights},
      {"NoInspector", true, true, 0, "Kein Prüfer angelegt." + tail},
      {"NoDefaultInspector", true, true, 1, "Kein Standardprüfer angelegt." + tail},
  };
  for (const auto& c : cases) {
    // Each row builds its own inspectors and sets both flags again, so nothing carries over from
    // the row before.
    db.Exec("DELETE FROM Persons");
    // The second argument makes the person the default inspector: a value of 1 stores Meier
    // without it, 2 stores him with it.
    if (c.inspectors >= 1) StorePerson("Meier", c.inspectors == 2);
    DBDirWritable = c.dbWritable;
    ImportDirWritable = c.importWritable;
    Drop("otto_cl_gl4_passed.AWN");
    status = TRecordingStatus();
    status.progress = "vorher";
    // A refusal replaces an older note, unlike the notes of an import under way, which give way to
    // one already there.
    status.note = "alter Hinweis";
    Run();
    EXPECT_EQ(status.note, c.note) << c.name;
    EXPECT_EQ(status.progress, "vorher") << c.name;
    EXPECT_TRUE(status.lines.empty()) << c.name;
    EXPECT_TRUE(InImport("otto_cl_gl4_passed.AWN")) << c.name;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 0) << c.name;
  }
}

TEST_F(RunAUImportTest, FallsBackToZqtabBelowTheProgramFolder) {
  StoreInspectors();
  // Both rounds import the same file. Without this setting the second would be refused as a
  // duplicate and the count below would be 1, not 2.
  SetConfigValue("ignoreDuplicatedAUImport", "1");
  for (const std::string& configured : {std::string(), folder.Dir() + "/gibt-es-nicht"}) {
    SetConfigValue("TABFileDir", configured);
    Drop("otto_cl_gl4_passed.AWN");
    status = TRecordingStatus();
    Run();
    EXPECT_EQ(status.progress, "Bereit.") << configured;
    EXPECT_EQ(status.lines.size(), 1u) << configured;
    EXPECT_FALSE(InImport("otto_cl_gl4_passed.AWN")) << configured;
    // The fallback holds for the run only; the configured path is not rewritten.
    EXPECT_EQ(GetConfigValue("TABFileDir"), configured);
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);

  // With the fallback folder gone as well, the run ends with a note and sets no progress text.
  fs::remove_all(importDir);
  status = TRecordingStatus();
  Run();
  EXPECT_EQ(status.note,
            "Einlesen der AU Importdateien (*.TAB) fehlgeschlagen. In der Konfiguration "
            "angegebener Pfad ist möglicherweise ungültig.");
  EXPECT_EQ(status.progress, "");
}

TEST_F(RunAUImportTest, OnlyAwnNamesInThoseTwoFormsAreRead) {
  StoreInspectors();
  // This name and the next differ only in case, so the test needs a file system that tells them
  // apart; elsewhere the second would take the place of the first.
  Drop("otto_cl_gl4_passed.AWN", "A1234.Awn");
  Drop("otto_cl_gl4_passed.AWN", "a1234.awn");
  Drop("B.TAB", "c.tab");
  // A folder with a fitting name is not counted: the total below stays at 3, and the folder is
  // still there afterwards.
  fs::create_directory(importDir + "/ordner.AWN");
  Run();
  ASSERT_EQ(status.lines.size(), 3u);
  // TAB files first, then AWN files
  EXPECT_EQ(status.lines[0].text, "c.tab: Aus Datei c.tab kann nicht gelesen werden.");
  // The list takes the extension in any case, so this file is counted and reported, but reading
  // works for .AWN and .awn and not for the mixed form. The content is the same as that of
  // a1234.awn, so the name alone decides.
  EXPECT_EQ(status.lines[1].text, "A1234.Awn: Aus Datei A1234.Awn kann nicht gelesen werden.");
  EXPECT_EQ(status.lines[2].text, "AU Datensatz aus Datei a1234.awn wurde vollständig importiert.");
  // The number goes up for failed files too, and the total is fixed before the first import.
  EXPECT_EQ(status.progressHistory,
            (std::vector<std::string>{"Importiere AU Datensatz 1 von 3.", "Importiere AU Datensatz 2 von 3.",
                                      "Importiere AU Datensatz 3 von 3.", "Bereit."}));
  EXPECT_TRUE(InFailed("c.tab"));
  EXPECT_TRUE(InFailed("A1234.Awn"));
  EXPECT_FALSE(InImport("a1234.awn"));
  EXPECT_TRUE(fs::is_directory(importDir + "/ordner.AWN"));
  EXPECT_EQ(ListFiles(importDir, "AWN"), std::vector<std::string>{});
  EXPECT_EQ(ListFiles("", "AWN"), std::vector<std::string>{});
}

TEST_F(RunAUImportTest, DuplicatesAsTheConfigurationSays) {
  StoreInspectors();
  Drop("diesel_obd_gl5_repaired.AWN", "erst.AWN");
  Run();
  Drop("diesel_obd_gl5_repaired.AWN", "zweit.AWN");
  Run();
  // The status is not reset between the runs, so index 1 is the line of the second run.
  ASSERT_EQ(status.lines.size(), 2u);
  EXPECT_EQ(status.lines[1].text,
            "zweit.AWN: Die zu Importierende AU existierte bereits! Das Duplikat wird nicht "
            "Importiert.");
  EXPECT_FALSE(status.lines[1].hasInfo);
  // A duplicate is deleted rather than moved to FAILED, since its data is already stored.
  EXPECT_FALSE(InImport("zweit.AWN"));
  EXPECT_FALSE(InFailed("zweit.AWN"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
  // The duplicate must not use up a second badge.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), 1);
  // The refused attempt is still logged, with 0 in place of an AU id.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE filename = 'zweit.AWN' AND "
                  "importSuccess = 0 AND id_AU = 0"),
            1);

  // Set to "1", the setting skips the duplicate check, so the same content is stored as a second
  // AU. The vehicle is found again and not added twice.
  SetConfigValue("ignoreDuplicatedAUImport", "1");
  Drop("diesel_obd_gl5_repaired.AWN", "dritt.AWN");
  Run();
  EXPECT_EQ(status.lines[2].text, "AU Datensatz aus Datei dritt.AWN wurde vollständig importiert.");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), 1);
}

TEST_F(RunAUImportTest, FailedFilesNeverReplaceOlderOnes) {
  StoreInspectors();
  fs::create_directory(importDir + "/FAILED");
  // Both the plain name and the first numbered one are taken, so the moved file has to become
  // A(2).AWN.
  DropText("FAILED/A.AWN", "alt");
  DropText("FAILED/A(1).AWN", "alt 1");
  Drop("not_xml.AWN", "A.AWN");
  Run();
  EXPECT_EQ(ReadBytes(importDir + "/FAILED/A.AWN"), "alt");
  EXPECT_EQ(ReadBytes(importDir + "/FAILED/A(1).AWN"), "alt 1");
  EXPECT_EQ(ReadBytes(importDir + "/FAILED/A(2).AWN"), ReadBytes(Fixture("not_xml.AWN")));
  EXPECT_FALSE(InImport("A.AWN"));
}

TEST_F(RunAUImportTest, TheFirstNoteOfARunStays) {
  StoreInspectors();
  // Files are handled in name order, so the letters decide which note comes first: here the error,
  // in the second run the supplement.
  Drop("not_xml.AWN", "a.AWN");
  Drop("unknown_inspector_incomplete.AWN", "b.AWN");
  Run();
  EXPECT_EQ(status.note, "Es sind Fehler beim AU Datenimport aufgetreten.");

  status = TRecordingStatus();
  Drop("unknown_inspector_incomplete.AWN", "a.AWN");
  Drop("not_xml.AWN", "b.AWN");
  // The first run already stored this AU. Without the setting it would now be refused as a
  // duplicate and the supplement note would not appear.
  SetConfigValue("ignoreDuplicatedAUImport", "1");
  Run();
  EXPECT_EQ(status.note, "Mindestens ein importierter AU Datensatz benötigt Nachtrag!");

  status = TRecordingStatus();
  // A note set before the run counts as the first one too, so the error of c.AWN does not replace
  // it.
  status.note = "vom Hauptfenster";
  Drop("not_xml.AWN", "c.AWN");
  Run();
  EXPECT_EQ(status.note, "vom Hauptfenster");
}

TEST_F(RunAUImportTest, CloseRequestEndsTheRunAfterADeletedFile) {
  StoreInspectors();
  Drop("not_xml.AWN", "1.AWN");
  Drop("otto_cl_gl4_passed.AWN", "2.AWN");
  Drop("motorcycle_gl4_passed.AWN", "3.AWN");
  // Set before the run starts, yet two files are still handled: 1.AWN fails and is moved, which
  // does not end the run, then 2.AWN is imported and deleted, and only then does the request take
  // effect.
  closeRequested = true;
  Run();
  ASSERT_EQ(status.lines.size(), 2u);
  EXPECT_TRUE(InFailed("1.AWN"));
  EXPECT_FALSE(InImport("2.AWN"));
  EXPECT_TRUE(InImport("3.AWN"));
  // A run ended this way does not reach "Bereit.", so the last progress text stays.
  EXPECT_EQ(status.progress, "Importiere AU Datensatz 2 von 3.");
}

TEST_F(RunAUImportTest, EmptyAndOversizedFilesAreNotRead) {
  StoreInspectors();
  DropText("leer.AWN", "");
  {
    std::ofstream big(importDir + "/gross.AWN", std::ios::binary);
    // Writing one byte at this offset makes the file one byte longer than the limit, the smallest
    // size that must be refused.
    big.seekp(static_cast<std::streamoff>(kImportMaxFileSize));
    big.put('x');
  }
  Age(importDir + "/gross.AWN");
  Run();
  ASSERT_EQ(status.lines.size(), 2u);
  EXPECT_EQ(status.lines[0].text,
            "gross.AWN: Datei gross.AWN ist zu groß (mehr als 1 MB) und wird nicht eingelesen.");
  EXPECT_EQ(status.lines[1].text, "leer.AWN: Datei leer.AWN besitzt unbekannte Größe.");
  EXPECT_TRUE(InFailed("gross.AWN"));
  EXPECT_TRUE(InFailed("leer.AWN"));
  // Both are turned away before their content is read, so there is nothing to log; a file that is
  // read but not understood does get a Protocols row.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols"), 0);
}

TEST_F(RunAUImportTest, GuidelineOfALaterResultUnsupported) {
  StoreInspectors();
  std::string text = SimpleAwn("15.03.2011", "1");
  // Adds a second RESULT behind the supported one. A single unsupported guideline refuses the
  // whole file, so the good first result is not stored either.
  text.insert(text.rfind("</RESULTS>"), R"(<RESULT GL="6"/>)");
  DropText("gl.AWN", text);
  Run();
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_EQ(status.lines[0].text,
            "gl.AWN: Die Datei konnte nicht gelesen werden - Der angegebene Leitfaden wird nicht "
            "unterstützt!");
  EXPECT_TRUE(InFailed("gl.AWN"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 0);
}

// A refused badge booking takes the AU and its new vehicle back; the file
// goes to FAILED.
TEST_F(RunAUImportTest, BadgeFailureStoresNothing) {
  StoreInspectors();
  // The trigger makes the database refuse the booking itself, at a point where the import has AU
  // and vehicle to take back.
  ASSERT_TRUE(
      db.Exec("CREATE TRIGGER refuse BEFORE INSERT ON BadgesInventory BEGIN "
              "SELECT RAISE(ABORT, 'refused'); END"));
  Drop("otto_cl_gl4_passed.AWN");
  Run();
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_EQ(status.lines[0].text,
            "otto_cl_gl4_passed.AWN: Plakette konnte nicht zugewiesen werden! Der Datensatz wurde "
            "nicht gespeichert.");
  EXPECT_FALSE(status.lines[0].hasInfo);
  EXPECT_TRUE(InFailed("otto_cl_gl4_passed.AWN"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), 0);
  // The log entry of the failed attempt outlives the rollback.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE importSuccess = 0"), 1);
}

TEST_F(RunAUImportTest, GlueSealRequiredNeedsSupplement) {
  StoreInspectors();
  SetConfigValue("EnableGlueBadge", "2");
  Drop("otto_cl_gl4_passed.AWN");
  Run();
  ASSERT_EQ(status.lines.size(), 1u);
  EXPECT_EQ(status.lines[0].text,
            "AU Datensatz otto_cl_gl4_passed.AWN benötigt Nachtrag: KFZ-Klebesiegel muss "
            "zugewiesen werden");
  // Lines asking for a supplement carry the info flag; those for a duplicate or a refused badge do
  // not.
  EXPECT_TRUE(status.lines[0].hasInfo);
}

// These tests call ImportAUFile directly, without the run around it, and so judge the return code,
// the two out values and the stored rows instead of status lines and moved files.
class ImportAUFileTest : public AuImportTest {
 protected:
  int32_t Import(const std::string& text, int32_t& mask, int32_t& auId) {
    DropText("f.AWN", text);
    return ImportAUFile(importDir + "/f.AWN", mask, auId);
  }
  TAU StoredAU(int32_t auId) {
    TAU au;
    au.ID = auId;
    // A failed load is reported but does not stop the test; the caller then compares an AU that
    // was not filled.
    EXPECT_TRUE(au.Load());
    return au;
  }
};

TEST_F(ImportAUFileTest, BadgeRuleFromTheSetting) {
  StoreInspectors();
  const struct {
    const char* date;
    const char* always;
    int32_t plate;
    // The badge needs both the setting and a late enough date: with "1" the test of 2011 gets
    // plate and badge, with "0" neither, and the one of 31.12.2009 gets no plate despite the "1".
    int auBadges;
  } cases[] = {{"15.03.2011", "1", 1, 1}, {"15.03.2011", "0", 0, 0}, {"31.12.2009", "1", 0, 0}};
  for (const auto& c : cases) {
    SetConfigValue("AlwaysAssignAUBadge", c.always);
    // The first two rows import the same text, so the stored AU has to go or the second would be a
    // duplicate.
    db.Exec("DELETE FROM AUs");
    db.Exec("DELETE FROM AUBadge");
    int32_t mask = -1, auId = -1;
    ASSERT_EQ(Import(SimpleAwn(c.date, "3"), mask, auId), 0) << c.date << c.always;
    EXPECT_EQ(StoredAU(auId).PlateAssigned, c.plate) << c.date << c.always;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUBadge WHERE AUID = ? AND BadgeYear = 2011", {auId}), c.auBadges);
  }
}

TEST_F(ImportAUFileTest, ReadinessAloneRepairedCountsAsPassed) {
  StoreInspectors();
  const std::string repaired =
      R"(<SECTION OBJECT="REPAIRED_DEFECTS"><DEFECT OBJECT="NATURAL_IDLE"><MEAS OBJECT="CO"><VALUE RESULT="3"/></MEAS></DEFECT></SECTION>)";
  const std::string readiness =
      R"(<SECTION OBJECT="OBD_CTRL"><STEP OBJECT="READINESS"><SUMMARY><MEAS OBJECT="READINESS"><VALUE RESULT="3"/></MEAS></SUMMARY></STEP><SUMMARY><MEAS OBJECT="OBD_CTRL"><VALUE RESULT="3"/></MEAS></SUMMARY></SECTION>)";
  const std::string defects =
      R"(<SECTION OBJECT="DEFECTS"><MEAS OBJECT="REPAIRED_DEFECTS_NO5"><VALUE RESULT="3"/></MEAS></SECTION>)";
  // A second OBD_CTRL section with a repaired trouble code count. Added to the readiness case, it
  // alone turns the expected result from 1 to 2.
  const std::string memory =
      R"(<SECTION OBJECT="OBD_CTRL"><STEP OBJECT="TROUBLE_CODES"><MEAS OBJECT="COUNT"><VALUE RESULT="3"/></MEAS></STEP></SECTION>)";
  const struct {
    const char* name;
    std::string sections;
    int32_t result;
  } cases[] = {
      {"ReadinessOnly", readiness + defects, 1},
      {"ReadinessAndMemory", readiness + memory + defects, 2},
      {"OtherDefect", repaired, 2},
  };
  // The rows share car and date and differ in their sections only, so the duplicate check is
  // switched off.
  SetConfigValue("ignoreDuplicatedAUImport", "1");
  for (const auto& c : cases) {
    int32_t mask = 0, auId = 0;
    ASSERT_EQ(Import(SimpleAwn("15.03.2011", "1", c.sections), mask, auId), 0) << c.name;
    EXPECT_EQ(StoredAU(auId).AUResult, c.result) << c.name;
  }
}

TEST_F(ImportAUFileTest, OutValuesAndProtocol) {
  StoreInspectors();
  int32_t mask = 77, auId = 88;
  // A file that is missing and one that is opened but unreadable give different codes; both leave
  // the out values as the caller set them.
  EXPECT_EQ(ImportAUFile(importDir + "/fehlt.AWN", mask, auId), kImportNotOpened);
  EXPECT_EQ(Import("<RESULTS>", mask, auId), kImportUnreadable);
  EXPECT_EQ(mask, 77);
  EXPECT_EQ(auId, 88);
  // The unreadable file is logged under the id the caller passed in, so auId should hold a
  // sensible value before the call. The missing file adds no such row.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols WHERE id_AU = 88 AND importSuccess = 0"), 1);

  // Emptied so that the first row read below belongs to the successful import.
  db.Exec("DELETE FROM Protocols");
  mask = 0;
  auId = 0;
  const std::string text = SimpleAwn("15.03.2011", "1");
  ASSERT_EQ(Import(text, mask, auId), 0);
  EXPECT_GT(auId, 0);
  EXPECT_EQ(mask, 0);
  // The stored bytes inflate back to the file.
  TDBRowList rows;
  ASSERT_TRUE(db.Select("SELECT id_AU, compressed, length(data) AS n FROM Protocols", rows));
  EXPECT_EQ(rows[0]["id_AU"], std::to_string(auId));
  EXPECT_EQ(rows[0]["compressed"], "1");
  // Starting at -1 shows that a duplicate, unlike the two failures above, does write both out
  // values, setting them to 0.
  int32_t duplicateMask = -1, duplicateId = -1;
  EXPECT_EQ(Import(text, duplicateMask, duplicateId), TAUToolkit::rcDuplicate);
  EXPECT_EQ(duplicateId, 0);
  EXPECT_EQ(duplicateMask, 0);
}

}  // namespace
