#pragma once
// Fills the memory dataset of a single report: one builder per report kind
// ("Fill" and the kind), each appending records to DataSet and never
// clearing, sorting or positioning it. A manager lives for one builder call;
// the dataset belongs to the calling window.
//
// Records are written Append, fields by name (FieldByName: a field the
// dataset lacks raises EDatabaseError), Post. Every builder but
// FillErgebnisstatistikAU starts its data with one record without any field
// set, which the report's field declaration uses up.
#include <cstdint>
#include <map>
#include <string>

class TDataSet;

// Report variables of a window: name -> text, in name order. Builders that
// hand variables back insert or overwrite their own entries.
using TReportVariables = std::map<std::string, std::string>;

class TReportManager {
 public:
  TReportManager() = default;
  explicit TReportManager(TDataSet* dataSet) : DataSet(dataSet) {}

  TDataSet* DataSet = nullptr;  // not owned

  // "Prüfmittelliste" into VTPruefmittelliste: every device by maker and
  // name, the dates as stored, the deadlines repeating the next dates. The
  // year is not used. False, nothing appended, when there is no device or
  // the query fails.
  bool FillPruefmittelliste(int year);

 private:
  // Append and Post with no field set.
  void AppendEmptyRecord();
};
