// The AU list's loads: the checked filters handed to the list, its rows into
// the grid.
#include "AUDataForm.h"

#include "AppPaths.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"

void TfrmAuData::sbSearchClick() {
  List.Search(edtSearch->text().toStdString(), SearchFields, List.CodeWords());
  List.FirstPage();
  LoadList();
}

TAUListFilter TfrmAuData::Filter() const {
  TAUListFilter filter;
  filter.firstYear = FirstYear;
  filter.lastYear = LastYear;
  filter.deleted = cbIsDeleted->isChecked();
  filter.incomplete = cbIsIncomplete->isChecked();
  filter.version4 = cbIsOld->isChecked();
  filter.glueSealCounts = StrToIntDef(Trim(GetConfigValue("EnableGlueBadge")), 0) & 2;
  return filter;
}

void TfrmAuData::LoadList() {
  std::vector<TAURow> rows;
  if (!List.Load(toolkit, Filter(), SearchFields, rows)) {
    // The rows on screen stay, with the search, page and sort they were read with.
    const bool shown = List.RestoreShown();
    edtSearch->setText(QString::fromStdString(List.TypedSearch()));
    MessageDlg(WithFailureCause("Die AU-Liste konnte nicht gelesen werden."), mtError, mbOK);
    if (shown) return;
    rows.clear();
  }
  std::vector<TGridRow> cells;
  for (const TAURow& row : rows)
    cells.push_back(GridRowOf(row, List.Columns(), std::to_string(int(row.status))));
  customizedGrid.FillGrid(GridCaptions(List.Columns()), cells, sgAU);

  SetPagingControls();
  sgAUClick();
}

void TfrmAuData::SortList(int column) {
  List.SortBy(column);
  LoadList();
  customizedGrid.DrawSortArrow(List.SortColumn(), List.SortDescending(), sgAU,
                               qvt::QVStringA(GetAppDir().c_str()));
}
