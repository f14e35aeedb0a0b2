#pragma once
// The multi-part print job: several report parts printed quietly, one print
// file each, into a private print folder, then merged and shown once.
//
//   TPrintFolder folder;                        // private, removed afterwards
//   TReportJob job;
//   job.DefineVariable("Globals.Jahr", "2024");
//   for each part:
//     job.DefineVariable("Variables.StatisticsName", …);
//     job.DefineField("DataBlock0.<column>", "data");        // declaration
//     if (job.PrintStart(project, folder.FileFor(exportName)) == REPORT_OK) {
//       for each row: job.DefineField(…cell…) per column; job.PrintFields();
//       result = job.PrintEnd();
//     }
//   std::string final = MergePrintFiles(folder).file;   // "Final.LL", name order
//   ShowPrintFile(final, title, parent);  DeleteFile(final);
//
// Variables and fields are never cleared between parts: a later part also
// sees what an earlier one defined and it does not define again.
#include "ReportProject.h"
#include "ReportRenderer.h"
#include "ReportResult.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

class TReportJob {
 public:
  void DefineVariable(const std::string& name, const std::string& value) { data_.variables.Set(name, value); }
  void DefineField(const std::string& name, const std::string& value) { fields_.Set(name, value); }
  const TReportValues& Variables() const { return data_.variables; }
  const TReportValues& Fields() const { return fields_; }

  // Starts a part on projectFile that goes into printFile; REPORT_OK or
  // REPORT_PROJECT_ERROR (the part is then not printed, no file is written).
  int PrintStart(const std::string& projectFile, const std::string& printFile);
  // The fields as they stand become one record of the part.
  int PrintFields();
  // Lays the part out and writes its print file.
  int PrintEnd();

  // The designer window on projectFile with the definitions so far; 0.
  int Design(const std::string& projectFile, const std::string& title, QWidget* parent = nullptr);

  std::string GetErrorText(int code) const;

 private:
  int Fail(int code, std::string detail);

  TReportData data_;  // variables live here; records only while a part runs
  TReportValues fields_;
  std::optional<TReportProject> project_;
  std::string printFile_;
  int lastError_ = 0;
  std::string lastErrorText_;
};

// A private folder of the process for print files (mkdtemp under the
// system's temporary folder), removed with everything in it when the object
// goes. Only this process writes there, so every print file in it is ours.
class TPrintFolder {
 public:
  TPrintFolder();  // throws Exception when no folder can be made
  ~TPrintFolder();
  TPrintFolder(const TPrintFolder&) = delete;
  TPrintFolder& operator=(const TPrintFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The print file of a part: <folder>/<exportName>.LL
  std::string FileFor(const std::string& exportName) const;

 private:
  std::string path_;
};

// Name of the merged print file in the print folder.
inline constexpr const char* kFinalPrintFile = "Final.LL";

// What a merge did: the merged file ("" when none was written), how many
// print files it holds and the paths of those that could not be read.
struct TMergeResult {
  std::string file;
  int merged = 0;
  std::vector<std::string> unread;
};

// Merges the folder's print files in name order into "Final.LL" there (each
// merged part is deleted once that file is written), numbers the pages of the
// whole document (${JobPage} of ${JobPages}). A file that cannot be read
// stays unmerged and is named in the result. progress hears (0, count) once
// the files are listed, then (n, count) after each of them.
TMergeResult MergePrintFiles(const TPrintFolder& folder,
                             const std::function<void(int done, int count)>& progress = {});

// Shows a print file in the preview until the user closes it; false when it
// cannot be read (nothing is shown then).
// fileName: the name "Als PDF speichern" proposes.
bool ShowPrintFile(const std::string& path, const std::string& title, QWidget* parent = nullptr,
                   std::function<void()> onPrinted = {}, const std::string& fileName = {});
