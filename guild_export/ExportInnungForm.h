#pragma once
// "Jahr auswählen": the year and the parts (AU, GAP/GSP) of the yearly export
// for the KFZ-Innung; OK writes the archive and offers the companion
// printout, all inside the open dialog.
#include "Controls.h"
#include "Forms.h"

#include <QPushButton>

#include <memory>
#include <string>

class TCompany;
class TVirtualTable;
class VehicleList;

class TfrmExportInnung : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmExportInnung(QWidget* owner = nullptr);
  ~TfrmExportInnung() override;

  // The export run: checks, the archive path, the parts into one archive
  // written whole or not at all, then the companion printout and the
  // closing message.
  void btnOkClick();
  void edtExportJahrKeyPress(char16_t& key);
  void edtExportJahrExit();

  QWidget* Panel1;
  QLabel* Label1;
  TEdit* edtExportJahr;
  TUpDown* udJahr;
  QPushButton* btnOk;
  QPushButton* btnAbbrechen;
  TCheckBox* cbAU;
  TCheckBox* cbGAP;
  // The GAP/GSP defect statistics before they become the V2 entry.
  std::unique_ptr<TVirtualTable> VTMaengelstatistik;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  bool yearInRange() const;
  // The archive of the chosen parts, committed whole; false with the error
  // code of the part that failed and its reason.
  // yearVehicles receives the year's AUs the AU part read, for the companion.
  bool writeArchive(int year, const TCompany& company, const std::string& path, int& code,
                    std::string& reason, VehicleList& yearVehicles);
};

extern TfrmExportInnung* frmExportInnung;

// The main window's "Datenexport für KFZ-Innung...": one dialog at a time.
void OpenExportInnungWindow(QWidget* owner);

// The archive path for a name chosen in the save dialog: as chosen, with
// ".zip" appended unless it ends so in any case.
std::string ExportArchivePath(std::string chosen);
