#pragma once
// What code below the windows may ask of the person in front of the screen,
// without the window library: a box, the file and folder pickers, the
// hourglass, a breath for the window during long work, and the probe that
// tells whether a database transaction is open. The window layer installs the
// real ones (the dialog service does so as soon as it is linked); tests may
// install their own. Without them a box is not shown and answers as a closed
// box does, a picker is cancelled, and the rest does nothing. Texts are UTF-8.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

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

// The result of a box that is closed without a button: Cancel, else No, else OK.
int ClosedBoxResult(TMsgDlgButtons buttons);

// The routines behind the functions below; a null one keeps the default.
struct TUserInterface {
  int (*messageDlg)(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons,
                    int defaultResult) = nullptr;
  int (*messageBox)(std::string_view text, std::string_view caption, TMsgDlgButtons buttons) = nullptr;
  bool (*selectFile)(const TFileDialogInfo& info, std::string& path) = nullptr;
  bool (*selectDirectory)(std::string_view title, std::string& path) = nullptr;
  void (*processMessages)() = nullptr;
  // Called when the first hourglass comes (true) and the last goes (false).
  void (*showWaitCursor)(bool shown) = nullptr;
};

// Installs ui; returns the one installed before.
TUserInterface SetUserInterface(const TUserInterface& ui);

// The message box of the given kind, owned by the window that asks. Captions
// of the kinds: "Warnung", "Fehler", "Information", "Bestätigung". Returns the
// modal result of the pressed button.
int MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int defaultResult = mrNone);

// A box under its own caption, without an icon and without an owner window.
int MessageBox(std::string_view text, std::string_view caption, TMsgDlgButtons buttons = mbOK);

// The file picker: a save dialog or an open dialog as info says. True with the
// chosen file in path; false (path unchanged) when cancelled.
bool SelectFile(const TFileDialogInfo& info, std::string& path);

// The folder picker with title, starting at path. True with the chosen folder
// in path; false (path unchanged) when cancelled, and when the window layer
// refused the chosen folder (a name the database cannot hold).
bool SelectDirectory(std::string_view title, std::string& path);

// Lets pending window events run once (long work on the main thread).
void ProcessMessages();

// The hourglass cursor while the object lives; objects may nest.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Whether a TWaitCursor lives now.
bool WaitCursorShown();

// The database side tells through probe whether it has a transaction open.
// No box, picker or modal window may come while one is: it would hold the
// write lock for as long as the user leaves it, and a write started from the
// events its loop dispatches would nest in the transaction and share its
// fate. Null: no probe. Returns the probe set before.
bool (*SetTransactionProbe(bool (*probe)()))();
// What the probe says now; false without one.
bool TransactionOpen();

// Long work on a thread of its own and the window that waits for it: what
// the work says it does and how far it is, and the user's cancel.
class TLongWork {
 public:
  // From the work's thread: the text shown from now on, and the amount of
  // work it stands for (0: no share shown); done starts again at 0.
  void Say(const std::string& text, std::uint64_t total = 0);
  std::string Text() const;
  std::atomic<std::uint64_t> done{0};
  std::uint64_t Total() const { return total_; }
  // How far it is in percent, below 100 until the work has ended; -1
  // without a total.
  int Percent() const;
  // The text with its share, e.g. "Sicherung wird geprüft … 40 %"; the
  // share stays below 100 until the work has ended.
  std::string Shown() const;

  // From any thread: the work stops as soon as it can, and what it runs
  // now is broken off through the interrupt it has set.
  void Cancel();
  bool Cancelled() const { return cancelled_; }
  const std::atomic<bool>& CancelledFlag() const { return cancelled_; }
  // From the work's thread: how what runs now is broken off (a statement's
  // interrupt); empty before what it reaches goes away.
  void SetInterrupt(std::function<void()> interrupt);

 private:
  mutable std::mutex mutex_;  // guards text_ and interrupt_
  std::string text_;
  std::atomic<std::uint64_t> total_{0};
  std::atomic<bool> cancelled_{false};
  std::function<void()> interrupt_;
};

// How the window layer runs long work: on a thread of its own, while the
// wait window shows the work's text and offers to cancel, the program's
// windows painted and answering but no other command started. Null: the
// work runs on the calling thread. Returns the runner set before.
using TLongWorkRunner = void (*)(TLongWork& progress, const std::function<void()>& work);
TLongWorkRunner SetLongWorkRunner(TLongWorkRunner runner);

// Runs work as the runner does and returns once it has ended; work must
// touch nothing of the windows nor the global connection.
void RunLongWork(TLongWork& progress, const std::function<void()>& work);
// Whether RunLongWork runs work now, or a TLongWorkOnWindow lives: what
// would use the database beside it (a timer's import) waits.
bool LongWorkRunning();

// Long work on the window's thread that lets the window's events run
// between its slices (a list filled as it is read) counts as long work
// while this lives.
class TLongWorkOnWindow {
 public:
  TLongWorkOnWindow();
  ~TLongWorkOnWindow();
  TLongWorkOnWindow(const TLongWorkOnWindow&) = delete;
  TLongWorkOnWindow& operator=(const TLongWorkOnWindow&) = delete;
};
