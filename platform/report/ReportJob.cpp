/*
 * Runs a print job in parts: DefineField fills one standing set of fields, PrintStart loads the
 * layout, PrintFields copies that set into a record, and PrintEnd renders the records and writes
 * one print file. The project held between PrintStart and PrintEnd marks a part as running, so
 * PrintFields and PrintEnd outside that span return REPORT_NOT_STARTED. MergePrintFiles then joins
 * the files of a TPrintFolder into one document and ShowPrintFile opens it. The folder object must
 * outlive both steps, because its destructor deletes the files.
 */
#include "ReportJob.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "ReportForms.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

int TReportJob::Fail(int code, std::string detail) {
  lastError_ = code;
  lastErrorText_ = std::move(detail);
  return code;
}

// The stored detail belongs to the latest failure alone; a different code, or a failure without
// detail, gets the general text.
std::string TReportJob::GetErrorText(int code) const {
  if (code == lastError_ && !lastErrorText_.empty()) return lastErrorText_;
  return ReportResultText(code);
}

int TReportJob::PrintStart(const std::string& projectFile, const std::string& printFile) {
  // The old project goes first, so a failed load leaves no part running and PrintFields and
  // PrintEnd refuse.
  project_.reset();
  data_.records.clear();
  try {
    project_ = LoadReportProject(projectFile);
  } catch (const EReportProjectError& e) {
    return Fail(REPORT_PROJECT_ERROR, e.Message());
  }
  // A copy, so DefineField calls for the rows no longer change what was declared.
  data_.declaredFields = fields_;
  printFile_ = printFile;
  return REPORT_OK;
}

int TReportJob::PrintFields() {
  if (!project_) return Fail(REPORT_NOT_STARTED, {});
  data_.records.push_back(fields_);
  return REPORT_OK;
}

int TReportJob::PrintEnd() {
  if (!project_) return Fail(REPORT_NOT_STARTED, {});
  // Moving out of an optional leaves it engaged, so the reset is what ends the part, on the
  // failing paths too.
  const TReportProject project = std::move(*project_);
  project_.reset();
  TReportDocument doc;
  try {
    doc = RenderReport(project, data_, true);
  } catch (const EReportProjectError& e) {
    data_.records.clear();
    return Fail(REPORT_PROJECT_ERROR, e.Message());
  } catch (const EReportDataError& e) {
    data_.records.clear();
    return Fail(REPORT_DATA_ERROR, e.Message());
  }
  data_.records.clear();
  if (!SavePrintFile(doc, printFile_))
    return Fail(REPORT_OUTPUT_ERROR,
                "Die Druckdatei \"" + printFile_ + "\" konnte nicht geschrieben werden.");
  return REPORT_OK;
}

int TReportJob::Design(const std::string& projectFile, const std::string& title, QWidget* parent) {
  TfrmReportDesigner designer(projectFile, title, data_.variables, fields_, parent);
  ExecModal(designer);
  return REPORT_OK;
}

TPrintFolder::TPrintFolder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "vumo-print-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw Exception("Der Druckordner konnte nicht angelegt werden: " + pattern);
  path_ = pattern;
}

TPrintFolder::~TPrintFolder() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing from the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TPrintFolder::FileFor(const std::string& exportName) const {
  return JoinPath(path_, exportName + ".LL");
}

TMergeResult MergePrintFiles(const TPrintFolder& folder,
                             const std::function<void(int done, int count)>& progress) {
  const std::string final = JoinPath(folder.Path(), kFinalPrintFile);
  TMergeResult result;
  // Every part is read once and the merged file written once, so a long
  // job does not copy its growing file again for each part.
  TReportDocument merged;
  std::vector<std::string> parts;
  if (FileExists(final)) {
    // Merging goes no further here, since the save below would replace the unreadable file and
    // lose its pages.
    if (!LoadPrintFile(final, merged)) {
      result.unread.push_back(final);
      return result;
    }
    parts.push_back(final);
  }
  std::vector<std::string> files;
  for (const TFindEntry& entry : FindFiles(folder.Path(), "*.LL"))
    if (!entry.IsDirectory && entry.Name != kFinalPrintFile)
      files.push_back(JoinPath(folder.Path(), entry.Name));
  const int count = static_cast<int>(files.size());
  if (progress) progress(0, count);
  for (int done = 0; done < count; ++done) {
    TReportDocument doc;
    if (LoadPrintFile(files[done], doc)) {
      merged.pages.insert(merged.pages.end(), std::make_move_iterator(doc.pages.begin()),
                          std::make_move_iterator(doc.pages.end()));
      parts.push_back(files[done]);
    } else {
      result.unread.push_back(files[done]);
    }
    if (progress) progress(done + 1, count);
  }
  if (parts.empty()) return result;
  NumberJobPages(merged);
  if (!SavePrintFile(merged, final)) return result;  // the parts stay for another try
  // Final.LL is among the parts when it was merged, and it now holds the result, so it must not be
  // deleted.
  for (const std::string& part : parts)
    if (part != final) DeleteFile(part);
  result.file = final;
  result.merged = static_cast<int>(parts.size());
  return result;
}

bool ShowPrintFile(const std::string& path, const std::string& title, QWidget* parent,
                   std::function<void()> onPrinted, const std::string& fileName) {
  TReportDocument doc;
  if (path.empty() || !LoadPrintFile(path, doc)) return false;
  NumberJobPages(doc);  // a part shown on its own is the whole document
  TfrmReportPreview preview(std::move(doc), title, parent, fileName);
  preview.OnPrinted = std::move(onPrinted);
  // Blocks the whole program also when no window is its parent.
  preview.setWindowModality(Qt::ApplicationModal);
  ExecModal(preview);
  return true;
}
