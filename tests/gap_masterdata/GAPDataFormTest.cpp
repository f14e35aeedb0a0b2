// The GAP/GSP list: filters, search, paging, sort and the record actions.
#include "GAPDataForm.h"

#include "MasterDataTestSupport.h"
#include "NewGAPDataForm.h"
#include "ReportForms.h"
#include "ReportTestSupport.h"
#include "Tcompany.h"
#include "VehicleSeedSupport.h"
#include "platform/gui/GridTestSupport.h"

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

// What a test wants to differ from the usual record. The tests fill it with designated
// initializers, which must follow the order of the fields here, so moving a field breaks their
// calls.
struct TGapSeed {
  std::string date = "2019-03-15";
  std::string plate = "HH-G 1";
  std::string gasMode = "1";  // empty: no VehicleExtInfo row
  int vins = 1;
  int deleted = 0;
  int plateAssigned = 1;
};

// Fixture for the list window. Records are seeded first, then Show opens the window and runs the
// test's steps inside it, and the database and the recorded boxes are checked after it has closed.
class GAPList : public MasterDataTest {
 protected:
  GAPList() {
    // The year buttons run from two years before this date to one year after it, here 2017 to
    // 2020, and a printed certificate is stamped 2019-06-14. Tests below rely on both.
    SetToday(2019, 6, 14);
    // Id 1 is the InspectorID that AddGAP writes into its records.
    Exec("INSERT INTO Persons (ID, Surname, Lastname) VALUES (1, 'Karl', 'Meier')");
    Exec("INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID) VALUES (1, 4)");
    // The control number is needed: without one the list refuses to enter or print a test.
    Exec(
        "INSERT INTO CompanyData (ID, Name, GAPControlNumber, GAPorGSP) VALUES (1, 'Gaswerk Nord', '12-345', "
        "1)");
  }

  // Adds a vehicle of its own for each test and links the two, so ids of vehicles rise in the
  // order of the calls. An empty gasMode leaves out the first key number as well, otherwise it is
  // "0100", which a search case below looks for. A failed insert marks the test as failed and
  // returns 0.
  static int32_t AddGAP(const TGapSeed& s) {
    const int32_t vehicle = AddVehicle(
        {.plate = s.plate, .vins = s.vins, .gasMode = s.gasMode, .kba1 = s.gasMode.empty() ? "" : "0100"});
    int32_t id = 0;
    EXPECT_TRUE(TDBToolkit().InsertGetId("GAP",
                                         {{"VehicleID", std::to_string(vehicle)},
                                          {"InspectorID", "1"},
                                          {"GAPDate", s.date},
                                          {"GasCheck", "2"},
                                          {"GAPResult", "1"},
                                          {"PlateAssigned", std::to_string(s.plateAssigned)},
                                          {"Deleted", std::to_string(s.deleted)},
                                          {"VisualCheck", "1"},
                                          {"FunctionalCheck", "1"},
                                          {"TightnessCheck", "1"},
                                          {"Code", "0"},
                                          {"PropulsionID", "0"},
                                          {"MoreChanges", "0"}},
                                         id));
    return id;
  }
  static void AddGAPs(int count) {
    // One transaction for the whole series, as SQLite would otherwise commit each insert by
    // itself, which is slow for 500 records.
    TDBTransaction transaction;
    for (int i = 0; i < count; ++i) AddGAP({.plate = "HH-N " + std::to_string(i)});
    EXPECT_TRUE(transaction.Commit());
  }

  // Queues act, then opens the window, and returns when the window has closed. Code after a call
  // of Show therefore sees the final state. Values that act captured by reference are valid while
  // it runs, since the caller is still waiting here.
  void Show(std::function<void(TfrmGAPData&)> act) {
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmGAPData&>(form)); });
    OpenGAPDataWindow(nullptr);
  }
  // Ids of the page on show, from top to bottom, not of the whole result. Rows without an id are
  // skipped, because an empty list may still have a blank row and stoi throws on an empty text.
  static std::vector<int> ShownIds(const TfrmGAPData& f) {
    std::vector<int> ids;
    for (int row = 1; row < f.sgGAP->RowCount(); ++row)
      if (!f.sgGAP->Cells(0, row).empty()) ids.push_back(std::stoi(f.sgGAP->Cells(0, row)));
    return ids;
  }
  // Takes a copy, so the caller's order is left as it was.
  static std::vector<int> Sorted(std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static std::string Cell(const TfrmGAPData& f, int32_t id, int col) {
    for (int row = 1; row < f.sgGAP->RowCount(); ++row)
      if (f.sgGAP->Cells(0, row) == std::to_string(id)) return f.sgGAP->Cells(col, row);
    return "<none>";
  }
  // Leaves the selection as it was when the id is not on the page.
  static void Select(TfrmGAPData& f, int32_t id) {
    for (int row = 1; row < f.sgGAP->RowCount(); ++row)
      if (f.sgGAP->Cells(0, row) == std::to_string(id)) f.sgGAP->SetRow(row);
  }
  // Bit n stands for grid column n, so 2 is the date in column 1 and 24 = 8 + 16 is the VIN and
  // the plate in columns 3 and 4. It has to be stored before the window opens. Being an UPDATE, it
  // needs the setting's row to exist.
  static void SetSearchFields(int fields) {
    Exec("UPDATE VUMOUserSettings SET value = '" + std::to_string(fields) +
         "' WHERE setting = 'SEARCH_FIELDS_GAPDATAFORM_SGGAP'");
  }
};

TEST_F(GAPList, OpensNewestFirstWithItsColumnsAndTexts) {
  // The opposite of the defaults in several columns: gas mode 0 is shown as CNG, an unassigned
  // plate as "nicht zugeteilt", and two VINs make the list choose one.
  const int32_t older =
      AddGAP({.date = "2018-01-02", .plate = "HH-A 1", .gasMode = "0", .vins = 2, .plateAssigned = 0});
  // Without a VehicleExtInfo row the gas column has to say "undefiniert".
  const int32_t newer = AddGAP({.date = "2019-04-03", .plate = "HH-B 2", .gasMode = ""});
  AddGAP({.plate = "HH-D 3", .deleted = 1});
  Show([&](TfrmGAPData& f) {
    EXPECT_EQ(f.windowTitle(), "GAP- / GSP-Erfassen");
    const std::vector<std::string> captions = {
        " ID",      "Datum der GAP", "Gasanlage",       "KFZ Ident-Nr",    "Kennzeichen",
        "Plakette", "Prüfername",    "Schlüssel-Nr. 1", "Schlüssel-Nr. 2", "Schlüssel-Nr. 3"};
    for (int col = 0; col < 10; ++col) EXPECT_EQ(f.sgGAP->Cells(col, 0), captions[size_t(col)]);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{newer, older}));
    // Today is set to 2019, so the four buttons stand for 2017, 2018, 2019 and 2020.
    EXPECT_EQ(f.rbYear1->text(), "2017");
    EXPECT_EQ(f.rbYear4->text(), "2020");
    EXPECT_EQ(f.rbYear1_4->text(), "2017-2020");
    EXPECT_EQ(Cell(f, newer, 1), "03.04.2019");
    EXPECT_EQ(Cell(f, newer, 2), "undefiniert");
    EXPECT_EQ(Cell(f, older, 2), "CNG");
    EXPECT_EQ(Cell(f, older, 3).substr(0, 3), "VIN");
    EXPECT_EQ(Cell(f, older, 3).back(), 'A') << "the lower-id VIN";
    EXPECT_EQ(Cell(f, older, 5), "nicht zugeteilt");
    EXPECT_EQ(Cell(f, newer, 5), "zugeteilt");
    EXPECT_EQ(Cell(f, newer, 6), "Karl Meier");
    EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 1");
    // Ends the window the way the Abbrechen key does, which the result mrCancel below confirms.
    QTest::keyClick(&f, Qt::Key_Escape);
  });
  EXPECT_EQ(responder.Forms().front().result, mrCancel);
  EXPECT_EQ(frmGAPData, nullptr);
}

TEST_F(GAPList, YearsAndTheDeletedSwitchChooseTheRecords) {
  // The first two dates are neighbours on either side of the start of 2017, so an error of one day
  // at the edge of the range shows up.
  const int32_t y2016 = AddGAP({.date = "2016-12-31"});
  const int32_t y2017 = AddGAP({.date = "2017-01-01"});
  const int32_t y2019 = AddGAP({.date = "2019-06-01"});
  const int32_t y2019Deleted = AddGAP({.date = "2019-07-01", .deleted = 1});
  const int32_t y2020 = AddGAP({.date = "2020-01-01"});
  Show([&](TfrmGAPData& f) {
    // The table holds pointers to the window's buttons and can therefore be built inside the
    // handler only. The expected ids are listed in the order of creation, which is ascending, to
    // match Sorted.
    struct TCase {
      TRadioButton* radio;
      bool deleted;
      std::vector<int> shown;
    } cases[] = {
        {f.rbYearAll, false, {y2016, y2017, y2019, y2020}},
        {f.rbYearAll, true, {y2016, y2017, y2019, y2019Deleted, y2020}},
        {f.rbYear3, false, {y2019}},
        {f.rbYear3, true, {y2019, y2019Deleted}},
        {f.rbYear1_4, false, {y2017, y2019, y2020}},
        {f.rbYear1_4, true, {y2017, y2019, y2019Deleted, y2020}},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.radio->text().toStdString() << c.deleted);
      // Either switch reloads the list by itself, as no search or reload is called before the
      // check.
      c.radio->setChecked(true);
      f.cbIsDeleted->setChecked(c.deleted);
      EXPECT_EQ(Sorted(ShownIds(f)), c.shown);
      // The total counts the whole result, not the page. Both agree here because the few records
      // fit on one page.
      EXPECT_EQ(f.List.Total(), int(c.shown.size()));
    }
    const std::vector<int> shown = ShownIds(f);
    // The grid has its captions in row 0, so index 0 of the ids is row 1. This relies on the last
    // case having left the deleted records visible.
    const int row = 1 + int(std::find(shown.begin(), shown.end(), y2019Deleted) - shown.begin());
    EXPECT_EQ(TCustomizedGrid::CellColor(f.sgGAP, 1, row), TCustomizedGrid::RowColor("1"));
  });
}

// One search: fields is the bit mask of searched columns, typed the text, and plates the plates of
// the records it must find. An empty plate stands for the vehicle without a VIN, whose plate the
// list leaves blank.
struct TSearchCase {
  const char* name;
  int fields;
  const char* typed;
  std::vector<const char*> plates;
};

class GAPListSearch : public GAPList, public ::testing::WithParamInterface<TSearchCase> {};

// Four records differ in date, plate, gas mode and badge, so that each text can hit some and miss
// others. Two plates contain quotes, which have to reach the database as plain characters.
TEST_P(GAPListSearch, FindsWhatTheSearchedColumnsHold) {
  const TSearchCase& c = GetParam();
  AddGAP({.date = "2019-03-15", .plate = "HH-1 O'NE", .gasMode = "1"});
  AddGAP({.date = "2019-03-16", .plate = "HH-\"2\"", .gasMode = "0", .plateAssigned = 0});
  AddGAP({.date = "2018-03-15", .plate = "B-3.2019", .gasMode = ""});
  AddGAP({.date = "2017-01-01", .plate = "HH-OHNE", .gasMode = "", .vins = 0});  // no VIN: no plate shown
  // Comes before Show, because the window opens with the stored columns.
  SetSearchFields(c.fields);
  Show([&](TfrmGAPData& f) {
    f.edtSearch->setText(QString::fromUtf8(c.typed));
    // Return starts the search; setting the text is not relied on for that.
    QTest::keyClick(f.edtSearch, Qt::Key_Return);
    std::vector<std::string> plates;
    for (int id : ShownIds(f)) plates.push_back(Cell(f, id, 4));
    std::sort(plates.begin(), plates.end());
    std::vector<std::string> expected(c.plates.begin(), c.plates.end());
    // Both lists are sorted, as the order of the hits is not what this test is about.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(plates, expected);
    EXPECT_EQ(f.List.Total(), int(expected.size()));
  });
}

// "03.2019" in the date column finds 15.03.2019 and 16.03.2019 but not 15.03.2018. "3.2019" in the
// plate column is taken as typed and finds the plate B-3.2019. Words such as "zugeteilt" or "CNG"
// hit when their own column is searched, and find nothing when it is not. With an empty text or no
// column chosen, the search hides nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, GAPListSearch,
    ::testing::Values(TSearchCase{"day", 2, "15.03.2019", {"HH-1 O'NE"}},
                      TSearchCase{"month", 2, "03.2019", {"HH-1 O'NE", "HH-\"2\""}},
                      TSearchCase{"short_month_as_typed", 16, "3.2019", {"B-3.2019"}},
                      TSearchCase{"plate_words_with_plate_column", 32, "nicht zugeteilt", {"HH-\"2\""}},
                      TSearchCase{"plate_words_without_it", 16, "zugeteilt", {}},
                      TSearchCase{"gas_kind_with_gas_column", 4, "LPG", {"HH-1 O'NE"}},
                      TSearchCase{"gas_kind_without_it", 16, "CNG", {}},
                      TSearchCase{"apostrophe", 24, "O'N", {"HH-1 O'NE"}},
                      TSearchCase{"double_quote", 24, "\"2\"", {"HH-\"2\""}},
                      TSearchCase{
                          "empty_text_hides_nothing", 24, "", {"HH-1 O'NE", "HH-\"2\"", "B-3.2019", ""}},
                      TSearchCase{"no_column", 0, "zzz", {"HH-1 O'NE", "HH-\"2\"", "B-3.2019", ""}},
                      TSearchCase{"vin_and_kba", 8 | 128, "0100", {"HH-1 O'NE", "HH-\"2\""}}),
    [](const auto& info) { return info.param.name; });

// records is what is stored, pages what the window must count, and lastPageRows what is left for
// the last page.
struct TPagingCase {
  const char* name;
  int records;
  int pages;
  int lastPageRows;
};

class GAPListPaging : public GAPList, public ::testing::WithParamInterface<TPagingCase> {};

// Walks from the first page to the last with the forward button and checks the label and both
// buttons on the way.
TEST_P(GAPListPaging, PagesHold250Records) {
  const TPagingCase& c = GetParam();
  AddGAPs(c.records);
  Show([&](TfrmGAPData& f) {
    const QString of = QString(" von %1").arg(c.pages);
    EXPECT_EQ(f.lblSite->text(), "Seite: 1" + of);
    // isVisibleTo asks whether the button would show within the window. The back button is hidden
    // on the first page and the forward button on the last.
    EXPECT_FALSE(f.SpeedButton1->isVisibleTo(&f));
    EXPECT_EQ(f.SpeedButton2->isVisibleTo(&f), c.pages > 1);
    for (int page = 2; page <= c.pages; ++page) {
      f.SpeedButton2->click();
      EXPECT_EQ(f.lblSite->text(), QString("Seite: %1").arg(page) + of);
      EXPECT_TRUE(f.SpeedButton1->isVisibleTo(&f));
    }
    EXPECT_EQ(ShownIds(f).size(), size_t(c.lastPageRows));
    EXPECT_FALSE(f.SpeedButton2->isVisibleTo(&f));
    // Leaves the handler, not the test. With a single page there is no difference between keeping
    // the page and going back to the first.
    if (c.pages < 2) return;
    // Sorting keeps the page, a filter goes back to the first.
    ClickCell(*f.sgGAP, 4, 0);
    EXPECT_EQ(f.lblSite->text(), QString("Seite: %1").arg(c.pages) + of);
    // None of the records is deleted, so the switch changes neither the total nor the number of
    // pages. The label can go back to page 1 with the same end.
    f.cbIsDeleted->setChecked(true);
    EXPECT_EQ(f.lblSite->text(), "Seite: 1" + of);
  });
}

// The cases lie on the edges of 250: 0 records still make one page, 250 fill one exactly, 251
// leave a single row for page 2, and 500 must not open an empty third page.
INSTANTIATE_TEST_SUITE_P(Records, GAPListPaging,
                         ::testing::Values(TPagingCase{"none", 0, 1, 0}, TPagingCase{"one", 1, 1, 1},
                                           TPagingCase{"a_page", 250, 1, 250},
                                           TPagingCase{"one_more", 251, 2, 1},
                                           TPagingCase{"two_pages", 500, 2, 250}),
                         [](const auto& info) { return info.param.name; });

// The plates are B, A and A. Sorted descending, B comes first and the two A's follow with the
// newer date ahead, giving a, c, b. The second click turns both orders round: the A's come first
// with the older date ahead, giving b, c, a.
TEST_F(GAPList, HeaderClicksSortWithTheDateSecond) {
  const int32_t a = AddGAP({.date = "2019-01-01", .plate = "B"});
  const int32_t b = AddGAP({.date = "2019-02-01", .plate = "A"});
  const int32_t c = AddGAP({.date = "2019-03-01", .plate = "A"});
  Show([&](TfrmGAPData& f) {
    ShowGrid(*f.sgGAP, f.sgGAP->width(), f.sgGAP->height());
    EXPECT_EQ(ShownIds(f), (std::vector<int>{c, b, a}));
    ClickCell(*f.sgGAP, 4, 0);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{a, c, b})) << "another column descending, then the date";
    ClickCell(*f.sgGAP, 4, 0);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{b, c, a}));
    // The same gesture on a record could open the entry, so the check is that no form has been
    // recorded.
    DoubleClickCell(*f.sgGAP, 4, 0);
    EXPECT_EQ(responder.Forms().size(), 0u) << "a header double-click only sorts";
  });
}

// A column added to the list's table is one more grid column, under its
// caption, at its width and with its cells, and the list sorts and searches
// it by its expression.
TEST_F(GAPList, AColumnAddedToTheTableIsShownSortedAndSearched) {
  // The record with the later date is added first and so gets the smaller vehicle id. Sorting by
  // date and sorting by vehicle then give opposite orders, and the test can tell them apart.
  const int32_t newer = AddGAP({.date = "2019-05-01"});
  const int32_t older = AddGAP({.date = "2019-04-01"});
  TGAPList::TColumns columns = TGAPList().Columns();
  // A column is its caption, its width, the member of the row that fills its cells, and the SQL
  // expression used to sort and search by it.
  columns.push_back({"Fahrzeug-ID", 60, &TGAPRow::vehicleId, {"G.VehicleID"}});
  const int added = int(columns.size()) - 1;
  TfrmGAPData f;
  // Replaced before the window is shown, so that the grid is set up from the longer table. That is
  // why the form is created here directly instead of through Show.
  f.List = TGAPList(columns);
  f.show();
  EXPECT_EQ(f.sgGAP->ColCount(), added + 1);
  EXPECT_EQ(f.sgGAP->Cells(added, 0), "Fahrzeug-ID");
  EXPECT_EQ(f.sgGAP->ColWidths(added), 60);
  const std::string olderVehicle = Cell(f, older, added);
  EXPECT_GT(std::stoi(olderVehicle), std::stoi(Cell(f, newer, added))) << "its vehicle came later";
  EXPECT_EQ(ShownIds(f), (std::vector<int>{newer, older})) << "by date";

  f.SortGAPList(added);
  EXPECT_EQ(ShownIds(f), (std::vector<int>{older, newer}));
  EXPECT_NE(ListStatements(f.List.Loaded()).page.find("order by G.VehicleID desc"), std::string::npos);

  // The mask follows the column's index: a column at index 10 is searched with the value 1024.
  f.SearchFields = 1 << added;
  f.edtSearch->setText(QString::fromStdString(olderVehicle));
  f.sbSearchClick();
  EXPECT_EQ(ShownIds(f), (std::vector<int>{older}));
  // The text goes in as a bound parameter, with the column's expression in front of it.
  EXPECT_NE(ListStatements(f.List.Loaded()).page.find("G.VehicleID like ?"), std::string::npos);
  EXPECT_TRUE(BoxTexts().empty());
}

// Deleting sets a flag on the test and on the badge entry linked to it. The steps are a refusal
// that changes nothing, a confirmed delete, and a second delete and an edit of the deleted record,
// both of which are turned down.
TEST_F(GAPList, DeleteAsksAndReturnsTheBadgeToStock) {
  const int32_t gap = AddGAP({});
  // An entry with Count -1 takes one badge out of stock. Marking it as deleted cancels the
  // withdrawal, which is how the badge comes back.
  Exec(
      "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, BadgeReasonID, Deleted) VALUES "
      "(9, 5, -1, '2019-03-15', 6, 0)");
  Exec("INSERT INTO GAPBadge (BIID, GAPID) VALUES (9, " + std::to_string(gap) + ")");
  Show([&](TfrmGAPData& f) {
    Select(f, gap);
    responder.Answer(mrNo);
    f.btnLoeschen->click();
    EXPECT_EQ(Rows("SELECT Deleted FROM GAP").at(0).at("Deleted"), "0");
    responder.Answer(mrYes);
    f.btnLoeschen->click();
    EXPECT_TRUE(ShownIds(f).empty());
    // The deleted record has left the list, so it must be made visible before it can be selected
    // again.
    f.cbIsDeleted->setChecked(true);
    Select(f, gap);
    // No answer to a question is queued here, as the window has to refuse before it asks.
    f.btnLoeschen->click();
    f.btnNachtrag->click();
  });
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{
                "Möchten Sie diese GAP / GSP vollständig löschen?\n\nHinweis! Wurde dem Fahrzeug eine "
                "Plakette zugeteilt, so wird diese dem Bestand wieder hinzugefügt.",
                "Möchten Sie diese GAP / GSP vollständig löschen?\n\nHinweis! Wurde dem Fahrzeug eine "
                "Plakette zugeteilt, so wird diese dem Bestand wieder hinzugefügt.",
                "Dieser Datensatz wurde bereits gelöscht.",
                "Gelöschte Datensätze können nicht mehr editiert werden."}));
  EXPECT_EQ(Rows("SELECT Deleted FROM GAP").at(0).at("Deleted"), "1");
  // The entry is kept and flagged, not removed, so the row is still there to be read.
  EXPECT_EQ(Rows("SELECT Deleted FROM BadgesInventory").at(0).at("Deleted"), "1");
}

TEST_F(GAPList, AFailedDeleteIsTold) {
  const int32_t gap = AddGAP({});
  // Deleting a test is an UPDATE of its Deleted flag, so a trigger on UPDATE is what makes it
  // fail.
  Exec("CREATE TRIGGER NoDelete BEFORE UPDATE ON GAP BEGIN SELECT RAISE(ABORT, 'no'); END");
  Show([&](TfrmGAPData& f) {
    Select(f, gap);
    responder.Answer(mrYes);
    f.btnLoeschen->click();
    EXPECT_EQ(ShownIds(f), (std::vector<int>{gap}));
  });
  // The first box is the question, the second the error.
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_EQ(responder.Boxes()[1].kind, mtError);
}

TEST_F(GAPList, TheEntryOpensOnTheRecordAndOkReloads) {
  const int32_t gap = AddGAP({.plate = "HH-E 1"});
  Exec("UPDATE VINs SET vin = 'WVWZZZ0000001'");
  Show([&](TfrmGAPData& f) {
    // Queued before the click, because the entry dialog is modal and the click returns after it
    // has closed. This first dialog is cancelled and must leave the record as it was.
    responder.AnswerForm([&](QDialog& form) {
      auto& entry = static_cast<TfrmNewGAPDataForm&>(form);
      EXPECT_EQ(entry.GAPID, gap);
      entry.btnAbbrechen->click();
    });
    Select(f, gap);
    f.btnNachtrag->click();
    EXPECT_EQ(Cell(f, gap, 4), "HH-E 1");
    responder.AnswerForm([](QDialog& form) {
      auto& entry = static_cast<TfrmNewGAPDataForm&>(form);
      // An id of 0 means a new record.
      EXPECT_EQ(entry.GAPID, 0);
      entry.edtLicensePlate->setText("HH-NEU 7");
      entry.edtVin->setText("WVWZZZ0000002");
      entry.edtKBA1->setText("0100");
      entry.edtKBA2->setText("0603");
      entry.edtKBA3->setText("123");
      entry.btnOk->click();
    });
    f.btnNeu->click();
    EXPECT_EQ(ShownIds(f).size(), 2u) << "OK reloads the list";
  });
  // The list itself and the two entry dialogs.
  EXPECT_EQ(responder.Forms().size(), 3u);
  // AddGAP stores no badge link, so the one found here was made by the entry dialog's OK.
  EXPECT_EQ(Rows("SELECT COUNT(*) AS n FROM GAPBadge").at(0).at("n"), "1");
}

// With no record to select, the buttons and the Return key must neither show a box nor open a
// form. The one form counted is the list.
TEST_F(GAPList, OnAnEmptyListTheRecordButtonsDoNothing) {
  Show([&](TfrmGAPData& f) {
    f.btnNachtrag->click();
    f.btnLoeschen->click();
    f.btnPrintNachweis->click();
    QTest::keyClick(f.sgGAP, Qt::Key_Return);
  });
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(responder.Forms().size(), 1u);
}

// Without the company's GAP/GSP control number (or without its data) the
// list says so and opens neither the entry nor the certificate's print.
TEST_F(GAPList, WithoutTheControlNumberNothingIsEnteredOrPrinted) {
  const int32_t gap = AddGAP({});
  const std::string missing = kGAPControlNumberMissing;
  struct TCase {
    const char* name;
    const char* company;
    std::string box;
    TMsgDlgType kind;
  } const cases[] = {
      {"no company row", "DELETE FROM CompanyData", missing, mtInformation},
      {"no number", "UPDATE CompanyData SET GAPControlNumber = NULL", missing, mtInformation},
      {"an empty mask", "UPDATE CompanyData SET GAPControlNumber = '  - -  -    '", missing, mtInformation},
      {"unreadable company data (the last case)", "ALTER TABLE CompanyData RENAME TO CompanyGone",
       "Die Firmendaten konnten nicht geladen werden.", mtError},
  };
  // Each case starts from a company with a valid number and then applies its own statement. The
  // case that renames the table has to stay last, since the statements at the top of the loop need
  // the table under its own name.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("DELETE FROM CompanyData");
    Exec("INSERT INTO CompanyData (ID, GAPControlNumber) VALUES (1, '12-345')");
    Exec(c.company);
    responder.Clear();
    Show([&](TfrmGAPData& f) {
      f.btnNeu->click();
      Select(f, gap);
      f.btnNachtrag->click();
      QTest::keyClick(f.sgGAP, Qt::Key_Return);
      f.btnPrintNachweis->click();
    });
    EXPECT_EQ(responder.Forms().size(), 1u) << "no entry, no print options";
    // One box for each of the four attempts: new, edit, Return on the row, and print.
    ASSERT_EQ(responder.Boxes().size(), 4u);
    for (const auto& box : responder.Boxes()) {
      // Compares the beginning only, so a cause added on a further line does not matter here.
      EXPECT_EQ(box.text.substr(0, c.box.size()), c.box);
      EXPECT_EQ(box.kind, c.kind);
    }
  }
  EXPECT_EQ(Rows("SELECT COUNT(*) AS n FROM GAP").at(0).at("n"), "1");
}

// The certificate from the list, printed through the report component.
class GAPListCertificate : public GAPList {
 protected:
  GAPListCertificate() {
    namespace fs = std::filesystem;
    // The certificate's layout is read from the program folder, so the file from the source tree
    // is copied there first.
    fs::create_directories(folder.Dir() + "/Reports");
    fs::copy_file(fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports" / "GAPGSPNachweis.lst",
                  folder.Dir() + "/Reports/GAPGSPNachweis.lst");
    Exec("DELETE FROM CompanyData");
    Exec(
        "INSERT INTO CompanyData (ID, Name, GAPControlNumber, GAPorGSP) VALUES (1, 'Gaswerk Nord', '12-345', "
        "1)");
    gap = AddGAP({.plate = "HH-GS 44"});
    // Changes the one record there is. The stored sign '1*0123' appears on the certificate as "E1
    // * 115R-0123", which the first test below looks for.
    Exec("UPDATE GAP SET GasCheck = 0, Sign = '1*0123'");
    Exec("UPDATE VINs SET vin = 'WVWZZZ1KZ6W123456'");
  }
  // Turns a missing date into an empty text. It needs the record to exist, as at(0) throws when
  // the row is gone.
  std::string LastPrintDate() const {
    return Rows("SELECT IFNULL(LastPrintDate, '') AS d FROM GAP WHERE ID = " + std::to_string(gap))
        .at(0)
        .at("d");
  }
  // before runs when the record is selected and the print button not yet pressed. That is the
  // place to queue answers for the print dialogs or to change the database under the open list.
  void Print(const std::function<void(TfrmGAPData&)>& before = {}) {
    Show([&](TfrmGAPData& f) {
      Select(f, gap);
      if (before) before(f);
      f.btnPrintNachweis->click();
    });
  }
  int32_t gap = 0;
};

TEST_F(GAPListCertificate, APdfHoldsTheVehicleAndTheMarksAndStampsThePrintDate) {
  // Fills the fields that AddGAP leaves empty, so that the PDF can be searched for the maker, the
  // type and the comment on a failed check.
  Exec(
      "UPDATE GAP SET FunctionalCheck = 0, FunctionalCheckComment = 'Magnetventil undicht', "
      "VehicleManufacturerText = 'Volkswagen', VehicleTypeText = 'Golf Variant'");
  const std::string pdf = folder.Dir() + "/nachweis.pdf";
  std::string title;
  Print([&](TfrmGAPData&) {
    // The print options come first and the preview after them, so the answers are queued in that
    // order.
    responder.AnswerForm([&](QDialog& d) {
      title = d.windowTitle().toStdString();
      static_cast<TfrmReportPrintOptions&>(d).btnOkClick();
    });
    AnswerPreviewIntoPdf(responder, pdf);
  });
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_NE(title.find("GSP/GAP Nachweis"), std::string::npos) << title;
  const std::string text = PdfText(pdf);
  for (const char* expected :
       {"HH-GS 44", "WVWZZZ1KZ6W123456", "GSP-12-345", "E1 * 115R-0123", "15.03.2019", "Amtl. Kennzeichen",
        "Fahrzeug-Ident.-Nr.", "Volkswagen", "Golf Variant", "Magnetventil undicht", "Seite 1 von 1"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // The date set by the fixture, not the real one, and stored in the database's own format.
  EXPECT_EQ(LastPrintDate(), "2019-06-14");
}

// A certificate printed while its record cannot be written says that the
// print date is missing.
TEST_F(GAPListCertificate, APrintDateThatCannotBeStoredIsTold) {
  // Created after the fixture has made its own updates, which the trigger would otherwise refuse.
  // From here on the stamp is the write that fails.
  Exec("CREATE TRIGGER NoStamp BEFORE UPDATE ON GAP BEGIN SELECT RAISE(ABORT, 'no'); END");
  const std::string pdf = folder.Dir() + "/nachweis.pdf";
  Print([&](TfrmGAPData&) {
    responder.AnswerForm([](QDialog& d) { static_cast<TfrmReportPrintOptions&>(d).btnOkClick(); });
    AnswerPreviewIntoPdf(responder, pdf);
  });
  // The certificate is out before the stamp is tried, so it has to exist in spite of the error.
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Das Druckdatum konnte nicht gespeichert werden."});
  EXPECT_EQ(LastPrintDate(), "");
}

// What else the print may end with: nothing stamped, and the box it calls for.
TEST_F(GAPListCertificate, OnlyAPrintedCertificateIsStamped) {
  // script prepares one way for the print to end without a certificate, and boxes is what the user
  // must then be told. Closing the preview or cancelling the options is the user's choice and
  // brings no box.
  struct TCase {
    const char* name;
    std::function<void(TfrmGAPData&)> script;
    std::vector<std::string> boxes;
  } cases[] = {
      {"preview closed",
       [this](TfrmGAPData&) {
         responder.AnswerForm([](QDialog& d) { static_cast<TfrmReportPrintOptions&>(d).btnOkClick(); });
         responder.AnswerForm([](QDialog& d) { d.reject(); });
       },
       {}},
      {"options cancelled",
       [this](TfrmGAPData&) {
         responder.AnswerForm([](QDialog& d) { static_cast<TfrmReportPrintOptions&>(d).btnCancelClick(); });
       },
       {}},
      {"no data for the engine",
       [this](TfrmGAPData& f) {
         responder.AnswerForm([&f](QDialog& d) {
           // Empties the loaded data while the options are open, between the loading and the start
           // of the report. This reaches the check made by the printing itself, which comes after
           // the one for a missing record.
           f.VTGAPDaten->Clear();
           static_cast<TfrmReportPrintOptions&>(d).btnOkClick();
         });
       },
       {"Keine GAP Daten vorhanden!"}},
      {"inspection gone meanwhile",
       [this](TfrmGAPData&) { Exec("DELETE FROM GAP WHERE ID = " + std::to_string(gap)); },
       {"Keine GAP Daten vorhanden!"}},
  };
  // The case that deletes the record stands last, because the others need it.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    Print(c.script);
    EXPECT_EQ(BoxTexts(), c.boxes);
    for (const auto& box : responder.Boxes()) EXPECT_EQ(box.kind, mtError);
    // After the last case there is no row left, and LastPrintDate would throw.
    if (std::string(c.name) != "inspection gone meanwhile") {
      EXPECT_EQ(LastPrintDate(), "");
    }
  }
}

// A row whose record cannot be read (gone since the list was shown, or the
// database held by another program) is told on edit and on delete.
TEST_F(GAPList, ARowThatCannotBeReadIsToldOnEditAndDelete) {
  enum class EFault { Gone, Locked };
  for (EFault fault : {EFault::Gone, EFault::Locked}) {
    SCOPED_TRACE(int(fault));
    // A new record for each round, as the first round deletes its own.
    const int32_t gap = AddGAP({});
    responder.Clear();
    // Held outside the handler, but released inside it before the window closes, so that the
    // checks below can read the database.
    std::optional<TOtherProgramLock> other;
    Show([&](TfrmGAPData& f) {
      Select(f, gap);
      if (fault == EFault::Gone) {
        // Deleted behind the window's back: the grid still shows the row and hands out its id.
        Exec("DELETE FROM GAP WHERE ID = " + std::to_string(gap));
      } else {
        ASSERT_TRUE(other.emplace(folder.DatabasePath()).Held());
      }
      f.btnNachtrag->click();
      // No answer is queued for the question, as the record is read first and the failed read ends
      // the attempt.
      f.btnLoeschen->click();
      other.reset();
    });
    EXPECT_EQ(responder.Forms().size(), 1u) << "no entry dialog opened";
    // A lock is the cause the boxes add.
    const std::string text =
        "Die GAP/GSP-Prüfung konnte nicht geladen werden." +
        std::string(fault == EFault::Locked ? "\nDie Datenbank ist durch ein anderes Programm gesperrt."
                                            : "");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{text, text}));
    // Under the lock the record must still be there and not flagged as deleted. In the other round
    // it is gone already.
    EXPECT_EQ(Rows("SELECT ID FROM GAP WHERE ID = " + std::to_string(gap) + " AND Deleted = 0").size(),
              fault == EFault::Locked ? 1u : 0u);
  }
}

}  // namespace
