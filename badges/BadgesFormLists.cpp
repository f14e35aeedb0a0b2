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
#include "UserInterface.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr TColor kCurrentYearColour = RGBToColor(0, 128, 0);
constexpr TColor kNegativeColour = RGBToColor(255, 0, 0);
// A press this far below the grid's top edge is on the header's caption.
constexpr int kHeaderPressHeight = 15;

// The columns of each kind, in the byte order of their captions: the ID
// first (hidden), the type last.
using TColumns = std::vector<TGridColumn<TMovementRow>>;

std::string IdOf(const TMovementRow& r) { return std::to_string(r.id); }
std::string DateOf(const TMovementRow& r) { return r.date; }
std::string ReasonOf(const TMovementRow& r) { return r.reason; }
std::string PlateOf(const TMovementRow& r) { return r.licensePlate; }
std::string CountOf(const TMovementRow& r) { return r.count; }
std::string TypeOf(const TMovementRow& r) { return r.type; }

const TColumns& Columns(TMovementKind kind) {
  static const TColumns all = {{"", IdOf},
                               {"Datum", DateOf},
                               {"Grund", ReasonOf},
                               {"Jahr", [](const TMovementRow& r) { return r.year; }},
                               {"Kommentar", [](const TMovementRow& r) { return r.comment; }},
                               {"Stück", CountOf},
                               {"Typ", TypeOf}};
  static const TColumns au = {{"", IdOf},
                              {"Datum", DateOf},
                              {"Grund", ReasonOf},
                              {"Jahr", [](const TMovementRow& r) { return r.year; }},
                              {"Kennzeichen", PlateOf},
                              {"Stück", CountOf},
                              {"Typ", TypeOf}};
  static const TColumns particle = {{"", IdOf},
                                    {"Datum", DateOf},
                                    {"Farbe", [](const TMovementRow& r) { return r.colour; }},
                                    {"Grund", ReasonOf},
                                    {"Kennzeichen", PlateOf},
                                    {"Stück", CountOf},
                                    {"Typ", TypeOf}};
  static const TColumns glue = {{"", IdOf},
                                {"Datum", DateOf},
                                {"Grund", ReasonOf},
                                {"Kennzeichen", PlateOf},
                                {"Nummer", [](const TMovementRow& r) { return r.number; }},
                                {"Stück", CountOf},
                                {"Typ", TypeOf}};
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

// How long the window's events wait at most while the list fills, and how
// many rows are read between two looks at the clock.
constexpr auto kSlice = std::chrono::milliseconds(30);
constexpr int kRowsPerLook = 64;
constexpr int kRowsFreedAtOnce = 4096;

// A fill given up for a newer one.
struct TFillSuperseded {};

// Every movement of the list into the grid as it is read, its texts only
// (the grid paints no cell colour: a list of a million movements holds no
// more than it shows). After each slice the rows read so far show and the
// window's events run; when superseded() says so then, the fill ends there
// (the grid as far as it came). False when the query failed (the grid then
// empty).
bool FillMovements(const TDBToolkit& db, TMovementList& list, TStringGrid* grid,
                   const std::function<bool()>& superseded) {
  const TColumns& columns = Columns(list.Kind());
  // The rows of the list before go a slice at a time, the window
  // answering between: freeing a million rows at once holds it for a while.
  for (auto sliceEnds = std::chrono::steady_clock::now() + kSlice; grid->RowCount() > kRowsFreedAtOnce;) {
    grid->BeginUpdate();
    while (grid->RowCount() > kRowsFreedAtOnce && std::chrono::steady_clock::now() < sliceEnds)
      grid->SetRowCount(grid->RowCount() - kRowsFreedAtOnce);
    grid->EndUpdate();
    ProcessMessages();
    if (superseded()) return true;
    sliceEnds = std::chrono::steady_clock::now() + kSlice;
  }
  grid->BeginUpdate();
  struct TEnd {
    TStringGrid* grid;
    ~TEnd() { grid->EndUpdate(); }
  } end{grid};
  int k = 0;
  for (const auto& column : columns) grid->SetCells(k++, 0, column.caption);
  grid->SetRowCount(2);
  grid->ClearRow(1);
  grid->SetFixedRows(1);
  // The rows of a slice wait here until they show.
  std::vector<std::string> pending;
  int shown = 0;
  const auto flush = [&] {
    const int added = static_cast<int>(pending.size() / columns.size());
    if (added == 0) return;
    grid->SetRowCount(shown + added + 1);
    for (size_t i = 0; i < pending.size(); ++i)
      grid->SetCells(static_cast<int>(i % columns.size()), shown + 1 + static_cast<int>(i / columns.size()),
                     std::move(pending[i]));
    shown += added;
    pending.clear();
  };
  // The first rows show as soon as they are there.
  auto sliceEnds = std::chrono::steady_clock::now();
  int rows = 0;
  int32_t count = -1;
  // The rows so far show, and the window answers, once a slice is over.
  const auto breathe = [&] {
    if (std::chrono::steady_clock::now() < sliceEnds) return;
    flush();
    grid->EndUpdate();
    ProcessMessages();
    grid->BeginUpdate();
    if (superseded()) throw TFillSuperseded{};
    sliceEnds = std::chrono::steady_clock::now() + kSlice;
  };
  try {
    count = list.Each(
        db,
        [&](const TMovementRow& row) {
          ++rows;
          for (const auto& column : columns) pending.push_back(column.cell(row));
          if (rows % kRowsPerLook == 0) breathe();
        },
        breathe);
  } catch (const TFillSuperseded&) {
    return true;
  }
  flush();
  if (count < 0 || shown == 0) {
    grid->SetRowCount(2);
    grid->ClearRow(1);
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
  // The newest first.
  List.Sort(1, true);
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
  // Asked for from the window's events while a fill runs: that fill ends
  // and this load runs after it.
  if (filling_) {
    reloadAsked_ = true;
    return;
  }
  filling_ = true;
  struct TFilled {
    bool& filling;
    ~TFilled() { filling = false; }
  } filled{filling_};
  // Nothing beside the fill uses the database meanwhile (a timer's import).
  const TLongWorkOnWindow beside;
  do {
    reloadAsked_ = false;
    LoadListOnce();
  } while (reloadAsked_ && !closed_);
}

void TfrmBadges::LoadListOnce() {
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
  if (!FillMovements(TDBToolkit(), List, sgBadge, [this] { return reloadAsked_ || closed_; }))
    MessageDlg(WithFailureCause("Die Bestandsbewegungen konnten nicht gelesen werden."), mtError, mbOK);
  // Another kind, or other rows, start from the designed widths: the last
  // column stays in view, a long comment is cut and shown as the cell's hint.
  std::vector<int> widths(kDetailColumnWidths.begin(), kDetailColumnWidths.end());
  widths[0] = -1;
  ColumnFit.Reset(sgBadge, widths);
}

void TfrmBadges::SortList() {
  LoadList();
  ProcessMessages();
  CustomGrid.DrawSortArrow(List.SortColumn(), List.SortDescending(), sgBadge, qvt::QVStringA(GetAppDir()));
}

void TfrmBadges::sgBadgeMouseDown(TMouseButton, TShiftState, int X, int Y) {
  if (Y > kHeaderPressHeight) return;
  List.SortBy(CustomGrid.ColumnAtX(X, sgBadge));
  SortList();
}

void TfrmBadges::sgBadgeDrawCell(int ACol, int ARow, const TRect&, TGridDrawState) {
  if (ARow == 0)
    CustomGrid.DrawSortArrow(List.SortColumn(), List.SortDescending(), sgBadge, qvt::QVStringA(GetAppDir()));
  FitColumnWidth(ACol, sgBadge->Cells(ACol, ARow));
}

void TfrmBadges::FitColumnWidth(int column, const std::string& text) {
  if (column == 0) return;
  ColumnFit.Fit(sgBadge, column, text);
}
