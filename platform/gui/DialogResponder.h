#pragma once
// The responder tests install: it records every box, folder picker, shell open
// and modal window, and answers them from a script, so no test ever waits on a
// modal loop. Unscripted requests get the harmless answer (Cancel, No, OK; a
// cancelled picker; a window closed by its close box). Qt-free, so the data
// side's tests can use it as well.
#include "DialogService.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class TDialogResponder : public IDialogResponder {
 public:
  struct TShownBox : TMessageBoxInfo {
    int answer = mrNone;
    bool scripted = false;
    bool waitCursor = false;  // the hourglass was up when the box came
  };
  struct TFolderRequest {
    std::string title;
    std::string startPath;
    bool chosen = false;
  };
  struct TFileRequest {
    TFileDialogInfo info;
    bool chosen = false;
  };
  struct TShownForm {
    std::string className;  // the window's class, e.g. "TfrmBadges"
    int result = mrNone;
  };

  // Installs itself; the destructor puts back the responder installed before.
  TDialogResponder();
  ~TDialogResponder() override;
  TDialogResponder(const TDialogResponder&) = delete;
  TDialogResponder& operator=(const TDialogResponder&) = delete;

  // Script, each queue in the order the requests come.
  void Answer(int result);              // the next box
  void AnswerFolder(std::string path);  // the next picker chooses path
  void CancelFolder();                  // the next picker is cancelled
  void AnswerFile(std::string path);    // the next file picker chooses path
  void CancelFile();                    // the next file picker is cancelled
  void AnswerForm(int result);          // the next modal window ends with result
  // The next modal window is shown, act works on it (fills controls, presses
  // buttons); a window still open afterwards is closed by its close box.
  void AnswerForm(std::function<void(QDialog&)> act);
  void SetShellOpenResult(bool ok) { shellOpenResult_ = ok; }

  const std::vector<TShownBox>& Boxes() const { return boxes_; }
  const std::vector<TFolderRequest>& Folders() const { return folders_; }
  const std::vector<TFileRequest>& Files() const { return files_; }
  const std::vector<std::string>& OpenedDocuments() const { return opened_; }
  const std::vector<TShownForm>& Forms() const { return forms_; }
  // Scripted answers nobody asked for yet, over all queues.
  size_t PendingAnswers() const;
  void Clear();
  // What was asked for while a transaction was open. Such a fault is a
  // window's breach of "ask first, then store": one still recorded when the
  // responder goes stops the test program, so no test passes over it.
  const std::vector<std::string>& TransactionFaults() const { return transactionFaults_; }
  void ClearTransactionFaults() { transactionFaults_.clear(); }

  int AnswerBox(const TMessageBoxInfo& box) override;
  // Recorded among the boxes (marked notice), taking no scripted answer.
  void TellNotice(const TMessageBoxInfo& notice) override;
  bool AnswerSelectDirectory(std::string_view title, std::string& path) override;
  bool AnswerShellOpen(std::string_view path) override;
  bool AnswerSelectFile(const TFileDialogInfo& info, std::string& path) override;
  int AnswerModalForm(QDialog& form) override;
  void ModalInTransaction(std::string_view what) override;

 private:
  struct TFolderAnswer {
    bool chosen;
    std::string path;
  };
  IDialogResponder* previous_ = nullptr;
  std::deque<int> boxAnswers_;
  std::deque<TFolderAnswer> folderAnswers_;
  std::deque<TFolderAnswer> fileAnswers_;
  std::deque<std::function<void(QDialog&)>> formAnswers_;
  bool shellOpenResult_ = true;
  std::vector<TShownBox> boxes_;
  std::vector<TFolderRequest> folders_;
  std::vector<TFileRequest> files_;
  std::vector<std::string> opened_;
  std::vector<TShownForm> forms_;
  std::vector<std::string> transactionFaults_;
};
