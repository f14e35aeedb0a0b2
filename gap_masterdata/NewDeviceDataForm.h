#pragma once
// "Gerätedaten": enters a new test device or changes one, with its
// maintenance and calibration cycles (interval in months, last and next
// date). Opened by the device list and by the reminders on a due device.
#include "Controls.h"
#include "Forms.h"
#include "Tdevice.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdint>

class TfrmNewDeviceDataForm : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmNewDeviceDataForm(QWidget* owner = nullptr);

  // 0: a new device.
  int32_t DeviceID = 0;

  void btnOKClick();
  void dtpLetzteWartungChange();
  void dtpLetzteEichungChange();
  void dtpLetzteWartungExit();
  void dtpLetzteEichungExit();
  void dtpNaechsteWartungExit();
  void dtpNaechsteEichungExit();

  QGroupBox* gbGeraetedaten;
  QLabel* lblGeraeteName;
  TEdit* edtGeraeteName;
  QLabel* lblHersteller;
  TEdit* edtHersteller;
  QLabel* lblInternerName;
  TEdit* edtInternerName;
  QLabel* lblBeschreibung;
  QPlainTextEdit* mBeschreibung;

  QGroupBox* gbWartung;
  QLabel* lblWartung;
  TComboBox* cbWartung;
  QLabel* lblLetzteWartung;
  TDateTimePicker* dtpLetzteWartung;
  QLabel* lblNaechsteWartung;
  TDateTimePicker* dtpNaechsteWartung;

  QGroupBox* gbEichung;
  QLabel* lblEichung;
  TComboBox* cbEichung;
  QLabel* lblLetzteEichung;
  TDateTimePicker* dtpLetzteEichung;
  QLabel* lblNaechsteEichung;
  TDateTimePicker* dtpNaechsteEichung;

  QPushButton* btnOK;
  QPushButton* btnAbbrechen;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  // The controls of one service cycle and its messages.
  struct TCycle {
    TComboBox* interval;
    TDateTimePicker* last;
    TDateTimePicker* next;
    const char* futureMessage;
    const char* beforeLastMessage;
  };

  void createComponents();
  void connectHandlers();
  void lastDateChange(const TCycle& cycle);
  void lastDateExit(const TCycle& cycle);
  void nextDateExit(const TCycle& cycle);
  TCycle service() const;
  TCycle calibration() const;

  TDevice Device;
};

// The dialog while one of its openers shows it.
extern TfrmNewDeviceDataForm* frmNewDeviceDataForm;

// Shows the dialog modally on the device (0: a new one), with owner as
// owner. False when it could not be created or one is open already.
bool ShowDeviceDialog(QWidget* owner, int32_t deviceID);
