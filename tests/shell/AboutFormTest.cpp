/*
 * Opens the about dialog modally in a temporary program folder and checks its texts, its licence
 * page and both ways of closing it. Each test hands Show a function that runs on the open dialog
 * and has to close it; the modal result then comes back for the last check.
 */
#include "AboutForm.h"

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "platform/gui/WindowTestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class AboutBox : public ::testing::Test {
 protected:
  // The answer is set up first because ShowModalForm returns only after the dialog has closed.
  int Show(std::function<void(TfrmAboutDialog&)> act) {
    responder.AnswerForm([act](QDialog& dialog) { act(static_cast<TfrmAboutDialog&>(dialog)); });
    return ShowModalForm(frmAboutDialog, [] { return new TfrmAboutDialog(nullptr); });
  }
  TestProgramFolder folder;
  TDialogResponder responder;
};

TEST_F(AboutBox, ShowsMakerVersionCopyrightAndTheLicencePage) {
  // The copy has to be there before the dialog opens, as the test folder has no licence page of
  // its own.
  std::filesystem::copy_file(VUMO_SOURCE_DIR "/resources/VUMO_3rdParty.html",
                             folder.Dir() + "/VUMO_3rdParty.html");
  const int result = Show([](TfrmAboutDialog& form) {
    EXPECT_EQ(form.windowTitle(), "Info über VUMO");
    EXPECT_EQ(form.lblManufacturer->text(), "Brova Tellmar Solutions GmbH");
    EXPECT_EQ(form.lblProgramVersion->text(), " 5.8.38-8eb0794");
    const QString copyright = form.lblCopyright->text();
    EXPECT_TRUE(copyright.contains("©")) << copyright.toStdString();
    EXPECT_FALSE(copyright.contains("(c)"));
    EXPECT_FALSE(form.lblProgramDescription->text().isEmpty());
    EXPECT_EQ(form.lblLicenseIntro1->text(),
              "Teile dieser Software basieren auf Bibliotheken, die von Dritten entwickelt und "
              "bereitgestellt wurden.");
    EXPECT_EQ(form.lblLicenseIntro2->text(),
              "Im Folgenden finden Sie die Lizenzinformationen dieser Bibliotheken.");
    const QString page = form.WebBrowser1->toPlainText();
    for (const char* library : {"Qt", "SQLite", "zlib", "Crypto++", "TinyXML-2", "libzip", "Liberation"})
      EXPECT_TRUE(page.contains(library)) << library;
    EXPECT_TRUE(page.contains("LGPL-3.0"));
    EXPECT_TRUE(page.contains("https://libzip.org/"));
    form.btnOk->click();
  });
  EXPECT_EQ(result, mrOk);
}

// No page is copied here, so the dialog shows a text with the missing file's name in place of the
// licences.
TEST_F(AboutBox, MissingLicencePageIsNamedAndEscapeClosesWithOk) {
  const int result = Show([](TfrmAboutDialog& form) {
    EXPECT_TRUE(form.WebBrowser1->toPlainText().contains("VUMO_3rdParty.html"));
    ASSERT_TRUE(ActivateAt(form, form.btnOk));
    // Escape has to end with the same result as the button, not with a cancel.
    QTest::keyClick(form.btnOk, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_EQ(result, mrOk);
}

}  // namespace
