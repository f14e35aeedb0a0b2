/*
 * Shows a small notice about the tray icon that stays on top of other windows, and records when
 * the user wants no more of it. The constructor builds the controls and places the window, and
 * FormShow brings it forward. OK saves the choice to the configuration before it ends the dialog;
 * nothing else here writes the configuration.
 */
#include "TaskbarNotificationForm.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "AppPaths.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"

TfrmTaskbarNotification* frmTaskbarNotification = nullptr;

TfrmTaskbarNotification::TfrmTaskbarNotification(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  ConnectHandler(btnOk, &QPushButton::clicked, this, &TfrmTaskbarNotification::btnOkClick);
}

void TfrmTaskbarNotification::createComponents() {
  setObjectName(QStringLiteral("frmTaskbarNotification"));
  setWindowTitle(QStringLiteral("VUMO - Taskbar Notification Area"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setFixedSize(387, 295);
  // Centred in the available area, which leaves out the task bar. Without a primary screen the
  // pointer is null and the window keeps its default position.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area(0, 0, 387, 295);
    area.moveCenter(screen->availableGeometry().center());
    move(area.topLeft());
  }

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("pnlPicture"));
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setGeometry(8, 8, 371, 49);
  pnlPicture = panel;
  imgTaskbar = new QLabel(pnlPicture);
  imgTaskbar->setObjectName(QStringLiteral("imgTaskbar"));
  // The contents rectangle leaves the frame's border free. It depends on the frame shape and the
  // panel's size, so both must be set before this line.
  imgTaskbar->setGeometry(panel->contentsRect());
  imgTaskbar->setScaledContents(true);
  imgTaskbar->setPixmap(
      QPixmap(QString::fromStdString(JoinPath(GetAppDir(), "\\Icons\\taskbar_notification.png"))));
  // Created after the picture, so it is stacked above it.
  lblTaskbarNotificationArea = new QLabel(QStringLiteral("Taskbar Notification Area"), pnlPicture);
  lblTaskbarNotificationArea->setGeometry(8, 16, 355, 17);

  memText = new QPlainTextEdit(this);
  memText->setObjectName(QStringLiteral("memText"));
  memText->setReadOnly(true);
  memText->setGeometry(8, 64, 371, 185);
  memText->setPlainText(
      QStringLiteral("Am rechten Ende der Taskbar (links neben der Uhrzeit) wird beim \n"
                     "Minimieren von VUMO ein Icon in der sog. Taskbar Notification Area \n"
                     "angezeigt.\n"
                     "\n"
                     "Um das Programm wieder maximiert anzuzeigen, machen Sie einen \n"
                     "Doppelklick mit der linken Maustaste auf das Icon.\n"
                     "\n"
                     "Mit der rechten Maustaste öffnet sich ein kleines Kontextmenü. Darin\n"
                     "können Sie durch die entsprechende Auswahl direkt zu den\n"
                     "angebotenen Fenstern wechseln."));

  cbShowAgain = new TCheckBox(QStringLiteral("Diesen Dialog nicht mehr anzeigen"), this);
  cbShowAgain->setObjectName(QStringLiteral("cbShowAgain"));
  cbShowAgain->setGeometry(8, 262, 280, 17);

  btnOk = new QPushButton(QStringLiteral("&Ok"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setGeometry(304, 258, 75, 25);
  btnOk->setDefault(true);
}

void TfrmTaskbarNotification::FormShow() {
  activateWindow();
  // The keyboard can dismiss the notice at once instead of starting in the text box.
  btnOk->setFocus();
}

void TfrmTaskbarNotification::btnOkClick() {
  if (cbShowAgain->isChecked()) {
    // Bit 0 records that the notice is no longer wanted. The OR keeps the other bits: a stored 4
    // becomes 5, a stored 1 stays 1, and text that is not a number counts as 0. An unticked box
    // leaves the value alone, so the bit is never cleared here.
    const int32_t state = StrToIntDef(GetConfigValue("WindowHideState"), 0) | 1;
    SetConfigValue("WindowHideState", std::to_string(state));
  }
  setModalResult(mrOk);
}
