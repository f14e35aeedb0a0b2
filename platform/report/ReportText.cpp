/*
 * Measures, breaks and fits report text with Qt font metrics taken on one fixed high-resolution
 * image, and hands lengths back in millimetres. Two line breakers share the paragraph split: one
 * keeps words whole and leaves overlong ones to the caller, the other breaks words until the lines
 * fit. The fitting functions build on the first: they wrap, test, shrink the font in steps and
 * wrap again, and only then shorten what is still too wide. The font in their result is the one
 * the lines were measured with, so the two belong together.
 */
#include "ReportText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// Measured on an image of 720 dpi so that hinting does not distort the widths.
constexpr double kMeasureDpi = 720;
// Slack in millimetres for comparing widths, so that a line measured at exactly the allowed width
// is not rejected through rounding.
constexpr double kEps = 1e-6;
constexpr double kShrinkStep = 0.25;  // points

// Built once and shared by the measuring functions. QFontMetricsF turns point sizes into pixels by
// the device's resolution: 720 / 0.0254 rounds to 28346 dots per metre, so one point is about 10
// pixels.
const QImage& MeasureDevice() {
  static QImage image = [] {
    QImage img(1, 1, QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(kMeasureDpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
  }();
  return image;
}

QFont ToQFont(const TReportFont& f) {
  QFont font(QString::fromStdString(f.family));
  font.setPointSizeF(f.size);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  return font;
}

// At 720 dpi, 720 pixels are one inch, 25.4 mm; 72 pixels are 2.54 mm.
double PxToMm(double px) { return px * 25.4 / kMeasureDpi; }

// Gives the text to measure, not the text to place: each private-use mark counts as "8888", while
// the caller's string keeps the mark.
QString Measurable(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    if (c.unicode() >= 0xE000 && c.unicode() <= 0xE0FF)
      out += QStringLiteral("8888");
    else
      out += c;
  }
  return out;
}

double Width(const QFontMetricsF& fm, const QString& s) {
  return PxToMm(fm.horizontalAdvance(Measurable(s)));
}

// Returns at least one entry, and empty paragraphs stay: "" gives one empty line, "a\n\nb" gives
// three, and a '\n' at the end adds an empty last one.
std::vector<std::string> SplitParagraphs(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (;;) {
    const size_t nl = text.find('\n', pos);
    lines.push_back(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return lines;
}

// Breaks at blanks only; a word wider than width stands alone on its line.
std::vector<std::string> WrapWords(const std::string& text, const TReportFont& font, double width) {
  const QFontMetricsF fm(ToQFont(font), &MeasureDevice());
  std::vector<std::string> out;
  for (const std::string& paragraph : SplitParagraphs(text)) {
    QString line;
    for (const QString& word : QString::fromStdString(paragraph).split(' ', Qt::SkipEmptyParts)) {
      const QString candidate = line.isEmpty() ? word : line + ' ' + word;
      // The first word of a line is taken without a width check, so the loop cannot stall on an
      // overlong word; Fits detects such a line afterwards.
      if (line.isEmpty() || Width(fm, candidate) <= width + kEps) {
        line = candidate;
      } else {
        out.push_back(line.toStdString());
        line = word;
      }
    }
    // Also runs for a paragraph without words, which keeps a blank line blank instead of dropping
    // it.
    out.push_back(line.toStdString());
  }
  return out;
}

// The longest start of text (whole graphemes, trailing blanks dropped) that
// fits width together with "…".
std::string Elide(const std::string& text, const TReportFont& font, double width) {
  const QFontMetricsF fm(ToQFont(font), &MeasureDevice());
  const QString s = QString::fromStdString(text);
  if (Width(fm, s) <= width + kEps) return text;
  const QString ellipsis = QString(QChar(0x2026));
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
  QString best;
  // Tries ever longer heads and keeps the last one that fits. The full text is left out, as the
  // check above has already found it too wide.
  for (qsizetype end = graphemes.toNextBoundary(); end > 0 && end < s.size();
       end = graphemes.toNextBoundary()) {
    const QString head = s.left(end).trimmed();
    if (Width(fm, head + ellipsis) > width + kEps) break;
    best = head;
  }
  // An empty best alone still yields "…"; the result is empty only when not even the ellipsis
  // fits.
  if (best.isEmpty() && Width(fm, ellipsis) > width + kEps) return {};
  return (best + ellipsis).toStdString();
}

// Checks widths as well as the line count, because WrapWords may return a line holding one word
// wider than width. A maxLines of 0 sets no limit on the count.
bool Fits(const std::vector<std::string>& lines, const TReportFont& font, double width, int maxLines) {
  if (maxLines > 0 && static_cast<int>(lines.size()) > maxLines) return false;
  return std::all_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return ReportTextWidth(l, font) <= width + kEps; });
}

}  // namespace

double ReportTextWidth(const std::string& text, const TReportFont& font) {
  return Width(QFontMetricsF(ToQFont(font), &MeasureDevice()), QString::fromStdString(text));
}

// Ascent plus descent in millimetres; QFontMetricsF::height() does not include the leading between
// lines.
double ReportLineHeight(const TReportFont& font) {
  return PxToMm(QFontMetricsF(ToQFont(font), &MeasureDevice()).height());
}

double ReportAscent(const TReportFont& font) {
  return PxToMm(QFontMetricsF(ToQFont(font), &MeasureDevice()).ascent());
}

std::vector<std::string> WrapReportText(const std::string& text, const TReportFont& font, double width) {
  const QFontMetricsF fm(ToQFont(font), &MeasureDevice());
  // The limit in pixels, so the loops below compare with the metrics directly.
  const double limit = width * kMeasureDpi / 25.4;
  std::vector<std::string> out;
  for (const std::string& paragraph : SplitParagraphs(text)) {
    const QStringList words = QString::fromStdString(paragraph).split(' ', Qt::SkipEmptyParts);
    QString line;
    auto flush = [&] {
      out.push_back(line.toStdString());
      line.clear();
    };
    // The longest start of word up to a hyphen that fits after prefix.
    auto hyphenated = [&](const QString& prefix, const QString& word) {
      // Searches from the right, so the longest part wins: "Soll-Ist-Vergleich" is tried as
      // "Soll-Ist-", then as "Soll-". The hyphen stays on the upper line. Starting at size - 2 and
      // stopping at 0 skips a hyphen at either end of the word, so a split leaves text on both
      // sides; 0 means no split fits.
      for (qsizetype at = word.lastIndexOf('-', word.size() - 2); at > 0; at = word.lastIndexOf('-', at - 1))
        if (fm.horizontalAdvance(prefix + word.left(at + 1)) <= limit) return at + 1;
      return qsizetype(0);
    };
    for (QString word : words) {
      const QString candidate = line.isEmpty() ? word : line + ' ' + word;
      if (fm.horizontalAdvance(candidate) <= limit) {
        line = candidate;
        continue;
      }
      // A compound goes on at its hyphen, where its first part still fits.
      if (!line.isEmpty()) {
        // The prefix includes the blank, so the part is measured just as it will stand on the
        // current line. The line is flushed either way, and the rest of the word, or all of it,
        // goes on below.
        if (const qsizetype n = hyphenated(line + ' ', word); n > 0) {
          line += ' ' + word.left(n);
          word = word.mid(n);
        }
        flush();
      }
      // A word wider than the line is broken at a hyphen, else where it overflows.
      while (fm.horizontalAdvance(word) > limit && word.size() > 1) {
        qsizetype n = hyphenated({}, word);
        if (n == 0)
          for (n = 1; n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= limit;) ++n;
        out.push_back(word.left(n).toStdString());
        word = word.mid(n);
      }
      // The rest of a broken word opens the next line, and following words may still join it.
      line = word;
    }
    flush();
  }
  return out;
}

TReportLines FitReportWords(const std::string& text, const TReportFont& font, double width, int maxLines,
                            const TReportFit& fit) {
  TReportLines result{WrapWords(text, font, width), font};
  // Each smaller size needs a fresh wrap, since more words may then fit on a line. From 10 points
  // with a minSize of 8 the sizes run 9.75, 9.5 and so on to 8, at most eight steps.
  while (!Fits(result.lines, result.font, width, maxLines) && fit.shrink &&
         result.font.size - kShrinkStep >= fit.minSize - kEps) {
    result.font.size -= kShrinkStep;
    result.lines = WrapWords(text, result.font, width);
  }
  // Joins the surplus lines into the last permitted one, so that Elide sees the whole remaining
  // text and shortens it only if it is too wide. With maxLines 2 and four lines, lines two to four
  // become one.
  if (maxLines > 0 && static_cast<int>(result.lines.size()) > maxLines) {
    std::string rest;
    for (size_t i = maxLines - 1; i < result.lines.size(); ++i)
      rest += (rest.empty() ? "" : " ") + result.lines[i];
    result.lines.resize(maxLines);
    result.lines.back() = rest;
  }
  for (std::string& line : result.lines) line = Elide(line, result.font, width);
  return result;
}

TReportLines FitReportLine(const std::string& text, const TReportFont& font, double width,
                           const TReportFit& fit) {
  TReportLines result{{text}, font};
  // Only the width counts here, and '\n' is not treated as a break, so the text needs no new wrap
  // after a step.
  while (ReportTextWidth(text, result.font) > width + kEps && fit.shrink &&
         result.font.size - kShrinkStep >= fit.minSize - kEps)
    result.font.size -= kShrinkStep;
  result.lines.front() = Elide(text, result.font, width);
  return result;
}

// A shortest line length must equal the width of some run of consecutive words within a paragraph.
// All these runs are measured, n(n+1)/2 for n words (10 for four), sorted, and tried from the
// shortest up.
double ReportWordsLength(const std::string& text, const TReportFont& font, int maxLines) {
  std::vector<double> candidates;
  for (const std::string& paragraph : SplitParagraphs(text)) {
    const QStringList words = QString::fromStdString(paragraph).split(' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
      QString run;
      for (qsizetype j = i; j < words.size(); ++j) {
        run = j == i ? words[j] : run + ' ' + words[j];
        candidates.push_back(ReportTextWidth(run.toStdString(), font));
      }
    }
  }
  std::sort(candidates.begin(), candidates.end());
  for (double length : candidates)
    if (Fits(WrapWords(text, font, length), font, length, maxLines)) return length;
  // No length can satisfy maxLines when the text has more paragraphs than that; the widest run is
  // returned then, and 0 for a text without words.
  return candidates.empty() ? 0 : candidates.back();
}
