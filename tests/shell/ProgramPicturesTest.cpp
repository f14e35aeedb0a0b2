// The windows show the pictures the installation brings, and "Hilfe..."
// opens the installation guide.
#include "MainWindowTestSupport.h"
#include "ProgramPictures.h"

#include "AboutForm.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "MainForm.h"
#include "TaskbarNotificationForm.h"
#include "TrayIcon.h"
#include "Tvumoconfiguration.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Not null and more than one colour.
bool ShowsAPicture(const QPixmap& pixmap) {
  // A missing file shows up as a null pixmap, so it is told apart here before the conversion to an
  // image.
  if (pixmap.isNull()) return false;
  const QImage image = pixmap.toImage();
  std::set<QRgb> colours;
  // Only each third pixel of each third row is read, and both loops stop at the second colour. A
  // picture whose differences lie wholly between the sampled pixels would count as blank; a plain
  // fill always does.
  for (int y = 0; y < image.height() && colours.size() < 2; y += 3)
    for (int x = 0; x < image.width() && colours.size() < 2; x += 3) colours.insert(image.pixel(x, y));
  return colours.size() > 1;
}

// Each test gets its own program folder. The window is built on demand through Main(), so a test
// can change the folder before the pictures are looked up.
class ProgramPictures : public ::testing::Test {
 protected:
  // The program files must be in the folder before the configuration is loaded from it. The hooks
  // and the tray probe outlive a single test, so they are set to a known state here and again in
  // the destructor.
  ProgramPictures() {
    folder.CopyProgramFiles();
    folder.LoadConfiguration();
    SetConfigValue("AutoBackup", "0");
    MainWindowHooks() = TMainWindowHooks();
    TTrayIcon::SetSystemTrayProbe([] { return true; });
  }
  ~ProgramPictures() override {
    // The window goes first, while the folder, the responder and the hooks it was started with
    // still exist. The pointer may be null when a test never called Main().
    delete main;
    MainWindowHooks() = TMainWindowHooks();
    TTrayIcon::SetSystemTrayProbe({});
  }
  // Builds and starts the window at the first call and returns the same one afterwards. Changes to
  // the folder that should affect the start must come before that first call.
  TfrmMain& Main() {
    if (!main) {
      main = new TfrmMain;
      ShowAndAwaitStart(*main);
    }
    return *main;
  }

  TestProgramFolder folder;
  TDialogResponder responder;
  TfrmMain* main = nullptr;
};

TEST_F(ProgramPictures, MainWindowShowsItsBackgroundIconAndMenuPictures) {
  TfrmMain& frm = Main();
  EXPECT_TRUE(ShowsAPicture(frm.imgBackground->pixmap()));
  EXPECT_EQ(frm.imgBackground->property("pictureFile").toString().toStdString(),
            folder.Dir() + "/Icons/Background.jpg");
  for (int size : {16, 22, 32, 48}) EXPECT_TRUE(ShowsAPicture(frm.windowIcon().pixmap(size, size))) << size;
  for (QAction* item : {frm.miDatensicherung, frm.miAU, frm.miPersonaldaten, frm.miHilfe, frm.miInfo}) {
    EXPECT_TRUE(ShowsAPicture(item->icon().pixmap(16, 16))) << item->text().toStdString();
    // A display scaled to 200 % gets a picture drawn at that size, not a blown-up one.
    EXPECT_EQ(item->icon().availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}))
        << item->text().toStdString();
  }
}

TEST_F(ProgramPictures, AboutBoxShowsTheLogo) {
  // The answer is registered before the dialog is shown, because the modal call returns only after
  // the dialog has closed. The count of forms below proves that one came up and the check inside
  // had its chance to run.
  responder.AnswerForm([](QDialog& dialog) {
    EXPECT_TRUE(ShowsAPicture(static_cast<TfrmAboutDialog&>(dialog).tImage->pixmap()));
  });
  ShowModalForm(frmAboutDialog, [] { return new TfrmAboutDialog(nullptr); });
  EXPECT_EQ(responder.Forms().size(), 1u);
}

TEST_F(ProgramPictures, MinimiseNoticeShowsTheTray) {
  TfrmTaskbarNotification notice(nullptr);
  EXPECT_TRUE(ShowsAPicture(notice.imgTaskbar->pixmap()));
}

TEST_F(ProgramPictures, WithoutThePicturesTheWindowsStillOpen) {
  // Main() has not been called yet, so the window starts with the pictures already gone.
  fs::remove_all(folder.Dir() + "/Icons");
  EXPECT_TRUE(ProgramIcon().isNull());
  EXPECT_TRUE(MenuPicture("help").isNull());
  TfrmMain& frm = Main();
  EXPECT_TRUE(frm.imgBackground->pixmap().isNull());
}

// "Hilfe...": the guide goes to the desktop's viewer; a missing guide or a
// desktop without a viewer is told in German.
TEST_F(ProgramPictures, HilfeOpensTheInstallationGuide) {
  const std::string guide = folder.Dir() + "/VUMO Installationsanleitung.pdf";
  // A case states what is expected: whether the desktop is asked at all, and how the error box
  // begins, with nullptr for no box.
  const struct {
    const char* name;
    bool present;
    bool desktopOpens;
    bool asked;
    const char* message;
  } kCases[] = {
      // in this order: the last one removes the guide
      {"Opened", true, true, true, nullptr},
      {"NoViewer", true, false, true,
       "Die Installationsanleitung konnte nicht geöffnet werden.\nBitte installieren Sie ein Programm zum "
       "Anzeigen "
       "von PDF-Dateien."},
      {"Missing", false, true, false,
       "Die Installationsanleitung \"VUMO Installationsanleitung.pdf\" wurde im Programmordner nicht "
       "gefunden:\n"},
  };
  TfrmMain& frm = Main();
  for (const auto& c : kCases) {
    if (!c.present) fs::remove(guide);
    // The responder collects over the whole test, so it is emptied to make the counts below those
    // of this case alone.
    responder.Clear();
    responder.SetShellOpenResult(c.desktopOpens);
    frm.miHilfe->trigger();
    // The size is asserted, not just expected, because the next step reads element 0.
    ASSERT_EQ(responder.OpenedDocuments().size(), c.asked ? 1u : 0u) << c.name;
    if (c.asked) {
      EXPECT_EQ(responder.OpenedDocuments()[0], guide);
    }
    ASSERT_EQ(responder.Boxes().size(), c.message ? 1u : 0u) << c.name;
    if (c.message) {
      // rfind with position 0 matches only at the very start, so this compares a prefix. The text
      // for the missing guide ends at its line break, and what follows it is left unchecked.
      EXPECT_EQ(responder.Boxes()[0].text.rfind(c.message, 0), 0u) << responder.Boxes()[0].text;
      EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    }
  }
}

}  // namespace
