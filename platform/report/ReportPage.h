#pragma once
// The page model every report is rendered into: pages of positioned single-
// line text boxes, frames, rules, shaded areas and pictures, in millimetres
// from the page's top left.
// Painting turns it into PDF, preview or printer output; a print file is
// this model written out, so appending one print file to another appends
// its pages.
#include <string>
#include <vector>

enum TReportAlign { raLeft, raCenter, raRight };

struct TReportFont {
  std::string family = "Liberation Sans";
  double size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool operator==(const TReportFont&) const = default;
};

// One line of text in its box (clipped to it), or with an empty text just a
// frame; frame draws the box's outline (a box without height or width: a
// rule). shade fills the box grey first (0 none, 1 black). rotation 90 turns
// the text to read upwards, its line starting at the box's bottom. image is
// the full path of a picture drawn into the box (nothing when it is gone).
struct TReportBox {
  double x = 0, y = 0, width = 0, height = 0;
  std::string text{};
  TReportFont font{};
  TReportAlign align = raLeft;
  bool frame = false;
  double shade = 0;
  int rotation = 0;
  std::string image{};
  bool operator==(const TReportBox&) const = default;
};

struct TReportPage {
  double width = 210, height = 297;  // millimetres
  std::vector<TReportBox> boxes;
  bool operator==(const TReportPage&) const = default;
};

struct TReportDocument {
  std::vector<TReportPage> pages;
};

// Print files. Save writes to a temporary name beside path and renames it
// into place; all return false on failure and throw nothing.
bool SavePrintFile(const TReportDocument& doc, const std::string& path);
bool LoadPrintFile(const std::string& path, TReportDocument& doc);
// Appends the pages of source to those of target (the merge of print files).
bool AppendPrintFile(const std::string& target, const std::string& source);

// The page numbers of the whole printed document (${JobPage}, ${JobPages})
// stand as these marks in a part's print file until the parts are merged.
inline constexpr const char* kJobPageMark = "\xEE\x80\x80";   // U+E000
inline constexpr const char* kJobPagesMark = "\xEE\x80\x81";  // U+E001
// Replaces the marks by the numbers of doc's pages.
void NumberJobPages(TReportDocument& doc);

// Numbers in files: '.' as decimal point whatever the process locale;
// FormatMm writes the shortest text that ParseMm reads back exactly.
std::string FormatMm(double value);
bool ParseMm(const char* text, double& value);
