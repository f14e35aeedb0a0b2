// The several-VIN editor: the order rule, adding, removing and the rows.
#include "AuListTestSupport.h"
#include "TFrmMultiFin.h"

#include <QApplication>
#include <QTest>

namespace {

using Strings = std::vector<std::string>;

// Drives the several-VIN editor through SwapEntries and its buttons, then compares the list it
// holds with an expected one. The helpers turn a VINList or a grid row into plain strings, so a
// mismatch prints readable values. Grid row 0 is the header, so entry i sits in row i + 1, while
// SwapEntries counts entries from 0. Message boxes are collected by the inherited responder, which
// shows whether a refused move was silent or explained.
class MultiFIN : public AuListTest {
 protected:
  static VINList Of(std::initializer_list<TVIN> entries) {
    VINList list;
    for (const TVIN& entry : entries) list.Add(entry);
    return list;
  }
  static Strings Vins(const VINList& list) {
    Strings vins;
    for (const TVIN& entry : list) vins.push_back(entry.vin);
    return vins;
  }
  static Strings Row(const TfrmMultiFIN& f, int row) {
    return {f.CellText(0, row), f.CellText(1, row), f.CellText(2, row)};
  }
};

TEST_F(MultiFIN, SwapKeepsAHandEnteredVINBeforeOneReadOverOBD) {
  // The second value is how the VIN was entered: 1 shows as "Handeingabe" and 2 as "OBD" in the
  // grid; 0 is neither.
  const TVIN hand{"HAND", 1}, obd{"OBD", 2}, unknown{"UNK", 0}, hand2{"HAND2", 1}, obd2{"OBD2", 2};
  const struct {
    const char* name;
    VINList list;
    int a, b;
    bool swapped;
    // Separate from swapped, because a refusal can be silent: a bad or equal index gives no box.
    // Only a hand-entered and an OBD entry meeting at index 0 give the warning, whichever of the
    // two is first.
    bool warned;
  } cases[] = {
      {"hand and OBD at the top", Of({obd, hand}), 1, 0, false, true},
      {"OBD and hand at the top", Of({hand, obd}), 0, 1, false, true},
      {"unknown moves freely", Of({hand, unknown}), 1, 0, true, false},
      {"hand and OBD below the top", Of({unknown, hand, obd}), 1, 2, true, false},
      {"two hand-entered", Of({hand, hand2}), 0, 1, true, false},
      {"two OBD", Of({obd, obd2}), 1, 0, true, false},
      {"negative", Of({hand, obd}), -1, 0, false, false},
      {"beyond the last", Of({hand, obd}), 1, 2, false, false},
      {"equal indexes", Of({hand, obd}), 1, 1, false, false},
      {"empty list", Of({}), 0, 0, false, false},
  };
  for (const auto& c : cases) {
    // Boxes pile up in the responder, so one left from the case before would upset the counts
    // below.
    responder.Clear();
    TfrmMultiFIN f(c.list);
    Strings expected = Vins(c.list);
    // Only cases marked swapped may index here; -1 cast to size_t would run far outside the
    // vector.
    if (c.swapped) std::swap(expected[size_t(c.a)], expected[size_t(c.b)]);
    EXPECT_EQ(f.SwapEntries(c.a, c.b), c.swapped) << c.name;
    EXPECT_EQ(Vins(f.GetVINList()), expected) << c.name;
    if (c.warned) {
      ASSERT_EQ(responder.Boxes().size(), 1u) << c.name;
      EXPECT_EQ(responder.Boxes()[0].kind, mtWarning);
      EXPECT_EQ(responder.Boxes()[0].text,
                "Verschieben nicht möglich:\nSind Handeingegebene VINs vorhanden, muss "
                "eine Handeingegebene VIN immer an erster stelle stehen.");
    } else {
      EXPECT_TRUE(responder.Boxes().empty()) << c.name;
    }
  }
}

TEST_F(MultiFIN, TheMoveButtonsCarryTheSelection) {
  TfrmMultiFIN f(Of({{"HAND", 1}, {"UNK", 0}, {"OBD", 2}}));
  // Row 2 is entry 1, "UNK". Moving it up swaps it with "HAND" at the top, which is allowed
  // because neither pair member is OBD.
  f.lbFINEntrys->SetRow(2);
  f.btnMoveEntryUp->click();
  EXPECT_EQ(Vins(f.Entries), (Strings{"UNK", "HAND", "OBD"}));
  EXPECT_EQ(f.lbFINEntrys->Row(), 1);
  f.btnMoveEntryUp->click();
  EXPECT_EQ(Vins(f.Entries), (Strings{"UNK", "HAND", "OBD"})) << "the first stays first";
  f.lbFINEntrys->SetRow(3);
  f.btnMoveEntryDown->click();
  EXPECT_EQ(f.lbFINEntrys->Row(), 3) << "the last stays last";
  f.lbFINEntrys->SetRow(2);
  // Row 2 now holds "HAND" and row 3 "OBD". They may trade places because index 0 is not involved.
  f.btnMoveEntryDown->click();
  EXPECT_EQ(Vins(f.Entries), (Strings{"UNK", "OBD", "HAND"}));
  EXPECT_EQ(f.lbFINEntrys->Row(), 3);
}

TEST_F(MultiFIN, AddingShowsRowsNamedVINVIN1AndAnEmptyTextTurnsRed) {
  TfrmMultiFIN f{VINList()};
  EXPECT_EQ(f.windowTitle(), "KFZ - Identnummern");
  // An empty list still shows two rows, the header and a blank one.
  EXPECT_EQ(f.lbFINEntrys->RowCount(), 2);
  EXPECT_EQ(Row(f, 0), (Strings{"Nr.", "Eingabeart", "VIN"}));
  EXPECT_EQ(Row(f, 1), (Strings{"", "", ""}));
  f.btnAdd->click();
  EXPECT_EQ(f.edtNewFIN->palette().color(QPalette::Text), ColorToQColor(clRed));
  EXPECT_EQ(f.Entries.Count(), 0u);
  QTest::keyClicks(f.edtNewFIN, "a");
  EXPECT_EQ(f.edtNewFIN->palette().color(QPalette::Text), ColorToQColor(clRed)) << "one character";
  // With the "a" before it this makes 22 characters, of which the field keeps 17: "ABC" and 14
  // digits.
  QTest::keyClicks(f.edtNewFIN, "bc1234567890123456789");
  EXPECT_EQ(f.edtNewFIN->text(), "ABC12345678901234") << "upper case, 17 characters";
  EXPECT_NE(f.edtNewFIN->palette().color(QPalette::Text), ColorToQColor(clRed));
  f.btnAdd->click();
  EXPECT_EQ(f.edtNewFIN->text(), "");
  f.edtNewFIN->setText("W0L");
  f.btnAdd->click();
  EXPECT_EQ(f.lbFINEntrys->RowCount(), 3);
  EXPECT_EQ(Row(f, 1), (Strings{"VIN", "Handeingabe", "ABC12345678901234"}));
  EXPECT_EQ(Row(f, 2), (Strings{"VIN1", "Handeingabe", "W0L"}));
  // Two entries fill rows 1 and 2, so row 3 lies past the grid and reads as empty text.
  EXPECT_EQ(f.CellText(1, 3), "");
}

TEST_F(MultiFIN, RemovingTakesTheSelectedEntry) {
  TfrmMultiFIN f(Of({{"OBD", 2}, {"HAND", 1}}));
  EXPECT_EQ(Row(f, 1), (Strings{"VIN", "OBD", "OBD"}));
  f.lbFINEntrys->SetRow(2);
  f.btnMoveEntryUp->click();
  EXPECT_EQ(Vins(f.Entries), (Strings{"OBD", "HAND"}));
  // The button obeys the same rule as SwapEntries: "HAND" may not trade with "OBD" at the top, and
  // one box says so.
  EXPECT_EQ(responder.Boxes().size(), 1u);
  f.lbFINEntrys->SetRow(1);
  f.btnRemove->click();
  EXPECT_EQ(Vins(f.Entries), Strings{"HAND"});
  EXPECT_EQ(f.lbFINEntrys->RowCount(), 2);
  f.lbFINEntrys->SetRow(1);
  f.btnRemove->click();
  EXPECT_TRUE(f.Entries.IsEmpty());
  EXPECT_EQ(f.lbFINEntrys->RowCount(), 2) << "the header and one empty row";
  // The selected row is now the blank one, so there is no entry behind it and the click must
  // change nothing.
  f.btnRemove->click();
  EXPECT_TRUE(f.Entries.IsEmpty());
  EXPECT_EQ(Row(f, 1), (Strings{"", "", ""}));
}

// The editor opens with the keyboard in "Neuer Eintrag:", so a VIN can be
// typed at once; Escape closes it as "Schließen" does, keeping its list.
TEST_F(MultiFIN, OpensReadyForANewVINAndEscapeClosesIt) {
  TfrmMultiFIN f(Of({{"WVWZZZ1JZXW000001", 2}}));
  int result = mrNone;
  f.show();
  // Without an active window the application has no focus widget, and the lines below would type
  // into a null pointer.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  EXPECT_EQ(QApplication::focusWidget(), f.edtNewFIN);
  QTest::keyClicks(QApplication::focusWidget(), "wvwzzz1jzxw000002");
  QTest::keyClick(f.edtNewFIN, Qt::Key_Return);
  // Connected only after Return, so a dialog that Return had already closed would leave result at
  // mrNone and fail the check for mrCancel.
  QObject::connect(&f, &QDialog::finished, [&](int r) { result = r; });
  QTest::keyClick(f.edtNewFIN, Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(Vins(f.GetVINList()), (Strings{"WVWZZZ1JZXW000001", "WVWZZZ1JZXW000002"}));
}

}  // namespace
