#pragma once
// Modal windows: the base every window dialog derives from, the one pattern
// in which windows are opened, and handlers that never let an exception
// reach the event loop.
#include "DialogService.h"

#include <QDialog>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// A single fixed border with the system menu (close box) as its only icon.
inline constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                     Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                     Qt::WindowCloseButtonHint;

// Shows form modally through the dialog service (the responder in tests).
int ExecModal(QDialog& form);

// Opens a window by the system's pattern: nothing when slot already holds
// one; otherwise create it into slot, let prepare set it up (prepare may
// return false to not show it), show it modally, free it and reset slot.
// When creation yields nothing (or throws) the error box "Formular konnte
// nicht erstellt werden." appears. Returns the modal result, mrNone when the
// window was not shown.
template <class TWindow, class Create, class Prepare>
int ShowModalForm(TWindow*& slot, Create&& create, Prepare&& prepare) {
  if (slot) return mrNone;
  TWindow* form = nullptr;
  try {
    form = create();
  } catch (...) {
    form = nullptr;
  }
  if (!form) {
    MessageDlg("Formular konnte nicht erstellt werden.", mtError, mbOK);
    return mrNone;
  }
  slot = form;
  struct FreeOnExit {
    TWindow*& slot;
    ~FreeOnExit() {
      delete slot;
      slot = nullptr;
    }
  } freeOnExit{slot};
  if constexpr (std::is_same_v<std::invoke_result_t<Prepare, TWindow&>, bool>) {
    if (!prepare(*form)) return mrNone;
  } else {
    prepare(*form);
  }
  return ExecModal(*form);
}

template <class TWindow, class Create>
int ShowModalForm(TWindow*& slot, Create&& create) {
  return ShowModalForm(slot, std::forward<Create>(create), [](TWindow&) {});
}

// Connects signal to a handler member of receiver; an exception the handler
// throws is shown as an error box instead of unwinding through Qt. The
// handler may take the signal's arguments or none (btnOkClick()).
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
  return QObject::connect(sender, signal, receiver, [receiver, handler](auto&&... args) {
    RunGuarded([&] {
      if constexpr (std::is_invocable_v<Handler, Receiver*, decltype(args)...>)
        std::invoke(handler, receiver, std::forward<decltype(args)>(args)...);
      else
        std::invoke(handler, receiver);
    });
  });
}

// Runs handler when the focus leaves control for another control of the same
// window (Tab, click, focus set from code), not when the window loses
// activation or a popup opens. The handler may put the focus back.
void ConnectExit(QWidget* control, std::function<void()> handler);

// Runs handler with the virtual key (0 for one without) each time a key is
// released in control, auto-repeats left out.
void ConnectKeyUp(QWidget* control, std::function<void(uint16_t key)> handler);

// Moves window so that it stands centred over the program's main window
// (the shown main window of the application); without one it stays put.
void CentreOverMainWindow(QWidget& window);

// Base of the program's windows. Modal results are the mr* values: the close
// box gives mrCancel. Escape does nothing by itself and Enter only presses
// the default button (or the focused one); everything else is the window's
// own key handling (FormKeyPress with key preview on).
class TVumoForm : public QDialog {
  Q_OBJECT

 public:
  explicit TVumoForm(QWidget* owner = nullptr);

  int ShowModal() { return ExecModal(*this); }
  int ModalResult() const { return result(); }
  // A result other than mrNone closes the window with it (after FormCloseQuery).
  void setModalResult(int modalResult);
  void setKeyPreview(bool on) { keyPreview_ = on; }
  bool KeyPreview() const { return keyPreview_; }

  void done(int modalResult) override;
  void reject() override { done(mrCancel); }

 protected:
  // Runs every time the window is shown.
  virtual void FormShow() {}
  // Set canClose false to keep the window open.
  virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
  virtual void FormClose() {}
  // With key preview on, sees every character typed in the window first
  // (Backspace 8, Tab 9, Enter 13, Escape 27); setting key to 0 swallows it.
  virtual void FormKeyPress(char16_t& key) { (void)key; }
  // For FormShow: the stored record this window edits could not be loaded.
  // Tells text in an error box and closes with mrCancel, asking nothing; the
  // window is disabled at once, so no OK can store the empty fields. The
  // cause line is that of the first read noted as failed, else the current
  // one.
  void CloseAfterFailedLoad(std::string_view text);
  // A read of the loading failed just now, or failed with cause: kept for
  // the box, which may come after further reads that succeed. Only the
  // first one counts.
  void NoteReadFailure();
  void NoteReadFailure(std::string cause);
  bool ReadFailed() const { return readFailed_; }

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool keyPreview_ = false;
  bool closing_ = false;
  bool loadFailed_ = false;
  bool readFailed_ = false;
  std::string readFailureCause_;
};

// The character a key event stands for in key-press handlers, 0 for none
// (also for a key that types nothing).
char16_t KeyChar(const QKeyEvent& event);
// A key with a character that no field types: Alt with any key belongs to
// the window (Alt+N that is no button's key does nothing), as does AltGr
// (X11's group switch, or Ctrl+Alt) on a key whose layout gives it no
// character of its own there, only its plain letter or digit. What AltGr
// gives on purpose (@, €, {, \, µ) is typed.
bool TypesNothing(const QKeyEvent& event);
