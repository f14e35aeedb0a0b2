// The particulate badge stock dialog, with the glue seals received along.
#include "BadgeWindowTestSupport.h"
#include "ParticleBadgesForm.h"

namespace {

using Strings = std::vector<std::string>;

// Tests fill the dialog inside WithDialog, confirm it and then compare the stock: GlueBadge for
// the seals, Badges for the particulate movements. A receipt may bring seals along, and both are
// booked together or not at all.
class ParticleBadgeDialog : public BadgeWindowTest {
 protected:
  ParticleBadgeDialog() {
    MakePicture("/Icons/Plaketten/feinstaub_rot_klein.bmp", Qt::red);
    MakePicture("/Icons/Plaketten/feinstaub_gelb_klein.bmp", Qt::yellow);
    MakePicture("/Icons/Plaketten/feinstaub_gruen_klein.bmp", Qt::green);
  }
  // The index counts from 0 in a list that starts with Rot, so 1 is Gelb and 2 is Grün; -1 also
  // opens with Rot.
  void WithDialog(std::function<void(TfrmParticleBadges&)> act, int colourIndex = -1) {
    OnNextWindow<TfrmParticleBadges>([act](TfrmParticleBadges& f) {
      Activate(f);
      act(f);
    });
    OpenParticleBadgesDialog(nullptr, colourIndex);
  }
  // The order matters: the seal fields start disabled until cbxGlue is checked. Moving the focus
  // into the first number and on to the comment lets the dialog see that field being left. With
  // count 5 and first number 100 the last number becomes 100 + 5 - 1 = 104.
  static void FillSeals(TfrmParticleBadges& f, const char* count, const char* first) {
    f.edtBadgeCount->setText(count);
    f.cbxGlue->setChecked(true);
    f.edtNumberPre1->setText("K");
    f.edtNumberPre2->setText("LM");
    Focus(f.edtNumberPre3);
    f.edtNumberPre3->setText(first);
    Focus(f.memBadgeComment);
  }
  // Particulate movements "count@colour", oldest first.
  std::string Badges() {
    // The inner join leaves out movements without a particulate badge row, such as the receipt of
    // glue seals. Each entry ends with a space, which expected texts must include.
    TDBRowList rows;
    db.Select(
        "SELECT BI.Count, PB.Color FROM BadgesInventory BI JOIN ParticleBadge PB ON PB.BIID = BI.ID "
        "ORDER BY BI.ID",
        rows);
    std::string out;
    for (auto& row : rows) out += row["Count"] + "@" + row["Color"] + " ";
    return out;
  }
};

TEST_F(ParticleBadgeDialog, OpensWithTheChosenColour) {
  const struct {
    int index;
    const char* colour;
    QColor picture;
  } cases[] = {{-1, "Rot", Qt::red}, {1, "Gelb", Qt::yellow}, {2, "Grün", Qt::green}};
  for (const auto& c : cases) {
    WithDialog(
        [&](TfrmParticleBadges& f) {
          EXPECT_EQ(f.cbBadgeColor->currentText(), c.colour);
          EXPECT_EQ(PictureColour(f.iBadge), c.picture) << c.colour;
          EXPECT_FALSE(f.edtNumberPre3->isEnabled()) << "the seal part starts disabled";
        },
        c.index);
  }
  WithDialog([&](TfrmParticleBadges& f) {
    // The colours start at entry 0, as this list has no "keine" before them.
    EXPECT_EQ(ColourEntries(f.cbBadgeColor, 0), StockBookColours());
    Choose(f.cbBadgeColor, 2);
    EXPECT_EQ(PictureColour(f.iBadge), QColor(Qt::green));
  });
}

// Five seals, 100 to 104, must be in stock with BIAID 0, next to one seal movement of 5 and one
// badge movement of 5 in yellow, stored as 3.
TEST_F(ParticleBadgeDialog, AReceiptBooksItsGlueSealsAndThenTheBadges) {
  WithDialog(
      [&](TfrmParticleBadges& f) {
        FillSeals(f, "5", "100");
        EXPECT_TRUE(f.Label3->isEnabled());
        EXPECT_EQ(f.edtNumberPreLast->text(), "104");
        f.btnOk->click();
        EXPECT_FALSE(f.isVisible());
      },
      1);
  EXPECT_TRUE(responder.Boxes().empty());
  EXPECT_EQ(Rows("GlueBadge", "NumberPrefix = 'K-LM' AND BadgeNumber BETWEEN 100 AND 104 AND BIAID = 0"), 5);
  EXPECT_EQ(Movements(btGlueBadge), Strings{"5/11/2025-03-14"});
  EXPECT_EQ(Badges(), "5@3 ");
}

TEST_F(ParticleBadgeDialog, AnIssueLeavesTheSealPartAside) {
  WithDialog([&](TfrmParticleBadges& f) {
    FillSeals(f, "2", "100");
    // The seal part is filled before switching to an issue, so its values are present and must be
    // ignored. The count of 2 is booked as -2 and no seal is stored.
    f.rbAbgang->click();
    EXPECT_FALSE(f.edtNumberPre1->isEnabled());
    EXPECT_FALSE(f.lblManLicense->isEnabled());
    EXPECT_FALSE(f.pnlGlueNumbers->isEnabled());
    f.btnOk->click();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(Rows("GlueBadge"), 0);
  EXPECT_EQ(Badges(), "-2@2 ");
}

TEST_F(ParticleBadgeDialog, AnEmptyCountIsAMissingFieldOnlyWithTheSealPart) {
  WithDialog([&](TfrmParticleBadges& f) {
    // Without the seal part the empty count gets its own information box. Once cbxGlue is checked,
    // the same click gives the general warning and puts the focus on the first prefix field.
    f.btnOk->click();
    f.cbxGlue->setChecked(true);
    f.btnOk->click();
    EXPECT_EQ(QApplication::focusWidget(), f.edtNumberPre1);
    EXPECT_TRUE(f.isVisible());
  });
  EXPECT_EQ(BoxTexts(), (Strings{"Bitte Tragen Sie die Anzahl der Plaketten ein.",
                                 "Bitte füllen Sie alle benötigten Felder aus."}));
  EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
  EXPECT_EQ(responder.Boxes()[1].kind, mtWarning);
}

TEST_F(ParticleBadgeDialog, NothingIsBookedWhenTheSealsOrTheBadgesFail) {
  // Number 102 lies inside the range 100 to 104 of the first case, so its seals are refused. The
  // range from 200 is free, so there the badge insert is what fails, after the seals.
  ReceiveSeals("K-LM", 102, 1);
  const struct {
    const char* name;
    const char* first;
    bool failBadges;
  } cases[] = {
      {"seal range overlaps stored seals", "100", false},
      {"badge movement fails after the seals", "200", true},
  };
  for (const auto& c : cases) {
    responder.Clear();
    if (c.failBadges) FailInsertsInto("ParticleBadge");
    // Taken after the preparation of the case, so any difference comes from the dialog alone.
    const std::string before = Snapshot();
    WithDialog([&](TfrmParticleBadges& f) {
      FillSeals(f, "5", c.first);
      f.btnOk->click();
      EXPECT_TRUE(f.isVisible()) << c.name;
    });
    EXPECT_EQ(BoxTexts(), Strings{"Eintragen der Plaketten fehlgeschlagen."}) << c.name;
    EXPECT_EQ(Snapshot(), before) << c.name;
  }
  // Without the failure the same input books: the seals were not kept.
  ASSERT_TRUE(db.Exec("DROP TRIGGER fail_ParticleBadge"));
  WithDialog([&](TfrmParticleBadges& f) {
    FillSeals(f, "5", "200");
    f.btnOk->click();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(Rows("GlueBadge", "BadgeNumber BETWEEN 200 AND 204"), 5);
}

}  // namespace
