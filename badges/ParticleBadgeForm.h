#pragma once
// "Feinstaubplaketten": issues a particulate badge to a vehicle. The colour is
// proposed from the vehicle's key number (or, registered abroad, its first
// registration); saving books the badge out of stock onto the vehicle (a new
// vehicle is stored with it) and, when glue seals are in use, issues one seal
// to it. "Detail" lists the badges issued and deletes one.
#include "Controls.h"
#include "DateTime.h"
#include "Forms.h"
#include "MultiStringGrid.h"
#include "Tcustomizedgrid.h"
#include "Tdbtoolkit_old.h"
#include "Tgluebadge.h"
#include "Tparticlebadge.h"
#include "Tvehicle.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// VehicleType and EngineType of a particulate badge.
enum TBadgeVehicleType : int32_t { bvtCar = 1, bvtTruck = 2 };
enum TBadgeEngine : int32_t { beOtto = 1, beDiesel = 2, beDieselFilter = 3, beElectric = 4 };

struct ColourRuleInput {
  bool Foreign = false;
  int32_t VehicleType = bvtCar;
  int32_t Engine = beOtto;
  std::string KeyText;             // 0 to 2 characters, capitals and digits
  TDateTime RegistrationDate = 0;  // whole days; foreign vehicles only
};

// The entry of the colour list the rule proposes (its index), or Unchanged.
enum class BadgeColourChoice : int { Unchanged = -1, None = 0, Red = 1, Yellow = 2, Green = 3 };

// The key text read as a decimal number; 0 when it is empty or holds
// anything but digits.
int KeyNumber(const std::string& keyText);
BadgeColourChoice ProposeBadgeColour(const ColourRuleInput& input);

class TfrmParticleBadge : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmParticleBadge(QWidget* owner = nullptr);
  ~TfrmParticleBadge() override;

  // Handlers.
  void BitBtn1Click();
  void rbCountryInClick();
  void rbPKWClick();
  void dtpRegistrationChange();
  void edtLicensePlateChange();
  void edtLicensePlateExit();
  void edtVinExit();
  void edtKBA1KeyPress(char16_t& key);
  void edtKBA1KeyUp(uint16_t key);
  void cbBadgeColorChange();
  void btnSaveAndCloseClick();
  void btnSaveAndNewClick();
  void btnDeleteClick();
  void sgBadgeDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State);

  // Own operations.
  // False when the list cannot be read (it is empty then).
  bool FillBadgeList();
  void UpdateBadgeColor();
  void ShowBadgePicture();
  bool CheckRequiredFields();
  bool SaveBadge();
  bool DeleteSelectedBadge();
  void FitColumnWidth(int column, const std::string& text);

  // The colour code of the chosen entry of cbBadgeColor.
  int32_t SelectedColour() const;

  // Components.
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QGroupBox* gbVehilceData = nullptr;
  QLabel* lblLicensePlate = nullptr;
  TEdit* edtLicensePlate = nullptr;
  QToolButton* BitBtn1 = nullptr;
  QLabel* lblVIN = nullptr;
  TEdit* edtVin = nullptr;
  QToolButton* BitBtn2 = nullptr;
  QLabel* lblBadgeDate = nullptr;
  TDateTimePicker* dtpBadgeDate = nullptr;
  QLabel* lblRegistration = nullptr;
  QGroupBox* gbCountry = nullptr;
  TRadioButton* rbCountryIn = nullptr;
  TRadioButton* rbCountryAus = nullptr;
  QLabel* lblVehicleGroupe = nullptr;
  QGroupBox* gbVehicleType = nullptr;
  TRadioButton* rbPKW = nullptr;
  TRadioButton* rbLKW = nullptr;
  QLabel* lblMotorType = nullptr;
  QGroupBox* gbEngineType = nullptr;
  TRadioButton* rbOtto = nullptr;
  TRadioButton* rbDiesel1 = nullptr;
  TRadioButton* rbDiesel2 = nullptr;
  TRadioButton* rbElectric = nullptr;
  QLabel* lblElectric = nullptr;
  QLabel* lblKBA1 = nullptr;
  TEdit* edtKBA1 = nullptr;
  QLabel* lblRegistrationDate = nullptr;
  TDateTimePicker* dtpRegistration = nullptr;
  QLabel* lblBadge = nullptr;
  TComboBox* cbBadgeColor = nullptr;
  TImage* iBadge = nullptr;
  QPushButton* btnSaveAndNew = nullptr;
  QPushButton* btnSaveAndClose = nullptr;
  QPushButton* Button1 = nullptr;
  TMultiStringGrid* sgBadge = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnClose = nullptr;

  // State.
  TCustomizedGrid Grid;
  TFittedColumns ColumnFit;
  TVehicle PickedVehicle;
  TVehicle NewVehicle;
  std::unique_ptr<QPixmap> GreenPicture;
  std::unique_ptr<QPixmap> YellowPicture;
  std::unique_ptr<QPixmap> RedPicture;
  std::unique_ptr<TParticleBadge> CurrentBadge;
  std::unique_ptr<TGlueBadge> GlueSeal;
  TDBToolkit DB;
  std::vector<TVehicle> FoundVehicles;
  int VehicleEdited = 0;

 protected:
  void FormShow() override;
  void FormClose() override {}
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  void createEntryPage();
  void createListPage();
  // The stored vehicle of several found that the badge goes to; 0 when
  // none is (after the message).
  int32_t ChooseVehicle();
  // Books CurrentBadge, onto a new vehicle when none was found, with the
  // picked glue seal (0: none); false after the error box.
  bool BookCurrentBadge(int32_t glueSealID);
};

extern TfrmParticleBadge* frmParticleBadge;

// Opens the window modally with owner as owner (the window pattern).
void OpenParticleBadgeWindow(QWidget* owner);
