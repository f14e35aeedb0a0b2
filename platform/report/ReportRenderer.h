#pragma once
// Lays a report out on pages: a project plus the values a print run
// gathered (variables, and one set of field values per record).
#include "ReportExpression.h"
#include "ReportPage.h"
#include "ReportProject.h"
#include "ReportText.h"

#include <map>
#include <string>
#include <vector>

// Named text values in the order of their first definition; a second
// definition replaces the value in place.
class TReportValues {
 public:
  void Set(const std::string& name, const std::string& value);
  // nullptr for a name never defined.
  const std::string* Find(const std::string& name) const;
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }
  bool Empty() const { return items_.empty(); }
  void Clear();

 private:
  std::vector<std::pair<std::string, std::string>> items_;
  std::map<std::string, size_t> index_;
};

struct TReportData {
  TReportValues variables;
  TReportValues declaredFields;  // the fields as declared before the records
  std::vector<TReportValues> records;
};

// A name neither a field of the record nor a variable places "". With
// partOfJob the whole document's page numbers (${JobPage}, ${JobPages}) stay
// marks for NumberJobPages after the merge; otherwise they count this
// document. Throws EReportProjectError when the layout leaves no room, and
// EReportDataError (naming the project's file and line) for a value that
// does not fit the project.
TReportDocument RenderReport(const TReportProject& project, const TReportData& data, bool partOfJob = false);
