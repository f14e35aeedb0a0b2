#pragma once
// "Betriebsdaten": the workshop's address and its AU and GAP/GSP control
// numbers, the one CompanyData row with ID 1. The upgrade to 5.7 opens it in
// control-number mode, where only the numbers can be edited and OK saves
// nothing (the upgrade step writes the AU number itself).
#include "Controls.h"
#include "Forms.h"
#include "MaskEdit.h"
#include "Tcompany.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>

class IControlNumberWindow;

class TfrmCompanyData : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmCompanyData(QWidget* owner = nullptr);

  void controlNumberUpdateMode();
  bool controlNumberMode() const { return ControlNumberMode; }

  // True when nothing was left to store, or the row was stored.
  bool saveCompanyData();
  // True when every required field is filled (and the AU number, when typed
  // anew, has its format); marks the missing fields' labels red.
  bool checkCompleteness(bool silent);

  void btnCancelClick();
  void btnOkClick();
  void edtMailExit();
  void medtAUControlNumberKeyPress(char16_t& key);
  void medtGAPControlNumberKeyPress(char16_t& key);

  QGroupBox* gbCompanyData1;
  QLabel* lblCompanyName;
  TEdit* edtCompanyName;
  QLabel* lblStreet;
  TEdit* edtStreet;
  QLabel* lblZIPCity;
  TEdit* edtZIP;
  TEdit* edtCity;
  QLabel* lblPhone;
  TEdit* edtPhone;
  QLabel* lblFax;
  TEdit* edtFAX;
  QLabel* lblMail;
  TEdit* edtMail;
  QGroupBox* gbCompanyData2;
  QLabel* lblAUNumber;
  TMaskEdit* medtAUControlNumber;
  QLabel* lblGAPNumber;
  TComboBox* cbGAP;
  TMaskEdit* medtGAPControlNumber;
  QPushButton* btnAbbrechen;
  QPushButton* btnOk;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();

  TCompany Company;
  bool AUNumberChanged = false;
  bool ControlNumberMode = false;
};

extern TfrmCompanyData* frmCompanyData;

// The main window's "Betriebsdaten" command: the window, modally, with owner
// as owner; nothing while it is open already.
void OpenCompanyDataWindow(QWidget* owner);

// The e-mail address check of the company data: a local part (plain or with
// quoted stretches), "@", a domain with at least one dot.
bool isValidEMail(const std::string& text);

// The window for upgrade step 5.6.1: TfrmCompanyData without owner in
// control-number mode. The shell installs it with
// SetControlNumberWindowFactory(MakeControlNumberWindow).
std::unique_ptr<IControlNumberWindow> MakeControlNumberWindow();
