#include "DlgWait.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(WaitDialog, StartsWithItsTextAndWithoutAbort) {
  QMainWindow owner;
  TDlgWait dialog(&owner);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "VUMO - Bitte Warten...");
  EXPECT_EQ(dialog.lblCaption->text().toStdString(), "Bitte Warten...");
  EXPECT_TRUE(dialog.pnlAbort->isHidden());
  EXPECT_FALSE(dialog.btnAbort->isEnabled());
  EXPECT_EQ(dialog.size(), QSize(296, 114));
}

TEST(WaitDialog, FiveStepsOfFiveFillTheBar) {
  QMainWindow owner;
  TDlgWait dialog(&owner);
  dialog.show();
  dialog.SetRange(0, 5, 1);
  EXPECT_EQ(dialog.progBar->minimum(), 0);
  EXPECT_EQ(dialog.progBar->maximum(), 5);
  EXPECT_EQ(dialog.progBar->value(), 0);
  for (int i = 0; i < 5; ++i) dialog.StepIt();
  EXPECT_EQ(dialog.progBar->value(), dialog.progBar->maximum());
  // A new range starts at its minimum.
  dialog.SetRange(10, 20, 5);
  EXPECT_EQ(dialog.progBar->value(), 10);
  dialog.StepIt();
  EXPECT_EQ(dialog.progBar->value(), 15);
}

TEST(WaitDialog, TheCloseBoxDoesNothing) {
  QMainWindow owner;
  TDlgWait dialog(&owner);
  dialog.show();
  EXPECT_FALSE(dialog.close());
  EXPECT_TRUE(dialog.isVisible());
  dialog.hide();
  EXPECT_FALSE(dialog.isVisible());
}

TEST(WaitDialog, TextSetWhileHiddenShowsNextTime) {
  QMainWindow owner;
  TDlgWait dialog(&owner);
  dialog.SetText("Drucke Statistik...");
  dialog.show();
  EXPECT_EQ(dialog.lblCaption->text().toStdString(), "Drucke Statistik...");
}

TEST(WaitDialog, StaysOnTheScreen) {
  QMainWindow owner;
  owner.setGeometry(50, 50, 400, 300);
  owner.show();
  TDlgWait dialog(&owner);
  dialog.show();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect designed(1029, 463, dialog.frameGeometry().width(), dialog.frameGeometry().height());
  if (available.contains(designed))
    EXPECT_EQ(dialog.frameGeometry().topLeft(), designed.topLeft());
  else
    EXPECT_TRUE(available.contains(dialog.frameGeometry()));
}

// Shown while a modal window is up, the wait window is one of that window's
// own, so it comes above it and is not blocked by it; without one it is the
// owner's again.
TEST(WaitDialog, ComesAboveTheModalWindowThatIsUp) {
  QMainWindow owner;
  owner.show();
  TDlgWait dialog(&owner);
  QDialog modal(&owner);
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  dialog.show();
  ASSERT_NE(dialog.windowHandle(), nullptr);
  EXPECT_EQ(dialog.windowHandle()->transientParent(), modal.windowHandle());
  dialog.hide();
  modal.hide();
  dialog.show();
  EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
}

}  // namespace
