#pragma once
// "Statistiken": for one year, the workshop's statistics and evidence lists.
// A single report is filled into one memory dataset of the window and
// printed by its report component; a printout of several parts goes
// through a ReportPrinter.
#include "Controls.h"
#include "Forms.h"
#include "Lists.h"
#include "ReportComponent.h"
#include "Tcompany.h"
#include "Treportmanager.h"
#include "VirtualTable.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <string>

#include "Reportprinter.h"
#include "Reporttablebuilders.h"

struct TSingleReport;
// The evidence printouts of the window, by vehicle class.
enum class TEvidenceKind { Otto, DieselUpTo35t, DieselOver35t, Motorcycle };

class TfrmStatistics : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmStatistics(QWidget* owner = nullptr);
  ~TfrmStatistics() override;

  // The year field.
  void edtYearKeyPress(char16_t& key);
  void edtYearChange();
  void edtYearExit();

  void LLDefineVariables(TReportComponent& sender, bool designMode, int& percentage, bool& isLastRecord);
  void LLDefineFields(TReportComponent& sender, bool designMode, int& percentage, bool& isLastRecord);

  // One report from CurrentDataSet: the designer or the preview; the
  // engine's result.
  int PrintReport(const std::string& projectFile);
  // A printout of several parts, designed or printed; its result.
  int RunReportPrinter(ReportPrinter& printer);
  // The months of a test overview; 1 and 12 unless a range was confirmed.
  void SelectMonthRange(int& firstMonth, int& lastMonth);

  // The seventeen yearly AU defect statistics of Year in one preview.
  void btnMaengelstatistikClick();
  // The monthly evidence sheets of Year, one part per month and category
  // with vehicles.
  void btnPruefnachweiseOttoClick();
  void btnPruefnachweiseDieselBis35tClick();
  void btnPruefnachweiseDieselUeber35tClick();
  void btnPruefnachweiseKraftradClick();

  QWidget* Panel3;
  QLabel* lblYear;
  TEdit* edtYear;
  TUpDown* udYearUpDown;
  TCheckBox* chkOpenInDesigner;
  QTabWidget* pcTabs;
  QWidget* Panel4;
  QPushButton* btnClose;

  QGroupBox* grpFahrzeugeAU;
  QPushButton* btnMaengelstatistik;
  QPushButton* btnPruefuebersicht;
  QGroupBox* grpFahrzeugeGAPGSP;
  QPushButton* btnGAPGSPMaengelstatistik;
  QPushButton* btnGAPGSPPruefuebersicht;
  QGroupBox* GroupBox9;
  QPushButton* btnPruefnachweiseOtto;
  QPushButton* btnPruefnachweiseDieselBis35t;
  QPushButton* btnPruefnachweiseDieselUeber35t;
  QPushButton* btnPruefnachweiseKraftrad;
  QPushButton* btnPruefnachweiseGAPGSP;

  QGroupBox* GroupBox3;
  QPushButton* btnBestandsnachweisNachweissiegel;
  QPushButton* btnSonderabgaengeNachweissiegel;
  QGroupBox* GroupBox4;
  QPushButton* btnBestandsnachweisKFZKlebesiegel;
  QPushButton* btnSonderabgaengeKFZKlebesiegel;
  QPushButton* btnVerklebteSiegel;
  QPushButton* btnFreieSiegelnummern;
  QGroupBox* GroupBox5;
  QPushButton* btnBestandsnachweisFeinstaub;
  QPushButton* btnSonderabgaengeFeinstaub;
  QPushButton* btnVerklebteFeinstaub;
  QGroupBox* grpPlakettenGAPGSP;
  QPushButton* btnGAPGSPBestandsnachweisPlaketten;
  QPushButton* btnGAPGSPSonderAbgaengePlaketten;

  QGroupBox* GroupBox6;
  QLabel* Label1;
  TComboBox* cmbRevisionSelect;
  QPushButton* btnRevision;
  QGroupBox* grpRevisionGAPGSP;
  QLabel* Label2;
  TComboBox* cmbGAPGSPRevisionSelect;
  QPushButton* btnGAPGSPRevision;

  QGroupBox* GroupBox7;
  QPushButton* btnPersonaldaten;
  QPushButton* btnSchulungsplan;
  QGroupBox* GroupBox8;
  QPushButton* Button2;

  TReportComponent LL;
  std::unique_ptr<TVirtualTable> VTPruefuebersicht;
  std::unique_ptr<TVirtualTable> VTPlakettenbestandNachweissiegel;
  std::unique_ptr<TVirtualTable> VTPlakettenbestandKFZKlebesiegel;
  std::unique_ptr<TVirtualTable> VTPlakettenbestandFeinstaub;
  std::unique_ptr<TVirtualTable> VTZuSonderabgaenge;
  std::unique_ptr<TVirtualTable> VTVerklebteFeinstaub;
  std::unique_ptr<TVirtualTable> VTVerklebteKlebesiegel;
  std::unique_ptr<TVirtualTable> VTFreieKFZKlebesiegel;
  std::unique_ptr<TVirtualTable> VTRevision;
  std::unique_ptr<TVirtualTable> VTSchulungsplan;
  std::unique_ptr<TVirtualTable> VTPersonaldaten;
  std::unique_ptr<TVirtualTable> VTPruefmittelliste;
  std::unique_ptr<TVirtualTable> VTPlakettenbestandGAPGSP;
  std::unique_ptr<TVirtualTable> VTPruefuebersichtGAPGSP;
  std::unique_ptr<TVirtualTable> VTMaengelstatistikGAPGSP;
  std::unique_ptr<TVirtualTable> VTPruefnachweiseGAPGSP;

  TVirtualTable* CurrentDataSet = nullptr;
  // Extra variables; an entry stays defined for every later report while
  // the window lives.
  TReportVariables ReportVariables;
  // The company of the report being printed, read before its data.
  TCompany ReportCompany;
  int Year = 0;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  void createPages();
  // Every single-report button runs its entry of one table; a button whose
  // report is not there stays disabled.
  void connectSingleReports();
  void SingleReportClick(const TSingleReport& report);
  void FillRevisionList(TComboBox* list, TAuditKind kind);
  // False for a year outside 1900 to 2099: leaving the field has shown its
  // box, and nothing is printed for it.
  bool YearAccepted() const;
  void PrintEvidence(TEvidenceKind kind);
};

// The globals of a printout of the year and the seventeen yearly AU defect
// statistics as its parts.
void AddYearlyStatisticsParts(ReportPrinter& printer, int year);
// The globals and the parts of an evidence printout of the year; step runs
// once per category of every month with vehicles. The year's AUs are read
// once and split by month.
void AddEvidenceParts(ReportPrinter& printer, TEvidenceKind kind, int year,
                      const std::function<void()>& step);
// The same from a month's vehicles as monthVehicles gives them, asked once
// per pass and month (a month's own query serves the tests as reference).
using TMonthVehicles = std::function<VehicleList(int month)>;
void AddEvidenceParts(ReportPrinter& printer, TEvidenceKind kind, int year, const std::function<void()>& step,
                      const TMonthVehicles& monthVehicles);

// "Januar" … "Dezember" for 1 … 12, else empty.
std::string MonthName(int month);
// 'A' for 1 … 'Z' for 26 (no range check).
char NumberToLetter(int number);

// One part of a printout: a table of its own filled through fill from
// vehicles (which loses the vehicles the table's category takes), added with
// the variables as they stand. True when the part was added.
// The yearly statistic's table has the twelve month rows.
bool AddYearlyStatisticsReport(ReportPrinter& printer, const std::string& projectFile,
                               const std::string& exportName, ReportTableBuilder fill, VehicleList& vehicles,
                               ReportPrinter::VariableMap& variables, bool skipIfEmpty);
// The evidence table has one row per vehicle taken.
bool AddTestRecordReport(ReportPrinter& printer, const std::string& projectFile,
                         const std::string& exportName, ReportTableBuilder fill, VehicleList& vehicles,
                         ReportPrinter::VariableMap& variables, bool skipIfEmpty);

extern TfrmStatistics* frmStatistics;

// Statistik → Anzeigen...: the window, modal over owner.
void OpenStatisticsWindow(QWidget* owner);
