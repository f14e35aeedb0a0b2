#pragma once
// Shared by the report tests: fixture paths, a window-like holder of a
// dataset and its report handlers, page-model queries and pdftotext.
#include "ReportComponent.h"
#include "ReportPage.h"
#include "VirtualTable.h"

#include <string>
#include <vector>

std::string ReportFixture(const std::string& name);

// Writes text into a fresh file below a temporary folder; returns its path.
std::string WriteTempFile(const std::string& dir, const std::string& name, const std::string& text);

// What the statistics window does: a dataset, a variable map and LL with the
// standard handlers; Fill appends the empty leading record and rows.
struct TReportWindow {
  TVirtualTable VTTest{"VTTest"};
  TReportComponent LL;
  std::vector<std::string> calls;  // "variables", "fields"

  TReportWindow();
  // rows: Kennzeichen, Name, Anzahl
  void Fill(const std::vector<std::vector<std::string>>& rows, bool emptyFirst = true);
};

// Every text of a page, top to bottom, left to right.
std::vector<std::string> PageTexts(const TReportPage& page);
int CountText(const TReportDocument& doc, const std::string& text);
// The texts of the lowest line of a page above bodyBottom (the footer's top).
std::vector<std::string> LowestLineTexts(const TReportPage& page, double bodyBottom);
const TReportBox* FindBox(const TReportPage& page, const std::string& text);

// pdftotext of a file (layout kept), "" when it fails.
// With VUMO_KEEP_PDF_DIR set, a copy of the PDF goes into that folder.
std::string PdfText(const std::string& pdf);

class TDialogResponder;
// Scripts the next print as the user makes it: OK in the print-options
// dialog, then "Als PDF speichern" in the preview into pdf.
void AnswerPrintIntoPdf(TDialogResponder& responder, const std::string& pdf);
// The next preview saved as pdf with "Als PDF speichern".
void AnswerPreviewIntoPdf(TDialogResponder& responder, const std::string& pdf);
