// Every window of the program on a 1280x720 screen: the window with its title
// bar fits, and every button lies inside the window, clipped by none of the
// controls that hold it, so each one can be reached. On a smaller screen
// (1600x1000 at scale 2) every window fits by scrolling, and every button
// can be scrolled into reach.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "EveryWindow.h"
#include "ScreenFit.h"
#include "platform/gui/WindowTestSupport.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kSmallScreenWidth = 800;
constexpr int kSmallScreenHeight = 500;
// What the window manager adds: a title bar and thin borders.
constexpr int kTitleBarHeight = 32;
constexpr int kBorderWidth = 4;

class WindowSize : public ::testing::TestWithParam<TWindowCase> {
 protected:
  TestProgramFolder folder;
  TDialogResponder responder;
};

TEST_P(WindowSize, FitsTheScreenWithEveryButtonWithinReach) {
  const std::unique_ptr<QWidget> window = GetParam().make();
  window->show();
  QApplication::processEvents();

  EXPECT_LE(window->width() + 2 * kBorderWidth, kScreenWidth);
  EXPECT_LE(window->height() + kTitleBarHeight + kBorderWidth, kScreenHeight);
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(window.get()) || button->size().isEmpty()) continue;
    const QRect whole(button->mapTo(window.get(), QPoint(0, 0)), button->size());
    EXPECT_EQ(ShownPart(*button, *window), whole)
        << button->objectName().toStdString() << " \"" << button->text().toStdString() << "\" is cut";
  }
  window->close();
}

TEST_P(WindowSize, OnASmallScreenScrollsWithEveryButtonWithinReach) {
  const std::unique_ptr<QWidget> window = GetParam().make();
  window->show();
  QApplication::processEvents();
  FitIntoArea(*window, QSize(kSmallScreenWidth, kSmallScreenHeight));
  QApplication::processEvents();

  EXPECT_LE(window->width() + 2 * kBorderWidth, kSmallScreenWidth);
  EXPECT_LE(window->height() + kTitleBarHeight + kBorderWidth, kSmallScreenHeight);
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(window.get()) || button->size().isEmpty()) continue;
    ScrollIntoView(*button);
    const QRect whole(button->mapTo(window.get(), QPoint(0, 0)), button->size());
    EXPECT_EQ(ShownPart(*button, *window), whole) << button->objectName().toStdString() << " \""
                                                  << button->text().toStdString() << "\" is out of reach";
  }
  window->close();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowSize, ::testing::ValuesIn(Windows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
