#include "DlgWait.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "Sqlclass.h"
#include "UserInterface.h"
#include "Vumobackup.h"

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

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The wait window that stands alone while no main window is there.
TDlgWait* ShownWaitWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* wait = qobject_cast<TDlgWait*>(widget); wait && wait->isVisible()) return wait;
  return nullptr;
}

// What a restore of the backup shows and how long the window's events
// waited at most while it ran; cancelAt: the text at which "Abbrechen" is
// pressed (never when empty).
struct TRestoreRun {
  std::optional<int32_t> result;
  qint64 longestWaitMs = 0;
  std::vector<std::string> shown;
};
TRestoreRun RestoreBesideTheWindow(const std::string& backup, const std::string& cancelAt) {
  TRestoreRun run;
  QElapsedTimer sinceTick;
  QTimer heartbeat;
  heartbeat.setInterval(5);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    if (sinceTick.isValid()) run.longestWaitMs = std::max(run.longestWaitMs, sinceTick.restart());
    TDlgWait* wait = ShownWaitWindow();
    if (!wait) return;
    if (!sinceTick.isValid()) sinceTick.start();
    const std::string text = wait->lblCaption->text().toStdString();
    if (run.shown.empty() || run.shown.back() != text) run.shown.push_back(text);
    if (!cancelAt.empty() && text.rfind(cancelAt, 0) == 0 && wait->btnAbort->isEnabled())
      wait->btnAbort->click();
  });
  heartbeat.start();
  QTimer::singleShot(0, [&] { run.result = RestoreDatabase(backup, false); });
  QElapsedTimer took;
  took.start();
  while (!run.result && took.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return run;
}

// A restore of a backup several times the size of the other fixtures runs
// beside the window: its events never wait 100 ms, the wait window shows
// how far it is, its "Abbrechen" in the middle of the check leaves the
// database and the backup as they were, and the same restore without it
// installs the backup.
TEST(LongWork, ARestoreRunsBesideAnAnsweringWindow) {
  TestProgramFolder folder;
  folder.LoadConfiguration();
  TDialogResponder responder;
  const std::string backup = folder.Dir() + "/gross.db";
  std::filesystem::copy_file(folder.DatabasePath(), backup);
  {
    TSQL file;
    ASSERT_TRUE(file.Open(backup));
    ASSERT_GE(file.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
                        "INSERT INTO Persons (ID, Lastname) SELECT 1000 + i, hex(randomblob(24)) FROM n"),
              0);
  }
  const std::string before = Bytes(folder.DatabasePath()), backupBytes = Bytes(backup);

  const TRestoreRun stopped = RestoreBesideTheWindow(backup, "Sicherung wird geprüft");
  EXPECT_EQ(stopped.result, std::optional<int32_t>(kRestoreCancelled));
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text, "Der Vorgang wurde abgebrochen.");
  EXPECT_TRUE(Bytes(folder.DatabasePath()) == before) << "the database changed";
  EXPECT_TRUE(Bytes(backup) == backupBytes) << "the backup changed";
  EXPECT_LE(stopped.longestWaitMs, 100);

  responder.Clear();
  const TRestoreRun whole = RestoreBesideTheWindow(backup, "");
  EXPECT_EQ(whole.result, std::optional<int32_t>(kRestoreDone));
  EXPECT_TRUE(responder.Boxes().empty());
  EXPECT_LE(whole.longestWaitMs, 100);
  const auto percent = std::find_if(whole.shown.begin(), whole.shown.end(), [](const std::string& text) {
    return text.rfind("Sicherung wird geprüft … ", 0) == 0 && text.back() == '%';
  });
  EXPECT_NE(percent, whole.shown.end()) << "no share of the check shown";
  // That the check's share starts from nothing is LongWorkShare's: here the
  // window's first look at it comes as late as the machine lets it.
  const char* const kContent =
      "SELECT COUNT(*), SUM(length(Lastname)), SUM(ID * unicode(substr(Lastname, 7, 1))) FROM Persons";
  TSQL restored;
  ASSERT_TRUE(restored.OpenReadOnly(folder.DatabasePath()));
  ASSERT_EQ(restored.Exec(kContent), 1);
  TSQL original;
  ASSERT_TRUE(original.OpenReadOnly(backup));
  ASSERT_EQ(original.Exec(kContent), 1);
  for (int column = 0; column < 3; ++column) {
    std::string got, wanted;
    restored.GetValue(column, 0, got);
    original.GetValue(column, 0, wanted);
    EXPECT_EQ(got, wanted);
  }
  EXPECT_TRUE(Bytes(backup) == backupBytes);
}

}  // namespace
