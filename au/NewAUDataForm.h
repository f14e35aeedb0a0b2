#pragma once
// "AU-Erfassung": an AU entered by hand or a stored one corrected: the
// vehicle, the AU date and guideline, the test points of the visual and the
// function check, the overall result, the badge or seal with its validity,
// the inspector and a comment. The shown boxes, captions and choices follow
// the vehicle type and group, the AU date, the first registration and the
// guideline.
#include "Autestpoints.h"
#include "Controls.h"
#include "Forms.h"
#include "Tautoolkit.h"
#include "Tdbtoolkit_old.h"
#include "Tvehicle.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TfrmMultiFIN;

class TfrmNewAUDataForm : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmNewAUDataForm(QWidget* owner = nullptr);
  ~TfrmNewAUDataForm() override;

  // State.
  TVehicle PickedVehicle;
  TVehicle EnteredVehicle;
  TDBToolkit PersonDB;
  TAUToolkit AUDB;
  VINList VINEntries;
  std::vector<TVehicle> FoundVehicles;
  int DataChanged = 0;
  int32_t EditAUID = 0;  // set by the opener: 0 a new AU, else the AU to edit
  int ShowCount = 0;
  TAUInfo LoadedAU;
  TAUInfo EnteredAU;
  bool VehiclePicked = false;

  // Form, loading and vehicle fields.
  void FillVehicleGroups();
  bool SelectGuideline(int32_t guideline);
  static std::string VINListText(const VINList& list);
  bool CheckRequiredFields();
  void ShowIncompleteFields();
  void btnOkClick();
  void BitBtn1Click();
  void edtLicensePlateChange();
  void dtpInitialRegistrationChange();
  void edtLicensePlateExit();
  void edtVinExit();
  void edtVinDblClick();
  void btnMultiVINClick();
  void edtKBA2Exit();
  void edtKBA3Exit();
  void cbxNoRegistrationClick();
  void cbxNoEmissionCodeClick();

  // Test points and results.
  void rbKFZClick();
  void cbVehicleGroupChange();
  void rb_FC_IO_MCUKClick();
  void rb_FC_IO_MCGKClick();
  void rb_FC_IO_KOUKClick();
  void rb_FC_IO_KOGKClick();
  void rb_FC_IO_KOGK_OBDClick();
  void rb_FC_IO_KD35Click();
  void rb_FC_IO_KD35_OBDClick();
  void rb_VC_IO_KOGK_OBDClick();
  void rbVisualCheckIOClick();
  void cb_FC_CheckReady_KD35_OBDClick();
  void cb_FC_ReadyCheck_KOGK_OBDClick();
  void rbPassedClick();
  void ShowVisualCheckChoice(bool show);
  void ApplyMILCheckRule();
  void LoadTestPoints();
  bool NIOHasDefect() const;
  bool HasMarkedDefect() const;
  bool IsReadyCheckMarked() const;

  // AU date, badge and plate fields.
  void ApplyAUDate();
  void ShowBadgeValidity(bool show);
  void ShowValidityYears(bool show);
  void dtpAUDateExit();
  void rbDontPassedClick();
  void noPlateAssignmentHandlingUpTo2010();
  void edtBadgeMonthKeyPress(char16_t& key);
  void edtBadgeMonthExit();
  void edtBadgeMonthChange();
  void cbBadgeYearChange();
  void edtAuTimeLf5KeyPress(char16_t& key);
  void edtAuTimeLf5Change();

  // Whether the selected guideline is guideline 5 ("5", "5.01").
  bool IsGuideline5() const;
  // The vehicle group of the selected item by its index (KFZ: index + 1,
  // Kraftrad: 100 + index); 0 when none is selected.
  int32_t GroupByIndex() const;
  // The vehicle group stored with the selected item; 0 when none is selected.
  int32_t SelectedGroupID() const;

  // Vehicle data.
  QGroupBox* gbVehicle;
  QGroupBox* gbVehicleType;
  TRadioButton* rbKFZ;
  TRadioButton* rbMotorCycle;
  QGroupBox* gbGuideline;
  TComboBox* cbGuideline;
  TCheckBox* cbxNoRegistration;
  QLabel* lblLicensePlate;
  TEdit* edtLicensePlate;
  QToolButton* BitBtn1;
  QToolButton* BitBtn2;
  QLabel* lblVin;
  TEdit* edtVin;
  QToolButton* btnMultiVIN;
  QLabel* lblVehicleGroup;
  TComboBox* cbVehicleGroup;
  QLabel* lblInitialRegistration;
  TDateTimePicker* dtpInitialRegistration;
  QLabel* lblAUDate;
  TDateTimePicker* dtpAUDate;
  QLabel* lblKBA2;
  TEdit* edtKBA2;
  QLabel* lblKBA3;
  TEdit* edtKBA3;
  QLabel* lblEmissionCode;
  TCheckBox* cbxNoEmissionCode;
  TEdit* edtEmissionCode;

  // Visual check.
  QGroupBox* gb_VC_Standard;
  TRadioButton* rbVisualCheckIO;
  TRadioButton* rbVisualCheckNIO;
  TCheckBox* gb_VC_Standart_cbxSichtpruefungMIL;
  QGroupBox* gb_VC_KFZ_OBD;
  TRadioButton* rb_VC_IO_KOGK_OBD;
  TRadioButton* rb_VC_NIO_KOGK_OBD;
  TCheckBox* cb_VC_CLEngine_KOGK_OBD;
  TCheckBox* cb_VC_StatusLamp_KOGK_OBD;
  TCheckBox* cb_VC_ControlLamp_KOGK_OBD;

  // Function check.
  QGroupBox* gb_FC_KFZOttoUKat;
  TRadioButton* rb_FC_IO_KOUK;
  TRadioButton* rb_FC_NIO_KOUK;
  TCheckBox* cb_FC_IdleRPM_KOUK;
  TCheckBox* cb_FC_IgnitionTiming_KOUK;
  TCheckBox* cb_FC_CloseAngle_KOUK;
  TCheckBox* cb_FC_IdleCO_KOUK;
  QGroupBox* gb_FC_KFZOttoGKat;
  TRadioButton* rb_FC_IO_KOGK;
  TRadioButton* rb_FC_NIO_KOGK;
  TCheckBox* cb_FC_IdleRPM_KOGK;
  TCheckBox* cb_FC_IgnitionTiming_KOGK;
  TCheckBox* cb_FC_IdleCO_KOGK;
  TCheckBox* cb_FC_IncIdleCO_KOGK;
  TCheckBox* cb_FC_IncIdleLambda_KOGK;
  TCheckBox* cb_FC_CircleCheck_KOGK;
  QGroupBox* gb_FC_KFZOttoGKat_OBD;
  TRadioButton* rb_FC_IO_KOGK_OBD;
  TRadioButton* rb_FC_NIO_KOGK_OBD;
  TCheckBox* cb_FC_CommInterrupt_KOGK_OBD;
  TCheckBox* cb_FC_ReadyCheck_KOGK_OBD;
  TCheckBox* cb_FC_Sond_KOGK_OBD;
  TCheckBox* cb_FC_ErrorMemory_KOGK_OBD;
  TCheckBox* cb_FC_IdleRPM_KOGK_OBD;
  TCheckBox* cb_FC_IncIdleCO_KOGK_OBD;
  TCheckBox* cb_FC_IncIdleLambda_KOGK_OBD;
  QGroupBox* gb_FC_KFZDiesel35;
  TRadioButton* rb_FC_IO_KD35;
  TRadioButton* rb_FC_NIO_KD35;
  TCheckBox* cb_FC_IdleRPM_KD35;
  TCheckBox* cb_FC_Regulation_KD35;
  TCheckBox* cb_FC_Opacity_KD35;
  TCheckBox* cb_FC_AccTime_KD35;
  QGroupBox* gb_FC_KFZDiesel35_OBD;
  TRadioButton* rb_FC_IO_KD35_OBD;
  TRadioButton* rb_FC_NIO_KD35_OBD;
  TCheckBox* cb_FC_CommInterrupt_KD35_OBD;
  TCheckBox* cb_FC_CheckReady_KD35_OBD;
  TCheckBox* cb_FC_ErrorMemory_KD35_OBD;
  TCheckBox* cb_FC_IdleRPM_KD35_OBD;
  TCheckBox* cb_FC_Regulation_KD35_OBD;
  TCheckBox* cb_FC_Opacity_KD35_OBD;
  TCheckBox* cb_FC_AccTime_KD35_OBD;
  QGroupBox* gb_FC_MotorcycleUKat;
  TRadioButton* rb_FC_IO_MCUK;
  TRadioButton* rb_FC_NIO_MCUK;
  TCheckBox* cb_FC_IdleRPM_MCUK;
  TCheckBox* cb_FC_IdleCO_MCUK;
  QGroupBox* gb_FC_MotorcycleGKat;
  TRadioButton* rb_FC_IO_MCGK;
  TRadioButton* rb_FC_NIO_MCGK;
  TCheckBox* cb_FC_IncIdleRPM_MCGK;
  TCheckBox* cb_FC_IncIdleCO_MCGK;

  // Result.
  QGroupBox* gbResult;
  QLabel* lblResult;
  TPanel* pnlResult;
  TRadioButton* rbPassed;
  TRadioButton* rbDontPassed;
  TRadioButton* rbPassedAfterRepair;
  QLabel* lblPlateAssigned;
  TPanel* pnlPlateAssigned;
  TRadioButton* rbPlateAssignedYes;
  TRadioButton* rbPlateAssignedNo;
  TRadioButton* rbPlateAssignedStVA;
  QLabel* lblPlateUntil;
  TEdit* edtBadgeMonth;
  TUpDown* UpDown1;
  TComboBox* cbBadgeYear;
  TPanel* pnlAuTimeLf5;
  QLabel* lblAuTimeLf5_1;
  TEdit* edtAuTimeLf5;
  QLabel* lblAuTimeLf5_2;
  QLabel* lblPerson;
  TComboBox* cbPerson;
  QLabel* lblComment;
  TMemo* memComment;
  QLabel* lblGlueBadge;

  QPushButton* btnOk;
  QPushButton* btnAbbrechen;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  // One function-check box: its radios and the points shown under "n.i.O."
  // (the readiness check, shown in both states, is not among them).
  struct TFunctionBox {
    QGroupBox* box;
    TRadioButton* io;
    TRadioButton* nio;
    std::vector<TCheckBox*> points;
    TCheckBox* readiness;
  };

  void createComponents();
  void createTestPoints(QWidget* area);
  void createResultFields(QWidget* area);
  void connectHandlers();
  // The vehicle type radios and group of a vehicle's group; lockType
  // disables the other type.
  void SelectVehicleType(int32_t vehicleGroup, bool lockType);
  // The vehicle's plate, VINs, key numbers, emission code and first
  // registration (none, and marked missing, when it has none) into the fields.
  void ShowVehicleFields(const TVehicle& vehicle);
  // The shared radio handler of a test box: its points follow "n.i.O." and,
  // once shown, the overall result follows the box.
  void TestBoxClick(TRadioButton* io, const std::vector<TCheckBox*>& points, bool moveResultOnIO);
  void ShowOnlyTestBoxes(QGroupBox* functionBox, QGroupBox* visualBox);
  void FillBadgeYears(int firstYear);
  void SetLabelColor(QLabel* label, TColor color);
  bool AnyTicked(const std::vector<TCheckBox*>& points) const;
  // A control of the test-point table by its component name.
  template <class TControl>
  TControl* Named(const char* name) const {
    TControl* control = findChild<TControl*>(QString::fromLatin1(name));
    Q_ASSERT(control);
    return control;
  }

  // Saving. How the vehicle of the entry is found or made.
  struct TVehicleMatch {
    enum { Use, InsertNew, Regroup } action = Use;
    int32_t vehicleId = 0;  // Use and Regroup: the stored vehicle
  };
  // The eight checks of OK with their messages; false ends the attempt.
  bool ValidateEntries();
  // The badge month and year, where they make the validity, can be read.
  bool BadgeValidityReadable() const;
  // Finds the entry's vehicle, asking the picker where several match; false
  // ends the attempt. Writes nothing.
  bool MatchVehicle(TVehicleMatch& match);
  // What storing does with the matched vehicle, a new one built from the
  // controls.
  void VehicleEntry(const TVehicleMatch& match, TAUEntry& entry) const;
  // The AU as entered, on a copy of the loaded one when editing.
  void BuildAU();
  void SetTestPointBits(TAU& au) const;
  TDateTime EnteredPlateUntil(const TAU& au) const;
  void StoreNewAU(const TVehicleMatch& match);
  void StoreEditedAU(const TVehicleMatch& match);
  // The glue seal for the AU, asked before anything is stored: Picked with
  // the seal's row ID, None when there is none free or none was picked,
  // PickerFailed when the picker could not be created.
  enum class TGlueSealChoice { None, Picked, PickerFailed };
  TGlueSealChoice PickGlueSeal(int32_t& sealID);
  std::string PlateText() const;

  std::vector<TFunctionBox> functionBoxes_;
  std::vector<QGroupBox*> testBoxes_;  // all nine boxes
  bool formShown_ = false;
};

// What the entry dialog opens of other windows; installed by the program.
struct TAUEntryOpeners {
  // The glue seal picker: its modal result (mrOk with the picked seal's row
  // ID in sealID, mrNone not created). It books nothing. Without it the
  // seal stays missing.
  std::function<int(QWidget* owner, int32_t& sealID)> SelectGlueBadge;
};
TAUEntryOpeners& AUEntryOpeners();

extern TfrmNewAUDataForm* frmNewAUDataForm;

// Opens the entry dialog with owner as its owner on the AU auId (0: a new
// AU), by the window pattern; its modal result, mrNone when not shown.
int OpenAUEntryDialog(QWidget* owner, int32_t auId);
