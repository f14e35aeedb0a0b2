// The vehicle picker: its listings, paging, search, sort and the pick.
#include "AUVehicleSelectForm.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "FormatSettings.h"
#include "SearchConfigForm.h"
#include "Sqlclass.h"
#include "Tdbtoolkit_old.h"
#include "VehicleSeedSupport.h"
#include "platform/gui/GridTestSupport.h"
#include "platform/gui/WindowTestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Adds cars with the plates "HH-N 0" to "HH-N count-1". One transaction spans the loop, so a few
// hundred rows do not each need a commit of their own.
void AddCars(int count) {
  TDBTransaction transaction;
  for (int i = 0; i < count; ++i) AddVehicle({.plate = "HH-N " + std::to_string(i)});
  EXPECT_TRUE(transaction.Commit());
}

// Each test gets a new fixture and with it its own program folder, responder and vehicle record.
// vehicle is the record the picker writes to, and it outlives the window so that the pick can be
// checked after closing.
class VehicleSelect : public ::testing::Test {
 protected:
  VehicleSelect() {
    // These settings put the year first in a short date. The listing test still expects
    // "02.01.2012" in the grid, so the shown dates do not follow them.
    FormatSettings.DateSeparator = '-';
    FormatSettings.ShortDateFormat = "yyyy/mm/dd";
    folder.LoadConfiguration();
  }

  // Opens the picker in mode as a caller does; act works on it while open.
  void Show(int mode, std::function<void(TfrmAUVehicleSelectForm&)> act) {
    // The answer is registered before PickVehicle opens the window, because that call comes back
    // only once the window has closed. PickVehicle's result tells that the window was created, not
    // that something was picked, so it is true after Escape as well.
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmAUVehicleSelectForm&>(form)); });
    EXPECT_TRUE(PickVehicle(nullptr, vehicle, mode));
  }

  // Reads the record IDs from column 0, from the top down, so a test can compare the order too.
  // Row 0 holds the captions. An empty listing still has a blank row, which is skipped because
  // std::stoi throws on an empty string.
  static std::vector<int> ShownIds(const TfrmAUVehicleSelectForm& f) {
    std::vector<int> ids;
    for (int row = 1; row < f.sgVehicleSelect->RowCount(); ++row)
      if (!f.sgVehicleSelect->Cells(0, row).empty())
        ids.push_back(std::stoi(f.sgVehicleSelect->Cells(0, row)));
    return ids;
  }
  static std::string Cell(const TfrmAUVehicleSelectForm& f, int32_t id, int col) {
    for (int row = 1; row < f.sgVehicleSelect->RowCount(); ++row)
      if (f.sgVehicleSelect->Cells(0, row) == std::to_string(id)) return f.sgVehicleSelect->Cells(col, row);
    return "<none>";
  }
  static std::vector<std::string> Captions(const TfrmAUVehicleSelectForm& f) {
    std::vector<std::string> captions;
    for (int col = 0; col < f.sgVehicleSelect->ColCount(); ++col)
      captions.push_back(f.sgVehicleSelect->Cells(col, 0));
    return captions;
  }
  // Return makes the edit emit returnPressed, which the form passes to edtSearchKeyPress and from
  // there to sbSearchClick, the same handler the search button uses.
  static void Search(TfrmAUVehicleSelectForm& f, const QString& text) {
    f.edtSearch->setText(text);
    QTest::keyClick(f.edtSearch, Qt::Key_Return);
  }
  // Row 0 is the caption row. The press there reaches sgVehicleSelectMouseDown with a small y,
  // which sorts by the column and also leaves the form in the state where OK picks nothing.
  static void ClickHeader(TfrmAUVehicleSelectForm& f, int col) {
    ShowGrid(*f.sgVehicleSelect, f.sgVehicleSelect->width(), f.sgVehicleSelect->height());
    ClickCell(*f.sgVehicleSelect, col, 0);
  }
  // The :: is needed: inside the class the plain name finds this member, which takes no argument.
  std::vector<std::string> BoxTexts() const { return ::BoxTexts(responder); }

  TestProgramFolder folder;
  TDialogResponder responder;
  TVehicle vehicle;
};

TEST_F(VehicleSelect, CarsShowNewestFirstRegistrationFirstWithTheirFirstVin) {
  const int32_t older = AddVehicle({.plate = "HH-A 1", .group = 8, .firstRegistration = "2004-05-17"});
  const int32_t newer = AddVehicle({.plate = "HH-B 2", .vins = 3, .firstRegistration = "2012-01-02"});
  // 1899-12-30 is day zero of Delphi dates and counts as no date. The cell stays empty and the
  // vehicle comes last when the newest are first.
  const int32_t unset = AddVehicle({.plate = "HH-C 3", .firstRegistration = "1899-12-30"});
  AddVehicle({.plate = "HH-M 4", .group = 100});
  AddVehicle({.plate = "HH-X 5", .vins = 0});  // not in the VIN view
  // A leftover ID from an earlier pick. It must be 0 as soon as the list is shown, before the user
  // has chosen anything.
  vehicle.ID = 77;
  Show(vsmCars, [&](TfrmAUVehicleSelectForm& f) {
    EXPECT_EQ(f.windowTitle(), "Fahrzeugauswahl");
    EXPECT_EQ(Captions(f),
              (std::vector<std::string>{"", "Erstzulassung", "Fahrzeug Kennzeichen", "Fahrzeuggruppe",
                                        "Identifikations Nr.", "KBA 2", "KBA 3"}));
    // Width -1 hides the ID column; its cells can still be read, which ShownIds and the pick rely
    // on.
    EXPECT_EQ(f.sgVehicleSelect->ColWidths(0), -1);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{newer, older, unset}));
    EXPECT_EQ(Cell(f, newer, 1), "02.01.2012");
    EXPECT_EQ(Cell(f, unset, 1), "") << "a zero date shows empty";
    EXPECT_EQ(Cell(f, newer, 2), "HH-B 2");
    EXPECT_EQ(Cell(f, newer, 3), "Otto mit G-Kat");
    EXPECT_EQ(Cell(f, older, 3), "Unbekannt");
    // With three VINs the cell shows the first and counts the other two as "+2". A single VIN has
    // no suffix.
    EXPECT_EQ(Cell(f, newer, 4), "VIN" + std::to_string(newer) + "A +2");
    EXPECT_EQ(Cell(f, older, 4), "VIN" + std::to_string(older) + "A");
    EXPECT_EQ(Cell(f, newer, 5), "0603");
    EXPECT_EQ(Cell(f, newer, 6), "123");
    EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 1");
    EXPECT_EQ(vehicle.ID, 0) << "a listing forgets an earlier pick";
    QTest::keyClick(&f, Qt::Key_Escape);
  });
  // Escape goes through FormKeyPress, which clicks btnAbbrechen, hence mrCancel.
  EXPECT_EQ(responder.Forms().front().result, mrCancel);
  EXPECT_EQ(vehicle.ID, 0);
  EXPECT_EQ(frmAUVehicleSelectForm, nullptr);
}

TEST_F(VehicleSelect, MotorcyclesAndTheIdListShowOnlyTheirVehicles) {
  const int32_t car1 = AddVehicle({.plate = "A"});
  AddVehicle({.plate = "B"});
  const int32_t car3 = AddVehicle({.plate = "C"});
  const int32_t bike1 = AddVehicle({.plate = "M1", .group = 100});
  const int32_t bike2 = AddVehicle({.plate = "M2", .group = 101});
  // This test is about which vehicles are listed, not their order, so both sides are compared in
  // ascending ID order.
  auto sorted = [](std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  Show(vsmMotorcycles, [&](TfrmAUVehicleSelectForm& f) {
    EXPECT_EQ(sorted(ShownIds(f)), (std::vector<int>{bike1, bike2}));
  });
  // Show opens the picker by mode only, so the answer for the ID list is registered by hand.
  responder.AnswerForm([&](QDialog& form) {
    auto& f = static_cast<TfrmAUVehicleSelectForm&>(form);
    // The list mixes two cars with a motorcycle of group 101, and all three appear: the given IDs
    // decide, not the vehicle group. Cars and motorcycles outside the list stay out.
    EXPECT_EQ(sorted(ShownIds(f)), (std::vector<int>{car1, car3, bike2}));
    EXPECT_EQ(f.List.Total(), 3);
  });
  EXPECT_TRUE(PickVehicleAmong(nullptr, vehicle, {car1, car3, bike2}));
}

// The first showing with nothing to pick from tells why, and the window
// closes by itself.
struct TNothingToPickCase {
  const char* name;
  bool locked;  // another program holds the database past the busy timeout
  const char* text;
  TMsgDlgType kind;
};

class VehicleSelectNothingToPick : public VehicleSelect,
                                   public ::testing::WithParamInterface<TNothingToPickCase> {};

// A car is the sole vehicle stored, so the motorcycle listing has nothing to show in either case.
TEST_P(VehicleSelectNothingToPick, TellsWhyAndTheWindowClosesItself) {
  const TNothingToPickCase& c = GetParam();
  AddVehicle({.plate = "A"});
  std::optional<TOtherProgramLock> other;
  // The lock is taken after the vehicle is stored, since the insert itself needs the database. The
  // optional keeps it held while the picker runs, until reset() below.
  if (c.locked) {
    ASSERT_TRUE(other.emplace(folder.DatabasePath()).Held());
  }
  bool closedItself = false;
  Show(vsmMotorcycles, [&](TfrmAUVehicleSelectForm& f) {
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.text}));
    EXPECT_EQ(responder.Boxes().front().kind, c.kind);
    EXPECT_TRUE(ShownIds(f).empty());
    EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 1");
    EXPECT_TRUE(f.isVisible()) << "the close comes after the box";
    // FormShow queues the close instead of calling it, so the window is still visible until the
    // event loop runs once.
    QApplication::processEvents();
    closedItself = !f.isVisible();
  });
  other.reset();
  EXPECT_TRUE(closedItself);
  EXPECT_EQ(vehicle.ID, 0);
}

// No motorcycle is stored in the locked case either, yet it must report the failed read as an
// error and not claim that nothing was found.
INSTANTIATE_TEST_SUITE_P(
    FirstShowing, VehicleSelectNothingToPick,
    ::testing::Values(TNothingToPickCase{"no_motorcycles", false, "Keine Fahrzeuge gefunden.", mtInformation},
                      TNothingToPickCase{"list_unreadable", true,
                                         "Die Fahrzeugliste konnte nicht gelesen werden.\nDie Datenbank ist "
                                         "durch ein anderes Programm gesperrt.",
                                         mtError}),
    [](const auto& info) { return info.param.name; });

// lastPageRows is the row count after one click forward. The test takes that page for the last
// one, so a case can have one or two pages, not more.
struct TPagingCase {
  const char* name;
  int cars;
  int pages;
  int lastPageRows;
};

class VehicleSelectPaging : public VehicleSelect, public ::testing::WithParamInterface<TPagingCase> {};

TEST_P(VehicleSelectPaging, PagesHold250Cars) {
  const TPagingCase& c = GetParam();
  AddCars(c.cars);
  Show(vsmCars, [&](TfrmAUVehicleSelectForm& f) {
    const QString of = QString(" von %1").arg(c.pages);
    EXPECT_EQ(f.lblSite->text(), "Seite: 1" + of);
    // With 251 cars page 1 shows 250 and page 2 the remaining one.
    EXPECT_EQ(ShownIds(f).size(), size_t(std::min(c.cars, 250)));
    // isVisibleTo asks whether the button would show if the form does, so the answer does not
    // depend on the form itself being visible.
    EXPECT_FALSE(f.SpeedButton2->isVisibleTo(&f));
    EXPECT_EQ(f.SpeedButton1->isVisibleTo(&f), c.pages > 1);
    // This leaves just the lambda; the check for message boxes after Show still runs.
    if (c.pages == 1) return;
    f.SpeedButton1->click();
    EXPECT_EQ(f.lblSite->text(), "Seite: 2" + of);
    EXPECT_EQ(ShownIds(f).size(), size_t(c.lastPageRows));
    EXPECT_FALSE(f.SpeedButton1->isVisibleTo(&f));
    EXPECT_TRUE(f.SpeedButton2->isVisibleTo(&f));
    // A search starts on its first page.
    Search(f, "HH-N 1");
    // The search starts from page 2. Of the plates 0 to 250, those beginning with 1 match: 1, 10
    // to 19 and 100 to 199, which is 111 rows and fits on one page. Staying on page 2 would show
    // none of them.
    EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 1");
    EXPECT_EQ(ShownIds(f).size(), size_t(f.List.Total()));
    EXPECT_FALSE(f.SpeedButton2->isVisibleTo(&f));
  });
  EXPECT_TRUE(BoxTexts().empty());
}

// The two cases sit on either side of the page limit: 250 cars must not produce an empty second
// page, and 251 must produce one with a single row.
INSTANTIATE_TEST_SUITE_P(Cars, VehicleSelectPaging,
                         ::testing::Values(TPagingCase{"exactly_a_page", 250, 1, 250},
                                           TPagingCase{"one_more", 251, 2, 1}),
                         [](const auto& info) { return info.param.name; });

// The registration years fall from 2010 to 2007 in the order of insertion, so newest first gives
// lpg, cng, odd, none. The last one is a motorcycle without gas data: it is listed all the same,
// with an empty gas cell, while the unknown mode "7" reads "undefiniert".
TEST_F(VehicleSelect, GasSystemListingShowsTheGasModeAndItsKeys) {
  const int32_t lpg =
      AddVehicle({.plate = "L", .firstRegistration = "2010-01-01", .gasMode = "1", .kba1 = "4711"});
  const int32_t cng =
      AddVehicle({.plate = "C", .firstRegistration = "2009-01-01", .gasMode = "0", .kba1 = "0815"});
  const int32_t odd =
      AddVehicle({.plate = "O", .firstRegistration = "2008-01-01", .gasMode = "7", .kba1 = "1"});
  const int32_t none = AddVehicle({.plate = "N", .group = 100, .firstRegistration = "2007-01-01"});
  Show(vsmGasSystem, [&](TfrmAUVehicleSelectForm& f) {
    EXPECT_EQ(Captions(f),
              (std::vector<std::string>{"", "Erstzulassung", "Fahrzeug Kennzeichen", "GAS-Antrieb",
                                        "Identifikations Nr.", "KBA 1", "KBA 2", "KBA 3"}));
    EXPECT_EQ(ShownIds(f), (std::vector<int>{lpg, cng, odd, none}));
    EXPECT_EQ(Cell(f, lpg, 3), "LPG");
    EXPECT_EQ(Cell(f, cng, 3), "CNG");
    EXPECT_EQ(Cell(f, odd, 3), "undefiniert");
    EXPECT_EQ(Cell(f, none, 3), "");
    EXPECT_EQ(Cell(f, lpg, 5), "4711");
    EXPECT_EQ(Cell(f, lpg, 4), "VIN" + std::to_string(lpg) + "A");
    // KBA 1 is an extra column in this layout, so KBA 3 is column 7 here and column 6 in the car
    // listing.
    EXPECT_EQ(Cell(f, lpg, 7), "123");
  });
}

// Each search runs on a fresh picker with the given searchable columns.
struct TSearchCase {
  const char* name;
  int mode;
  int fields;
  const char* typed;
  std::vector<const char*> plates;  // the plates found
};

class VehicleSelectSearch : public VehicleSelect, public ::testing::WithParamInterface<TSearchCase> {};

TEST_P(VehicleSelectSearch, FindsWhatTheSearchedColumnsHold) {
  const TSearchCase& c = GetParam();
  AddVehicle({.plate = "HH-\"Q\" 1", .firstRegistration = "2004-05-17", .gasMode = "0", .kba1 = "1"});
  AddVehicle({.plate = "HH-100% 2", .firstRegistration = "2004-05-18", .gasMode = "1", .kba1 = "1"});
  AddVehicle({.plate = "HH-CNG 3", .firstRegistration = "2005-04-17"});
  AddVehicle({.plate = "B-5.2004", .firstRegistration = "2006-01-01"});
  // The picker reads the stored column choice when it is shown, so it has to be written before
  // Show. As an UPDATE this relies on the setting's row already being there.
  TDBToolkit().Exec("UPDATE VUMOUserSettings SET value = ? WHERE setting = ?",
                    {std::to_string(c.fields), "SEARCH_FIELDS_AUVEHICLESELECTFORM_SGVEHICLESELECT"});
  Show(c.mode, [&](TfrmAUVehicleSelectForm& f) {
    Search(f, QString::fromUtf8(c.typed));
    std::vector<std::string> plates;
    for (int id : ShownIds(f)) plates.push_back(Cell(f, id, 2));
    std::sort(plates.begin(), plates.end());
    std::vector<std::string> expected(c.plates.begin(), c.plates.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(plates, expected);
    // Total counts the matches of the whole search, not just those on the page, so it also catches
    // rows missing from the grid.
    EXPECT_EQ(f.List.Total(), int(expected.size()));
  });
}

// "05.2004" finds the dates 2004-05-17 and 2004-05-18 but not 2005-04-17. In "HH-1%2" the percent
// sign stands for the "00% " of "HH-100% 2". "CNG" in the gas column finds the vehicle stored with
// mode "0"; in lower case it is not taken as the mode's name and matches just the plate "HH-CNG
// 3".
INSTANTIATE_TEST_SUITE_P(
    Texts, VehicleSelectSearch,
    ::testing::Values(TSearchCase{"double_quote", vsmCars, 20, "\"Q\"", {"HH-\"Q\" 1"}},
                      TSearchCase{"percent_is_a_wildcard", vsmCars, 20, "HH-1%2", {"HH-100% 2"}},
                      TSearchCase{"injection_stays_text", vsmCars, 20, "\" or 1=1 --", {}},
                      TSearchCase{"month_and_year", vsmCars, 2, "05.2004", {"HH-\"Q\" 1", "HH-100% 2"}},
                      TSearchCase{"day_month_year", vsmCars, 2, "17.05.2004", {"HH-\"Q\" 1"}},
                      TSearchCase{"short_month_as_typed", vsmCars, 4, "5.2004", {"B-5.2004"}},
                      TSearchCase{"no_column_lists_all",
                                  vsmCars,
                                  0,
                                  "nothing",
                                  {"HH-\"Q\" 1", "HH-100% 2", "HH-CNG 3", "B-5.2004"}},
                      TSearchCase{"gas_mode_by_its_name", vsmGasSystem, 8, "CNG", {"HH-\"Q\" 1"}},
                      TSearchCase{"gas_mode_lower_case_as_typed", vsmGasSystem, 8 | 4, "cng", {"HH-CNG 3"}},
                      TSearchCase{"cng_without_the_gas_column", vsmGasSystem, 4, "CNG", {"HH-CNG 3"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(VehicleSelect, ResetListsAllAgainAndTheColumnChoiceChangesWhatIsSearched) {
  const int32_t a = AddVehicle({.plate = "HH-A 1", .kba2 = "7777"});
  const int32_t b = AddVehicle({.plate = "HH-B 2"});
  Show(vsmCars, [&](TfrmAUVehicleSelectForm& f) {
    // The default mask 20 lacks bit 5, the KBA 2 column, so the value is stored but not found.
    Search(f, "7777");
    EXPECT_TRUE(ShownIds(f).empty()) << "KBA 2 is not searched by default";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Keine Fahrzeuge gefunden."}));
    EXPECT_TRUE(f.isVisible()) << "only the first showing closes itself";
    f.sbSearchReset->click();
    EXPECT_EQ(f.edtSearch->text(), "");
    EXPECT_EQ(ShownIds(f).size(), 2u);
    // Registered before the click, because the click opens the settings dialog and returns after
    // it has closed.
    responder.AnswerForm([](QDialog& form) {
      auto& config = static_cast<TfrmSearchConfig&>(form);
      for (auto& [column, box] : config.columnBoxes) box->setChecked(column == 5);
      config.btnOk->click();
    });
    f.sbSearchConfiguration->click();
    // Ticking column 5 alone gives the mask 32. The same text that found nothing before now finds
    // vehicle a.
    EXPECT_EQ(f.SearchFields, 1 << 5);
    Search(f, "7777");
    EXPECT_EQ(ShownIds(f), (std::vector<int>{a}));
  });
  (void)b;
}

// The list opens sorted by column 1, newest first, so the first click on that column reverses it,
// while a click on another column starts descending.
TEST_F(VehicleSelect, HeaderClicksSortAndToggleWithTiesByIdAndOkAfterThemPicksNothing) {
  const int32_t a = AddVehicle({.plate = "B", .firstRegistration = "2010-01-01"});
  const int32_t b = AddVehicle({.plate = "A", .firstRegistration = "2011-01-01"});
  const int32_t c = AddVehicle({.plate = "A", .firstRegistration = "2012-01-01"});
  Show(vsmCars, [&](TfrmAUVehicleSelectForm& f) {
    EXPECT_EQ(ShownIds(f), (std::vector<int>{c, b, a}));
    ClickHeader(f, 1);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{a, b, c})) << "the shown sort column turns ascending";
    ClickHeader(f, 2);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{a, c, b})) << "a new column sorts descending, ties by ID";
    ClickHeader(f, 2);
    // The tie between the two plates "A" follows the direction of the sort: c before b when
    // descending, b before c when ascending.
    EXPECT_EQ(ShownIds(f), (std::vector<int>{b, c, a}));
    // The last press was on the caption row, so OK closes the window with mrOk but loads no
    // vehicle. That is why callers have to look at the ID and not at the result.
    f.btnOk->click();
  });
  EXPECT_EQ(responder.Forms().front().result, mrOk);
  EXPECT_EQ(vehicle.ID, 0);
}

// The vehicle of 2011 sorts before the one of 2010, so it is in row 1, which is current after
// showing and is also the row double-clicked.
TEST_F(VehicleSelect, PickLoadsTheVehicleOfTheRow) {
  AddVehicle({.plate = "A", .firstRegistration = "2010-01-01"});
  const int32_t picked =
      AddVehicle({.plate = "HH-P 9", .vins = 2, .firstRegistration = "2011-01-01", .kba2 = "4444"});
  struct TCase {
    const char* name;
    std::function<void(TfrmAUVehicleSelectForm&)> pick;
  } cases[] = {
      {"ok right after showing takes the current row", [](TfrmAUVehicleSelectForm& f) { f.btnOk->click(); }},
      {"double click",
       [](TfrmAUVehicleSelectForm& f) {
         ShowGrid(*f.sgVehicleSelect, f.sgVehicleSelect->width(), f.sgVehicleSelect->height());
         ClickCell(*f.sgVehicleSelect, 2, 1);
         DoubleClickCell(*f.sgVehicleSelect, 2, 1);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a new record the second case could pass on the plate, KBA 2 and VINs loaded by the
    // first.
    vehicle = TVehicle();
    Show(vsmCars, c.pick);
    // The responder keeps the forms of both runs, so the latest is at the back.
    EXPECT_EQ(responder.Forms().back().result, mrOk);
    EXPECT_EQ(vehicle.ID, picked);
    EXPECT_EQ(vehicle.LicensePlate, "HH-P 9");
    EXPECT_EQ(vehicle.KBA2, "4444");
    EXPECT_EQ(vehicle.VINs.Count(), 2u);
  }
}

}  // namespace
