#pragma once
// The report component of a window (its member LL): prints one report from
// one memory dataset and the window's variables.
//
// A window registers its dataset (DbAddTable), sets OnDefineVariables and
// OnDefineFields, moves the dataset to its first record and calls Print. The
// component asks for the variables once, then calls OnDefineFields once to
// learn the fields and once per record until the handler sets the last-
// record flag; the handler defines the fields (DefineFieldsFromRecord does
// it the standard way) and advances the dataset. So the declaration uses up
// the builders' empty first record and every data record after it prints.
// The field handler must set the flag at the end; the component keeps asking
// until it does.
#include "ReportForms.h"
#include "ReportRenderer.h"
#include "ReportResult.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;
class TDataSet;
class TField;

struct TReportPrintOptions {
  TReportTarget target = rtPreview;
  // The print-options dialog (preview or printer) comes first; its Cancel
  // ends the print with REPORT_CANCELLED. A PDF file target asks nothing.
  bool showOptionsDialog = true;
  std::string title;    // window titles, PDF title
  std::string pdfFile;  // rtPdfFile: where the PDF goes
  QWidget* parent = nullptr;
};

class TReportComponent {
 public:
  // sender, design mode, percentage (0..100) and last-record flag.
  using TDefineEvent =
      std::function<void(TReportComponent& sender, bool designMode, int& percentage, bool& isLastRecord)>;

  TDefineEvent OnDefineVariables;
  TDefineEvent OnDefineFields;
  // The report went to a printer or into a PDF file (the print stamp).
  std::function<void()> OnPrinted;

  // The dataset the report reads; its fields arrive as "<tableName>.<field>".
  // Kept for the designer; the project binds its table by that name.
  void DbAddTable(const std::string& tableName, const std::string& displayName);
  const std::vector<std::string>& Tables() const { return tables_; }

  void DefineVariable(const std::string& name, const std::string& value);
  void DefineField(const std::string& name, const std::string& value);
  // The field's text in the current record as "<tableName>.<FieldName>".
  void DefineFieldFromField(const std::string& tableName, const TField& field);

  // Runs the callbacks into data: REPORT_OK, or REPORT_NO_DATA when no
  // record follows the declaration. Exceptions of the handlers pass.
  int CollectData(TReportData& data);

  // Prints projectFile (a full path). 0, REPORT_CANCELLED, REPORT_NO_PRINTER
  // (only for the printer), REPORT_NO_DATA or another code of ReportResult.h.
  int Print(const std::string& projectFile, const TReportPrintOptions& options);

  // The designer window on projectFile with what the handlers define; 0.
  int Design(const std::string& projectFile, const std::string& title, QWidget* parent = nullptr);

  // The text of a code; for the last error, its detail (which file, which line).
  std::string GetErrorText(int code) const;

  // Between the start and the end of a Print.
  bool Printing() const { return printing_; }
  // The percentage the field handler reported last.
  int Percentage() const { return percentage_; }

 private:
  int Fail(int code, std::string detail);

  std::vector<std::string> tables_;
  TReportValues variables_, fields_;
  bool printing_ = false;
  int percentage_ = 0;
  int lastError_ = 0;
  std::string lastErrorText_;
};

// The standard field handler: defines every field of dataSet, in field
// order, under its component name; moves to the next record; sets the
// last-record flag at the end and the percentage to RecNo / RecordCount.
void DefineFieldsFromRecord(TReportComponent& LL, TDataSet& dataSet, int& percentage, bool& isLastRecord);
