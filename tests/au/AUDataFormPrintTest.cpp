// The AU proof from the list: device choice, the report project printed
// into a PDF through the preview, the variables the project sees, the
// messages.
#include "AuListTestSupport.h"
#include "ReportForms.h"
#include "ReportTestSupport.h"

#include <QFileDialog>
#include <QTreeWidget>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs the AU proof end to end from the list window: a seeded AU is made the current row, the
// print button is clicked, and the PDF text, the designer's name lists or the message boxes are
// checked. PrintFromList drives that path for tests with a single print, while tests that print
// repeatedly in one window repeat its steps themselves. Answers for dialogs are queued on the
// shared responder before the click, because the dialogs run inside it. Each test works on its own
// folder and database, so the report project must be copied in first.
class AUProof : public AuListTest {
 protected:
  AUProof() {
    fs::create_directories(folder.Dir() + "/Reports");
    // The project is a copy in the test's folder, so a test can delete it without touching the one
    // in the source tree.
    fs::copy_file(fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports" / "AUKNachweis.lst",
                  folder.Dir() + "/Reports/AUKNachweis.lst");
    // These values come back in the printed proof: the first test looks for the name and the
    // control number in the PDF text.
    TDBToolkit().Exec(
        "INSERT INTO CompanyData (ID, Name, Street, ZIP, City, Phone, Fax, EMail, AUControlNumber) VALUES "
        "(1, 'Zweirad Nord', 'Hafenstraße 3', '24103', 'Kiel', '0431 1', '0431 2', 'nord@example.de', "
        "'AB-1-23-4567-8')");
  }

  static void AddDevice(const std::string& name, const std::string& maker) {
    EXPECT_TRUE(
        TDBToolkit().Exec("INSERT INTO Devices (DevName, Manufacturer) VALUES (?, ?)", {name, maker}));
  }

  // The next print: OK in the print-options dialog, the preview saved as pdf.
  void PrintIntoPdf(const std::string& pdf) { AnswerPrintIntoPdf(responder, pdf); }

  // Opens the list, puts the current row on auId and presses "AUK Drucken";
  // with a pdf the proof goes there through the preview.
  void PrintFromList(int32_t auId, const std::string& pdf, std::function<void(TfrmAuData&)> before = {}) {
    Show([&](TfrmAuData& f) {
      // The row comes first because the print button is enabled by the current row's vehicle group
      // and guideline.
      f.sgAU->SetRow(RowOf(f, auId));
      ASSERT_TRUE(f.btnPrintAUK->isEnabled());
      // The hook runs with the list loaded and the row chosen, so it can change the database or
      // the window's options just before the print starts.
      if (before) before(f);
      if (!pdf.empty()) PrintIntoPdf(pdf);
      f.btnPrintAUK->click();
    });
  }

  // Group 100 or 101 together with guideline 4 enables the print button; with other values
  // PrintFromList would stop at its assertion.
  static TAuSeed Motorcycle(const std::string& plate, int group, int bits) {
    return {.date = "2019-03-12", .plate = plate, .group = group, .guideline = 4, .resultBits = bits};
  }
};

TEST_F(AUProof, PrintsPlateDateInspectorDeviceAndTheJudgedTestPoints) {
  AddDevice("DiSmoke 4000", "AVL");
  const int32_t id = AddAU(Motorcycle("KI-MR 77", 100, 0x10));
  std::vector<QWidget*> pickerOwners;
  // The picker's answer is padded with blanks and a tab, while the PDF is searched for the bare
  // device text.
  AUDataFormOpeners().ChooseDevice = [&](QWidget* owner) {
    pickerOwners.push_back(owner);
    return std::string("  AVL DiSmoke 4000 \t");
  };
  const std::string pdf = folder.Dir() + "/proof.pdf";
  PrintFromList(id, pdf);
  EXPECT_EQ(pickerOwners.size(), 1u);
  EXPECT_TRUE(responder.Boxes().empty()) << responder.Boxes()[0].text;
  const std::string text = PdfText(pdf);
  for (const char* expected : {"KI-MR 77", "12.03.2019", "Karl Meier", "AVL DiSmoke 4000", "Zweirad Nord",
                               "AB-1-23-4567-8", "X bestanden"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // Each test point's line ends with its result.
  const std::pair<const char*, const char*> points[] = {
      {"Leerlaufdrehzahl (1/min)", "i.O."},
      {"Erhöhte Leerlaufdrehzahl (1/min)", "entfällt"},
      {"CO-Gehalt bei Leerlauf (% vol.)", "n.i.O."},
      {"CO-Gehalt bei erhöhter Leerlaufdrehzahl (% vol.)", "entfällt"},
  };
  for (const auto& [label, result] : points) {
    // The leading line break ties the label to the start of a line. Without it "Leerlaufdrehzahl
    // (1/min)" would also be found inside "Erhöhte Leerlaufdrehzahl (1/min)" and could yield the
    // wrong line's result.
    const size_t at = text.find("\n" + std::string(label) + " ");
    ASSERT_NE(at, std::string::npos) << label << "\n" << text;
    // The position found is that of the line break, so the line starts one further on. On a last
    // line without a break the length becomes huge and substr cuts it at the end of the text.
    std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    line.erase(line.find_last_not_of(" \t\r") + 1);
    // The result is the last word of the line, which works because none of the expected results
    // contains a blank. Trailing blanks have to be gone before this, or the last word would be
    // empty.
    EXPECT_EQ(line.substr(line.rfind(' ') + 1), result) << line;
  }
}

TEST_F(AUProof, DesignerSeesTheWindowsVariablesThenTheProofsAndTheFields) {
  const int32_t id = AddAU(Motorcycle("KI-MR 1", 101, 0));
  std::vector<std::string> variables, fields;
  PrintFromList(id, "", [&](TfrmAuData& f) {
    // With this box ticked the next dialog is the designer, which the cast below relies on; no PDF
    // answer is queued because the pdf name is empty.
    f.chkOpenInDesigner->setChecked(true);
    responder.AnswerForm([&](QDialog& d) {
      auto& designer = static_cast<TfrmReportDesigner&>(d);
      for (int i = 0; i < designer.lvVariables->topLevelItemCount(); ++i)
        variables.push_back(designer.lvVariables->topLevelItem(i)->text(0).toStdString());
      for (int i = 0; i < designer.lvFields->topLevelItemCount(); ++i)
        fields.push_back(designer.lvFields->topLevelItem(i)->text(0).toStdString());
    });
  });
  // The order is compared as well as the names: nine variables set by the window, then the proof's
  // own in alphabetical order. A variable added to either group has to be added here at its place.
  const std::vector<std::string> expected = {
      "Globals.VUMOVersion", "Globals.Kontrollnummer", "Globals.Firma_Name",  "Globals.Firma_Strasse",
      "Globals.Firma_PLZ",   "Globals.Firma_Ort",      "Globals.Firma_Tel",   "Globals.Firma_Fax",
      "Globals.Firma_Email", "Globals.AUResult",       "Globals.Bemerkungen", "Globals.Bemerkungen2",
      "Globals.Datum",       "Globals.Erstzulassung",  "Globals.Geraet",      "Globals.KBA2",
      "Globals.KBA3",        "Globals.Kennzeichen",    "Globals.Pruefername", "Globals.VIN"};
  EXPECT_EQ(variables, expected);
  EXPECT_EQ(fields, (std::vector<std::string>{"VTAUDaten.Pruefpunkt", "VTAUDaten.Ergebnis"}));
}

TEST_F(AUProof, WithoutDevicesTheUserIsToldAndTheProofStillPrints) {
  const int32_t id = AddAU(Motorcycle("KI-MR 2", 100, 0));
  bool pickerOpened = false;
  // The lambda records the call and returns a text that would be used as the device if the picker
  // were opened after all.
  AUDataFormOpeners().ChooseDevice = [&](QWidget*) { return pickerOpened = true, std::string("nie"); };
  const std::string pdf = folder.Dir() + "/proof.pdf";
  PrintFromList(id, pdf);
  EXPECT_FALSE(pickerOpened);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
  EXPECT_EQ(responder.Boxes()[0].text,
            "In VUMO wurde kein AU Gerät erfasst. Gerätetyp muss manuell im AUK Ausdruck eingegeben werden.");
  EXPECT_NE(PdfText(pdf).find("KI-MR 2"), std::string::npos);
}

TEST_F(AUProof, TwoProofsInARowEachShowTheirOwnAU) {
  AddDevice("D1", "M1");
  const int32_t first = AddAU(Motorcycle("KI-ERST 1", 100, 0));
  const int32_t second =
      AddAU({.date = "2019-04-01", .plate = "KI-ZWEI 2", .group = 101, .guideline = 4, .inspector = 2});
  const std::string pdf1 = folder.Dir() + "/1.pdf", pdf2 = folder.Dir() + "/2.pdf";
  Show([&](TfrmAuData& f) {
    // Both prints run in one open window, so anything kept from the first would show in the
    // second. The PDF answer is queued anew for each, since it serves one print.
    for (auto [id, pdf] : {std::pair{first, pdf1}, std::pair{second, pdf2}}) {
      PrintIntoPdf(pdf);
      f.sgAU->SetRow(RowOf(f, id));
      f.btnPrintAUK->click();
    }
  });
  const std::string text2 = PdfText(pdf2);
  EXPECT_NE(text2.find("KI-ZWEI 2"), std::string::npos) << text2;
  EXPECT_NE(text2.find("Anna Schulz"), std::string::npos) << text2;
  // The first proof's plate and inspector are both looked for, as they come from different tables
  // and could be left over separately.
  EXPECT_EQ(text2.find("KI-ERST 1"), std::string::npos) << text2;
  EXPECT_EQ(text2.find("Karl Meier"), std::string::npos) << text2;
  EXPECT_NE(PdfText(pdf1).find("KI-ERST 1"), std::string::npos);
}

// What the engine answers and what the user is told: a cancel nothing, no
// data (the dataset emptied under the engine) the proof's message.
TEST_F(AUProof, EngineResultsAndTheirMessages) {
  AddDevice("D1", "M1");
  const int32_t id = AddAU(Motorcycle("KI-MR 3", 100, 0));
  struct TCase {
    const char* name;
    bool cancel;
    bool emptyData;
    const char* box;  // nullptr: none
  } cases[] = {
      {"cancelled", true, false, nullptr},
      {"no data", false, true, "Keine AU Daten zu diesem Kraftrad vorhanden!"},
  };
  Show([&](TfrmAuData& f) {
    f.sgAU->SetRow(RowOf(f, id));
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.name);
      // The responder keeps its boxes across prints, so each case starts from an empty record.
      responder.Clear();
      responder.AnswerForm([&](QDialog& d) {
        // The data are cleared while the options dialog is open, after the window has loaded them.
        // The AU itself is still in the database, so the message can only come from the engine
        // finding no rows.
        if (c.emptyData) f.VTAUDaten->Clear();
        auto& options = static_cast<TfrmReportPrintOptions&>(d);
        c.cancel ? options.btnCancelClick() : options.btnOkClick();
      });
      f.btnPrintAUK->click();
      if (!c.box) {
        EXPECT_TRUE(responder.Boxes().empty());
        continue;
      }
      ASSERT_EQ(responder.Boxes().size(), 1u);
      EXPECT_EQ(responder.Boxes()[0].kind, mtError);
      EXPECT_EQ(responder.Boxes()[0].text, c.box);
    }
  });
}

TEST_F(AUProof, MissingProjectShowsTheEnginesText) {
  AddDevice("D1", "M1");
  const int32_t id = AddAU(Motorcycle("KI-MR 4", 100, 0));
  fs::remove(folder.Dir() + "/Reports/AUKNachweis.lst");
  PrintFromList(id, "");
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  // Just the file name is looked for, so the rest of the engine's wording may change.
  EXPECT_NE(responder.Boxes()[0].text.find("AUKNachweis.lst"), std::string::npos)
      << responder.Boxes()[0].text;
}

TEST_F(AUProof, AURemovedMeanwhileGivesTheNoDataMessage) {
  AddDevice("D1", "M1");
  const int32_t id = AddAU(Motorcycle("KI-MR 5", 100, 0));
  // The AU is deleted after the list was read, so its row is still there to print from although
  // the record is gone.
  PrintFromList(id, "", [id](TfrmAuData&) { TDBToolkit().Exec("DELETE FROM AUs WHERE ID = ?", {id}); });
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text, "Keine AU Daten zu diesem Kraftrad vorhanden!");
  // The one form is the list itself: the print ends before the options dialog opens.
  EXPECT_EQ(responder.Forms().size(), 1u) << "nothing printed";
}

}  // namespace
