#pragma once
// The report engine's own windows: the print preview, the print-options
// dialog and the small designer window.
#include "Forms.h"
#include "ReportPage.h"
#include "ReportRenderer.h"

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStatusBar;
class QTreeWidget;

// True when the system knows at least one printer.
bool ReportPrinterAvailable();

// The preview: paging, zoom, print, save as PDF. OnPrinted runs after the
// document went to a printer or into a PDF file.
class TfrmReportPreview : public TVumoForm {
  Q_OBJECT

 public:
  // fileName: the name "Als PDF speichern" proposes (ReportPdfFileName).
  TfrmReportPreview(TReportDocument doc, const std::string& title, QWidget* owner = nullptr,
                    const std::string& fileName = {});

  std::function<void()> OnPrinted;

  const TReportDocument& Document() const { return doc_; }
  // What "Als PDF speichern" proposes.
  const std::string& ProposedFileName() const { return fileName_; }
  int PageIndex() const { return page_; }
  int PageCount() const { return static_cast<int>(doc_.pages.size()); }
  double Zoom() const;
  void ShowPage(int index);

  void btnFirstClick();
  void btnPriorClick();
  void btnNextClick();
  void btnLastClick();
  void cmbZoomChange();
  void btnPrintClick();
  void btnSavePdfClick();
  void btnCloseClick();

  QPushButton* btnFirst;
  QPushButton* btnPrior;
  QPushButton* btnNext;
  QPushButton* btnLast;
  QLabel* lblPage;
  QComboBox* cmbZoom;
  QPushButton* btnPrint;
  QPushButton* btnSavePdf;
  QPushButton* btnClose;
  QScrollArea* sbPage;
  QLabel* imgPage;
  QStatusBar* sbStatus;  // where a saved PDF went

 protected:
  // Escape closes the preview as "Schließen" does.
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  TReportDocument doc_;
  std::string title_;
  std::string fileName_;
  int page_ = 0;
};

// The PDF name proposed for a report, from the parts that say what it holds,
// joined with "_" (each made a safe file name: blanks and the characters a
// file name cannot hold become "_"), e.g. {"Pruefuebersicht", "2019"} gives
// "Pruefuebersicht_2019.pdf"; without any part "Bericht" with today's date.
std::string ReportPdfFileName(const std::vector<std::string>& parts);
// The project's file name with the report's year, else today's date
// (yyyy-mm-dd), e.g. "Pruefuebersicht_2019.pdf".
std::string ReportPdfFileName(const std::string& projectFile, const std::string& year);
// A single report's name from its variables: a record of one vehicle
// (Globals.Kennzeichen with Globals.GAPDate or Globals.Datum) by its plate
// and date ("GAPGSPNachweis_HH-GA_12_2019-03-15.pdf"); else by its period:
// the year of Globals.Jahr, or a range of its months (Variables.FirstMonth,
// Variables.LastMonth) as "2019-03_2019-05", or the one month of Globals.Monat
// as "2019-03"; else today's date.
std::string ReportPdfFileName(const std::string& projectFile, const TReportValues& variables);
// "2019" for the whole year (or months outside 1…12), else "2019-03_2019-05".
std::string ReportPeriodName(const std::string& year, const std::string& firstMonth,
                             const std::string& lastMonth);

enum TReportTarget { rtPreview, rtPrinter, rtPdfFile };

// Where the report goes: the preview or a printer. OK / Abbrechen.
class TfrmReportPrintOptions : public TVumoForm {
  Q_OBJECT

 public:
  TfrmReportPrintOptions(const std::string& title, TReportTarget preset, QWidget* owner = nullptr);

  TReportTarget Target() const;
  std::string PrinterName() const;

  void btnOkClick() { setModalResult(mrOk); }
  void btnCancelClick() { setModalResult(mrCancel); }

  QRadioButton* rbPreview;
  QRadioButton* rbPrinter;
  QComboBox* cmbPrinter;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 protected:
  // Escape cancels as "Abbrechen" does.
  void FormKeyPress(char16_t& key) override;
};

// The designer: a report project is a text file of ours, so the "designer"
// shows what a print run would hand the project (its file, the variables and
// fields as defined) and opens the file in the desktop's editor.
class TfrmReportDesigner : public TVumoForm {
  Q_OBJECT

 public:
  TfrmReportDesigner(const std::string& projectFile, const std::string& title, const TReportValues& variables,
                     const TReportValues& fields, QWidget* owner = nullptr);

  void btnOpenClick();
  void btnCloseClick() { setModalResult(mrCancel); }

  QLineEdit* edtProject;
  QTreeWidget* lvVariables;
  QTreeWidget* lvFields;
  QPushButton* btnOpen;
  QPushButton* btnClose;

 private:
  std::string projectFile_;
};
