#pragma once
// For the builders' tests: rows of the tables they read, inserted with bound
// values (an empty TSQLParam is NULL); a dataset's records as texts; a
// project printed from a dataset with the statistics window's variables.
#include "ReportPage.h"
#include "Sqlclass.h"
#include "Treportmanager.h"
#include "VirtualTable.h"

#include <map>
#include <string>
#include <vector>

// Runs a statement that must succeed; returns the new row's id.
int InsertRow(const std::string& sql, const TSQLParams& params);

int AddVehicle(const std::string& plate, TSQLParam vehicleGroup = 3);
void AddVIN(int vehicle, const std::string& vin);
int AddPerson(const std::string& surname, const std::string& lastname, int responsible = 0, int assigned = 0,
              TSQLParam deleted = 0);
// A training class of an inspector.
void AddTraining(int person, int klass, TSQLParam lastTraining, TSQLParam nextTraining);

struct TAUSeed {
  TSQLParam Date;
  int Vehicle = 0;
  TSQLParam Result = 1;
  TSQLParam Assigned = 0;
  TSQLParam PlateUntil = "1899-12-30";
  TSQLParam Mask = 0;
  TSQLParam Deleted = 0;
  int Inspector = 0;
};
int AddAU(const TAUSeed& au);

// A row of BadgesInventory; returns its ID.
int AddMovement(int badgeType, TSQLParam count, TSQLParam date, TSQLParam deleted = 0, int reason = 0);
void AddAUBadge(int movement, int au, TSQLParam badgeYear);
void AddParticleBadge(int movement, TSQLParam colour);
// A particulate badge row with its vehicle and codes; returns its ID.
int AddParticleBadge(int movement, TSQLParam colour, TSQLParam vehicle, TSQLParam vehicleType,
                     TSQLParam engineType, TSQLParam kba1);
// A glue seal: its receipt, the issue that used it (0: free), its use.
void AddGlueBadge(int receipt, TSQLParam issue, TSQLParam au, TSQLParam particleBadge,
                  const std::string& prefix, TSQLParam number);

struct TGAPSeed {
  TSQLParam Date;
  int Vehicle = 0;
  TSQLParam GasCheck = 2;
  TSQLParam Visual = 1, Functional = 1, Tightness = 1;
  TSQLParam Result = 1;
  TSQLParam Assigned = 1;
  TSQLParam Deleted = 0;
  int Inspector = 0;
  TSQLParam LastPrint = TSQLParam();
};
int AddGAP(const TGAPSeed& gap);
// The vehicle's VehicleExtInfo row.
void AddExtInfo(int vehicle, TSQLParam gasMode, const std::string& kba1 = "");

// Field name -> text, per record in dataset order.
using TRecordTexts = std::map<std::string, std::string>;
std::vector<TRecordTexts> Records(TDataSet& dataSet);
// The records after the leading one, fields in the given order; a leading
// record with any field set is a test failure.
std::vector<std::vector<std::string>> DataRows(TDataSet& dataSet, const std::vector<std::string>& fields);

// Prints resources/Reports/<project> from the dataset's first record into
// <dir>/<project>.pdf as the statistics window does (its variables for year
// plus the given ones); returns pdftotext's text. The print result must be 0.
std::string PrintedText(const std::string& project, TDataSet& dataSet, int year,
                        const TReportVariables& variables, const std::string& dir);
// The same print's pages as laid out (for where a text stands).
TReportDocument PrintedPages(const std::string& project, TDataSet& dataSet, int year,
                             const TReportVariables& variables);
