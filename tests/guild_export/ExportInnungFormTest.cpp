// "Jahr auswählen": the year field, the part boxes and the export run, with
// the archive read back and an old archive at the path kept on failure.
#include "ExportInnungForm.h"

#include "AppPaths.h"
#include "DateTime.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "FileSystem.h"
#include "GuildExportTestSupport.h"
#include "ReportTablesTestSupport.h"
#include "Reportprinter.h"
#include "Tcompany.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "platform/gui/WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>

namespace {

// Expected in full when the year field is left, and as the text for a year out of range when OK is
// clicked.
const char* const kYearMessage = "Bitte ein gültiges Jahr zur Erstellung der Statistik eingeben.";
const char* const kQuestion =
    "Export der Mängelstatistik erfolgreich.\r\n\r\nSoll ein Begleitausdruck für den Datenträger erstellt "
    "werden?";
// Shared by the success and the failed-companion text. It must stand above both, as strings at
// namespace scope in one source file are initialised in the order they are written.
const std::string kLabelMedium =
    "Bitte beschriften Sie den Datenträger mit:\r\n- 'VUMO Mängelstatistik' und dem Jahr der "
    "Prüfungsdaten\r\n- Ihrer AU Kontrollnummer\r\n- Ihrer Firma und Ihrer Adresse\r\n";
const std::string kSuccess =
    "Ihre Jahresstatistik wurde erfolgreich erstellt.\r\n\r\n" + kLabelMedium +
    "und versenden ihn zusammen mit dem Begleitausdruck an Ihre Innung.\r\n\r\nVielen Dank";
const char* const kFailed = "Fehler beim Exportieren der Daten!";  // the beginning
// The archive must still be sent: the labelling stays, the companion follows.
const std::string kCompanionFailed =
    "Die Mängelstatistik wurde exportiert, der Begleitausdruck konnte aber nicht gedruckt werden.\r\n\r\n" +
    kLabelMedium +
    "und versenden ihn an Ihre Innung. Den Begleitausdruck drucken Sie bitte nach und senden ihn "
    "hinterher.\r\n\r\nVielen Dank";

// Runs the real dialog with scripted answers to its boxes and file pickers. The database, the
// configuration and the report projects are set up per test, so a test may damage them for its own
// purpose.
class ExportInnungTest : public ::testing::Test {
 protected:
  ExportInnungTest() {
    namespace fs = std::filesystem;
    // A copy of the report projects, because the companion is printed from them and some runs
    // rewrite one.
    fs::copy(fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports", folder.Dir() + "/Reports",
             fs::copy_options::recursive);
    // Pins today to August 2019. The year field is prefilled from this clock, and the proposed
    // file name ends in the same year.
    SetClock([] { return EncodeDate(2019, 8, 14); });
    folder.LoadConfiguration();
  }
  // The clock and the wait dialog's Show are global. A Show that throws, left in place by one run,
  // would break the next printout.
  ~ExportInnungTest() override {
    SetClock({});
    ReportPrinterWait().Show = {};
  }

  // Always writes the row with ID 1, so a second call in the same test replaces the company
  // instead of adding another.
  static void AddCompany(const std::string& auNumber, const std::string& gapNumber) {
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT OR REPLACE INTO CompanyData (ID, Name, AUControlNumber, GAPControlNumber) "
                          "VALUES (1, 'W', ?, ?)",
                          {auNumber, gapNumber}));
  }

  // Opens the dialog as the menu does; act works on it, shown and active.
  int Open(const std::function<void(TfrmExportInnung&)>& act) {
    // Must be queued before the window opens, since the window does not return until it is closed.
    // act is held by reference, which is enough because it is used before Open returns. The cast
    // relies on the export dialog being the form that is answered.
    responder.AnswerForm([&act](QDialog& d) {
      auto& dialog = static_cast<TfrmExportInnung&>(d);
      Activate(dialog);
      act(dialog);
    });
    OpenExportInnungWindow(nullptr);
    // The result the dialog ended with, or -1 when no form came up, a value distinct from the mr
    // results the tests expect.
    return responder.Forms().empty() ? -1 : responder.Forms().back().result;
  }

  // Texts in the order the boxes appeared, so one comparison checks both their wording and their
  // sequence.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : responder.Boxes()) texts.push_back(box.text);
    return texts;
  }

  TestProgramFolder folder;
  TDialogResponder responder;
};

// --- the dialog -----------------------------------------------------------

struct GapCase {
  const char* value;
  bool shown;
};

class ExportInnungGapSwitch : public ExportInnungTest, public ::testing::WithParamInterface<GapCase> {};

// The setting is read as a number: "01" switches the part on like "1", whereas "2" and "true" do
// not. While it is off the AU box is hidden too but stays ticked, so that OK still exports the AU
// part.
TEST_P(ExportInnungGapSwitch, OffersBothPartsOnlyForTheNumberOne) {
  ASSERT_TRUE(SetConfigValue("GAPActivated", GetParam().value));
  Open([](TfrmExportInnung& f) {
    const bool shown = GetParam().shown;
    EXPECT_EQ(f.windowTitle().toStdString(), "Jahr auswählen");
    EXPECT_EQ(!f.cbAU->isHidden(), shown);
    EXPECT_EQ(!f.cbGAP->isHidden(), shown);
    EXPECT_TRUE(f.cbAU->isChecked());
    EXPECT_EQ(f.cbGAP->isChecked(), shown);
    // The whole caption fits, and nothing lies over it.
    EXPECT_GE(f.cbGAP->width(), f.cbGAP->sizeHint().width());
    // Guards the layout: the GAP caption must not be covered by the year label, and that label
    // must end before the field begins.
    EXPECT_FALSE(f.cbGAP->geometry().intersects(f.Label1->geometry()));
    EXPECT_LT(f.Label1->geometry().right(), f.edtExportJahr->x());
  });
}

// Cases are named by index, because one value is empty and would not tell the reader anything in a
// test name.
INSTANTIATE_TEST_SUITE_P(Values, ExportInnungGapSwitch,
                         ::testing::Values(GapCase{"1", true}, GapCase{"01", true}, GapCase{"0", false},
                                           GapCase{"2", false}, GapCase{"true", false}, GapCase{"", false}),
                         [](const auto& info) { return "Value" + std::to_string(info.index); });

// Follows the text through typing, deleting, pasting and stepping. Letters, blanks and signs are
// dropped one by one while the digits around them are kept.
TEST_F(ExportInnungTest, YearOpensOnTheClockTakesOnlyDigitsAndWraps) {
  Open([](TfrmExportInnung& f) {
    EXPECT_EQ(f.edtExportJahr->text().toStdString(), "2019");
    EXPECT_EQ(QApplication::focusWidget(), f.edtExportJahr);
    f.edtExportJahr->clear();
    QTest::keyClicks(f.edtExportJahr, "20a1");
    EXPECT_EQ(f.edtExportJahr->text().toStdString(), "201");
    // The field holds "201", so of " -.98" just the 9 fits: it makes the fourth digit, and the 8
    // is refused.
    QTest::keyClicks(f.edtExportJahr, " -.98");
    EXPECT_EQ(f.edtExportJahr->text().toStdString(), "2019") << "four digits at most";
    QTest::keyClick(f.edtExportJahr, Qt::Key_Backspace);
    EXPECT_EQ(f.edtExportJahr->text().toStdString(), "201");
    // Pasting filters in the same way: "x20,1 7" loses its letter, comma and blank and becomes
    // "2017".
    for (const auto& [pasted, text] : {std::pair{"2017", "2017"}, {"x20,1 7", "2017"}}) {
      f.edtExportJahr->clear();
      QApplication::clipboard()->setText(pasted);
      f.edtExportJahr->paste();
      EXPECT_EQ(f.edtExportJahr->text().toStdString(), text) << pasted;
    }

    // The arrows wrap at the ends of the range: Step(0) goes up from 2099 to 1900, and Step(1)
    // goes back down to 2099.
    f.edtExportJahr->setText("2099");
    f.udJahr->Step(0);
    EXPECT_EQ(f.edtExportJahr->text().toStdString(), "1900");
    f.udJahr->Step(1);
    EXPECT_EQ(f.edtExportJahr->text().toStdString(), "2099");
  });
}

struct YearCase {
  const char* text;
  bool accepted;
};

class ExportInnungYearExit : public ExportInnungTest, public ::testing::WithParamInterface<YearCase> {};

// The cases sit on both sides of each limit: 1899 and 2100 are refused, 1900 and 2099 accepted.
// Comparing the whole list of boxes shows that the message comes once and is not repeated when the
// dialog closes.
TEST_P(ExportInnungYearExit, LeavingTheFieldChecksTheYearOnce) {
  ASSERT_TRUE(SetConfigValue("GAPActivated", "1"));
  Open([](TfrmExportInnung& f) {
    f.edtExportJahr->setText(GetParam().text);
    Focus(f.cbAU);
    // Without this the dialog could close before the delayed check had run, and a wrong year would
    // seem to be accepted.
    QApplication::processEvents();  // the check runs once the focus has settled
  });
  if (GetParam().accepted) {
    EXPECT_TRUE(BoxTexts().empty());
  } else {
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kYearMessage});
  }
  EXPECT_TRUE(responder.Files().empty());
}

// The year is part of the test name. The underscore keeps the name of the empty case readable as
// "Year_".
INSTANTIATE_TEST_SUITE_P(Years, ExportInnungYearExit,
                         ::testing::Values(YearCase{"1899", false}, YearCase{"2100", false},
                                           YearCase{"", false}, YearCase{"1900", true},
                                           YearCase{"2099", true}),
                         [](const auto& info) { return std::string("Year_") + info.param.text; });

// Escape must work while the field still holds the wrong year: the dialog closes with mrCancel and
// the message is not shown again.
TEST_F(ExportInnungTest, AWrongYearGetsTheFocusBackAndEscapeCancels) {
  const int result = Open([](TfrmExportInnung& f) {
    f.edtExportJahr->setText("1899");
    Focus(f.btnOk);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.edtExportJahr);
    QTest::keyClick(f.edtExportJahr, Qt::Key_Escape);
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kYearMessage});
  EXPECT_TRUE(responder.Files().empty());
}

// Only the end of the name counts: "x.zip.bak" gets a second ".zip", while ".Zip" and ".ZIP" are
// left as the user wrote them.
TEST(ExportArchivePath, AppendsZipUnlessTheNameEndsSoInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/Export_AB1234_2019.zip", "/d/Export_AB1234_2019.zip"},
      {"/d/jahr", "/d/jahr.zip"},
      {"/d/x.Zip", "/d/x.Zip"},
      {"/d/x.zip.bak", "/d/x.zip.bak.zip"},
      {"/d/Daten/Jahr.ZIP", "/d/Daten/Jahr.ZIP"},
  };
  for (const auto& [chosen, path] : cases) EXPECT_EQ(ExportArchivePath(chosen), path) << chosen;
}

// --- the run --------------------------------------------------------------

struct RunCase {
  const char* name;
  const char* gapActivated;
  const char* auNumber;  // nullptr: no company row
  const char* year;
  // Set on the check boxes directly, even when they are hidden, so rows with the GAP part switched
  // off leave gap false.
  bool au, gap;                    // the boxes, when they are shown
  const char* file;                // chosen in the save dialog, below the folder; nullptr: cancelled
  // Covers the boxes that ask something. Those that merely inform need no entry, so a run can show
  // more boxes than it has answers.
  std::vector<int> answers;        // the boxes' answers in order
  const char* breakage;            // SQL run before OK
  bool oldArchive;                 // an archive already at the path
  std::vector<std::string> boxes;  // beginnings, in order (the last ones whole)
  // mrNone means that the dialog stays open for a correction. mrOk means that it closed, which it
  // also does after a failed or cancelled export.
  int result;
  // The AU part writes 40 entries and the GAP part 1, so both together make 41.
  int entries;  // in the archive afterwards; -1: none (or the old one, byte for byte)
  bool printoutThrows = false;
  const char* gapNumber = "g-77";
  bool companionFigureTooWide = false;  // a yearly statistic's count columns narrowed to 1 mm
};

// The number in the error box tells the step that failed: 1000 without a company row, 1001 in the
// GAP part, 1002 in the AU part, 1003 when the archive is written. The boxes come in the order of
// the run: overwrite question, then companion question, then the closing message.
const RunCase kRuns[] = {
    {"EmptyYear",
     "0",
     "AB-1",
     "",
     true,
     false,
     "a.zip",
     {},
     nullptr,
     false,
     {"Bitte geben Sie eine gültige Jahreszahl ein!"},
     mrNone,
     -1},
    {"YearTwelve", "0", "AB-1", "12", true, false, "a.zip", {}, nullptr, false, {kYearMessage}, mrNone, -1},
    {"NoPart",
     "1",
     "AB-1",
     "2018",
     false,
     false,
     "a.zip",
     {},
     nullptr,
     false,
     {"Bitte wählen Sie die zu exportierenden Daten (AU bzw. GAP/GSP) aus."},
     mrNone,
     -1},
    {"NoCompanyRow",
     "0",
     nullptr,
     "2018",
     true,
     false,
     "a.zip",
     {},
     nullptr,
     false,
     {"Fehler beim Export aufgetreten. (1000)"},
     mrOk,
     -1},
    {"NumberTheFilesCannotCarry",
     "0",
     "AB;1",
     "2018",
     true,
     false,
     "a.zip",
     {},
     nullptr,
     false,
     {"Die AU-Kontrollnummer in den Firmendaten"},
     mrOk,
     -1},
    {"PickerCancelled", "0", "AB-1", "2018", true, false, nullptr, {}, nullptr, false, {}, mrOk, -1},
    {"OverwriteRefused",
     "0",
     "AB-1",
     "2018",
     true,
     false,
     "a.zip",
     {mrNo},
     nullptr,
     true,
     {"Soll die Datei\r\n\r\n\""},
     mrOk,
     -1},
    {"OverwriteAccepted",
     "0",
     "AB-1",
     "2018",
     true,
     false,
     "a.zip",
     {mrYes, mrNo},
     nullptr,
     true,
     {"Soll die Datei", kQuestion, kSuccess},
     mrOk,
     40},
    {"AUOnly",
     "0",
     "AB-1",
     "2018",
     true,
     false,
     "jahr",
     {mrNo},
     nullptr,
     false,
     {kQuestion, kSuccess},
     mrOk,
     40},
    {"GAPOnly", "1", "AB-1", "2018", false, true, "a.zip", {}, nullptr, false, {kSuccess}, mrOk, 1},
    // Without its GAP/GSP control number the GAP/GSP part asks nothing; the
    // dialog stays open for the AU part alone.
    {"GAPWithoutItsNumber",
     "1",
     "AB-1",
     "2018",
     true,
     true,
     "a.zip",
     {},
     nullptr,
     false,
     {kGAPControlNumberMissing},
     mrNone,
     -1,
     false,
     "  - -  -    "},
    {"GAPWithAnEmptyNumber",
     "1",
     "AB-1",
     "2018",
     false,
     true,
     "a.zip",
     {},
     nullptr,
     false,
     {kGAPControlNumberMissing},
     mrNone,
     -1,
     false,
     ""},
    {"AUWithoutTheGAPNumber",
     "1",
     "AB-1",
     "2018",
     true,
     false,
     "jahr",
     {mrNo},
     nullptr,
     false,
     {kQuestion, kSuccess},
     mrOk,
     40,
     false,
     ""},
    {"Both",
     "1",
     "AB-1",
     "2018",
     true,
     true,
     "a.zip",
     {mrNo},
     nullptr,
     false,
     {kQuestion, kSuccess},
     mrOk,
     41},
    {"GAPPartFails",
     "1",
     "AB-1",
     "2018",
     true,
     true,
     "a.zip",
     {mrYes},
     "ALTER TABLE GAP RENAME TO GAPGone",
     true,
     {"Soll die Datei", kFailed, "Fehler beim Export aufgetreten. (1001)"},
     mrOk,
     -1},
    {"AUPartFails",
     "1",
     "AB-1",
     "2018",
     true,
     true,
     "a.zip",
     {mrYes},
     "ALTER TABLE AUs RENAME TO AUsGone",
     true,
     {"Soll die Datei", kFailed, "Fehler beim Export aufgetreten. (1002)"},
     mrOk,
     -1},
    {"ArchiveNotWritten",
     "0",
     "AB-1",
     "2018",
     true,
     false,
     "missing/a.zip",
     {},
     nullptr,
     false,
     {kFailed, "Fehler beim Export aufgetreten. (1003)"},
     mrOk,
     -1},
    // A companion that was not printed is told, and the export is not
    // called a success that asks to send the companion along.
    {"CompanionFailsByThrowing",
     "0",
     "AB-1",
     "2018",
     true,
     false,
     "a.zip",
     {mrYes},
     nullptr,
     false,
     {kQuestion, "Drucker weg", kCompanionFailed},
     mrOk,
     40,
     true},
    {"CompanionFailsOnAFigureThatCannotBeWhole",
     "0",
     "AB-1",
     "2018",
     true,
     false,
     "a.zip",
     {mrYes},
     nullptr,
     false,
     {kQuestion, "Fehler in den Daten zur Projektdatei", kCompanionFailed},
     mrOk,
     40,
     false,
     "g-77",
     true},
    // Declined, or shown and closed: the success stays.
    {"CompanionDeclinedIsNoFailure",
     "0",
     "AB-1",
     "2018",
     true,
     false,
     "a.zip",
     {mrNo},
     nullptr,
     false,
     {kQuestion, kSuccess},
     mrOk,
     40,
     false,
     "g-77",
     true},
    {"CompanionShownAndClosedIsNoFailure",
     "0",
     "AB-1",
     "2018",
     true,
     false,
     "a.zip",
     {mrYes},
     nullptr,
     false,
     {kQuestion, kSuccess},
     mrOk,
     40},
};

// Lets GoogleTest print a failed case by its name instead of its raw bytes. It is found through
// the namespace of RunCase, so it has to stay in the same one.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ExportInnungRun : public ExportInnungTest, public ::testing::WithParamInterface<RunCase> {};

// Prepares the database, files and answers, clicks OK once and then checks three things in turn:
// the dialog's state, the boxes shown and what lies on disk. A run either leaves the complete
// archive or leaves the folder as it was.
TEST_P(ExportInnungRun, EndsAsTheUserExpectsAndWritesAllOrNothing) {
  const RunCase& c = GetParam();
  ASSERT_TRUE(SetConfigValue("GAPActivated", c.gapActivated));
  if (c.auNumber) AddCompany(c.auNumber, c.gapNumber);
  LoadDatabaseFixture("guild-year.sql");
  if (c.breakage) {
    // Runs after the fixture is loaded, so that the data is in place and it is the export that
    // meets the renamed table.
    ASSERT_TRUE(TDBToolkit().Exec(c.breakage));
  }
  const std::string chosen = c.file ? folder.Dir() + "/" + c.file : std::string();
  // The name the archive ends up with: "jahr" is chosen, "jahr.zip" is written. The old archive
  // and the later checks need this name, the file picker the one without the suffix.
  const std::string path = c.file ? ExportArchivePath(chosen) : std::string();
  if (c.oldArchive) {
    std::ofstream(path, std::ios::binary) << "old archive";
  }
  if (c.file)
    responder.AnswerFile(chosen);
  else
    responder.CancelFile();
  // Queued in the order in which the boxes will ask, so a row's answers must follow the sequence
  // of its questions.
  for (int answer : c.answers) responder.Answer(answer);
  // The printout calls Show on its wait dialog, so the exception arises inside the printing, after
  // the archive has been written.
  if (c.printoutThrows) ReportPrinterWait().Show = [] { throw std::runtime_error("Drucker weg"); };
  // Narrows the count columns until a figure no longer fits. The search pattern has 11 characters,
  // and its replacement does not match it again, so the loop ends.
  if (c.companionFigureTooWide) {
    const std::string project = folder.Dir() + "/Reports/Jahresstatistik/OttoNoOBD.lst";
    std::string text = ReadBytes(project);
    for (size_t at; (at = text.find("width=\"7.5\"")) != std::string::npos;)
      text.replace(at, 11, "width=\"1\"");
    std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
  }

  Open([&](TfrmExportInnung& f) {
    f.edtExportJahr->setText(c.year);
    f.cbAU->setChecked(c.au);
    f.cbGAP->setChecked(c.gap);
    // The whole export runs inside this click, boxes and file picker included, so the checks that
    // follow see its final state.
    f.btnOk->click();
    EXPECT_FALSE(WaitCursorShown());
    EXPECT_TRUE(f.btnOk->isEnabled());
    EXPECT_TRUE(f.btnAbbrechen->isEnabled());
    EXPECT_EQ(f.result(), c.result);
    EXPECT_EQ(f.isVisible(), c.result == mrNone) << "only a correctable input keeps the dialog open";
    // Both an empty year and one out of range must put the cursor back into the year field, ready
    // for a new entry.
    if (std::string(c.year).empty() || (!c.boxes.empty() && c.boxes[0] == kYearMessage)) {
      EXPECT_EQ(QApplication::focusWidget(), f.edtExportJahr);
    }
  });

  const std::vector<std::string> texts = BoxTexts();
  std::string shown;
  for (const std::string& text : texts) shown += "[" + text + "] ";
  // Stops here on a wrong number of boxes, as the loop indexes both lists, and prints all texts so
  // that the surplus or absent box can be seen.
  ASSERT_EQ(texts.size(), c.boxes.size()) << shown;
  for (size_t i = 0; i < texts.size(); ++i) {
    // Compares beginnings because some boxes go on with details such as a path or a database
    // message.
    EXPECT_TRUE(texts[i].starts_with(c.boxes[i])) << i << ": " << texts[i];
    EXPECT_FALSE(responder.Boxes()[i].waitCursor) << "no box waits under the hourglass: " << texts[i];
  }
  // The end of a written archive: a warning after a failed companion, else
  // the success, each with OK alone.
  if (!texts.empty() && (c.boxes.back() == kSuccess || c.boxes.back() == kCompanionFailed)) {
    EXPECT_EQ(texts.back(), c.boxes.back());
    EXPECT_EQ(responder.Boxes().back().kind, c.boxes.back() == kSuccess ? mtInformation : mtWarning);
    EXPECT_EQ(responder.Boxes().back().buttons, mbOK);
  }
  // Applies to the refused overwrite, the one place where the question is compared in full. It
  // must name the path with ".zip", the file that would really be replaced.
  if (c.oldArchive && c.answers.size() == 1 && c.answers[0] == mrNo) {
    EXPECT_EQ(texts[0], "Soll die Datei\r\n\r\n\"" + path + "\"\r\n\r\n wirklich überschrieben werden?");
  }

  if (c.entries < 0) {
    if (c.oldArchive) {
      // Whether the user refused or the export failed after a yes, the old archive must be
      // unchanged: it may be replaced only once the new one is complete.
      EXPECT_EQ(ReadBytes(path), "old archive");
    } else if (c.file) {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    int archives = 0;  // no temporary file stays beside the path
    // Counts names that contain "a.zip" anywhere, so a leftover with something added before or
    // after the name is found as well.
    for (const std::string& name : FolderContents(folder.Dir()))
      archives += name.find("a.zip") != std::string::npos;
    EXPECT_EQ(archives, c.oldArchive ? 1 : 0);
    return;
  }
  const TZipRead zip = ReadZip(path);
  ASSERT_TRUE(zip.opened);
  ASSERT_EQ(zip.entries.size(), static_cast<size_t>(c.entries));
  if (c.au) {
    // The AU part comes first in the archive, with category 1 at its head and the text file as its
    // fortieth entry. The GAP file, if there is one, follows as the last.
    EXPECT_EQ(zip.entries[0].name, "V33_AB1_2018_1.csv");
    EXPECT_EQ(zip.entries[39].name, "V33_AB1_2018.txt");
  }
  if (c.gap) {
    // The file name carries the normalised number "g77", while the line inside keeps "g-77" as
    // stored.
    EXPECT_EQ(zip.entries.back().name, "V2_g77_2018.csv");
    EXPECT_TRUE(zip.entries.back().content.starts_with("g-77;GSP: keine;"));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ExportInnungRun, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// Another member of the group planted a link in a folder the group writes,
// on the way to the archive the user picks: the export stops with the box
// that names the link, before its first entry, and says nothing of success.
TEST_F(ExportInnungTest, APlantedLinkOnTheChosenPathStopsTheExportBeforeItsFirstEntry) {
  AddCompany("AB-1", "g-77");
  LoadDatabaseFixture("guild-year.sql");
  namespace fs = std::filesystem;
  const std::string home = folder.Dir() + "/home";
  fs::create_directories(home);
  // The link's target can be entered by its owner alone. The folder holding the link is writable
  // by the group, and that combination is what this test is about.
  fs::permissions(home, fs::perms::owner_all);
  std::ofstream(home + "/a.zip") << "privat";
  const std::string shared = folder.Dir() + "/Gruppe";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
  const std::string planted = shared + "/stick";
  fs::create_directory_symlink(home, planted);
  // The chosen path leads through the link, so an export that followed it would reach the a.zip in
  // the home folder.
  responder.AnswerFile(planted + "/a.zip");
  Open([&](TfrmExportInnung& f) {
    f.edtExportJahr->setText("2018");
    f.cbAU->setChecked(true);
    f.btnOk->click();
    EXPECT_EQ(f.result(), mrOk);
  });
  // A single box, and not the overwrite question, although a file exists at the end of the path:
  // the link is noticed before the target is considered.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{PlantedLinkText(planted)});
  EXPECT_EQ(ReadBytes(home + "/a.zip"), "privat");
  // Shows that no temporary file was created behind the link either.
  EXPECT_EQ(FolderContents(home), std::vector<std::string>{"a.zip"});
}

// The normalised number drops blanks and the hyphen and is written in capitals: " ab-1234 " gives
// "AB1234". An empty number leaves the two underscores side by side and is not complained about
// before the picker opens.
TEST_F(ExportInnungTest, TheSaveDialogProposesTheNormalisedNumberInTheHomeFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {" ab-1234 ", "Export_AB1234_2019.zip"},
      {"", "Export__2019.zip"},
  };
  for (const auto& [number, proposed] : cases) {
    AddCompany(number, "");
    // Needed once per pass, as each pass opens the picker again. Cancelling ends the run quietly,
    // which is why no box is expected at the end.
    responder.CancelFile();
    Open([](TfrmExportInnung& f) { f.btnOk->click(); });
    ASSERT_FALSE(responder.Files().empty());
    const TFileDialogInfo& info = responder.Files().back().info;
    EXPECT_EQ(info.fileName, proposed) << number;
    EXPECT_EQ(info.folder, GetHomeDir());
    EXPECT_TRUE(info.save);
    // If the picker asked as well, the user would have to confirm the same overwrite twice.
    EXPECT_FALSE(info.confirmOverwrite) << "the run asks itself";
  }
  EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
