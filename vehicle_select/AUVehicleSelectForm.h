#pragma once
// "Fahrzeugauswahl": the user picks one of the stored vehicles, listed in
// pages of 250, searched in chosen columns and sorted by any column. The
// pick is loaded into the caller's vehicle record; after the window closes
// a record ID other than 0 means a vehicle was picked.
#include "Controls.h"
#include "Forms.h"
#include "Lists.h"
#include "MultiStringGrid.h"
#include "Tcustomizedgrid.h"
#include "Tdbtoolkit_old.h"
#include "Tvehicle.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the picker lists (its mode).
enum TVehicleSelectMode : int {
  vsmMotorcycles = 1,  // vehicle groups 100 and 101
  vsmCars = 2,         // vehicle groups 1 to 8
  vsmGasSystem = 3,    // every vehicle, with its gas-system data
};

class TfrmAUVehicleSelectForm : public TVumoForm {
  Q_OBJECT

 public:
  // Lists the vehicles of mode.
  TfrmAUVehicleSelectForm(TVehicle* vehicle, int mode, QWidget* owner);
  // Lists only the vehicles of ids.
  TfrmAUVehicleSelectForm(TVehicle* vehicle, std::vector<int32_t> ids, QWidget* owner);
  ~TfrmAUVehicleSelectForm() override;

  // Handlers.
  void sgVehicleSelectMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void sgVehicleSelectDblClick();
  void sgVehicleSelectDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State);
  void btnOkClick();
  void edtSearchKeyPress(char16_t& key);
  void sbSearchClick();
  void sbSearchResetClick();
  void sbSearchConfigurationClick();
  void SpeedButton1Click();
  void SpeedButton2Click();

  // Own operations.
  void InitColumnFields();
  void InitColumnWidths();
  // A header click on column (-1 beside the columns): sorted, then loaded.
  void SortVehicleList(int column);
  void FillVehicleGrid();
  void LoadVehicleList();
  void FitColumnToText(int ACol, int ARow);

  // Whether the window shows layout B (the gas-system columns).
  bool GasSystemLayout() const { return Mode == vsmGasSystem; }
  // The columns of its mode's layout.
  int ColumnCount() const;

  // Components.
  QLabel* lblSearch;
  TEdit* edtSearch;
  QToolButton* sbSearch;
  QToolButton* sbSearchReset;
  QToolButton* sbSearchConfiguration;
  TMultiStringGrid* sgVehicleSelect;
  QToolButton* SpeedButton2;  // previous page
  QLabel* lblSite;
  QToolButton* SpeedButton1;  // next page
  QPushButton* btnOk;
  QPushButton* btnAbbrechen;

  // State.
  TVehicle* Vehicle;  // the caller's, not owned
  int Mode = 0;       // 0 for the ID list
  std::vector<int32_t> IDList;
  // Its columns give the grid's (InitColumnFields sets its kind); sorted
  // and searched by the layout's fields, ties by the vehicle's ID.
  TVehiclePickList List;
  int32_t RowsOnPage = 0;
  int32_t SearchFields = 0;
  int32_t LastMouseDownY = 0;
  int LastColumnWidth = 0;
  TCustomizedGrid CustomGrid;
  TDBToolkit Toolkit;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
};

extern TfrmAUVehicleSelectForm* frmAUVehicleSelectForm;

// Open the picker modally with owner as owner, filling vehicle. False when
// the window could not be created (after "Formular konnte nicht erstellt
// werden."); otherwise vehicle.ID tells the pick (0: none).
bool PickVehicle(QWidget* owner, TVehicle& vehicle, int mode);
bool PickVehicleAmong(QWidget* owner, TVehicle& vehicle, const std::vector<int32_t>& ids);
