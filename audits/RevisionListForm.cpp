/*
 * Builds a fixed window around a grid of audits and keeps the grid in step with the stored list.
 * LoadRevisions reads the audits, arranges their values by caption and hands header and rows to
 * customizedGrid; it runs on show and again after a checklist closes. Enter, a double click and
 * btnAendern all end in EditSelectedRevision, which takes the audit's ID from column 0 of the
 * current row, so the ID has to stay in that column. btnNeu passes 0 to OpenChecklist instead.
 */
#include "RevisionListForm.h"

#include "Controls.h"
#include "Lists.h"
#include "RevisionChecklistForm.h"
#include "Strings.h"

#include <map>

// layout is kept by reference and must outlive the form: LoadRevisions still reads the kind and
// the questions from it.
TRevisionListForm::TRevisionListForm(QWidget* owner, const TRevisionListLayout& layout)
    : TVumoForm(owner), layout_(layout) {
  // Has to come first, since the connections below use the widgets it creates.
  createComponents();
  using F = TRevisionListForm;
  ConnectHandler(btnNeu, &QPushButton::clicked, this, &F::btnNeuClick);
  ConnectHandler(btnAendern, &QPushButton::clicked, this, &F::btnAendernClick);
  ConnectHandler(btnSchliessen, &QPushButton::clicked, this, [](F* form) { form->setModalResult(mrCancel); });
  sgRevision->OnDblClick = [this] { RunGuarded([this] { sgRevisionDblClick(); }); };
  sgRevision->OnKeyPress = [this](char16_t& key) { RunGuarded([&] { sgRevisionKeyPress(key); }); };
  sgRevision->OnDrawCell = [this](int col, int row, const TRect& rect, TGridDrawState state) {
    sgRevisionDrawCell(col, row, rect, state);
  };
}

void TRevisionListForm::createComponents() {
  setObjectName(layout_.Name);
  setWindowTitle(layout_.Caption);
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(layout_.Width, layout_.Height);
  setKeyPreview(true);

  constexpr int panelHeight = 31;
  sgRevision = new TMultiStringGrid(this);
  sgRevision->setObjectName("sgRevision");
  sgRevision->setGeometry(0, 0, layout_.Width, layout_.Height - panelHeight);
  sgRevision->SetColCount(int(3 + layout_.Checklist.Questions.size()));
  sgRevision->SetRowCount(2);
  sgRevision->SetFixedRows(1);
  sgRevision->SetFixedCols(1);
  sgRevision->SetDefaultColWidth(5);
  sgRevision->SetDefaultRowHeight(20);
  sgRevision->SetOptions(
      TBGridOptions{bgoRowSelectByClick, bgoVertLine, bgoHorzLine, bgoHighlightActiveRows});
  sgRevision->SetAlternatingRowColor(clWhite);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(0, layout_.Height - panelHeight, layout_.Width, panelHeight);
  const auto button = [this](const char* name, const char* caption, int left) {
    return NewButton(Panel1, name, caption, left, layout_.ButtonTop, 75, layout_.ButtonHeight);
  };
  btnNeu = button("btnNeu", "&Neu", layout_.NeuLeft);
  btnAendern = button("btnAendern", "&Ändern", layout_.AendernLeft);
  btnSchliessen = button("btnSchliessen", "S&chließen", layout_.SchliessenLeft);
  setTabOrder(sgRevision, btnAendern);
  setTabOrder(btnAendern, btnNeu);
  setTabOrder(btnNeu, btnSchliessen);
}

void TRevisionListForm::FormShow() { LoadRevisions(); }

void TRevisionListForm::LoadRevisions() {
  const auto& questions = layout_.Checklist.Questions;
  std::vector<TAuditRow> audits;
  // Neither a failed read nor an empty list fills the grid.
  if (!LoadAuditList(TDBToolkit(), layout_.Kind, audits) || audits.empty()) {
    sgRevision->setVisible(false);
    return;
  }
  sgRevision->setVisible(true);
  // The ID, the two dates and each question's answer, in the byte order of
  // the captions.
  std::map<std::string, size_t> captions;  // caption -> the row's cell
  // The map's order becomes the column order. The empty caption sorts before the others and puts
  // the ID into column 0; the leading space puts both dates ahead of captions that begin with a
  // digit.
  captions[""] = 0;
  captions[" Letzte Änderung"] = 1;
  captions[" Revisions Datum"] = 2;
  // Numbers sort as text, so "10 erfüllt" stands before "2 erfüllt". They must differ from each
  // other, as equal captions would share one column.
  for (size_t k = 0; k < questions.size(); ++k)
    captions[std::string(questions[k].Number) + " erfüllt"] = 3 + k;
  std::vector<std::string> header;
  for (const auto& caption : captions) header.push_back(caption.first);
  std::vector<TGridRow> rows;
  for (const TAuditRow& audit : audits) {
    std::vector<std::string> cells = {std::to_string(audit.id), audit.lastChanged, audit.date};
    cells.insert(cells.end(), audit.answers.begin(), audit.answers.end());
    TGridRow& row = rows.emplace_back();
    // Walking the same map as the header keeps cells under their captions; question k reads cell 3
    // + k. Missing answers become empty cells.
    for (const auto& caption : captions)
      row.cells.push_back(caption.second < cells.size() ? cells[caption.second] : "");
  }
  customizedGrid.FillGrid(header, rows, sgRevision);
}

bool TRevisionListForm::IsRevisionSelected() const {
  // An empty cell, a text that is no number and 0 all count as no selection; 0 must not get
  // through, because OpenChecklist takes it for a new audit.
  const std::string id = sgRevision->Cells(0, sgRevision->GetRow());
  return !id.empty() && StrToIntDef(id, 0) != 0;
}

void TRevisionListForm::EditSelectedRevision() {
  if (!IsRevisionSelected()) return;
  OpenChecklist(StrToIntDef(sgRevision->Cells(0, sgRevision->GetRow()), 0));
  LoadRevisions();
}

void TRevisionListForm::btnNeuClick() {
  OpenChecklist(0);
  LoadRevisions();
}

void TRevisionListForm::btnAendernClick() { EditSelectedRevision(); }
void TRevisionListForm::sgRevisionDblClick() { EditSelectedRevision(); }

void TRevisionListForm::sgRevisionKeyPress(char16_t& key) {
  if (key == 13) {
    key = 0;
    EditSelectedRevision();
  }
}

void TRevisionListForm::FitColumnWidth(int column, const std::string& text) {
  // Ten pixels are added as margin: a text 60 wide asks for 70, which widens a column of 5 and
  // leaves one of 80 alone.
  const int wanted = sgRevision->Canvas()->TextWidth(text) + 10;
  if (wanted > sgRevision->ColWidths(column)) sgRevision->SetColWidths(column, wanted);
}

void TRevisionListForm::sgRevisionDrawCell(int ACol, int ARow, const TRect&, TGridDrawState) {
  FitColumnWidth(ACol, sgRevision->Cells(ACol, ARow));
}

void TRevisionListForm::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    btnSchliessen->click();
  }
}
