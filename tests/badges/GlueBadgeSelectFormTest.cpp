// The glue seal picker of the AU entry and the particulate badge issue.
#include "BadgeWindowTestSupport.h"
#include "GlueBadgeSelectForm.h"

namespace {

using Strings = std::vector<std::string>;

// Opens the picker over three free seals and lets a test tick and confirm in it. Pick returns the
// dialog's result and leaves the ID of the picked seal in chosen, so a test can check both
// together with the unchanged database.
class GlueBadgePicker : public BadgeWindowTest {
 protected:
  GlueBadgePicker() { ReceiveSeals("K-LM", 1, 3); }

  // Opens the picker; act works on it. The seal it handed back in chosen.
  int Pick(std::function<void(TfrmGlueBadgeSelect&)> act) {
    OnNextWindow<TfrmGlueBadgeSelect>([act](TfrmGlueBadgeSelect& f) {
      Activate(f);
      act(f);
    });
    return OpenGlueBadgeSelect(nullptr, chosen);
  }
  // Clicks the box itself, not the row, so the tick comes about through the list's own mouse
  // handling.
  static void ClickBox(TCheckListBox* list, int index) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->CheckBoxRect(index).center());
  }
  static std::vector<int> Ticked(const TCheckListBox* list) {
    std::vector<int> ticked;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Checked(i)) ticked.push_back(i);
    return ticked;
  }
  // Starts at a value that is neither a seal's ID nor the 0 left by a cancelled pick, so a picker
  // that did not write to it would be noticed.
  int32_t chosen = -1;
};

TEST_F(GlueBadgePicker, AtMostOneSealIsTicked) {
  Pick([&](TfrmGlueBadgeSelect& f) {
    EXPECT_EQ(f.windowTitle(), "KFZ-Klebesiegel");
    ASSERT_EQ(f.CheckListBox1->Count(), 3);
    // The number follows the prefix padded to six digits: 1 becomes 000001.
    EXPECT_EQ(f.CheckListBox1->Items(0), "K-LM000001");
    ClickBox(f.CheckListBox1, 0);
    EXPECT_EQ(Ticked(f.CheckListBox1), std::vector<int>{0});
    ClickBox(f.CheckListBox1, 2);
    EXPECT_EQ(Ticked(f.CheckListBox1), std::vector<int>{2});
    // Space acts on the current row, so the row is set first. The keyboard must clear the earlier
    // tick just as the mouse does.
    f.CheckListBox1->setCurrentRow(1);
    QTest::keyClick(f.CheckListBox1, Qt::Key_Space);
    EXPECT_EQ(Ticked(f.CheckListBox1), std::vector<int>{1});
  });
}

// The picker only asks: its caller books the seal in the transaction that
// stores its record.
TEST_F(GlueBadgePicker, OKHandsBackTheTickedSealAndBooksNothing) {
  const std::string before = Snapshot();
  const int result = Pick([&](TfrmGlueBadgeSelect& f) {
    f.CheckListBox1->SetChecked(1, true);
    f.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  TDBRowList rows;
  // The second entry was ticked, which is number 2. The picker hands back the row's ID, not the
  // list position or the number.
  ASSERT_TRUE(db.Select("SELECT ID FROM GlueBadge WHERE BadgeNumber = 2", rows));
  EXPECT_EQ(std::to_string(chosen), rows[0]["ID"]);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(GlueBadgePicker, WithoutATickOKAsksAndEscapeLeavesWithoutBooking) {
  const std::string before = Snapshot();
  const int result = Pick([&](TfrmGlueBadgeSelect& f) {
    f.btnOK->click();
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(f.CheckListBox1, Qt::Key_Escape);
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(BoxTexts(), Strings{"Bitte wählen Sie ein KFZ-Klebesiegel aus."});
  EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
