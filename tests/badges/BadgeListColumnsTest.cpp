// The columns of the two badge lists (the badge window's movement list and
// the particulate badge window's issued badges) once their texts are drawn:
// every column ends inside the grid's client width, whatever the comments,
// plates or captions, every caption shows whole, and a text cut to make room
// is the hint of its cell.
#include "BadgeWindowTestSupport.h"
#include "BadgesForm.h"
#include "ParticleBadgeForm.h"
#include "Tvehicle.h"
#include "Tvumoconfiguration.h"
#include "platform/gui/GridTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kLongComment =
    "Lieferung laut Lieferschein 4711 vom Großhändler, Karton beschädigt, zwei Siegel fehlten und wurden "
    "nachgeliefert";

void Book(TBadgesBase& badge, int32_t count, int32_t reason, TDateTime date,
          const std::string& comment = "") {
  badge.Count = count;
  badge.BadgeReasonID = reason;
  badge.BadgeDate = date;
  badge.Comment = comment;
  EXPECT_TRUE(TBIToolkit().BookBadges(badge));
}

// count GAP/GSP seals lost one by one, and the newest movement a receipt
// with comment.
void SeedGAP(int count, const std::string& comment) {
  for (int i = 0; i < count; ++i) {
    TGAPBadge issue;
    Book(issue, -1, 2, EncodeDate(2010, 3, 1));
  }
  TGAPBadge receipt;
  Book(receipt, 5, 11, EncodeDate(2010, 4, 1), comment);
}

// count particulate badges issued to one vehicle.
void SeedParticle(int count, const std::string& plate) {
  TVehicle vehicle;
  vehicle.LicensePlate = plate;
  vehicle.VINs.Add({"WDB1234567", 1});
  vehicle.VehicleGroupID = 2;
  ASSERT_TRUE(vehicle.InsertRecord());
  for (int i = 0; i < count; ++i) {
    TParticleBadge badge;
    badge.Color = pcGreen;
    badge.VehicleID = vehicle.ID;
    badge.KBA1 = i == 0 ? "0" : "AB";  // one abroad
    Book(badge, -1, 6, EncodeDate(2025, 2, 1));
  }
}

struct TColumnCase {
  const char* name;
  std::function<void()> seed;
  bool particle;  // the particulate badge window's list, else the badge window's
  // The badge window's kinds, chosen in turn (none: all kinds).
  std::vector<TRadioButton * TfrmBadges::*> kinds;
  bool scrollBar;
  std::string cut;          // a text shown cut, whose cell hints it
  std::vector<int> widths;  // the column widths, when they are the designed ones
};

void PrintTo(const TColumnCase& c, std::ostream* os) { *os << c.name; }

const std::vector<int> kDesigned = {-1, 78, 101, 104, 155, 78, 124};

const TColumnCase kCases[] = {
    {"LongComment", [] { SeedGAP(1, kLongComment); }, false, {}, false, kLongComment, {}},
    {"LongCommentAndScrollBar", [] { SeedGAP(30, kLongComment); }, false, {}, true, kLongComment, {}},
    {"CommentThenGAPKind",
     [] { SeedGAP(30, kLongComment); },
     false,
     {&TfrmBadges::rbBadgeSelectGAP},
     true,
     "",
     kDesigned},
    {"WideReasonThenAnotherKind",
     [] {
       TParticleBadge returned;
       returned.Color = pcRed;
       Book(returned, -2, 5, EncodeDate(2010, 2, 1));  // "Rückgabe an Lieferanten"
       TAUBadge receipt;
       receipt.BadgeYear = 2010;
       Book(receipt, 10, 11, EncodeDate(2010, 2, 2));
     },
     false,
     {&TfrmBadges::rbBadgeSelectParticle, &TfrmBadges::rbBadgeSelectAU},
     false,
     "",
     kDesigned},
    {"ParticleCaptions", [] { SeedParticle(3, "HH-AB 1234"); }, true, {}, false, "", {}},
    {"ParticleWidePlateAndScrollBar",
     [] { SeedParticle(30, "WWW-WW 9999"); },
     true,
     {},
     true,
     "WWW-WW 9999",
     {}},
};

void Settle(TStringGrid& grid) {
  // Widths follow the drawn texts: draw until they stand still.
  for (int i = 0; i < 4; ++i) {
    (void)grid.grab();
    QApplication::processEvents();
  }
}

// The hint the grid shows over the first cell holding text; "" when none does.
std::string HintOver(TStringGrid& grid, const std::string& text) {
  for (int row = 1; row < grid.RowCount(); ++row) {
    for (int col = 0; col < grid.ColCount(); ++col) {
      if (grid.Cells(col, row) != text) continue;
      QWidget* target = nullptr;
      const QPoint at = CellCenter(grid, col, row, target);
      QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
      QApplication::sendEvent(target, &help);
      const std::string shown = QToolTip::text().toStdString();
      QToolTip::hideText();
      return shown;
    }
  }
  return "";
}

class BadgeListColumns : public BadgeWindowTest, public ::testing::WithParamInterface<TColumnCase> {
 protected:
  BadgeListColumns() {
    EXPECT_TRUE(SetConfigValue("EnableGlueBadge", "0"));
    SetToday(2010, 6, 1);
  }

  // Opens the case's window on its list and runs look on the grid.
  void WithList(const std::function<void(TStringGrid&)>& look) {
    const TColumnCase& c = GetParam();
    if (c.particle) {
      OnNextWindow<TfrmParticleBadge>([&](TfrmParticleBadge& f) {
        Activate(f);
        f.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        look(*f.sgBadge);
      });
      OpenParticleBadgeWindow(nullptr);
      return;
    }
    OnNextWindow<TfrmBadges>([&](TfrmBadges& f) {
      Activate(f);
      f.PageControl1->setCurrentIndex(1);
      QApplication::processEvents();
      for (TRadioButton* TfrmBadges::*kind : c.kinds) {
        Settle(*f.sgBadge);
        (f.*kind)->click();
      }
      look(*f.sgBadge);
    });
    OpenBadgesWindow(nullptr);
  }
};

TEST_P(BadgeListColumns, EveryColumnEndsInViewWithItsCaptionWhole) {
  const TColumnCase& c = GetParam();
  c.seed();
  bool looked = false;
  WithList([&](TStringGrid& grid) {
    looked = true;
    Settle(grid);
    EXPECT_EQ(grid.VertScrollBarVisible(), c.scrollBar);
    const QFontMetrics metrics(grid.font());
    std::vector<int> widths;
    int right = 0;
    for (int col = 0; col < grid.ColCount(); ++col) {
      const int width = grid.ColWidths(col);
      widths.push_back(width);
      if (width < 0) continue;
      right += width + 1;
      EXPECT_LE(right, grid.viewport()->width()) << "column " << col << " ends out of view";
      const std::string& caption = grid.Cells(col, 0);
      EXPECT_GE(width, metrics.horizontalAdvance(QString::fromStdString(caption)) + 4)
          << "caption \"" << caption << "\" is cut";
    }
    if (!c.widths.empty()) {
      EXPECT_EQ(widths, c.widths);
    }
    if (!c.cut.empty()) {
      EXPECT_EQ(HintOver(grid, c.cut), c.cut);
    }
  });
  EXPECT_TRUE(looked);
}

INSTANTIATE_TEST_SUITE_P(Lists, BadgeListColumns, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
