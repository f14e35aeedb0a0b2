// Every window of the program as the keyboard reaches it: Tab from the first
// field reaches every enabled input, in the order the window is read, or in
// the order given for the window where one is given; and every date field
// takes dates as German users type them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "EveryWindow.h"
#include "platform/gui/WindowTestSupport.h"

namespace {

std::string NameOf(const QWidget* w) {
  std::string name = w->objectName().toStdString();
  if (name.empty()) name = std::string("<") + w->metaObject()->className() + ">";
  return name;
}

// What Tab stops at: shown, enabled controls that take the focus by Tab.
bool TabStop(QWidget& window, QWidget* w) {
  return w->isVisibleTo(&window) && w->isEnabled() && w->window() == &window &&
         (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// The name a stop is told by; the radio buttons of one group are one stop
// (Tab goes into the group, the arrow keys choose in it), told by the name
// of the control that holds them.
std::string StopName(const QWidget* w) {
  auto* radio = qobject_cast<const QRadioButton*>(w);
  if (!radio || !radio->autoExclusive()) return NameOf(w);
  const QWidget* holder = radio->parentWidget();
  if (!holder->objectName().isEmpty()) return NameOf(holder);
  // An unnamed holder is told by its first radio button.
  return "radios of " + NameOf(holder->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly).front());
}

std::vector<std::string> Stops(QWidget& window) {
  std::vector<std::string> stops;
  for (QWidget* w : window.findChildren<QWidget*>())
    if (TabStop(window, w) && std::find(stops.begin(), stops.end(), StopName(w)) == stops.end())
      stops.push_back(StopName(w));
  return stops;
}

// From first, Tab after Tab until the focus comes back to it: the names of
// the stops in their order.
std::vector<std::string> TabWalk(QWidget* first, size_t most) {
  std::vector<std::string> walk;
  first->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  QWidget* at = QApplication::focusWidget();
  while (at && walk.size() < most) {
    walk.push_back(StopName(at));
    QTest::keyClick(at, Qt::Key_Tab);
    QApplication::processEvents();
    at = QApplication::focusWidget();
    if (at && StopName(at) == walk.front()) break;
  }
  return walk;
}

using Names = std::vector<std::string>;

// Each window with the order its stops are given in (empty: none given, the
// order it is read in is checked through the windows' own tests), what is
// done first to bring its inputs out, and the stop the walk starts from
// (empty: the first given, else the first in the window's chain).
struct TTabCase {
  const char* window;
  Names order;
  std::function<void(QWidget&)> prepare;
};

template <class W>
W* Child(QWidget& window, const char* name) {
  return window.findChild<W*>(QString::fromLatin1(name));
}

void Tick(QWidget& window, std::initializer_list<const char*> names) {
  for (const char* name : names) Child<QAbstractButton>(window, name)->setChecked(true);
}

const std::vector<TTabCase>& TabCases() {
  static const std::vector<TTabCase> cases = {
      // The order the panels' nesting gives, with the training rows ticked.
      {"TfrmNewPersonDataForm",
       {"edtName",
        "edtFirstName",
        "edtIdentString",
        "gbPersonData1",
        "cbDefaultChecker",
        "cbGAPBeauftragter",
        "cbGAPStellvertreter",
        "cbBeauftragter",
        "cbStellvertreter",
        "dtpGeplanteSchulungOtto",
        "dtpLetzteSchulungOtto",
        "cbOtto",
        "cbDiesel7",
        "dtpGeplanteSchulungDiesel7",
        "dtpLetzteSchulungDiesel7",
        "cbDiesel2",
        "dtpGeplanteSchulungDiesel2",
        "dtpLetzteSchulungDiesel2",
        "cbKraftrad",
        "dtpGeplanteSchulungKraftrad",
        "dtpLetzteSchulungKraftrad",
        "btnAbbrechen",
        "btnOK"},
       [](QWidget& w) {
         Tick(w, {"rbPerson", "cbOtto", "cbDiesel7", "cbDiesel2", "cbKraftrad"});
       }},
      {"TfrmPersons", {"sgPersons", "btnNeu", "btnAnzeigen", "btnLoeschen", "btnSchliessen"}, {}},
      {"TfrmNewDeviceDataForm",
       {"edtGeraeteName", "edtHersteller", "edtInternerName", "mBeschreibung", "cbWartung",
        "dtpLetzteWartung", "dtpNaechsteWartung", "cbEichung", "dtpLetzteEichung", "dtpNaechsteEichung",
        "btnOK", "btnAbbrechen"},
       {}},
      {"TfrmInterneAURevision", {"qt_tabwidget_tabbar", "btnOK", "btnAbbrechen"}, {}},
      {"TfrmInterneGAPRevision", {"qt_tabwidget_tabbar", "btnOK", "btnAbbrechen"}, {}},
      {"TfrmAURevision", {"btnAendern", "btnNeu", "btnSchliessen"}, {}},
      {"TfrmGAPRevision", {"btnAendern", "btnNeu", "btnSchliessen"}, {}},
      {"TfrmStatisticsMonthSelect", {"cmbMonthFrom", "cmbMonthTo", "frmStatisticsMonthSelect", "btnOk"}, {}},
      {"TfrmExportInnung", {"edtExportJahr", "btnOk", "btnAbbrechen"}, {}},
      {"TfrmVUMONotifier", {"lbNotifications", "btnSchliessen"}, {}},
      // No order given: the order the window is read in, the small picker
      // buttons right after their fields.
      {"TfrmParticleBadge",
       {"edtLicensePlate", "BitBtn1", "edtVin", "BitBtn2", "dtpBadgeDate", "gbCountry", "gbVehicleType",
        "gbEngineType", "edtKBA1", "cbBadgeColor", "btnSaveAndNew", "btnSaveAndClose", "Button1"},
       {}},
      {"TfrmNewGAPDataForm",
       {"edtLicensePlate", "BitBtn1", "dtpInitialregistration", "edtVin", "BitBtn2", "edtKBA1", "edtKBA2",
        "edtKBA3", "dtpExaminationDate", "cbPerson", "btnAbbrechen"},
       {}},
      {"TfrmGAPData",
       {"gbDarstellungsjahr", "cbIsDeleted", "btnNeu", "btnNachtrag", "btnLoeschen", "btnPrintNachweis",
        "edtSearch", "sbSearch", "sbSearchReset", "sbSearchConfiguration", "SpeedButton1", "SpeedButton2",
        "btnSchliessen", "sgGAP"},
       {}},
      {"TfrmNewAUDataForm",
       {"cbGuideline", "edtLicensePlate", "BitBtn1", "cbxNoRegistration", "edtVin", "btnMultiVIN", "BitBtn2",
        "cbVehicleGroup", "dtpInitialRegistration", "dtpAUDate", "edtKBA2", "edtKBA3"},
       {}},
      // A count first: the first seal number asks for it.
      {"TfrmGlueBadge", {}, [](QWidget& w) { Child<QLineEdit>(w, "edtBadgeCount")->setText("2"); }},
  };
  return cases;
}

const TTabCase* TabCaseOf(const std::string& window) {
  for (const TTabCase& c : TabCases())
    if (window == c.window) return &c;
  return nullptr;
}

// The walk as it goes round from the stop named first.
Names From(const Names& walk, const std::string& first) {
  const auto at = std::find(walk.begin(), walk.end(), first);
  if (at == walk.end()) return walk;
  Names turned(at, walk.end());
  turned.insert(turned.end(), walk.begin(), at);
  return turned;
}

class WindowKeys : public ::testing::TestWithParam<TWindowCase> {
 protected:
  WindowKeys() {
    SetClock([] { return EncodeDate(2026, 12, 16); });
  }
  ~WindowKeys() override { SetClock({}); }
  TestProgramFolder folder;
  TDialogResponder responder;
};

// Tab from the first field reaches every enabled input, once each round,
// in the order given for the window where one is given.
TEST_P(WindowKeys, TabReachesEveryInputInItsOrder) {
  const std::unique_ptr<QWidget> window = GetParam().make();
  window->show();
  ASSERT_TRUE(ActivateAt(*window, window.get()));
  const TTabCase* given = TabCaseOf(GetParam().name);
  if (given && given->prepare) given->prepare(*window);
  QApplication::processEvents();
  const Names stops = Stops(*window);
  if (stops.size() < 2) return;  // nothing to go on to
  QWidget* first = nullptr;
  for (QWidget* w = window->nextInFocusChain(); w && w != window.get() && !first; w = w->nextInFocusChain())
    if (TabStop(*window, w)) first = w;
  ASSERT_NE(first, nullptr);
  const Names walk = TabWalk(first, stops.size() * 2 + 2);
  for (const std::string& stop : stops)
    EXPECT_NE(std::find(walk.begin(), walk.end(), stop), walk.end()) << stop << " is never reached";
  EXPECT_EQ(walk.size(), stops.size()) << "each stop once a round: " << ::testing::PrintToString(walk);
  if (!given || given->order.empty()) return;
  // The given stops the window shows, and the walk among them.
  Names expected, among;
  for (const std::string& name : given->order)
    if (std::find(stops.begin(), stops.end(), name) != stops.end()) expected.push_back(name);
  for (const std::string& name : From(walk, expected.front()))
    if (std::find(expected.begin(), expected.end(), name) != expected.end()) among.push_back(name);
  EXPECT_EQ(among, expected);
  window->close();
}

// Every date field of the window, brought out where the window hides or
// locks it, takes the dates of the typing table as German users type them,
// and refuses what is no date with its box, keeping its date and the focus.
// Where the window's own check on leaving answers (a date in the future, a
// next date before the last), that check has the last word.
TEST_P(WindowKeys, EveryDateFieldTakesTypedDates) {
  const std::unique_ptr<QWidget> window = GetParam().make();
  window->show();
  ASSERT_TRUE(ActivateAt(*window, window.get()));
  std::vector<TDateTyping> typings(std::begin(kDateTypings), std::end(kDateTypings));
  typings.push_back({"year 27", -1, "1.7.27", 1, 7, 2027});
  for (TDateTimePicker* picker : window->findChildren<TDateTimePicker*>()) {
    for (QWidget* w = picker; w && w != window.get(); w = w->parentWidget()) {
      w->setEnabled(true);
      w->show();
      // A page of a page control: the one shown.
      for (QWidget* up = w->parentWidget(); up && up != window.get(); up = up->parentWidget())
        if (auto* pages = qobject_cast<QTabWidget*>(up); pages && pages->indexOf(w) >= 0)
          pages->setCurrentWidget(w);
    }
    QApplication::processEvents();
    const std::string field = NameOf(picker);
    for (const TDateTyping& typing : typings) {
      picker->setDate(QDate(2025, 3, 14));
      responder.Clear();
      TypeDate(picker, typing);
      if (!responder.Boxes().empty()) {
        EXPECT_FALSE(IsRefusedDateBox(responder.Boxes()[0].text)) << field << ", " << typing.name;
        continue;
      }
      EXPECT_EQ(picker->date(), TypedDate(typing, QDate(2025, 3, 14))) << field << ", " << typing.name;
      EXPECT_NE(QApplication::focusWidget(), picker) << field << ", " << typing.name << ": Tab leaves";
    }
    for (const TDateTyping& typing : kRefusedDateTypings) {
      picker->setDate(QDate(2025, 3, 14));
      responder.Clear();
      TypeDate(picker, typing);
      ASSERT_FALSE(responder.Boxes().empty()) << field << ", " << typing.name;
      EXPECT_TRUE(IsRefusedDateBox(responder.Boxes()[0].text)) << field << ", " << typing.name;
      EXPECT_EQ(picker->date(), QDate(2025, 3, 14)) << field << ", " << typing.name;
      EXPECT_EQ(QApplication::focusWidget(), picker) << field << ", " << typing.name;
    }
  }
  window->close();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowKeys, ::testing::ValuesIn(Windows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
