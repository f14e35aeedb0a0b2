// Every printout and the guild export with any one read of its run failing,
// for every read: the run shows a failure box that names what could not be
// read (with the cause on its own line, when one is known) and prints or
// writes nothing, or its output is the same as without the fault. A failed
// read never prints as an empty field or as "no data".
#include "AUDataForm.h"
#include "CustomerCarsForm.h"
#include "ExportInnungForm.h"
#include "GAPDataForm.h"

#include "GuildExportTestSupport.h"
#include "Treportmanager.h"
#include "Tvumoconfiguration.h"
#include "WriteFaultSupport.h"
#include "statistics/StatisticsTestSupport.h"

#include <QApplication>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the boxes of a failed read begin with; the cause, when known,
// follows on a line of its own.
const std::vector<std::string> kFailedReadTexts = {
    "Die Daten des Berichts konnten nicht aus der Datenbank gelesen werden.",
    "Die AU-Prüfungen für die Statistik konnten nicht aus der Datenbank gelesen werden.",
    "Die Firmendaten konnten nicht gelesen werden.",
    "Die Firmendaten konnten nicht geladen werden.",
    "Die Fahrgestellnummern konnten nicht gelesen werden.",
    "Die Revision konnte nicht gelesen werden.",
    "Die Gerätedaten konnten nicht gelesen werden.",
    kAUDataUnreadable,
    kGAPDataUnreadable,
    "Fehler beim Exportieren der Daten!",
};

// Accepts a text that is one of the starts in full, or a start followed directly by a line break
// and the cause. "Die Revision konnte nicht gelesen werden.\nX" passes, while the same start
// followed by " X" does not, so a cause glued onto the first line counts as a wrong box.
bool IsFailedReadText(const std::string& text) {
  for (const std::string& start : kFailedReadTexts)
    if (text.starts_with(start) &&
        (text.size() == start.size() || text.substr(start.size()).starts_with("\n") ||
         text.substr(start.size()).starts_with("\r\n")))
      return true;
  return false;
}

// Seeds one database with companies, persons, inspections, stock and audits, so that the reports
// have something to print. A report without data could not be told from one whose read failed.
// Open and responder are made public because the case functions below reach them from outside the
// class.
class FailedPrint : public StatisticsTest {
 public:
  using StatisticsTest::Open;
  using StatisticsTest::responder;

  FailedPrint() {
    AddCompany();
    folder.LoadConfiguration();
    SetConfigValue("GAPActivated", "1");
    const int inspector = AddPerson("Karl", "Meier");
    AddTraining(inspector, 0, "2018-06-01", "2019-06-05");
    int vehicle = 0;
    // plate[6] is the first digit of the plate, which gives VINs ending in W1, W3 and W1, so the
    // first and the third vehicle share one VIN. The dates lie in different months of 2019, the
    // year the export asks for.
    for (const auto& [plate, date, group] : {std::tuple{"KI-AU 103", "2019-01-03", 2},
                                             {"KI-AU 312", "2019-03-12", 4},
                                             {"KI-KR 1224", "2019-12-24", 101}}) {
      vehicle = AddVehicle(plate, group);
      AddVIN(vehicle, std::string("WVWZZZ1JZ3W") + plate[6]);
      // Overwritten on each pass, so after the loop it holds the test of KI-KR 1224 in group 101.
      // The same goes for vehicle, and AddStockAndAudits and the AUK certificate below depend on
      // that last pair. A plate appended to the list would change which record they use.
      motorcycleAU = AddAU({.Date = date,
                            .Vehicle = vehicle,
                            .Assigned = 1,
                            .PlateUntil = "2021-03-01",
                            .Inspector = inspector});
    }
    AddStockAndAudits(motorcycleAU, vehicle);
    const int gasVehicle = AddVehicle("KI-GA 404", 2);
    AddVIN(gasVehicle, "WVWZZZ1JZ3W404404");
    AddExtInfo(gasVehicle, 1);
    gapTest = AddGAP({.Date = "2019-04-04",
                      .Vehicle = gasVehicle,
                      .Visual = 0,
                      .Result = 0,
                      .Inspector = inspector,
                      .LastPrint = "2019-04-05"});
    // What the entry dialog stores beside the checks.
    TDBToolkit().Exec("UPDATE GAP SET Code = 42, PropulsionID = 2, MoreChanges = 1, Sign = '67*0123'");
    // Has no WHERE clause and so changes the rows present at this point. It has to come after
    // AddExtInfo, or the gas vehicle's row would miss it.
    TDBToolkit().Exec("UPDATE VehicleExtInfo SET VehicleManufacturerID = 0, VehicleTypeID = 0");
    AddMovement(5, 11, "2019-03-01");
    // The new revision's id is bound to the answer's RevisionID below. The answer carries a
    // comment and a follow-up date, which gives the audit report a defect to show.
    const int gasAudit = InsertRow("INSERT INTO GAPRevisions (RevDate) VALUES ('2018-09-09')", {});
    InsertRow(
        "INSERT INTO GAPRevisionAnswers (RevisionID, QuestionID, Answer, Comment, NextExamination) "
        "VALUES (?, 11, 0, 'Gaswarner tauschen', '2018-10-01')",
        {gasAudit});
    InsertRow("INSERT INTO Devices (DevName, Manufacturer, LastService, NextService) VALUES (?, ?, ?, ?)",
              {"DiSmoke 4000", "AVL", "2019-01-10", "2020-01-01"});
  }

  // Record ids that the two certificate cases look up in column 0 of their lists.
  int motorcycleAU = 0, gapTest = 0;
};

// One printout or the export: run presses its button, calling arm just
// before, with the output going to out.
struct TPrintCase {
  // Serves as the trace text and as the output's file name, so it must be usable in a path and
  // differ between cases, or two cases would share one output file.
  const char* name;
  // Must call arm once the window is open and the answers are queued. Reads made while opening the
  // window then stay out of the count, and a fault hits the printout itself.
  std::function<void(FailedPrint&, const std::function<void()>& arm, const std::string& out)> run;
  bool archive = false;  // out is a guild archive, not a PDF
};

// A button of the statistics window; single reports pass the print options.
TPrintCase StatisticsButton(const char* name, QPushButton* TfrmStatistics::*button, bool single = true,
                            bool months = false) {
  // The outer function captures by value because it runs long after this call has returned. The
  // button is kept as a pointer to member and applied to whichever window the run opens.
  return {name, [=](FailedPrint& t, const std::function<void()>& arm, const std::string& out) {
            t.Open([&](TfrmStatistics& f) {
              // Queued ahead of the print answers, as the form for the months comes up before the
              // print dialogs do.
              if (months) t.responder.AnswerForm(mrOk);  // the whole year
              if (single)
                AnswerPrintIntoPdf(t.responder, out);
              else
                AnswerPreviewIntoPdf(t.responder, out);
              // The last step before the click, so that the first read counted is the first one
              // the button causes.
              arm();
              (f.*button)->click();
            });
          }};
}

// Builds the table anew for each test. The cases share no state, since each opens its own window
// and queues its own answers.
std::vector<TPrintCase> Cases() {
  using F = TfrmStatistics;
  // The two Pruefuebersicht cases also answer a form for the months. AUMaengelstatistik and the
  // three PruefnachweiseOtto, DieselBis35t and Kraftrad cases pass single = false and so go to the
  // preview without print options.
  return {
      StatisticsButton("Pruefuebersicht", &F::btnPruefuebersicht, true, true),
      StatisticsButton("Nachweissiegel", &F::btnBestandsnachweisNachweissiegel),
      StatisticsButton("KFZKlebesiegel", &F::btnBestandsnachweisKFZKlebesiegel),
      StatisticsButton("Feinstaub", &F::btnBestandsnachweisFeinstaub),
      StatisticsButton("NachweissiegelZuSonderabgaenge", &F::btnSonderabgaengeNachweissiegel),
      StatisticsButton("KFZKlebesiegelZuSonderabgaenge", &F::btnSonderabgaengeKFZKlebesiegel),
      StatisticsButton("VerklebteSiegel", &F::btnVerklebteSiegel),
      StatisticsButton("FreieSiegelnummern", &F::btnFreieSiegelnummern),
      StatisticsButton("FeinstaubZuSonderabgaenge", &F::btnSonderabgaengeFeinstaub),
      StatisticsButton("VerklebteFeinstaub", &F::btnVerklebteFeinstaub),
      StatisticsButton("Revision", &F::btnRevision),
      StatisticsButton("Schulungsplan", &F::btnSchulungsplan),
      StatisticsButton("Personaldaten", &F::btnPersonaldaten),
      StatisticsButton("Pruefmittelliste", &F::Button2),
      StatisticsButton("GAPGSPRevision", &F::btnGAPGSPRevision),
      StatisticsButton("GAPGSPZuSonderabgaenge", &F::btnGAPGSPSonderAbgaengePlaketten),
      StatisticsButton("GAPGSPBestandsnachweis", &F::btnGAPGSPBestandsnachweisPlaketten),
      StatisticsButton("GAPGSPMaengelstatistik", &F::btnGAPGSPMaengelstatistik),
      StatisticsButton("GAPGSPPruefuebersicht", &F::btnGAPGSPPruefuebersicht, true, true),
      StatisticsButton("PruefnachweiseGAPGSP", &F::btnPruefnachweiseGAPGSP),
      StatisticsButton("AUMaengelstatistik", &F::btnMaengelstatistik, false),
      StatisticsButton("PruefnachweiseOtto", &F::btnPruefnachweiseOtto, false),
      StatisticsButton("PruefnachweiseDieselBis35t", &F::btnPruefnachweiseDieselBis35t, false),
      StatisticsButton("PruefnachweiseKraftrad", &F::btnPruefnachweiseKraftrad, false),
      {"AUKNachweis",
       [](FailedPrint& t, const std::function<void()>& arm, const std::string& out) {
         // The handler is queued before the window is opened at the end of the case, because the
         // open call returns when the window has been closed again.
         t.responder.AnswerForm([&](QDialog& form) {
           auto& f = static_cast<TfrmAuData&>(form);
           // Row 0 holds the captions, so the search starts at 1. Column 0 holds the record's id
           // as text.
           for (int row = 1; row < f.sgAU->RowCount(); ++row)
             if (f.sgAU->Cells(0, row) == std::to_string(t.motorcycleAU)) f.sgAU->SetRow(row);
           AnswerPrintIntoPdf(t.responder, out);
           arm();
           f.btnPrintAUK->click();
         });
         OpenAUDataWindow(nullptr);
       }},
      {"GAPGSPNachweis",
       [](FailedPrint& t, const std::function<void()>& arm, const std::string& out) {
         t.responder.AnswerForm([&](QDialog& form) {
           auto& f = static_cast<TfrmGAPData&>(form);
           // The same search as for the AUK certificate, here with the id of the gas test.
           for (int row = 1; row < f.sgGAP->RowCount(); ++row)
             if (f.sgGAP->Cells(0, row) == std::to_string(t.gapTest)) f.sgGAP->SetRow(row);
           AnswerPrintIntoPdf(t.responder, out);
           arm();
           f.btnPrintNachweis->click();
         });
         OpenGAPDataWindow(nullptr);
       }},
      {"FaelligeKundenfahrzeuge",
       [](FailedPrint& t, const std::function<void()>& arm, const std::string& out) {
         t.responder.AnswerForm([&](QDialog& form) {
           auto& f = static_cast<TfrmCustomerCars&>(form);
           Activate(f);
           // March 2021 is the month of PlateUntil = 2021-03-01 in the three seeded inspections.
           // Another month would leave the list of due vehicles empty.
           f.edtMonat->setText("3");
           f.edtJahr->setText("2021");
           AnswerPrintIntoPdf(t.responder, out);
           arm();
           f.btnDoStatistics->click();
         });
         OpenCustomerCarsWindow(nullptr);
       }},
      {"Innungsexport",
       [](FailedPrint& t, const std::function<void()>& arm, const std::string& out) {
         // The target file and the refusal of the companion printout are queued before the window
         // opens, as both questions come while btnOk is being handled.
         t.responder.AnswerFile(out);
         t.responder.Answer(mrNo);  // no companion printout
         t.responder.AnswerForm([&](QDialog& form) {
           auto& f = static_cast<TfrmExportInnung&>(form);
           Activate(f);
           // The seeded inspections and the gas test are dated 2019. With both boxes ticked the
           // archive draws on both kinds of record, and so do the reads that are made to fail.
           f.edtExportJahr->setText("2019");
           f.cbAU->setChecked(true);
           f.cbGAP->setChecked(true);
           arm();
           f.btnOk->click();
         });
         OpenExportInnungWindow(nullptr);
       },
       true},
  };
}

// The output as the reader sees it: the PDF's text, or the archive's
// entries with their contents.
std::string Output(const std::string& out, bool archive) {
  // A missing file gives an empty text, which the tests take as "nothing printed".
  if (!fs::exists(out)) return {};
  if (!archive) return PdfText(out);
  std::string entries;
  // Joins names and contents, so two archives compare equal even when their bytes differ in such
  // things as entry times.
  for (const auto& entry : ReadZip(out).entries) entries += entry.name + "\n" + entry.content + "\n";
  return entries;
}

// Each case runs once without a fault to count its reads and to keep its output, then once more
// per read with that read failing. A printout with 3 reads is thus run 4 times. The count comes
// from the code under test, so a read added to a report is covered without a change here.
TEST_F(FailedPrint, AnyOneReadFailingShowsItsBoxAndPrintsNothingOrTheSame) {
  for (const TPrintCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string out = folder.Dir() + "/" + c.name + (c.archive ? ".zip" : ".pdf");
    TReadFaults faults;
    int32_t reads = 0;
    responder.Clear();
    // Arm(0) lets the reads succeed and counts them from the click on.
    c.run(
        *this, [&] { faults.Arm(0); }, out);
    reads = faults.Reads();
    const std::string expected = Output(out, c.archive);
    std::string told;
    for (const std::string& text : BoxTexts()) told += "[" + text + "] ";
    // Without this check a printout that is broken anyway would look like one that rightly prints
    // nothing.
    ASSERT_FALSE(expected.empty()) << "nothing printed without a fault: " << told;
    // With a count of 0 the loop below would not run and the case would pass untested.
    ASSERT_GT(reads, 0);
    for (int32_t k = 1; k <= reads; ++k) {
      // The output of the run before has to go, or a run that prints nothing would be judged by
      // the old file.
      fs::remove(out);
      responder.Clear();
      c.run(
          *this, [&] { faults.Arm(k); }, out);
      // Taken before Arm(0) rearms the faults. Rearming comes before the checks, so that nothing
      // they read can be hit.
      const std::string failedRead = faults.FailedRead();
      faults.Arm(0);
      SCOPED_TRACE("read " + std::to_string(k) + ": " + failedRead);
      const std::vector<std::string> boxes = BoxTexts();
      const std::string printed = Output(out, c.archive);
      // A failure after the output (the certificate's print date) is told
      // beside it.
      if (!printed.empty()) {
        // A run that printed must match the run without a fault exactly. A box shown beside it is
        // not looked at further.
        EXPECT_EQ(printed, expected);
        continue;
      }
      // Stops here, because front() on an empty list is undefined.
      ASSERT_FALSE(boxes.empty()) << "nothing printed and nothing said";
      EXPECT_TRUE(IsFailedReadText(boxes.front())) << boxes.front();
      EXPECT_EQ(responder.Boxes().front().kind, mtError) << boxes.front();
      // The wait cursor has to be gone by the time the box waits for the user.
      EXPECT_FALSE(responder.Boxes().front().waitCursor) << boxes.front();
    }
  }
}

// The cause of a failed read reaches the box: with another program holding
// the database, each printout and the export say what they could not read
// and why, and print and write nothing.
TEST_F(FailedPrint, ALockedDatabaseIsToldWithItsCause) {
  // The lock is taken where the other test arms its fault, after the window has loaded. It stays
  // until the run is over and so meets the printout's first read as well as later ones.
  for (const TPrintCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string out = folder.Dir() + "/" + c.name + (c.archive ? ".zip" : ".pdf");
    fs::remove(out);
    responder.Clear();
    // Empty until the run calls arm, and kept outside the run so that the lock outlasts that
    // callback.
    std::optional<TOtherProgramLock> other;
    c.run(
        *this, [&] { ASSERT_TRUE(other.emplace(folder.DatabasePath()).Held()); }, out);
    // Released before the next case opens its window, which has to read the database.
    other.reset();
    // Stricter than the test above: under a lock no output at all is accepted, not even one that
    // is complete.
    EXPECT_FALSE(fs::exists(out));
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(IsFailedReadText(boxes.front())) << boxes.front();
    // The line break in front is part of the check, so the cause must stand on a line of its own
    // at the end of the box.
    EXPECT_TRUE(boxes.front().ends_with("\nDie Datenbank ist durch ein anderes Programm gesperrt."))
        << boxes.front();
  }
}

}  // namespace
