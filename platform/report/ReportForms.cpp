/*
 * Builds the preview, print-options and designer windows of the report engine and derives the file
 * names proposed for PDFs. In the preview, paging and zooming both end in ShowPage, which renders
 * the current page anew and sets the state of the buttons. Printing and saving work on the whole
 * document and call OnPrinted only after success. The print-options dialog merely holds a choice
 * for its caller to read, and the designer shows a snapshot of the values it was given. The folder
 * of the last saved PDF is shared by all previews.
 */
#include "ReportForms.h"

#include "ReportPainter.h"
#include "ReportResult.h"

#include "FileSystem.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

// Asks Qt at each call and keeps nothing, so a printer added while the program runs can be found.
bool ReportPrinterAvailable() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

namespace {
// Percentages, in the order of the combo box; createComponents selects its start zoom by index, so
// inserting a value before 100 shifts that default.
const int kZooms[] = {50, 75, 100, 125, 150, 200};
}

namespace {

// Where the last PDF went, for the next one (this run of the program).
QString& LastPdfFolder() {
  // Set on first use and handed out by reference: btnSavePdfClick assigns to it after a successful
  // save.
  static QString folder = QDir::homePath();
  return folder;
}

}  // namespace

// Builds the name byte by byte. A run of bad characters becomes a single "_", and none is put at
// the start of a part: "HH-GA 12" gives "HH-GA_12", "a: b" gives "a_b". A part with nothing left
// is skipped without leaving a doubled "_".
std::string ReportPdfFileName(const std::vector<std::string>& parts) {
  std::string name;
  for (const std::string& part : parts) {
    std::string safe;
    for (const char c : part) {
      // The cast matters where char is signed: bytes of UTF-8 umlauts would otherwise be negative,
      // count as control characters and be replaced.
      const bool bad = static_cast<unsigned char>(c) < 0x20 || c == ' ' || std::strchr("/\\:*?\"<>|", c);
      if (!bad)
        safe += c;
      else if (!safe.empty() && safe.back() != '_')
        safe += '_';
    }
    while (!safe.empty() && (safe.back() == '_' || safe.back() == '.')) safe.pop_back();
    if (!safe.empty()) name += (name.empty() ? "" : "_") + safe;
  }
  if (name.empty()) name = "Bericht_" + QDate::currentDate().toString("yyyy-MM-dd").toStdString();
  return name + ".pdf";
}

std::string ReportPdfFileName(const std::string& projectFile, const std::string& year) {
  // completeBaseName removes only the last suffix: "Liste.2019.xml" keeps "Liste.2019".
  const std::string stem = QFileInfo(QString::fromStdString(projectFile)).completeBaseName().toStdString();
  return ReportPdfFileName({stem.empty() ? "Bericht" : stem,
                            year.empty() ? QDate::currentDate().toString("yyyy-MM-dd").toStdString() : year});
}

namespace {

// "15.03.2019" as "2019-03-15"; any other text as it is.
std::string IsoDate(const std::string& date) {
  // The ISO form makes file names sort by date. A text that is no valid date in this format goes
  // back unchanged and is made safe for a file name later.
  const QDate d = QDate::fromString(QString::fromStdString(date), "dd.MM.yyyy");
  return d.isValid() ? d.toString("yyyy-MM-dd").toStdString() : date;
}

// Treats a missing variable like an empty one, so the callers need only one test.
std::string Value(const TReportValues& values, const char* name) {
  const std::string* v = values.Find(name);
  return v ? *v : std::string();
}

}  // namespace

std::string ReportPeriodName(const std::string& year, const std::string& firstMonth,
                             const std::string& lastMonth) {
  bool okFirst = false, okLast = false;
  const int first = QString::fromStdString(firstMonth).toInt(&okFirst);
  const int last = QString::fromStdString(lastMonth).toInt(&okLast);
  // Because first may not exceed last, checking the lower bound of first and the upper bound of
  // last covers both. The full range 1 to 12 is named by the year alone.
  if (!okFirst || !okLast || first < 1 || last > 12 || first > last || (first == 1 && last == 12))
    return year;
  // Two digits keep the names sortable: year "2019" with months "3" and "5" gives
  // "2019-03_2019-05". The same month twice still gives a range, "2019-03_2019-03".
  auto month = [&](int m) { return year + "-" + QString::number(m).rightJustified(2, '0').toStdString(); };
  return month(first) + "_" + month(last);
}

// Goes from the most specific name to the most general, and the first that has its values wins:
// plate with date, then year with months, then today's date. A plate without a date counts for
// nothing and falls through to the year.
std::string ReportPdfFileName(const std::string& projectFile, const TReportValues& variables) {
  const std::string stem = QFileInfo(QString::fromStdString(projectFile)).completeBaseName().toStdString();
  const std::string plate = Value(variables, "Globals.Kennzeichen");
  std::string date = Value(variables, "Globals.GAPDate");
  // Globals.Datum is only the fallback; with both set, Globals.GAPDate names the file.
  if (date.empty()) date = Value(variables, "Globals.Datum");
  if (!plate.empty() && !date.empty()) return ReportPdfFileName({stem, plate, IsoDate(date)});
  const std::string year = Value(variables, "Globals.Jahr");
  if (year.empty()) return ReportPdfFileName(projectFile, year);
  const std::string first = Value(variables, "Variables.FirstMonth");
  const std::string last = Value(variables, "Variables.LastMonth");
  // A report of one month (the due vehicles) names that month.
  bool isMonth = false;
  const int month = QString::fromStdString(Value(variables, "Globals.Monat")).toInt(&isMonth);
  // Globals.Monat counts only when neither end of a month range is given. With Jahr "2019" and
  // Monat "3" the name ends in "2019-03"; a month of 13 falls through to ReportPeriodName, which
  // returns the bare year.
  if (first.empty() && last.empty() && isMonth && month >= 1 && month <= 12)
    return ReportPdfFileName(
        {stem, year + "-" + QString::number(month).rightJustified(2, '0').toStdString()});
  return ReportPdfFileName({stem, ReportPeriodName(year, first, last)});
}

TfrmReportPreview::TfrmReportPreview(TReportDocument doc, const std::string& title, QWidget* owner,
                                     const std::string& fileName)
    : TVumoForm(owner), doc_(std::move(doc)), title_(title), fileName_(fileName) {
  // The widgets must exist before the handlers are connected, and the handlers come after the zoom
  // is preset: an earlier connection would let setCurrentIndex run ShowPage while some of its
  // widgets are not yet created.
  createComponents();
  ConnectHandler(btnFirst, &QPushButton::clicked, this, &TfrmReportPreview::btnFirstClick);
  ConnectHandler(btnPrior, &QPushButton::clicked, this, &TfrmReportPreview::btnPriorClick);
  ConnectHandler(btnNext, &QPushButton::clicked, this, &TfrmReportPreview::btnNextClick);
  ConnectHandler(btnLast, &QPushButton::clicked, this, &TfrmReportPreview::btnLastClick);
  ConnectHandler(cmbZoom, &QComboBox::currentIndexChanged, this, &TfrmReportPreview::cmbZoomChange);
  ConnectHandler(btnPrint, &QPushButton::clicked, this, &TfrmReportPreview::btnPrintClick);
  ConnectHandler(btnSavePdf, &QPushButton::clicked, this, &TfrmReportPreview::btnSavePdfClick);
  ConnectHandler(btnClose, &QPushButton::clicked, this, &TfrmReportPreview::btnCloseClick);
  setKeyPreview(true);
  // Fills the page label, the image and the button states, which createComponents leaves unset.
  ShowPage(0);
}

void TfrmReportPreview::FormKeyPress(char16_t& key) {
  if (key == 27) btnCloseClick();
}

void TfrmReportPreview::createComponents() {
  setWindowTitle(QString::fromStdString(title_.empty() ? "Vorschau" : title_ + " - Vorschau"));
  resize(900, 700);
  auto* top = new QHBoxLayout;
  btnFirst = new QPushButton("|<", this);
  btnPrior = new QPushButton("<", this);
  lblPage = new QLabel(this);
  lblPage->setMinimumWidth(110);
  lblPage->setAlignment(Qt::AlignCenter);
  btnNext = new QPushButton(">", this);
  btnLast = new QPushButton(">|", this);
  for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast}) b->setFixedWidth(36);
  cmbZoom = new QComboBox(this);
  // The percentage is stored as item data beside the visible text, so Zoom reads a number and need
  // not parse "100 %".
  for (int z : kZooms) cmbZoom->addItem(QString::number(z) + " %", z);
  cmbZoom->setCurrentIndex(2);
  btnPrint = new QPushButton("&Drucken", this);
  btnSavePdf = new QPushButton("Als &PDF speichern", this);
  btnClose = new QPushButton("S&chließen", this);
  top->addWidget(btnFirst);
  top->addWidget(btnPrior);
  top->addWidget(lblPage);
  top->addWidget(btnNext);
  top->addWidget(btnLast);
  top->addSpacing(12);
  top->addWidget(cmbZoom);
  top->addStretch();
  top->addWidget(btnPrint);
  top->addWidget(btnSavePdf);
  top->addWidget(btnClose);
  sbPage = new QScrollArea(this);
  sbPage->setAlignment(Qt::AlignHCenter);
  sbPage->setBackgroundRole(QPalette::Dark);
  // Created without a parent because setWidget hands it to the scroll area, which then owns it.
  imgPage = new QLabel;
  sbPage->setWidget(imgPage);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(sbPage, 1);
  sbStatus = new QStatusBar(this);
  sbStatus->setSizeGripEnabled(false);
  layout->addWidget(sbStatus);
}

// Turns the stored percentage into a factor: 125 gives 1.25.
double TfrmReportPreview::Zoom() const { return cmbZoom->currentData().toInt() / 100.0; }

// Accepts any index and clamps it, so the button handlers can pass page_ - 1 or page_ + 1
// unchecked. With three pages, index 5 shows the third, and Next and Last are disabled.
void TfrmReportPreview::ShowPage(int index) {
  const int count = PageCount();
  // std::clamp needs an upper bound not below the lower one, so an empty document, where it would
  // be -1, is handled apart.
  page_ = count == 0 ? 0 : std::clamp(index, 0, count - 1);
  lblPage->setText(count == 0 ? QString("Keine Seiten")
                              : QString("Seite %1 von %2").arg(page_ + 1).arg(count));
  btnFirst->setEnabled(page_ > 0);
  btnPrior->setEnabled(page_ > 0);
  btnNext->setEnabled(page_ + 1 < count);
  btnLast->setEnabled(page_ + 1 < count);
  btnPrint->setEnabled(count > 0);
  btnSavePdf->setEnabled(count > 0);
  if (count == 0) {
    imgPage->clear();
  } else {
    imgPage->setPixmap(QPixmap::fromImage(RenderReportPageImage(doc_.pages[page_], Zoom())));
  }
  // The scroll area does not resize its widget by default; the label has to take the size of the
  // new pixmap itself, or the scroll range would stay that of the previous page or zoom.
  imgPage->adjustSize();
}

void TfrmReportPreview::btnFirstClick() { ShowPage(0); }
void TfrmReportPreview::btnPriorClick() { ShowPage(page_ - 1); }
void TfrmReportPreview::btnNextClick() { ShowPage(page_ + 1); }
void TfrmReportPreview::btnLastClick() { ShowPage(PageCount() - 1); }
// Renders the same page again, now with the factor of the new selection.
void TfrmReportPreview::cmbZoomChange() { ShowPage(page_); }
void TfrmReportPreview::btnCloseClick() { setModalResult(mrOk); }

void TfrmReportPreview::btnPrintClick() {
  // Tested on the click rather than when the window opens, so the answer fits the printers known
  // at that moment.
  if (!ReportPrinterAvailable()) {
    MessageDlg(ReportResultText(REPORT_NO_PRINTER), mtError, mbOK);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(title_));
  QPrintDialog dialog(&printer, this);
  // The dialog writes its settings into printer, which is then used for the output. Cancelling
  // ends here without a message and without OnPrinted.
  if (ExecModal(dialog) != QDialog::Accepted) return;
  if (!PrintReportDocument(doc_, printer)) {
    MessageDlg(ReportResultText(REPORT_PRINT_ERROR), mtError, mbOK);
    return;
  }
  if (OnPrinted) OnPrinted();
}

void TfrmReportPreview::btnSavePdfClick() {
  QFileDialog dialog(this, "Als PDF speichern", LastPdfFolder(), "PDF-Dateien (*.pdf)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Added by the dialog when the user types a name without a suffix.
  dialog.setDefaultSuffix("pdf");
  if (!fileName_.empty())
    dialog.selectFile(QDir(LastPdfFolder()).filePath(QString::fromStdString(fileName_)));
  if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString chosen = dialog.selectedFiles().first();
  const std::string path = chosen.toStdString();
  // An empty string means the path is accepted; otherwise it holds the message to show. This has
  // to come before WriteReportPdf, so that a refused file is not touched.
  if (const std::string refused = RefusedOutputFile(path); !refused.empty()) {
    MessageDlg(refused, mtError, mbOK);
    return;
  }
  std::string refusal;
  // WriteReportPdf may give its own reason in refusal; the general message stands in when it
  // leaves none.
  if (!WriteReportPdf(doc_, path, title_, &refusal)) {
    MessageDlg(refusal.empty() ? "Die PDF-Datei \"" + path + "\" konnte nicht geschrieben werden." : refusal,
               mtError, mbOK);
    return;
  }
  // Only a successful save moves the folder, so after a failure the next dialog opens where the
  // last good one ended.
  LastPdfFolder() = QFileInfo(chosen).absolutePath();
  sbStatus->showMessage("Gespeichert: " + QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
  if (OnPrinted) OnPrinted();
}

TfrmReportPrintOptions::TfrmReportPrintOptions(const std::string& title, TReportTarget preset, QWidget* owner)
    : TVumoForm(owner) {
  setWindowTitle(QString::fromStdString(title.empty() ? "Druckoptionen" : title + " - Druckoptionen"));
  auto* group = new QGroupBox("Ausgabe", this);
  rbPreview = new QRadioButton("&Vorschau", group);
  rbPrinter = new QRadioButton("&Drucker", group);
  cmbPrinter = new QComboBox(group);
  // Read once, so the list and the search for the default printer work on the same names.
  const QStringList printers = QPrinterInfo::availablePrinterNames();
  cmbPrinter->addItems(printers);
  const int def = printers.indexOf(QPrinterInfo::defaultPrinterName());
  // indexOf gives -1 when the system has no default printer or it is not in the list; the first
  // entry is then preselected. With an empty list nothing is selected and PrinterName returns "".
  cmbPrinter->setCurrentIndex(def >= 0 ? def : 0);
  cmbPrinter->setEnabled(!printers.isEmpty());
  (preset == rtPrinter ? rbPrinter : rbPreview)->setChecked(true);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(rbPreview);
  auto* printerRow = new QHBoxLayout;
  printerRow->addWidget(rbPrinter);
  printerRow->addWidget(cmbPrinter, 1);
  groupLayout->addLayout(printerRow);
  btnOk = new QPushButton("OK", this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Abbrechen", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  ConnectHandler(btnOk, &QPushButton::clicked, this, &TfrmReportPrintOptions::btnOkClick);
  ConnectHandler(btnCancel, &QPushButton::clicked, this, &TfrmReportPrintOptions::btnCancelClick);
  setKeyPreview(true);
  // The caption names the report; the window is wide enough to show it whole
  // beside the title bar's buttons.
  QFont captionFont = font();
  captionFont.setBold(true);
  captionFont.setPointSizeF(captionFont.pointSizeF() * 1.25);
  // Needs the window title set above, since its width is measured in the enlarged bold font.
  setMinimumWidth(QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + 120);
}

void TfrmReportPrintOptions::FormKeyPress(char16_t& key) {
  if (key == 27) btnCancelClick();
}

// Yields only the two targets the dialog offers; a preset of rtPdfFile starts with the preview
// checked and so comes back as rtPreview.
TReportTarget TfrmReportPrintOptions::Target() const {
  return rbPrinter->isChecked() ? rtPrinter : rtPreview;
}

// Returns the selected printer even when the preview is chosen, so callers have to look at Target
// first.
std::string TfrmReportPrintOptions::PrinterName() const { return cmbPrinter->currentText().toStdString(); }

namespace {

// Copies the pairs into a flat list in the order Items gives them. The list belongs to owner and
// the items to the list, so nothing needs deleting by hand.
QTreeWidget* ValueList(QWidget* owner, const TReportValues& values) {
  auto* list = new QTreeWidget(owner);
  list->setHeaderLabels({"Name", "Wert"});
  list->setRootIsDecorated(false);
  for (const auto& [name, value] : values.Items())
    list->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(name), QString::fromStdString(value)}));
  list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  return list;
}

}  // namespace

// Both value lists are filled once here; later changes to variables or fields do not show in an
// open window.
TfrmReportDesigner::TfrmReportDesigner(const std::string& projectFile, const std::string& title,
                                       const TReportValues& variables, const TReportValues& fields,
                                       QWidget* owner)
    : TVumoForm(owner), projectFile_(projectFile) {
  setWindowTitle(QString::fromStdString(title.empty() ? "Designer" : title));
  resize(640, 520);
  edtProject = new QLineEdit(QString::fromStdString(projectFile), this);
  edtProject->setReadOnly(true);
  lvVariables = ValueList(this, variables);
  lvFields = ValueList(this, fields);
  btnOpen = new QPushButton("Im &Editor öffnen", this);
  btnClose = new QPushButton("S&chließen", this);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel("Projektdatei:", this));
  fileRow->addWidget(edtProject, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOpen);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fileRow);
  layout->addWidget(new QLabel("Variablen:", this));
  layout->addWidget(lvVariables, 1);
  layout->addWidget(new QLabel("Felder:", this));
  layout->addWidget(lvFields, 1);
  layout->addLayout(buttons);
  ConnectHandler(btnOpen, &QPushButton::clicked, this, &TfrmReportDesigner::btnOpenClick);
  ConnectHandler(btnClose, &QPushButton::clicked, this, &TfrmReportDesigner::btnCloseClick);
}

void TfrmReportDesigner::btnOpenClick() {
  // Opens the stored path, not the text of the read-only field. The window stays open either way,
  // and only a failure is reported.
  if (!ShellOpen(projectFile_))
    MessageDlg("Die Projektdatei \"" + projectFile_ + "\" konnte nicht geöffnet werden.", mtError, mbOK);
}
