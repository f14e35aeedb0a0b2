#pragma once
// The program's one progress window. The main window creates it and keeps it
// in DlgWait for the whole run; long printouts and exports show it
// modeless, set a text and a step range, step it and hide it again. Every
// call lets pending window events run, so the program stays responsive.
// Long work of the data side (RunLongWork: a restore's copy and checks, a
// backup's copy) runs on a thread of its own while this window, modal to
// the program, shows its text and share and offers "Abbrechen"; where no
// main window is yet, a window of its own stands alone.
#include "Forms.h"

#include <QString>

#include <functional>
#include <string>

class QLabel;
class TLongWork;
class QProgressBar;
class QPushButton;
class QWidget;

class TDlgWait : public TVumoForm {
  Q_OBJECT

 public:
  explicit TDlgWait(QWidget* owner);

  void SetText(const std::string& text);
  // Shows work's text and share until it has ended, with "Abbrechen" (and
  // the close box) cancelling it; then the window is as it was before.
  void WaitFor(TLongWork& work, const std::function<bool()>& ended);
  void SetRange(int minimum, int maximum, int step);
  void StepIt();
  // Cancels the long work the window waits for, as "Abbrechen" does; false
  // when it waits for none.
  bool CancelWork();

  // What a notice changes, to be put back as it was.
  struct TKept {
    bool visible = false;
    QString caption;
    int minimum = 0, maximum = 100, value = 0;
    Qt::WindowModality modality = Qt::NonModal;
  };
  // Shows text with a moving bar while what is waited for has no known
  // length; modal: no other window of the program takes input meanwhile.
  // Notices may nest; each ends with what its start returned.
  TKept ShowNotice(const QString& text, bool modal);
  void EndNotice(const TKept& kept);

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
  TLongWork* longWork_ = nullptr;
};

// The one wait dialog, owned by the main window; null before and after it.
extern TDlgWait* DlgWait;
