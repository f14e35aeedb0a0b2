/*
 * Adapts the main window to the import's status interface, so the import can report without
 * knowing the window. Progress goes to panel 0 of the status bar, the note to panel 1, and result
 * lines to the status list.
 */
#pragma once
// The AU import reports into the main window's status bar and status list.
#include <memory>
#include <string>

#include "MainForm.h"
#include "StatusBar.h"
#include "Vumoimportfunctions.h"

class TMainImportStatus : public IImportStatus {
 public:
  explicit TMainImportStatus(TfrmMain& main) : main_(main) {}
  void SetProgressText(const std::string& text) override { main_.sbStatus->SetPanelText(0, text); }
  std::string GetNoteText() const override { return main_.sbStatus->PanelText(1); }
  void SetNoteText(const std::string& text) override { main_.sbStatus->SetPanelText(1, text); }
  void AddStatusLine(const std::string& text, std::unique_ptr<TMemStatusInfoBlock> info) override {
    if (info)
      main_.memStatusMessages->AddLine(text, {info->Kind, info->Value});
    else
      main_.memStatusMessages->AddLine(text);
  }

 private:
  // Held by reference, so the window must outlive this object.
  TfrmMain& main_;
};
