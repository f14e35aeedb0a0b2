/*
 * Drives the search settings dialog through its real buttons and checks the caller's bit set, in
 * which bit n stands for grid column n. A test lays out a grid, Show() opens the dialog on it with
 * a callback that works the open form, and the assertions afterwards look at the modal result,
 * searchFields and the stored user setting. The grid's object name decides under which key a
 * choice is saved, or whether it is saved at all.
 */
#include "SearchConfigForm.h"

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "MultiStringGrid.h"
#include "Tvumoconfiguration.h"
#include "platform/gui/WindowTestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TfrmSearchConfig* frmSearchConfig = nullptr;

// The AU list's grid: eleven columns, the vehicle group ID hidden.
void LayoutAUGrid(TMultiStringGrid& grid, const char* name = "sgAU") {
  // The name matters beyond the layout: the dialog and LoadSearchFields() find the setting by it.
  grid.setObjectName(name);
  const char* captions[] = {" ID",          "Datum der AU",    "Fahrzeuggruppe", "FahrzeuggruppenID",
                            "KFZ Ident-Nr", "Kennzeichen",     "Nächste AU",     "Plakette / Siegel",
                            "Prüfername",   "Schlüssel-Nr. 2", "Schlüssel-Nr. 3"};
  grid.SetColCount(11);
  grid.SetFixedCols(0);
  grid.SetRowCount(2);
  grid.SetFixedRows(1);
  for (int c = 0; c < 11; ++c) grid.SetCells(c, 0, captions[c]);
  // A width of -1 hides the column while it keeps its index, so the columns after it still use
  // bits 4 and up.
  grid.SetColWidths(3, -1);
}

// The dialog gets pointers to searchFields and grid, so both live in the fixture and outlast it.
// Each test starts with the bit set 48.
class SearchConfig : public ::testing::Test {
 protected:
  // Shows the dialog on grid with the bit set; act works on it while open.
  int Show(std::function<void(TfrmSearchConfig&)> act) {
    // The callback is registered first, since ShowModalForm() returns only when the form is
    // closed. It is captured by value and so stays valid inside the responder.
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmSearchConfig&>(form)); });
    return ShowModalForm(frmSearchConfig,
                         [this] { return new TfrmSearchConfig(&searchFields, &grid, nullptr); });
  }
  // Sets each box, not only the named ones: with {1, 2} the boxes 4 and 5 that were ticked at the
  // start are cleared. An empty set clears them all.
  static void Tick(TfrmSearchConfig& form, std::set<int> columns) {
    for (auto& [column, box] : form.columnBoxes) box->setChecked(columns.count(column) > 0);
  }

  TestProgramFolder folder;
  TDialogResponder responder;
  TMultiStringGrid grid;
  // 48 is 16 + 32, bits 4 and 5, so the dialog opens with columns 4 and 5 ticked.
  int32_t searchFields = 48;
};

TEST_F(SearchConfig, OffersTheVisibleColumnsWithoutGapsAndTicksTheBitSet) {
  LayoutAUGrid(grid);
  std::vector<int> offered;
  std::vector<int> ticked;
  Show([&](TfrmSearchConfig& form) {
    for (auto& [column, box] : form.columnBoxes) {
      offered.push_back(column);
      if (box->isChecked()) ticked.push_back(column);
    }
    EXPECT_EQ(form.columnBoxes.at(0)->text(), " ID");
    EXPECT_EQ(form.columnBoxes.at(0)->y(), 30);
    // Boxes stand 20 pixels apart: column 0 at 30, column 2 at 70. Column 3 is hidden, so column 4
    // takes the next place at 90 instead of 110.
    EXPECT_EQ(form.columnBoxes.at(2)->y(), 70);
    EXPECT_EQ(form.columnBoxes.at(4)->y(), 90) << "no gap for the hidden column";
    EXPECT_EQ(form.columnBoxes.at(4)->text(), "KFZ Ident-Nr");
    EXPECT_EQ(form.columnBoxes.at(4)->x(), 18);
    EXPECT_EQ(form.windowTitle(), "Such-Einstellungen");
    form.btnAbbrechen->click();
  });
  EXPECT_EQ(offered, (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(ticked, (std::vector<int>{4, 5}));
  EXPECT_EQ(responder.Forms().back().result, mrCancel);
}

TEST_F(SearchConfig, LayoutGrowsWithTheOfferedColumns) {
  // Six columns with one hidden leave five boxes. The group box is then 125 high and starts at 8,
  // and the controls below it are placed from its lower edge at 133.
  grid.SetColCount(6);
  grid.SetColWidths(2, -1);
  Show([](TfrmSearchConfig& form) {
    EXPECT_EQ(form.columnBoxes.size(), 5u);
    EXPECT_EQ(form.OuterHeight(), 216);
    EXPECT_EQ(form.gbSearchConfig->height(), 125);
    EXPECT_EQ(form.cbSaveSettings->y(), 8 + 125 + 7);
    EXPECT_EQ(form.btnOk->y(), 8 + 125 + 29);
    EXPECT_EQ(form.btnAbbrechen->y(), 8 + 125 + 29);
    EXPECT_EQ(form.width(), 216);
  });
}

TEST_F(SearchConfig, NoColumnChosenKeepsTheDialogAndTheBitSet) {
  LayoutAUGrid(grid);
  const int result = Show([&](TfrmSearchConfig& form) {
    // OK with no box ticked must leave the form open, so the callback has to end it with the
    // cancel button; that is why the result is mrCancel.
    Tick(form, {});
    form.btnOk->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(searchFields, 48);
    form.btnAbbrechen->click();
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(searchFields, 48);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
  EXPECT_EQ(responder.Boxes()[0].buttons, mbOK);
  EXPECT_EQ(responder.Boxes()[0].text, "Bitte wählen Sie mindestens ein Such-Kriterium aus.");
}

TEST_F(SearchConfig, OkWithoutSavingChangesOnlyTheCallersBitSet) {
  LayoutAUGrid(grid);
  const int result = Show([](TfrmSearchConfig& form) {
    // Columns 1 and 2 give 2 + 4 = 6 in the caller's variable. The save box is not touched, so the
    // stored setting keeps its 48.
    Tick(form, {1, 2});
    form.btnOk->click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(searchFields, 6);
  EXPECT_EQ(GetUserSetting("SEARCH_FIELDS_AUDATAFORM_SGAU"), "48");
}

TEST_F(SearchConfig, SavedChoiceIsStoredAndRestored) {
  const struct {
    const char* grid;
    const char* key;
  } cases[] = {{"sgAU", "SEARCH_FIELDS_AUDATAFORM_SGAU"},
               {"sgGAP", "SEARCH_FIELDS_GAPDATAFORM_SGGAP"},
               {"sgVehicleSelect", "SEARCH_FIELDS_AUVEHICLESELECTFORM_SGVEHICLESELECT"}};
  for (const auto& c : cases) {
    LayoutAUGrid(grid, c.grid);
    // The round before left 6 here; without the reset the dialog would already open with the
    // wanted boxes ticked.
    searchFields = 48;
    Show([](TfrmSearchConfig& form) {
      Tick(form, {1, 2});
      form.cbSaveSettings->setChecked(true);
      form.btnOk->click();
    });
    EXPECT_EQ(GetUserSetting(c.key), "6") << c.grid;
    // The window reads it when it opens next time, and the dialog shows it.
    int32_t restored = LoadSearchFields(c.grid, 0);
    // The default passed in is 0, so a 6 can only have come from the stored setting.
    EXPECT_EQ(restored, 6) << c.grid;
    searchFields = restored;
    std::vector<int> ticked;
    Show([&](TfrmSearchConfig& form) {
      for (auto& [column, box] : form.columnBoxes)
        if (box->isChecked()) ticked.push_back(column);
    });
    EXPECT_EQ(ticked, (std::vector<int>{1, 2})) << c.grid;
  }
}

TEST_F(SearchConfig, OtherGridStoresNothing) {
  // This grid name has no setting of its own. The choice still reaches the caller, bit 0 giving 1,
  // but the AU setting keeps 48 and loading returns the default it was given, here 17.
  LayoutAUGrid(grid, "sgPersons");
  Show([](TfrmSearchConfig& form) {
    Tick(form, {0});
    form.cbSaveSettings->setChecked(true);
    form.btnOk->click();
  });
  EXPECT_EQ(searchFields, 1);
  EXPECT_EQ(GetUserSetting("SEARCH_FIELDS_AUDATAFORM_SGAU"), "48");
  EXPECT_EQ(GetUserSetting("SGPERSONS"), "");
  EXPECT_EQ(LoadSearchFields("sgPersons", 17), 17);
}

TEST_F(SearchConfig, EscapeCancels) {
  LayoutAUGrid(grid);
  const int result = Show([](TfrmSearchConfig& form) {
    Tick(form, {1});
    // The key goes to the widget that has the focus, so the form must be active with the focus on
    // OK before Escape is sent.
    ASSERT_TRUE(ActivateAt(form, form.btnOk));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(searchFields, 48);
}

}  // namespace
