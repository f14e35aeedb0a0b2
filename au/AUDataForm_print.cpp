// The AU proof ("AUK Nachweis") of the selected motorcycle AU.
#include "AUDataForm.h"

#include "Strings.h"
#include "Treportqueries.h"
#include "Treportrun.h"
#include "Tvumoconfiguration.h"

// RunReport receives the steps as callbacks: one fills the data, one designs or prints, one turns
// the result into a text. The ID is taken from the grid beforehand and captured by value, so it
// stays fixed for the whole run.
void TfrmAuData::btnPrintAUKClick() {
  const int row = sgAU->GetRow();
  if (!RowHoldsRecord(row)) return;
  const int32_t auId = StrToIntDef(Trim(sgAU->Cells(0, row)), 0);
  // Dereferenced at once, so the name must be one that FindReportKind knows.
  const TReportKind& kind = *FindReportKind("AUKNachweis.lst");
  RunReport({kind, LL, *VTAUDaten,
             [this, auId](TReportManager& manager) {
               // LLDefineVariables reads this member later, so it has to be set before the report
               // is produced.
               ReportCompany = ReadReportCompany();
               return manager.FillAUKNachweis(auId, ReportVariables, Trim(ChooseDevice()));
             },
             [this](const std::string& projectFile) { return PrintReport(projectFile); },
             [this, &kind](int result) {
               return result == REPORT_NO_DATA ? kind.FalseMessage : ReportEngineResultText(LL, result);
             }});
}

std::string TfrmAuData::ChooseDevice() {
  std::vector<TDeviceChoice> rows;
  const int32_t found = LoadDeviceChoices(toolkit, rows);
  // A negative count means the read failed and must not be taken for 0, which means that no device
  // is recorded.
  if (found < 0) RaiseReadFailure("Die Gerätedaten konnten nicht gelesen werden.", TLoadResult::Failed);
  if (found == 0) {
    MessageDlg(
        "In VUMO wurde kein AU Gerät erfasst. Gerätetyp muss manuell im AUK Ausdruck eingegeben werden.",
        mtInformation, mbOK);
    // The proof is still printed, with the device left blank to be filled in by hand.
    return {};
  }
  const auto& choose = AUDataFormOpeners().ChooseDevice;
  return choose ? choose(this) : std::string();
}

int TfrmAuData::PrintReport(const std::string& projectFile) {
  return PrintOrDesignReport(LL, projectFile, "AUK Nachweis", chkOpenInDesigner->isChecked(), this);
}

void TfrmAuData::LLDefineVariables(TReportComponent& sender, bool, int&, bool&) {
  sender.DefineVariable("Globals.VUMOVersion", GetProgramVersion(0));
  sender.DefineVariable("Globals.Kontrollnummer", ReportCompany.AUControlNumber);
  DefineCompanyVariables(sender, ReportCompany);
  for (const auto& [name, value] : ReportVariables) sender.DefineVariable(name, value);
}

void TfrmAuData::LLDefineFields(TReportComponent& sender, bool, int& percentage, bool& isLastRecord) {
  DefineFieldsFromRecord(sender, *VTAUDaten, percentage, isLastRecord);
}
