/*
 * Runs the modal vehicle picker, from building its controls to loading the chosen record into the
 * caller's TVehicle. FormShow prepares List for the mode, reads the stored search columns and
 * sorts, which loads the first page. Header clicks, searches and the page arrows then change List
 * and end in LoadVehicleList, which reads a page and refills the grid, the page label and the
 * arrows. The height of the last mouse press is shared state: it decides whether OK and a double
 * click take the current row. mrOk alone does not mean a pick; Vehicle->ID does.
 */
#include "AUVehicleSelectForm.h"

#include "AppPaths.h"
#include "FailureCause.h"
#include "SearchConfigForm.h"
#include "Strings.h"

#include <QApplication>
#include <QMetaObject>
#include <QStyle>

TfrmAUVehicleSelectForm* frmAUVehicleSelectForm = nullptr;

namespace {

TfrmSearchConfig* frmSearchConfig = nullptr;

// Mode 0, set by the ID-list constructor, and any value outside the enum end up as Among, the
// listing by given IDs.
TVehiclePick PickOf(int mode) {
  switch (mode) {
    case vsmMotorcycles:
      return TVehiclePick::Motorcycles;
    case vsmCars:
      return TVehiclePick::Cars;
    case vsmGasSystem:
      return TVehiclePick::GasSystems;
    default:
      return TVehiclePick::Among;
  }
}

}  // namespace

// created is set by the factory that ShowModalForm calls, so the result is true even when the user
// cancels.
bool PickVehicle(QWidget* owner, TVehicle& vehicle, int mode) {
  bool created = false;
  ShowModalForm(frmAUVehicleSelectForm, [&] {
    created = true;
    return new TfrmAUVehicleSelectForm(&vehicle, mode, owner);
  });
  return created;
}

bool PickVehicleAmong(QWidget* owner, TVehicle& vehicle, const std::vector<int32_t>& ids) {
  bool created = false;
  ShowModalForm(frmAUVehicleSelectForm, [&] {
    created = true;
    return new TfrmAUVehicleSelectForm(&vehicle, ids, owner);
  });
  return created;
}

TfrmAUVehicleSelectForm::TfrmAUVehicleSelectForm(TVehicle* vehicle, int mode, QWidget* owner)
    : TVumoForm(owner), Vehicle(vehicle), Mode(mode) {
  createComponents();
}

TfrmAUVehicleSelectForm::TfrmAUVehicleSelectForm(TVehicle* vehicle, std::vector<int32_t> ids, QWidget* owner)
    : TVumoForm(owner), Vehicle(vehicle), Mode(0), IDList(std::move(ids)) {
  createComponents();
}

TfrmAUVehicleSelectForm::~TfrmAUVehicleSelectForm() = default;

// Both constructors call this after Mode is set, because the window width and the column count
// depend on it.
void TfrmAUVehicleSelectForm::createComponents() {
  setObjectName("frmAUVehicleSelectForm");
  setWindowTitle("Fahrzeugauswahl");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(GasSystemLayout() ? 720 : 660, 480);
  setKeyPreview(true);
  const int width = this->width();

  lblSearch = NewLabel(this, "lblSearch", "Suchen:", 8, 12, 45);
  edtSearch = NewEdit(this, "edtSearch", 56, 8, 160);
  edtSearch->setMaxLength(17);
  sbSearch = NewSpeedButton(this, "sbSearch", SearchGlyph(TSearchGlyph::Search), "Suche starten", 220, 7);
  sbSearchReset =
      NewSpeedButton(this, "sbSearchReset", SearchGlyph(TSearchGlyph::Reset), "Suche zurücksetzen", 245, 7);
  sbSearchConfiguration = NewSpeedButton(this, "sbSearchConfiguration", SearchGlyph(TSearchGlyph::Columns),
                                         "Such-Einstellungen", 270, 7);

  sgVehicleSelect = new TMultiStringGrid(this);
  sgVehicleSelect->setObjectName("sgVehicleSelect");
  sgVehicleSelect->setGeometry(8, 36, width - 16, 398);
  // Taken from the mode's layout directly, since List gets its kind later, in FormShow.
  sgVehicleSelect->SetColCount(ColumnCount());
  sgVehicleSelect->SetRowCount(2);
  sgVehicleSelect->SetFixedCols(0);
  sgVehicleSelect->SetFixedRows(1);
  sgVehicleSelect->SetDefaultRowHeight(18);
  sgVehicleSelect->SetOptions(TBGridOptions{bgoVertLine, bgoHorzLine});
  sgVehicleSelect->SetAlternatingRowColor(clWhite);

  SpeedButton2 =
      NewSpeedButton(this, "SpeedButton2", style()->standardIcon(QStyle::SP_ArrowLeft), nullptr, 8, 444);
  lblSite = NewLabel(this, "lblSite", "Seite: ", 36, 449, 140);
  lblSite->setAlignment(Qt::AlignCenter);
  SpeedButton1 =
      NewSpeedButton(this, "SpeedButton1", style()->standardIcon(QStyle::SP_ArrowRight), nullptr, 180, 444);

  btnOk = new QPushButton("&Ok", this);
  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(width - 168, 444, 75, 25);
  // In a QDialog an auto-default button is pressed by Enter. Switched off on both buttons, Enter
  // in the search field starts a search without also closing the window.
  btnOk->setAutoDefault(false);
  btnAbbrechen = new QPushButton("&Abbrechen", this);
  btnAbbrechen->setObjectName("btnAbbrechen");
  btnAbbrechen->setGeometry(width - 85, 444, 75, 25);
  btnAbbrechen->setAutoDefault(false);

  setTabOrder(edtSearch, sgVehicleSelect);
  setTabOrder(sgVehicleSelect, btnOk);
  setTabOrder(btnOk, btnAbbrechen);

  ConnectHandler(btnOk, &QPushButton::clicked, this, &TfrmAUVehicleSelectForm::btnOkClick);
  ConnectHandler(btnAbbrechen, &QPushButton::clicked, this,
                 [](TfrmAUVehicleSelectForm* form) { form->setModalResult(mrCancel); });
  ConnectHandler(sbSearch, &QToolButton::clicked, this, &TfrmAUVehicleSelectForm::sbSearchClick);
  ConnectHandler(sbSearchReset, &QToolButton::clicked, this, &TfrmAUVehicleSelectForm::sbSearchResetClick);
  ConnectHandler(sbSearchConfiguration, &QToolButton::clicked, this,
                 &TfrmAUVehicleSelectForm::sbSearchConfigurationClick);
  ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TfrmAUVehicleSelectForm::SpeedButton1Click);
  ConnectHandler(SpeedButton2, &QToolButton::clicked, this, &TfrmAUVehicleSelectForm::SpeedButton2Click);
  // Enter does not reach an edit's key handler; the edit reports it.
  ConnectHandler(edtSearch, &QLineEdit::returnPressed, this, [](TfrmAUVehicleSelectForm* form) {
    char16_t key = 13;
    form->edtSearchKeyPress(key);
  });
  sgVehicleSelect->OnDblClick = [this] { RunGuarded([this] { sgVehicleSelectDblClick(); }); };
  sgVehicleSelect->OnMouseDown = [this](TMouseButton button, TShiftState shift, int x, int y) {
    RunGuarded([&] { sgVehicleSelectMouseDown(button, shift, x, y); });
  };
  sgVehicleSelect->OnDrawCell = [this](int col, int row, const TRect& rect, TGridDrawState state) {
    sgVehicleSelectDrawCell(col, row, rect, state);
  };
}

// --- showing, search condition, sort ---------------------------------------------

void TfrmAUVehicleSelectForm::FormShow() {
  // The order matters: the kind set here supplies the columns that InitColumnWidths reads, and
  // both must be in place before SortVehicleList loads and fills the grid.
  InitColumnFields();
  InitColumnWidths();
  // 20 sets bits 2 and 4, the plate and VIN columns, which have the same numbers in both layouts.
  SearchFields = LoadSearchFields(sgVehicleSelect->objectName().toStdString(), 20);
  // By the first registration, the newest first.
  SortVehicleList(1);
  // Nothing to pick from: the window closes by itself after the box.
  if (RowsOnPage == 0)
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
  // The first height below the caption row, as if a row had been pressed. OK without any click
  // then takes the current row.
  LastMouseDownY = 16;
}

void TfrmAUVehicleSelectForm::FormKeyPress(char16_t& key) {
  // 27 is Escape. Clearing the key marks it as handled, and the click takes the same way out as
  // the button.
  if (key == 27) {
    key = 0;
    btnAbbrechen->click();
  }
}

void TfrmAUVehicleSelectForm::InitColumnFields() {
  List.SetKind(PickOf(Mode));
  List.FirstPage();
  List.Search({}, 0);
}

int TfrmAUVehicleSelectForm::ColumnCount() const {
  return int(TVehiclePickList::Columns(PickOf(Mode)).size());
}

void TfrmAUVehicleSelectForm::InitColumnWidths() {
  SetGridColumns(sgVehicleSelect, List.Columns());
  // Kept because FitLastColumn needs the layout's original width at each load, when the grid's own
  // width may have changed.
  LastColumnWidth = List.Columns().back().width;
}

void TfrmAUVehicleSelectForm::SortVehicleList(int column) {
  List.SortBy(column);
  FillVehicleGrid();
  // Lets the refilled grid paint first; a paint still pending would otherwise cover the arrow
  // drawn next.
  QApplication::processEvents();
  CustomGrid.DrawSortArrow(List.SortColumn(), List.SortDescending(), sgVehicleSelect,
                           qvt::QVStringA(GetAppDir().c_str()));
}

void TfrmAUVehicleSelectForm::FillVehicleGrid() {
  LoadVehicleList();
  // Drops an earlier pick on showing and on each header sort. Searching and paging call
  // LoadVehicleList directly and leave the ID alone.
  if (Vehicle) Vehicle->ID = 0;
}

// --- the list ---------------------------------------------------------------------

void TfrmAUVehicleSelectForm::LoadVehicleList() {
  std::vector<TVehiclePickRow> rows;
  // A failed read and an empty result are different outcomes: the first keeps what is on screen if
  // there is anything, the second empties the grid.
  if (!List.Load(Toolkit, IDList, SearchFields, rows)) {
    // The rows on screen stay, with the search, page and sort they were read with.
    const bool shown = List.RestoreShown();
    // The field goes back to the text that belongs to the rows still shown, not the one whose
    // search failed.
    edtSearch->setText(QString::fromStdString(List.TypedSearch()));
    MessageDlg(WithFailureCause("Die Fahrzeugliste konnte nicht gelesen werden."), mtError, mbOK);
    // With earlier rows on screen the grid, page label and arrows are still right. On the first
    // showing there are none, so the code goes on with an empty list, RowsOnPage becomes 0 and
    // FormShow closes the window.
    if (shown) return;
    rows.clear();
  } else if (rows.empty()) {
    MessageDlg("Keine Fahrzeuge gefunden.", mtInformation, mbOK);
  }
  CustomGrid.FillGrid(GridCaptions(List.Columns()), GridRowsOf(rows, List.Columns()), sgVehicleSelect);
  CustomGrid.FitLastColumn(sgVehicleSelect, LastColumnWidth);
  RowsOnPage = int32_t(rows.size());

  // Page counts from 1 but LastPageIndex from 0. For 251 vehicles the last index is 1, so the
  // label reads "Seite: 1 von 2".
  lblSite->setText(QString("Seite: %1 von %2").arg(List.Page()).arg(List.LastPageIndex() + 1));
  SpeedButton2->setVisible(List.Page() != 1);
  // Hidden on the last page: on page 2 of 2 the index is 1, and 2 == 1 + 1.
  SpeedButton1->setVisible(List.LastPageIndex() != 0 && List.Page() != List.LastPageIndex() + 1);
}

// --- search and paging ------------------------------------------------------------

void TfrmAUVehicleSelectForm::edtSearchKeyPress(char16_t& key) {
  if (key == 13) {
    key = 0;
    sbSearchClick();
  }
}

void TfrmAUVehicleSelectForm::sbSearchClick() {
  List.Search(edtSearch->text().toStdString(), SearchFields, List.CodeWords());
  // A new result is looked at from its first page.
  List.FirstPage();
  LoadVehicleList();
}

void TfrmAUVehicleSelectForm::sbSearchResetClick() {
  // An empty search lists everything again. The column choice in SearchFields is kept for the next
  // search.
  List.Search({}, 0);
  edtSearch->clear();
  List.FirstPage();
  LoadVehicleList();
}

void TfrmAUVehicleSelectForm::sbSearchConfigurationClick() {
  // The dialog gets the address of SearchFields and changes the mask in place. Nothing is reloaded
  // here, so the rows on screen stay until the next listing.
  ShowModalForm(frmSearchConfig,
                [this] { return new TfrmSearchConfig(&SearchFields, sgVehicleSelect, this); });
}

void TfrmAUVehicleSelectForm::SpeedButton1Click() {
  // LoadVehicleList hides this arrow on the last page, so there is a next page whenever it can be
  // clicked.
  List.NextPage();
  LoadVehicleList();
}

void TfrmAUVehicleSelectForm::SpeedButton2Click() {
  List.PreviousPage();
  LoadVehicleList();
}

// --- the grid and the pick --------------------------------------------------------

void TfrmAUVehicleSelectForm::sgVehicleSelectMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  (void)Button;
  (void)Shift;
  // Stored before the header test, because btnOkClick and the double click later ask where the
  // last press was.
  LastMouseDownY = Y;
  // Heights up to 15 are the caption row: a press at 15 sorts, one at 16 just selects.
  if (Y > 15) return;
  SortVehicleList(CustomGrid.ColumnAtX(X, sgVehicleSelect));
}

void TfrmAUVehicleSelectForm::btnOkClick() {
  // After a header click the user has not chosen a row in the new order, so OK picks nothing until
  // a row is pressed.
  if (LastMouseDownY > 15) {
    // Column 0 is the hidden record ID of the current row; it is empty when the grid shows no
    // vehicle.
    const std::string id = Trim(sgVehicleSelect->Cells(0, sgVehicleSelect->GetRow()));
    const int32_t vehicleId = StrToIntDef(id, 0);
    // Comparing the number written back with the text accepts plain IDs alone: "42" passes, while
    // "007" becomes 7 and is refused. Text that is no number gives 0 and is refused too.
    if (Vehicle && !id.empty() && vehicleId != 0 && std::to_string(vehicleId) == id) {
      Vehicle->ID = vehicleId;
      // A vehicle gone meanwhile is no pick.
      if (!Vehicle->Load()) Vehicle->ID = 0;
    }
  }
  // Closes with mrOk whether or not a vehicle was loaded.
  setModalResult(mrOk);
}

void TfrmAUVehicleSelectForm::sgVehicleSelectDblClick() {
  // A double click on the captions sorts through its mouse presses and must not close the window
  // as well.
  if (LastMouseDownY > 15) btnOkClick();
}

void TfrmAUVehicleSelectForm::FitColumnToText(int ACol, int ARow) {
  // Column 0 is hidden, and giving it a width would bring the record IDs into view.
  if (ACol == 0) return;
  // The 10 pixels are room beside the text: a text of 95 needs 105, so a column of 90 is widened
  // to 105 and one of 110 is left alone.
  const int needed = sgVehicleSelect->Canvas()->TextWidth(sgVehicleSelect->Cells(ACol, ARow)) + 10;
  if (sgVehicleSelect->ColWidths(ACol) >= needed) return;
  // Widened after this paint: a column never narrows here.
  QMetaObject::invokeMethod(
      sgVehicleSelect,
      [grid = sgVehicleSelect, ACol, needed] {
        // Checked again because several cells of a column may have queued a width during one
        // paint. If 120 and 105 are waiting, the column ends at 120 in either order. A negative
        // width is a hidden column and stays hidden.
        if (grid->ColWidths(ACol) >= 0 && grid->ColWidths(ACol) < needed) grid->SetColWidths(ACol, needed);
      },
      Qt::QueuedConnection);
}

void TfrmAUVehicleSelectForm::sgVehicleSelectDrawCell(int ACol, int ARow, const TRect& Rect,
                                                      TGridDrawState State) {
  (void)Rect;
  (void)State;
  // Only cells being painted are measured, so a column may grow as further rows scroll into view.
  FitColumnToText(ACol, ARow);
  // Painting the caption cell wipes the arrow, so it is drawn again each time the sorted column's
  // caption is painted.
  if (ARow == 0 && ACol == List.SortColumn())
    CustomGrid.DrawSortArrow(List.SortColumn(), List.SortDescending(), sgVehicleSelect,
                             qvt::QVStringA(GetAppDir().c_str()));
}
