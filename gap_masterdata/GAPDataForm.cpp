/*
 * Runs the modal inspection list: List holds page, sort and search, Filter() reads the year radios
 * and the check box, and LoadGAPList turns the rows it gets into grid cells. The handlers change
 * that state first and reload afterwards, so the grid follows List and not the other way round. A
 * changed filter or search goes through FilterChanged, back to page one; paging and sorting call
 * LoadGAPList without it. Records are found again by the ID in the grid's column 0, so that column
 * has to stay the ID. FormShow prepares columns and years and does the first load.
 */
#include "GAPDataForm.h"

#include "AppPaths.h"
#include "DateTime.h"
#include "FailureCause.h"
#include "NewGAPDataForm.h"
#include "SearchConfigForm.h"
#include "Strings.h"
#include "Tcompany.h"
#include "Tgaptoolkit.h"
#include "Treportdatasets.h"
#include "Tvehicle.h"

#include <QApplication>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TfrmGAPData* frmGAPData = nullptr;

namespace {

TfrmSearchConfig* frmSearchConfig = nullptr;

// The row may be gone or the database held by another program.
constexpr const char* kGAPNotLoaded = "Die GAP/GSP-Prüfung konnte nicht geladen werden.";

}  // namespace

void OpenGAPDataWindow(QWidget* owner) {
  ShowModalForm(frmGAPData, [owner] { return new TfrmGAPData(owner); });
}

// createComponents has to run first, because the connections below take the widget pointers it
// creates.
TfrmGAPData::TfrmGAPData(QWidget* owner) : TVumoForm(owner), VTGAPDaten(CreateReportDataSet("VTGAPDaten")) {
  createComponents();
  ConnectHandler(btnNeu, &QPushButton::clicked, this, &TfrmGAPData::btnNeuClick);
  ConnectHandler(btnNachtrag, &QPushButton::clicked, this, &TfrmGAPData::btnNachtragClick);
  ConnectHandler(btnLoeschen, &QPushButton::clicked, this, &TfrmGAPData::btnLoeschenClick);
  ConnectHandler(btnSchliessen, &QPushButton::clicked, this,
                 [](TfrmGAPData* form) { form->setModalResult(mrCancel); });
  ConnectHandler(sbSearch, &QToolButton::clicked, this, &TfrmGAPData::sbSearchClick);
  ConnectHandler(sbSearchReset, &QToolButton::clicked, this, &TfrmGAPData::sbSearchResetClick);
  ConnectHandler(sbSearchConfiguration, &QToolButton::clicked, this,
                 &TfrmGAPData::sbSearchConfigurationClick);
  ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TfrmGAPData::SpeedButton1Click);
  ConnectHandler(SpeedButton2, &QToolButton::clicked, this, &TfrmGAPData::SpeedButton2Click);
  ConnectHandler(rbYearAll, &TRadioButton::OnClick, this, &TfrmGAPData::rbYearAllClick);
  ConnectHandler(rbYear1, &TRadioButton::OnClick, this, &TfrmGAPData::rbYear1Click);
  ConnectHandler(rbYear2, &TRadioButton::OnClick, this, &TfrmGAPData::rbYear2Click);
  ConnectHandler(rbYear3, &TRadioButton::OnClick, this, &TfrmGAPData::rbYear3Click);
  ConnectHandler(rbYear4, &TRadioButton::OnClick, this, &TfrmGAPData::rbYear4Click);
  ConnectHandler(rbYear1_4, &TRadioButton::OnClick, this, &TfrmGAPData::rbYear1_4Click);
  ConnectHandler(cbIsDeleted, &TCheckBox::OnClick, this, &TfrmGAPData::cbIsDeletedClick);
  // Enter does not reach an edit's key handler; the edit reports it.
  ConnectHandler(edtSearch, &QLineEdit::returnPressed, this, [](TfrmGAPData* form) {
    // The handler takes its key by reference and may clear it, so it needs a variable; 13 is the
    // value it tests for.
    char16_t key = 13;
    form->edtSearchKeyPress(key);
  });
  // The grid reports through callback members and not through signals, so these handlers are
  // wrapped in RunGuarded by hand instead of going through ConnectHandler.
  sgGAP->OnDblClick = [this] { RunGuarded([this] { sgGAPDblClick(); }); };
  sgGAP->OnKeyPress = [this](char16_t& key) { RunGuarded([&] { sgGAPKeyPress(key); }); };
  sgGAP->OnMouseDown = [this](TMouseButton button, TShiftState shift, int x, int y) {
    RunGuarded([&] { sgGAPMouseDown(button, shift, x, y); });
  };
  sgGAP->OnDrawCell = [this](int col, int row, const TRect& rect, TGridDrawState state) {
    sgGAPDrawCell(col, row, rect, state);
  };
  ConnectHandler(btnPrintNachweis, &QPushButton::clicked, this, &TfrmGAPData::btnPrintNachweisClick);
  // The report asks for its variables and fields through these callbacks while it runs; they read
  // ReportVariables and VTGAPDaten, which therefore have to be filled before printing starts.
  LL.OnDefineVariables = [this](TReportComponent& sender, bool design, int& percentage, bool& last) {
    LLDefineVariables(sender, design, percentage, last);
  };
  LL.OnDefineFields = [this](TReportComponent& sender, bool design, int& percentage, bool& last) {
    LLDefineFields(sender, design, percentage, last);
  };
  LL.OnPrinted = [this] { SetLastPrintDate(); };
}

TfrmGAPData::~TfrmGAPData() = default;

void TfrmGAPData::createComponents() {
  setObjectName("frmGAPData");
  setWindowTitle("GAP- / GSP-Erfassen");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(998, 534);
  setKeyPreview(true);

  sgGAP = new TMultiStringGrid(this);
  sgGAP->setObjectName("sgGAP");
  // The form is 534 high: the grid takes the upper 422 pixels and Panel1 the lower 112. Both use
  // the same subtraction, so a new panel height has to be changed in both.
  sgGAP->setGeometry(0, 0, 998, 534 - 112);
  // Taken from List, so that the grid has as many columns as GridRowOf and GridCaptions are given
  // later.
  sgGAP->SetColCount(int(List.Columns().size()));
  sgGAP->SetRowCount(2);
  sgGAP->SetFixedCols(0);
  sgGAP->SetFixedRows(1);
  sgGAP->SetDefaultRowHeight(17);
  sgGAP->SetOptions(TBGridOptions{bgoRowSelectByClick, bgoVertLine, bgoHorzLine, bgoHighlightActiveRows});
  sgGAP->SetAlternatingRowColor(clWhite);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(0, 534 - 112, 998, 112);

  gbDarstellungsjahr = new QGroupBox("Darstellungsjahr", Panel1);
  gbDarstellungsjahr->setObjectName("gbDarstellungsjahr");
  gbDarstellungsjahr->setGeometry(6, 4, 400, 100);
  rbYearAll = NewRadioButton(gbDarstellungsjahr, "rbYearAll", "Alles", 10, 22, 55);
  // The years in these captions only hold the place: FormShow overwrites them with years around
  // the current one, and Filter() reads the numbers back from the captions.
  rbYear1 = NewRadioButton(gbDarstellungsjahr, "rbYear1", "2006", 68, 22, 54);
  rbYear2 = NewRadioButton(gbDarstellungsjahr, "rbYear2", "2007", 126, 22, 54);
  rbYear3 = NewRadioButton(gbDarstellungsjahr, "rbYear3", "2008", 184, 22, 54);
  rbYear4 = NewRadioButton(gbDarstellungsjahr, "rbYear4", "2009", 242, 22, 54);
  rbYear1_4 = NewRadioButton(gbDarstellungsjahr, "rbYear1_4", "2006-2009", 300, 22, 90);
  rbYearAll->setChecked(true);
  cbIsDeleted =
      NewCheckBox(gbDarstellungsjahr, "cbIsDeleted", "gelöschte Datensätze einblenden", 10, 50, 380);

  gbFunktionen = new QGroupBox("Funktionen", Panel1);
  gbFunktionen->setObjectName("gbFunktionen");
  gbFunktionen->setGeometry(412, 4, 420, 100);
  btnNeu = NewButton(gbFunktionen, "btnNeu", "&Neu", 10, 20);
  btnNachtrag = NewButton(gbFunktionen, "btnNachtrag", "N&achtrag", 90, 20);
  btnLoeschen = NewButton(gbFunktionen, "btnLoeschen", "&Löschen", 170, 20);
  btnPrintNachweis = NewButton(gbFunktionen, "btnPrintNachweis", "Nachweis drucken", 250, 20, 110);
  lblSearch = NewLabel(gbFunktionen, "lblSearch", "Suchen:", 10, 66, 45);
  edtSearch = NewEdit(gbFunktionen, "edtSearch", 60, 62, 160);
  edtSearch->setMaxLength(17);
  edtSearch->setToolTip("Suchen nach Kennzeichen, VIN und Datum der GAP");
  sbSearch =
      NewSpeedButton(gbFunktionen, "sbSearch", SearchGlyph(TSearchGlyph::Search), "Suche starten", 224, 61);
  sbSearchReset = NewSpeedButton(gbFunktionen, "sbSearchReset", SearchGlyph(TSearchGlyph::Reset),
                                 "Suche zurücksetzen", 249, 61);
  sbSearchConfiguration = NewSpeedButton(gbFunktionen, "sbSearchConfiguration",
                                         SearchGlyph(TSearchGlyph::Columns), "Such-Einstellungen", 274, 61);

  // Never shown by this form, but its state still decides in PrintNachweis whether the report is
  // printed or opened for design.
  chkOpenInDesigner = new TCheckBox("Designer", this);
  chkOpenInDesigner->setObjectName("chkOpenInDesigner");
  chkOpenInDesigner->setVisible(false);

  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName("Panel2");
  Panel2->setGeometry(838, 4, 156, 100);
  SpeedButton1 =
      NewSpeedButton(Panel2, "SpeedButton1", style()->standardIcon(QStyle::SP_ArrowLeft), nullptr, 4, 18);
  lblSite = NewLabel(Panel2, "lblSite", "Seite: ", 28, 22, 100);
  lblSite->setAlignment(Qt::AlignCenter);
  SpeedButton2 =
      NewSpeedButton(Panel2, "SpeedButton2", style()->standardIcon(QStyle::SP_ArrowRight), nullptr, 130, 18);
  btnSchliessen = NewButton(Panel2, "btnSchliessen", "S&chließen", 76, 66);

  setTabOrder(rbYearAll, cbIsDeleted);
  setTabOrder(cbIsDeleted, btnNeu);
  setTabOrder(btnNeu, btnNachtrag);
  setTabOrder(btnNachtrag, btnLoeschen);
  setTabOrder(btnLoeschen, btnPrintNachweis);
  setTabOrder(btnPrintNachweis, edtSearch);
  setTabOrder(edtSearch, sbSearch);
  setTabOrder(sbSearch, sbSearchReset);
  setTabOrder(sbSearchReset, sbSearchConfiguration);
  setTabOrder(sbSearchConfiguration, SpeedButton1);
  setTabOrder(SpeedButton1, SpeedButton2);
  setTabOrder(SpeedButton2, btnSchliessen);
  setTabOrder(btnSchliessen, sgGAP);
}

// --- the list engine ----------------------------------------------------------------

void TfrmGAPData::FormShow() {
  // Page and search are reset on each show, so the list opens on page one without a search text.
  // The closing SortGAPList(1) loads the rows, which is why columns, search fields and year
  // captions are all set before it.
  List.FirstPage();
  List.Search({}, 0);
  SetGridColumns(sgGAP, List.Columns());
  SearchFields = LoadSearchFields(sgGAP->objectName().toStdString(), 24);
  // Remembered as the list defines it, because LoadGAPList passes this width to FitLastColumn
  // after each fill.
  LastColumnWidth = List.Columns().back().width;

  CurrentYear = YearOf(Date());
  TRadioButton* years[] = {rbYear1, rbYear2, rbYear3, rbYear4};
  // The four radios run from two years back to one year ahead. With 2024 as the current year they
  // read 2022, 2023, 2024 and 2025, and the range radio reads "2022-2025".
  for (int i = 0; i < 4; ++i) years[i]->setText(QString::number(CurrentYear - 2 + i));
  rbYear1_4->setText(QString("%1-%2").arg(CurrentYear - 2).arg(CurrentYear + 1));

  SortGAPList(1);
}

void TfrmGAPData::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    btnSchliessen->click();
  }
}

// With rbYearAll checked neither branch sets a year, and firstYear and lastYear keep the defaults
// of TGAPListFilter. The captions have to stay plain numbers, since toInt() gives 0 for other
// text.
TGAPListFilter TfrmGAPData::Filter() const {
  TGAPListFilter filter;
  // The years are the radios' own numbers.
  if (rbYear1_4->isChecked()) {
    filter.firstYear = rbYear1->text().toInt();
    filter.lastYear = rbYear4->text().toInt();
  }
  // A single year is a range with equal ends: the radio "2024" gives firstYear 2024 and lastYear
  // 2024.
  for (TRadioButton* radio : {rbYear1, rbYear2, rbYear3, rbYear4})
    if (radio->isChecked()) filter.firstYear = filter.lastYear = radio->text().toInt();
  filter.deleted = cbIsDeleted->isChecked();
  return filter;
}

// The one place where rows are read and shown. Page, sort and search come from List, the years and
// the deleted switch from Filter(), so callers set those before they call it.
void TfrmGAPData::LoadGAPList() {
  std::vector<TGAPRow> rows;
  if (!List.Load(Toolkit, Filter(), SearchFields, rows)) {
    // The rows on screen stay, with the search, page and sort they were read with.
    const bool shown = List.RestoreShown();
    // The search box goes back to the text that belongs to the rows still on screen; otherwise it
    // would show a search that was not carried out.
    edtSearch->setText(QString::fromStdString(List.TypedSearch()));
    MessageDlg(WithFailureCause("Die GAP/GSP-Liste konnte nicht gelesen werden."), mtError, mbOK);
    // If no earlier list could be restored, the code goes on with no rows, so that the grid still
    // gets its captions and the page controls are set.
    if (shown) return;
    rows.clear();
  }
  std::vector<TGridRow> cells;
  for (const TGAPRow& row : rows)
    cells.push_back(GridRowOf(row, List.Columns(), std::to_string(int(row.status))));
  CustomGrid.FillGrid(GridCaptions(List.Columns()), cells, sgGAP);
  CustomGrid.FitLastColumn(sgGAP, LastColumnWidth);

  // Page() counts from 1 and LastPageIndex() from 0, hence the + 1. With a last index of 2 there
  // are three pages: page 1 hides the back arrow, page 3 hides the forward arrow, and the label
  // ends in "3 von 3".
  SpeedButton1->setVisible(List.Page() != 1);
  SpeedButton2->setVisible(List.Page() != List.LastPageIndex() + 1);
  lblSite->setText(QString("Seite: %1 von %2").arg(List.Page()).arg(List.LastPageIndex() + 1));
}

// The pending paint events are run before the arrow is drawn, since a header painted later would
// cover it. The arrow uses List.SortColumn() and not the argument, because a failed load puts the
// earlier sort back.
void TfrmGAPData::SortGAPList(int column) {
  List.SortBy(column);
  LoadGAPList();
  QApplication::processEvents();
  CustomGrid.DrawSortArrow(List.SortColumn(), List.SortDescending(), sgGAP,
                           qvt::QVStringA(GetAppDir().c_str()));
}

void TfrmGAPData::sbSearchClick() {
  // The typed text is handed over as it stands, together with the mask of columns to search. List
  // keeps the text, which is how LoadGAPList can restore it to the box after a failure.
  List.Search(edtSearch->text().toStdString(), SearchFields, List.CodeWords());
  FilterChanged();
}
void TfrmGAPData::edtSearchKeyPress(char16_t& key) {
  if (key == 13) {
    key = 0;
    sbSearchClick();
  }
}

void TfrmGAPData::sbSearchResetClick() {
  // Only the search in List is emptied. The member SearchFields keeps the chosen columns, so the
  // next search uses them again.
  List.Search({}, 0);
  edtSearch->clear();
  FilterChanged();
}

void TfrmGAPData::sbSearchConfigurationClick() {
  // The dialog gets the address of SearchFields, so the member has to outlive it; this form is
  // also its owner. The list is not reloaded here.
  ShowModalForm(frmSearchConfig, [this] { return new TfrmSearchConfig(&SearchFields, sgGAP, this); });
}

// The page number belongs to the old set of rows. A narrower filter may have fewer pages, so
// counting starts again at the first one.
void TfrmGAPData::FilterChanged() {
  List.FirstPage();
  LoadGAPList();
}

// There is no check for the first page here: LoadGAPList hides this button on page 1, and the
// forward button on the last page.
void TfrmGAPData::SpeedButton1Click() {
  List.PreviousPage();
  LoadGAPList();
}

void TfrmGAPData::SpeedButton2Click() {
  List.NextPage();
  LoadGAPList();
}

// The year and deleted handlers pass nothing on, because Filter() reads the state of the radios
// and the check box itself during the load.
void TfrmGAPData::rbYearAllClick() { FilterChanged(); }
void TfrmGAPData::rbYear1Click() { FilterChanged(); }
void TfrmGAPData::rbYear2Click() { FilterChanged(); }
void TfrmGAPData::rbYear3Click() { FilterChanged(); }
void TfrmGAPData::rbYear4Click() { FilterChanged(); }
void TfrmGAPData::rbYear1_4Click() { FilterChanged(); }
void TfrmGAPData::cbIsDeletedClick() { FilterChanged(); }

// --- records ----------------------------------------------------------------------

bool TfrmGAPData::IsGAPSelected() const {
  // Column 0 holds the ID as text. An empty cell, as in a list without rows, and text that is not
  // a number both count as no selection, as does an ID of 0.
  const std::string id = Trim(sgGAP->Cells(0, sgGAP->GetRow()));
  return !id.empty() && StrToIntDef(id, 0) != 0;
}

bool TfrmGAPData::GAPControlNumberEntered() const {
  TCompany company;
  // The company data is the record with ID 1.
  company.ID = 1;
  const TLoadResult loaded = company.Load();
  if (loaded.IsFailed()) {
    MessageDlg(WithFailureCause("Die Firmendaten konnten nicht geladen werden."), mtError, mbOK);
    return false;
  }
  // Three outcomes are kept apart: a failed read was reported above with its cause, a stored
  // number returns true, and a missing record or a missing number ends in the hint below.
  if (loaded && company.HasGAPControlNumber()) return true;
  MessageDlg(kGAPControlNumberMissing, mtInformation, mbOK);
  return false;
}

void TfrmGAPData::btnNeuClick() {
  if (!GAPControlNumberEntered()) return;
  // ID 0 asks for a new inspection; EditSelectedGAP passes the ID of an existing one. After
  // mrCancel or mrNone the list is not read again.
  const int result = OpenNewGAPData(this, 0);
  if (result != mrCancel && result != mrNone) LoadGAPList();
}

void TfrmGAPData::EditSelectedGAP() {
  if (!IsGAPSelected()) return;
  // A fresh TGAP, so that no field of the inspection handled before is left in the member if the
  // load fails.
  GAP = TGAP();
  GAP.ID = StrToIntDef(Trim(sgGAP->Cells(0, sgGAP->GetRow())), 0);
  if (!GAP.Load()) {
    MessageDlg(WithFailureCause(kGAPNotLoaded), mtError, mbOK);
    return;
  }
  // Tested on the record just loaded and not on the grid, whose rows may be older than a deletion
  // made elsewhere.
  if (GAP.Deleted == 1) {
    MessageDlg("Gelöschte Datensätze können nicht mehr editiert werden.", mtInformation, mbOK);
    return;
  }
  if (!GAPControlNumberEntered()) return;
  const int result = OpenNewGAPData(this, GAP.ID);
  if (result != mrCancel && result != mrNone) LoadGAPList();
}

void TfrmGAPData::btnNachtragClick() { EditSelectedGAP(); }

void TfrmGAPData::sgGAPDblClick() {
  // A double click on the header must not open a record. The double click brings no position, so
  // the height noted by sgGAPMouseDown decides: 15 or less is header, 16 or more is a row.
  if (LastMouseDownY > 15) EditSelectedGAP();
}

void TfrmGAPData::sgGAPKeyPress(char16_t& key) {
  if (key == 13) {
    // Cleared so that the grid does not handle Enter as well.
    key = 0;
    EditSelectedGAP();
  }
}

// A deleted inspection can still be listed through cbIsDeleted, so the record is loaded and its
// flag checked before the question is asked. Declining the question, like the failures above it,
// leaves the list as it is.
void TfrmGAPData::btnLoeschenClick() {
  const std::string id = Trim(sgGAP->Cells(0, sgGAP->GetRow()));
  if (id.empty()) return;
  GAP = TGAP();
  GAP.ID = StrToIntDef(id, 0);
  if (GAP.ID == 0) return;
  if (!GAP.Load()) {
    MessageDlg(WithFailureCause(kGAPNotLoaded), mtError, mbOK);
    return;
  }
  if (GAP.Deleted != 0) {
    MessageDlg("Dieser Datensatz wurde bereits gelöscht.", mtInformation, mbOK);
    return;
  }
  if (MessageDlg(
          "Möchten Sie diese GAP / GSP vollständig löschen?\n\nHinweis! Wurde dem Fahrzeug eine Plakette "
          "zugeteilt, so wird diese dem Bestand wieder hinzugefügt.",
          mtConfirmation, mbYesNo) != mrYes)
    return;
  // DeleteGAP reports success with 0; other results are shown as a failure, without a reload.
  if (TGAPToolkit().DeleteGAP(GAP.ID) != 0) {
    MessageDlg(WithFailureCause("Der GAP / GSP Datensatz konnte nicht gelöscht werden."), mtError, mbOK);
    return;
  }
  LoadGAPList();
}

// --- the grid ---------------------------------------------------------------------

void TfrmGAPData::sgGAPMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  (void)Button;
  (void)Shift;
  // Noted before the header test, because sgGAPDblClick needs the height of header clicks too. The
  // limit of 15 has to be the same in both methods.
  LastMouseDownY = Y;
  if (Y > 15) return;
  // A click beside the columns gives -1, which SortGAPList accepts.
  SortGAPList(CustomGrid.ColumnAtX(X, sgGAP));
}

// Called for each cell as it is painted, so a column grows to the texts that have come into view.
// A text 120 pixels wide needs 130 with its margin: a column of 100 is widened to 130, one of 140
// stays.
void TfrmGAPData::FitColumnWidth(int column, const std::string& text) {
  const int needed = sgGAP->Canvas()->TextWidth(text) + 10;
  if (sgGAP->ColWidths(column) >= needed) return;
  // Widened after this paint: a column never narrows here.
  QMetaObject::invokeMethod(
      sgGAP,
      [grid = sgGAP, column, needed] {
        // The width is tested again because one paint can queue several calls for a column. If 150
        // and then 130 were queued, the second must not take the column back to 130.
        if (grid->ColWidths(column) >= 0 && grid->ColWidths(column) < needed)
          grid->SetColWidths(column, needed);
      },
      Qt::QueuedConnection);
}

void TfrmGAPData::sgGAPDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State) {
  TCanvas* canvas = sgGAP->Canvas();
  // binary_search needs SelectedRows in ascending order; in an unsorted list a selected row could
  // be missed and painted in its normal colours.
  const bool selected = std::binary_search(sgGAP->SelectedRows.begin(), sgGAP->SelectedRows.end(), ARow);
  // Selected and fixed cells keep the colours already set on the canvas; only ordinary cells get
  // the row colour.
  if (!selected && !State.Contains(gdFixed)) {
    canvas->Brush.Color = TCustomizedGrid::CellColor(sgGAP, ACol, ARow);
    canvas->Font.Color = sgGAP->FontColor();
  }
  // The background goes first, since it would cover the text and the arrow.
  canvas->FillRect(Rect);
  const std::string& text = sgGAP->Cells(ACol, ARow);
  FitColumnWidth(ACol, text);
  canvas->DrawText(text, {Rect.Left + 2, Rect.Top + 1, Rect.Right, Rect.Bottom},
                   DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  // Painting the header cell has just wiped the sort arrow, so it is drawn again here. DT_NOPREFIX
  // above keeps an ampersand in a text visible.
  if (ARow == 0 && ACol == List.SortColumn())
    CustomGrid.DrawSortArrow(List.SortColumn(), List.SortDescending(), sgGAP,
                             qvt::QVStringA(GetAppDir().c_str()));
}
