#include "UserInterface.h"

#include <atomic>
#include <cstdio>

namespace {

// Constant-initialised, so the dialog service may install its routines from a
// static initialiser of its own.
TUserInterface g_ui;
bool (*g_transactionProbe)() = nullptr;
std::atomic<int> g_waitCursors{0};

}  // namespace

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
