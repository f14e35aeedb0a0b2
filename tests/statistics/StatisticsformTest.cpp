// The statistics window itself: its pick lists, the GAP/GSP switch, the
// year field, the variables and fields every report gets, the result texts.
#include "StatisticsTestSupport.h"
#include "Tvumoconfiguration.h"

#include <QApplication>
#include <QClipboard>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reads the record ids kept as item data, in list order. An item without data would give 0.
std::vector<int> Ids(const QComboBox* list) {
  std::vector<int> ids;
  for (int i = 0; i < list->count(); ++i) ids.push_back(list->itemData(i).toInt());
  return ids;
}

using StatisticsWindow = StatisticsTest;

// The dates are inserted out of order, so neither insertion order nor ids could produce the
// expected list; only sorting by date, newest first, does.
TEST_F(StatisticsWindow, AuditListHoldsTheNewestAuditFirstAndSelected) {
  // Without audits the list has no selection, which Qt reports as index -1.
  Open([](TfrmStatistics& f) {
    EXPECT_EQ(f.cmbRevisionSelect->count(), 0);
    EXPECT_EQ(f.cmbRevisionSelect->currentIndex(), -1);
  });
  const int older = InsertRow("INSERT INTO Revisions (RevDate) VALUES ('2017-05-02')", {});
  const int newest = InsertRow("INSERT INTO Revisions (RevDate) VALUES ('2018-03-03')", {});
  const int oldest = InsertRow("INSERT INTO Revisions (RevDate) VALUES ('2016-01-01')", {});
  Open([&](TfrmStatistics& f) {
    EXPECT_EQ(Items(f.cmbRevisionSelect),
              (std::vector<std::string>{"03.03.2018", "02.05.2017", "01.01.2016"}));
    // Texts and ids are compared separately, because a correct date with the wrong id would print
    // another audit.
    EXPECT_EQ(Ids(f.cmbRevisionSelect), (std::vector<int>{newest, older, oldest}));
    EXPECT_EQ(f.cmbRevisionSelect->currentIndex(), 0);
    EXPECT_EQ(f.cmbGAPGSPRevisionSelect->count(), 0);  // GAP/GSP is off
  });
}

// Pairs the raw configuration text with whether the GAP/GSP controls appear for it.
struct GapCase {
  const char* value;
  bool shown;
};

class StatisticsGapSwitch : public StatisticsTest, public ::testing::WithParamInterface<GapCase> {};

// The setting is read in two ways. The controls take it as a number, so "01" shows them, while the
// two people lists compare the text, so the same "01" gives them "0". Both readings are pinned
// here.
TEST_P(StatisticsGapSwitch, ShowsTheGapControlsForTheNumberOneAndTellsTheTextOne) {
  // With an audit present, an empty list can only come from the switch.
  InsertRow("INSERT INTO GAPRevisions (RevDate) VALUES ('2018-06-01')", {});
  folder.LoadConfiguration();
  ASSERT_TRUE(SetConfigValue("GAPActivated", GetParam().value));
  Open([this](TfrmStatistics& f) {
    const bool shown = GetParam().shown;
    // isHidden() asks for the control's own state, while isVisible() would also depend on its
    // parents being shown.
    for (QWidget* control : std::initializer_list<QWidget*>{f.grpFahrzeugeGAPGSP, f.btnPruefnachweiseGAPGSP,
                                                            f.grpPlakettenGAPGSP, f.grpRevisionGAPGSP})
      EXPECT_EQ(!control->isHidden(), shown) << control->objectName().toStdString();
    EXPECT_EQ(Items(f.cmbGAPGSPRevisionSelect),
              shown ? std::vector<std::string>{"01.06.2018"} : std::vector<std::string>{});
    // The two people lists take only the exact text "1".
    const std::string expected = std::string(GetParam().value) == "1" ? "1" : "0";
    for (QPushButton* button : {f.btnSchulungsplan, f.btnPersonaldaten}) {
      const Pairs variables = DesignedVariables(f, button);
      const auto found = std::find_if(variables.begin(), variables.end(),
                                      [](const auto& v) { return v.first == "Globals.GAPActivated"; });
      // The iterator is dereferenced next, so a missing variable must end the check here.
      ASSERT_NE(found, variables.end());
      EXPECT_EQ(found->second, expected) << button->objectName().toStdString();
    }
  });
}

// Values such as "" and " 1" cannot be part of a test name, so the index is used instead.
INSTANTIATE_TEST_SUITE_P(Values, StatisticsGapSwitch,
                         ::testing::Values(GapCase{"1", true}, GapCase{"01", true}, GapCase{"0", false},
                                           GapCase{"", false}, GapCase{" 1", false}, GapCase{"x", false}),
                         [](const auto& info) { return "Value" + std::to_string(info.index); });

// The field and Year are checked together after each kind of change, since the reports use the
// number and the user sees the text.
TEST_F(StatisticsWindow, YearOpensOnTheClockWrapsAndTakesOnlyDigits) {
  Open([](TfrmStatistics& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), "Statistiken");
    EXPECT_EQ(f.edtYear->text().toStdString(), "2019");
    EXPECT_EQ(f.Year, 2019);
    EXPECT_TRUE(f.chkOpenInDesigner->isHidden());
    EXPECT_FALSE(f.chkOpenInDesigner->isChecked());

    // The years run from 1900 to 2099 and wrap at both ends: Step(0) goes up from 2099 to 1900,
    // and Step(1) goes back down to 2099.
    f.edtYear->setText("2099");
    f.udYearUpDown->Step(0);
    EXPECT_EQ(f.edtYear->text().toStdString(), "1900");
    EXPECT_EQ(f.Year, 1900);
    f.udYearUpDown->Step(1);
    EXPECT_EQ(f.Year, 2099);

    // An empty field counts as year 0, not as the last valid year.
    f.edtYear->clear();
    EXPECT_EQ(f.Year, 0);
    Focus(f.edtYear);
    // The letter, the space and the hyphen are dropped, which leaves 2018.
    QTest::keyClicks(f.edtYear, "2a0 1-8");
    EXPECT_EQ(f.edtYear->text().toStdString(), "2018");
    QTest::keyClick(f.edtYear, Qt::Key_Backspace);
    // Year follows each edit, even to a value out of range; the range is checked only when the
    // field is left.
    EXPECT_EQ(f.Year, 201);
    f.edtYear->clear();
    // Pasted text passes the same filter: without x, comma and space it reads 2017.
    QApplication::clipboard()->setText("x20,1 7");
    f.edtYear->paste();
    EXPECT_EQ(f.edtYear->text().toStdString(), "2017");
    EXPECT_EQ(f.Year, 2017);
  });
}

// The year takes what its filter accepts, typed, typed over Ctrl+A or
// pasted; the editing keys are the edit's own.
TEST_F(StatisticsWindow, YearTakesItsDigitsHoweverTheyCome) {
  const struct {
    const char* name;
    TKeyWay way;
    const char* keys;
    const char* shown;
    int year;
  } cases[] = {
      {"typed over the whole year", TKeyWay::Typed, "2a0 1-8", "2018", 2018},
      {"Ctrl+A, then typing replaces", TKeyWay::AfterSelectAll, "2024", "2024", 2024},
      {"a paste passes the filter", TKeyWay::Pasted, "x20,1 7", "2017", 2017},
  };
  // Each case opens a new window, so it starts from the initial year and not from the text of the
  // case before.
  for (const auto& c : cases) {
    Open([&](TfrmStatistics& f) {
      // Focus starts on another control because entering a line edit by Tab selects its text; the
      // typed digits then replace the old year instead of being added to it.
      ASSERT_TRUE(ActivateAt(f, f.btnClose)) << c.name;  // the year is entered by Tab
      Enter(f.edtYear, c.way, c.keys);
      EXPECT_EQ(f.edtYear->text().toStdString(), c.shown) << c.name;
      EXPECT_EQ(f.Year, c.year) << c.name;
    });
  }
}

struct YearCase {
  const char* text;
  bool accepted;
};

class StatisticsYearExit : public StatisticsTest, public ::testing::WithParamInterface<YearCase> {};

// The accepted limits 1900 and 2099 and their neighbours 1899 and 2100 fix the range. A wrong year
// must give exactly one message, although the field is left and the report button is clicked as
// well.
TEST_P(StatisticsYearExit, LeavingTheFieldChecksTheYearAndNoReportIsMadeForAWrongOne) {
  Open([this](TfrmStatistics& f) {
    Focus(f.edtYear);
    f.edtYear->setText(GetParam().text);
    // The user clicks "Prüfungsübersicht": the button takes the focus first.
    Focus(f.btnPruefuebersicht);
    f.btnPruefuebersicht->click();
    if (GetParam().accepted) {
      // This fixture seeds no tests, so a valid year may end in the message about missing data.
      EXPECT_TRUE(responder.Boxes().empty() ||
                  responder.Boxes()[0].text == "Keine Daten zur Auswertung vorhanden.");
      // This leaves only the lambda; the check after Open still runs for accepted years.
      return;
    }
    ASSERT_EQ(BoxTexts(),
              (std::vector<std::string>{"Bitte ein gültiges Jahr zur Erstellung der Statistik eingeben."}));
    // The focus returns to the field with the wrong text kept, so the user can correct it.
    EXPECT_EQ(QApplication::focusWidget(), f.edtYear);
    EXPECT_EQ(f.edtYear->text().toStdString(), GetParam().text);
    EXPECT_EQ(responder.Forms().size(), 0u);  // no month dialog, no print
  });
  if (GetParam().accepted) {
    // Forms are recorded as they close, so the month dialog comes before the statistics window
    // that opened it.
    EXPECT_EQ(responder.Forms().at(0).className, "TfrmStatisticsMonthSelect");
  }
}

INSTANTIATE_TEST_SUITE_P(Years, StatisticsYearExit,
                         ::testing::Values(YearCase{"1899", false}, YearCase{"2100", false},
                                           YearCase{"0", false}, YearCase{"", false}, YearCase{"1900", true},
                                           YearCase{"2099", true}),
                         [](const auto& info) { return std::string("Year_") + info.param.text; });

// The year 18 would be refused on a normal exit, so the absence of boxes shows that both ways of
// closing skip the check, even when the focus moves to the close button first.
TEST_F(StatisticsWindow, EscapeInTheYearAndSchliessenCloseWithoutAYearCheck) {
  Open([](TfrmStatistics& f) {
    f.edtYear->setText("18");
    Focus(f.edtYear);
    QTest::keyClick(f.edtYear, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
  });
  Open([](TfrmStatistics& f) {
    f.edtYear->setText("18");
    Focus(f.edtYear);
    Focus(f.btnClose);
    f.btnClose->click();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_TRUE(responder.Boxes().empty());
  ASSERT_EQ(responder.Forms().size(), 2u);
  EXPECT_EQ(responder.Forms()[0].result, mrCancel);
  EXPECT_EQ(responder.Forms()[1].result, mrCancel);
  // The global pointer must be cleared with the window, or it would point to a destroyed form.
  EXPECT_EQ(frmStatistics, nullptr);
}

// Gives the company's GAP/GSP setting and the control number the gas reports should get from it.
struct ControlNumberCase {
  const char* gapOrGsp;  // nullptr: no company record
  const char* expected;
};

class StatisticsControlNumber : public StatisticsTest,
                                public ::testing::WithParamInterface<ControlNumberCase> {};

// The variables are compared by position, so inserting one among the first five breaks this test
// even if all values are right.
TEST_P(StatisticsControlNumber, EveryReportGetsTheFixedVariablesFirst) {
  // Null adds no company at all, while an empty text adds one with an empty setting; the two give
  // "GAP-" and "GAP-4711".
  if (GetParam().gapOrGsp) AddCompany(GetParam().gapOrGsp);
  Open([this](TfrmStatistics& f) {
    const Pairs variables = DesignedVariables(f, f.Button2);
    ASSERT_GE(variables.size(), 4u);
    const bool company = GetParam().gapOrGsp != nullptr;
    EXPECT_EQ(variables[0],
              (std::pair<std::string, std::string>{"Globals.VUMOVersion", GetProgramVersion(0)}));
    EXPECT_EQ(variables[1], (std::pair<std::string, std::string>{"Globals.Kontrollnummer",
                                                                 company ? "AB-1-23-4567-8" : ""}));
    EXPECT_EQ(variables[2], (std::pair<std::string, std::string>{"Globals.Jahr", "2019"}));
    EXPECT_EQ(variables[3],
              (std::pair<std::string, std::string>{"Globals.KontrollnummerGAPGSP", GetParam().expected}));
    EXPECT_EQ(variables[4],
              (std::pair<std::string, std::string>{"Globals.Firma_Name", company ? "Autohaus Nord" : ""}));
  });
}

// Only "1" selects the prefix GSP; other values, and a missing company, fall back to GAP.
INSTANTIATE_TEST_SUITE_P(
    Companies, StatisticsControlNumber,
    ::testing::Values(ControlNumberCase{"1", "GSP-4711"}, ControlNumberCase{"0", "GAP-4711"},
                      ControlNumberCase{"2", "GAP-4711"}, ControlNumberCase{"", "GAP-4711"},
                      ControlNumberCase{nullptr, "GAP-"}),
    [](const auto& info) {
      return info.param.gapOrGsp ? std::string("GAPorGSP_") + info.param.gapOrGsp : std::string("NoCompany");
    });

// Four records go in and three come out: the first, empty one is left out, so Tester C ends up at
// index 2.
TEST_F(StatisticsWindow, FieldsSkipTheEmptyFirstRecordAndReportTheProgress) {
  Open([](TfrmStatistics& f) {
    TVirtualTable& data = *f.VTPruefmittelliste;
    data.Append();
    data.Post();
    for (const char* name : {"Tester A", "Tester B", "Tester C"}) {
      data.Append();
      data.FieldByName("Pruefmittel")->SetAsString(name);
      data.Post();
    }
    // Appending leaves the cursor on the last record, so it is moved back to the start before
    // collecting.
    data.First();
    // Collecting reads the table this pointer names, so it has to be set first.
    f.CurrentDataSet = &data;
    TReportData collected;
    EXPECT_EQ(f.LL.CollectData(collected), REPORT_OK);
    ASSERT_EQ(collected.records.size(), 3u);
    // Field names carry the name of the table as a prefix.
    EXPECT_EQ(*collected.records[2].Find("VTPruefmittelliste.Pruefmittel"), "Tester C");
    // Once all records are collected the progress must have reached its end, with the skipped
    // record not holding it below 100.
    EXPECT_EQ(f.LL.Percentage(), 100);
  });
}

}  // namespace
