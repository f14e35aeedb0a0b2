#include "ExportInnungCompanionPrint.h"

#include <string>
#include <utility>

#include "DialogService.h"
#include "ExportInnungCompanion.h"
#include "ReportResult.h"
#include "Reportprinter.h"

namespace {

// vehicles: the year's AUs, or nullptr to read them here.
void PrintCompanion(QWidget* parent, int year, const TCompany& company, VehicleList* vehicles) {
  int result = REPORT_OK;
  std::string engineText;
  try {
    const TReportWait wait;
    struct THideWait {
      ~THideWait() { TReportWait().Hide(); }
    } hideWait;
    wait.SetText(
        "Bitte warten - Ihr Ausdruck wird gerade erstellt.\nErforderliche Daten werden zusammengetragen.");
    wait.SetRange(0, 17, 1);
    wait.Show();
    ReportPrinter printer;
    {
      TWaitCursor cursor;
      if (vehicles)
        BuildBegleitausdruck(printer, year, company, std::move(*vehicles));
      else
        BuildBegleitausdruck(printer, year, company);
    }
    result = printer.Print(parent);
    engineText = printer.ErrorText();
  } catch (...) {
    HandleCurrentException();
    return;
  }
  if (result != REPORT_OK && result != REPORT_CANCELLED)
    MessageDlg(ReportPrinter::ResultText(result, engineText), mtError, mbOK);
}

}  // namespace

void PrintBegleitausdruck(QWidget* parent, int year, const TCompany& company) {
  PrintCompanion(parent, year, company, nullptr);
}

void PrintBegleitausdruck(QWidget* parent, int year, const TCompany& company, VehicleList vehicles) {
  PrintCompanion(parent, year, company, &vehicles);
}
