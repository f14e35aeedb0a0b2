#pragma once
// Text measure of the report renderer (needs a Qt application): widths and
// line heights in millimetres, line breaking and fitting a text to its box.
// Page-number marks (private-use characters U+E000…U+E0FF) measure as four
// digits, so the number that replaces one later still fits.
#include "ReportPage.h"
#include "ReportProject.h"

#include <string>
#include <vector>

double ReportTextWidth(const std::string& text, const TReportFont& font);
double ReportLineHeight(const TReportFont& font);
// From the top of a line to its baseline.
double ReportAscent(const TReportFont& font);

// Breaks text at blanks, a compound after its hyphen where the next word does not
// fit (a word longer than width at a hyphen, else inside) and at '\n'.
std::vector<std::string> WrapReportText(const std::string& text, const TReportFont& font, double width);

// Lines of a text that must not be broken inside a word (headings).
struct TReportLines {
  std::vector<std::string> lines;
  TReportFont font;
};

// text broken at blanks and '\n' into lines no wider than width, at most
// maxLines of them (0: any number). Where a word or the line count does not
// fit, a shrinking fit makes the font smaller, down to its minSize; what then
// still does not fit ends with "…". A glyph is never cut.
TReportLines FitReportWords(const std::string& text, const TReportFont& font, double width, int maxLines,
                            const TReportFit& fit);

// One line: shrinks as fit allows, then ends with "…" where still too wide.
TReportLines FitReportLine(const std::string& text, const TReportFont& font, double width,
                           const TReportFit& fit);

// The shortest line length at which text, broken at blanks, takes at most
// maxLines lines (a rotated heading's height).
double ReportWordsLength(const std::string& text, const TReportFont& font, int maxLines);
