#pragma once
// Report projects: our own XML files (Reports/*.lst) that lay out a report's
// pages. resources/Reports/FORMAT.md describes every element and attribute
// with an example; in short: texts place values with ${Name} (a variable
// such as "Globals.Jahr" or a field of the current record such as
// "VTAUDaten.Ergebnis"), ${Name|Map} through a <Map>, ${sum:Name} and
// ${running:Name}; ${Page}/${Pages} count the part, ${JobPage}/${JobPages}
// the whole printed document; if="…" shows an element only when its
// condition holds. Nothing in a project runs code.
#include "Exceptions.h"
#include "ReportExpression.h"
#include "ReportPage.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// A project file that cannot be read or does not follow the format.
class EReportProjectError : public Exception {
 public:
  using Exception::Exception;
};

enum TReportVAlign { rvTop, rvCenter, rvBottom };

// The least size of any printed text, a heading shrunk to fit included:
// below it a printed record is no longer read safely.
inline constexpr double kReportMinSize = 7;
// In a condition, the number of the page (if="Page > 1": on the pages that
// continue the report).
inline constexpr const char* kReportPageName = "Page";

// How a one-line text that is too wide fits: it ends with "…", or its font
// shrinks down to minSize first. A number is never cut: it shrinks, in a
// table cell then takes most of the cell's padding, and where even that is
// too narrow the print stops with a fault of the project.
struct TReportFit {
  bool shrink = false;
  double minSize = kReportMinSize;
  bool number = false;
};

// A box of a band: a text, a tick box or a picture.
struct TReportItem {
  enum TKind { ikText, ikTick, ikImage };
  TKind kind = ikText;
  double x = 0, y = 0, width = 0, height = 0;  // text height 0: its lines
  std::optional<double> baseline;              // instead of y: where the first line stands
  std::string text;                            // a tick's mark
  TReportFont font;
  TReportAlign align = raLeft;
  TReportVAlign valign = rvTop;
  bool wrap = false;  // break into lines at the width, growing downwards
  int maxLines = 0;   // with wrap: at most this many lines (0: any), fitted as fit says
  bool frame = false;
  TReportFit fit;
  TReportCondition visible;
  TReportCondition checked;  // a tick shows its mark when this holds
  std::string file;          // a picture, below the program folder
  int line = 0;
};

// Header and footer (on every page) and free bands of the body.
// A band taller than a page body continues over the next pages, split
// between its text lines; keepWithPrevious keeps its start on the page of
// the end of the band shown before it.
struct TReportBand {
  double height = 0;
  std::vector<TReportItem> items;
  TReportCondition visible;
  bool keepWithPrevious = false;
  int line = 0;
};

struct TReportColumn {
  std::string field;  // field name within the table's dataset, or
  std::string text;   // a text with placeholders
  std::string map;
  std::string heading;
  double width = 20;
  TReportAlign align = raLeft;
  std::optional<TReportAlign> headingAlign;
  std::optional<TReportVAlign> valign;
  TReportFont font;
  bool wrap = false;
  bool dateFormat = false;  // format="date": a stored date as dd.mm.yyyy
  bool rotate = false;      // the heading reads upwards
  TReportFit fit;
  TReportCondition visible;
  std::vector<int> groups;  // the heading groups around it, outermost first
  int line = 0;
};

// <Columns heading=…>: a heading over the columns it holds.
struct TReportHeadingGroup {
  std::string heading;
  TReportAlign align = raCenter;
  TReportCondition visible;
  int level = 0;  // 0 the outermost
  int line = 0;
};

// A cell of a row template, a group header or footer or the total row; it
// spans columns of the table (counted among the columns shown).
struct TReportCell {
  int span = 1;
  std::string field, text, map;
  TReportFont font;
  TReportAlign align = raLeft;
  std::optional<TReportVAlign> valign;
  bool wrap = false;
  bool dateFormat = false;  // format="date": a stored date as dd.mm.yyyy
  TReportFit fit;
  int line = 0;
};

struct TReportRow {
  TReportCondition when;  // a row template: the first whose condition holds
  std::vector<TReportCell> cells;
  double height = 0;
  double shade = 0;
  std::optional<bool> frame;
  std::optional<TReportVAlign> valign;
  int line = 0;
};

// A group of consecutive records with the same value of field.
struct TReportGroup {
  std::string field;
  std::optional<TReportRow> header, footer;
  int line = 0;
};

// One line per record, the columns bound to fields.
struct TReportTable {
  std::string dataset;
  std::vector<TReportColumn> columns;
  std::vector<TReportHeadingGroup> headingGroups;
  std::vector<TReportRow> rows;      // templates; none: the columns' row
  std::vector<TReportGroup> groups;  // outermost first
  std::optional<TReportRow> total;
  TReportFont font, headingFont;
  double rowHeight = 0;      // 0: one line of the font
  double headingHeight = 0;  // 0: what the headings need
  TReportVAlign valign = rvTop, headingValign = rvTop;
  bool repeatHeading = true;
  bool frame = true;
  double headingShade = 0;
  bool headingRule = false, rowRule = false;
  TReportFit headingFit{true, kReportMinSize};
  TReportCondition visible;
  int line = 0;
};

struct TReportTransposedLine {
  std::string field;
  std::string label;
  std::string map;
  TReportCondition visible;
};

// Fields as lines and records as columns (the month and year statistics);
// columns that do not fit the width continue in a block below.
struct TReportTransposed {
  std::string dataset;
  std::vector<TReportTransposedLine> lines;
  std::string labelHeading;           // above the labels
  std::string headingField;           // a record's column heading, or
  std::vector<std::string> headings;  // fixed headings, one per record
  double labelWidth = 50, columnWidth = 15;
  double rowHeight = 0;
  TReportFont font, headingFont;
  TReportAlign align = raRight;
  bool repeatHeading = true;
  bool frame = true;
  TReportCondition visible;
  int line = 0;
};

using TReportBodyElement = std::variant<TReportBand, TReportTable, TReportTransposed>;

struct TReportProject {
  std::string fileName;
  double pageWidth = 210, pageHeight = 297;  // after orientation
  double marginLeft = 15, marginTop = 15, marginRight = 15, marginBottom = 15;
  TReportFont font;
  std::vector<TReportMap> maps;
  TReportBand header, footer;
  std::vector<TReportBodyElement> body;

  const TReportMap* FindMap(const std::string& name) const;

  // Every value name the project reads, each once, in order of appearance:
  // the names of placeholders (not the engine's Page, Pages, JobPage,
  // JobPages), conditions, groups and sums, and "<dataset>.<field>" of the
  // bound fields.
  std::vector<std::string> ReferencedNames() const;
  // Those that must be fields of the records: what columns, cells, lines,
  // groups and sums bind.
  std::vector<std::string> BoundFieldNames() const;
  // Those that conditions compare (not the engine's Page).
  std::vector<std::string> ConditionNames() const;
};

// Throws EReportProjectError with the file name, the line and the fault.
TReportProject LoadReportProject(const std::string& path);

// The value names of the placeholders in text, in order (the engine's own
// page numbers left out).
std::vector<std::string> PlaceholderNames(const std::string& text);
