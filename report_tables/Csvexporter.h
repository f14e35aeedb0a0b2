#pragma once
// The CSV text the guild receives for one month table: the title in place of
// "Month", month numbers in place of the month names, a line of column sums.
#include <string>

#include "Qvstring.h"

class AbstractReportTable;

class CSVExporter {
 public:
  // Windows-1252 bytes, stored as they are. Throws QVEConvertError for a
  // summed cell that holds no number or one beyond 32 bits; the table is only
  // read.
  std::string WriteCSV(const AbstractReportTable* table, const qvt::QVStringA& title) const;
};
