// The certificate ("GSP/GAP Nachweis") of the selected GAP/GSP inspection.
#include "GAPDataForm.h"

#include "DateTime.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Treportrun.h"

namespace {
const char* const kTitle = "GSP/GAP Nachweis";
}

void TfrmGAPData::btnPrintNachweisClick() {
  // Without a selected row nothing happens and nothing is said; a missing control number is
  // explained by the check itself.
  if (!IsGAPSelected() || !GAPControlNumberEntered()) return;
  // Copied into the callback below, so the report is filled for the row that was selected at the
  // click.
  const int32_t gapId = StrToIntDef(Trim(sgGAP->Cells(0, sgGAP->GetRow())), 0);
  const TReportKind& kind = *FindReportKind("GAPGSPNachweis.lst");
  // RunReport gets the three steps as callbacks: fill the data and ReportVariables, print the
  // project, and turn a result into text, where REPORT_NO_DATA has its own message.
  RunReport(
      {kind, LL, *VTGAPDaten,
       [this, gapId](TReportManager& manager) { return manager.FillGAPGSPNachweis(gapId, ReportVariables); },
       [this](const std::string& projectFile) { return PrintNachweis(projectFile); },
       [this, &kind](int result) {
         return result == REPORT_NO_DATA ? kind.FalseMessage : ReportEngineResultText(LL, result);
       }});
}

int TfrmGAPData::PrintNachweis(const std::string& projectFile) {
  return PrintOrDesignReport(LL, projectFile, kTitle, chkOpenInDesigner->isChecked(), this);
}

void TfrmGAPData::LLDefineVariables(TReportComponent& sender, bool, int&, bool&) {
  // Passes on what FillGAPGSPNachweis put into ReportVariables.
  for (const auto& [name, value] : ReportVariables) sender.DefineVariable(name, value);
}

void TfrmGAPData::LLDefineFields(TReportComponent& sender, bool, int& percentage, bool& isLastRecord) {
  DefineFieldsFromRecord(sender, *VTGAPDaten, percentage, isLastRecord);
}

// Only a certificate that went to a printer or into a file counts as printed.
void TfrmGAPData::SetLastPrintDate() {
  if (!IsGAPSelected()) return;
  // A local record, so the member GAP stays untouched. It is loaded first so that the date is
  // added to the stored values; a failed load and a failed update end in the same message.
  TGAP gap;
  gap.ID = StrToIntDef(Trim(sgGAP->Cells(0, sgGAP->GetRow())), 0);
  bool stamped = static_cast<bool>(gap.Load());
  if (stamped) {
    gap.LastPrintDate = Date();
    stamped = gap.UpdateRecord();
  }
  // The list would otherwise show the certificate as never printed.
  if (!stamped)
    MessageDlg(WithFailureCause("Das Druckdatum konnte nicht gespeichert werden."), mtError, mbOK);
}
