// The glue seal picker of the AU entry and the particulate badge issue.
#include "BadgeWindowTestSupport.h"
#include "GlueBadgeSelectForm.h"

namespace {

using Strings = std::vector<std::string>;

class GlueBadgePicker : public BadgeWindowTest {
 protected:
  GlueBadgePicker() { ReceiveSeals("K-LM", 1, 3); }

  int Pick(int32_t target, bool isAU, std::function<void(TfrmGlueBadgeSelect&)> act) {
    OnNextWindow<TfrmGlueBadgeSelect>([act](TfrmGlueBadgeSelect& f) {
      Activate(f);
      act(f);
    });
    return OpenGlueBadgeSelect(nullptr, target, EncodeDate(2024, 11, 5), isAU);
  }
  static void ClickBox(TCheckListBox* list, int index) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->CheckBoxRect(index).center());
  }
  static std::vector<int> Ticked(const TCheckListBox* list) {
    std::vector<int> ticked;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Checked(i)) ticked.push_back(i);
    return ticked;
  }
  // "AUID/ParticleBadgeID" of the seal, "-" while it is in stock.
  std::string Target(int32_t number) {
    TDBRowList rows;
    db.Select("SELECT BIAID, AUID, ParticleBadgeID FROM GlueBadge WHERE BadgeNumber = ?", rows, {number});
    if (rows.empty() || rows[0]["BIAID"] == "0") return "-";
    return rows[0]["AUID"] + "/" + rows[0]["ParticleBadgeID"];
  }
};

TEST_F(GlueBadgePicker, AtMostOneSealIsTicked) {
  Pick(7, true, [&](TfrmGlueBadgeSelect& f) {
    EXPECT_EQ(f.windowTitle(), "KFZ-Klebesiegel");
    ASSERT_EQ(f.CheckListBox1->Count(), 3);
    EXPECT_EQ(f.CheckListBox1->Items(0), "K-LM000001");
    ClickBox(f.CheckListBox1, 0);
    EXPECT_EQ(Ticked(f.CheckListBox1), std::vector<int>{0});
    ClickBox(f.CheckListBox1, 2);
    EXPECT_EQ(Ticked(f.CheckListBox1), std::vector<int>{2});
    f.CheckListBox1->setCurrentRow(1);
    QTest::keyClick(f.CheckListBox1, Qt::Key_Space);
    EXPECT_EQ(Ticked(f.CheckListBox1), std::vector<int>{1});
  });
}

TEST_F(GlueBadgePicker, OKIssuesTheTickedSealToItsTargetOnTheCallersDate) {
  const struct {
    const char* name;
    bool isAU;
    int32_t number;
    const char* target;
  } cases[] = {{"an AU", true, 1, "7/0"}, {"a particulate badge", false, 2, "0/7"}};
  for (const auto& c : cases) {
    const int result = Pick(7, c.isAU, [&](TfrmGlueBadgeSelect& f) {
      f.CheckListBox1->SetChecked(0, true);  // the first free seal
      f.btnOK->click();
    });
    EXPECT_EQ(result, mrOk) << c.name;
    EXPECT_EQ(Target(c.number), c.target) << c.name;
    EXPECT_EQ(Movements(btGlueBadge).back(), "-1/6/2024-11-05") << c.name;
  }
  EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(GlueBadgePicker, WithoutATickOKAsksAndEscapeLeavesWithoutBooking) {
  const std::string before = Snapshot();
  const int result = Pick(7, true, [&](TfrmGlueBadgeSelect& f) {
    f.btnOK->click();
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(f.CheckListBox1, Qt::Key_Escape);
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(BoxTexts(), Strings{"Bitte wählen Sie ein KFZ-Klebesiegel aus."});
  EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(GlueBadgePicker, ASealTakenMeanwhileFailsAndTheDialogStays) {
  Pick(7, true, [&](TfrmGlueBadgeSelect& f) {
    f.CheckListBox1->SetChecked(0, true);
    ASSERT_TRUE(db.Exec("UPDATE GlueBadge SET BIAID = 99 WHERE BadgeNumber = 1"));
    f.btnOK->click();
    EXPECT_TRUE(f.isVisible());
  });
  EXPECT_EQ(BoxTexts(), Strings{"Eintragen der Plaketten fehlgeschlagen."});
  EXPECT_EQ(Rows("BadgesInventory", "BadgeReasonID = 6"), 0);
}

}  // namespace
