#pragma once
// The dialog service: every message box, folder picker and shell open of the
// program goes through these functions. It installs itself behind the
// routines of UserInterface.h (MessageDlg, MessageBox, SelectFile,
// SelectDirectory, ProcessMessages, TWaitCursor), which the data side calls
// without the window library. Texts are UTF-8.
#include <exception>
#include <string>
#include <string_view>

#include "UserInterface.h"

class QDialog;
class QWidget;

// What a box shows; the responder sees exactly this.
struct TMessageBoxInfo {
  TMsgDlgType kind = mtInformation;
  std::string caption;
  std::string text;
  TMsgDlgButtons buttons = mbOK;
  int defaultResult = mrNone;   // the button Enter presses; mrNone: the first one
  QWidget* owner = nullptr;     // the window the box is centred over; null: the screen
  TMsgDlgType icon = mtCustom;  // the icon shown: that of the kind; mtCustom none
  // A notice beside a field: it takes no keys and no answer, and goes by
  // itself.
  bool notice = false;
};

// Stands in for the person in front of the screen. While one is installed no
// box, picker or modal window is shown; the responder answers instead.
class IDialogResponder {
 public:
  virtual ~IDialogResponder() = default;
  virtual int AnswerBox(const TMessageBoxInfo& box) = 0;
  // True with the chosen folder in path, false for a cancelled picker.
  virtual bool AnswerSelectDirectory(std::string_view title, std::string& path) = 0;
  virtual bool AnswerShellOpen(std::string_view path) = 0;
  // True with the chosen file in path, false for a cancelled picker.
  virtual bool AnswerSelectFile(const TFileDialogInfo& info, std::string& path) {
    (void)info;
    (void)path;
    return false;
  }
  // A notice (see RefuseUnstorableTyped): recorded, never answered.
  virtual void TellNotice(const TMessageBoxInfo& notice) { (void)notice; }
  // Runs in place of the modal loop of form; returns its modal result.
  virtual int AnswerModalForm(QDialog& form) = 0;
  // A box, picker or modal window named what was asked for while the data
  // side had a transaction open (see TransactionOpen).
  virtual void ModalInTransaction(std::string_view what) { (void)what; }
};

// A box, picker or modal window while the transaction probe of
// UserInterface.h says a transaction is open is a fault of the window that
// asked: a debug build stops at an assertion; every build writes it to stderr
// and tells the installed responder.
// Called where a modal loop is about to run; what names it in the report.
void CheckNoTransactionOpen(std::string_view what);

// Puts the dialog service behind the routines of UserInterface.h. It does so
// by itself once linked; the program entry calls it all the same.
void InstallDialogService();

// Installs responder (nullptr removes it); returns the one installed before.
IDialogResponder* SetDialogResponder(IDialogResponder* responder);
IDialogResponder* GetDialogResponder();

// A box under its own caption, centred over owner (null: no owner window, as
// at start-up), with the icon of the kind icon (mtCustom: none). Without an
// owner the shorter MessageBox of UserInterface.h does the same.
int MessageBox(std::string_view text, std::string_view caption, TMsgDlgButtons buttons, QWidget* owner,
               TMsgDlgType icon = mtCustom);

// The first character of a UTF-8 text that the database's code page
// (Windows-1252) cannot hold, or 0 when it holds them all.
char32_t UnstorableChar(std::string_view utf8);
// The text of the box that refuses such a character.
std::string UnstorableText(char32_t character);
// When text holds such a character: tells which in an information box and
// returns true; otherwise false, with no box. The folder picker refuses such
// a chosen folder the same way (path unchanged).
bool RefuseUnstorable(std::string_view utf8);

// The same refusal for what the user types into field: told in a notice
// beside the field that takes no keys and goes by itself, so that what is
// typed after the refused character still goes into the field.
bool RefuseUnstorableTyped(std::string_view utf8, QWidget* field);

// Opens a file with the desktop's program for it (the help PDF). False when
// the desktop refused or has no program set for the file's kind.
bool ShellOpen(std::string_view path);

// Shows an exception that reached an event handler or the program entry: an
// error box with its message. Call HandleCurrentException inside a catch block;
// a thrown value that is no std::exception is shown with an empty message.
void ShowException(const std::exception& e);
void HandleCurrentException();

// Runs f and shows whatever it throws, so no exception leaves a handler.
template <class F>
void RunGuarded(F&& f) {
  try {
    f();
  } catch (...) {
    HandleCurrentException();
  }
}
