#include "Csvexporter.h"

#include <string>
#include <utility>

#include "Encoding.h"
#include "MonthNames.h"
#include "Qvexception.h"
#include "Qvformat.h"
#include "Reporttable.h"

using qvt::QVStringA;

namespace {

const char* const Separator = ";";
const char* const LineEnd = "\r\n";

// Every occurrence from the left, none overlapping, as QVStringA::Replace
// would; the library's search is quicker on a table's text.
void ReplaceAll(QVStringA& text, const QVStringA& what, const QVStringA& by) {
  const std::string& in = text.StdStr();
  std::size_t found = in.find(what.StdStr());
  if (what.IsEmpty() || found == std::string::npos) return;
  std::string out;
  out.reserve(in.size());
  std::size_t from = 0;
  for (; found != std::string::npos; found = in.find(what.StdStr(), from)) {
    out.append(in, from, found - from).append(by.StdStr());
    from = found + what.Length();
  }
  out.append(in, from);
  text = QVStringA(std::move(out));
}

// Leading blanks, a sign and digits; what follows the digits is ignored.
std::uint32_t CellValue(const QVStringA& cell) {
  const char* end = nullptr;
  int error = 0;
  const std::uint32_t value = qvt::StrToUL(cell.CStr(), &end, 10, 0, &error);
  if (end == cell.CStr() || error != 0) throw qvt::QVEConvertError("invalid argument in string");
  return value;
}

}  // namespace

std::string CSVExporter::WriteCSV(const AbstractReportTable* table, const QVStringA& title) const {
  QVStringA text = table->ToCSV(Separator, LineEnd);
  ReplaceAll(text, "Month", title);
  for (int month = 0; month < 12; ++month)
    ReplaceAll(text, kMonthNames[month].full, qvt::Int64ToString(month + 1));

  const TableContents& contents = table->GetContents();
  for (std::uint32_t column = 0; column < contents.columns.size(); ++column) {
    if (column == 0) {
      text.Append("Summe");
    } else {
      std::uint32_t sum = 0;  // wraps as the guild's files always did
      for (std::uint32_t row = 0; row < table->RowCount(); ++row)
        sum += CellValue(table->CellText(row, column));
      text.Append(qvt::Int64ToString(sum));
    }
    text.Append(Separator);
  }
  text.TrimRight(Separator, 1);
  text.Append("\n");
  return Utf8ToCp1252(text.StdStr());
}
