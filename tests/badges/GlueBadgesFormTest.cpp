// The glue seal booking dialog: receipts of numbered ranges, issues of the
// seals ticked in the list.
#include "BadgeWindowTestSupport.h"
#include "GlueBadgesForm.h"

namespace {

using Strings = std::vector<std::string>;

// Covers both directions of the glue seal dialog. A receipt turns prefix, first number and count
// into a range of seals; an issue takes the seals ticked in the list. Several values are worked
// out only when a field loses the focus, so the helpers move the focus as a user would, and the
// tests then compare the dialog's fields with the stored seals and movements.
class GlueBadgeDialog : public BadgeWindowTest {
 protected:
  void WithDialog(std::function<void(TfrmGlueBadge&)> act) {
    OnNextWindow<TfrmGlueBadge>([act](TfrmGlueBadge& f) {
      Activate(f);
      act(f);
    });
    OpenGlueBadgeDialog(nullptr);
  }
  // Fills the fields in the order the dialog needs. The count comes first, because leaving the
  // first number without one empties it and shows a warning. Moving on to the comment at the end
  // makes the dialog work out the last number.
  static void FillReceipt(TfrmGlueBadge& f, const char* count, const char* letter, const char* letters,
                          const char* first) {
    f.edtBadgeCount->setText(count);
    f.edtNumberPre1->setText(letter);
    f.edtNumberPre2->setText(letters);
    Focus(f.edtNumberPre3);
    f.edtNumberPre3->setText(first);
    Focus(f.memBadgeComment);
  }
  static Strings ListItems(const TCheckListBox* list) {
    Strings items;
    for (int i = 0; i < list->Count(); ++i) items.push_back(list->Items(i));
    return items;
  }
  // Stored seals "prefix number" in number order, with "*" when issued.
  Strings Seals() {
    TDBRowList rows;
    db.Select("SELECT NumberPrefix, BadgeNumber, BIAID FROM GlueBadge ORDER BY NumberPrefix, BadgeNumber",
              rows);
    Strings seals;
    for (auto& row : rows)
      seals.push_back(row["NumberPrefix"] + " " + row["BadgeNumber"] + (row["BIAID"] != "0" ? "*" : ""));
    return seals;
  }
  // The user ticks the items, then leaves the list.
  static void Tick(TfrmGlueBadge& f, std::initializer_list<std::pair<int, bool>> ticks) {
    // Entering and leaving the list matters as much as the ticks: the count is taken over on
    // leaving. With no ticks given, this still sets the count to "0".
    Focus(f.CheckListBox1);
    for (const auto& [index, on] : ticks) f.CheckListBox1->SetChecked(index, on);
    Focus(f.memBadgeComment);
  }
};

TEST_F(GlueBadgeDialog, ReceivesARangeOfNumbersUnderItsPrefix) {
  WithDialog([&](TfrmGlueBadge& f) {
    EXPECT_EQ(f.windowTitle(), "KFZ Klebenachweissiegel");
    EXPECT_EQ(f.lblHeading->objectName(), "Label3");
    EXPECT_EQ(f.lblPrefix->text(), "vorrangestellte(r)        Ordnungsbuchstabe(n):");
    // The last number is worked out from the other fields and cannot be entered, in a receipt as
    // well.
    EXPECT_FALSE(f.edtNumberPreLast->isEnabled());
    FillReceipt(f, "10", "K", "LM", "500");
    // First number plus count minus one: 500 + 10 - 1 = 509.
    EXPECT_EQ(f.edtNumberPreLast->text(), "509");
    f.btnOk->click();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_TRUE(responder.Boxes().empty());
  Strings expected;
  for (int n = 500; n <= 509; ++n) expected.push_back("K-LM " + std::to_string(n));
  EXPECT_EQ(Seals(), expected);
  // The ten seals make up a single movement of 10, not ten movements of 1.
  EXPECT_EQ(Movements(btGlueBadge), Strings{"10/11/2025-03-14"});
}

// Seal 505 lies inside the range 500 to 509, so that receipt is refused as a whole. Numbers are
// unique only within their prefix, which is why the same range under K-LN is booked. The cases
// with one seal check the same rule without a range.
TEST_F(GlueBadgeDialog, AReceiptOverlappingStoredSealsIsRefusedWhole) {
  ReceiveSeals("K-LM", 505, 1);
  const struct {
    const char* name;
    const char* count;
    const char* letters;
    const char* first;
    bool booked;
  } cases[] = {
      {"overlap under the same prefix", "10", "LM", "500", false},
      {"the same numbers under another prefix", "10", "LN", "500", true},
      {"one seal, stored already", "1", "LM", "505", false},
      {"one seal", "1", "LX", "505", true},
  };
  for (const auto& c : cases) {
    responder.Clear();
    const std::string before = Snapshot();
    bool open = false;
    WithDialog([&](TfrmGlueBadge& f) {
      FillReceipt(f, c.count, "K", c.letters, c.first);
      f.btnOk->click();
      open = f.isVisible();
    });
    EXPECT_EQ(open, !c.booked) << c.name;
    if (c.booked) {
      EXPECT_TRUE(responder.Boxes().empty()) << c.name;
    } else {
      EXPECT_EQ(BoxTexts(), Strings{"Eintragen der Plaketten fehlgeschlagen."}) << c.name;
      // Not even 500 to 504, which come before the clash, may remain stored.
      EXPECT_EQ(Snapshot(), before) << c.name;
    }
  }
  EXPECT_EQ(Rows("GlueBadge", "NumberPrefix = 'K-LN'"), 10);
  EXPECT_EQ(Rows("GlueBadge", "NumberPrefix = 'K-LX' AND BadgeNumber = 505"), 1);
  EXPECT_EQ(Rows("GlueBadge", "NumberPrefix = 'K-LM'"), 1);
}

// A receipt above the most one booking takes is refused with the count
// message before anything is written; the last number shows whole, seven
// digits where the range needs them.
TEST_F(GlueBadgeDialog, AReceiptAboveTheMaximumIsRefusedAndTheLastNumberShowsWhole) {
  // The last numbers follow from first + count - 1: 1 + 10000000 - 1 = 10000000 and 500 + 100000 -
  // 1 = 100499. They are shown although OK then refuses the count.
  const struct {
    const char* name;
    const char* count;
    const char* first;
    const char* last;
  } cases[] = {
      {"ten million", "10000000", "1", "10000000"},
      {"one above the most", "100000", "500", "100499"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    WithDialog([&](TfrmGlueBadge& f) {
      FillReceipt(f, c.count, "K", "LM", c.first);
      EXPECT_EQ(f.edtNumberPreLast->text(), c.last);
      f.btnOk->click();
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(QApplication::focusWidget(), f.edtBadgeCount);
    });
    EXPECT_EQ(BoxTexts(), Strings{"Bitte geben Sie eine korrekte Anzahl ein."});
  }
  EXPECT_EQ(Rows("BadgesInventory"), 0);
  EXPECT_EQ(Rows("GlueBadge"), 0);

  WithDialog([&](TfrmGlueBadge& f) {
    // The range crosses from six to seven digits: 999995 + 10 - 1 = 1000004. Six digits are the
    // least width of a number, not the most.
    FillReceipt(f, "10", "K", "LM", "999995");
    EXPECT_EQ(f.edtNumberPreLast->text(), "1000004");
    f.btnOk->click();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(Rows("GlueBadge", "BadgeNumber = 1000004"), 1);
}

// The first number is checked on leaving its field. Without a count it is emptied and the focus
// goes back to the count, even though the test asked for the comment.
TEST_F(GlueBadgeDialog, FirstNumberChecksOnLeaving) {
  WithDialog([&](TfrmGlueBadge& f) {
    Focus(f.edtNumberPre3);
    f.edtNumberPre3->setText("12");
    Focus(f.memBadgeComment);
    EXPECT_EQ(f.edtNumberPre3->text(), "") << "no count yet";
    EXPECT_EQ(QApplication::focusWidget(), f.edtBadgeCount);
    f.edtBadgeCount->setText("3");
    Focus(f.edtNumberPre3);
    // The x is filtered out and the remaining 0 is raised to 1 on leaving, so with a count of 3
    // the last number is 1 + 3 - 1 = 3.
    QTest::keyClicks(f.edtNumberPre3, "0x");
    Focus(f.memBadgeComment);
    EXPECT_EQ(f.edtNumberPre3->text(), "1");
    EXPECT_EQ(f.edtNumberPreLast->text(), "3");
  });
  EXPECT_EQ(BoxTexts(), Strings{"Bitte gegen Sie zuerst eine korrekte Anzahl ein."});
  EXPECT_EQ(responder.Boxes()[0].kind, mtWarning);
}

// Each case lacks one field, and a blank alone counts as empty for the order letters. The message
// is the same whichever field it is, and the focus goes to the list.
TEST_F(GlueBadgeDialog, MissingReceiptFieldsAnswerWithTheFieldsMessage) {
  const struct {
    const char* name;
    const char* count;
    const char* letter;
    const char* letters;
    const char* first;
  } cases[] = {
      {"no manufacturer letter", "2", "", "LM", "7"},
      {"no order letters", "2", "K", " ", "7"},
      {"no count", "", "K", "LM", "7"},
      {"no first number", "2", "K", "LM", ""},
  };
  for (const auto& c : cases) {
    responder.Clear();
    WithDialog([&](TfrmGlueBadge& f) {
      // The texts are set without moving the focus between the number fields. Passing through the
      // first number in the case without a count would bring up the warning about the count before
      // OK is pressed.
      f.edtBadgeCount->setText(c.count);
      f.edtNumberPre1->setText(c.letter);
      f.edtNumberPre2->setText(c.letters);
      f.edtNumberPre3->setText(c.first);
      f.btnOk->click();
      EXPECT_TRUE(f.isVisible()) << c.name;
      EXPECT_EQ(QApplication::focusWidget(), f.CheckListBox1) << c.name;
    });
    EXPECT_EQ(BoxTexts(), Strings{"Bitte füllen Sie alle benötigten Felder aus."}) << c.name;
  }
  EXPECT_EQ(Rows("BadgesInventory"), 0);
}

// Numbers are padded to at least six digits, so 123 shows as 000123 and 1234567 stays whole. Seal
// 124 is issued beforehand and must not be listed. K-LM stands before AB-12, so the list is not
// sorted by prefix.
TEST_F(GlueBadgeDialog, ListsTheFreeSealsWithTheirPaddedNumbers) {
  ReceiveSeals("K-LM", 123, 2);
  ReceiveSeals("AB-12", 1234567, 1);
  TGlueBadge used;
  // An issue names the stored seal by its ID and carries the count -1; no new seal is created.
  used.ID = SealID("K-LM", 124);
  used.Count = -1;
  used.AUID = 9;
  used.BadgeReasonID = 6;
  used.BadgeDate = EncodeDate(2025, 2, 1);
  ASSERT_TRUE(TBIToolkit().BookBadges(used));
  WithDialog([&](TfrmGlueBadge& f) {
    EXPECT_EQ(ListItems(f.CheckListBox1), (Strings{"K-LM000123", "AB-121234567"}));
    // The entry carries the seal's ID beside its text, so an issue can find the row without taking
    // the text apart.
    EXPECT_EQ(f.CheckListBox1->Objects(0), SealID("K-LM", 123));
  });
}

// The count of an issue is not typed but follows the ticks each time the list is left: three ticks
// give 3, and taking one away gives 2.
TEST_F(GlueBadgeDialog, AnIssueBooksTheSealsTickedWhenTheListWasLeft) {
  ReceiveSeals("K-LM", 1, 4);
  WithDialog([&](TfrmGlueBadge& f) {
    f.edtNumberPre1->setText("K");
    f.rbAbgang->click();
    EXPECT_FALSE(f.edtBadgeCount->isEnabled());
    EXPECT_FALSE(f.edtNumberPre1->isEnabled());
    EXPECT_EQ(f.edtNumberPre1->text(), "K") << "the numbers keep their texts";
    EXPECT_EQ(BaseColour(f.edtNumberPre3), ColorToQColor(cl3DLight));
    EXPECT_TRUE(f.CheckListBox1->isEnabled());
    Tick(f, {{0, true}, {1, true}, {3, true}});
    EXPECT_EQ(f.edtBadgeCount->text(), "3");
    // Unticks the first entry only; the ticks at positions 1 and 3 remain, which are the seals
    // numbered 2 and 4.
    Tick(f, {{0, false}});
    EXPECT_EQ(f.edtBadgeCount->text(), "2");
    f.btnOk->click();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(Movements(btGlueBadge).back(), "-2/1/2025-03-14");
  EXPECT_EQ(Seals(), (Strings{"K-LM 1", "K-LM 2*", "K-LM 3", "K-LM 4*"}));
  // Both seals refer to the newest inventory row, the one movement of -2 that issued them.
  EXPECT_EQ(Rows("GlueBadge", "BIAID = (SELECT MAX(ID) FROM BadgesInventory)"), 2);
}

TEST_F(GlueBadgeDialog, AnIssueWithoutTicksOrWithASealTakenMeanwhileBooksNothing) {
  ReceiveSeals("K-LM", 1, 3);
  WithDialog([&](TfrmGlueBadge& f) {
    f.rbAbgang->click();
    // Leaving the list without a tick gives the count 0, which OK treats like a field left empty.
    Tick(f, {});
    f.btnOk->click();
    EXPECT_TRUE(f.isVisible());

    Tick(f, {{0, true}, {2, true}});
    // Another window issues the third seal while this one is open.
    TGlueBadge elsewhere;
    elsewhere.ID = SealID("K-LM", 3);
    elsewhere.Count = -1;
    elsewhere.AUID = 4;
    elsewhere.BadgeReasonID = 6;
    elsewhere.BadgeDate = EncodeDate(2025, 3, 14);
    ASSERT_TRUE(TBIToolkit().BookBadges(elsewhere));
    // Taken after the other booking, so any difference found below comes from this dialog.
    const std::string before = Snapshot();
    f.btnOk->click();
    EXPECT_TRUE(f.isVisible());
    // Seal 1 was still free, but it may not be issued alone when seal 3 can no longer be: the
    // ticked seals are booked together or not at all.
    EXPECT_EQ(Snapshot(), before);
  });
  EXPECT_EQ(BoxTexts(), (Strings{"Bitte füllen Sie alle benötigten Felder aus.",
                                 "Eintragen der Plaketten fehlgeschlagen."}));
  EXPECT_EQ(Seals(), (Strings{"K-LM 1", "K-LM 2", "K-LM 3*"}));
}

// The 0 counted from the ticks belongs to the issue, so it is cleared when the user returns to a
// receipt. The last number stays disabled, as it is worked out in that mode too.
TEST_F(GlueBadgeDialog, AReceiptReasonEnablesTheNumberFieldsAgainAndClearsTheCount) {
  WithDialog([&](TfrmGlueBadge& f) {
    f.rbAbgang->click();
    Tick(f, {});
    EXPECT_EQ(f.edtBadgeCount->text(), "0");
    f.rbZugang->click();
    EXPECT_TRUE(f.edtBadgeCount->isEnabled());
    EXPECT_TRUE(f.edtNumberPre3->isEnabled());
    EXPECT_FALSE(f.edtNumberPreLast->isEnabled());
    EXPECT_EQ(f.edtBadgeCount->text(), "");
    EXPECT_EQ(BaseColour(f.edtNumberPre3), ColorToQColor(clWindow));
  });
}

}  // namespace
