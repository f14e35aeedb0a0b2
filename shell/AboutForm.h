#pragma once
// "Info über VUMO": maker, version, description, copyright and the licence
// page of the third-party libraries ("\VUMO_3rdParty.html" in the program
// folder).
#include "Forms.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

class TfrmAboutDialog : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmAboutDialog(QWidget* owner = nullptr);

  void btnOkClick();

  QLabel* lblTitle;
  QLabel* tImage;
  QLabel* lblManufacturer;
  QLabel* lblProgramVersion;
  QLabel* lblProgramDescription;
  QLabel* lblCopyright;
  QLabel* lblLicenseIntro1;
  QLabel* lblLicenseIntro2;
  QTextBrowser* WebBrowser1;
  QPushButton* btnOk;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
};

// The open about box, or null.
extern TfrmAboutDialog* frmAboutDialog;
