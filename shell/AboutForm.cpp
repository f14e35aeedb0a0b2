/*
 * Builds the fixed-size about box and fills it with its texts, logo and licence page. The
 * constructor creates the controls, with the changing ones still empty, and connects the button;
 * FormShow then sets the texts and reads the files from the program folder. The OK button and
 * Escape both end the box with mrOk.
 */
#include "AboutForm.h"

#include "AppPaths.h"
#include "Controls.h"
#include "Vumoutils.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QPixmap>
#include <QUrl>

// The class itself neither sets nor clears this pointer.
TfrmAboutDialog* frmAboutDialog = nullptr;

namespace {

const char* const kDescription = "Qualitätssicherung der AU- und GAP/GSP-Prüfungen in der Kfz-Werkstatt";
const char* const kCopyright =
    "Copyright (c) 2008-2024 Brova Tellmar Solutions GmbH. Alle Rechte vorbehalten.";
const char* const kLicencePageMissing = "Die Lizenzinformationen (VUMO_3rdParty.html) wurden nicht gefunden.";

}  // namespace

TfrmAboutDialog::TfrmAboutDialog(QWidget* owner) : TVumoForm(owner) {
  // Has to come first: btnOk has no value until the controls are made.
  createComponents();
  ConnectHandler(btnOk, &QPushButton::clicked, this, &TfrmAboutDialog::btnOkClick);
}

void TfrmAboutDialog::createComponents() {
  setObjectName("frmAboutDialog");
  setWindowFlags(kFixedDialogFlags);
  setKeyPreview(true);

  // Header: the product name on the left, the logo on white on the right.
  lblTitle = NewLabel(this, "lblTitle", "Brova Tellmar VUMO", 0, 0, 325, 106);
  lblTitle->setAlignment(Qt::AlignCenter);
  QFont titleFont = lblTitle->font();
  titleFont.setPointSize(16);
  titleFont.setBold(true);
  lblTitle->setFont(titleFont);
  tImage = NewLabel(this, "tImage", "", 325, 0, 284, 106);
  tImage->setAlignment(Qt::AlignCenter);
  // A label does not paint its own background by default; without this the white palette below
  // would have no effect.
  tImage->setAutoFillBackground(true);
  QPalette white = tImage->palette();
  white.setColor(QPalette::Window, Qt::white);
  tImage->setPalette(white);

  // The group boxes span 8 to 601 (8 + 593), which leaves the same margin of 8 on the right of the
  // 609 wide form; the OK button ends at 601 too (501 + 100).
  QGroupBox* info = NewGroupBox(this, nullptr, "Programm-Info", 8, 112, 593, 62);
  NewLabel(info, nullptr, "Hersteller ", 12, 20, 100);
  lblManufacturer = NewLabel(info, "lblManufacturer", "", 112, 20, 470);
  NewLabel(info, nullptr, "Produktversion", 12, 40, 100);
  lblProgramVersion = NewLabel(info, "lblProgramVersion", "", 112, 40, 470);

  QGroupBox* description = NewGroupBox(this, nullptr, "Beschreibung", 8, 178, 593, 40);
  lblProgramDescription = NewLabel(description, "lblProgramDescription", "", 12, 18, 570);

  QGroupBox* copyright = NewGroupBox(this, nullptr, "Copyright", 8, 222, 593, 40);
  lblCopyright = NewLabel(copyright, "lblCopyright", "", 12, 18, 570);

  QGroupBox* licences = NewGroupBox(this, nullptr, "Lizenzinformationen", 8, 266, 593, 307);
  lblLicenseIntro1 = NewLabel(licences, nullptr,
                              "Teile dieser Software basieren auf Bibliotheken, die von Dritten entwickelt "
                              "und bereitgestellt wurden.",
                              12, 18, 570);
  lblLicenseIntro2 = NewLabel(
      licences, nullptr, "Im Folgenden finden Sie die Lizenzinformationen dieser Bibliotheken.", 12, 34, 570);
  // The parent given here owns the browser and deletes it, so the form needs no cleanup of its
  // own.
  WebBrowser1 = new QTextBrowser(licences);
  WebBrowser1->setObjectName("WebBrowser1");
  WebBrowser1->setGeometry(12, 52, 569, 245);
  // Web links go to the system's browser; otherwise the control would try to load them itself.
  WebBrowser1->setOpenExternalLinks(true);

  btnOk = new QPushButton("&OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(501, 584, 100, 25);
  btnOk->setDefault(true);

  // The width is the title's 325 plus the logo's 284, so a change to either header part has to be
  // carried over here.
  setFixedSize(609, 614);
}

void TfrmAboutDialog::FormShow() {
  setWindowTitle(QString("Info über ") + "VUMO");
  // Without the logo file the header stays white; nothing to report to the user.
  QPixmap logo(QString::fromStdString(JoinPath(GetAppDir(), "\\Icons\\qvt_logo.bmp")));
  if (!logo.isNull()) tImage->setPixmap(logo);
  lblManufacturer->setText("Brova Tellmar Solutions GmbH");
  lblProgramDescription->setText(kDescription);
  lblProgramVersion->setText(QString(" ") + "5.8.38-8eb0794");
  lblCopyright->setText(QString::fromStdString(ReplaceAll(kCopyright, "(c)", "©")));

  const QString page = QString::fromStdString(JoinPath(GetAppDir(), "\\VUMO_3rdParty.html"));
  // isFile is false for a missing page and also for a folder of that name; both show the notice in
  // place of the licences.
  if (QFileInfo(page).isFile())
    WebBrowser1->setSource(QUrl::fromLocalFile(page));
  else
    WebBrowser1->setPlainText(kLicencePageMissing);
}

void TfrmAboutDialog::btnOkClick() { setModalResult(mrOk); }

void TfrmAboutDialog::FormKeyPress(char16_t& key) {
  // 27 is Escape. The key is passed by reference, so setting it to 0 tells the caller that it has
  // been used up.
  if (key == 27) {
    key = 0;
    setModalResult(mrOk);
  }
}
