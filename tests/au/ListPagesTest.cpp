// The paged lists (AU list, GAP/GSP list, vehicle picker) after the records
// of their last page went away: a reload shows the page that is now the last,
// never one beyond it.
#include "AUVehicleSelectForm.h"
#include "AuListTestSupport.h"
#include "GAPDataForm.h"

#include <QDialog>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// What the list shows after the reload.
struct TPageSeen {
  QString label;
  bool previous = true;
  bool next = true;
  int rows = 0;  // data rows with an ID
};

int DataRows(TStringGrid& grid) {
  int rows = 0;
  for (int row = 1; row < grid.RowCount(); ++row) rows += grid.Cells(0, row).empty() ? 0 : 1;
  return rows;
}

void AddGAPs(int count) {
  TDBTransaction transaction;
  for (int i = 0; i < count; ++i) {
    const int32_t vehicle =
        AddVehicle({.plate = "HH-G " + std::to_string(i), .gasMode = "1", .kba1 = "0100"});
    int32_t id = 0;
    EXPECT_TRUE(TDBToolkit().InsertGetId("GAP",
                                         {{"VehicleID", std::to_string(vehicle)},
                                          {"InspectorID", "1"},
                                          {"GAPDate", "2019-03-15"},
                                          {"GasCheck", "2"},
                                          {"GAPResult", "1"},
                                          {"PlateAssigned", "1"},
                                          {"Deleted", "0"},
                                          {"VisualCheck", "1"},
                                          {"FunctionalCheck", "1"},
                                          {"TightnessCheck", "1"},
                                          {"Code", "0"},
                                          {"PropulsionID", "0"},
                                          {"MoreChanges", "0"}},
                                         id));
  }
  transaction.Commit();
}

void AddCars(int count) {
  TDBTransaction transaction;
  for (int i = 0; i < count; ++i) AddVehicle({.plate = "HH-N " + std::to_string(i)});
  transaction.Commit();
}

// Goes to page 2 of 2, deletes its one record from table and reloads.
template <class Form>
TPageSeen EmptyTheLastPage(Form& f, TStringGrid& grid, QToolButton& previous, QToolButton& next,
                           QLabel& label, const std::string& table, const std::function<void()>& reload) {
  next.click();
  EXPECT_EQ(label.text(), "Seite: 2 von 2");
  EXPECT_EQ(DataRows(grid), 1);
  EXPECT_TRUE(TDBToolkit().Exec("DELETE FROM " + table + " WHERE ID = ?", {grid.Cells(0, 1)}));
  reload();
  return {label.text(), previous.isVisibleTo(&f), next.isVisibleTo(&f), DataRows(grid)};
}

struct TListCase {
  const char* name;
  std::function<void()> seed;  // 251 records: two pages
  std::function<TPageSeen(TDialogResponder&)> emptyLastPage;
};

const TListCase kLists[] = {
    {"AUList", [] { AddAUs(251); },
     [](TDialogResponder& responder) {
       TPageSeen seen;
       responder.AnswerForm([&](QDialog& form) {
         auto& f = static_cast<TfrmAuData&>(form);
         seen = EmptyTheLastPage(f, *f.sgAU, *f.SpeedButton1, *f.SpeedButton2, *f.lblSite, "AUs",
                                 [&] { f.LoadList(); });
       });
       OpenAUDataWindow(nullptr);
       return seen;
     }},
    {"GAPList", [] { AddGAPs(251); },
     [](TDialogResponder& responder) {
       TPageSeen seen;
       responder.AnswerForm([&](QDialog& form) {
         auto& f = static_cast<TfrmGAPData&>(form);
         seen = EmptyTheLastPage(f, *f.sgGAP, *f.SpeedButton1, *f.SpeedButton2, *f.lblSite, "GAP",
                                 [&] { f.LoadGAPList(); });
       });
       OpenGAPDataWindow(nullptr);
       return seen;
     }},
    {"VehiclePicker", [] { AddCars(251); },
     [](TDialogResponder& responder) {
       TPageSeen seen;
       responder.AnswerForm([&](QDialog& form) {
         auto& f = static_cast<TfrmAUVehicleSelectForm&>(form);
         // The picker's next-page button is SpeedButton1.
         seen = EmptyTheLastPage(f, *f.sgVehicleSelect, *f.SpeedButton2, *f.SpeedButton1, *f.lblSite,
                                 "Vehicle", [&] { f.LoadVehicleList(); });
       });
       TVehicle vehicle;
       EXPECT_TRUE(PickVehicle(nullptr, vehicle, vsmCars));
       return seen;
     }},
};

class ListPages : public AuListTest, public ::testing::WithParamInterface<TListCase> {};

TEST_P(ListPages, AReloadAfterTheLastPageEmptiedShowsTheLastPageThereIs) {
  GetParam().seed();
  const TPageSeen seen = GetParam().emptyLastPage(responder);
  EXPECT_EQ(seen.label, "Seite: 1 von 1");
  EXPECT_FALSE(seen.previous);
  EXPECT_FALSE(seen.next) << "no way to a page that does not exist";
  EXPECT_EQ(seen.rows, 250);
  EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, ListPages, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
