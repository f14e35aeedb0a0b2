#pragma once
// A program folder for the AU list: two inspectors, AU records written
// straight into the tables (vehicle, VINs, AU) in the forms the import and
// the entry dialog leave, and the list window opened as the main window
// opens it.
#include "AUDataForm.h"
#include "DateTime.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "FormatSettings.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "VehicleSeedSupport.h"
#include "Vumoinit.h"
#include "platform/gui/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct TAuSeed {
  std::string date = "2024-05-01";
  std::string plate = "HH-AB 1";
  int group = 2;
  int vins = 1;  // the first is "VIN<vehicle ID>A", then B, C …
  int deleted = 0;
  int mask = 0;
  int survey = 0;
  int plateAssigned = 1;
  std::string plateUntil = "2026-05-01";
  int guideline = 5;
  int inspector = 1;  // 1 Karl Meier, 2 Anna Schulz, 0 none
  int result = 1;
  int resultBits = 0;
  std::string comment = "";
  std::string kba2 = "0603";
  std::string kba3 = "123";
  std::string firstRegistration = "2015-03-01";
};

// Writes the vehicle, its VINs and the AU; the AU's ID.
inline int32_t AddAU(const TAuSeed& s) {
  TDBToolkit db;
  const int32_t vehicleId = AddVehicle({.plate = s.plate,
                                        .group = s.group,
                                        .vins = s.vins,
                                        .firstRegistration = s.firstRegistration,
                                        .kba2 = s.kba2,
                                        .kba3 = s.kba3});
  int32_t auId = 0;
  EXPECT_TRUE(db.InsertGetId("AUs",
                             {{"VehicleID", std::to_string(vehicleId)},
                              {"InspectorID", std::to_string(s.inspector)},
                              {"AUDate", s.date},
                              {"AUResult", std::to_string(s.result)},
                              {"AUResultBitMask", std::to_string(s.resultBits)},
                              {"PlateAssigned", std::to_string(s.plateAssigned)},
                              {"PlateUntil", s.plateUntil},
                              {"Deleted", std::to_string(s.deleted)},
                              {"IncompleteMask", std::to_string(s.mask)},
                              {"Guideline", std::to_string(s.guideline)},
                              {"IncompleteSurvey", std::to_string(s.survey)},
                              {"Comment", s.comment}},
                             auId));
  return auId;
}

// count AUs on consecutive days back from 2024-12-31, plates "HH-N <i>".
inline void AddAUs(int count) {
  TDBTransaction transaction;
  const TDateTime last = EncodeDate(2024, 12, 31);
  for (int i = 0; i < count; ++i) {
    TAuSeed s;
    s.date = FormatDateTime("yyyy-mm-dd", last - i);
    s.plate = "HH-N " + std::to_string(i);
    AddAU(s);
  }
  EXPECT_TRUE(transaction.Commit());
}

class AuListTest : public ::testing::Test {
 protected:
  AuListTest() {
    FormatSettings.DateSeparator = '-';
    FormatSettings.ShortDateFormat = "yyyy/mm/dd";
    folder.LoadConfiguration();
    SetToday(2019, 6, 14);
    TDBToolkit db;
    EXPECT_TRUE(
        db.Exec("INSERT INTO Persons (ID, Surname, Lastname, AUResponsiblePerson, IsDefault) VALUES "
                "(1, 'Karl', 'Meier', 1, 1), (2, 'Anna', 'Schulz', 1, 0)"));
    HasIncompleteAUs = false;
  }
  ~AuListTest() override {
    SetClock({});
    AUDataFormOpeners() = {};
    HasIncompleteAUs = false;
  }

  static void SetToday(int year, int month, int day) {
    const TDateTime today = EncodeDate(year, month, day);
    SetClock([today] { return today; });
  }

  // Opens the list as the main window does; act works on it while open.
  int Show(std::function<void(TfrmAuData&)> act) {
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmAuData&>(form)); });
    OpenAUDataWindow(nullptr);
    return responder.Forms().empty() ? mrNone : responder.Forms().front().result;
  }

  // Column 0 of every data row.
  static std::vector<int> ShownIds(const TfrmAuData& f) {
    std::vector<int> ids;
    for (int row = 1; row < f.sgAU->RowCount(); ++row)
      if (!f.sgAU->Cells(0, row).empty()) ids.push_back(std::stoi(f.sgAU->Cells(0, row)));
    return ids;
  }
  static int RowOf(const TfrmAuData& f, int32_t id) {
    for (int row = 1; row < f.sgAU->RowCount(); ++row)
      if (f.sgAU->Cells(0, row) == std::to_string(id)) return row;
    return -1;
  }
  static std::string Column(const TfrmAuData& f, int32_t id, int col) {
    return f.sgAU->Cells(col, RowOf(f, id));
  }

  static void SetConfig(const std::string& key, const std::string& value) { ConfigMap[key] = value; }

  std::vector<std::string> BoxTexts() const { return ::BoxTexts(responder); }

  TestProgramFolder folder;
  TDialogResponder responder;
};
