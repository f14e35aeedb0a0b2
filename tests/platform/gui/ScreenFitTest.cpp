/*
 * Checks that a window too large for an area is moved and shrunk into it, with its content put in
 * a scroll area, and that a window that fits is left alone. The dialog cases run from a table
 * against hand-placed buttons, and a separate test covers a main window with a menu bar. Windows
 * are shown and events processed before fitting, and events are processed again before the result
 * is measured. Buttons are then scrolled to one at a time and must be visible in full.
 */
#include "ScreenFit.h"

#include "WindowTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The name becomes part of the test's name, so it has to be letters and digits without blanks. The
// flag scrolls is both the expected result of FitIntoArea and whether a QScrollArea must appear.
struct TFitCase {
  const char* name;
  QSize window;
  QRect screen;
  bool scrolls;
};

// A dialog laid out by hand as the program's are, with a button in each
// corner and one the window hides.
std::unique_ptr<QDialog> CornerDialog(const QSize& size) {
  auto dialog = std::make_unique<QDialog>();
  dialog->setFixedSize(size);
  // Button size plus a margin of 10: 75 + 10 across and 25 + 10 down. A 600 x 700 dialog gets its
  // lower right button at 515, 665.
  const int right = size.width() - 85, bottom = size.height() - 35;
  for (const QPoint& at : {QPoint(10, 10), QPoint(right, 10), QPoint(10, bottom), QPoint(right, bottom)}) {
    auto* button = new QPushButton(QStringLiteral("OK"), dialog.get());
    button->setGeometry(at.x(), at.y(), 75, 25);
  }
  auto* hidden = new QPushButton(QStringLiteral("Verborgen"), dialog.get());
  hidden->setObjectName(QStringLiteral("hidden"));
  hidden->setGeometry(100, 100, 75, 25);
  // Hidden explicitly, so that moving the content into a scroll area must not make it appear.
  hidden->hide();
  return dialog;
}

// The window with its frame; one the platform has not framed gets the
// title bar and borders a window manager adds.
QRect Outline(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  // The assumed frame adds 8 to the width and 36 to the height.
  return frame != window.geometry() ? frame : window.geometry().adjusted(-4, -32, 4, 4);
}

class ScreenFit : public ::testing::TestWithParam<TFitCase> {};

TEST_P(ScreenFit, AWindowTooLargeScrollsWithinTheScreenAndKeepsEveryButtonInReach) {
  const TFitCase& c = GetParam();
  const std::unique_ptr<QDialog> dialog = CornerDialog(c.window);
  // Placed where a window manager might have put it, partly off the area.
  const QPoint placed(c.screen.left() + 300, c.screen.top() + 200);
  dialog->move(placed);
  dialog->show();
  QApplication::processEvents();

  EXPECT_EQ(FitIntoArea(*dialog, c.screen), c.scrolls);
  QApplication::processEvents();

  EXPECT_EQ(dialog->findChild<QScrollArea*>() != nullptr, c.scrolls);
  if (c.scrolls) {
    // With its frame, all of it inside the area.
    EXPECT_TRUE(c.screen.contains(Outline(*dialog)))
        << dialog->x() << "," << dialog->y() << " " << dialog->width() << "x" << dialog->height();
  } else {
    EXPECT_EQ(dialog->size(), c.window);
    EXPECT_EQ(dialog->pos(), placed);
  }
  // The search is recursive, so it still finds the buttons after they have moved into the scroll
  // area.
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->objectName() == QStringLiteral("hidden")) {
      EXPECT_FALSE(button->isVisibleTo(dialog.get()));
      continue;
    }
    ScrollIntoView(*button);
    // The visible part equals the button's full rectangle in dialog coordinates, so a button
    // clipped by even one pixel fails.
    EXPECT_EQ(ShownPart(*button, *dialog), QRect(button->mapTo(dialog.get(), QPoint(0, 0)), button->size()));
  }
  // Once is enough: a second call changes nothing.
  EXPECT_FALSE(FitIntoArea(*dialog, c.screen));
}

// The last case sits on the limit: 792 + 8 is 800 and 464 + 36 is 500, so it must not scroll.
// BelowAPanel starts at y 40, which shows that the area's origin counts and not just its size.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenFit,
                         ::testing::Values(TFitCase{"Fits", {400, 300}, {0, 0, 800, 500}, false},
                                           TFitCase{"TooTall", {600, 700}, {0, 0, 800, 500}, true},
                                           TFitCase{"TooWide", {1000, 300}, {0, 0, 800, 500}, true},
                                           TFitCase{"TooLargeBothWays", {1000, 700}, {0, 0, 800, 500}, true},
                                           TFitCase{"BelowAPanel", {600, 700}, {0, 40, 800, 460}, true},
                                           TFitCase{
                                               "ExactlyWithItsFrame", {792, 464}, {0, 0, 800, 500}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenFitMainWindow, MenuStaysAndTheClientAreaScrolls) {
  QMainWindow window;
  QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Datei"));
  menu->addAction(QStringLiteral("&Beenden"));
  auto* client = new QWidget;
  auto* button = new QPushButton(QStringLiteral("Weiter"), client);
  // Ends at y 665, below the 500 available, so it can be reached by scrolling alone.
  button->setGeometry(600, 640, 75, 25);
  window.setCentralWidget(client);
  window.setFixedSize(700, 700);
  window.show();
  QApplication::processEvents();

  window.move(100, 300);
  ASSERT_TRUE(FitIntoArea(window, QSize(800, 500)));
  QApplication::processEvents();

  EXPECT_TRUE(QRect(0, 0, 800, 500).contains(Outline(window)));
  // The menu bar must remain the window's own child; inside the scroll area it would scroll out of
  // sight.
  EXPECT_EQ(window.menuBar()->parentWidget(), &window);
  auto* area = qobject_cast<QScrollArea*>(window.centralWidget());
  ASSERT_NE(area, nullptr);
  // The former central widget is wrapped, not replaced, so pointers to it and its children stay
  // valid.
  EXPECT_EQ(area->widget(), client);
  ScrollIntoView(*button);
  EXPECT_EQ(ShownPart(*button, window), QRect(button->mapTo(&window, QPoint(0, 0)), button->size()));
}

}  // namespace
