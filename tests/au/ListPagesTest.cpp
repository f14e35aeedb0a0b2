// The paged lists (AU list, GAP/GSP list, vehicle picker) after the records
// of their last page went away: a reload shows the page that is now the last,
// never one beyond it. And the same lists when their query fails.
#include "AUVehicleSelectForm.h"
#include "AuListTestSupport.h"
#include "GAPDataForm.h"
#include "Sqlclass.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the list shows after the reload.
struct TPageSeen {
  QString label;
  // Both start as true, the opposite of what the reload test expects, so that test cannot pass if
  // its handler did not run.
  bool previous = true;
  bool next = true;
  int rows = 0;  // data rows with an ID
};

// Starts at 1 to leave out the header. Rows with an empty first column are not counted, so a blank
// row left in an empty grid gives 0.
int DataRows(TStringGrid& grid) {
  int rows = 0;
  for (int row = 1; row < grid.RowCount(); ++row) rows += grid.Cells(0, row).empty() ? 0 : 1;
  return rows;
}

void AddGAPs(int count) {
  // One transaction spans all the inserts, and the Commit at the end must succeed before a window
  // is opened on the rows.
  TDBTransaction transaction;
  for (int i = 0; i < count; ++i) {
    // Every record gets a vehicle of its own, with plates running from "HH-G 0".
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
  EXPECT_TRUE(transaction.Commit());
}

void AddCars(int count) {
  TDBTransaction transaction;
  for (int i = 0; i < count; ++i) AddVehicle({.plate = "HH-N " + std::to_string(i)});
  EXPECT_TRUE(transaction.Commit());
}

// The controls of a paged list window.
struct TListWindow {
  // The pointers belong to the open window, so a TListWindow is of use only inside the handler
  // that built it.
  QDialog* form;
  TStringGrid* grid;
  QToolButton* previous;
  QToolButton* next;
  QLabel* label;
  std::function<void()> reload;
  QLineEdit* searchBox;
  std::function<void()> search;

  TPageSeen Seen() const {
    // isVisibleTo asks whether a button would show along with its form, so the answer does not
    // depend on the form itself being on screen.
    return {label->text(), previous->isVisibleTo(form), next->isVisibleTo(form), DataRows(*grid)};
  }
};

struct TListCase {
  // Becomes the suffix of the test name, so it may hold only letters, digits and underscores. It
  // is also the key to the expected message in FailedListLoads.
  const char* name;
  // Put into the DELETE statement as it stands; the table needs an ID column matching column 0 of
  // the grid.
  const char* table;
  std::function<void()> seed;  // 251 records: two pages
  // Opens the window and runs act on it while it is shown.
  std::function<void(TDialogResponder&, const std::function<void(TListWindow&)>&)> open;
};

// Maps three different windows onto the same set of controls, so one test body serves them all. A
// further list needs an entry here and a message in FailedListLoads.
const TListCase kLists[] = {
    {"AUList", "AUs", [] { AddAUs(251); },
     [](TDialogResponder& responder, const std::function<void(TListWindow&)>& act) {
       // Capturing by reference works because the handler runs during the open call below, while
       // responder and act still exist.
       responder.AnswerForm([&](QDialog& form) {
         auto& f = static_cast<TfrmAuData&>(form);
         TListWindow w{&f,
                       f.sgAU,
                       f.SpeedButton1,
                       f.SpeedButton2,
                       f.lblSite,
                       [&f] { f.LoadList(); },
                       f.edtSearch,
                       [&f] { f.sbSearchClick(); }};
         act(w);
       });
       OpenAUDataWindow(nullptr);
     }},
    {"GAPList", "GAP", [] { AddGAPs(251); },
     [](TDialogResponder& responder, const std::function<void(TListWindow&)>& act) {
       responder.AnswerForm([&](QDialog& form) {
         auto& f = static_cast<TfrmGAPData&>(form);
         TListWindow w{&f,
                       f.sgGAP,
                       f.SpeedButton1,
                       f.SpeedButton2,
                       f.lblSite,
                       [&f] { f.LoadGAPList(); },
                       f.edtSearch,
                       [&f] { f.sbSearchClick(); }};
         act(w);
       });
       OpenGAPDataWindow(nullptr);
     }},
    {"VehiclePicker", "Vehicle", [] { AddCars(251); },
     [](TDialogResponder& responder, const std::function<void(TListWindow&)>& act) {
       responder.AnswerForm([&](QDialog& form) {
         auto& f = static_cast<TfrmAUVehicleSelectForm&>(form);
         // The picker's next-page button is SpeedButton1.
         TListWindow w{&f,
                       f.sgVehicleSelect,
                       f.SpeedButton2,
                       f.SpeedButton1,
                       f.lblSite,
                       [&f] { f.LoadVehicleList(); },
                       f.edtSearch,
                       [&f] { f.sbSearchClick(); }};
         act(w);
       });
       TVehicle vehicle;
       EXPECT_TRUE(PickVehicle(nullptr, vehicle, vsmCars));
     }},
};

// Takes over the folder, the clock and the responder of AuListTest; the parameter chooses the
// list.
class ListPages : public AuListTest, public ::testing::WithParamInterface<TListCase> {};

TEST_P(ListPages, AReloadAfterTheLastPageEmptiedShowsTheLastPageThereIs) {
  GetParam().seed();
  TPageSeen seen;
  GetParam().open(responder, [&](TListWindow& w) {
    // A page holds 250 rows, so the second one shows just the 251st record.
    w.next->click();
    EXPECT_EQ(w.label->text(), "Seite: 2 von 2");
    EXPECT_EQ(DataRows(*w.grid), 1);
    // Deletes behind the window's back: it still stands on page 2 when the reload finds 250
    // records, which fill one page.
    EXPECT_TRUE(TDBToolkit().Exec("DELETE FROM " + std::string(GetParam().table) + " WHERE ID = ?",
                                  {w.grid->Cells(0, 1)}));
    w.reload();
    // Copied out as plain values, because the controls are not to be touched after the window has
    // closed.
    seen = w.Seen();
  });
  EXPECT_EQ(seen.label, "Seite: 1 von 1");
  EXPECT_FALSE(seen.previous);
  EXPECT_FALSE(seen.next) << "no way to a page that does not exist";
  EXPECT_EQ(seen.rows, 250);
  EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, ListPages, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// The lists while another program holds the database locked past the busy
// timeout: a page change, reload or search says the list could not be read
// and keeps the rows, the page and the search box's text of those rows on
// screen; once the lock is gone the list goes on from there.
class FailedListLoads : public ListPages {};

// Second line of the expected box, the same for all three lists; the first line names the list.
const std::string kLockedCause = "Die Datenbank ist durch ein anderes Programm gesperrt.";

TEST_P(FailedListLoads, TellTheFailureAndKeepTheShownPage) {
  // Looked up with at(), which throws for a case name without an entry instead of comparing with
  // an empty text.
  const std::map<std::string, std::string> texts = {
      {"AUList", "Die AU-Liste konnte nicht gelesen werden."},
      {"GAPList", "Die GAP/GSP-Liste konnte nicht gelesen werden."},
      {"VehiclePicker", "Die Fahrzeugliste konnte nicht gelesen werden."}};
  GetParam().seed();
  GetParam().open(responder, [&](TListWindow& w) {
    w.next->click();
    // Taken on page 2 before the lock. It is the state that every failed step below has to leave
    // untouched.
    const TPageSeen before = w.Seen();
    const std::string firstId = w.grid->Cells(0, 1);
    ASSERT_EQ(before.label, "Seite: 2 von 2");

    // Held through a pointer so that the lock can be released halfway through the test, while the
    // window stays open.
    auto other = std::make_unique<TOtherProgramLock>(folder.DatabasePath());
    // Without the lock the steps would simply succeed, so there is no point in going on. The
    // ASSERT leaves this handler, not the whole test.
    ASSERT_TRUE(other->Held());
    // The boxes shown since the last look.
    size_t seen = responder.Boxes().size();
    // Returns the boxes added since the last call and moves the mark on, so it may be called once
    // per step. After the first step it returns box 0 and sets seen to 1; the second step then
    // starts at box 1.
    auto newBoxes = [&] {
      const std::vector<std::string> all = BoxTexts();
      const std::vector<std::string> since(all.begin() + std::ptrdiff_t(seen), all.end());
      seen = all.size();
      return since;
    };
    // Three ways into the same query: turning the page, reloading and searching. They run one
    // after the other on the same window, so a state spoilt by one step shows up in the next.
    const std::vector<std::function<void()>> steps = {[&] { w.previous->click(); }, w.reload,
                                                      [&] {
                                                        // The text is changed before the search fails. The
                                                        // box must then go back to empty, since the rows
                                                        // still on screen were read without a search.
                                                        w.searchBox->setText("HH-N 1");
                                                        w.search();
                                                      }};
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      steps[i]();
      // Compares the whole list, so a second box for the same failure would also be an error.
      EXPECT_EQ(newBoxes(), std::vector<std::string>{texts.at(GetParam().name) + "\n" + kLockedCause});
      EXPECT_EQ(responder.Boxes().back().kind, mtError);
      const TPageSeen after = w.Seen();
      EXPECT_EQ(after.label, before.label);
      EXPECT_EQ(after.rows, before.rows);
      EXPECT_EQ(w.grid->Cells(0, 1), firstId);
      EXPECT_EQ(w.searchBox->text(), "") << "the search of the rows shown";
    }
    // The lock must be gone before the next click, which has to read the database again.
    other.reset();

    // Shows that the failed click on the same button did not count: from page 2 it leads to page
    // 1. Had the page number moved during the failure, this click would start from page 1 instead.
    w.previous->click();
    EXPECT_TRUE(newBoxes().empty());
    EXPECT_EQ(w.label->text(), "Seite: 1 von 2") << "on from the page that was shown";
    EXPECT_EQ(DataRows(*w.grid), 250);
  });
}

INSTANTIATE_TEST_SUITE_P(Lists, FailedListLoads, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
