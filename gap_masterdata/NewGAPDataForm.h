#pragma once
// "GAP- / GSP-Erfassung": one gas-system inspection entered or corrected,
// with its vehicle (found among the stored ones by its data, or stored as a
// new one), its inspector, the checks and their result, the GAP/GSP seal and,
// for an installation inspection for the registration office, the proposal
// for changing the vehicle papers. OK stores all of it or nothing.
#include "Controls.h"
#include "Forms.h"
#include "Tautoolkit.h"
#include "Tdbtoolkit_old.h"
#include "Tgaptoolkit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TfrmNewGAPDataForm : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmNewGAPDataForm(QWidget* owner = nullptr);
  ~TfrmNewGAPDataForm() override;

  // The inspection to show and save; 0 for a new one. Set before showing.
  int32_t GAPID = 0;

  // Inspection and change-proposal handlers.
  void rbGasSystemAssEx1Click(TRadioButton* sender);
  void rbResultPassedClick();
  void rbPlateAssignedYesClick();
  void edtSign1Exit();
  void edtSign2Exit();
  void edtCodeExit();
  void cbPropulsionExit();
  void edtCodeKeyPress(char16_t& key);
  void edtSign1KeyPress(char16_t& key);
  void edtSign2KeyPress(char16_t& key);
  bool checkRequiredFields();
  void btnOkClick();

  // Vehicle section handlers.
  void edtKBA1Exit();
  void edtKBA2Exit();
  void edtKBA3Exit();
  void cbVehicleManDropDown();
  void cbVehicleTypeDropDown();
  void edtLicensePlateExit();
  void edtVinExit();
  void BitBtn1Click();
  // Finds the typed vehicle among the stored ones, or fills Info's vehicle
  // as a new one (ID 0); OK stores it with the inspection. Writes nothing;
  // false when a found vehicle cannot be loaded.
  bool saveVehicle();
  // The vehicle fields as one text, to tell whether they changed since a pick.
  std::string VehicleFieldsText() const;
  void ShowFirstRegistration(const TVehicle& vehicle);

  // Vehicle section.
  QGroupBox* gbVehicleData;
  QLabel* lblLicensePlate;
  TEdit* edtLicensePlate;
  QToolButton* BitBtn1;
  QLabel* lblInitialregistration;
  TDateTimePicker* dtpInitialregistration;
  QLabel* lblVin;
  TEdit* edtVin;
  QToolButton* BitBtn2;
  QLabel* lblVehicleMode;
  TComboBox* cbVehicleMode;
  QLabel* lblKBA1;
  TEdit* edtKBA1;
  QLabel* lblVehicleMan;
  TComboBox* cbVehicleMan;
  QLabel* lblKBA2;
  TEdit* edtKBA2;
  QLabel* lblVehicleType;
  TComboBox* cbVehicleType;
  QLabel* lblKBA3;
  TEdit* edtKBA3;

  // Inspection section.
  QGroupBox* gbExamination;
  QLabel* lblGSP;
  QLabel* lblGAP;
  TRadioButton* rbGasSystemAssEx1;
  TRadioButton* rbGasSystemAssEx2;
  TRadioButton* rbGasSystemEx1;
  QLabel* lblExaminationDate;
  TDateTimePicker* dtpExaminationDate;
  QLabel* lblPerson;
  TComboBox* cbPerson;
  QLabel* lblGasKind;
  TRadioButton* rbCNG;
  TRadioButton* rbLPG;
  QLabel* lblVisualCheck;
  TRadioButton* rbVisualCheckiO;
  TRadioButton* rbVisualCheckniO;
  QLabel* lblVisualCheckComment;
  TEdit* edtVisualCheck;
  QLabel* lblFunctionalCheck;
  TRadioButton* rbFunctionalCheckiO;
  TRadioButton* rbFunctionalCheckniO;
  QLabel* lblFunktionalCheckComment;
  TEdit* edtFunctionalCheck;
  QLabel* lblTightnessCheck;
  TRadioButton* rbTightnessCheckiO;
  TRadioButton* rbTightnessCheckniO;
  QLabel* lblTightnessCheckComment;
  TEdit* edtTightnessCheck;
  QLabel* lblResult;
  TRadioButton* rbResultDontPassed;
  TRadioButton* rbResultPassed;
  QLabel* lblPlateAssigned;
  TRadioButton* rbPlateAssignedYes;
  TRadioButton* rbPlateAssignedNo;

  // Change proposal.
  QGroupBox* gbChange;
  QLabel* lblSign;
  TEdit* edtSign1;
  TComboBox* cbSign;
  QLabel* lblSign2;
  TEdit* edtSign2;
  QLabel* lblCode;
  TEdit* edtCode;
  QLabel* lblPropulsion;
  TComboBox* cbPropulsion;
  TCheckBox* cbMoreChanges;

  QPushButton* btnAbbrechen;
  QPushButton* btnOk;

  // State.
  bool Initialized = false;
  TGAPInfo Info;
  TDBToolkit DBToolkit;
  TGAPToolkit GAPToolkit;
  TAUToolkit AUToolkit;
  std::vector<TVehicle> FoundVehicles;
  // The vehicle last picked and its fields as the pick showed them.
  int32_t PickedVehicleID = 0;
  std::string PickedFields;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  void connectHandlers();
  void FillVehicleSection();
  void FillInspection();
  // The change section's ten controls on or off.
  void EnableChangeSection(bool on);
  // The catalogue entries of one key into list, selected as the record has it.
  void FillCatalogueList(TComboBox* list, const std::map<int32_t, std::string>& entries, int32_t storedId,
                         const char* prompt);
};

extern TfrmNewGAPDataForm* frmNewGAPDataForm;

namespace gapentry {
std::string Text(const QLineEdit* edit);
std::string Text(const QComboBox* box);
// The ID the selected entry carries; 0 with none selected.
int32_t SelectedId(const QComboBox* box);
// clWindowText when valid, else clRed.
void SetLabelState(QLabel* label, bool valid);
}  // namespace gapentry

// Opens the entry on the inspection gapId (0: a new one) with owner as
// owner; its modal result, mrNone when it could not be created.
int OpenNewGAPData(QWidget* owner, int32_t gapId);
