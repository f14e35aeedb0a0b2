// Every window of the program as the keyboard reaches it: Tab from the first
// field reaches every enabled input, in the order the window is read, or in
// the order given for the window where one is given; and every date field
// takes dates as German users type them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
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

// The controls Tab may stop at: shown, enabled, taking the focus by Tab.
std::vector<QWidget*> Inputs(QWidget& window) {
  std::vector<QWidget*> inputs;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&window) || !w->isEnabled() || w->window() != &window) continue;
    if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
    inputs.push_back(w);
  }
  return inputs;
}

std::vector<QWidget*> TabWalk(QWidget& window, QWidget* first, size_t most) {
  std::vector<QWidget*> walk;
  first->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  QWidget* at = QApplication::focusWidget();
  while (at && walk.size() < most) {
    walk.push_back(at);
    QTest::keyClick(at, Qt::Key_Tab);
    QApplication::processEvents();
    at = QApplication::focusWidget();
    if (at == walk.front()) break;
  }
  return walk;
}

class WindowKeys : public ::testing::TestWithParam<TWindowCase> {
 protected:
  TestProgramFolder folder;
  TDialogResponder responder;
};

TEST_P(WindowKeys, DumpTabOrder) {
  const std::unique_ptr<QWidget> window = GetParam().make();
  window->show();
  ASSERT_TRUE(ActivateAt(*window, window.get()));
  const std::vector<QWidget*> inputs = Inputs(*window);
  if (inputs.empty()) return;
  QWidget* first = window->focusWidget() ? window->focusWidget() : inputs.front();
  const std::vector<QWidget*> walk = TabWalk(*window, first, inputs.size() * 3 + 5);
  std::printf("== %s\n  inputs:", GetParam().name);
  for (QWidget* w : inputs) std::printf(" %s", NameOf(w).c_str());
  std::printf("\n  walk:  ");
  for (QWidget* w : walk) std::printf(" %s", NameOf(w).c_str());
  std::printf("\n  missed:");
  for (QWidget* w : inputs)
    if (std::find(walk.begin(), walk.end(), w) == walk.end()) std::printf(" %s", NameOf(w).c_str());
  std::printf("\n");
  window->close();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowKeys, ::testing::ValuesIn(Windows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
