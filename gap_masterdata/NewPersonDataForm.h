#pragma once
// "Personaldaten": enters a new inspector or changes one, with function,
// default-inspector flag, commissioner roles and the six training rows. In
// first-start mode the data start-up opens it to get the default inspector,
// and it offers to restore a backup instead.
#include "Controls.h"
#include "Forms.h"
#include "GuiTypes.h"
#include "Tperson.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <string>

class TfrmNewPersonDataForm : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmNewPersonDataForm(QWidget* owner = nullptr);

  void setFirstStartMode(bool firstStart);
  bool firstStartMode() const { return FirstStartMode; }

  // 0: a new person.
  int32_t PersonID = 0;

  void FormPaint();
  void btnOKClick();
  void btnAbbrechenClick();
  void btnImportBackupClick();
  void rbFachkraftClick();
  void rbPersonClick();
  void cbBeauftragterMouseDown();
  void cbBeauftragterKeyDown();
  void cbStellvertreterMouseDown();
  void cbStellvertreterKeyDown();
  void cbGAPBeauftragterMouseDown();
  void cbGAPBeauftragterKeyDown();
  void cbGAPStellvertreterMouseDown();
  void cbGAPStellvertreterKeyDown();

  void cbOttoClick() { trainingRowClick(0); }
  void cbDiesel7Click() { trainingRowClick(1); }
  void cbDiesel2Click() { trainingRowClick(2); }
  void cbKraftradClick() { trainingRowClick(3); }
  void cbGAPClick() { trainingRowClick(4); }
  void cbGSPClick() { trainingRowClick(5); }
  void dtpLetzteSchulungOttoChange() { lastTrainingChange(0); }
  void dtpLetzteSchulungDiesel7Change() { lastTrainingChange(1); }
  void dtpLetzteSchulungDiesel2Change() { lastTrainingChange(2); }
  void dtpLetzteSchulungKraftradChange() { lastTrainingChange(3); }
  void dtpLetzteSchulungGAPChange() { lastTrainingChange(4); }
  void dtpLetzteSchulungGSPChange() { lastTrainingChange(5); }
  void dtpLetzteSchulungOttoExit() { lastTrainingExit(0); }
  void dtpLetzteSchulungDiesel7Exit() { lastTrainingExit(1); }
  void dtpLetzteSchulungDiesel2Exit() { lastTrainingExit(2); }
  void dtpLetzteSchulungKraftradExit() { lastTrainingExit(3); }
  void dtpLetzteSchulungGAPExit() { lastTrainingExit(4); }
  void dtpLetzteSchulungGSPExit() { lastTrainingExit(5); }
  void dtpGeplanteSchulungOttoExit() { plannedTrainingExit(0); }
  void dtpGeplanteSchulungDiesel7Exit() { plannedTrainingExit(1); }
  void dtpGeplanteSchulungDiesel2Exit() { plannedTrainingExit(2); }
  void dtpGeplanteSchulungKraftradExit() { plannedTrainingExit(3); }
  void dtpGeplanteSchulungGAPExit() { plannedTrainingExit(4); }
  void dtpGeplanteSchulungGSPExit() { plannedTrainingExit(5); }

  void updateTrainingLabelColors();

  QGroupBox* gbPersonData;
  QLabel* lblName;
  TEdit* edtName;
  QLabel* lblFirstName;
  TEdit* edtFirstName;
  QLabel* lblIdentString;
  TEdit* edtIdentString;
  QGroupBox* gbPersonData1;
  TRadioButton* rbPerson;
  TRadioButton* rbFachkraft;
  TCheckBox* cbDefaultChecker;
  QGroupBox* gbPersonData2;
  TCheckBox* cbBeauftragter;
  TCheckBox* cbStellvertreter;
  QGroupBox* gbPersonData3;
  TCheckBox* cbGAPBeauftragter;
  TCheckBox* cbGAPStellvertreter;

  QGroupBox* gbPracticeData;
  QLabel* lblLetzteSchulung;
  QLabel* lblVorgeschriebeneSchulung;
  QLabel* lblGeplanteSchulung;
  QWidget* pnlSchoolOtto;
  TCheckBox* cbOtto;
  TDateTimePicker* dtpLetzteSchulungOtto;
  QLabel* lblOtto;
  TDateTimePicker* dtpGeplanteSchulungOtto;
  QWidget* pnlSchoolDiesel75;
  TCheckBox* cbDiesel7;
  TDateTimePicker* dtpLetzteSchulungDiesel7;
  QLabel* lblDiesel7;
  TDateTimePicker* dtpGeplanteSchulungDiesel7;
  QWidget* pnlSchoolDiesel28;
  TCheckBox* cbDiesel2;
  TDateTimePicker* dtpLetzteSchulungDiesel2;
  QLabel* lblDiesel2;
  TDateTimePicker* dtpGeplanteSchulungDiesel2;
  QWidget* pnlSchoolKrad;
  TCheckBox* cbKraftrad;
  TDateTimePicker* dtpLetzteSchulungKraftrad;
  QLabel* lblKraftrad;
  TDateTimePicker* dtpGeplanteSchulungKraftrad;
  QWidget* pnlSchoolGAP;
  TCheckBox* cbGAP;
  TDateTimePicker* dtpLetzteSchulungGAP;
  QLabel* lblGAP;
  TDateTimePicker* dtpGeplanteSchulungGAP;
  QWidget* pnlSchoolGSP;
  TCheckBox* cbGSP;
  TDateTimePicker* dtpLetzteSchulungGSP;
  QLabel* lblGSP;
  TDateTimePicker* dtpGeplanteSchulungGSP;

  QWidget* pnlButtons;
  QPushButton* btnOK;
  QPushButton* btnAbbrechen;
  QPushButton* btnImportBackup;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One training row, indexed by AUPermID.
  struct TTrainingRow {
    QWidget* panel;
    TCheckBox* check;
    TDateTimePicker* last;
    QLabel* label;
    TDateTimePicker* planned;
  };

  void createComponents();
  void connectHandlers();
  void trainingRowClick(int row);
  void lastTrainingChange(int row);
  void lastTrainingExit(int row);
  void plannedTrainingExit(int row);
  void showTrainingControls(int row, bool shown);
  // Label text and planned date of the row from its last-training date.
  void setRequiredTrainingLabel(int row);
  void setTrainingLabelColor(int row, TColor color);

  TPerson Person;
  bool FirstStartMode = false;
  bool noticeQueued = false;
  std::array<TTrainingRow, 6> rows{};
};

// The dialog while one of its openers shows it.
extern TfrmNewPersonDataForm* frmNewPersonDataForm;
// Opens the dialog with owner on the person (0: a new one). False when it
// could not be created or one is open already.
bool ShowPersonDialog(QWidget* owner, int32_t personId);
// True until the first-start notice has been shown in this program run.
extern bool firstStartNoticePending;

// The data start-up's first-start step: shows the dialog in first-start mode
// and tells whether it closed with OK. The shell installs it with
// SetFirstStartInspectorDialog before InitSequence.
bool ShowFirstStartInspectorDialog();

// Rule of the repeat training: due in the month of the last training, three
// years on. The label text ("5/2027") and the planned day (its first).
std::string RequiredTrainingText(TDateTime lastTraining);
TDateTime RequiredTrainingDate(TDateTime lastTraining);
// Overdue once today's month is past the due month.
bool TrainingOverdue(TDateTime lastTraining, TDateTime today);
