/*
 * Collects report parts and prints them as one document, or opens the designer on each. AddReport
 * and SetGlobal come first; Print then runs all parts through one shared job, writes a print file
 * for each into the private folder, merges them, shows the result and deletes it. The wait dialog
 * is reached through a global set of hooks. Failures come back as a result code, with the
 * explanation in errorText_.
 */
#include "Reportprinter.h"

#include "AppPaths.h"
#include "Exceptions.h"
#include "FileSystem.h"
#include "ReportForms.h"
#include "ReportJob.h"
#include "ReportResult.h"

#include <algorithm>

namespace {

const char* const PrintTitle = "VUMO Druck";
const char* const DesignerTitle = "VUMO - Designer";
// The report projects address the columns under this prefix, so changing it would break their
// fields.
const char* const FieldPrefix = "DataBlock0.";

const char* const PrintingText =
    "Bitte warten - Ihr Ausdruck wird gerade erstellt.\nBenötigte Formulare werden erzeugt.";
const char* const MergingText =
    "Bitte warten - Ihr Ausdruck wird gerade erstellt.\nFormulare werden zusammengefügt.";

using Wait = TReportWait;

// A print file name must stay inside the print folder.
bool IsPlainFileName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

// One instance for the whole program: hooks installed here apply to every printer.
TReportPrinterWait& ReportPrinterWait() {
  static TReportPrinterWait wait;
  return wait;
}

ReportPrinter::ReportPrinter(const QVStringA&) {
  // A folder of our own: nobody else can put a file into the merge, and the
  // printer empties nobody's folder.
  try {
    // A failure here does not stop construction: parts can still be added and designed, and Print
    // later returns -1 with the message kept here.
    printFolder = std::make_unique<TPrintFolder>();
  } catch (const Exception& e) {
    folderError_ = e.Message();
  }
  // The proposed PDF name is worked out when the document is shown, so names and parts set after
  // construction still count. The lambda holds this, which a copied printer would share wrongly;
  // copying is deleted.
  show_ = [this](const std::string& file, const std::string& title, QWidget* parent) {
    return ShowPrintFile(file, title, parent, {}, PdfFileName());
  };
}

// Defined here because the header only forward-declares TPrintFolder, and unique_ptr needs the
// complete type to delete it.
ReportPrinter::~ReportPrinter() = default;

void ReportPrinter::SetGlobal(const QVStringA& name, const QVStringA& value) { globals[name] = value; }

bool ReportPrinter::AddReport(const std::string& projectFile, const std::string& exportFileName,
                              QVSharedPtr<AbstractReportTable> table, const VariableMap& variables,
                              bool skipIfEmpty) {
  if (projectFile.empty() || !table.Get() || !IsPlainFileName(exportFileName)) return false;
  // One print file per part: a second part of the same name, or one named
  // like the merged file, would replace a part's pages.
  if (exportFileName + ".LL" == kFinalPrintFile) return false;
  for (const ReportData& part : parts)
    if (part.exportFileName == exportFileName) return false;
  // The caller gets the same false for a skipped empty table as for a refused part. Without
  // skipIfEmpty a table with no rows is added and printed like the others.
  if (skipIfEmpty && table->RowCount() == 0) return false;
  parts.push_back({projectFile, exportFileName, std::move(table), variables});
  return true;
}

std::string ReportPrinter::PdfFileName() const {
  const auto year = globals.find("Jahr");
  return ReportPdfFileName(!pdfName_.empty() ? pdfName_
                           : parts.empty()   ? std::string()
                                             : parts.front().projectFile,
                           year == globals.end() ? std::string() : qvt::ToAnsiString(year->second));
}

// Looks at rows, not parts: a job made up solely of empty tables has parts but no data.
bool ReportPrinter::HasData() const {
  for (const ReportData& part : parts)
    if (part.table->RowCount() > 0) return true;
  return false;
}

// Joins prefix and name with a dot, so "Globals" and "Jahr" become "Globals.Jahr".
void ReportPrinter::DefineVariables(TReportJob& job, const char* prefix, const VariableMap& map) const {
  for (const auto& [name, value] : map)
    job.DefineVariable(std::string(prefix) + "." + qvt::ToAnsiString(name), qvt::ToAnsiString(value));
}

void ReportPrinter::DeclareFields(TReportJob& job, const AbstractReportTable& table) const {
  // The value is a placeholder that makes the column names known before there is a row;
  // DefineRowFields replaces it under the same names.
  for (const QVStringA& column : table.GetContents().columns)
    job.DefineField(FieldPrefix + qvt::ToAnsiString(column), "data");
}

void ReportPrinter::DefineRowFields(TReportJob& job, std::uint32_t row,
                                    const AbstractReportTable& table) const {
  const auto& columns = table.GetContents().columns;
  for (std::uint32_t column = 0; column < columns.size(); ++column)
    job.DefineField(FieldPrefix + qvt::ToAnsiString(columns[column]),
                    qvt::ToAnsiString(table.CellText(row, column)));
}

int ReportPrinter::PrintTable(TReportJob& job, const AbstractReportTable& table) const {
  // Each row overwrites the fields of the one before, so they must be defined before PrintFields.
  // A table without rows goes straight to PrintEnd, whose status becomes that of the part.
  for (std::uint32_t row = 0; row < table.RowCount(); ++row) {
    DefineRowFields(job, row, table);
    job.PrintFields();
  }
  return job.PrintEnd();
}

int ReportPrinter::Design(QWidget* parent) {
  for (const ReportData& part : parts) {
    // A new job for each part, so unlike in Print, no variable or field carries over from the part
    // before.
    TReportJob job;
    DefineVariables(job, "Globals", globals);
    DefineVariables(job, "Variables", part.variables);
    DeclareFields(job, *part.table);
    job.Design(part.projectFile, DesignerTitle, parent);
  }
  return REPORT_OK;
}

std::string ReportPrinter::ResultText(int code, const std::string& engineText) {
  switch (code) {
    case REPORT_OK:
      return "Der Vorgang wurde erfolgreich abgeschlossen.";
    case REPORT_NO_PRINTER:
      return "Es wurde kein Drucker gefunden. Bitte installieren Sie mindestens einen Drucker auf diesem "
             "Computer.";
    case REPORT_NO_DATA:
      return "Keine Daten zur Auswertung vorhanden.";
    case REPORT_CANCELLED:
      return "Der Vorgang wurde abgebrochen.";
    default:
      return ReportEngineResultText(engineText, code);
  }
}

int ReportPrinter::Print(QWidget* parent) {
  const Wait wait;
  errorText_.clear();
  wait.SetText(PrintingText);
  // One step for the globals and one for each part: three parts give a range of 0 to 4.
  wait.SetRange(0, static_cast<int>(parts.size()) + 1, 1);
  TReportJob job;
  // Defined once, since the same job serves all parts.
  DefineVariables(job, "Globals", globals);
  wait.StepIt();
  if (!printFolder) {
    errorText_ = folderError_;
    return -1;
  }

  // A document without one of its parts looks whole once merged (its pages
  // numbered through), and could be printed or saved before anyone hears
  // of the gap: the first part that fails stops the job, nothing is merged
  // or shown, and the parts printed so far are deleted.
  std::vector<const ReportData*> printed;
  for (const ReportData& part : parts) {
    DefineVariables(job, "Variables", part.variables);
    DeclareFields(job, *part.table);
    // Variables and columns are defined before the part starts. PrintTable runs only after a
    // successful start, and a failure of either ends in the branch below.
    int status = job.PrintStart(part.projectFile, printFolder->FileFor(part.exportFileName));
    if (status == REPORT_OK) status = PrintTable(job, *part.table);
    wait.StepIt();
    if (status != REPORT_OK) {
      errorText_ = job.GetErrorText(status);
      for (const ReportData* done : printed) DeleteFile(printFolder->FileFor(done->exportFileName));
      wait.Hide();
      return status;
    }
    // Pointers into parts stay valid because nothing is added to it while Print runs.
    printed.push_back(&part);
  }

  int result = REPORT_OK;
  const TMergeResult merged = MergePreviewFiles();
  wait.Hide();
  bool shown = false;
  // An empty file name means there is no merged document; shown then stays false, which counts as
  // a failure if any part was printed.
  if (!merged.file.empty()) {
    // The file is deleted as soon as this returns, so a replacement show step must be finished
    // with it by then.
    shown = show_(merged.file, PrintTitle, parent);
    DeleteFile(merged.file);
  }

  // A printed part that is not in what the user saw is no success.
  std::string missing;
  if (!printed.empty() && !shown) {
    missing = "Der Ausdruck konnte nicht angezeigt werden: die zusammengefügte Druckdatei \"" +
              JoinPath(printFolder->Path(), kFinalPrintFile) + "\" ließ sich nicht schreiben oder lesen.";
  } else {
    // Parts are matched by their full path, so the unread list has to hold paths exactly as
    // FileFor builds them.
    for (const ReportData* part : printed)
      if (std::find(merged.unread.begin(), merged.unread.end(), printFolder->FileFor(part->exportFileName)) !=
          merged.unread.end())
        missing += (missing.empty() ? "" : "\n") + std::string("Der Teil \"") + part->exportFileName +
                   "\" (" + part->projectFile +
                   ") fehlt im Ausdruck: seine Druckdatei ließ sich nicht lesen.";
  }
  // Catches a shortfall for which no part could be named above: with three printed and two merged,
  // the message says that 1 of 3 is missing.
  if (missing.empty() && merged.merged < static_cast<int>(printed.size()))
    missing = "Im Ausdruck fehlen " + std::to_string(printed.size() - merged.merged) + " der " +
              std::to_string(printed.size()) + " gedruckten Teile.";
  // Every part printed without error to get here, so the gap has to turn the result into a
  // failure.
  if (!missing.empty()) {
    if (result == REPORT_OK) result = REPORT_OUTPUT_ERROR;
    errorText_ += (errorText_.empty() ? "" : "\n") + missing;
  }
  return result;
}

// Uses the same dialog as Print, whose text and range are replaced; Print hides it afterwards. A
// progress call with done at 0 sets the range to the number of files, and each later one moves a
// step.
TMergeResult ReportPrinter::MergePreviewFiles() {
  const Wait wait;
  wait.SetText(MergingText);
  return MergePrintFiles(*printFolder, [&](int done, int count) {
    if (done == 0)
      wait.SetRange(0, count, 1);
    else
      wait.StepIt();
  });
}
