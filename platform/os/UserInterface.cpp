/*
 * Routes requests to the user through a replaceable table of function pointers, and falls back to
 * stderr, a refusal or nothing where a pointer is null. Process-wide counters track nested wait
 * cursors and running long work. TLongWork carries text, progress and cancellation between the
 * working thread and the one that waits, with a mutex around text and interrupt and atomics for
 * the numbers.
 */
#include "UserInterface.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// Constant-initialised, so the dialog service may install its routines from a
// static initialiser of its own.
TUserInterface g_ui;
bool (*g_transactionProbe)() = nullptr;
std::atomic<int> g_waitCursors{0};
std::atomic<TLongWorkRunner> g_longWorkRunner{nullptr};
std::atomic<int> g_longWorks{0};

}  // namespace

// The order of the tests decides: mbYesNo gives mrNo, while mbYes alone falls through to mrOk
// although the box has no such button.
int ClosedBoxResult(TMsgDlgButtons buttons) {
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return mrOk;
}

TUserInterface SetUserInterface(const TUserInterface& ui) {
  const TUserInterface before = g_ui;
  g_ui = ui;
  return before;
}

int MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int defaultResult) {
  if (g_ui.messageDlg) return g_ui.messageDlg(text, type, buttons, defaultResult);
  // Nobody to answer: said on stderr, with the harmless choice.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  return ClosedBoxResult(buttons);
}

int MessageBox(std::string_view text, std::string_view caption, TMsgDlgButtons buttons) {
  if (g_ui.messageBox) return g_ui.messageBox(text, caption, buttons);
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
  return ClosedBoxResult(buttons);
}

bool SelectFile(const TFileDialogInfo& info, std::string& path) {
  return g_ui.selectFile && g_ui.selectFile(info, path);
}

bool SelectDirectory(std::string_view title, std::string& path) {
  return g_ui.selectDirectory && g_ui.selectDirectory(title, path);
}

void ProcessMessages() {
  if (g_ui.processMessages) g_ui.processMessages();
}

TWaitCursor::TWaitCursor() {
  // fetch_add returns the count before the step, so only the change from 0 to 1 shows the cursor;
  // the destructor mirrors this from 1 to 0.
  if (g_waitCursors.fetch_add(1) == 0 && g_ui.showWaitCursor) g_ui.showWaitCursor(true);
}

TWaitCursor::~TWaitCursor() {
  if (g_waitCursors.fetch_sub(1) == 1 && g_ui.showWaitCursor) g_ui.showWaitCursor(false);
}

bool WaitCursorShown() { return g_waitCursors.load() > 0; }

bool (*SetTransactionProbe(bool (*probe)()))() {
  bool (*before)() = g_transactionProbe;
  g_transactionProbe = probe;
  return before;
}

bool TransactionOpen() { return g_transactionProbe && g_transactionProbe(); }

void TLongWork::Say(const std::string& text, std::uint64_t total) {
  const std::lock_guard<std::mutex> lock(mutex_);
  text_ = text;
  done = 0;
  total_ = total;
}

std::string TLongWork::Text() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

int TLongWork::Percent() const {
  const std::uint64_t total = total_;
  if (total == 0) return -1;
  // Integer division rounds down and the cap holds a finished count at 99: 2 of 5 gives 40, 5 of 5
  // gives 99.
  return static_cast<int>(std::min<std::uint64_t>(99, done.load() * 100 / total));
}

std::string TLongWork::Shown() const {
  const int percent = Percent();
  return percent < 0 ? Text() : Text() + " " + std::to_string(percent) + " %";
}

void TLongWork::Cancel() {
  const std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  // Runs with mutex_ held, so SetInterrupt cannot swap or clear the routine meanwhile. The routine
  // must not call Say, Text, Cancel or SetInterrupt on this object, since the mutex is not
  // recursive.
  if (interrupt_) interrupt_();
}

void TLongWork::SetInterrupt(std::function<void()> interrupt) {
  const std::lock_guard<std::mutex> lock(mutex_);
  interrupt_ = std::move(interrupt);
  // A cancel that came before breaks off what begins now.
  if (cancelled_ && interrupt_) interrupt_();
}

TLongWorkRunner SetLongWorkRunner(TLongWorkRunner runner) { return g_longWorkRunner.exchange(runner); }

void RunLongWork(TLongWork& progress, const std::function<void()>& work) {
  ++g_longWorks;
  // Counting down in a destructor lowers the count also when the work or the runner throws.
  struct TEnd {
    ~TEnd() { --g_longWorks; }
  } end;
  if (const TLongWorkRunner runner = g_longWorkRunner.load())
    runner(progress, work);
  else
    work();
}

bool LongWorkRunning() { return g_longWorks.load() > 0; }

TLongWorkOnWindow::TLongWorkOnWindow() { ++g_longWorks; }
TLongWorkOnWindow::~TLongWorkOnWindow() { --g_longWorks; }
