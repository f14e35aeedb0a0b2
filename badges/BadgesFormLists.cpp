// The overview's stock figures and the Detail tab's movement lists of the
// badge management window.
#include "BadgesForm.h"

#include "AppPaths.h"
#include "Application.h"
#include "BadgeBookingForm.h"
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

using TListKind = TBadgeListKind;

struct TListQuery {
  const char* pattern;                 // "%s" takes the next argument, "%%" is "%"
  std::vector<const char*> arguments;  // the tables; OrderBy follows them
  AnsiStringHash columns;              // caption -> result column
  std::array<const char*, 7> expressions;
};

const TListQuery& Query(TListKind kind) {
  static const TListQuery all{
      "select bi.id, strftime('%%d.%%m.%%Y', bi.badgedate) as BadgeDate, bt.type, ib.badgeyear, bi.count, "
      "br.reason, bi.comment from %s bi left join %s bt on bi.BadgeTypeID = bt.ID left join %s br on "
      "bi.BadgeReasonID = br.ID left join %s ib on bi.ID = ib.BIID where bi.Deleted = 0 and bi.BadgeTypeID "
      "<> 1 %s",
      {"BadgesInventory", "BadgesTypes", "BadgesReasons", "InspectionBadge"},
      {{"", "ID"},
       {"Datum", "BadgeDate"},
       {"Grund", "Reason"},
       {"Jahr", "BadgeYear"},
       {"Kommentar", "Comment"},
       {"Stück", "Count"},
       {"Typ", "Type"}},
      {"BI.ID", "BI.Badgedate", "BR.Reason", "IB.BadgeYear", "BI.Comment", "BI.Count", "BT.Type"}};
  static const TListQuery au{
      "select bi.id, strftime('%%d.%%m.%%Y', bi.badgedate) as BadgeDate, zq.BadgeYear as BadgeYear, bt.type, "
      "bi.count, br.reason, v.licenseplate as LicensePlate from %s bi left join %s bt on bi.BadgeTypeID = "
      "bt.ID "
      "left join %s br on bi.BadgeReasonID = br.ID left join %s zq on bi.ID = zq.BIID left join %s a on "
      "zq.AUID = "
      "a.ID left join %s v on a.VehicleID = v.ID where bi.BadgeTypeID = 2 AND bi.Deleted = 0 %s",
      {"BadgesInventory", "BadgesTypes", "BadgesReasons", "AUBadge", "AUs", "Vehicle"},
      {{"", "ID"},
       {"Datum", "BadgeDate"},
       {"Grund", "Reason"},
       {"Jahr", "BadgeYear"},
       {"Kennzeichen", "LicensePlate"},
       {"Stück", "Count"},
       {"Typ", "Type"}},
      {"BI.ID", "BI.Badgedate", "BR.Reason", "BI.ID", "LicensePlate", "BI.Count", "BT.Type"}};
  static const TListQuery gap{
      "select bi.id, strftime('%%d.%%m.%%Y', bi.badgedate) as BadgeDate, bt.type, bi.count, br.reason, "
      "v.licenseplate as LicensePlate from %s bi left join %s bt on bi.BadgeTypeID = bt.ID left join %s br "
      "on "
      "bi.BadgeReasonID = br.ID left join %s gb on bi.ID = gb.BIID left join %s g on gb.GAPID = g.ID left "
      "join %s "
      "v on g.VehicleID = v.ID where bi.BadgeTypeID = 5 AND bi.Deleted = 0 %s",
      {"BadgesInventory", "BadgesTypes", "BadgesReasons", "GAPBadge", "GAP", "Vehicle"},
      au.columns,
      {"BI.ID", "BI.Badgedate", "BR.Reason", "BI.ID", "LicensePlate", "BI.Count", "BT.Type"}};
  static const TListQuery particle{
      "select bi.id, strftime('%%d.%%m.%%Y',bi.badgedate) as BadgeDate, bt.type, pb.color as Color , "
      "bi.count, "
      "br.reason, v.licenseplate as LicensePlate from %s bi left join %s bt on bi.BadgeTypeID = bt.ID left "
      "join "
      "%s br on bi.BadgeReasonID = br.ID left join %s pb on bi.ID = pb.BIID left join %s v on pb.VehicleID = "
      "v.ID "
      "where bi.BadgeTypeID = 4 AND bi.Deleted = 0 %s",
      {"BadgesInventory", "BadgesTypes", "BadgesReasons", "ParticleBadge", "Vehicle"},
      {{"", "ID"},
       {"Datum", "BadgeDate"},
       {"Farbe", "Color"},
       {"Grund", "Reason"},
       {"Kennzeichen", "LicensePlate"},
       {"Stück", "Count"},
       {"Typ", "Type"}},
      {"BI.ID", "BI.Badgedate", "Color", "BR.Reason", "LicensePlate", "BI.Count", "BT.Type"}};
  static const TListQuery glue{
      "select bi.id, strftime('%%d.%%m.%%Y',bi.badgedate) as BadgeDate, bt.type, bi.count, br.reason, "
      "gb.NumberPrefix as Number, gb.BadgeNumber as BadgeNumber, coalesce(v.licenseplate, '') || "
      "coalesce(v2.licenseplate, '') as LicensePlate from %s bi left join %s bt on bi.BadgeTypeID = bt.ID "
      "left "
      "join %s br on bi.BadgeReasonID = br.ID left join %s gb on bi.ID = gb.BIAID left join %s pb on "
      "gb.ParticleBadgeID = pb.ID left join %s au on gb.AUID = au.ID left join %s v on v.ID = pb.VehicleID "
      "left "
      "join %s v2 on v2.ID = au.VehicleID where bi.BadgeTypeID = 3 AND bi.Deleted = 0 %s",
      {"BadgesInventory", "BadgesTypes", "BadgesReasons", "GlueBadge", "ParticleBadge", "AUs", "Vehicle",
       "Vehicle"},
      {{"", "ID"},
       {"Datum", "BadgeDate"},
       {"Grund", "Reason"},
       {"Kennzeichen", "LicensePlate"},
       {"Nummer", "Number"},
       {"Stück", "Count"},
       {"Typ", "Type"}},
      {"BI.ID", "BI.Badgedate", "BR.Reason", "LicensePlate", "Number", "BI.Count", "BT.Type"}};
  switch (kind) {
    case TListKind::AU:
      return au;
    case TListKind::GAP:
      return gap;
    case TListKind::Particle:
      return particle;
    case TListKind::Glue:
      return glue;
    default:
      return all;
  }
}

// The pattern with its "%s" replaced by the arguments in order and "%%" by "%".
std::string FormatPattern(const char* pattern, const std::vector<const char*>& arguments,
                          const std::string& last) {
  std::string sql;
  size_t next = 0;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      sql += '%';
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      sql += next < arguments.size() ? std::string(arguments[next]) : last;
      ++next;
      ++p;
    } else {
      sql += *p;
    }
  }
  return sql;
}

const char* ColourName(const std::string& colour) {
  if (colour == "2") return "Rot";
  if (colour == "3") return "Gelb";
  if (colour == "4") return "Grün";
  return "";
}

void RewriteCells(TListKind kind, TDBRowList& rows) {
  switch (kind) {
    case TListKind::Particle:
      for (AnsiStringHash& row : rows) row["Color"] = ColourName(row["Color"]);
      break;
    case TListKind::AU:
      for (AnsiStringHash& row : rows) {
        std::string& year = row["BadgeYear"];
        if (StrToIntDef(year, 0) == 0) year.clear();
      }
      break;
    case TListKind::Glue:
      // One row is one seal of an issue.
      for (AnsiStringHash& row : rows)
        if (StrToIntDef(row["Count"], 0) < -1) row["Count"] = "-1";
      for (AnsiStringHash& row : rows) {
        std::string& number = row["Number"];
        const std::string& badgeNumber = row["BadgeNumber"];
        if (!number.empty() || !badgeNumber.empty()) number = GlueBadgeNumberText(number, badgeNumber);
      }
      break;
    default:
      break;
  }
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

std::string BadgeListSQL(TBadgeListKind kind, const std::string& orderBy) {
  const TListQuery& query = Query(kind);
  return FormatPattern(query.pattern, query.arguments, orderBy);
}

void TfrmBadges::PageControl1Change(int index) {
  if (index != 1) {
    gbBadgesBtn->show();
    return;
  }
  gbBadgesBtn->hide();
  const auto& expressions = Query(TListKind::All).expressions;
  List.Columns.assign(expressions.begin(), expressions.end());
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
  TListKind kind = TListKind::All;
  if (rbBadgeSelectAll->isChecked())
    kind = TListKind::All;
  else if (rbBadgeSelectAU->isChecked())
    kind = TListKind::AU;
  else if (rbBadgeSelectGAP->isChecked())
    kind = TListKind::GAP;
  else if (rbBadgeSelectParticle->isChecked())
    kind = TListKind::Particle;
  else if (rbBadgeSelectGlue->isChecked())
    kind = TListKind::Glue;
  const TListQuery& query = Query(kind);
  List.Columns.assign(query.expressions.begin(), query.expressions.end());
  TDBRowList rows;
  TDBToolkit().Select(BadgeListSQL(kind, List.OrderBy), rows);
  RewriteCells(kind, rows);
  CustomGrid.FillGrid(rows, query.columns, sgBadge);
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
