#pragma once
// Report projects: our own XML files (Reports/*.lst) that lay out a report's
// pages. Texts place values with ${Name}: a variable ("Globals.Jahr") or a
// field of the current record ("VTPruefuebersicht.VIN", "DataBlock0.Col");
// ${Page} and ${Pages} are the page number and the page count.
#include "Exceptions.h"
#include "ReportPage.h"

#include <string>
#include <variant>
#include <vector>

// A project file that cannot be read or does not follow the format.
class EReportProjectError : public Exception {
 public:
  using Exception::Exception;
};

struct TReportTextItem {
  double x = 0, y = 0, width = 0, height = 0;  // height 0: one line
  std::string text;
  TReportFont font;
  TReportAlign align = raLeft;
  bool wrap = false;  // break into lines at the width, growing downwards
  bool frame = false;
};

// Header and footer (on every page) and free bands of the body.
struct TReportBand {
  double height = 0;
  std::vector<TReportTextItem> items;
};

struct TReportColumn {
  std::string field;  // field name within the table's dataset
  std::string heading;
  double width = 20;
  TReportAlign align = raLeft;
  bool wrap = false;
};

// One line per record, the columns bound to fields.
struct TReportTable {
  std::string dataset;
  std::vector<TReportColumn> columns;
  TReportFont font, headingFont;
  double rowHeight = 0;  // 0: one line of the font
  bool repeatHeading = true;
  bool frame = true;
};

struct TReportTransposedLine {
  std::string field;
  std::string label;
};

// Fields as lines and records as columns (the month and year statistics);
// columns that do not fit the width continue in a block below.
struct TReportTransposed {
  std::string dataset;
  std::vector<TReportTransposedLine> lines;
  std::string labelHeading;             // above the labels
  std::string headingField;             // a record's column heading, or
  std::vector<std::string> headings;    // fixed headings, one per record
  double labelWidth = 50, columnWidth = 15;
  double rowHeight = 0;
  TReportFont font, headingFont;
  TReportAlign align = raRight;
  bool repeatHeading = true;
  bool frame = true;
};

using TReportBodyElement = std::variant<TReportBand, TReportTable, TReportTransposed>;

struct TReportProject {
  std::string fileName;
  double pageWidth = 210, pageHeight = 297;  // after orientation
  double marginLeft = 15, marginTop = 15, marginRight = 15, marginBottom = 15;
  TReportFont font;
  TReportBand header, footer;
  std::vector<TReportBodyElement> body;

  // Every value name the project places, each once, in order of appearance:
  // the ${…} names (without Page and Pages) and "<dataset>.<field>" of the
  // table columns and transposed lines.
  std::vector<std::string> ReferencedNames() const;
};

// Throws EReportProjectError with the file name and the fault.
TReportProject LoadReportProject(const std::string& path);

// The names between "${" and "}" in text, in order.
std::vector<std::string> PlaceholderNames(const std::string& text);

// text with every ${Name} replaced by lookup(Name); an unclosed "${" stays.
template <class Lookup>
std::string ExpandPlaceholders(const std::string& text, Lookup&& lookup) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find("${", pos);
    const size_t close = open == std::string::npos ? open : text.find('}', open + 2);
    if (close == std::string::npos) {
      out.append(text, pos, std::string::npos);
      break;
    }
    out.append(text, pos, open - pos);
    out += lookup(text.substr(open + 2, close - open - 2));
    pos = close + 1;
  }
  return out;
}
