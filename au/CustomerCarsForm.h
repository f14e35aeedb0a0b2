#pragma once
// "Fällige Kundenfahrzeuge": for a chosen month and year the customers whose
// AU badge runs out then, printed as a list to remind them of their next AU.
#include "Controls.h"
#include "Forms.h"
#include "ReportComponent.h"
#include "VirtualTable.h"

#include <QLabel>
#include <QPushButton>

#include <cstdint>
#include <memory>
#include <string>

class TfrmCustomerCars : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmCustomerCars(QWidget* owner = nullptr);
  ~TfrmCustomerCars() override;

  void edtJahrChange();
  void edtMonatChange();
  void edtJahrKeyPress(char16_t& key);
  void edtMonatKeyPress(char16_t& key);
  void edtJahrExit();
  void edtMonatExit();
  void btnDoStatisticsClick();
  void LLDefineVariables(TReportComponent& sender, bool designMode, int& percentage, bool& isLastRecord);
  void LLDefineFields(TReportComponent& sender, bool designMode, int& percentage, bool& isLastRecord);

  // The box text of a print result ("Es ist ein unbekannter Fehler
  // aufgetreten: " and the code for one the table lacks).
  static std::string PrintResultText(int result);

  QLabel* lblMonat = nullptr;
  QLabel* lblJahr = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  TEdit* edtMonat = nullptr;
  TUpDown* udMonat = nullptr;
  TEdit* edtJahr = nullptr;
  TUpDown* udJahr = nullptr;
  QPushButton* btnDoStatistics = nullptr;
  QPushButton* btnClose = nullptr;
  TCheckBox* chkOpenInDesigner = nullptr;
  TReportComponent LL;
  std::unique_ptr<TVirtualTable> VTKundenfahrzeuge;

  int32_t Year = 0;
  int32_t Month = 0;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  int PrintReport(const std::string& projectFile);
};

extern TfrmCustomerCars* frmCustomerCars;

// Opens the window modally with owner as its owner, unless it is open.
void OpenCustomerCarsWindow(QWidget* owner);
