// The overview's stock figures and the Detail tab's movement lists of the
// badge management window.
#include "BadgesForm.h"

#include "AppPaths.h"
#include "Application.h"
#include "BadgeBookingForm.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Taubadge.h"
#include "Tbitoolkit.h"
#include "Tgapbadge.h"
#include "Tgluebadge.h"
#include "Tparticlebadge.h"

#include <initializer_list>

namespace {

constexpr TColor kCurrentYearColour = RGBToColor(0, 128, 0);
constexpr TColor kNegativeColour = RGBToColor(255, 0, 0);
// A press this far below the grid's top edge is on the header's caption.
constexpr int kHeaderPressHeight = 15;

// The captions of each kind's columns: caption -> result column.
const AnsiStringHash& Captions(TMovementKind kind) {
  static const AnsiStringHash all = {{"", "ID"},
                                     {"Datum", "BadgeDate"},
                                     {"Grund", "Reason"},
                                     {"Jahr", "BadgeYear"},
                                     {"Kommentar", "Comment"},
                                     {"Stück", "Count"},
                                     {"Typ", "Type"}};
  static const AnsiStringHash au = {{"", "ID"},
                                    {"Datum", "BadgeDate"},
                                    {"Grund", "Reason"},
                                    {"Jahr", "BadgeYear"},
                                    {"Kennzeichen", "LicensePlate"},
                                    {"Stück", "Count"},
                                    {"Typ", "Type"}};
  static const AnsiStringHash particle = {
      {"", "ID"},          {"Datum", "BadgeDate"},          {"Farbe", "Color"},
      {"Grund", "Reason"}, {"Kennzeichen", "LicensePlate"}, {"Stück", "Count"},
      {"Typ", "Type"}};
  static const AnsiStringHash glue = {
      {"", "ID"},           {"Datum", "BadgeDate"}, {"Grund", "Reason"}, {"Kennzeichen", "LicensePlate"},
      {"Nummer", "Number"}, {"Stück", "Count"},     {"Typ", "Type"}};
  switch (kind) {
    case TMovementKind::AU:
    case TMovementKind::GAP:
      return au;
    case TMovementKind::Particle:
      return particle;
    case TMovementKind::Glue:
      return glue;
    default:
      return all;
  }
}

// Every movement of the list straight into the grid, its texts only (the
// grid paints no cell colour: a list of a million movements holds no more
// than it shows); false when the query failed (the grid then empty).
bool FillMovements(const TDBToolkit& db, const TMovementList& list, TStringGrid* grid) {
  const AnsiStringHash& captions = Captions(list.Kind());
  grid->BeginUpdate();
  struct TEnd {
    TStringGrid* grid;
    ~TEnd() { grid->EndUpdate(); }
  } end{grid};
  int k = 0;
  for (const auto& column : captions) grid->SetCells(k++, 0, column.first);
  int rows = 0;
  const int32_t count = list.Each(db, [&](const TDBRow& row) {
    ++rows;
    if (rows + 1 > grid->RowCount()) grid->SetRowCount(std::max(2 * grid->RowCount(), 64));
    int c = 0;
    for (const auto& column : captions) grid->SetCells(c++, rows, row[column.second]);
  });
  if (count < 0 || rows == 0) {
    grid->SetRowCount(2);
    grid->ClearRow(1);
  } else {
    grid->SetRowCount(rows + 1);
  }
  grid->SetFixedRows(1);
  return count >= 0;
}

// The figure into its label: red below 0; empty when it could not be read.
void ShowFigure(QLabel* label, const TBadgesBase& badge) {
  int64_t stock = 0;
  if (!TBIToolkit().GetCurrentInventory(badge, stock)) {
    label->clear();
    SetFontColor(label, clWindowText);
    return;
  }
  label->setText(QString::number(stock));
  SetFontColor(label, stock < 0 ? kNegativeColour : clWindowText);
}

}  // namespace

void TfrmBadges::PageControl1Change(int index) {
  if (index != 1) {
    gbBadgesBtn->show();
    return;
  }
  gbBadgesBtn->hide();
  List.SetKind(TMovementKind::All);
  List.SortColumn = 1;
  List.SortDescending = 0;
  SortList();
}

void TfrmBadges::RefreshInventory() {
  QLabel* const yearLabels[3] = {lblAUBadge1Year, lblAUBadge2Year, lblAUBadge3Year};
  QLabel* const countLabels[3] = {lblAUBadge1Count, lblAUBadge2Count, lblAUBadge3Count};
  for (int i = 0; i < 3; ++i) yearLabels[i]->setText(QString::number(ShownYear - 1 + i));
  MarkCurrentYear();
  btnLast_AB->setEnabled(lblAUBadge1Year->text().toInt() >= 2011);
  for (int i = 0; i < 3; ++i) {
    TAUBadge badge;
    badge.BadgeYear = ShownYear - 1 + i;
    ShowFigure(countLabels[i], badge);
  }
  ShowFigure(lblGlueBadgeCount, TGlueBadge());
  ShowFigure(lblGAPBadgeCount, TGAPBadge());
  QLabel* const colourLabels[3] = {lblRedBadgeCount, lblYellowBadgeCount, lblGreenBadgeCount};
  const int32_t colours[3] = {pcRed, pcYellow, pcGreen};
  TParticleBadge particle;
  for (int i = 0; i < 3; ++i) {
    particle.Color = colours[i];
    ShowFigure(colourLabels[i], particle);
  }
}

void TfrmBadges::MarkCurrentYear() {
  for (QLabel* label : {lblAUBadge1Year, lblAUBadge2Year, lblAUBadge3Year})
    SetFontColor(label, label->text().toInt() == CurrentYear ? kCurrentYearColour : clBlack);
}

void TfrmBadges::LoadList() {
  TWaitCursor hourglass;
  ProcessMessages();
  TMovementKind kind = TMovementKind::All;
  if (rbBadgeSelectAll->isChecked())
    kind = TMovementKind::All;
  else if (rbBadgeSelectAU->isChecked())
    kind = TMovementKind::AU;
  else if (rbBadgeSelectGAP->isChecked())
    kind = TMovementKind::GAP;
  else if (rbBadgeSelectParticle->isChecked())
    kind = TMovementKind::Particle;
  else if (rbBadgeSelectGlue->isChecked())
    kind = TMovementKind::Glue;
  List.SetKind(kind);
  if (!FillMovements(TDBToolkit(), List, sgBadge))
    MessageDlg(WithFailureCause("Die Bestandsbewegungen konnten nicht gelesen werden."), mtError, mbOK);
  // Another kind, or other rows, start from the designed widths: the last
  // column stays in view, a long comment is cut and shown as the cell's hint.
  std::vector<int> widths(kDetailColumnWidths.begin(), kDetailColumnWidths.end());
  widths[0] = -1;
  ColumnFit.Reset(sgBadge, widths);
}

void TfrmBadges::SortList() {
  List.ToggleSort();
  LoadList();
  ProcessMessages();
  CustomGrid.DrawSortArrow(List.SortColumn, List.SortDescending, sgBadge, qvt::QVStringA(GetAppDir()));
}

void TfrmBadges::sgBadgeMouseDown(TMouseButton, TShiftState, int X, int Y) {
  if (Y > kHeaderPressHeight) return;
  List.PickSortColumn(CustomGrid.ColumnAtX(X, sgBadge));
  SortList();
}

void TfrmBadges::sgBadgeDrawCell(int ACol, int ARow, const TRect&, TGridDrawState) {
  if (ARow == 0)
    CustomGrid.DrawSortArrow(List.SortColumn, List.SortDescending, sgBadge, qvt::QVStringA(GetAppDir()));
  FitColumnWidth(ACol, sgBadge->Cells(ACol, ARow));
}

void TfrmBadges::FitColumnWidth(int column, const std::string& text) {
  if (column == 0) return;
  ColumnFit.Fit(sgBadge, column, text);
}
