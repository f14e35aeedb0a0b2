#pragma once
// "GAP- / GSP-Erfassen": the list of the GAP/GSP inspections, one page of 250
// at a time, filtered by year and by the deleted switch, searched in chosen
// columns and sorted by a click on a column header. From here inspections
// are entered, corrected and deleted (the seal back to stock).
#include "Controls.h"
#include "Forms.h"
#include "Lists.h"
#include "MultiStringGrid.h"
#include "ReportComponent.h"
#include "Tcustomizedgrid.h"
#include "Tdbtoolkit_old.h"
#include "Tgap.h"
#include "Treportmanager.h"
#include "VirtualTable.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TfrmGAPData : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmGAPData(QWidget* owner = nullptr);
  ~TfrmGAPData() override;

  // Handlers.
  void btnNeuClick();
  void btnNachtragClick();
  void btnLoeschenClick();
  void btnPrintNachweisClick();
  void sbSearchClick();
  void sbSearchResetClick();
  void sbSearchConfigurationClick();
  void edtSearchKeyPress(char16_t& key);
  void SpeedButton1Click();
  void SpeedButton2Click();
  void rbYearAllClick();
  void rbYear1Click();
  void rbYear2Click();
  void rbYear3Click();
  void rbYear4Click();
  void rbYear1_4Click();
  void cbIsDeletedClick();
  void sgGAPDblClick();
  void sgGAPKeyPress(char16_t& key);
  void sgGAPMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void sgGAPDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State);

  // The list engine.
  void LoadGAPList();
  // A header click on column (-1 beside the columns): sorted, then loaded.
  void SortGAPList(int column);
  bool IsGAPSelected() const;
  // Says why not when the company has no GAP/GSP control number (or its
  // data cannot be read): no inspection is entered or printed without it.
  bool GAPControlNumberEntered() const;
  void EditSelectedGAP();
  void FitColumnWidth(int column, const std::string& text);

  // The certificate: print (or design) the project on its full path; the
  // engine's result.
  int PrintNachweis(const std::string& projectFile);
  void LLDefineVariables(TReportComponent& sender, bool designMode, int& percentage, bool& isLastRecord);
  void LLDefineFields(TReportComponent& sender, bool designMode, int& percentage, bool& isLastRecord);
  // LastPrintDate of the selected inspection := today.
  void SetLastPrintDate();

  // Components.
  TMultiStringGrid* sgGAP;
  QWidget* Panel1;
  QGroupBox* gbDarstellungsjahr;
  TRadioButton* rbYearAll;
  TRadioButton* rbYear1;
  TRadioButton* rbYear2;
  TRadioButton* rbYear3;
  TRadioButton* rbYear4;
  TRadioButton* rbYear1_4;
  TCheckBox* cbIsDeleted;
  QGroupBox* gbFunktionen;
  QPushButton* btnNeu;
  QPushButton* btnNachtrag;
  QPushButton* btnLoeschen;
  QPushButton* btnPrintNachweis;
  TCheckBox* chkOpenInDesigner;
  QLabel* lblSearch;
  TEdit* edtSearch;
  QToolButton* sbSearch;
  QToolButton* sbSearchReset;
  QToolButton* sbSearchConfiguration;
  QWidget* Panel2;
  QLabel* lblSite;
  QToolButton* SpeedButton1;  // previous page
  QToolButton* SpeedButton2;  // next page
  QPushButton* btnSchliessen;
  TReportComponent LL;
  std::unique_ptr<TVirtualTable> VTGAPDaten;

  // State.
  TGAP GAP;
  TCustomizedGrid CustomGrid;
  TDBToolkit Toolkit;
  TReportVariables ReportVariables;
  // Its columns give the grid's; sorted and searched by the columns'
  // fields, ties by date and ID.
  TGAPList List;
  int32_t SearchFields = 0;
  int32_t CurrentYear = 0;
  int LastColumnWidth = 0;
  int32_t LastMouseDownY = 0;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  void FilterChanged();
  // The list's filter of the radios and the check box.
  TGAPListFilter Filter() const;
};

extern TfrmGAPData* frmGAPData;

// The main window's "GAP / GSP" command: the list, modally, with owner as
// owner; nothing while it is open already.
void OpenGAPDataWindow(QWidget* owner);
