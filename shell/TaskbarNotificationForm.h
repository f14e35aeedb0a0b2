#pragma once
// The one-time notice on minimising: the program goes to the tray.
#include "Controls.h"
#include "Forms.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmTaskbarNotification : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmTaskbarNotification(QWidget* owner);

  void btnOkClick();

  QWidget* pnlPicture = nullptr;
  QLabel* imgTaskbar = nullptr;  // a view of the tray at the end of the task bar
  QLabel* lblTaskbarNotificationArea = nullptr;
  QPlainTextEdit* memText = nullptr;
  QPushButton* btnOk = nullptr;
  TCheckBox* cbShowAgain = nullptr;

 protected:
  void FormShow() override;

 private:
  void createComponents();
};

extern TfrmTaskbarNotification* frmTaskbarNotification;
