/*
 * Drives the company data window against a test database, by filling fields, sending keys and
 * clicking buttons, and then checks the stored row, the message boxes and the red labels. A test
 * first prepares configuration and rows, then hands its actions to the responder, which carries
 * them out while the window is shown modally. Database checks follow after the window has closed.
 * Saving is tied to leaving the window, so the tests separate three outcomes: saved, left open
 * because of missing input or a failed write, and closed without a save. The upgrade step and the
 * mail check are tested at the end.
 */
#include "CompanyDataForm.h"

#include "GuiTypes.h"
#include "MasterDataTestSupport.h"
#include "Tvumoconfiguration.h"
#include "Tvumoupgradesteps.h"
#include "Vumoutils.h"

#include <QTest>

#include <functional>

namespace {

// Shared ground for the window tests. The GAP fields are switched on here, and a test that wants
// them off must change the setting before it opens the window.
class CompanyData : public MasterDataTest {
 protected:
  CompanyData() { ConfigMap["GAPActivated"] = "1"; }

  // Opens the window, lets act work on it and returns the modal result. The actions must be queued
  // before the call that shows the window, because that call returns only after the window closes.
  // So act has to close it, by a button, a key or done().
  int Show(std::function<void(TfrmCompanyData&)> act, bool controlNumberMode = false) {
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmCompanyData&>(form)); });
    return ShowModalForm(
        frmCompanyData, [] { return new TfrmCompanyData(nullptr); },
        [&](TfrmCompanyData& form) {
          if (controlNumberMode) form.controlNumberUpdateMode();
        });
  }

  // Puts in a complete record with ID 1 and GSP selected. The two arguments fill the question
  // marks in order, fax first, so that a test can leave one of them empty or unfinished.
  static void StoreRow(const std::string& fax = "0421 12346", const std::string& au = "HB-1-23-4567-8") {
    TDBToolkit().Exec(
        "INSERT INTO CompanyData (ID, Name, Street, ZIP, City, Phone, Fax, EMail, AUControlNumber, "
        "GAPControlNumber, GAPorGSP) VALUES (1, 'Autohaus Muster', 'Hafenstraße 5', '28195', 'Bremen', "
        "'0421 12345', ?, 'info@muster.de', ?, 'HB-9-87-6543', 1)",
        {TSQLParam(fax), TSQLParam(au)});
  }

  // Fills the address part only; the control numbers stay as they are, so a test that needs a
  // complete record sets them itself.
  static void FillAddress(TfrmCompanyData& f) {
    f.edtCompanyName->setText("Autohaus Muster");
    f.edtStreet->setText("Hafenstraße 5");
    f.edtZIP->setText("28195");
    f.edtCity->setText("Bremen");
    f.edtPhone->setText("0421 12345");
    f.edtFAX->setText("0421 12346");
    f.edtMail->setText("info@muster.de");
  }

  // Counts the writes into CompanyData.
  static void CountWrites() {
    // Each insert or update on CompanyData adds one row to Writes. Call this after StoreRow, or
    // the prepared row counts as a write too.
    Exec(
        "CREATE TABLE Writes (n integer); "
        "CREATE TRIGGER CountUpdates AFTER UPDATE ON CompanyData BEGIN INSERT INTO Writes VALUES (1); END; "
        "CREATE TRIGGER CountInserts AFTER INSERT ON CompanyData BEGIN INSERT INTO Writes VALUES (1); END;");
  }
  static size_t Writes() { return Rows("SELECT n FROM Writes").size(); }
};

TEST_F(CompanyData, FreshDatabaseOpensEmptyAndACompleteSaveInsertsTheRow) {
  const int result = Show([](TfrmCompanyData& f) {
    EXPECT_EQ(f.windowTitle(), "Betriebsdaten");
    EXPECT_EQ(f.size(), QSize(679, 465));
    EXPECT_TRUE(f.btnOk->isHidden());
    // In the normal mode the button named btnAbbrechen carries the text OK and does the saving,
    // while btnOk is hidden. This is why a successful save still ends with mrCancel.
    EXPECT_EQ(f.btnAbbrechen->text(), "OK");
    EXPECT_EQ(f.cbGAP->currentText(), "GAP");
    EXPECT_EQ(f.medtAUControlNumber->displayText(), "__-_-__-____-__");
    EXPECT_TRUE(IsRed(f.lblCompanyName));
    EXPECT_TRUE(IsRed(f.lblAUNumber));
    EXPECT_TRUE(IsRed(f.lblGAPNumber));

    FillAddress(f);
    f.medtAUControlNumber->setFocus();
    f.medtAUControlNumber->setCursorPosition(0);
    // The keys contain no dashes; the mask skips its fixed places, so hb12345678 becomes
    // HB-1-23-4567-8.
    QTest::keyClicks(f.medtAUControlNumber, "hb12345678");
    f.medtGAPControlNumber->setCursorPosition(0);
    QTest::keyClicks(f.medtGAPControlNumber, "hb9876x");
    f.cbGAP->setCurrentIndex(1);
    f.btnAbbrechen->click();
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_TRUE(BoxTexts().empty());
  const TDBRowList rows = Rows("SELECT * FROM CompanyData");
  ASSERT_EQ(rows.size(), 1u);
  const auto& r = rows[0];
  EXPECT_EQ(r.at("ID"), "1");
  EXPECT_EQ(r.at("Name"), "Autohaus Muster");
  EXPECT_EQ(r.at("Street"), "Hafenstraße 5");
  EXPECT_EQ(r.at("ZIP"), "28195");
  EXPECT_EQ(r.at("City"), "Bremen");
  EXPECT_EQ(r.at("Phone"), "0421 12345");
  EXPECT_EQ(r.at("Fax"), "0421 12346");
  EXPECT_EQ(r.at("EMail"), "info@muster.de");
  EXPECT_EQ(r.at("AUControlNumber"), "HB-1-23-4567-8");
  // The keys hb9876x fill HB, 9, 87 and 6X; the two places left in the last group are stored as
  // blanks. The AU number above is stored without its blank last place.
  EXPECT_EQ(r.at("GAPControlNumber"), "HB-9-87-6X  ") << "upper case, blanks kept";
  EXPECT_EQ(r.at("GAPorGSP"), "1");
}

TEST_F(CompanyData, StoredRowIsShownAndAnEmptyFaxIsMarkedAtOnce) {
  StoreRow("");
  Show([](TfrmCompanyData& f) {
    EXPECT_EQ(f.edtCompanyName->text(), "Autohaus Muster");
    EXPECT_EQ(f.edtStreet->text(), "Hafenstraße 5");
    // The stored number has 14 characters and the mask 15, so the open last place shows as an
    // underscore.
    EXPECT_EQ(f.medtAUControlNumber->displayText(), "HB-1-23-4567-8_");
    EXPECT_EQ(f.medtGAPControlNumber->displayText(), "HB-9-87-6543");
    // The stored 1 is the index in the list, where GAP is 0 and GSP is 1.
    EXPECT_EQ(f.cbGAP->currentText(), "GSP");
    EXPECT_TRUE(IsRed(f.lblFax));
    EXPECT_FALSE(IsRed(f.lblPhone));
    EXPECT_EQ(TextColour(f.lblPhone), ColorToQColor(clWindowText));
    f.done(mrCancel);
  });
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CompanyData, IncompleteInputIsListedAndNothingIsStoredOrLost) {
  struct Case {
    const char* name;
    std::function<void(TfrmCompanyData&)> spoil;
    const char* lines;
    // Pointers to members, because the table is built before there is a window; each is applied to
    // the form of the current round.
    std::vector<QLabel * TfrmCompanyData::*> red;
  };
  const Case cases[] = {
      {"empty street, invalid mail",
       [](TfrmCompanyData& f) {
         // Blanks alone count as an empty field.
         f.edtStreet->setText("  ");
         f.edtMail->setText("info@muster");
       },
       "- E-Mail\n- Straße\n",
       {&TfrmCompanyData::lblMail, &TfrmCompanyData::lblStreet}},
      {"empty ZIP and city",
       [](TfrmCompanyData& f) {
         f.edtZIP->clear();
         f.edtCity->clear();
       },
       "- Ort\n- PLZ\n",
       {&TfrmCompanyData::lblZIPCity}},
      {"AU number typed anew without its last group",
       [](TfrmCompanyData& f) { f.medtAUControlNumber->SetText("HB-1-23-4567-"); },
       "- AU-Kontrollnummer\n",
       {&TfrmCompanyData::lblAUNumber}},
      {"GAP number of dashes only",
       [](TfrmCompanyData& f) { f.medtGAPControlNumber->SetText(""); },
       "- GAP- / GSP-Kontrollnummer\n",
       {&TfrmCompanyData::lblGAPNumber}},
  };
  for (const Case& c : cases) {
    responder.Clear();
    bool stillOpen = false;
    Show([&](TfrmCompanyData& f) {
      FillAddress(f);
      f.medtAUControlNumber->SetText("HB-1-23-4567-8");
      // One digit short and still accepted: of the GAP number, the cases below reject only one
      // without any characters besides the dashes.
      f.medtGAPControlNumber->SetText("HB-9-87-654");
      c.spoil(f);
      // Taken after the spoiling, so in the first case it holds the two blanks, and the failed
      // save must leave even those alone.
      const std::string street = f.edtStreet->text().toStdString();
      f.btnAbbrechen->click();
      stillOpen = f.isVisible();
      EXPECT_EQ(f.edtStreet->text().toStdString(), street) << c.name;
      for (auto label : c.red) EXPECT_TRUE(IsRed(f.*label)) << c.name;
      // The phone is filled in all cases, so its label shows that only the faulty fields are
      // marked.
      EXPECT_FALSE(IsRed(f.lblPhone)) << c.name;
      // The refused save leaves the window open, so the modal call would not return without this.
      f.done(mrCancel);
    });
    EXPECT_TRUE(stillOpen) << c.name;
    ASSERT_EQ(responder.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
    EXPECT_EQ(responder.Boxes()[0].text,
              std::string("Bitte füllen Sie folgende Felder vollständig aus:\n\n") + c.lines)
        << c.name;
    EXPECT_TRUE(Rows("SELECT * FROM CompanyData").empty()) << c.name;
  }
}

TEST_F(CompanyData, StoredAUNumberIsOnlyTestedForPresence) {
  // The same unfinished number is refused when typed in the test above. Here it comes from the
  // database and is not touched, so changing the city can still be saved.
  StoreRow("0421 12346", "HB-1-23-4567-");
  CountWrites();
  Show([](TfrmCompanyData& f) {
    f.edtCity->setText("Bremen-Nord");
    f.btnAbbrechen->click();
  });
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(Rows("SELECT City, AUControlNumber FROM CompanyData")[0].at("AUControlNumber"), "HB-1-23-4567-");
  // Exactly one update, for the changed city.
  EXPECT_EQ(Writes(), 1u);
}

TEST_F(CompanyData, SavingWithoutAChangeWritesNothing) {
  StoreRow();
  CountWrites();
  const int result = Show([](TfrmCompanyData& f) {
    // The window has to be active for the field to take the focus and receive the key.
    Activate(f);
    f.edtCompanyName->setFocus();
    // Escape takes the same way out as the button; with nothing changed, the window closes without
    // an update.
    QTest::keyClick(f.edtCompanyName, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(Writes(), 0u);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CompanyData, SwitchedOffGapRowIsHiddenNotRequiredAndWrittenBackUnchanged) {
  // Set before the window is created, since the window is expected to open with the GAP row
  // already hidden.
  ConfigMap["GAPActivated"] = "0";
  StoreRow();
  // Has a blank inside a group and a short last group. Reading through the mask keeps the blank in
  // place and fills up to twelve characters, giving HB-9-8, blank, -6 and three blanks.
  Exec("UPDATE CompanyData SET GAPControlNumber = 'hb-9-8 -6', GAPorGSP = 1");
  Show([](TfrmCompanyData& f) {
    EXPECT_TRUE(f.cbGAP->isHidden());
    EXPECT_TRUE(f.medtGAPControlNumber->isHidden());
    EXPECT_TRUE(f.lblGAPNumber->isHidden());
    f.edtPhone->setText("0421 99999");
    f.btnAbbrechen->click();
  });
  EXPECT_TRUE(BoxTexts().empty());
  const auto r = Rows("SELECT * FROM CompanyData")[0];
  EXPECT_EQ(r.at("Phone"), "0421 99999");
  EXPECT_EQ(r.at("GAPControlNumber"), "HB-9-8 -6   ") << "as the mask reads it back, in upper case";
  EXPECT_EQ(r.at("GAPorGSP"), "1");

  // nothing required: an empty GAP number passes while hidden
  Exec("UPDATE CompanyData SET GAPControlNumber = ''");
  // Drops what the first window left behind, so the check below speaks for the second one alone.
  responder.Clear();
  Show([](TfrmCompanyData& f) { f.btnAbbrechen->click(); });
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CompanyData, FailedWriteKeepsTheWindowOpenWithTheTypedValues) {
  struct Case {
    const char* name;
    bool stored;
    // Decides which statement fails: with a stored row the window updates, without one it inserts.
    const char* trigger;
    const char* message;
  };
  const Case cases[] = {
      {"update", true, "BEFORE UPDATE", "Aktualisierung der Firmendaten fehlgeschlagen."},
      {"insert", false, "BEFORE INSERT", "Eintragen der Firmendaten fehlgeschlagen."},
  };
  for (const Case& c : cases) {
    // Both rounds use the same trigger name, so the old trigger must go before the next is
    // created. Emptying the table first works because the trigger does not cover deletes.
    Exec("DELETE FROM CompanyData; DROP TRIGGER IF EXISTS Refuse");
    if (c.stored) StoreRow();
    // Created only after StoreRow, so the preparation is not affected. RAISE(ABORT) makes the
    // window's own statement fail with an error.
    Exec(std::string("CREATE TRIGGER Refuse ") + c.trigger +
         " ON CompanyData BEGIN SELECT RAISE(ABORT, 'no'); END");
    responder.Clear();
    Show([&](TfrmCompanyData& f) {
      FillAddress(f);
      f.edtCompanyName->setText("Neuer Name");
      f.medtAUControlNumber->SetText("HB-1-23-4567-8");
      f.medtGAPControlNumber->SetText("HB-9-87-654");
      f.btnAbbrechen->click();
      EXPECT_TRUE(f.isVisible()) << c.name;
      // The typed name must survive the failure so that the user can try again.
      EXPECT_EQ(f.edtCompanyName->text(), "Neuer Name") << c.name;
      f.done(mrCancel);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(responder.Boxes().at(0).kind, mtError);
  }
}

TEST_F(CompanyData, KeyFiltersOfTheControlNumbers) {
  struct Case {
    const char* name;
    bool au;
    // Counted over the whole mask, dashes included: in HB-1-23-4567-8 the 1 is at position 3 and
    // the first 2 at position 5.
    int cursor;
    char16_t typed;
    const char* before;
    // The full text of the mask with open places as blanks, so the 14 characters of an AU number
    // come back with one blank added.
    const char* after;
  };
  const Case cases[] = {
      {"letter at position 5 is rejected and deletes nothing", true, 5, u'x', "HB-1-23-4567-8",
       "HB-1-23-4567-8 "},
      {"digit at position 0 enters nothing", true, 0, u'7', "", "  - -  -    -  "},
      {"small letter at position 0 enters the capital", true, 0, u'h', "", "H - -  -    -  "},
      {"blank is refused", true, 9, u' ', "HB-1-23-4567-8", "HB-1-23-4567-8 "},
      {"digit from position 3 on", true, 3, u'5', "HB-", "HB-5-  -    -  "},
      {"GAP: slash refused", false, 2, u'/', "HB-1-23-4567", "HB-1-23-4567"},
      {"GAP: at sign refused", false, 2, u'@', "HB-1-23-4567", "HB-1-23-4567"},
      {"GAP: tilde refused", false, 2, u'~', "HB-1-23-4567", "HB-1-23-4567"},
      {"GAP: small letter becomes a capital", false, 3, u'k', "HB-1-23-4567", "HB-K-23-4567"},
  };
  for (const Case& c : cases) {
    // Shown without a modal loop, so keys can be sent directly; each case gets a new window and no
    // earlier input remains.
    TfrmCompanyData form;
    form.show();
    TMaskEdit* edit = c.au ? form.medtAUControlNumber : form.medtGAPControlNumber;
    edit->SetText(c.before);
    edit->setFocus();
    edit->setCursorPosition(c.cursor);
    QTest::keyClicks(edit, QString(QChar(c.typed)));
    EXPECT_EQ(edit->Text(), c.after) << c.name;
    form.done(mrCancel);
  }
  // Control keys count as rejected; the backspace stays a backspace.
  TfrmCompanyData form;
  for (char16_t key : {char16_t(1), char16_t(31)}) {
    // The handler takes the key by reference and sets it to 0 to reject it, so each call needs a
    // fresh copy.
    char16_t k = key;
    form.medtAUControlNumberKeyPress(k);
    EXPECT_EQ(k, 0);
    k = key;
    form.medtGAPControlNumberKeyPress(k);
    EXPECT_EQ(k, 0);
  }
  // 8 is the backspace. It lies between the two control codes tested above, yet it must come
  // through unchanged or nothing could be deleted.
  char16_t k = 8;
  form.medtGAPControlNumberKeyPress(k);
  EXPECT_EQ(k, 8);
  k = 0xE4;  // ä passes the GAP filter
  form.medtGAPControlNumberKeyPress(k);
  EXPECT_EQ(k, 0xE4);
}

// The control number is stored as typed, pasted or typed over Ctrl+A, keys
// the filter rejects left out; the GAP number beside it keeps its own.
TEST_F(CompanyData, ControlNumberTakesTheKeysItsFilterAccepts) {
  struct Case {
    const char* name;
    const char* stored;
    // Selects how the keys reach the field: one by one, after Ctrl+A, or as a paste.
    TKeyWay way;
    const char* keys;
    const char* au;
  };
  // In the first case both x are dropped, leaving by123456789, which the mask spreads to
  // BY-1-23-4567-89. In the second the 7 is dropped at the place of the second letter, and the y
  // then fills it. The paste loses its dash, x, blank and slash and ends with the same digits as
  // the first case.
  const Case cases[] = {
      {"letters among the digits are rejected", "", TKeyWay::Typed, "by1x234567X89", "BY-1-23-4567-89"},
      {"a digit among the letters is rejected", "", TKeyWay::Typed, "b7y12345678", "BY-1-23-4567-8"},
      {"Ctrl+A, then typing replaces", "HB-1-23-4567-8", TKeyWay::AfterSelectAll, "by123456789",
       "BY-1-23-4567-89"},
      {"a paste passes the filter", "HB-1-23-4567-8", TKeyWay::Pasted, "by-1x23 4567/89", "BY-1-23-4567-89"},
  };
  for (const Case& c : cases) {
    // The stored row has the fixed ID 1, so the one from the previous round has to be removed
    // first.
    Exec("DELETE FROM CompanyData");
    StoreRow("0421 12346", c.stored);
    Show([&](TfrmCompanyData& f) {
      ASSERT_TRUE(ActivateAt(f, f.medtAUControlNumber)) << c.name;
      Enter(f.medtAUControlNumber, c.way, c.keys);
      // Leaves the field by keyboard before saving, so the number must also survive the change of
      // focus.
      QTest::keyClick(f.medtAUControlNumber, Qt::Key_Tab);
      f.btnAbbrechen->click();
    });
    const TDBRowList rows = Rows("SELECT * FROM CompanyData");
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(rows[0].at("AUControlNumber"), c.au) << c.name;
    // Proves that editing one number does not spill over into the other.
    EXPECT_EQ(rows[0].at("GAPControlNumber"), "HB-9-87-6543") << c.name;
    EXPECT_TRUE(BoxTexts().empty()) << c.name;
  }
}

TEST_F(CompanyData, LeavingAnInvalidMailAsksForACorrectOne) {
  TfrmCompanyData form;
  form.show();
  Activate(form);
  form.edtMail->setFocus();
  form.edtMail->setText("info@muster.de");
  // Moving the focus away is what starts the mail check; the text has to be set while the mail
  // field still has the focus.
  form.edtPhone->setFocus();
  EXPECT_TRUE(BoxTexts().empty());
  form.edtMail->setFocus();
  // The leading blank alone makes the address invalid; it is not trimmed away.
  form.edtMail->setText(" info@muster.de");
  form.edtPhone->setFocus();
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
  EXPECT_NE(responder.Boxes()[0].text.find('\n'), std::string::npos);
  EXPECT_EQ(QApplication::focusWidget(), form.edtPhone) << "the focus moves on all the same";
  form.done(mrCancel);
}

TEST_F(CompanyData, ControlNumberModeLocksTheAddressAndOkSavesNothing) {
  // Unfinished on purpose, the state in which this mode asks for a number.
  StoreRow("0421 12346", "HB-1-23");
  CountWrites();
  std::string typed;
  const int result = Show(
      [&](TfrmCompanyData& f) {
        EXPECT_EQ(f.windowTitle(), "VUMO Betriebsdaten - Kontrollnummer");
        for (TEdit* e : {f.edtCompanyName, f.edtStreet, f.edtZIP, f.edtCity, f.edtPhone, f.edtFAX, f.edtMail})
          EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
        EXPECT_TRUE(f.medtAUControlNumber->isEnabled());
        EXPECT_TRUE(f.cbGAP->isEnabled());
        EXPECT_TRUE(f.btnAbbrechen->isHidden());
        // Hidden and disabled as well, so only btnOk is left as a button.
        EXPECT_FALSE(f.btnAbbrechen->isEnabled());
        EXPECT_FALSE(f.btnOk->isHidden());
        f.medtAUControlNumber->SetText("HB-1-23-4567-89");
        f.btnOk->click();
        // Read inside the action, while the form still exists. Since OK stores nothing, a caller
        // has to fetch the number from the window in this way.
        typed = f.medtAUControlNumber->Text();
      },
      true);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(typed, "HB-1-23-4567-89");
  EXPECT_EQ(Writes(), 0u);

  // Escape saves (the record is complete) and ends with Cancel.
  const int escaped = Show(
      [](TfrmCompanyData& f) {
        // Entered again, because the first window's number was never stored.
        f.medtAUControlNumber->SetText("HB-1-23-4567-89");
        Activate(f);
        f.medtAUControlNumber->setFocus();
        QTest::keyClick(f.medtAUControlNumber, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
      },
      true);
  EXPECT_EQ(escaped, mrCancel);
  EXPECT_EQ(Rows("SELECT AUControlNumber FROM CompanyData")[0].at("AUControlNumber"), "HB-1-23-4567-89");
}

TEST_F(CompanyData, UpgradeStepAsksForTheAUNumberThroughTheWindow) {
  StoreRow("0421 12346", "HB-1-23");
  // Replaces the window factory and, below, the services used by the upgrade step. The former
  // values are kept and put back at the end, so that later tests do not run with these.
  const TControlNumberWindowFactory previousFactory = SetControlNumberWindowFactory(MakeControlNumberWindow);
  TUpgradeRecordServices services;
  services.IsValidControlNumber = IsValidControlNumber;
  const TUpgradeRecordServices previousServices = SetUpgradeRecordServices(services);

  // Answers are queued in the order in which the step asks: first its notice, then the window.
  responder.Answer(mrOk);  // the step's notice
  responder.AnswerForm([](QDialog& d) {
    auto& f = static_cast<TfrmCompanyData&>(d);
    EXPECT_TRUE(f.controlNumberMode());
    EXPECT_EQ(f.medtAUControlNumber->displayText(), "HB-1-23-____-__");
    f.medtAUControlNumber->setFocus();
    // Position 8 is the first open place after HB-1-23- and its dash. Of the keys 45679, four fill
    // the group, and the 9 goes past the next dash to give HB-1-23-4567-9.
    f.medtAUControlNumber->setCursorPosition(8);
    QTest::keyClicks(f.medtAUControlNumber, "45679");
    f.btnOk->click();
  });
  EXPECT_TRUE(UpgradeFrom_5_6_1());
  // The window's OK writes nothing itself, so finding the number in the row shows that the step
  // took it over and stored it.
  EXPECT_EQ(Rows("SELECT AUControlNumber FROM CompanyData")[0].at("AUControlNumber"), "HB-1-23-4567-9");
  ASSERT_EQ(responder.Forms().size(), 1u);
  EXPECT_EQ(responder.Forms()[0].result, mrOk);

  SetControlNumberWindowFactory(previousFactory);
  SetUpgradeRecordServices(previousServices);
}

// Needs neither window nor database, so it does without the fixture.
TEST(CompanyDataMail, AddressCheck) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Before the at sign, dots must separate parts that are not empty, so info.@ fails. A quoted
  // part has to stand whole between dots: a letter right after the closing quote is refused, while
  // a dot and another part may follow. The domain needs a dot inside it, and one at its very end
  // is allowed.
  const Case cases[] = {
      {"info@muster.de", true},
      {"a.b-c+d@werkstatt.muster.de", true},
      {"info@muster.de.", true},
      {"\"Max Muster\"@muster.de", false},  // a blank inside quotes only after a backslash
      {"\"a\\\"b\".info@muster.de", true},
      {"\"a\\ b\"@muster.de", true},
      {"infomuster.de", false},
      {"info@muster", false},
      {"info@.muster.de", false},
      {"info@muster..de", false},
      {"info.@muster.de", false},
      {"@muster.de", false},
      {"info@", false},
      {"in fo@muster.de", false},
      {" info@muster.de", false},
      {"info@mus ter.de", false},
      {"info@muster@de.de", false},
      {"in(fo@muster.de", false},
      {"\"open@muster.de", false},
      {"\"quoted\"x@muster.de", false},
      {"\"quoted\".@muster.de", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidEMail(c.text), c.valid) << c.text;
}

}  // namespace
