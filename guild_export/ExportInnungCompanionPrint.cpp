/*
 * Builds the companion printout, prints it over the parent window and reports the outcome as a
 * number, so the export run can go on after a failure. Both entry points share one routine and
 * differ only in where the vehicle list comes from.
 */
#include "ExportInnungCompanionPrint.h"

#include <string>
#include <utility>

#include "DialogService.h"
#include "ExportInnungCompanion.h"
#include "ReportResult.h"
#include "Reportprinter.h"

namespace {

// vehicles: the year's AUs, or nullptr to read them here.
int PrintCompanion(QWidget* parent, int year, const TCompany& company, VehicleList* vehicles) {
  int result = REPORT_OK;
  std::string engineText;
  try {
    const TReportWait wait;
    // The destructor runs on leaving the try block, also during unwinding, so the wait dialog is
    // hidden before either error box opens.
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
    // Returning here skips the box below, so an exception is told once; the form counts -1 as a
    // failed printout.
    return -1;
  }
  if (result != REPORT_OK && result != REPORT_CANCELLED)
    MessageDlg(ReportPrinter::ResultText(result, engineText), mtError, mbOK);
  return result;
}

}  // namespace

int PrintBegleitausdruck(QWidget* parent, int year, const TCompany& company) {
  return PrintCompanion(parent, year, company, nullptr);
}

int PrintBegleitausdruck(QWidget* parent, int year, const TCompany& company, VehicleList vehicles) {
  return PrintCompanion(parent, year, company, &vehicles);
}
