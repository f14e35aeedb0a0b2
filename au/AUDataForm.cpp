/*
 * Runs the window that lists the AU records and starts work on them. The constructor builds and
 * wires the controls; FormShow then resets the filters and triggers the first load through
 * SortList. The filter, paging and search handlers change the state kept in List, FirstYear and
 * LastYear and then call LoadList, which reads one page and refills the grid. Commands on a record
 * take its ID from column 0 of the grid and load the record afresh before acting on it. The
 * dialogs of other windows are reached through the openers, which have to be installed before the
 * form is built.
 */
#include "AUDataForm.h"

#include "AppPaths.h"
#include "DateTime.h"
#include "FailureCause.h"
#include "SearchConfigForm.h"
#include "Strings.h"
#include "Tautoolkit.h"
#include "Treportdatasets.h"
#include "Vumoinit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TfrmAuData* frmAuData = nullptr;

namespace {

TfrmSearchConfig* frmSearchConfig = nullptr;

// The row may be gone or the database held by another program.
constexpr const char* kAUNotLoaded = "Die AU konnte nicht geladen werden.";

}  // namespace

// The table is created on the first call and stays the same object afterwards, so what the program
// entry installs is what the form finds later.
TAUDataFormOpeners& AUDataFormOpeners() {
  static TAUDataFormOpeners openers;
  return openers;
}

void OpenAUDataWindow(QWidget* owner) {
  ShowModalForm(frmAuData, [owner] { return new TfrmAuData(owner); });
}

TfrmAuData::TfrmAuData(QWidget* owner) : TVumoForm(owner), VTAUDaten(CreateReportDataSet("VTAUDaten")) {
  // Must come first: the component pointers have no value until it has run, and the lines below
  // dereference them.
  createComponents();
  ConnectHandler(rbYearAll, &TRadioButton::OnClick, this, &TfrmAuData::rbYearAllClick);
  ConnectHandler(rbYear1, &TRadioButton::OnClick, this, &TfrmAuData::rbYear1Click);
  ConnectHandler(rbYear2, &TRadioButton::OnClick, this, &TfrmAuData::rbYear2Click);
  ConnectHandler(rbYear3, &TRadioButton::OnClick, this, &TfrmAuData::rbYear3Click);
  ConnectHandler(rbYear4, &TRadioButton::OnClick, this, &TfrmAuData::rbYear4Click);
  ConnectHandler(rbYear1_4, &TRadioButton::OnClick, this, &TfrmAuData::rbYear1_4Click);
  ConnectHandler(cbIsDeleted, &TCheckBox::OnClick, this, &TfrmAuData::cbIsDeletedClick);
  ConnectHandler(cbIsIncomplete, &TCheckBox::OnClick, this, &TfrmAuData::cbIsIncompleteClick);
  ConnectHandler(cbIsOld, &TCheckBox::OnClick, this, &TfrmAuData::cbIsOldClick);
  ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TfrmAuData::SpeedButton1Click);
  ConnectHandler(SpeedButton2, &QToolButton::clicked, this, &TfrmAuData::SpeedButton2Click);
  ConnectHandler(sbSearch, &QToolButton::clicked, this, &TfrmAuData::sbSearchClick);
  ConnectHandler(sbSearchReset, &QToolButton::clicked, this, &TfrmAuData::sbSearchResetClick);
  ConnectHandler(sbSearchConfiguration, &QToolButton::clicked, this, &TfrmAuData::sbSearchConfigurationClick);
  ConnectHandler(btnNeu, &QPushButton::clicked, this, &TfrmAuData::btnNeuClick);
  ConnectHandler(btnNachtrag, &QPushButton::clicked, this, &TfrmAuData::btnNachtragClick);
  ConnectHandler(btnLoeschen, &QPushButton::clicked, this, &TfrmAuData::btnLoeschenClick);
  ConnectHandler(btnPrintAUK, &QPushButton::clicked, this, &TfrmAuData::btnPrintAUKClick);
  ConnectHandler(btnSchliessen, &QPushButton::clicked, this,
                 [](TfrmAuData* form) { form->setModalResult(mrCancel); });
  // Enter does not reach an edit's key handler; the edit reports it.
  ConnectHandler(edtSearch, &QLineEdit::returnPressed, this, [](TfrmAuData* form) {
    // The handler takes the key by reference and sets it to 0 once used, so it needs a variable of
    // its own. 13 is Enter.
    char16_t key = 13;
    form->edtSearchKeyPress(key);
  });
  // The grid reports through plain callbacks instead of signals, so these are assigned directly
  // and wrapped in RunGuarded rather than going through ConnectHandler.
  sgAU->OnClick = [this] { RunGuarded([this] { sgAUClick(); }); };
  sgAU->OnDblClick = [this] { RunGuarded([this] { sgAUDblClick(); }); };
  sgAU->OnKeyPress = [this](char16_t& key) { RunGuarded([&] { sgAUKeyPress(key); }); };
  sgAU->OnMouseDown = [this](TMouseButton button, TShiftState shift, int x, int y) {
    RunGuarded([&] { sgAUMouseDown(button, shift, x, y); });
  };
  sgAU->OnDrawCell = [this](int col, int row, const TRect& rect, TGridDrawState state) {
    sgAUDrawCell(col, row, rect, state);
  };
  // The report component calls back for its variables and fields while a proof is designed or
  // printed; by then ReportCompany, ReportVariables and VTAUDaten must be filled.
  LL.OnDefineVariables = [this](TReportComponent& sender, bool design, int& percentage, bool& last) {
    LLDefineVariables(sender, design, percentage, last);
  };
  LL.OnDefineFields = [this](TReportComponent& sender, bool design, int& percentage, bool& last) {
    LLDefineFields(sender, design, percentage, last);
  };

  // Without the entry dialog there is nothing to enter or supplement with.
  const bool canEdit = static_cast<bool>(AUDataFormOpeners().OpenAUEntry);
  // Decided once, at construction. The grid's double click and Enter do not pass through these
  // buttons, so EditSelectedAU tests the opener again.
  btnNeu->setEnabled(canEdit);
  btnNachtrag->setEnabled(canEdit);
}

TfrmAuData::~TfrmAuData() = default;

// Creates the controls in their starting state; texts and visibility that depend on the date or
// the data are set in FormShow.
void TfrmAuData::createComponents() {
  setObjectName("frmAuData");
  setWindowTitle("AU-Erfassen");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setMinimumWidth(920);
  resize(1000, 640);
  setKeyPreview(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(106);
  layout->addWidget(Panel1);

  gbDarstellungsjahr = new QGroupBox("Darstellungsjahr", Panel1);
  gbDarstellungsjahr->setObjectName("gbDarstellungsjahr");
  gbDarstellungsjahr->setGeometry(6, 4, 400, 98);
  rbYearAll = NewRadioButton(gbDarstellungsjahr, "rbYearAll", "Alles", 10, 20, 55);
  rbYear1 = NewRadioButton(gbDarstellungsjahr, "rbYear1", "", 68, 20, 54);
  rbYear2 = NewRadioButton(gbDarstellungsjahr, "rbYear2", "", 126, 20, 54);
  rbYear3 = NewRadioButton(gbDarstellungsjahr, "rbYear3", "", 184, 20, 54);
  rbYear4 = NewRadioButton(gbDarstellungsjahr, "rbYear4", "", 242, 20, 54);
  rbYear1_4 = NewRadioButton(gbDarstellungsjahr, "rbYear1_4", "", 300, 20, 90);
  // Matches the year range 0 to 0 that FormShow sets, which stands for every year.
  rbYearAll->setChecked(true);
  cbIsDeleted =
      NewCheckBox(gbDarstellungsjahr, "cbIsDeleted", "gelöschte Datensätze einblenden", 10, 41, 380);
  cbIsIncomplete = NewCheckBox(gbDarstellungsjahr, "cbIsIncomplete", "nur unvollständige Datensätze anzeigen",
                               10, 58, 380);
  cbIsOld = NewCheckBox(gbDarstellungsjahr, "cbIsOld", "VUMO 4 Datensätze einblenden", 10, 75, 380);
  // Hidden until FormShow finds HasIncompleteAUs set.
  cbIsOld->setVisible(false);

  gbFunktionen = new QGroupBox("Funktionen", Panel1);
  gbFunktionen->setObjectName("gbFunktionen");
  gbFunktionen->setGeometry(412, 4, 500, 98);
  btnNeu = NewButton(gbFunktionen, "btnNeu", "&Neu", 10, 20);
  btnNachtrag = NewButton(gbFunktionen, "btnNachtrag", "N&achtrag", 90, 20);
  btnLoeschen = NewButton(gbFunktionen, "btnLoeschen", "&Löschen", 170, 20);
  btnPrintAUK = NewButton(gbFunktionen, "btnPrintAUK", "AUK Drucken", 250, 20, 90);
  // Off until sgAUClick finds a row whose AU has a proof to print.
  btnPrintAUK->setEnabled(false);
  btnSchliessen = NewButton(gbFunktionen, "btnSchliessen", "S&chließen", 415, 20);
  lblSearch = NewLabel(gbFunktionen, "lblSearch", "Suchen:", 10, 64, 45);
  edtSearch = NewEdit(gbFunktionen, "edtSearch", 60, 60, 160);
  // A complete VIN has 17 characters and is the longest of the search terms named in the tooltip.
  edtSearch->setMaxLength(17);
  edtSearch->setToolTip("Suchen nach Kennzeichen, VIN und Datum der AU");
  sbSearch =
      NewSpeedButton(gbFunktionen, "sbSearch", SearchGlyph(TSearchGlyph::Search), "Suche starten", 224, 59);
  sbSearchReset = NewSpeedButton(gbFunktionen, "sbSearchReset", SearchGlyph(TSearchGlyph::Reset),
                                 "Suche zurücksetzen", 249, 59);
  sbSearchConfiguration = NewSpeedButton(gbFunktionen, "sbSearchConfiguration",
                                         SearchGlyph(TSearchGlyph::Columns), "Such-Einstellungen", 274, 59);

  chkOpenInDesigner = new TCheckBox("Designer", this);
  chkOpenInDesigner->setObjectName("chkOpenInDesigner");
  // Stays hidden here, but PrintReport still reads its state to choose between designing and
  // printing.
  chkOpenInDesigner->setVisible(false);

  sgAU = new TMultiStringGrid(this);
  sgAU->setObjectName("sgAU");
  // The number of columns comes from List, the same source as captions and cells, so a column
  // added there needs no change here.
  sgAU->SetColCount(int(List.Columns().size()));
  // The header and one blank row. An empty row can therefore be the current one, which is why the
  // commands ask RowHoldsRecord first.
  sgAU->SetRowCount(2);
  sgAU->SetFixedCols(0);
  sgAU->SetFixedRows(1);
  sgAU->SetDefaultRowHeight(18);
  sgAU->SetOptions(
      TBGridOptions{bgoRangeSelect, bgoRowSelectByClick, bgoVertLine, bgoHorzLine, bgoHighlightActiveRows});
  sgAU->SetAlternatingRowColor(clWhite);
  layout->addWidget(sgAU, 1);

  auto* Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  Panel3->setFixedHeight(30);
  layout->addWidget(Panel3);
  SpeedButton1 =
      NewSpeedButton(Panel3, "SpeedButton1", style()->standardIcon(QStyle::SP_ArrowLeft), nullptr, 6, 4);
  lblSite = NewLabel(Panel3, "lblSite", "Seite: ", 34, 8, 140);
  lblSite->setAlignment(Qt::AlignCenter);
  SpeedButton2 =
      NewSpeedButton(Panel3, "SpeedButton2", style()->standardIcon(QStyle::SP_ArrowRight), nullptr, 178, 4);

  setTabOrder(rbYearAll, cbIsDeleted);
  setTabOrder(cbIsDeleted, cbIsIncomplete);
  setTabOrder(cbIsIncomplete, cbIsOld);
  setTabOrder(cbIsOld, btnNeu);
  setTabOrder(btnNeu, btnNachtrag);
  setTabOrder(btnNachtrag, btnLoeschen);
  setTabOrder(btnLoeschen, btnPrintAUK);
  setTabOrder(btnPrintAUK, btnSchliessen);
  setTabOrder(btnSchliessen, edtSearch);
  setTabOrder(edtSearch, sgAU);
}

// Resets page, years and search before anything is read, then prepares columns, search fields and
// year labels. SortList comes last because it performs the first load and uses all of these.
void TfrmAuData::FormShow() {
  List.FirstPage();
  FirstYear = LastYear = 0;
  List.Search({}, 0);

  SetGridColumns(sgAU, List.Columns());

  // The grid's object name is passed as the key, so the name given to sgAU in createComponents
  // matters here too.
  SearchFields = LoadSearchFields(sgAU->objectName().toStdString(), 48);

  CurrentYear = YearOf(Date());
  TRadioButton* years[] = {rbYear1, rbYear2, rbYear3, rbYear4};
  // The four radios run from two years back to one year ahead. In 2024 they read 2022, 2023, 2024
  // and 2025, and the range radio reads 2022-2025. The click handlers parse these labels again, so
  // they must remain plain numbers.
  for (int i = 0; i < 4; ++i) years[i]->setText(QString::number(CurrentYear - 2 + i));
  rbYear1_4->setText(QString("%1-%2").arg(CurrentYear - 2).arg(CurrentYear + 1));

  cbIsOld->setVisible(HasIncompleteAUs);

  // Sorts by column 1 and loads the list, so no separate LoadList call is needed.
  SortList(1);
}

void TfrmAuData::FormKeyPress(char16_t& key) {
  // 27 is Escape. It goes through the close button, so both ways of leaving give mrCancel, and the
  // key is set to 0 as used.
  if (key == 27) {
    key = 0;
    btnSchliessen->click();
  }
}

// --- filters and paging -----------------------------------------------------------

void TfrmAuData::YearRadioClick(int32_t firstYear, int32_t lastYear) {
  // The current page belongs to the old filter; the new year range may have fewer pages, so
  // reading starts again at the first.
  List.FirstPage();
  FirstYear = firstYear;
  LastYear = lastYear;
  LoadList();
}

// The years are the radios' own numbers.
void TfrmAuData::rbYearAllClick() { YearRadioClick(0, 0); }
// FormShow writes the label that is read here. Text that is not a number would give 0, which means
// every year, without any error.
void TfrmAuData::rbYear1Click() { YearRadioClick(rbYear1->text().toInt(), rbYear1->text().toInt()); }
void TfrmAuData::rbYear2Click() { YearRadioClick(rbYear2->text().toInt(), rbYear2->text().toInt()); }
void TfrmAuData::rbYear3Click() { YearRadioClick(rbYear3->text().toInt(), rbYear3->text().toInt()); }
void TfrmAuData::rbYear4Click() { YearRadioClick(rbYear4->text().toInt(), rbYear4->text().toInt()); }
// Takes its limits from the first and fourth radio, not from its own label: a text such as
// 2022-2025 is no number for toInt and would give 0.
void TfrmAuData::rbYear1_4Click() { YearRadioClick(rbYear1->text().toInt(), rbYear4->text().toInt()); }

// The box's state is not stored here. LoadList collects all three check boxes through Filter,
// which is why the other two handlers can share this one.
void TfrmAuData::cbIsDeletedClick() {
  List.FirstPage();
  LoadList();
}
void TfrmAuData::cbIsIncompleteClick() { cbIsDeletedClick(); }
void TfrmAuData::cbIsOldClick() { cbIsDeletedClick(); }

// No limit is tested here, because SetPagingControls hides this button on the first page and the
// next button on the last.
void TfrmAuData::SpeedButton1Click() {
  List.PreviousPage();
  LoadList();
}

void TfrmAuData::SpeedButton2Click() {
  List.NextPage();
  LoadList();
}

// Page counts from 1 while LastPageIndex counts from 0, hence the + 1. With a last index of 2 the
// label ends in "von 3", and the next button shows on pages 1 and 2 but not on page 3.
void TfrmAuData::SetPagingControls() {
  SpeedButton1->setVisible(List.Page() != 1);
  SpeedButton2->setVisible(List.Page() != List.LastPageIndex() + 1);
  lblSite->setText(QString("Seite: %1 von %2").arg(List.Page()).arg(List.LastPageIndex() + 1));
}

void TfrmAuData::edtSearchKeyPress(char16_t& key) {
  // Enter starts the search, and setting the key to 0 marks it as handled.
  if (key == 13) {
    key = 0;
    sbSearchClick();
  }
}

void TfrmAuData::sbSearchResetClick() {
  // The list keeps its own copy of the search, so emptying the edit alone would leave the old
  // search in force at the next load.
  List.Search({}, 0);
  edtSearch->clear();
  List.FirstPage();
  LoadList();
}

void TfrmAuData::sbSearchConfigurationClick() {
  // The dialog receives the address of SearchFields and so works on this form's own value. Nothing
  // is reloaded here; LoadList passes the value on with the next load.
  ShowModalForm(frmSearchConfig, [this] { return new TfrmSearchConfig(&SearchFields, sgAU, this); });
}

// --- records ----------------------------------------------------------------------

bool TfrmAuData::RowHoldsRecord(int row) const {
  const std::string& id = sgAU->Cells(0, row);
  // Text that is not a number falls back to 0 and so counts as no record, just like the blank row
  // of an empty list.
  return !id.empty() && StrToIntDef(Trim(id), 0) != 0;
}

void TfrmAuData::btnNeuClick() {
  const auto& open = AUDataFormOpeners().OpenAUEntry;
  if (!open) return;
  // Any result but mrCancel counts as a change and reloads the list with the current page, filter
  // and sort.
  if (open(this, 0) != mrCancel) LoadList();
}

// Shared by the supplement button, the double click and Enter. The record is read from the
// database first, so the checks below rest on its present state and not on the row, which may be
// out of date.
void TfrmAuData::EditSelectedAU() {
  const auto& open = AUDataFormOpeners().OpenAUEntry;
  const int row = sgAU->GetRow();
  if (!open || !RowHoldsRecord(row)) return;
  // The member is reused for each record; starting from a fresh TAU keeps values of the previous
  // one from remaining.
  SelectedAU = TAU();
  SelectedAU.ID = StrToIntDef(Trim(sgAU->Cells(0, row)), 0);
  if (!SelectedAU.Load()) {
    MessageDlg(WithFailureCause(kAUNotLoaded), mtError, mbOK);
    return;
  }
  // Deleted records can be in the grid when their check box is set, so the refusal has to happen
  // here.
  if (SelectedAU.Deleted == 1) {
    MessageDlg("Gelöschte Datensätze können nicht mehr editiert werden.", mtInformation, mbOK);
    return;
  }
  if (open(this, SelectedAU.ID) != mrCancel) LoadList();
}

void TfrmAuData::btnNachtragClick() { EditSelectedAU(); }

void TfrmAuData::sgAUDblClick() {
  // HeaderClickY is the height of the last mouse press, stored by sgAUMouseDown. Presses at 0 to
  // 15 sort the list, so a double click there must not open a record; from 16 on it does. Both
  // limits have to change together.
  if (HeaderClickY > 15) EditSelectedAU();
}

void TfrmAuData::sgAUKeyPress(char16_t& key) {
  if (key == 13) {
    key = 0;
    EditSelectedAU();
  }
}

// Deletes the selected rows one at a time, after a single confirmation for all of them.
void TfrmAuData::btnLoeschenClick() {
  if (MessageDlg(
          "Möchten Sie die ausgewählten AUs vollständig löschen?\n\nHinweis! Wurden den Fahrzeugen "
          "Prüfplaketten zugeteilt bzw. Klebenachweissiegel verklebt, so werden diese dem Bestand wieder "
          "hinzugefügt.",
          mtConfirmation, mbYesNo) != mrYes)
    return;
  // A copy, so the loop keeps its rows even if the grid's selection changes while a message box is
  // open.
  const TSelectedRows rows = sgAU->SelectedRows;
  for (int row : rows) {
    if (!RowHoldsRecord(row)) continue;
    SelectedAU = TAU();
    SelectedAU.ID = StrToIntDef(Trim(sgAU->Cells(0, row)), 0);
    if (!SelectedAU.Load()) {
      MessageDlg(WithFailureCause(kAUNotLoaded), mtError, mbOK);
      // Ends the batch but still reaches the reload below, so the grid reflects the deletions
      // already made.
      break;
    }
    if (SelectedAU.Deleted == 1) {
      MessageDlg("Dieser Datensatz wurde bereits gelöscht.", mtInformation, mbOK);
      return;
    }
    // A result other than 0 is a failure. It is reported for this record, and the loop goes on
    // with the next.
    if (TAUToolkit().DeleteAU(SelectedAU.ID) != 0)
      MessageDlg(WithFailureCause("AU Datensatz konnte nicht gelöscht werden."), mtError, mbOK);
  }
  // Row numbers point to other records after the reload, so the old selection is reduced to the
  // first data row beforehand.
  sgAU->SetSelection({1, 1, 1, 1});
  LoadList();
}

// Decides whether the proof can be printed for the current row. LoadList calls it as well, since a
// reload can put another record under the same row number.
void TfrmAuData::sgAUClick() {
  const int row = sgAU->GetRow();
  bool enable = false;
  // Column 3 holds the vehicle group ID. A group below 100 leaves the button off without reading
  // the database: 99 is off at once, while 100 is on if its guideline is 4 and off if it is 3.
  if (StrToIntDef(Trim(sgAU->Cells(3, row)), 0) >= 100) {
    int32_t guideline = 0;
    // A guideline that cannot be read leaves the button off.
    enable =
        TAUToolkit().LoadGuideline(StrToIntDef(Trim(sgAU->Cells(0, row)), 0), guideline) && guideline == 4;
  }
  btnPrintAUK->setEnabled(enable);
}

// --- the grid ---------------------------------------------------------------------

void TfrmAuData::sgAUMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  (void)Button;
  (void)Shift;
  // Stored before the return below, because sgAUDblClick needs the height of presses on data rows
  // too.
  HeaderClickY = Y;
  if (Y >= 16) return;
  // A press beside the columns gives -1, which SortList accepts.
  SortList(customizedGrid.ColumnAtX(X, sgAU));
}

// Repaints each visible cell over the grid's default drawing: background, text and, in the sorted
// column's header, the arrow.
void TfrmAuData::sgAUDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State) {
  if (ACol == 3) return;  // the hidden vehicle group ID
  TCanvas* canvas = sgAU->Canvas();
  // binary_search needs SelectedRows in ascending order; unsorted rows could be missed and painted
  // as unselected.
  const bool selected = std::binary_search(sgAU->SelectedRows.begin(), sgAU->SelectedRows.end(), ARow);
  if (!selected && !State.Contains(gdFixed)) {
    canvas->Brush.Color = TCustomizedGrid::CellColor(sgAU, ACol, ARow);
    canvas->Font.Color = sgAU->FontColor();
  }
  // The default drawing's text goes; selected rows and the header keep the
  // grid's colours.
  canvas->FillRect(Rect);
  const std::string& text = sgAU->Cells(ACol, ARow);
  // The text starts 2 pixels from the left edge, so the 10 extra pixels leave 8 on the right. A
  // text 120 wide asks for a column of 130.
  const int needed = canvas->TextWidth(text) + 10;
  if (sgAU->ColWidths(ACol) < needed) {
    // Widened after this paint: a column never narrows here.
    QMetaObject::invokeMethod(
        sgAU,
        [grid = sgAU, ACol, needed] {
          // Tested again because several cells may have queued a request before this one runs, and
          // a smaller one must not undo a larger. A negative width is left as it is. With the grid
          // as context, Qt drops the call if the grid is destroyed first.
          if (grid->ColWidths(ACol) >= 0 && grid->ColWidths(ACol) < needed) grid->SetColWidths(ACol, needed);
        },
        Qt::QueuedConnection);
  }
  // DT_NOPREFIX draws an ampersand in the data as it is instead of underlining the next character.
  canvas->DrawText(text, {Rect.Left + 2, Rect.Top + 1, Rect.Right, Rect.Bottom},
                   DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  // FillRect has just erased the header cell, so the arrow must be drawn again on each paint.
  if (ARow == 0 && ACol == List.SortColumn())
    customizedGrid.DrawSortArrow(List.SortColumn(), List.SortDescending(), sgAU,
                                 qvt::QVStringA(GetAppDir().c_str()));
}
