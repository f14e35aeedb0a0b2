// The AU list: paging, filters, search, sort, colours, the record actions.
#include "AuListTestSupport.h"
#include "SearchConfigForm.h"
#include "Taubadge.h"
#include "Tautoolkit.h"
#include "Tbitoolkit.h"
#include "platform/gui/GridTestSupport.h"

#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// Drives the AU list window over a seeded database and checks what its grid, page label and
// buttons show. Records are added before Show opens the window, because the list reads them on
// opening; the test body then works the controls and reads the grid back by record ID through
// ShownIds, RowOf and Column. Filters, search and sort all reload the same list, so many tests
// compare the rows with List.Total() to see that page and count use the same conditions. Settings
// and flags that shape the window have to be set before Show as well.
class AUList : public AuListTest {
 protected:
  // A user's double click: the first press, then the double click.
  static void DoubleClick(TStringGrid& grid, int col, int row) {
    ClickCell(grid, col, row);
    DoubleClickCell(grid, col, row);
  }
};

TEST_F(AUList, OpensOnAllYearsNewestFirstWithTheYearsOfToday) {
  const int32_t older = AddAU({.date = "2018-03-02", .plate = "HH-A 1"});
  const int32_t newer = AddAU({.date = "2019-04-03", .plate = "HH-B 2"});
  // Shares its date with the record before it, so the order of the two shows how ties are settled:
  // the higher ID comes first when sorting descending.
  const int32_t sameDay = AddAU({.date = "2019-04-03", .plate = "HH-C 3"});
  AddAU({.date = "2019-05-01", .plate = "HH-D 4", .deleted = 1});
  AddAU({.date = "2019-05-02", .plate = "HH-E 5", .mask = 0x2000000});
  const int result = Show([&](TfrmAuData& f) {
    EXPECT_EQ(f.windowTitle(), "AU-Erfassen");
    EXPECT_GE(f.minimumWidth(), 920);
    EXPECT_TRUE(f.rbYearAll->isChecked());
    EXPECT_EQ(f.rbYear1->text(), "2017");
    EXPECT_EQ(f.rbYear2->text(), "2018");
    EXPECT_EQ(f.rbYear3->text(), "2019");
    EXPECT_EQ(f.rbYear4->text(), "2020");
    EXPECT_EQ(f.rbYear1_4->text(), "2017-2020");
    EXPECT_FALSE(f.cbIsOld->isVisible()) << "no version-4 records found at start";
    EXPECT_FALSE(f.chkOpenInDesigner->isVisible());
    const std::vector<std::string> captions = {
        " ID",          "Datum der AU",    "Fahrzeuggruppe", "FahrzeuggruppenID",
        "KFZ Ident-Nr", "Kennzeichen",     "Nächste AU",     "Plakette / Siegel",
        "Prüfername",   "Schlüssel-Nr. 2", "Schlüssel-Nr. 3"};
    for (int col = 0; col < 11; ++col) EXPECT_EQ(f.sgAU->Cells(col, 0), captions[size_t(col)]);
    // Column 3 holds the group's ID and is hidden by its width, but its cells are filled, as the
    // check on "2" further down shows.
    EXPECT_EQ(f.sgAU->ColWidths(3), -1);
    // Deleted and version-4 records hidden; ties by ID in the same direction.
    EXPECT_EQ(ShownIds(f), (std::vector<int>{sameDay, newer, older}));
    EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 1");
    EXPECT_EQ(Column(f, newer, 1), "03.04.2019");
    EXPECT_EQ(Column(f, newer, 2), "Otto mit G-Kat");
    EXPECT_EQ(Column(f, newer, 3), "2");
    EXPECT_EQ(Column(f, newer, 5), "HH-B 2");
    EXPECT_EQ(Column(f, newer, 6), "05/2026");
    EXPECT_EQ(Column(f, newer, 7), "zugeteilt");
    EXPECT_EQ(Column(f, newer, 8), "Karl Meier");
    EXPECT_EQ(Column(f, newer, 9), "0603");
    EXPECT_EQ(Column(f, newer, 10), "123");
    // Escape closes the window, which gives the mrCancel checked below; the global pointer to the
    // window is null again afterwards.
    QTest::keyClick(&f, Qt::Key_Escape);
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(frmAuData, nullptr);
}

TEST_F(AUList, VersionFourBoxShowsWhenTheStartFoundSuchRecords) {
  // No record is added here: the box follows this flag alone, which has to be set before the
  // window is built.
  HasIncompleteAUs = true;
  Show([](TfrmAuData& f) { EXPECT_TRUE(f.cbIsOld->isVisible()); });
}

// An empty list still counts as one page, so pages is 1 for no records. With 600 records it is 250
// + 250 + 100: three pages with 100 rows on the last.
struct TPagingCase {
  const char* name;
  int records;
  int pages;
  int lastPageRows;
};

// The parameter comes in through WithParamInterface because AuListTest is already a test fixture;
// TestWithParam would add a second Test base.
class AUListPaging : public AuListTest, public ::testing::WithParamInterface<TPagingCase> {};

TEST_P(AUListPaging, PagesHold250RecordsAndTheLastPageHidesNext) {
  const TPagingCase& c = GetParam();
  AddAUs(c.records);
  Show([&](TfrmAuData& f) {
    const QString of = QString(" von %1").arg(c.pages);
    EXPECT_EQ(f.lblSite->text(), "Seite: 1" + of);
    EXPECT_EQ(ShownIds(f).size(), size_t(std::min(c.records, 250)));
    // The button back is hidden on the first page, and the button forward is there only when a
    // second page exists.
    EXPECT_FALSE(f.SpeedButton1->isVisibleTo(&f));
    EXPECT_EQ(f.SpeedButton2->isVisibleTo(&f), c.pages > 1);
    // Goes on to the last page, checking the label at each step; with a single page the loop does
    // not run and the first page is also the last.
    for (int page = 2; page <= c.pages; ++page) {
      f.SpeedButton2->click();
      EXPECT_EQ(f.lblSite->text(), QString("Seite: %1").arg(page) + of);
      EXPECT_TRUE(f.SpeedButton1->isVisibleTo(&f));
    }
    EXPECT_EQ(ShownIds(f).size(), size_t(c.lastPageRows));
    EXPECT_FALSE(f.SpeedButton2->isVisibleTo(&f));
    if (c.pages > 1) {
      // One step back from the last page: with three pages the label goes from 3 to 2.
      f.SpeedButton1->click();
      EXPECT_EQ(f.lblSite->text(), QString("Seite: %1").arg(c.pages - 1) + of);
    }
  });
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Records, AUListPaging,
                         ::testing::Values(TPagingCase{"none", 0, 1, 0},
                                           TPagingCase{"exactly_a_page", 250, 1, 250},
                                           TPagingCase{"one_more", 251, 2, 1},
                                           TPagingCase{"six_hundred", 600, 3, 100}),
                         [](const auto& info) { return info.param.name; });

// Which records each combination of the three boxes shows; the page count
// follows the same records.
TEST_F(AUList, StatusFiltersShowTheirRecordsAndCountThem) {
  const int32_t complete = AddAU({.plate = "A"});
  const int32_t deleted = AddAU({.plate = "B", .deleted = 1});
  const int32_t incomplete = AddAU({.plate = "C", .mask = 0x4});
  const int32_t old = AddAU({.plate = "D", .mask = 0x2000000});
  const int32_t oldDeleted = AddAU({.plate = "E", .deleted = 1, .mask = 0x2000000});
  const int32_t incompleteDeleted = AddAU({.plate = "F", .deleted = 1, .mask = 0x4});
  // The incomplete box alone narrows the list to undeleted incomplete records, even with the
  // deleted box ticked: true, true, false shows just one record. The old box lifts that narrowing,
  // so false, true, true shows the complete, the incomplete and the old one. Deleted records, old
  // or not, need the deleted box.
  struct TCase {
    bool deletedBox, incompleteBox, oldBox;
    std::vector<int> shown;
  } cases[] = {
      {false, false, false, {complete, incomplete}},
      {true, false, false, {complete, deleted, incomplete, incompleteDeleted}},
      {false, true, false, {incomplete}},
      {true, true, false, {incomplete}},
      {false, false, true, {complete, incomplete, old}},
      {false, true, true, {complete, incomplete, old}},
      {true, false, true, {complete, deleted, incomplete, old, oldDeleted, incompleteDeleted}},
      {true, true, true, {complete, deleted, incomplete, old, oldDeleted, incompleteDeleted}},
  };
  // Makes the box for old records available in the window, as it is hidden without this flag.
  HasIncompleteAUs = true;
  Show([&](TfrmAuData& f) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.deletedBox << c.incompleteBox << c.oldBox);
      f.cbIsDeleted->setChecked(c.deletedBox);
      f.cbIsIncomplete->setChecked(c.incompleteBox);
      f.cbIsOld->setChecked(c.oldBox);
      std::vector<int> shown = ShownIds(f);
      // The grid lists the newest first, while the expected IDs stand in the order they were
      // added, so the shown ones are sorted before comparing.
      std::sort(shown.begin(), shown.end());
      EXPECT_EQ(shown, c.shown);
      EXPECT_EQ(f.List.Total(), int(c.shown.size()));
    }
  });
}

TEST_F(AUList, YearRadiosFilterPagesAndCount) {
  {
    // One transaction around the inserts spares a commit for each of the 261 records.
    TDBTransaction transaction;
    // The first 255 records fall in 2018; the last five, i from 255 to 259, get 2019-01-01 to
    // 2019-01-05. The day is a single digit after a fixed zero, so this holds for up to nine
    // records.
    for (int i = 0; i < 260; ++i)
      AddAU({.date = i < 255 ? "2018-07-01" : "2019-01-0" + std::to_string(1 + i - 255)});
    // This year lies before the four on the buttons, so the record counts under all years (261)
    // but not under 2017-2020 (260).
    AddAU({.date = "2016-12-31"});
    EXPECT_TRUE(transaction.Commit());
  }
  Show([&](TfrmAuData& f) {
    EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 2");
    f.rbYear2->click();
    // 255 records are just over one page of 250, so the filtered year also has two pages.
    EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 2");
    EXPECT_EQ(f.List.Total(), 255);
    f.rbYear3->click();
    EXPECT_EQ(ShownIds(f).size(), 5u);
    EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 1");
    f.rbYear1_4->click();
    EXPECT_EQ(f.List.Total(), 260);
    f.rbYear1->click();
    EXPECT_TRUE(ShownIds(f).empty());
    f.rbYearAll->click();
    EXPECT_EQ(f.List.Total(), 261);
  });
}

TEST_F(AUList, VinCellShowsTheFirstVinAndHowManyMore) {
  const int32_t none = AddAU({.vins = 0});
  const int32_t one = AddAU({.vins = 1});
  const int32_t three = AddAU({.vins = 3});
  Show([&](TfrmAuData& f) {
    // An AU without a VIN keeps its row, with an empty cell.
    EXPECT_EQ(Column(f, none, 4), "");
    EXPECT_EQ(Column(f, one, 4).substr(0, 3), "VIN");
    EXPECT_EQ(Column(f, one, 4).find('+'), std::string::npos);
    // Three VINs show as the first one and "+2" for the others; a single VIN gets no suffix.
    EXPECT_EQ(Column(f, three, 4), "VIN" + std::to_string(three) + "A +2");
    EXPECT_EQ(ShownIds(f).size(), 3u) << "one row per AU whatever its VINs";
  });
}

TEST_F(AUList, SearchRewritesShownWordsAndGermanDates) {
  const int32_t firstOfMay = AddAU({.date = "2019-05-01", .plateAssigned = 1});
  const int32_t laterInMay = AddAU({.date = "2019-05-20", .plateAssigned = 0});
  const int32_t june = AddAU({.date = "2019-06-05", .plateAssigned = 2});
  const int32_t year2015 = AddAU({.date = "2015-05-01", .plateAssigned = 0});
  // Dates are stored year first, so "05.2019" is turned round to find both records of May 2019,
  // while "5.2019" lacks the two-digit month and finds nothing. The status words are matched whole
  // against their codes: "zugeteilt" finds one record although "nicht zugeteilt" contains the same
  // word.
  struct TCase {
    const char* text;
    int32_t fields;  // bit i: grid column i
    std::vector<int> found;
  } cases[] = {
      {"01.05.2019", 1 << 1, {firstOfMay}},
      {"05.2019", 1 << 1, {firstOfMay, laterInMay}},
      {"5.2019", 1 << 1, {}},  // searched as typed
      {"2019-06", 1 << 1, {june}},
      {"zugeteilt", 1 << 7, {firstOfMay}},
      {"nicht zugeteilt", 1 << 7, {laterInMay, year2015}},
      {"durch StVa", 1 << 7, {june}},
      {"zugeteilt", 1 << 5, {}},  // the words stand for codes only in their column
      {"", 1 << 1, {firstOfMay, laterInMay, june, year2015}},
      {"01.05.2019", 0, {firstOfMay, laterInMay, june, year2015}},  // no column chosen
  };
  Show([&](TfrmAuData& f) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.fields));
      // Set before Return is pressed, because the search reads the chosen columns when it runs.
      // With 0 there is no column to look in and the text filters nothing.
      f.SearchFields = c.fields;
      f.edtSearch->setText(QString::fromUtf8(c.text));
      QTest::keyClick(f.edtSearch, Qt::Key_Return);
      std::vector<int> shown = ShownIds(f);
      std::sort(shown.begin(), shown.end());
      EXPECT_EQ(shown, c.found);
      EXPECT_EQ(f.List.Total(), int(c.found.size()));
      EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 1");
    }
  });
}

TEST_F(AUList, SearchTextIsBoundAndKeepsItsWildcards) {
  const int32_t quoted = AddAU({.plate = "HH-\"Q\" 7"});
  const int32_t percent = AddAU({.plate = "B-50%"});
  const int32_t plain = AddAU({.plate = "B-500"});
  AddAU({.plate = "M-XY 1"});
  // Quotes and semicolons are plain characters of the searched text, so the last two cases match
  // no plate or VIN. The percent sign and the underscore keep their SQL meaning: "B-5%0" and
  // "B-50_" each match both "B-50%" and "B-500".
  struct TCase {
    const char* text;
    std::vector<int> found;
  } cases[] = {
      {"\"Q\"", {quoted}},     {"B-5%0", {percent, plain}},   {"B-50_", {percent, plain}},
      {"\" or 1=1 or \"", {}}, {"'; DROP TABLE AUs; --", {}},
  };
  Show([&](TfrmAuData& f) {
    // 48 is 16 + 32, the bits of grid columns 4 and 5.
    ASSERT_EQ(f.SearchFields, 48) << "VIN and plate, as the schema stores it";
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.text);
      f.edtSearch->setText(QString::fromUtf8(c.text));
      f.sbSearch->click();
      std::vector<int> shown = ShownIds(f);
      std::sort(shown.begin(), shown.end());
      EXPECT_EQ(shown, c.found);
    }
    f.sbSearchReset->click();
    // A reset empties the field and shows all four records again, which also proves that the
    // searches left the table as it was.
    EXPECT_TRUE(f.edtSearch->text().isEmpty());
    EXPECT_EQ(ShownIds(f).size(), 4u);
  });
}

TEST_F(AUList, SearchPagesByTheRecordsFoundUnderAllYears) {
  // With the ten below this makes 610 records on three pages. The search has to bring both the
  // count and the page label down to the ten it finds.
  AddAUs(600);
  {
    TDBTransaction transaction;
    for (int i = 0; i < 10; ++i) AddAU({.plate = "HH-ZZ " + std::to_string(i)});
    EXPECT_TRUE(transaction.Commit());
  }
  Show([&](TfrmAuData& f) {
    EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 3");
    f.edtSearch->setText("HH-ZZ");
    f.sbSearch->click();
    EXPECT_EQ(ShownIds(f).size(), 10u);
    EXPECT_EQ(f.List.Total(), 10);
    EXPECT_EQ(f.lblSite->text(), "Seite: 1 von 1");
    EXPECT_FALSE(f.SpeedButton2->isVisibleTo(&f));
  });
}

TEST_F(AUList, SearchColumnsComeFromTheSettingAndTheDialog) {
  // The stored text is no number, and it is written before Show because the window takes its
  // search columns from the setting.
  ASSERT_TRUE(SetUserSetting("SEARCH_FIELDS_AUDATAFORM_SGAU", "kaputt"));
  const int32_t meier = AddAU({.plate = "A", .inspector = 1});
  AddAU({.plate = "B", .inspector = 2});
  Show([&](TfrmAuData& f) {
    EXPECT_EQ(f.SearchFields, 48) << "an unusable setting counts as the default";
    responder.AnswerForm([](QDialog& dialog) {
      auto& config = static_cast<TfrmSearchConfig&>(dialog);
      // Ticks column 8 and clears the others, so the mask afterwards is exactly 1 << 8, without
      // the default bits.
      for (auto& [column, box] : config.columnBoxes) box->setChecked(column == 8);
      config.btnOk->click();
    });
    f.sbSearchConfiguration->click();
    EXPECT_EQ(f.SearchFields, 1 << 8);
    f.edtSearch->setText("Meier");
    f.sbSearch->click();
    EXPECT_EQ(ShownIds(f), std::vector<int>{meier});
    // The name is stored outside the AU's own record, so the count has to reach the inspector too,
    // not just the query for the page.
    EXPECT_EQ(f.List.Total(), 1) << "the inspector's name is counted as it is searched";
  });
}

TEST_F(AUList, RowColoursFollowTheRecordStatus) {
  const int32_t complete = AddAU({});
  const int32_t deleted = AddAU({.deleted = 1});
  const int32_t incomplete = AddAU({.mask = 0x8});
  const int32_t glueOnly = AddAU({.mask = 0x400});
  const int32_t old = AddAU({.mask = 0x2000000});
  const int32_t oldSurvey = AddAU({.mask = 0x2000000, .survey = 1});
  HasIncompleteAUs = true;
  for (const char* glue : {"0", "2"}) {
    SCOPED_TRACE(std::string("EnableGlueBadge ") + glue);
    SetConfig("EnableGlueBadge", glue);
    // The record with mask 0x400 counts as incomplete only under the value "2"; under "0" it stays
    // white like a complete one.
    const bool glueCounts = std::string(glue) == "2";
    Show([&](TfrmAuData& f) {
      // Both boxes are ticked so that deleted and old records have rows to look at; RowOf finds
      // only what the grid shows.
      f.cbIsDeleted->setChecked(true);
      f.cbIsOld->setChecked(true);
      const struct {
        int32_t id;
        TColor colour;
      } expected[] = {{complete, 0xFFFFFF},   {deleted, 0xAAAAFF},
                      {incomplete, 0xAAFFFF}, {glueOnly, glueCounts ? TColor(0xAAFFFF) : TColor(0xFFFFFF)},
                      {old, 0xDBDFE3},        {oldSurvey, 0xFFE8E3}};
      for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        // The first, a middle and the last column stand for the whole row, which has one colour.
        for (int col : {0, 5, 10})
          EXPECT_EQ(TCustomizedGrid::CellColor(f.sgAU, col, RowOf(f, e.id)), e.colour);
      }
    });
  }
}

TEST_F(AUList, HeaderClicksToggleTheSortWithTiesByID) {
  const int32_t a1 = AddAU({.plate = "AA"});
  const int32_t b = AddAU({.plate = "BB"});
  const int32_t a2 = AddAU({.plate = "AA"});
  Show([&](TfrmAuData& f) {
    // The clicks are real mouse events at cell positions, so the grid is given a size in which
    // these cells lie within view.
    ShowGrid(*f.sgAU, 1000, 300);
    ClickCell(*f.sgAU, 5, 0);
    // The two equal plates follow the direction of the sort: descending puts the later a2 before
    // a1, ascending turns them round.
    EXPECT_EQ(ShownIds(f), (std::vector<int>{b, a2, a1})) << "first click: descending";
    ClickCell(*f.sgAU, 5, 0);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{a1, a2, b}));
    ClickCell(*f.sgAU, 5, 0);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{b, a2, a1}));
    EXPECT_EQ(f.List.SortColumn(), 5);
    ClickCell(*f.sgAU, 0, 0);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{a2, b, a1})) << "another column starts descending";
    ClickCell(*f.sgAU, 5, 1);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{a2, b, a1})) << "a data row sorts nothing";
  });
}

// A column added to the list's table is one more grid column, under its
// caption, at its width and with its cells, and the list sorts and searches
// it by its expression.
TEST_F(AUList, AColumnAddedToTheTableIsShownSortedAndSearched) {
  const int32_t five = AddAU({.guideline = 5});
  const int32_t four = AddAU({.guideline = 4});
  TAUList::TColumns columns = TAUList().Columns();
  columns.push_back({"Richtlinie", 70, &TAURow::guideline, {"A.Guideline"}});
  // The new column is the last one, so its index is also its grid column and its bit in
  // SearchFields.
  const int added = int(columns.size()) - 1;
  TfrmAuData f;
  // The window is built here without Show because the list with the extra column has to be in
  // place before show() reads the records and lays out the grid.
  f.List = TAUList(columns);
  f.show();
  EXPECT_EQ(f.sgAU->ColCount(), added + 1);
  EXPECT_EQ(f.sgAU->Cells(added, 0), "Richtlinie");
  EXPECT_EQ(f.sgAU->ColWidths(added), 70);
  EXPECT_EQ(Column(f, five, added), "5");
  EXPECT_EQ(ShownIds(f), (std::vector<int>{four, five})) << "by date, ties by ID";

  f.SortList(added);
  EXPECT_EQ(ShownIds(f), (std::vector<int>{five, four}));
  // The statement is checked besides the rows, so that the sort is known to run in the database
  // over all pages and not just on the rows shown.
  EXPECT_NE(ListStatements(f.List.Loaded()).page.find("order by A.Guideline desc"), std::string::npos);

  f.SearchFields = 1 << added;
  f.edtSearch->setText("4");
  f.sbSearchClick();
  EXPECT_EQ(ShownIds(f), (std::vector<int>{four}));
  EXPECT_NE(ListStatements(f.List.Loaded()).page.find("A.Guideline like ?"), std::string::npos);
  // A statement the database refused would have been told in a box.
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(AUList, NextAUSortsByTheStoredDate) {
  // The column shows month and year, so sorted as text "12/2025" would come before "01/2026" in
  // descending order. Expecting January 2026 first shows that the stored date is sorted.
  const int32_t dec2025 = AddAU({.plateUntil = "2025-12-01"});
  const int32_t jan2026 = AddAU({.plateUntil = "2026-01-01"});
  Show([&](TfrmAuData& f) {
    ShowGrid(*f.sgAU, 1000, 300);
    ClickCell(*f.sgAU, 6, 0);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{jan2026, dec2025}));
  });
}

TEST_F(AUList, DeletingStopsAtARecordDeletedBeforeAndPutsBadgesBack) {
  // AU badges of 2024 in stock, one given to each AU by storing it.
  TAUBadge receipt;
  receipt.Count = 10;
  receipt.BadgeYear = 2024;
  receipt.BadgeReasonID = 11;
  receipt.BadgeDate = EncodeDate(2024, 1, 2);
  ASSERT_TRUE(TBIToolkit().BookBadges(receipt));
  // Stores through the toolkit, because this is what takes a badge out of stock; the ID is filled
  // in by the insert and returned. With ten received and two stored, the stock starts at 8.
  auto store = [](const std::string& plate, TDateTime date) {
    TAUInfo info;
    info.Vehicle.LicensePlate = plate;
    info.Vehicle.VehicleGroupID = 2;
    info.AU.AUDate = date;
    info.AU.PlateAssigned = 1;
    info.AU.PlateUntil = EncodeDate(2026, 5, 1);
    info.AU.AUResult = 1;
    info.AU.InspectorID = 1;
    EXPECT_EQ(TAUToolkit().InsertAUInfo(info, false), 0);
    return info.AU.ID;
  };
  const int32_t first = store("HH-DE 1", EncodeDate(2024, 5, 2));
  const int32_t second = store("HH-DE 2", EncodeDate(2024, 5, 1));
  auto stock = [] {
    TAUBadge badge;
    badge.BadgeYear = 2024;
    // Starts at -1 so that a query that gives no count cannot pass for an empty stock.
    int32_t count = -1;
    EXPECT_TRUE(TBIToolkit().GetCurrentInventory(badge, count));
    return count;
  };
  ASSERT_EQ(stock(), 8);
  Show([&](TfrmAuData& f) {
    ASSERT_EQ(ShownIds(f), (std::vector<int>{first, second}));
    const TColor firstColour = TCustomizedGrid::CellColor(f.sgAU, 0, 1);
    // Someone else deleted the second one meanwhile.
    ASSERT_EQ(TAUToolkit().DeleteAU(second), 0);
    ASSERT_EQ(stock(), 9);
    // Columns 0 to 10 of rows 1 and 2. The record with the later date is row 1, so it is deleted
    // before the run meets the one that is already gone.
    f.sgAU->SetSelection({0, 1, 10, 2});
    responder.Answer(mrYes);
    f.btnLoeschen->click();
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{
                  "Möchten Sie die ausgewählten AUs vollständig löschen?\n\nHinweis! Wurden den Fahrzeugen "
                  "Prüfplaketten zugeteilt bzw. Klebenachweissiegel verklebt, so werden diese dem Bestand "
                  "wieder hinzugefügt.",
                  "Dieser Datensatz wurde bereits gelöscht."}));
    EXPECT_EQ(responder.Boxes()[0].kind, mtConfirmation);
    EXPECT_EQ(responder.Boxes()[0].buttons, mbYesNo);
    EXPECT_EQ(ShownIds(f), (std::vector<int>{first, second})) << "no reload";
    EXPECT_EQ(TCustomizedGrid::CellColor(f.sgAU, 0, 1), firstColour) << "the old colour until the next load";
  });
  // The window still shows the old state, so the first record is read from the database to see
  // that it was deleted before the run stopped. Its badge takes the stock from 9 to 10; the second
  // one's is not put back twice.
  TAU au;
  au.ID = first;
  ASSERT_TRUE(au.Load());
  EXPECT_EQ(au.Deleted, 1);
  EXPECT_EQ(stock(), 10) << "both badges back in stock";
}

TEST_F(AUList, DeletingAsksFirstAndReloadsAfterTheLastRow) {
  const int32_t first = AddAU({.plate = "A"});
  const int32_t second = AddAU({.plate = "B"});
  const int32_t third = AddAU({.plate = "C"});
  Show([&](TfrmAuData& f) {
    // A single row, and the question is answered with no: all three records stay.
    f.sgAU->SetSelection({0, RowOf(f, third), 10, RowOf(f, third)});
    responder.Answer(mrNo);
    f.btnLoeschen->click();
    EXPECT_EQ(ShownIds(f).size(), 3u);
    // The dates are equal, so the later ID stands higher: the third record is row 1 and the second
    // row 2, which puts the top of the selection before its bottom.
    f.sgAU->SetSelection({0, RowOf(f, third), 10, RowOf(f, second)});
    responder.Answer(mrYes);
    f.btnLoeschen->click();
    EXPECT_EQ(ShownIds(f), std::vector<int>{first});
    // After the reload the selection is one cell in the first data row, not the old range, which
    // could reach rows that are gone.
    EXPECT_EQ(f.sgAU->GetSelection(), (TGridRect{1, 1, 1, 1}));
    f.cbIsDeleted->setChecked(true);
    EXPECT_EQ(TCustomizedGrid::CellColor(f.sgAU, 0, RowOf(f, second)), TColor(0xAAAAFF));
  });
  // One question for each click and nothing else: a delete that goes through adds no message.
  EXPECT_EQ(responder.Boxes().size(), 2u);
}

TEST_F(AUList, PrintButtonOnlyForAMotorcycleOfGuidelineFour) {
  // Both conditions have to hold: group 101 fails with guideline 5, and guideline 4 fails with
  // group 7.
  struct TCase {
    int group, guideline;
    bool enabled;
  } cases[] = {{100, 4, true},    {101, 4, true}, {101, 5, false},
               {100, 501, false}, {7, 4, false},  {2, 5, false}};
  std::vector<int32_t> ids;
  for (const TCase& c : cases) ids.push_back(AddAU({.group = c.group, .guideline = c.guideline}));
  Show([&](TfrmAuData& f) {
    for (size_t i = 0; i < ids.size(); ++i) {
      SCOPED_TRACE(testing::Message() << cases[i].group << "/" << cases[i].guideline);
      f.sgAU->SetRow(RowOf(f, ids[i]));
      EXPECT_EQ(f.btnPrintAUK->isEnabled(), cases[i].enabled);
    }
    f.rbYear1->click();  // nothing in 2017: the empty row
    EXPECT_FALSE(f.btnPrintAUK->isEnabled());
  });
}

TEST_F(AUList, EntryCommandsNeedTheEntryDialog) {
  const int32_t id = AddAU({});
  Show([&](TfrmAuData& f) {
    EXPECT_FALSE(f.btnNeu->isEnabled());
    EXPECT_FALSE(f.btnNachtrag->isEnabled());
    f.sgAU->SetRow(RowOf(f, id));
    // No opener is set in this test, so Return on a row has no dialog to open, just as the two
    // buttons are disabled.
    QTest::keyClick(f.sgAU, Qt::Key_Return);
  });
  EXPECT_EQ(responder.Forms().size(), 1u) << "nothing opened from the list";
}

TEST_F(AUList, EntryDialogOpensOnTheRowAndReloadsUnlessCancelled) {
  const int32_t id = AddAU({.plate = "ALT"});
  const int32_t deleted = AddAU({.deleted = 1});
  std::vector<int32_t> opened;
  int answer = mrOk;
  // Stands in for the entry dialog and writes a new plate whatever it answers, numbered by its
  // calls. The plate in the grid thus tells whether the list was read again: after the cancelled
  // second call the database holds "NEU 2" while the cell still says "NEU 1".
  AUDataFormOpeners().OpenAUEntry = [&](QWidget* owner, int32_t auId) {
    EXPECT_EQ(owner, frmAuData);
    opened.push_back(auId);
    TDBToolkit().Exec(
        "UPDATE Vehicle SET LicensePlate = ? WHERE ID = (SELECT VehicleID FROM AUs WHERE ID = ?)",
        {"NEU " + std::to_string(opened.size()), id});
    return answer;
  };
  Show([&](TfrmAuData& f) {
    ShowGrid(*f.sgAU, 1000, 300);
    EXPECT_TRUE(f.btnNeu->isEnabled());
    // A new AU is asked for with ID 0, the first entry in the list of opened IDs.
    f.btnNeu->click();
    EXPECT_EQ(Column(f, id, 5), "NEU 1") << "confirmed: reloaded";
    // The opener holds this variable by reference, so a change here applies to its next call.
    answer = mrCancel;
    f.sgAU->SetRow(RowOf(f, id));
    QTest::keyClick(f.sgAU, Qt::Key_Return);
    EXPECT_EQ(Column(f, id, 5), "NEU 1") << "cancelled: left as it was";
    answer = mrOk;
    DoubleClick(*f.sgAU, 5, 0);  // on the header: no dialog
    EXPECT_EQ(opened.size(), 2u);
    DoubleClick(*f.sgAU, 5, RowOf(f, id));
    // The double click above was the third call, so this one writes "NEU 4". The list has just
    // been reloaded, and the AU is its only row while deleted records are hidden.
    f.btnNachtrag->click();
    EXPECT_EQ(Column(f, id, 5), "NEU 4");
    f.cbIsDeleted->setChecked(true);
    f.sgAU->SetRow(RowOf(f, deleted));
    // A deleted record is refused with a box before the opener is called, so no fifth ID is
    // recorded.
    f.btnNachtrag->click();
  });
  EXPECT_EQ(opened, (std::vector<int32_t>{0, id, id, id}));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Gelöschte Datensätze können nicht mehr editiert werden."});
}

// A row whose AU cannot be read (gone since the list was shown, or the
// database held by another program) is told, never a click without answer.
TEST_F(AUList, ARowThatCannotBeReadIsToldOnEditAndDelete) {
  enum class EFault { Gone, Locked };
  for (EFault fault : {EFault::Gone, EFault::Locked}) {
    SCOPED_TRACE(int(fault));
    const int32_t id = AddAU({});
    int opened = 0;
    AUDataFormOpeners().OpenAUEntry = [&](QWidget*, int32_t) { return ++opened, int(mrOk); };
    responder.Clear();
    // Optional, so that the lock can be taken after the list has opened and given up before the
    // window closes.
    std::optional<TOtherProgramLock> other;
    Show([&](TfrmAuData& f) {
      f.sgAU->SetRow(RowOf(f, id));
      if (fault == EFault::Gone) {
        ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM AUs WHERE ID = ?", {id}));
      } else {
        // Taken only now, because a lock held earlier would already stop the list from loading and
        // leave no row to act on.
        ASSERT_TRUE(other.emplace(folder.DatabasePath()).Held());
      }
      f.btnNachtrag->click();
      responder.Answer(mrYes);
      f.btnLoeschen->click();
      // Released inside the window's run, so that neither closing it nor the check of the record
      // below meets the lock.
      other.reset();
    });
    EXPECT_EQ(opened, 0);
    // A lock is the cause the boxes add.
    const std::string cause =
        fault == EFault::Locked ? "\nDie Datenbank ist durch ein anderes Programm gesperrt." : "";
    std::vector<std::string> told = BoxTexts();
    // Expected are the failed edit, the question before the delete and the failed delete, in this
    // order. The assertion also guards the erase of three entries below.
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told[0], "Die AU konnte nicht geladen werden." + cause);
    EXPECT_EQ(told[2], "Die AU konnte nicht geladen werden." + cause);
    // The list is read again after a delete; held by the other program, it says so too.
    told.erase(told.begin(), told.begin() + 3);
    EXPECT_EQ(told, fault == EFault::Locked
                        ? std::vector<std::string>{"Die AU-Liste konnte nicht gelesen werden." + cause}
                        : std::vector<std::string>{});
    TDBRowList rows;
    // Tells the two cases apart in the database: the locked record is still there and not marked
    // as deleted, the other has no row.
    TDBToolkit().Select("SELECT Deleted FROM AUs WHERE ID = ?", rows, {id});  // false: no row
    EXPECT_EQ(rows.size(), fault == EFault::Locked ? 1u : 0u);
    if (!rows.empty()) {
      EXPECT_EQ(rows[0]["Deleted"], "0") << "nothing deleted";
    }
  }
}
}  // namespace
