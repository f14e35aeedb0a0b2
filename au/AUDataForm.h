#pragma once
// "AU-Erfassen": the list of the AU records, one page of 250 at a time,
// filtered by year, by deleted, incomplete and version-4 status and by a
// search text over chosen columns, sorted by a click on a column header and
// coloured by each record's status. From here AUs are entered, supplemented,
// deleted (several at once) and, for a motorcycle of guideline 4, their proof
// is printed.
#include "Controls.h"
#include "Forms.h"
#include "Lists.h"
#include "MultiStringGrid.h"
#include "ReportComponent.h"
#include "Tau.h"
#include "Tcompany.h"
#include "Tcustomizedgrid.h"
#include "Tdbtoolkit_old.h"
#include "Treportmanager.h"
#include "VirtualTable.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What the list opens of other windows; the program entry installs them.
// Without OpenAUEntry the list's new and edit commands are disabled; without
// ChooseDevice the proof names no device.
struct TAUDataFormOpeners {
  // The AU entry dialog with owner as its owner on the AU auId (0: a new
  // AU); its modal result.
  std::function<int(QWidget* owner, int32_t auId)> OpenAUEntry;
  // The test device picker with owner as its owner; the chosen device's
  // text as the picker gives it, "" for none.
  std::function<std::string(QWidget* owner)> ChooseDevice;
};
TAUDataFormOpeners& AUDataFormOpeners();

class TfrmAuData : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmAuData(QWidget* owner = nullptr);
  ~TfrmAuData() override;

  // Handlers.
  void rbYearAllClick();
  void rbYear1Click();
  void rbYear2Click();
  void rbYear3Click();
  void rbYear4Click();
  void rbYear1_4Click();
  void cbIsDeletedClick();
  void cbIsIncompleteClick();
  void cbIsOldClick();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void sbSearchClick();
  void edtSearchKeyPress(char16_t& key);
  void sbSearchResetClick();
  void sbSearchConfigurationClick();
  void btnNeuClick();
  void btnNachtragClick();
  void btnLoeschenClick();
  void btnPrintAUKClick();
  void sgAUClick();
  void sgAUDblClick();
  void sgAUKeyPress(char16_t& key);
  void sgAUMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void sgAUDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State);
  void LLDefineVariables(TReportComponent& sender, bool designMode, int& percentage, bool& isLastRecord);
  void LLDefineFields(TReportComponent& sender, bool designMode, int& percentage, bool& isLastRecord);

  // The list: count, page query, rows rewritten, grid filled, paging set.
  void LoadList();
  // A header click on column (-1 beside the columns): sorted, then loaded.
  void SortList(int column);
  void EditSelectedAU();
  // Whether the grid's row holds a record (column 0 a number other than 0).
  bool RowHoldsRecord(int row) const;
  // The test device for the proof, "" for none.
  std::string ChooseDevice();
  // Designs or prints projectFile; the engine's result.
  int PrintReport(const std::string& projectFile);

  // Components.
  QGroupBox* gbDarstellungsjahr;
  QGroupBox* gbFunktionen;
  QPushButton* btnNeu;
  QPushButton* btnNachtrag;
  QPushButton* btnLoeschen;
  QPushButton* btnSchliessen;
  QPushButton* btnPrintAUK;
  TRadioButton* rbYear1;
  TRadioButton* rbYear2;
  TRadioButton* rbYear3;
  TRadioButton* rbYear4;
  TRadioButton* rbYear1_4;
  TRadioButton* rbYearAll;
  TCheckBox* cbIsDeleted;
  TCheckBox* cbIsIncomplete;
  TCheckBox* cbIsOld;
  TCheckBox* chkOpenInDesigner;
  QLabel* lblSite;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QToolButton* sbSearchReset;
  QToolButton* sbSearch;
  QToolButton* sbSearchConfiguration;
  QLabel* lblSearch;
  TEdit* edtSearch;
  TMultiStringGrid* sgAU;
  TReportComponent LL;
  std::unique_ptr<TVirtualTable> VTAUDaten;

  // State.
  TAU SelectedAU;
  TCustomizedGrid customizedGrid;
  TDBToolkit toolkit;
  TReportVariables ReportVariables;
  // The company of the proof being printed, read before its data.
  TCompany ReportCompany;
  // The years of the checked radio, 0 for every year.
  int32_t FirstYear = 0;
  int32_t LastYear = 0;
  // Its columns give the grid's; sorted and searched by the columns'
  // expressions, ties by the AU's ID.
  TAUList List;
  int32_t CurrentYear = 0;
  int32_t SearchFields = 0;
  int32_t HeaderClickY = 0;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  void YearRadioClick(int32_t firstYear, int32_t lastYear);
  // Paging controls after a load.
  void SetPagingControls();
  // The list's filter of the radios and check boxes.
  TAUListFilter Filter() const;
};

extern TfrmAuData* frmAuData;

// The main window's "AU" command: the list, modally, with owner as owner;
// nothing while it is open already.
void OpenAUDataWindow(QWidget* owner);
