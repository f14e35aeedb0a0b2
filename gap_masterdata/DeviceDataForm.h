#pragma once
// "Gerätedaten": the list of the workshop's test devices with their
// maintenance and calibration dates. Devices are entered, changed and
// deleted (for good) from here, and a maintenance or calibration done today
// is confirmed with one click, which moves its next date on.
#include "DateTime.h"
#include "Forms.h"
#include "MultiStringGrid.h"
#include "Tcustomizedgrid.h"

#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <string>

class TDevice;

class TfrmDeviceData : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmDeviceData(QWidget* owner = nullptr);

  void fillDeviceList();
  bool isDeviceSelected() const;
  void editSelectedDevice();
  void adjustColumnWidth(int column, const std::string& text);

  void btnAendernClick();
  void btnNeuClick();
  void btnLoeschenClick();
  void btnWartBestaetigenClick();
  void btnEichBestaetigenClick();
  void sgDeviceDblClick();
  void sgDeviceKeyPress(char16_t& key);
  void sgDeviceDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State);

  TMultiStringGrid* sgDevice;
  QWidget* Panel1;
  QPushButton* btnAendern;
  QPushButton* btnNeu;
  QPushButton* btnLoeschen;
  QPushButton* btnWartBestaetigen;
  QPushButton* btnEichBestaetigen;
  QPushButton* btnSchliessen;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  int32_t selectedDeviceID() const;
  // Last date today, next date the first of the month the interval gives;
  // apply sets the three members of one cycle.
  void confirmSelected(void (*apply)(TDevice& device, TDateTime today));

  TCustomizedGrid customizedGrid;
};

extern TfrmDeviceData* frmDeviceData;

// The main window's "Gerätedaten" command: the list, modally, with owner as
// owner; nothing while it is open already.
void OpenDeviceDataWindow(QWidget* owner);

// The next date a confirmation on today gives: the first day of the month
// that lies months after today's month.
TDateTime ConfirmedNextDate(TDateTime today, int months);
