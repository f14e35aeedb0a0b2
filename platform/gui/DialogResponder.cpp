/*
 * Plays the user's part in tests: a request from the dialog service takes the front entry of its
 * scripted queue, or a fixed fallback when that queue is empty, and is recorded with the outcome.
 * Boxes, folder pickers, file pickers and modal windows queue separately, so a script fixes the
 * order within a kind but not between kinds. Notices and shell opens use no queue.
 */
#include "DialogResponder.h"

#include <QDialog>

#include <cstdio>
#include <cstdlib>

// Responders nest: each remembers the one it replaced, so they must be destroyed in reverse order
// of construction.
TDialogResponder::TDialogResponder() { previous_ = SetDialogResponder(this); }

TDialogResponder::~TDialogResponder() {
  SetDialogResponder(previous_);
  if (transactionFaults_.empty()) return;
  for (const std::string& what : transactionFaults_)
    std::fprintf(stderr, "Asked while a database transaction was open: %s\n", what.c_str());
  std::abort();
}

void TDialogResponder::ModalInTransaction(std::string_view what) { transactionFaults_.emplace_back(what); }

void TDialogResponder::Answer(int result) { boxAnswers_.push_back(result); }

void TDialogResponder::AnswerFolder(std::string path) { folderAnswers_.push_back({true, std::move(path)}); }

void TDialogResponder::CancelFolder() { folderAnswers_.push_back({false, {}}); }

void TDialogResponder::AnswerFile(std::string path) { fileAnswers_.push_back({true, std::move(path)}); }

void TDialogResponder::CancelFile() { fileAnswers_.push_back({false, {}}); }

void TDialogResponder::AnswerForm(int result) {
  formAnswers_.push_back([result](QDialog& form) { form.done(result); });
}

void TDialogResponder::AnswerForm(std::function<void(QDialog&)> act) {
  formAnswers_.push_back(std::move(act));
}

size_t TDialogResponder::PendingAnswers() const {
  return boxAnswers_.size() + folderAnswers_.size() + fileAnswers_.size() + formAnswers_.size();
}

// Leaves the shell-open result and the transaction faults alone; faults need
// ClearTransactionFaults, or the destructor still aborts.
void TDialogResponder::Clear() {
  boxAnswers_.clear();
  folderAnswers_.clear();
  fileAnswers_.clear();
  formAnswers_.clear();
  boxes_.clear();
  folders_.clear();
  files_.clear();
  opened_.clear();
  forms_.clear();
}

int TDialogResponder::AnswerBox(const TMessageBoxInfo& box) {
  TShownBox shown;
  // Copies only the base part of the record; answer, scripted and waitCursor keep their defaults
  // until set below.
  static_cast<TMessageBoxInfo&>(shown) = box;
  shown.waitCursor = WaitCursorShown();
  // A scripted answer is not compared with the buttons on offer. Unscripted, Yes/No/Cancel gives
  // mrCancel, Yes/No gives mrNo, and OK alone gives mrOk.
  if (!boxAnswers_.empty()) {
    shown.answer = boxAnswers_.front();
    shown.scripted = true;
    boxAnswers_.pop_front();
  } else if (box.buttons & mbCancel) {
    shown.answer = mrCancel;
  } else if (box.buttons & mbNo) {
    shown.answer = mrNo;
  } else {
    shown.answer = mrOk;
  }
  boxes_.push_back(shown);
  return shown.answer;
}

void TDialogResponder::TellNotice(const TMessageBoxInfo& notice) {
  TShownBox shown;
  static_cast<TMessageBoxInfo&>(shown) = notice;
  shown.waitCursor = WaitCursorShown();
  boxes_.push_back(shown);
}

bool TDialogResponder::AnswerSelectDirectory(std::string_view title, std::string& path) {
  // The request keeps the start path here, before a chosen answer overwrites path; on cancel path
  // stays as it was.
  TFolderRequest request{std::string(title), path, false};
  if (!folderAnswers_.empty()) {
    TFolderAnswer answer = std::move(folderAnswers_.front());
    folderAnswers_.pop_front();
    if (answer.chosen) {
      request.chosen = true;
      path = answer.path;
    }
  }
  folders_.push_back(request);
  return request.chosen;
}

bool TDialogResponder::AnswerSelectFile(const TFileDialogInfo& info, std::string& path) {
  TFileRequest request{info, false};
  if (!fileAnswers_.empty()) {
    TFolderAnswer answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    if (answer.chosen) {
      request.chosen = true;
      path = answer.path;
    }
  }
  files_.push_back(request);
  return request.chosen;
}

bool TDialogResponder::AnswerShellOpen(std::string_view path) {
  opened_.emplace_back(path);
  return shellOpenResult_;
}

int TDialogResponder::AnswerModalForm(QDialog& form) {
  std::function<void(QDialog&)> act;
  if (!formAnswers_.empty()) {
    // The action leaves the queue before it runs, so a window opened from inside it takes the next
    // entry. That inner window is also recorded first, because forms_ is filled only after the
    // action returns.
    act = std::move(formAnswers_.front());
    formAnswers_.pop_front();
  }
  form.setResult(mrNone);
  form.show();
  if (act) act(form);
  if (form.isVisible()) form.close();
  if (form.isVisible()) form.done(mrCancel);  // a window that refuses to close
  forms_.push_back({form.metaObject()->className(), form.result()});
  return form.result();
}
