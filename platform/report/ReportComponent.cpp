/*
 * Takes one report from its project file to preview, printer or PDF. Print loads the project,
 * settles the target, lets CollectData pull the values out of the window's handlers, renders them
 * and hands the document to the output. The handlers write back through DefineVariable and
 * DefineField into variables_ and fields_, which CollectData copies into the data, once per record
 * for the fields.
 */
#include "ReportComponent.h"

#include "ReportPainter.h"
#include "VirtualTable.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

void TReportComponent::DbAddTable(const std::string& tableName, const std::string& displayName) {
  (void)displayName;  // the designer lists the tables by name
  if (std::find(tables_.begin(), tables_.end(), tableName) == tables_.end()) tables_.push_back(tableName);
}

void TReportComponent::DefineVariable(const std::string& name, const std::string& value) {
  variables_.Set(name, value);
}

void TReportComponent::DefineField(const std::string& name, const std::string& value) {
  fields_.Set(name, value);
}

void TReportComponent::DefineFieldFromField(const std::string& tableName, const TField& field) {
  DefineField(tableName + "." + field.FieldName(), field.AsString());
}

int TReportComponent::Fail(int code, std::string detail) {
  lastError_ = code;
  lastErrorText_ = std::move(detail);
  return code;
}

std::string TReportComponent::GetErrorText(int code) const {
  // The detail belongs to the last failure only; another code, or a failure recorded without
  // detail such as REPORT_NO_PRINTER, gets the general text.
  if (code == lastError_ && !lastErrorText_.empty()) return lastErrorText_;
  return ReportResultText(code);
}

int TReportComponent::CollectData(TReportData& data) {
  data = TReportData();
  variables_.Clear();
  fields_.Clear();
  int percentage = 0;
  bool last = false;
  if (OnDefineVariables) OnDefineVariables(*this, false, percentage, last);
  data.variables = variables_;
  if (!OnDefineFields) return REPORT_NO_DATA;
  // Both handlers share the flag, so a value left by the variables handler would otherwise end the
  // record loop before its first pass.
  last = false;
  OnDefineFields(*this, false, percentage, last);
  percentage_ = percentage;
  data.declaredFields = fields_;
  // With an empty first record and two data records, the declaration call takes the empty one and
  // the loop runs twice, the standard handler setting the flag in the second pass. fields_ is not
  // cleared between passes, so a field the handler skips is carried over.
  while (!last) {
    OnDefineFields(*this, false, percentage, last);
    percentage_ = percentage;
    data.records.push_back(fields_);
  }
  return data.records.empty() ? REPORT_NO_DATA : REPORT_OK;
}

int TReportComponent::Print(const std::string& projectFile, const TReportPrintOptions& options) {
  lastError_ = 0;
  lastErrorText_.clear();
  TReportProject project;
  try {
    project = LoadReportProject(projectFile);
  } catch (const EReportProjectError& e) {
    return Fail(REPORT_PROJECT_ERROR, e.Message());
  }

  TReportTarget target = options.target;
  std::string printerName;
  // Asked before CollectData, so a cancel leaves the dataset where it stood.
  if (options.showOptionsDialog && target != rtPdfFile) {
    TfrmReportPrintOptions dialog(options.title, target, options.parent);
    if (ExecModal(dialog) != mrOk) return REPORT_CANCELLED;
    target = dialog.Target();
    printerName = dialog.PrinterName();
  }
  if (target == rtPrinter && !ReportPrinterAvailable()) return Fail(REPORT_NO_PRINTER, {});

  // The assignment yields printing_ itself, so flag refers to the member and the destructor resets
  // it on every way out, including a handler's exception.
  struct TPrinting {
    bool& flag;
    ~TPrinting() { flag = false; }
  } printing{printing_ = true};

  TReportData data;
  if (const int rc = CollectData(data); rc != REPORT_OK) return rc;
  TReportDocument doc;
  try {
    doc = RenderReport(project, data);
  } catch (const EReportProjectError& e) {
    return Fail(REPORT_PROJECT_ERROR, e.Message());
  } catch (const EReportDataError& e) {
    return Fail(REPORT_DATA_ERROR, e.Message());
  }

  switch (target) {
    case rtPreview: {
      TfrmReportPreview preview(std::move(doc), options.title, options.parent,
                                ReportPdfFileName(projectFile, data.variables));
      // The preview takes over the handler, and this case returns before the call at the end,
      // since showing a report does not count as printing it.
      preview.OnPrinted = OnPrinted;
      ExecModal(preview);
      return REPORT_OK;
    }
    case rtPrinter: {
      QPrinter printer(QPrinter::HighResolution);
      printer.setPrinterName(QString::fromStdString(
          printerName.empty() ? QPrinterInfo::defaultPrinterName().toStdString() : printerName));
      printer.setDocName(QString::fromStdString(options.title));
      if (!PrintReportDocument(doc, printer)) return Fail(REPORT_PRINT_ERROR, {});
      break;
    }
    case rtPdfFile:
      if (options.pdfFile.empty() || !WriteReportPdf(doc, options.pdfFile, options.title))
        return Fail(REPORT_OUTPUT_ERROR,
                    "Die PDF-Datei \"" + options.pdfFile + "\" konnte nicht geschrieben werden.");
      break;
  }
  if (OnPrinted) OnPrinted();
  return REPORT_OK;
}

int TReportComponent::Design(const std::string& projectFile, const std::string& title, QWidget* parent) {
  variables_.Clear();
  fields_.Clear();
  int percentage = 0;
  bool last = false;
  if (OnDefineVariables) OnDefineVariables(*this, true, percentage, last);
  if (OnDefineFields) OnDefineFields(*this, true, percentage, last);
  TfrmReportDesigner designer(projectFile, title, variables_, fields_, parent);
  ExecModal(designer);
  return REPORT_OK;
}

void DefineFieldsFromRecord(TReportComponent& LL, TDataSet& dataSet, int& percentage, bool& isLastRecord) {
  for (int i = 0; i < dataSet.FieldCount(); ++i) LL.DefineFieldFromField(dataSet.Name(), *dataSet.Fields(i));
  // The fields must be defined before this step; Eof after it tells that the record just defined
  // was the last.
  dataSet.Next();
  if (dataSet.Eof()) isLastRecord = true;
  const int count = dataSet.RecordCount();
  // Next has already run, so RecNo is the new position. Adding 0.5 before the cast rounds to the
  // nearest whole: 2 of 3 gives 67.
  percentage = count == 0 ? 100 : static_cast<int>(dataSet.RecNo() * 100.0 / count + 0.5);
}
