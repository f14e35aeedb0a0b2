// The badge management window: figures, lists, sorting, the gates of the
// kinds, the booking dialogs it opens, the service code and the deletion.
#include "AUBadgeForm.h"
#include "BadgeWindowTestSupport.h"
#include "BadgesForm.h"
#include "GAPBadgeForm.h"
#include "GlueBadgesForm.h"
#include "ParticleBadgesForm.h"
#include "ProgramConfigurationForm.h"
#include "Qvlogger.h"
#include "Tinspectionbadge.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"

#include <QTimer>

#include <malloc.h>
#include <algorithm>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using Strings = std::vector<std::string>;

// The fixture drives the real window: a test seeds bookings, opens the window through WithWindow,
// and reads labels and grid cells from inside the callback while the window is still open. Checks
// on what was opened, told or stored can follow afterwards, since the responder and the database
// outlive the window.
class BadgesWindow : public BadgeWindowTest {
 protected:
  // Runs after the base constructor and so replaces its today of 2025 with 1 June 2010, a date
  // after all the seeded bookings.
  BadgesWindow() { SetToday(2010, 6, 1); }

  // The stock book every test starts from; the movement IDs it names.
  void SeedStock() {
    // The AU figures follow from these five bookings: 2010 has 10 + 3 = 13, 2011 has 5 - 1 = 4,
    // and 2012 has -2, as nothing was received for it.
    BookAU(10, 2010, 11, EncodeDate(2010, 2, 1));
    BookAU(3, 0, 12, EncodeDate(2010, 2, 2));  // without a year: counted with 2010
    BookAU(5, 2011, 11, EncodeDate(2010, 2, 3));
    // The two issues differ in their reason, 7 here and 6 in the next: the deletion test removes
    // the first and is refused the second.
    regularAUIssue = BookAU(-1, 2011, 7, EncodeDate(2010, 2, 4));
    recordAUIssue = BookAU(-2, 2012, 6, EncodeDate(2010, 2, 5));
    BookGAP(-3, 2, EncodeDate(2010, 2, 6));
    // Five seals and one more make six in stock; the issue below takes three of them, which leaves
    // the figure 3.
    ReceiveSeals("K-LM", 1, 5, EncodeDate(2010, 2, 7));
    ReceiveSeals("AB-12", 345, 1, EncodeDate(2010, 2, 8));
    TGlueBadge issue;
    issue.Count = -3;
    issue.BadgeReasonID = 1;
    issue.BadgeDate = EncodeDate(2010, 2, 9);
    // The issue names its seals by row ID, so they must have been received first; SealID would
    // give 0 for a number not in stock. Three IDs go with the count of -3.
    const std::vector<int32_t> seals{SealID("K-LM", 1), SealID("K-LM", 2), SealID("AB-12", 345)};
    ASSERT_TRUE(TBIToolkit().BookBadges(issue, &seals));
    glueIssue = issue.BIID;
    BookParticle(4, pcYellow, 11, EncodeDate(2010, 2, 10));
    BookParticle(2, pcRed, 11, EncodeDate(2010, 2, 11));
    // The twelfth movement, of a kind the window does not list: it is here so that the list of all
    // kinds can prove it leaves it out and shows 11.
    TInspectionBadge inspection;
    inspection.Count = 6;
    inspection.BadgeYear = 2009;
    inspection.BadgeReasonID = 11;
    inspection.BadgeDate = EncodeDate(2010, 2, 12);
    ASSERT_TRUE(TBIToolkit().BookBadges(inspection));
  }

  // Opens the window modally and runs act inside it, so this returns after the window has closed.
  // A dialog opened by act closes earlier and therefore stands before "TfrmBadges" in
  // FormClasses(). A failing ASSERT inside act leaves that callback but not the test.
  void WithWindow(std::function<void(TfrmBadges&)> act) {
    OnNextWindow<TfrmBadges>([act](TfrmBadges& f) {
      Activate(f);
      act(f);
    });
    OpenBadgesWindow(nullptr);
  }
  static void ShowDetail(TfrmBadges& f) {
    f.PageControl1->setCurrentIndex(1);
    // Lets the events raised by the page change run before the caller reads the grid.
    QApplication::processEvents();
  }
  // The visible cells of every data row, "|"-joined.
  static Strings GridRows(TStringGrid* grid) {
    // Row 0 is the header and column 0 the hidden movement ID, so both loops start at 1. The six
    // visible cells give five bars, even when all of them are empty.
    Strings rows;
    for (int row = 1; row < grid->RowCount(); ++row) {
      std::string line;
      for (int col = 1; col < grid->ColCount(); ++col) line += (col > 1 ? "|" : "") + grid->Cells(col, row);
      rows.push_back(line);
    }
    return rows;
  }
  static Strings Column(TStringGrid* grid, int col) {
    Strings cells;
    for (int row = 1; row < grid->RowCount(); ++row) cells.push_back(grid->Cells(col, row));
    return cells;
  }
  static void PressHeader(TStringGrid* grid, int col) {
    // Clicks the middle of the header cell through the widget that really lies there, so the press
    // takes the same way as a user's. The column must be visible, as its rectangle gives the
    // position.
    const TRect cell = grid->CellRect(col, 0);
    QPoint local;
    QWidget* target = grid->ClientToWidget((cell.Left + cell.Right) / 2, 5, local);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, local);
    QApplication::processEvents();
  }
  // The arrow drawn into the header of col: "down", "up" or "" (none).
  static std::string Arrow(TStringGrid* grid, int col) {
    // Reads the arrow from a picture of the grid, since its direction is tested as drawn. The
    // probe sits where the wide end of a down arrow lies; an up arrow has its wide end 4 pixels
    // lower. Neither pixel in the arrow's grey means no arrow.
    const QImage shot = grid->grab().toImage();
    const TPoint at = TCustomizedGrid::SortArrowPosition(col, grid);
    const QPoint origin = grid->contentsRect().topLeft() + QPoint(at.X, at.Y);
    const QColor arrow = ColorToQColor(clGray);
    if (shot.pixelColor(origin) == arrow) return "down";  // the wide end on top
    if (shot.pixelColor(origin + QPoint(0, 4)) == arrow) return "up";
    return "";
  }
  // Finds a movement by the ID in the hidden column. Row 0 is never returned, so a result above 0
  // means found and -1 means not listed.
  static int RowOf(TStringGrid* grid, int32_t id) {
    for (int row = 1; row < grid->RowCount(); ++row)
      if (grid->Cells(0, row) == std::to_string(id)) return row;
    return -1;
  }
  void SetServiceCode(const std::string& code) {
    // Opening the stream truncates the file, so a second call replaces the code instead of adding
    // one. The stream is a temporary and is closed at the end of the statement, so the file is
    // complete when the window is opened next.
    std::ofstream(folder.Dir() + "/registry.ini") << "[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO\\]\n"
                                                  << "ServiceCode=" << code << "\n";
  }
  static void TypeCode(const char* digits) {
    // The keys go to whichever widget has the focus, so a test must focus the grid first; without
    // a focused widget there is nothing to type into. Ctrl+A ends the entry and has the typed
    // digits compared.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClicks(focused, digits);
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
  }

  // Movement IDs set by SeedStock; they stay 0 in a test that does not seed.
  int32_t regularAUIssue = 0;
  int32_t recordAUIssue = 0;
  int32_t glueIssue = 0;
};

TEST_F(BadgesWindow, OverviewShowsTheFiguresOfThreeYearsAndPagesThroughThem) {
  SeedStock();
  WithWindow([&](TfrmBadges& f) {
    EXPECT_EQ(f.windowTitle(), "Siegelverwaltung");
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    // The shown year is the middle one of the three: 2011 gives 2010 to 2012. Today's 2010 in the
    // middle would start at 2009, which the lower bound prevents.
    EXPECT_EQ(f.ShownYear, 2011) << "never before 2011";
    const auto years = [&] {
      return Strings{f.lblAUBadge1Year->text().toStdString(), f.lblAUBadge2Year->text().toStdString(),
                     f.lblAUBadge3Year->text().toStdString()};
    };
    const auto counts = [&] {
      return Strings{f.lblAUBadge1Count->text().toStdString(), f.lblAUBadge2Count->text().toStdString(),
                     f.lblAUBadge3Count->text().toStdString()};
    };
    EXPECT_EQ(years(), (Strings{"2010", "2011", "2012"}));
    EXPECT_EQ(counts(), (Strings{"13", "4", "-2"})) << "2010 includes the badges without a year";
    // The window already stands at its lowest year, so there is no page before it.
    EXPECT_FALSE(f.btnLast_AB->isEnabled());
    EXPECT_EQ(TextColour(f.lblAUBadge1Year), QColor(0, 128, 0)) << "today's year";
    EXPECT_EQ(TextColour(f.lblAUBadge2Year), QColor(Qt::black));
    EXPECT_EQ(TextColour(f.lblAUBadge3Count), QColor(255, 0, 0)) << "a negative figure";
    EXPECT_EQ(TextColour(f.lblAUBadge1Count), ColorToQColor(clWindowText));
    // Six seals received less three issued.
    EXPECT_EQ(f.lblGlueBadgeCount->text(), "3");
    EXPECT_EQ(f.lblGAPBadgeCount->text(), "-3");
    EXPECT_EQ(TextColour(f.lblGAPBadgeCount), QColor(255, 0, 0));
    EXPECT_EQ(f.lblRedBadgeCount->text(), "2");
    EXPECT_EQ(f.lblYellowBadgeCount->text(), "4");
    // No green badge was booked: a kind without movements shows 0 in the normal colour, unlike a
    // negative figure.
    EXPECT_EQ(f.lblGreenBadgeCount->text(), "0");
    EXPECT_EQ(TextColour(f.lblGreenBadgeCount), ColorToQColor(clWindowText));

    // One press moves by a single year, so two of the three figures are seen again one place
    // further left, and 2013 comes in with 0.
    f.btnNext_AB->click();
    EXPECT_EQ(years(), (Strings{"2011", "2012", "2013"}));
    EXPECT_EQ(counts(), (Strings{"4", "-2", "0"}));
    EXPECT_TRUE(f.btnLast_AB->isEnabled());
    // Today's 2010 has been paged out, so no year label may keep the green from the labels'
    // earlier content.
    for (QLabel* label : {f.lblAUBadge1Year, f.lblAUBadge2Year, f.lblAUBadge3Year})
      EXPECT_EQ(TextColour(label), QColor(Qt::black));
    f.btnLast_AB->click();
    EXPECT_EQ(years(), (Strings{"2010", "2011", "2012"}));
  });
  // The same stock on a later day: now today's year is above the bound and takes the middle place,
  // and paging back is possible.
  SetToday(2025, 3, 14);
  WithWindow([&](TfrmBadges& f) {
    EXPECT_EQ(f.lblAUBadge2Year->text(), "2025");
    EXPECT_EQ(TextColour(f.lblAUBadge2Year), QColor(0, 128, 0));
    EXPECT_TRUE(f.btnLast_AB->isEnabled());
  });
}

// A part of the census of statements (tests/database/CensusTest.cpp): the
// window opens on its figures without reading a movement or a badge row,
// each figure its one row of the sums kept beside the movements.
TEST_F(BadgesWindow, OpeningReadsNoMovement) {
  SeedStock();
  // Adds the lookup indexes that are still missing, so that the window's statements meet the same
  // indexes the plans below are made with.
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  Strings figures;
  // Collects the SQL run while the window opens and closes; the callback just reads labels and so
  // adds no statement of its own.
  const std::vector<std::string> run = StatementsRunBy([&] {
    WithWindow([&](TfrmBadges& f) {
      for (QLabel* label :
           {f.lblAUBadge1Count, f.lblAUBadge2Count, f.lblAUBadge3Count, f.lblGlueBadgeCount,
            f.lblGAPBadgeCount, f.lblRedBadgeCount, f.lblYellowBadgeCount, f.lblGreenBadgeCount})
        figures.push_back(label->text().toStdString());
    });
  });
  EXPECT_EQ(figures, (Strings{"13", "4", "-2", "3", "-3", "2", "4", "0"}));
  int32_t sums = 0;
  for (const std::string& sql : run) {
    // The question marks are counted to tell the planner helper how many parameters the statement
    // takes.
    const std::vector<std::string> plan =
        QueryPlanWithLookupIndexes(sql, size_t(std::count(sql.begin(), sql.end(), '?')));
    for (const std::string& line : plan) {
      SCOPED_TRACE(sql + "\n" + line);
      // What the line searches or scans: a table or its alias.
      const std::string read =
          line.substr(line.find(' ') + 1, line.find(' ', line.find(' ') + 1) - line.find(' ') - 1);
      // The list holds table names and aliases, because a plan line names the alias where the
      // statement gives one. The comparison is for the whole word and minds upper and lower case.
      for (const char* movements : {"BadgesInventory", "AUBadge", "ParticleBadge", "GlueBadge", "GAPBadge",
                                    "InspectionBadge", "CI", "AB", "PB", "IB", "bi"})
        EXPECT_NE(read, movements);
      sums += line.starts_with("SEARCH vumo_idx_sum_");
    }
  }
  // Eight figures, hence eight searches: fewer would mean a figure came from elsewhere, more that
  // a sum was read twice.
  EXPECT_EQ(sums, 8);
}

TEST_F(BadgesWindow, AFigureThatCannotBeReadShowsNoNumber) {
  SeedStock();
  // With its table gone the AU figures cannot be read, while the seals' figure does not need it
  // and must still show its number.
  ASSERT_TRUE(db.Exec("DROP TABLE AUBadge"));
  WithWindow([&](TfrmBadges& f) {
    EXPECT_EQ(f.lblAUBadge1Count->text(), "") << "not 0: the stock is unknown";
    EXPECT_EQ(f.lblAUBadge3Count->text(), "");
    EXPECT_EQ(f.lblGlueBadgeCount->text(), "3");
  });
}

TEST_F(BadgesWindow, DetailListsEachKindNewestFirst) {
  SeedStock();
  WithWindow([&](TfrmBadges& f) {
    ShowDetail(f);
    // These buttons belong to the first page; the end of the test sees them come back.
    EXPECT_FALSE(f.gbBadgesBtn->isVisible());
    // Hidden, but its cells are still filled, which RowOf relies on to find a movement.
    EXPECT_EQ(f.sgBadge->ColWidths(0), -1) << "the ID column is hidden";
    // Five AU movements, one GAP, three of seals and two particulate make 11. The issue of three
    // seals counts as one here; the list of seals alone splits it up.
    EXPECT_EQ(GridRows(f.sgBadge).size(), 11u) << "every movement but the inspection badges'";
    EXPECT_EQ(Column(f.sgBadge, 3), Strings(11, "")) << "no year in the list of all kinds";
    EXPECT_EQ(GridRows(f.sgBadge).front(), "11.02.2010|Lieferung|||2|Feinstaub");

    f.rbBadgeSelectAU->click();
    EXPECT_EQ(GridRows(f.sgBadge), (Strings{"05.02.2010|Zuteilung|2012||-2|AU-Nachweissiegel",
                                            "04.02.2010|Siegel verklebt|2011||-1|AU-Nachweissiegel",
                                            "03.02.2010|Lieferung|2011||5|AU-Nachweissiegel",
                                            "02.02.2010|Anfangsbestand|||3|AU-Nachweissiegel",
                                            "01.02.2010|Lieferung|2010||10|AU-Nachweissiegel"}));

    f.rbBadgeSelectParticle->click();
    // In this kind's list column 2 holds the colour. Red was booked a day after yellow and
    // therefore comes first.
    EXPECT_EQ(Column(f.sgBadge, 2), (Strings{"Rot", "Gelb"}));

    // One row per seal of the issue (in no fixed order among themselves).
    f.rbBadgeSelectGlue->click();
    // Two receipts and three issued seals make five rows. The single issue of -3 appears as three
    // rows of -1, each with its prefix and the number padded to six digits, so 345 under AB-12
    // reads AB-12000345.
    Strings glue = GridRows(f.sgBadge);
    ASSERT_EQ(glue.size(), 5u);
    // Sorts just the three seals of the issue; the two receipts stay as listed, so their order by
    // date is still checked.
    std::sort(glue.begin(), glue.begin() + 3);
    EXPECT_EQ(glue, (Strings{"09.02.2010|Ausgabe||AB-12000345|-1|KFZ-Klebesiegel",
                             "09.02.2010|Ausgabe||K-LM000001|-1|KFZ-Klebesiegel",
                             "09.02.2010|Ausgabe||K-LM000002|-1|KFZ-Klebesiegel",
                             "08.02.2010|Lieferung|||1|KFZ-Klebesiegel",
                             "07.02.2010|Lieferung|||5|KFZ-Klebesiegel"}));

    f.rbBadgeSelectGAP->click();
    EXPECT_EQ(GridRows(f.sgBadge), Strings{"06.02.2010|Verlust|||-3|GAP- / GSP-Siegel"});

    f.PageControl1->setCurrentIndex(0);
    EXPECT_TRUE(f.gbBadgesBtn->isVisible());
  });
}

TEST_F(BadgesWindow, AnEmptyKindShowsOneEmptyRow) {
  WithWindow([&](TfrmBadges& f) {
    ShowDetail(f);
    f.rbBadgeSelectAU->click();
    // The header and one blank row: a row count of 2 therefore does not prove that there is a
    // movement.
    EXPECT_EQ(f.sgBadge->RowCount(), 2);
    EXPECT_EQ(GridRows(f.sgBadge), Strings{"|||||"});
    EXPECT_EQ(f.sgBadge->Cells(6, 0), "Typ");
  });
}

// The list shows every movement of a long stock book and holds each in a
// few hundred bytes: its texts, not an object per row or cell (a type text
// longer than a short string, a receipt's comment on every tenth). The heap
// is read on the window's thread around a fill, the file's pages already read.
TEST_F(BadgesWindow, AListOfManyMovementsHoldsFewHundredBytesARow) {
  // The number stands again in the SQL text below and has to be changed in both places.
  constexpr int kMovements = 20000;
  constexpr double kBytesARow = 400;
  ASSERT_TRUE(db.Exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO "
      "BadgesInventory (BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, Deleted) SELECT 2, 10, "
      "CASE WHEN i % 10 = 1 THEN printf('Lieferschein 4711-%05d', i) ELSE '' END, "
      "date('2015-01-01', '+' || (i % 3650) || ' days'), 11, 0 FROM n"));
  WithWindow([&](TfrmBadges& f) {
    ShowDetail(f);
    ASSERT_EQ(f.sgBadge->RowCount(), kMovements + 1);
    // Empties the list after a first complete fill, so the baseline holds what that fill left
    // behind in caches but none of the rows.
    f.rbBadgeSelectGAP->click();
    ASSERT_EQ(f.sgBadge->RowCount(), 2) << "no GAP movement";
    // The bytes the allocator has handed out and not got back, as glibc counts them.
    const size_t heapWithout = mallinfo2().uordblks;
    f.rbBadgeSelectAll->click();
    ASSERT_EQ(f.sgBadge->RowCount(), kMovements + 1);
    // Both readings become double before the subtraction, because they are unsigned and a smaller
    // heap would wrap around to a huge number. The bound checked is 0.9 * 400 = 360 bytes a row,
    // about 7.2 million for the 20000 rows.
    const double bytesARow = (double(mallinfo2().uordblks) - double(heapWithout)) / kMovements;
    // With a margin: the bound holds on another allocator's rounding too.
    EXPECT_LT(bytesARow, 0.9 * kBytesARow) << "bytes of heap a row";
  });
}

// The list shows its rows as they are read and the window answers between
// them; a header pressed meanwhile starts the list anew in its sort, which
// ends with every movement.
TEST_F(BadgesWindow, AListFillsAsItIsReadAndAHeaderPressMeanwhileSortsIt) {
  constexpr int kMovements = 60000;
  // Even numbers become type 2 and odd ones type 3, so the two types alternate through the book
  // and the sort by type has real work to do.
  ASSERT_TRUE(
      db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) INSERT INTO "
              "BadgesInventory (BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, Deleted) SELECT 2 + i "
              "% 2, 10, "
              "'', date('2015-01-01', '+' || (i % 3650) || ' days'), 11, 0 FROM n"));
  WithWindow([&](TfrmBadges& f) {
    bool filling = false, pressed = false;
    int partial = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    // The timer can fire during the fill only if the window handles events between the rows; a
    // fill that blocked would leave partial at 0.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
      if (!filling) return;
      const int rows = f.sgBadge->RowCount() - 1;
      // One row may be the blank row of an empty list, and a full count is no longer partial;
      // neither is evidence of a list being filled.
      if (rows <= 1 || rows >= kMovements) return;
      ++partial;
      if (!pressed) {
        // Set before the press, because PressHeader handles events itself and the timer may fire
        // again inside it; otherwise a second press would turn the sort round.
        pressed = true;
        PressHeader(f.sgBadge, 6);
      }
    });
    heartbeat.start();
    // Ticks outside the page change are ignored, so that the header is pressed during the fill and
    // at no other time.
    filling = true;
    ShowDetail(f);
    filling = false;
    EXPECT_GT(partial, 0) << "no rows shown before the last";
    EXPECT_TRUE(pressed);
    EXPECT_EQ(ListStatements(f.List.Query()).order, "order by BT.Type desc, BI.ID desc");
    // The complete count shows that the restarted list neither lost rows of the first run nor kept
    // them twice.
    const Strings types = Column(f.sgBadge, 6);
    ASSERT_EQ(types.size(), size_t(kMovements));
    // Ascending when read from the back means descending from the front, with equal neighbours
    // allowed.
    EXPECT_TRUE(std::is_sorted(types.rbegin(), types.rend()));
    EXPECT_EQ(types.front(), "KFZ-Klebesiegel");
    EXPECT_EQ(types.back(), "AU-Nachweissiegel");
  });
}

TEST_F(BadgesWindow, AHeaderPressSortsDescendingThenAlternates) {
  SeedStock();
  WithWindow([&](TfrmBadges& f) {
    ShowDetail(f);
    // Before a header is pressed the list is sorted by date, and the arrow already shows that.
    EXPECT_EQ(ListStatements(f.List.Query()).order, "order by BI.Badgedate desc, BI.ID desc");
    EXPECT_EQ(Arrow(f.sgBadge, 1), "down");

    PressHeader(f.sgBadge, 6);
    EXPECT_EQ(ListStatements(f.List.Query()).order, "order by BT.Type desc, BI.ID desc");
    EXPECT_EQ(Column(f.sgBadge, 6).front(), "KFZ-Klebesiegel");
    EXPECT_EQ(Arrow(f.sgBadge, 6), "down");
    // A second press on the same column turns the direction round, and the ID that separates equal
    // values turns with it.
    PressHeader(f.sgBadge, 6);
    EXPECT_EQ(ListStatements(f.List.Query()).order, "order by BT.Type asc, BI.ID asc");
    EXPECT_EQ(Column(f.sgBadge, 6).front(), "AU-Nachweissiegel");
    EXPECT_EQ(Arrow(f.sgBadge, 6), "up");
    // Another column starts descending again, although the last sort was ascending.
    PressHeader(f.sgBadge, 5);
    EXPECT_EQ(ListStatements(f.List.Query()).order, "order by BI.Count desc, BI.ID desc");
    EXPECT_EQ(Column(f.sgBadge, 5).front(), "10");
    EXPECT_EQ(Arrow(f.sgBadge, 5), "down");

    // The year of all kinds has no column in the AU list's query.
    PressHeader(f.sgBadge, 3);
    // The chosen sort cannot be carried over to the AU list, so the list falls back to the date
    // order and still shows its five rows instead of failing.
    f.rbBadgeSelectAU->click();
    EXPECT_EQ(GridRows(f.sgBadge).size(), 5u);
    EXPECT_EQ(ListStatements(f.List.Query()).order, "order by BI.Badgedate desc, BI.ID desc");
    PressHeader(f.sgBadge, 4);  // "Kennzeichen", only in the kinds with vehicles
    // The same the other way round: a column sorted in the AU list must not keep the list of all
    // kinds from showing its 11 rows.
    f.rbBadgeSelectAll->click();
    EXPECT_EQ(GridRows(f.sgBadge).size(), 11u);
  });
}

TEST_F(BadgesWindow, SwitchedOffKindsAskInsteadOfOpening) {
  struct Case {
    const char* name;
    const char* key;
    const char* value;
    // The value mrNone marks the cases where the kind is on and no question may come.
    int answer;  // to the question, when one comes
    bool gap;
    bool picture;  // a double-click on the kind's picture instead of its button
    Strings forms;
  };
  const char* glueQuestion =
      "Die Verwaltung von KFZ-Klebesiegeln ist deaktiviert. \n\nMöchten Sie die Programmkonfiguration öffnen "
      "\num "
      "die Verwaltung von KFZ-Klebesiegeln zu aktivieren?";
  const char* gapQuestion =
      "Die Verwaltung von GAP- / GSP-Siegeln ist deaktiviert. \n\nMöchten Sie die Programmkonfiguration "
      "öffnen \num "
      "die Verwaltung von GAP- / GSP-Siegeln \nin der Registerkarte 'Zusatzmodule' zu aktivieren?";
  // For the seals "1" and "2" both mean on, while an empty value counts as off like "0". Button
  // and picture are both tried, as they have to pass the same gate.
  const Case cases[] = {
      {"glue off, No", "EnableGlueBadge", "0", mrNo, false, false, {}},
      {"glue off, picture, No", "EnableGlueBadge", "0", mrNo, false, true, {}},
      {"glue off, Yes", "EnableGlueBadge", "0", mrYes, false, false, {"TfrmProgramConfiguration"}},
      {"glue empty", "EnableGlueBadge", "", mrNo, false, false, {}},
      {"glue on for particulate badges", "EnableGlueBadge", "1", mrNone, false, false, {"TfrmGlueBadge"}},
      {"glue on for AUs", "EnableGlueBadge", "2", mrNone, false, true, {"TfrmGlueBadge"}},
      {"GAP off, No", "GAPActivated", "0", mrNo, true, false, {}},
      {"GAP on", "GAPActivated", "1", mrNone, true, true, {"TfrmGAPBadge"}},
  };
  for (const Case& c : cases) {
    responder.Clear();
    ASSERT_TRUE(SetConfigValue(c.key, c.value)) << c.name;
    // The answer is laid ready before the window opens, since the question box is modal and comes
    // up within the click.
    if (c.answer != mrNone) responder.Answer(c.answer);
    WithWindow([&](TfrmBadges& f) {
      if (c.picture)
        QTest::mouseDClick(c.gap ? f.GAPBadge : f.GlueBadge, Qt::LeftButton);
      else
        (c.gap ? f.btnGAP : f.btnGlueBadge)->click();
    });
    // Forms are noted as they close: the inner dialog first and the window last. A No leaves the
    // window alone in the list.
    Strings expected = c.forms;
    expected.push_back("TfrmBadges");
    EXPECT_EQ(FormClasses(), expected) << c.name;
    EXPECT_EQ(BoxTexts(), c.answer == mrNone ? Strings{} : Strings{c.gap ? gapQuestion : glueQuestion})
        << c.name;
    // The first box exists only in the cases that ask.
    if (c.answer != mrNone) {
      EXPECT_EQ(responder.Boxes()[0].buttons, mbYesNo);
    }
  }
}

TEST_F(BadgesWindow, ABookingInADialogShowsInTheFiguresAndTheList) {
  SeedStock();
  ASSERT_TRUE(SetConfigValue("GAPActivated", "1"));
  WithWindow([&](TfrmBadges& f) {
    ShowDetail(f);
    // The list is left on the GAP kind before going back to the figures, so that the booking has
    // to refresh a list that is out of sight.
    f.rbBadgeSelectGAP->click();
    f.PageControl1->setCurrentIndex(0);
    // Registered before the click, which does not return until the booking dialog has closed.
    OnNextWindow<TfrmGAPBadge>([](TfrmGAPBadge& d) {
      d.edtBadgeCount->setText("5");
      d.btnOk->click();
    });
    f.btnGAP->click();
    // The seeded -3 and the receipt of 5 make 2, and the list grows from one row to two.
    EXPECT_EQ(f.lblGAPBadgeCount->text(), "2");
    EXPECT_EQ(GridRows(f.sgBadge).size(), 2u);
  });
}

// A booking the database refuses (as a lock does) is told once, by the
// dialog: left without a booking, the window reads nothing again, so no
// second box says the list could not be read.
TEST_F(BadgesWindow, ARefusedBookingIsToldOnceAndNothingIsReadAgain) {
  SeedStock();
  ASSERT_TRUE(SetConfigValue("GAPActivated", "1"));
  // Lives outside the window's callback, so it can still be asked after the window has closed.
  TReadFaults faults;
  WithWindow([&](TfrmBadges& f) {
    ShowDetail(f);
    f.PageControl1->setCurrentIndex(0);
    responder.Clear();
    OnNextWindow<TfrmGAPBadge>([&](TfrmGAPBadge& d) {
      // The trigger is made now and not earlier, because SeedStock has to book through the same
      // table; from here on an insert into it is aborted.
      ASSERT_TRUE(
          db.Exec("CREATE TRIGGER refuse BEFORE INSERT ON BadgesInventory BEGIN "
                  "SELECT RAISE(ABORT, 'refused'); END"));
      d.edtBadgeCount->setText("5");
      d.btnOk->click();
      EXPECT_TRUE(d.isVisible()) << "the dialog stays for another try";
      // Armed after the refused booking and before the dialog is left, so the first read the
      // window makes on return would fail and be noted.
      faults.Arm(1);  // what is read from here on fails
      d.btnAbbrechen->click();
    });
    f.btnGAP->click();
  });
  ASSERT_EQ(responder.Boxes().size(), 1u) << responder.Boxes().back().text;
  // Compares the beginning of the text only, since the box may add the database's own reason after
  // it.
  EXPECT_EQ(responder.Boxes()[0].text.rfind(kMsgBookingFailed, 0), 0u) << responder.Boxes()[0].text;
  EXPECT_FALSE(faults.Fired()) << "read again: " << faults.FailedRead();
}

TEST_F(BadgesWindow, PicturesOpenTheirKindsDialog) {
  const struct {
    const char* name;
    std::function<void(TfrmBadges&)> open;
    const char* form;
    const char* colour;  // the particulate dialog's chosen colour
  } cases[] = {
      {"first AU picture", [](TfrmBadges& f) { QTest::mouseDClick(f.AUBadge1, Qt::LeftButton); },
       "TfrmAUBadge", ""},
      {"third AU picture", [](TfrmBadges& f) { QTest::mouseDClick(f.AUBadge3, Qt::LeftButton); },
       "TfrmAUBadge", ""},
      {"particulate button", [](TfrmBadges& f) { f.btnParticleBadge->click(); }, "TfrmParticleBadges", "Rot"},
      {"yellow picture", [](TfrmBadges& f) { QTest::mouseDClick(f.ParticleBadge2, Qt::LeftButton); },
       "TfrmParticleBadges", "Gelb"},
      {"green picture", [](TfrmBadges& f) { QTest::mouseDClick(f.ParticleBadge3, Qt::LeftButton); },
       "TfrmParticleBadges", "Grün"},
  };
  for (const auto& c : cases) {
    responder.Clear();
    std::string colour;
    WithWindow([&](TfrmBadges& f) {
      // Set up inside the window's callback, because the window itself has used up the first
      // answer; this one is for the dialog that c.open brings up.
      responder.AnswerForm([&](QDialog& d) {
        if (auto* particle = dynamic_cast<TfrmParticleBadges*>(&d))
          colour = particle->cbBadgeColor->currentText().toStdString();
      });
      c.open(f);
    });
    // The dialog closes before the window does. The particulate button offers red, while the
    // yellow and green pictures choose their own colour.
    EXPECT_EQ(FormClasses(), (Strings{c.form, "TfrmBadges"})) << c.name;
    EXPECT_EQ(colour, c.colour) << c.name;
  }
}

TEST_F(BadgesWindow, TheServiceCodeShowsTheDeleteButton) {
  const struct {
    const char* name;
    const char* code;  // in the registry
    // Several entries are typed into the same window, so a case can show that a failed entry does
    // not spoil the next.
    Strings typed;     // each followed by Ctrl+A
    bool shown;
  } cases[] = {
      {"the code", "24680", {"24680"}, true},
      {"no code set", "", {"24680"}, false},
      {"a sixth digit empties the buffer", "24680", {"246801"}, false},
      {"typed again after a sixth digit", "24680", {"246801", "24680"}, true},
      {"a wrong code empties the buffer", "24680", {"13579", "24680"}, true},
      {"a wrong code alone", "24680", {"13579"}, false},
  };
  for (const auto& c : cases) {
    // The code is written before the window opens, and each case overwrites the one before it.
    SetServiceCode(c.code);
    WithWindow([&](TfrmBadges& f) {
      ShowDetail(f);
      // TypeCode sends its keys to the focused widget, so the focus has to be set first.
      Focus(f.sgBadge);
      for (const std::string& digits : c.typed) TypeCode(digits.c_str());
      EXPECT_EQ(f.btnDeleteBadge->isVisible(), c.shown) << c.name;
    });
  }
}

TEST_F(BadgesWindow, TypedCharactersNeverReachAControlAndEscapeCloses) {
  SeedStock();
  WithWindow([&](TfrmBadges& f) {
    ShowDetail(f);
    Focus(f.sgBadge);
    QTest::keyClicks(f.sgBadge, "Feinstaub 42");
    // Leaves time for a search that starts with a delay, so that the empty text is not merely read
    // too early.
    QTest::qWait(300);
    EXPECT_EQ(f.sgBadge->SearchText(), "");
    // Letters and the blank are dropped, and the digits alone reach the buffer.
    EXPECT_EQ(f.CodeBuffer, "42");
    QTest::keyClick(f.sgBadge, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
  });
  // The window is the last form noted, and Escape ends it as a cancel.
  EXPECT_EQ(responder.Forms().back().result, mrCancel);
}

class BadgesDeletion : public BadgesWindow {
 protected:
  // The logger is one instance for the whole process, so it is stopped first in case it is still
  // running, then started on this test's file. The service code has to be in the registry before a
  // test opens the window.
  BadgesDeletion() {
    SetServiceCode("24680");
    SeedStock();
    logger = qvt::QVLogger::Instance();
    StopLogger();
    logger->Start(qvt::QVStringA("badges.QVLog"));
  }
  ~BadgesDeletion() override { StopLogger(); }
  // Asks a running logger to stop without waiting, logs one more line, and then stops it with a
  // wait limited by 5000. It also runs before the first start, so it must cope with a logger that
  // is not running.
  void StopLogger() {
    if (logger->IsRunning()) {
      logger->Stop(false, 0);
      logger->Log(qvt::QVLogAlways, qvt::QVStringA("stopping"));
    }
    logger->Stop(true, 5000);
  }
  std::string LogText() {
    // The log may reach the file later than the deletion returns, so the file is read again up to
    // 500 times, 10 ms apart, about five seconds in all. If the expected word never comes, the
    // empty text makes the caller's searches fail.
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(folder.Dir() + "/badges.QVLog", std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      if (text.find("gel") != std::string::npos) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  // Deletes the movement id from the list of the radio's kind.
  void Delete(TfrmBadges& f, TRadioButton* kind, int32_t id) {
    // Choosing the kind fills the list anew, so the row is looked up afterwards. If the movement
    // is not listed, the ASSERT ends this helper before the button is pressed, but the calling
    // test goes on.
    kind->click();
    const int row = RowOf(f.sgBadge, id);
    ASSERT_GT(row, 0) << id;
    f.sgBadge->SetRow(row);
    f.btnDeleteBadge->click();
  }

  qvt::QVLogger* logger = nullptr;
};

TEST_F(BadgesDeletion, ARegularIssueIsRefusedAndASpecialOneRemoved) {
  WithWindow([&](TfrmBadges& f) {
    ShowDetail(f);
    Focus(f.sgBadge);
    // The delete button stays hidden until the service code has been entered, and the deletions
    // below press it.
    TypeCode("24680");
    ASSERT_TRUE(f.btnDeleteBadge->isVisible());
    // The issue with reason 6 is refused with a message and its row stays in the list.
    Delete(f, f.rbBadgeSelectAU, recordAUIssue);
    EXPECT_EQ(BoxTexts(), Strings{"Die Plakette konnte nicht gelöscht werden."});
    EXPECT_EQ(RowOf(f.sgBadge, recordAUIssue) > 0, true);

    responder.Clear();
    EXPECT_EQ(f.lblAUBadge2Count->text(), "4");
    // The issue with reason 7 goes without a message. Taking back its -1 raises the 2011 figure
    // from 4 to 5, so the figures are refreshed along with the list.
    Delete(f, f.rbBadgeSelectAll, regularAUIssue);
    EXPECT_TRUE(responder.Boxes().empty());
    EXPECT_EQ(RowOf(f.sgBadge, regularAUIssue), -1);
    EXPECT_EQ(f.lblAUBadge2Count->text(), "5");

    // Comparing the stored data before and after shows that the press on a seal issue changes
    // nothing, which the absence of a box alone would not prove.
    const std::string before = Snapshot();
    Delete(f, f.rbBadgeSelectAll, glueIssue);
    EXPECT_TRUE(responder.Boxes().empty()) << "glue seals are not deleted here";
    EXPECT_EQ(Snapshot(), before);
  });
  // The movement and its AU row must go together, or a badge row would be left without its
  // booking; the refused movement is still stored.
  EXPECT_EQ(Rows("BadgesInventory", "ID = " + std::to_string(regularAUIssue)), 0);
  EXPECT_EQ(Rows("AUBadge", "BIID = " + std::to_string(regularAUIssue)), 0);
  EXPECT_EQ(Rows("BadgesInventory", "ID = " + std::to_string(recordAUIssue)), 1);
  const std::string log = LogText();
  // The search text ends before the umlaut of the logged word, so it does not depend on how that
  // letter is encoded.
  EXPECT_NE(log.find("Bestandsbuchung " + std::to_string(regularAUIssue) + " endg"), std::string::npos)
      << log;
  // The log holds the umlaut as the single byte FC. The literal is split after it because a hex
  // escape takes in all hex digits that follow, and the "c" of "ck" is one.
  EXPECT_NE(log.find("(Typ 2, St\xFC"
                     "ck -1, Datum 2010-02-04, Grund 7)"),
            std::string::npos)
      << log;
}

}  // namespace
