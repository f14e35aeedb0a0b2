#pragma once
// The values a renderer places: fields of a record or variables, through
// maps, sums over a range of records, page numbers, conditions. A value that
// does not fit the project raises EReportDataError naming the project's file
// and the line of the element that read it.
#include "ReportExpression.h"
#include "ReportProject.h"
#include "ReportRenderer.h"

#include <map>
#include <string>
#include <vector>

class TReportValueContext {
 public:
  // ${Pages} until the page count is known.
  static constexpr const char* kPagesMark = "\xEE\x80\x82";  // U+E002

  // The record whose fields are read, and the records ${sum:…} adds up
  // (last < first: none); ${running:…} adds up to the record.
  struct TScope {
    int record = -1;
    int first = 0, last = -1;
  };

  TReportValueContext(const TReportProject& project, const TReportData& data) : p_(project), d_(data) {}

  void SetPage(int page) { page_ = page; }

  // The field of the record, else the variable, else "".
  std::string Lookup(const std::string& name, int record) const;
  std::string Expand(const std::string& text, const TScope& scope, int line) const;
  bool Holds(const TReportCondition& condition, const TScope& scope, int line) const;
  // A cell's text: the field of the dataset (or the text), through the map.
  std::string CellValue(const std::string& dataset, const std::string& field, const std::string& text,
                        const std::string& map, const TScope& scope, int line) const;

  // Raises e as a fault of the project's line.
  [[noreturn]] void Fault(int line, const EReportDataError& e) const;

 private:
  std::string Value(const TReportPlaceholder& p, const TScope& scope) const;
  std::string ExpandUnlocated(const std::string& text, const TScope& scope) const;
  std::string Mapped(const std::string& value, const std::string& map) const;
  long long Sum(const std::string& name, int first, int last) const;

  const TReportProject& p_;
  const TReportData& d_;
  int page_ = 1;
  // Per summed name: the sums of the first n records.
  mutable std::map<std::string, std::vector<long long>> prefix_;
};
