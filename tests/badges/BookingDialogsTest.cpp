// The booking dialogs of AU badges, GAP/GSP seals and inspection badges.
#include "AUBadgeForm.h"
#include "BadgeWindowTestSupport.h"
#include "GAPBadgeForm.h"
#include "InspectionBadgeForm.h"

namespace {

using Strings = std::vector<std::string>;

// Drives the booking dialogs the way a user does. A test queues an action for the next window and
// then opens the dialog; the action fills the fields and clicks the buttons while the dialog is
// open, and the test afterwards checks the message boxes and the stored rows. Results that exist
// only while the form is open are copied into locals by the action. Unless a test calls SetToday,
// the dialogs propose 14 March 2025, which is why stored movements end in "2025-03-14".
class BookingDialogs : public BadgeWindowTest {
 protected:
  // Opens the AU badge dialog as its callers do; act works on it while open.
  void WithAUDialog(std::function<void(TfrmAUBadge&)> act) {
    // The action has to be queued before the dialog opens, because it runs inside the open call:
    // tests read the locals it wrote as soon as WithAUDialog returns.
    OnNextWindow<TfrmAUBadge>(act);
    OpenAUBadgeDialog(nullptr);
  }
  // Gives -1 for a year the list does not offer. Setting that index leaves the box without a
  // choice, so a wrong year in a test ends in the message asking for a year.
  static int YearIndex(const TfrmAUBadge& f, const std::string& text) {
    return f.cbBadgeYear->findText(QString::fromStdString(text));
  }
  // Gives the AU bookings in the order they were stored, each as count@year with a blank after it:
  // an issue of three 2024 badges reads "-3@2024 ". The inner join leaves out inventory rows that
  // have no AUBadge row.
  std::string AUBadgeYears() {
    TDBRowList rows;
    db.Select(
        "SELECT BI.Count, AB.BadgeYear FROM BadgesInventory BI JOIN AUBadge AB ON AB.BIID = BI.ID "
        "ORDER BY BI.ID",
        rows);
    std::string out;
    for (auto& row : rows) out += row["Count"] + "@" + row["BadgeYear"] + " ";
    return out;
  }
};

// Receipt is the state the dialog opens in. Switching to issue and back exchanges the reason list
// and the date label, while the count and the comment already entered have to survive.
TEST_F(BookingDialogs, AUBadgeDialogOpensWithTheReceiptPattern) {
  WithAUDialog([&](TfrmAUBadge& f) {
    EXPECT_EQ(f.windowTitle(), "AU-Nachweissiegel");
    EXPECT_EQ(f.lblHeading->text(), "Zu- und Sonderabgänge:");
    EXPECT_TRUE(f.rbZugang->isChecked());
    EXPECT_EQ(f.lblBadgeDate->text(), "Datum Zugang:");
    EXPECT_EQ(f.dtpBadgeDate->date(), QDate(2025, 3, 14));
    EXPECT_EQ(Items(f.cbBadgeReason), (Strings{"Lieferung", "Anfangsbestand", "Fehleingabe"}));
    EXPECT_EQ(f.cbBadgeReason->currentIndex(), 0);
    EXPECT_EQ(f.cbBadgeYear->currentIndex(), -1) << "the user chooses the year";
    ASSERT_NE(f.Badge, nullptr);

    // Entered before the switch to issue, so the checks after it can tell whether changing the
    // direction loses input.
    f.edtBadgeCount->setText("7");
    f.memBadgeComment->setPlainText("Lieferschein 42");
    f.rbAbgang->click();
    EXPECT_EQ(Items(f.cbBadgeReason),
              (Strings{"Ausgabe", "Verlust", "Beschädigung", "Diebstahl", "Rückgabe an Lieferanten"}));
    EXPECT_EQ(f.cbBadgeReason->currentIndex(), 0);
    EXPECT_EQ(f.lblBadgeDate->text(), "Datum Abgang:");
    EXPECT_EQ(f.edtBadgeCount->text(), "7");
    EXPECT_EQ(f.memBadgeComment->Text(), "Lieferschein 42");
    f.rbZugang->click();
    EXPECT_EQ(f.cbBadgeReason->count(), 3);
    EXPECT_EQ(f.lblBadgeDate->text(), "Datum Zugang:");
  });
  // OK is not pressed in the action, so opening the dialog and switching the direction must not
  // have stored a row.
  EXPECT_EQ(Rows("BadgesInventory"), 0);
}

// The list is no fixed span around the current year. 2024 offers two years on either side, 2010
// offers itself, 2011 and the entry without a year, and 2009 offers only 2010.
TEST_F(BookingDialogs, AUYearListFollowsTheCurrentYear) {
  const struct {
    int year;
    Strings entries;
  } cases[] = {
      {2009, {"2010"}},
      {2010, {"ohne Jahreszahl", "2010", "2011"}},
      {2024, {"2022", "2023", "2024", "2025", "2026"}},
  };
  for (const auto& c : cases) {
    // Set before the dialog opens, since the expected entries depend on the date at that moment.
    SetToday(c.year, 6, 1);
    WithAUDialog([&](TfrmAUBadge& f) { EXPECT_EQ(Items(f.cbBadgeYear), c.entries) << c.year; });
  }
}

// The badge year is held against the year of the booking date, here 2025, and only for receipts:
// 2024 is refused, 2025 and 2026 pass. An issue of 2024 badges is booked, as old badges must still
// be able to leave the stock.
TEST_F(BookingDialogs, AUReceiptOfABadgeYearBeforeTheBookingDateIsRefused) {
  const struct {
    const char* name;
    const char* year;
    bool issue;
    bool booked;
  } cases[] = {
      {"receipt of last year's badges", "2024", false, false},
      {"the same badges as an issue", "2024", true, true},
      {"receipt of this year's", "2025", false, true},
      {"receipt of next year's", "2026", false, true},
  };
  for (const auto& c : cases) {
    // Drops the boxes of the previous case, so BoxTexts below holds this case's messages alone.
    responder.Clear();
    bool open = false;
    WithAUDialog([&](TfrmAUBadge& f) {
      if (c.issue) f.rbAbgang->click();
      f.edtBadgeCount->setText("3");
      f.cbBadgeYear->setCurrentIndex(YearIndex(f, c.year));
      f.btnOk->click();
      // Noted inside the action, the only place where the test has the form. A refusal shows as a
      // window that is still open after OK.
      open = f.isVisible();
    });
    EXPECT_EQ(open, !c.booked) << c.name;
    EXPECT_EQ(BoxTexts(),
              c.booked ? Strings{} : Strings{"Das Zugangsdatum darf nicht größer als das Siegeldatum sein"})
        << c.name;
  }
  // Three of the four cases are booked and appear in case order; the refused receipt of 2024 has
  // left no row.
  EXPECT_EQ(AUBadgeYears(), "-3@2024 3@2025 3@2026 ");
  ASSERT_EQ(Movements(btAUBadge).size(), 3u);
  // A movement reads count/reason/date. The issue was typed as 3 and is stored as -3, with reason
  // 1 from the preselected first entry of the issue list.
  EXPECT_EQ(Movements(btAUBadge)[0], "-3/1/2025-03-14");
}

// The same form is sent twice. With 2010 chosen and a booking date in 2011 it is refused, with the
// entry without a year it is booked and stored as year 0. Comparing that 0 with 2011 like a real
// year would refuse it too.
TEST_F(BookingDialogs, BadgesWithoutAYearAreBookedAsYearZeroWithoutTheDateCheck) {
  // The entry without a year has to be in the list for this test; it is offered in 2010 but not in
  // 2024.
  SetToday(2010, 5, 1);
  WithAUDialog([&](TfrmAUBadge& f) {
    f.dtpBadgeDate->setDate(QDate(2011, 1, 10));
    f.edtBadgeCount->setText("4");
    f.cbBadgeYear->setCurrentIndex(YearIndex(f, "2010"));
    f.btnOk->click();
    EXPECT_TRUE(f.isVisible()) << "2010 badges received in 2011";
    f.cbBadgeYear->setCurrentIndex(YearIndex(f, "ohne Jahreszahl"));
    f.btnOk->click();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(AUBadgeYears(), "4@0 ");
}

// At the first OK both year and count are missing, yet only the year is reported. Once the year is
// chosen, the second OK reports the count. One click therefore gives one message, and the order of
// the boxes shows the order of the checks.
TEST_F(BookingDialogs, OKChecksTheYearFirstThenTheCount) {
  WithAUDialog([&](TfrmAUBadge& f) {
    f.btnOk->click();
    f.cbBadgeYear->setCurrentIndex(YearIndex(f, "2025"));
    f.btnOk->click();
    EXPECT_TRUE(f.isVisible());
  });
  EXPECT_EQ(BoxTexts(),
            (Strings{"Bitte wählen Sie ein Jahr aus.", "Bitte Tragen Sie die Anzahl der Plaketten ein."}));
  for (const auto& box : responder.Boxes()) EXPECT_EQ(box.kind, mtInformation);
  EXPECT_EQ(Rows("BadgesInventory"), 0);
}

// The user types a plain 4 in each case and the stored sign comes from the reason: 12 and 13 give
// 4, 2 and 5 give -4. The inspection dialog is opened without touching a direction button, so
// there the reason is all that can decide.
TEST_F(BookingDialogs, TheSignFollowsTheReasonAlone) {
  struct Case {
    const char* name;
    bool inspection;
    bool issue;         // "Abgang" chosen first
    int32_t reason;     // the reason chosen from the list
    const char* count;  // the booked count
  };
  const Case cases[] = {
      {"GAP receipt", false, false, 12, "4"},
      {"GAP issue", false, true, 2, "-4"},
      {"inspection badge receipt", true, false, 13, "4"},
      {"inspection badge issue", true, false, 5, "-4"},
  };
  for (const Case& c : cases) {
    auto fill = [&](TBadgeBookingForm& f) {
      // Comes before the reason is chosen, because the click replaces the reason list and an issue
      // reason is not found in the receipt list. Inspection cases keep issue false, as rbZugang is
      // null in that dialog.
      if (c.issue) f.rbAbgang->click();
      f.cbBadgeReason->setCurrentIndex(f.cbBadgeReason->findData(c.reason));
      f.edtBadgeCount->setText("4");
      f.btnOk->click();
      EXPECT_FALSE(f.isVisible()) << c.name;
    };
    const int32_t type = c.inspection ? btInspectionBadge : btGAPBadge;
    // Rows of earlier cases stay stored, so the count is relative: the second GAP case starts with
    // one movement and must end with two.
    const size_t before = Movements(type).size();
    if (c.inspection) {
      // The test builds this form itself and sets the year before showing it. The responder passes
      // only a QDialog, so the action reaches the typed form by reference, and the form must
      // outlive ShowModal.
      TfrmInspectionBadge form;
      form.BadgeYear = 2008;
      responder.AnswerForm([&](QDialog&) { fill(form); });
      form.ShowModal();
    } else {
      OnNextWindow<TfrmGAPBadge>(fill);
      OpenGAPBadgeDialog(nullptr);
    }
    const Strings movements = Movements(type);
    // Stops the test when nothing was stored, since back() on an empty list is undefined.
    ASSERT_EQ(movements.size(), before + 1) << c.name;
    EXPECT_EQ(movements.back(), std::string(c.count) + "/" + std::to_string(c.reason) + "/2025-03-14")
        << c.name;
  }
  EXPECT_TRUE(responder.Boxes().empty());
}

// A count above the most one booking takes is refused by OK with the count
// message, and nothing is stored; the most itself is booked.
TEST_F(BookingDialogs, ACountAboveTheMaximumIsRefused) {
  enum Kind { AU, GAP, Inspection };
  struct Case {
    const char* name;
    Kind kind;
    const char* count;
    bool booked;
  };
  // 99999 is the largest count booked and 100000 the smallest refused. The eight digits of the GAP
  // case also need a field that holds them all: a length limit would cut the text to a smaller
  // number that could be booked.
  const Case cases[] = {
      {"AU above", AU, "100000", false},
      {"AU at the most", AU, "99999", true},
      {"GAP above", GAP, "10000000", false},
      {"GAP at the most", GAP, "99999", true},
      {"inspection above", Inspection, "100000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    // Taken anew for each case, because the cases that book change the stored data for those after
    // them.
    const std::string before = Snapshot();
    bool open = false;
    auto fill = [&](TBadgeBookingForm& f) {
      // The AU dialog checks the year before the count, so without a year its message would come
      // instead of the one expected here. The other two forms fail the cast and are left alone.
      if (auto* au = dynamic_cast<TfrmAUBadge*>(&f)) au->cbBadgeYear->setCurrentIndex(YearIndex(*au, "2025"));
      f.edtBadgeCount->setText(c.count);
      f.btnOk->click();
      open = f.isVisible();
      if (open) {
        // A refused count is emptied, unlike after a failed booking, where the input stays.
        EXPECT_EQ(f.edtBadgeCount->text(), "");
      }
    };
    if (c.kind == Inspection) {
      TfrmInspectionBadge form;
      form.BadgeYear = 2008;
      responder.AnswerForm([&](QDialog&) { fill(form); });
      form.ShowModal();
    } else if (c.kind == GAP) {
      OnNextWindow<TfrmGAPBadge>(fill);
      OpenGAPBadgeDialog(nullptr);
    } else {
      WithAUDialog(fill);
    }
    EXPECT_EQ(open, !c.booked);
    if (c.booked) {
      EXPECT_TRUE(responder.Boxes().empty());
      EXPECT_NE(Snapshot(), before);
    } else {
      EXPECT_EQ(BoxTexts(), Strings{"Bitte geben Sie eine korrekte Anzahl ein."});
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

TEST_F(BookingDialogs, CountFieldTakesDigitsAndBecomesAtLeastOne) {
  WithAUDialog([&](TfrmAUBadge& f) {
    // The count is checked when the field loses the focus, so the window has to be active for the
    // focus changes below to count.
    Activate(f);
    Focus(f.edtBadgeCount);
    // Key presses pass the field's input filter, which drops the letter, the minus and the blank.
    // The zero below is set with setText, as a program would set it.
    QTest::keyClicks(f.edtBadgeCount, "1a-2 ");
    EXPECT_EQ(f.edtBadgeCount->text(), "12");
    f.edtBadgeCount->setText("0");
    Focus(f.memBadgeComment);
    EXPECT_EQ(f.edtBadgeCount->text(), "1") << "a count below 1 becomes 1";
    f.edtBadgeCount->clear();
    Focus(f.edtBadgeCount);
    Focus(f.memBadgeComment);
    EXPECT_TRUE(responder.Boxes().empty()) << "an empty count is left silently";

    // Enter reaches OK before the count is left: its check runs first.
    f.cbBadgeYear->setCurrentIndex(YearIndex(f, "2025"));
    f.edtBadgeCount->setText("0");
    Focus(f.edtBadgeCount);
    QTest::keyClick(f.edtBadgeCount, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
  });
  // The stored 1 shows that the corrected count reached the booking and not just the field.
  EXPECT_EQ(AUBadgeYears(), "1@2025 ");
}

// Year and count are valid before the first Enter, so an Enter that reached OK would close the
// window and store a row, and both checks would notice.
TEST_F(BookingDialogs, EnterInTheCommentOrTheListsDoesNotPressOK) {
  WithAUDialog([&](TfrmAUBadge& f) {
    Activate(f);
    f.cbBadgeYear->setCurrentIndex(YearIndex(f, "2025"));
    f.edtBadgeCount->setText("2");
    for (QWidget* control :
         std::initializer_list<QWidget*>{f.memBadgeComment, f.cbBadgeReason, f.cbBadgeYear}) {
      Focus(control);
      QTest::keyClick(control, Qt::Key_Return);
      EXPECT_TRUE(f.isVisible()) << control->objectName().toStdString();
    }
    EXPECT_EQ(f.memBadgeComment->toPlainText(), "\n") << "the comment takes the line break";
  });
  EXPECT_EQ(Rows("BadgesInventory"), 0);
}

// Escape, the cancel button and closing the window must all end in mrCancel. The form is
// completely filled each time, so only the way it is left keeps the badge from being booked.
TEST_F(BookingDialogs, LeavingWithoutOKBooksNothingAndFreesTheBadge) {
  const std::function<void(TfrmAUBadge&)> leave[] = {
      [](TfrmAUBadge& f) { QTest::keyClick(f.edtBadgeCount, Qt::Key_Escape); },
      [](TfrmAUBadge& f) { f.btnAbbrechen->click(); },
      [](TfrmAUBadge& f) { f.close(); },
  };
  for (const auto& way : leave) {
    WithAUDialog([&](TfrmAUBadge& f) {
      Activate(f);
      Focus(f.edtBadgeCount);
      f.cbBadgeYear->setCurrentIndex(YearIndex(f, "2025"));
      f.edtBadgeCount->setText("5");
      way(f);
      EXPECT_FALSE(f.isVisible());
      // Checked while the form object still exists: once the window is hidden Badge is null, so
      // code running after that must not use it.
      EXPECT_EQ(f.Badge, nullptr);
    });
    EXPECT_EQ(responder.Forms().back().result, mrCancel);
  }
  EXPECT_EQ(Rows("BadgesInventory"), 0);
}

// An AU booking needs a row in BadgesInventory and one in AUBadge. When the second cannot be
// written the first may not remain either, and the open dialog keeps its input for another try.
TEST_F(BookingDialogs, AFailedBookingKeepsTheDialogAndItsInput) {
  FailInsertsInto("AUBadge");
  WithAUDialog([&](TfrmAUBadge& f) {
    f.cbBadgeYear->setCurrentIndex(YearIndex(f, "2025"));
    f.edtBadgeCount->setText("5");
    f.btnOk->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.edtBadgeCount->text(), "5");
    EXPECT_EQ(f.cbBadgeYear->currentText(), "2025");
  });
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text, "Eintragen der Plaketten fehlgeschlagen.");
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  EXPECT_EQ(Rows("BadgesInventory"), 0);
}

// Adds the six badge pictures to the fixture. They are made in the constructor and so exist before
// a test body creates the form that shows them.
class InspectionBadgeDialog : public BookingDialogs {
 protected:
  InspectionBadgeDialog() {
    // The position in this table is the year modulo 6: 2010 gives 0 and brown, 2012 gives 2 and
    // green, 1900 gives 4 and blue, 2009 gives 5 and yellow. The colours expected in the test
    // follow from that.
    const char* const colours[6][2] = {{"braun", "#804000"},  {"pink", "#ff80c0"}, {"gruen", "#00ff00"},
                                       {"orange", "#ff8000"}, {"blau", "#0000ff"}, {"gelb", "#ffff00"}};
    for (const auto& c : colours)
      MakePicture(std::string("/Icons/Plaketten/Plakette_") + c[0] + ".bmp", QColor(c[1]));
  }
};

// Typed years are held between 1900 and 2012 when the field is left: 1899 becomes 1900 and 2100
// becomes 2012. The picture has to follow the corrected year, not the typed text.
TEST_F(InspectionBadgeDialog, YearFieldStaysInItsRangeAndShowsTheYearsColour) {
  const struct {
    const char* typed;
    const char* year;
    const char* colour;
  } cases[] = {
      {"20", "2009", "#ffff00"},  // too short: the dialog's year again
      {"1899", "1900", "#0000ff"},
      {"2100", "2012", "#00ff00"},
      {"2010", "2010", "#804000"},
  };
  TfrmInspectionBadge f;
  f.BadgeYear = 2009;
  responder.AnswerForm([&](QDialog&) {
    EXPECT_EQ(f.windowTitle(), "Prüfplaketten");
    EXPECT_EQ(f.meBadgeYear->Text(), "2009");
    EXPECT_EQ(PictureColour(f.iBadge), QColor("#ffff00")) << "2009 modulo 6 is 5";
    EXPECT_EQ(f.cbBadgeReason->currentText(), "Lieferung") << "the sixth reason";
    EXPECT_EQ(f.lblBadgeDate->text(), "Datum:");
    EXPECT_EQ(f.rbZugang, nullptr);
    Activate(f);
    for (const auto& c : cases) {
      // The field needs the focus first, since the correction runs on leaving it.
      Focus(f.meBadgeYear);
      f.meBadgeYear->SetText(c.typed);
      Focus(f.edtBadgeCount);
      EXPECT_EQ(f.meBadgeYear->Text(), c.year) << c.typed;
      EXPECT_EQ(PictureColour(f.iBadge), QColor(c.colour)) << c.typed;
    }
    // Starts at the upper end: one step up from 2012 goes to 1900, whereas a typed year above the
    // range stops at 2012.
    f.meBadgeYear->SetText("2012");
    f.UpDown1->UpButton()->click();
    EXPECT_EQ(f.meBadgeYear->Text(), "1900") << "the arrows wrap round";
    EXPECT_EQ(PictureColour(f.iBadge), QColor("#0000ff"));
    EXPECT_EQ(QApplication::focusWidget(), f.meBadgeYear);

    Choose(f.cbBadgeReason, 1);
    EXPECT_EQ(f.lblReason->text(), "Abgang");
    // Choosing 6 ends as reason 12 in the stored movement, so the number given here is not the
    // reason number.
    Choose(f.cbBadgeReason, 6);
    EXPECT_EQ(f.lblReason->text(), "Zugang");
    f.btnOk->click();
    EXPECT_TRUE(f.isVisible());
    f.edtBadgeCount->setText("6");
    f.btnOk->click();
  });
  f.ShowModal();
  EXPECT_EQ(BoxTexts(), Strings{"Bitte Tragen Sie die Anzahl der Plaketten ein."});
  // This dialog reports the empty count as a warning; the AU dialog shows the same text as
  // information.
  EXPECT_EQ(responder.Boxes()[0].kind, mtWarning);
  // The year stored is the one shown after the arrow click, not the 2009 the dialog was opened
  // with.
  EXPECT_EQ(Column("InspectionBadge", "BadgeYear", 1, "BIID"), "1900");
  EXPECT_EQ(Movements(btInspectionBadge), Strings{"6/12/2025-03-14"});
}

}  // namespace
