#pragma once
// "Programmkonfiguration": the program settings of the configuration row
// (folders, automatic backup, reminders and stock warnings, update check,
// autostart, glue seals, import switches, GAP/GSP). The dialog works on a
// copy of ConfigMap; "Speichern" writes the whole row through
// SaveConfiguration, and ConfigMap holds the new values at once.
#include "Controls.h"
#include "Forms.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <cstdint>
#include <string>
#include <vector>

class TfrmProgramConfiguration : public TVumoForm {
  Q_OBJECT

 public:
  // Fills the controls from ConfigMap.
  explicit TfrmProgramConfiguration(QWidget* owner = nullptr);

  void fillControls();
  void updateImportDirEnabled();
  // Lets Backspace and the digits through; any other typed character is dropped.
  void filterDigitKey(QObject* sender, char16_t& key);
  // Writes the controls into the configuration, then runs the environment
  // check; true when it was saved.
  bool storeControls();

  void sbtnSelectBackupDirClick();
  void sbtnSelectTABFileDirClick();
  void edtBackupDirExit();
  void edtTABFileDirExit();
  void chkEnableGlueBadgeAUClick();
  void cbGAPActivateClick();
  void chkTABImportClick();
  void btnResetClick();
  void btnSpeichernClick();
  void btnSchliessenClick();
  void edtBackupIntervalKeyPress(char16_t& key);
  void edtBackupWarnIntervalKeyPress(char16_t& key);
  void edtWarnTrainingDaysKeyPress(char16_t& key);
  void edtWarnServiceDaysKeyPress(char16_t& key);
  void edtWarnCalibrationDaysKeyPress(char16_t& key);
  void edtWarnGlueBadgeInventoryValueKeyPress(char16_t& key);
  void edtWarnAUBadgeInventoryValueKeyPress(char16_t& key);
  void edtWarnParticleBadgeInventoryValueKeyPress(char16_t& key);
  void edtWarnGAPBadgeInventoryValueKeyPress(char16_t& key);

  QTabWidget* pcTabs;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  QWidget* TabSheet3;

  TEdit* edtBackupDir;
  QToolButton* sbtnSelectBackupDir;
  TEdit* edtTABFileDir;
  QToolButton* sbtnSelectTABFileDir;
  TCheckBox* chkTABImport;
  TCheckBox* chkCheckForUpdates;
  TCheckBox* chkAutoStart;
  TCheckBox* chkAutoBackup;
  TEdit* edtBackupInterval;
  TCheckBox* chkEnableGlueBadgeParticle;
  TCheckBox* chkEnableGlueBadgeAU;
  TCheckBox* chkAlwaysAssignAUBadge;
  TCheckBox* cbxIgnoreDuplicateImport;

  TCheckBox* chkWarnGlueBadgeInventory;
  TEdit* edtWarnGlueBadgeInventoryValue;
  TCheckBox* chkWarnAUBadgeInventory;
  TEdit* edtWarnAUBadgeInventoryValue;
  TCheckBox* chkWarnParticleBadgeInventory;
  TEdit* edtWarnParticleBadgeInventoryValue;
  TCheckBox* chkWarnGAPBadgeInventory;
  TEdit* edtWarnGAPBadgeInventoryValue;
  TCheckBox* chkBackupWarn;
  TEdit* edtBackupWarnInterval;
  TCheckBox* chkWarnTraining;
  TEdit* edtWarnTrainingDays;
  TCheckBox* chkWarnService;
  TEdit* edtWarnServiceDays;
  TCheckBox* chkWarnCalibration;
  TEdit* edtWarnCalibrationDays;

  QGroupBox* gbModule;
  TCheckBox* cbGAPActivate;

  QPushButton* btnSpeichern;
  QPushButton* btnReset;
  QPushButton* btnSchliessen;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  struct TTextKey {
    const char* key;
    TEdit* edit;
    const char* emptyValue;  // what an empty number field saves; null for the folders
  };
  struct TFlagKey {
    const char* key;
    TCheckBox* box;
  };
  void createComponents();
  void connectHandlers();
  void checkFolder(TEdit* edit);
  std::vector<TTextKey> textKeys() const;
  std::vector<TFlagKey> flagKeys() const;

  bool controlsFilled = false;
  int32_t environmentProblems = 0;  // of the check after the last save
};

// The open configuration dialog, or null.
extern TfrmProgramConfiguration* frmProgramConfiguration;
