#pragma once
// Lays a report out on pages: a project plus the values a print run
// gathered (variables, and one set of field values per record).
#include "ReportPage.h"
#include "ReportProject.h"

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

// A name neither a field of the record nor a variable places "".
TReportDocument RenderReport(const TReportProject& project, const TReportData& data);

// Text measure of the renderer (needs a Qt application): width of text and
// height of one line, in millimetres.
double ReportTextWidth(const std::string& text, const TReportFont& font);
double ReportLineHeight(const TReportFont& font);
// Breaks text at blanks (and inside words longer than width) and at '\n'.
std::vector<std::string> WrapReportText(const std::string& text, const TReportFont& font, double width);
