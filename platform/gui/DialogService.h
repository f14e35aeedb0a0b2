#pragma once
// The dialog service: every message box, folder picker and shell open of the
// program goes through these functions. The header carries no Qt, so the data
// side can ask the user without depending on the window library's headers.
// Texts are UTF-8.
#include <exception>
#include <string>
#include <string_view>

class QDialog;
class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a box, combined with |.
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbRetry = 16 };
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;

// Modal results of boxes and windows.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// What a box shows; the responder sees exactly this.
struct TMessageBoxInfo {
  TMsgDlgType kind = mtInformation;
  std::string caption;
  std::string text;
  TMsgDlgButtons buttons = mbOK;
  int defaultResult = mrNone;   // the button Enter presses; mrNone: the first one
  QWidget* owner = nullptr;     // the window the box is centred over; null: the screen
  TMsgDlgType icon = mtCustom;  // the icon shown: that of the kind; mtCustom none
};

// What a file picker shows; the responder sees exactly this.
struct TFileDialogInfo {
  std::string title;
  std::string folder;         // where it starts; empty: the picker's own choice
  std::string fileName;       // the name it proposes
  std::string filter;         // e.g. "Datenbankdateien (*.db);;Alle Dateien (*)"; empty: all files
  std::string defaultSuffix;  // added to a typed name without one (save), e.g. "db"
  bool save = false;  // a save dialog (asks before it overwrites); otherwise one that opens an existing file
  bool confirmOverwrite = true;  // false: the save dialog leaves that question to its caller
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
  // Runs in place of the modal loop of form; returns its modal result.
  virtual int AnswerModalForm(QDialog& form) = 0;
  // A box, picker or modal window named what was asked for while the data
  // side had a transaction open (see SetTransactionProbe).
  virtual void ModalInTransaction(std::string_view what) { (void)what; }
};

// The data side tells through probe whether it has a transaction open. No
// box, picker or modal window may come while one is: it would hold the write
// lock for as long as the user leaves it, and a write started from the
// events its loop dispatches would nest in the transaction and share its
// fate. One that does is a fault of the window that asked: a debug build
// stops at an assertion; every build writes it to stderr and tells the
// installed responder. Null: no probe. Returns the probe set before.
bool (*SetTransactionProbe(bool (*probe)()))();
// Called where a modal loop is about to run; what names it in the report.
void CheckNoTransactionOpen(std::string_view what);

// Installs responder (nullptr removes it); returns the one installed before.
IDialogResponder* SetDialogResponder(IDialogResponder* responder);
IDialogResponder* GetDialogResponder();

// The message box of the given kind, owned by the window that asks (the
// modal window running, else the active window) and centred over it. Captions
// of the kinds: "Warnung", "Fehler", "Information", "Bestätigung". Returns the
// modal result of the pressed button; closing the box gives the result of
// Cancel, else No, else OK.
int MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int defaultResult = mrNone);

// A box under its own caption, centred over owner (null: no owner window, as
// at start-up), with the icon of the kind icon (mtCustom: none).
int MessageBox(std::string_view text, std::string_view caption, TMsgDlgButtons buttons = mbOK,
               QWidget* owner = nullptr, TMsgDlgType icon = mtCustom);

// The first character of a UTF-8 text that the database's code page
// (Windows-1252) cannot hold, or 0 when it holds them all.
char32_t UnstorableChar(std::string_view utf8);
// The text of the box that refuses such a character.
std::string UnstorableText(char32_t character);
// When text holds such a character: tells which in an information box and
// returns true; otherwise false, with no box.
bool RefuseUnstorable(std::string_view utf8);

// The folder picker with title, starting at path. True with the chosen folder
// in path; false (path unchanged) when cancelled, and also when the chosen
// path holds a character the database cannot store (told in a box).
bool SelectDirectory(std::string_view title, std::string& path);

// The file picker: a save dialog or an open dialog as info says. True with the
// chosen file in path; false (path unchanged) when cancelled.
bool SelectFile(const TFileDialogInfo& info, std::string& path);

// Opens a file with the desktop's program for it (the help PDF). False when
// the desktop refused or has no program set for the file's kind.
bool ShellOpen(std::string_view path);

// Lets pending window events run once (long work on the main thread).
void ProcessMessages();

// The hourglass cursor while the object lives; objects may nest. Without a
// window system only WaitCursorShown notices it.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Whether a TWaitCursor lives now.
bool WaitCursorShown();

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
