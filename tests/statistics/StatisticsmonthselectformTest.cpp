// "Statistik-Zeitraum": the months the statistics window gets back for what
// the user does in the dialog, opened in August.
#include "StatisticsTestSupport.h"
#include "Statisticsmonthselectform.h"

#include <QTest>

namespace {

using Dialog = TfrmStatisticsMonthSelect;

// One run of the dialog. act drives it while it is open; months is the pair SelectMonthRange must
// hand back and boxes the message texts shown on the way. A cancelled run expects {1, 12}, the
// same pair as the whole year.
struct MonthCase {
  const char* name;
  std::function<void(Dialog&)> act;  // the dialog is open and shown
  std::pair<int, int> months;
  std::vector<std::string> boxes;
};

void PressEscape(Dialog& d) {
  Activate(d);
  QTest::keyClick(&d, Qt::Key_Escape);
}

const MonthCase kCases[] = {
    {"OkAtOnceIsTheWholeYear",
     [](Dialog& d) {
       EXPECT_EQ(d.cmbMonthFrom->currentText().toStdString(), "August");
       EXPECT_EQ(d.cmbMonthTo->currentText().toStdString(), "August");
       EXPECT_TRUE(d.rbComplete->isChecked());
       d.btnOk->click();
     },
     {1, 12},
     {}},
    {"MarchChosenFromAugustIsARange",
     [](Dialog& d) {
       // List indexes count from 0, so 2 is March and comes back as month 3. The upper list keeps
       // its August, which gives {3, 8}.
       Choose(d.cmbMonthFrom, 2);
       EXPECT_TRUE(d.rbRange->isChecked());
       EXPECT_EQ(d.rbRange->text().toStdString(), "Zeitraum von");
       d.btnOk->click();
     },
     {3, 8},
     {}},
    {"JuneToJune",
     [](Dialog& d) {
       Choose(d.cmbMonthFrom, 5);
       Choose(d.cmbMonthTo, 5);
       d.btnOk->click();
     },
     {6, 6},
     {}},
    {"MayToMarchIsRefusedAndTheDialogStays",
     [](Dialog& d) {
       // Indexes 4 and 2 are May and March, so the range would run from month 5 to month 3. OK
       // leaves the dialog open, and Escape has to end it.
       Choose(d.cmbMonthFrom, 4);
       Choose(d.cmbMonthTo, 2);
       d.btnOk->click();
       EXPECT_TRUE(d.isVisible());
       EXPECT_EQ(d.cmbMonthFrom->currentIndex(), 4);
       EXPECT_EQ(d.cmbMonthTo->currentIndex(), 2);
       PressEscape(d);
     },
     {1, 12},
     {"Anfangsdatum liegt nach dem Enddatum!"}},
    {"CrossedListsWithTheWholeYearChecked",
     [](Dialog& d) {
       Choose(d.cmbMonthFrom, 4);
       Choose(d.cmbMonthTo, 2);
       // Choosing a month has switched to the range, so the whole year is checked again. The
       // crossed lists then raise no box.
       d.rbComplete->click();
       d.btnOk->click();
     },
     {1, 12},
     {}},
    {"EscapeAfterARange",
     [](Dialog& d) {
       Choose(d.cmbMonthFrom, 2);
       PressEscape(d);
     },
     {1, 12},
     {}},
    {"CloseIconAfterARange",
     [](Dialog& d) {
       Choose(d.cmbMonthFrom, 2);
       d.close();
     },
     {1, 12},
     {}},
};

class StatisticsMonths : public StatisticsTest, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(StatisticsMonths, GivesTheConfirmedRangeOrTheWholeYear) {
  TfrmStatistics window;
  responder.AnswerForm([](QDialog& d) {
    auto& dialog = static_cast<Dialog&>(d);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Statistik-Zeitraum");
    GetParam().act(dialog);
  });
  // Month 0 is in no expected pair, so a call that leaves the outputs untouched fails.
  int first = 0, last = 0;
  window.SelectMonthRange(first, last);
  EXPECT_EQ(std::pair(first, last), GetParam().months);
  EXPECT_EQ(BoxTexts(), GetParam().boxes);
  EXPECT_EQ(window.findChildren<Dialog*>().size(), 0u) << "the dialog is freed";
}

INSTANTIATE_TEST_SUITE_P(Choices, StatisticsMonths, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
