#pragma once
// A statistic of several parts printed as one document: each part is a report
// project fed from one report table and its own variables, all parts share
// the globals. Print runs every part into a print file of the printer's own
// folder, merges the files in name order, shows the result and deletes it;
// Design opens the designer on each part in turn.
//
// The report sees the names "Globals.<name>", "Variables.<name>" and
// "DataBlock0.<column>"; nothing is cleared between parts, so a later part
// also sees what an earlier one defined and it does not define again.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Qvptr.h"
#include "Qvstring.h"
#include "Reporttable.h"

class QWidget;
class TPrintFolder;
class TReportJob;
struct TMergeResult;

// The program's wait dialog as the printer drives it; the program entry
// installs it, and without it nothing is shown.
struct TReportPrinterWait {
  std::function<void(const std::string& text)> SetText;
  std::function<void(int minimum, int maximum, int step)> SetRange;
  std::function<void()> StepIt;
  std::function<void()> Hide;
  std::function<void()> Show;  // modeless
};
TReportPrinterWait& ReportPrinterWait();

// Calls the installed wait dialog; each call does nothing where none is.
struct TReportWait {
  TReportPrinterWait& hook = ReportPrinterWait();
  void SetText(const std::string& text) const {
    if (hook.SetText) hook.SetText(text);
  }
  void SetRange(int minimum, int maximum, int step) const {
    if (hook.SetRange) hook.SetRange(minimum, maximum, step);
  }
  void StepIt() const {
    if (hook.StepIt) hook.StepIt();
  }
  void Hide() const {
    if (hook.Hide) hook.Hide();
  }
  void Show() const {
    if (hook.Show) hook.Show();
  }
};

class ReportPrinter {
 public:
  using VariableMap = std::map<QVStringA, QVStringA>;

  // The message of a print result other than 0 and -99; engineText is the
  // engine's own text for the code (the report component's or the
  // printer's).
  static std::string ResultText(int code, const std::string& engineText);

  struct ReportData {
    std::string projectFile;     // full path
    std::string exportFileName;  // the part's print file, without ".LL"
    QVSharedPtr<AbstractReportTable> table;
    VariableMap variables;  // as they stood when the part was added
  };
  using A_Vector = std::vector<ReportData>;

  // Shows the merged document until the user closes it; false when it
  // could not be shown.
  using ShowStep =
      std::function<bool(const std::string& mergedFile, const std::string& title, QWidget* parent)>;

  // The print folder is always a private one of this printer, made here and
  // removed with it; the argument is kept for the callers and not used.
  explicit ReportPrinter(const QVStringA& printFolder = QVStringA::Empty());
  ~ReportPrinter();
  ReportPrinter(const ReportPrinter&) = delete;
  ReportPrinter& operator=(const ReportPrinter&) = delete;

  void SetGlobal(const QVStringA& name, const QVStringA& value);
  // False, adding nothing, for an empty project file, for an export name
  // that is no plain file name, that an earlier part has or that the merged
  // file has, and for a table without rows when skipIfEmpty is set.
  bool AddReport(const std::string& projectFile, const std::string& exportFileName,
                 QVSharedPtr<AbstractReportTable> table, const VariableMap& variables, bool skipIfEmpty);
  bool HasData() const;
  // What the preview proposes for a PDF of the whole job: what the job holds
  // (SetPdfName, else the first part's project name) with the year of
  // Globals.Jahr (or today's date).
  std::string PdfFileName() const;
  void SetPdfName(const std::string& name) { pdfName_ = name; }
  const A_Vector& Parts() const { return parts; }
  const VariableMap& Globals() const { return globals; }

  // One designer per part, in part order; always 0.
  int Design(QWidget* parent);
  // Prints every part, merges, shows and deletes the result. 0 when every
  // part printed and was shown; the code of the first part that failed (a
  // figure that cannot be laid out whole, a project that cannot be read):
  // the job then stops there and nothing is shown; REPORT_OUTPUT_ERROR when
  // a printed part is missing from what was shown or nothing could be
  // shown, or -1 when there is no print folder. ErrorText tells why.
  int Print(QWidget* parent);
  const std::string& ErrorText() const { return errorText_; }

  // For tests: what Print does with the merged file instead of the preview.
  void SetShowStep(ShowStep show) { show_ = std::move(show); }

 private:
  void DefineVariables(TReportJob& job, const char* prefix, const VariableMap& map) const;
  void DeclareFields(TReportJob& job, const AbstractReportTable& table) const;
  void DefineRowFields(TReportJob& job, std::uint32_t row, const AbstractReportTable& table) const;
  int PrintTable(TReportJob& job, const AbstractReportTable& table) const;
  TMergeResult MergePreviewFiles();

  std::unique_ptr<TPrintFolder> printFolder;
  std::string folderError_;  // why there is no print folder
  VariableMap globals;
  A_Vector parts;
  ShowStep show_;
  std::string errorText_;
  std::string pdfName_;
};
