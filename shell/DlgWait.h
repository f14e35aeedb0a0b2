#pragma once
// The program's one progress window. The main window creates it and keeps it
// in DlgWait for the whole run; long printouts and exports show it
// modeless, set a text and a step range, step it and hide it again. Every
// call lets pending window events run, so the program stays responsive.
#include "Forms.h"

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class TDlgWait : public TVumoForm {
  Q_OBJECT

 public:
  explicit TDlgWait(QWidget* owner);

  void SetText(const std::string& text);
  void SetRange(int minimum, int maximum, int step);
  void StepIt();

  QLabel* lblCaption = nullptr;
  QProgressBar* progBar = nullptr;
  QWidget* pnlAbort = nullptr;
  QPushButton* btnAbort = nullptr;

 protected:
  void FormCloseQuery(bool& canClose) override;
  void showEvent(QShowEvent* event) override;

 private:
  void createComponents();
  // The designed place, or centred on the owner when that lies off screen.
  void PlaceOnScreen();
  // Above the modal window that is up, or the owner's when none is.
  void StayAboveModal();

  int step_ = 10;
};

// The one wait dialog, owned by the main window; null before and after it.
extern TDlgWait* DlgWait;
