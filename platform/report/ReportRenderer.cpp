/*
 * Turns a report project and its records into a document of pages, each a list of boxes with text,
 * frames, shades or pictures at fixed places in millimetres. The layout walks the body elements in
 * order and lets a running height move down the page; whatever does not fit opens a new page.
 * Texts are expanded and fitted to their widths before anything is placed, since their line counts
 * decide the heights. Headers and footers come last, because they need the records each page ended
 * up with, and the page total is known only then.
 */
#include "ReportRenderer.h"

#include "AppPaths.h"
#include "ReportValueContext.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

// Setting a name again changes its value but keeps its place in items_, so the order is that of
// the first Set of each name.
void TReportValues::Set(const std::string& name, const std::string& value) {
  const auto it = index_.find(name);
  if (it != index_.end()) {
    items_[it->second].second = value;
    return;
  }
  // The size before the append is the position the new pair gets; swapping these two lines would
  // make each index point one too far.
  index_.emplace(name, items_.size());
  items_.emplace_back(name, value);
}

// Null means the name was not set, which differs from a name set to an empty text. The pointer
// leads into items_, so it must not be kept across a Clear.
const std::string* TReportValues::Find(const std::string& name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? nullptr : &items_[it->second].second;
}

void TReportValues::Clear() {
  items_.clear();
  index_.clear();
}

namespace {

// The padding applies on both sides: a cell 20 wide leaves 18 for its text, and one line of height
// 4 needs a cell 5 high.
constexpr double kPadX = 1.0, kPadY = 0.5;
// What a number too wide for its cell at its least size leaves of the padding.
constexpr double kNumberPadX = 0.25;
// Slack for comparing sums of doubles. Without it a block that fills the page exactly could be
// sent to the next page by a rounding error.
constexpr double kEps = 1e-6;

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// With room 10 and content 4 the offset is 3 for centred, 6 for bottom and 0 for top. Content
// taller than the room starts at the top, so the offset is never negative.
double VOffset(TReportVAlign valign, double room, double content) {
  if (room <= content) return 0;
  return valign == rvCenter ? (room - content) / 2 : valign == rvBottom ? room - content : 0;
}

// A cell of a table line: its place, its lines already fitted to it.
struct TCell {
  double x = 0, width = 0;
  std::vector<std::string> lines;
  TReportFont font;
  TReportAlign align = raLeft;
  TReportVAlign valign = rvTop;
  // FitCell lowers this for a tight number. PlaceLine must place the text with the same padding
  // the lines were fitted with.
  double pad = kPadX;

  // Two lines of height 4 need 9: 8 for the text and 0.5 of padding above and below.
  double Needed() const { return lines.size() * ReportLineHeight(font) + 2 * kPadY; }
};

// One row across the page. The cells stand from left to right, which PlaceLine relies on for the
// outer edges, and the height is set once all cells are fitted, since the tallest one decides it.
struct TLine {
  std::vector<TCell> cells;
  double height = 0;
  bool frame = true;
  double shade = 0;
  bool skip = false;  // a row template without cells: the record prints nothing
};

// The heading of a table, placed relative to its top.
struct THeading {
  std::vector<TReportBox> boxes;
  // Zero means the table has no heading; PlaceTable tests just this.
  double height = 0;
};

// Holds the state of one run: y_ is the next free height on the last page, pageHasContent_ tells
// whether something of the body stands there, and info_ has one entry for each page. Run moves the
// document out at its end, so an object serves for one run.
class TLayout {
 public:
  TLayout(const TReportProject& p, const TReportData& d, bool partOfJob)
      : p_(p), d_(d), values_(p, d), partOfJob_(partOfJob) {
    left_ = p.marginLeft;
    width_ = p.pageWidth - p.marginLeft - p.marginRight;
    // The body area is worked out once from the fixed measures of header and footer, without
    // expanding their texts, so it is the same on each page.
    bodyTop_ = p.marginTop + Extent(p.header);
    bodyBottom_ = p.pageHeight - p.marginBottom - Extent(p.footer);
    if (bodyBottom_ - bodyTop_ < 10)
      throw EReportProjectError("Kopf- und Fußbereich lassen auf der Seite von " + p.fileName +
                                " keinen Platz.");
  }

  // Needs the first page to be open before any element is placed, since Page() and info_.back()
  // read the last entry.
  TReportDocument Run() {
    StartPage();
    for (size_t i = 0; i < p_.body.size(); ++i) {
      const TReportBodyElement& e = p_.body[i];
      if (std::holds_alternative<TReportBand>(e)) {
        // Free bands before any table show the first record, after one the last;
        // the bands that keep with their previous one are placed with it.
        std::vector<const TReportBand*> chain{&std::get<TReportBand>(e)};
        // Advancing i here takes the kept bands out of the outer loop, which would otherwise place
        // them a second time.
        while (i + 1 < p_.body.size() && std::holds_alternative<TReportBand>(p_.body[i + 1]) &&
               std::get<TReportBand>(p_.body[i + 1]).keepWithPrevious)
          chain.push_back(&std::get<TReportBand>(p_.body[++i]));
        PlaceBands(chain, afterRecords_ ? LastRecord() : 0);
      } else if (const auto* table = std::get_if<TReportTable>(&e)) {
        PlaceTable(*table);
        afterRecords_ = true;
      } else if (const auto* t = std::get_if<TReportTransposed>(&e)) {
        PlaceTransposed(*t);
        afterRecords_ = true;
      }
    }
    // Must follow the last element: only now are the records on each page and the number of pages
    // settled.
    FinishPages();
    // doc_ is a member, so without the move it would be copied on return.
    return std::move(doc_);
  }

 private:
  using TScope = TReportValueContext::TScope;

  // -1 stands for a page on which no record was noted, for example one that holds free bands
  // alone.
  struct TPageInfo {
    int firstRecord = -1, lastRecord = -1;
  };

  int Count() const { return static_cast<int>(d_.records.size()); }
  // Gives -1 when there are no records.
  int LastRecord() const { return Count() - 1; }
  // The reference is good only until the next StartPage, which may move the pages to new memory.
  TReportPage& Page() { return doc_.pages.back(); }

  // A scope is the current record followed by the first and last record of the range it belongs
  // to; here the range is all the records.
  TScope Whole(int record) const { return {record, 0, LastRecord()}; }

  // Page and info entry are added together, because FinishPages matches them by index. The values
  // get the new page number, counted from 1, so that texts expanded from here on see it.
  void StartPage() {
    TReportPage page;
    page.width = p_.pageWidth;
    page.height = p_.pageHeight;
    doc_.pages.push_back(std::move(page));
    info_.emplace_back();
    values_.SetPage(static_cast<int>(doc_.pages.size()));
    y_ = bodyTop_;
    pageHasContent_ = false;
  }

  // New page unless the block of height h fits; an empty page takes it anyway.
  bool EnsureSpace(double h) {
    // The second condition keeps a block taller than a page from opening one empty page after
    // another. The result tells the caller that a page was opened, so that it can repeat its
    // heading.
    if (y_ + h <= bodyBottom_ + kEps || !pageHasContent_) return false;
    StartPage();
    return true;
  }

  // Records 4, 5 and 6 leave 4 as first and 6 as last. The last call wins, not the highest number:
  // a second table on the page that starts again at 0 sets the last record back.
  void NoteRecord(int record) {
    TPageInfo& pi = info_.back();
    if (pi.firstRecord < 0) pi.firstRecord = record;
    pi.lastRecord = record;
  }

  void AddText(double x, double y, double w, double h, const std::string& text, const TReportFont& font,
               TReportAlign align) {
    // An empty line gets no box, but the callers still count its height, so the lines below keep
    // their place.
    if (text.empty()) return;
    TReportBox b;
    b.x = x, b.y = y, b.width = w, b.height = h, b.text = text, b.font = font, b.align = align;
    Page().boxes.push_back(std::move(b));
  }

  // A height of 0 gives a plain horizontal line, which is how the rule below a table row is made.
  void AddFrame(double x, double y, double w, double h) {
    TReportBox b;
    b.x = x, b.y = y, b.width = w, b.height = h, b.frame = true;
    Page().boxes.push_back(std::move(b));
  }

  void AddShade(double x, double y, double w, double h, double shade) {
    if (shade <= 0) return;
    TReportBox b;
    b.x = x, b.y = y, b.width = w, b.height = h, b.shade = shade;
    Page().boxes.push_back(std::move(b));
  }

  // ---- bands ----

  static double ItemHeight(const TReportItem& item) {
    // An item without a height of its own counts as one line of its font.
    return item.height > 0 ? item.height : ReportLineHeight(item.font);
  }

  // Where the item's box starts below the band's top.
  static double ItemTop(const TReportItem& item) {
    // With a baseline at 10 and an ascent of 3 the box starts at 7. Items of different font sizes
    // that name the same baseline thus stand on one line.
    return item.baseline ? *item.baseline - ReportAscent(item.font) : item.y;
  }

  // The height from the project's measures alone: texts are not expanded and conditions not asked.
  // A band of height 20 with an item at 18 that is 5 high reaches 23.
  static double Extent(const TReportBand& band) {
    double h = band.height;
    for (const TReportItem& item : band.items) h = std::max(h, ItemTop(item) + ItemHeight(item));
    return h;
  }

  TReportLines ItemLines(const TReportItem& item, const TScope& scope) const {
    const std::string text = values_.Expand(item.text, scope, item.line);
    // Three ways to lines: wrapped with a limit, wrapped without one, or a single line in which
    // line breaks become spaces. The returned font can differ from the item's, so callers take
    // heights from the result.
    if (item.wrap && item.maxLines > 0)
      return FitReportWords(text, item.font, item.width, item.maxLines, item.fit);
    if (item.wrap) return {WrapReportText(text, item.font, item.width), item.font};
    TReportLines lines = FitReportLine(OneLine(text), item.font, item.width, item.fit);
    if (item.fit.number) CheckNumberFits(lines, OneLine(text), item.width, item.line);
    return lines;
  }

  // A number that does not fit whole stops the print: a part of it would be
  // read as another number.
  void CheckNumberFits(const TReportLines& lines, const std::string& text, double width, int line) const {
    // The number is whole only if fitting gave back exactly one line equal to the text; any
    // shortening or splitting shows up as a difference.
    if (lines.lines.size() == 1 && lines.lines.front() == text) return;
    values_.Fault(line, EReportDataError("Die Zahl \"" + text + "\" passt nicht in ihr Feld (" +
                                         FormatMm(width) + " mm)."));
  }

  // Lays the band out at top (placing its boxes when place is set); returns
  // its height. lineBreaks gets the heights (from top) between the lines of
  // its wrapped texts.
  double LayoutBand(const TReportBand& band, double top, const TScope& scope, bool place,
                    std::vector<double>* lineBreaks = nullptr) {
    // The band grows from its own height but never shrinks. An item that grows does not push the
    // others down, as each one is placed from its own top.
    double h = band.height;
    for (const TReportItem& item : band.items) {
      if (!values_.Holds(item.visible, scope, item.line)) continue;
      const double itemTop = ItemTop(item);
      const double x = left_ + item.x, y = top + itemTop;
      if (item.kind == TReportItem::ikText) {
        const TReportLines text = ItemLines(item, scope);
        const double lh = ReportLineHeight(text.font);
        const double content = text.lines.size() * lh;
        // Text taller than the item stretches the box: three lines of 4 in an item 10 high give
        // 12, and the offset becomes 0.
        const double itemH = std::max(ItemHeight(item), content);
        const double offset = VOffset(item.valign, itemH, content);
        if (place) {
          // Only a lone line at the top gets a box of the full item height. Several lines get
          // boxes of one line height each, so that they do not overlap and a cut between two of
          // them crosses neither.
          const bool one = text.lines.size() == 1 && offset == 0;
          for (size_t i = 0; i < text.lines.size(); ++i)
            AddText(x, y + offset + i * lh, item.width, one ? std::max(lh, ItemHeight(item)) : lh,
                    text.lines[i], text.font, item.align);
          if (item.frame) AddFrame(x, y, item.width, itemH);
        }
        // Three lines yield two breaks. They are measured from the band's top and not from the
        // page, so top is left out here.
        if (lineBreaks && item.wrap)
          for (size_t i = 1; i < text.lines.size(); ++i) lineBreaks->push_back(itemTop + offset + i * lh);
        h = std::max(h, itemTop + itemH);
        continue;
      }
      if (place && item.kind == TReportItem::ikTick) {
        // The empty frame is drawn whether or not the tick is set; only the mark depends on the
        // condition.
        if (item.frame) AddFrame(x, y, item.width, item.height);
        if (values_.Holds(item.checked, scope, item.line)) {
          const TReportLines mark = FitReportLine(item.text, item.font, item.width, {true, 3});
          const double lh = ReportLineHeight(mark.font);
          AddText(x, y + VOffset(rvCenter, item.height, lh), item.width, lh, mark.lines.front(), mark.font,
                  raCenter);
        }
      }
      // Pictures are looked up relative to the application's directory.
      if (place && item.kind == TReportItem::ikImage) {
        // A picture that is not there draws nothing: the printout still goes out.
        const std::string path = JoinPath(GetAppDir(), item.file);
        if (QFileInfo(QString::fromStdString(path)).isFile()) {
          TReportBox b;
          b.x = x, b.y = y, b.width = item.width, b.height = item.height, b.align = item.align,
          b.image = path;
          Page().boxes.push_back(std::move(b));
        }
      }
      // Counts for ticks and pictures even when nothing was drawn, so a missing picture does not
      // change the layout below it.
      h = std::max(h, itemTop + item.height);
    }
    return h;
  }

  // A band laid out from its top, and where it may go on on the next page:
  // the heights between the lines of its wrapped texts that no box crosses
  // (any height no box crosses, for a band without them taller than a page).
  struct TLaidBand {
    // Measured from the band's own top; PlaceSpan adds the height on the page.
    std::vector<TReportBox> boxes;
    double height = 0;
    std::vector<double> cuts;  // ascending, strictly within the band

    // From the cut at down: the rest of the band for the next page.
    TLaidBand From(double at) const {
      // With a cut at 12 in a band 30 high, the rest is 18 high and a box at 16 moves to 4. No box
      // crosses a cut, so each belongs wholly to one side.
      TLaidBand rest;
      rest.height = height - at;
      for (const TReportBox& b : boxes)
        if (b.y >= at - kEps) {
          rest.boxes.push_back(b);
          rest.boxes.back().y -= at;
        }
      for (double c : cuts)
        if (c > at + kEps) rest.cuts.push_back(c - at);
      return rest;
    }
    // Where a cut leaves at least two of its lines on either side.
    std::vector<double> InnerCuts() const {
      // Five lines of height 4 have cuts at 4, 8, 12 and 16; dropping the outer two leaves 8 and
      // 12, with at least two lines on either side. Below three cuts nothing would remain, and
      // with none or one the shortened range would be invalid.
      return cuts.size() < 3 ? std::vector<double>{} : std::vector<double>(cuts.begin() + 1, cuts.end() - 1);
    }
  };

  // Lays the band out at height 0 without placing it, so that PlaceLaidBands can measure and cut
  // it first.
  TLaidBand LayBand(const TReportBand& band, const TScope& scope) {
    TLaidBand laid;
    std::vector<double> breaks;
    // LayoutBand adds its boxes to the current page. The page's own boxes are set aside here and
    // put back by the second swap, so no page may be opened in between.
    std::swap(laid.boxes, Page().boxes);
    laid.height = LayoutBand(band, 0, scope, true, &breaks);
    std::swap(laid.boxes, Page().boxes);
    // Without wrapped text there are no line breaks to cut at. For a band too tall for a page the
    // tops of its boxes serve as candidates instead.
    if (breaks.empty() && laid.height > bodyBottom_ - bodyTop_ + kEps)
      for (const TReportBox& b : laid.boxes) breaks.push_back(b.y);
    // The breaks come item by item, and texts side by side can mix their heights; the test against
    // the last cut below needs them ascending.
    std::sort(breaks.begin(), breaks.end());
    for (double c : breaks) {
      // A box that merely touches the cut does not count as crossed. A frame around a wrapped text
      // does cross its breaks, so a framed text stays in one piece.
      const bool crossed = std::any_of(laid.boxes.begin(), laid.boxes.end(), [&](const TReportBox& b) {
        return b.y < c - kEps && b.y + b.height > c + kEps;
      });
      const double last = laid.cuts.empty() ? 0 : laid.cuts.back();
      // Keeps the cuts ascending and apart: two texts side by side that both break at 8 give one
      // cut. Cuts at the very top or bottom are dropped, since they would part nothing.
      if (c > last + kEps && c < laid.height - kEps && !crossed) laid.cuts.push_back(c);
    }
    return laid;
  }

  // Places the bands before last whole and last down to the height to.
  void PlaceSpan(const std::vector<TLaidBand>& bands, size_t last, double to) {
    for (size_t k = 0; k <= last; ++k) {
      const double end = k == last ? to : bands[k].height;
      for (TReportBox b : bands[k].boxes) {
        // The same limit as in TLaidBand::From, turned round: a box left out of the last band here
        // is just what From takes over to the next page.
        if (b.y >= end - kEps) continue;
        b.y += y_;
        Page().boxes.push_back(std::move(b));
      }
      y_ += end;
    }
    pageHasContent_ = true;
  }

  // Bands in order, each after the first kept with the one before it. What
  // does not fit the rest of the page goes on after a cut between the lines
  // of its tallest band of wrapped text (of the next tallest where no cut of
  // that one fits), two lines of that band at least on either side: what
  // stands before the cut (a heading) keeps lines of it below, what follows
  // (a result and the signature) lines of it above. Where not even that fits
  // a page, the earliest bond gives way. A single band goes whole to the
  // next page unless it is taller than a page.
  void PlaceBands(const std::vector<const TReportBand*>& chain, int record) {
    // The conditions and texts of the whole chain are settled with one record before anything is
    // placed; bands not shown drop out and the rest stay bound to each other.
    const TScope scope = Whole(record);
    std::vector<TLaidBand> bands;
    for (const TReportBand* band : chain)
      if (values_.Holds(band->visible, scope, band->line)) bands.push_back(LayBand(*band, scope));
    PlaceLaidBands(std::move(bands));
  }

  // Each pass places something, opens a page or ends. Say 30 is left on the page for a heading of
  // 10 and a text of ten lines of 4. The total of 50 does not fit; the latest inner cut that does
  // is 20, as 10 + 20 = 30. Heading and five lines stay, and the other five start the next page.
  void PlaceLaidBands(std::vector<TLaidBand> bands) {
    const double page = bodyBottom_ - bodyTop_;
    while (!bands.empty()) {
      double rest = 0;
      for (const TLaidBand& b : bands) rest += b.height;
      if (y_ + rest <= bodyBottom_ + kEps) {
        PlaceSpan(bands, bands.size() - 1, bands.back().height);
        return;
      }
      // It did not fit here but does fit a whole page, so the next pass places it and the loop
      // ends.
      if (bands.size() == 1 && rest <= page + kEps) {
        StartPage();
        continue;
      }
      // The latest cut that fits, in the tallest band that has one.
      std::vector<size_t> byHeight(bands.size());
      for (size_t k = 0; k < bands.size(); ++k) byHeight[k] = k;
      // Sorts indices, not bands, because the bands must keep their order for placing. Among bands
      // of equal height the earlier one is tried first.
      std::stable_sort(byHeight.begin(), byHeight.end(),
                       [&](size_t a, size_t b) { return bands[a].height > bands[b].height; });
      std::optional<std::pair<size_t, double>> cut;
      for (size_t k : byHeight) {
        // The bands ahead of k have to stand whole above the cut, so their heights count as well.
        double before = 0;
        for (size_t b = 0; b < k; ++b) before += bands[b].height;
        // The cuts ascend, so the last one assigned is the lowest that still fits.
        for (double c : bands[k].InnerCuts())
          if (y_ + before + c <= bodyBottom_ + kEps) cut = {k, c};
        if (cut) break;
      }
      if (cut) {
        const auto [k, at] = *cut;
        PlaceSpan(bands, k, at);
        StartPage();
        // The remainder takes the place of the band that was cut, and everything before it is
        // erased as already placed. The next pass then treats the remainder as the first band of
        // the chain.
        bands[k] = bands[k].From(at);
        bands.erase(bands.begin(), bands.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      // An empty page offers more room, so the same bands are tried there once. StartPage clears
      // the flag, which keeps this from repeating.
      if (pageHasContent_) {
        StartPage();
        continue;
      }
      if (bands.size() == 1) {  // not one cut fits even an empty page
        PlaceSpan(bands, 0, bands[0].height);
        return;
      }
      // The first band is placed on its own and the rest go on below it. A call with a single band
      // cannot get here again, so this recursion goes one level deep.
      PlaceLaidBands({std::move(bands.front())});
      bands.erase(bands.begin());
    }
  }

  // ---- table lines ----

  TCell FitCell(double x, double width, const std::string& text, const TReportFont& font, TReportAlign align,
                TReportVAlign valign, bool wrap, const TReportFit& fit, int line = 0) const {
    // A cell narrower than its padding gets width 0 instead of a negative one.
    const double inner = std::max(0.0, width - 2 * kPadX);
    // Wrapping comes before the fit settings, so the check for whole numbers below concerns
    // one-line cells alone.
    if (wrap) return {x, width, WrapReportText(text, font, inner), font, align, valign};
    const std::string one = OneLine(text);
    TReportLines lines = FitReportLine(one, font, inner, fit);
    double pad = kPadX;
    // Second try for a number cut short: in a cell 12 wide it had 10, and with the small padding
    // it gets 11.5. Only if that fails too is the error raised.
    if (fit.number && lines.lines.front() != one) {
      pad = kNumberPadX;
      lines = FitReportLine(one, font, std::max(0.0, width - 2 * pad), fit);
      CheckNumberFits(lines, one, width, line);
    }
    return {x, width, std::move(lines.lines), lines.font, align, valign, pad};
  }

  // Puts one row at y_ and moves y_ below it. The caller has to make sure of the room, as no page
  // is opened here. Without a table no rule is drawn under the row.
  void PlaceLine(const TLine& line, const TReportTable* table) {
    if (!line.cells.empty()) {
      const double x0 = line.cells.front().x, x1 = line.cells.back().x + line.cells.back().width;
      // The shade enters the page's list ahead of the frames and texts that stand on it.
      AddShade(x0, y_, x1 - x0, line.height, line.shade);
    }
    for (const TCell& c : line.cells) {
      if (line.frame) AddFrame(c.x, y_, c.width, line.height);
      const double lh = ReportLineHeight(c.font);
      const double room = line.height - 2 * kPadY;
      double offset = VOffset(c.valign, room, c.lines.size() * lh);
      // A cell in another family (a VIN in a fixed-width one) stands on the
      // baseline the line's own family would give it.
      if (!c.lines.empty() && c.font.family != line.cells.front().font.family) {
        TReportFont own = c.font;
        own.family = line.cells.front().font.family;
        offset = std::max(0.0, VOffset(c.valign, room, c.lines.size() * ReportLineHeight(own)) +
                                   ReportAscent(own) - ReportAscent(c.font));
      }
      for (size_t i = 0; i < c.lines.size(); ++i)
        AddText(c.x + c.pad, y_ + kPadY + offset + i * lh, std::max(0.0, c.width - 2 * c.pad), lh, c.lines[i],
                c.font, c.align);
    }
    if (table && table->rowRule && !line.cells.empty())
      AddFrame(line.cells.front().x, y_ + line.height,
               line.cells.back().x + line.cells.back().width - line.cells.front().x, 0);
    y_ += line.height;
    pageHasContent_ = true;
  }

  // The part of line that fits into room (whole text lines of each cell),
  // and the rest for the next page; the first part is empty when not even
  // one text line fits.
  static std::pair<TLine, TLine> SplitLine(const TLine& line, double room) {
    // Both parts start as copies, so they keep places, fonts, frame and shade; only lines,
    // alignment and heights are changed.
    TLine head = line, rest = line;
    bool any = false;
    for (size_t i = 0; i < line.cells.size(); ++i) {
      const TCell& c = line.cells[i];
      const double lh = ReportLineHeight(c.font);
      // A room of 14 with lines of 4 gives 13 / 4, so three lines. The lower bound of 0 matters
      // because a negative value must not be converted to an unsigned size.
      const size_t fit =
          std::min(c.lines.size(), static_cast<size_t>(std::max(0.0, (room - 2 * kPadY + kEps) / lh)));
      head.cells[i].lines.assign(c.lines.begin(), c.lines.begin() + fit);
      rest.cells[i].lines.assign(c.lines.begin() + fit, c.lines.end());
      // Centred or bottom text would leave a gap in the middle where it runs on, so both parts
      // start at the top.
      head.cells[i].valign = rest.cells[i].valign = rvTop;
      any = any || fit > 0;
    }
    // The first part fills the room to the foot of the page, so all its frames end at the same
    // height. Height 0 tells PlaceTable that nothing fitted.
    head.height = any ? room : 0;
    rest.height = LineHeight(rest.cells, 0);
    return {std::move(head), std::move(rest)};
  }

  static double LineHeight(const std::vector<TCell>& cells, double minHeight) {
    double h = minHeight;
    for (const TCell& c : cells) h = std::max(h, c.Needed());
    return h;
  }

  // The columns a table shows, with their places.
  struct TShown {
    std::vector<int> columns;
    // Has one entry more than columns, the right edge. The width of a span is therefore x[k +
    // span] - x[k], even for the last column.
    std::vector<double> x;
    double Right() const { return x.empty() ? 0 : x.back(); }
  };

  // Asked once for each table, so all its rows share the same columns. With the left edge at 20
  // and widths 30, 50 and 40, hiding the second gives 20, 50 and 90: the third moves up and leaves
  // no gap.
  TShown ShownColumns(const TReportTable& t, const TScope& scope) const {
    std::vector<bool> groupShown;
    for (const TReportHeadingGroup& g : t.headingGroups)
      groupShown.push_back(values_.Holds(g.visible, scope, g.line));
    TShown shown;
    double x = left_;
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const TReportColumn& c = t.columns[i];
      // A column shows only if each of its heading groups does; one without groups passes this
      // test.
      const bool groupsShown =
          std::all_of(c.groups.begin(), c.groups.end(), [&](int g) { return groupShown[g]; });
      if (!groupsShown || !values_.Holds(c.visible, scope, c.line)) continue;
      shown.columns.push_back(static_cast<int>(i));
      shown.x.push_back(x);
      x += c.width;
    }
    shown.x.push_back(x);  // the right edge
    return shown;
  }

  TLine ColumnsLine(const TReportTable& t, const TShown& shown, const TScope& scope) const {
    TLine line;
    line.frame = t.frame;
    for (size_t k = 0; k < shown.columns.size(); ++k) {
      const TReportColumn& c = t.columns[shown.columns[k]];
      std::string value = values_.CellValue(t.dataset, c.field, c.text, c.map, scope, c.line);
      // Formatted before fitting, since the width has to suit the text that is printed.
      if (c.dateFormat) value = FormatReportDate(value);
      line.cells.push_back(FitCell(shown.x[k], c.width, value, c.font, c.align, c.valign.value_or(t.valign),
                                   c.wrap, c.fit, c.line));
    }
    line.height = LineHeight(line.cells, t.rowHeight);
    return line;
  }

  // Lays a template's cells over the shown columns, not over those of the project: cells beyond
  // the last shown column are dropped.
  TLine RowLine(const TReportTable& t, const TReportRow& row, const TShown& shown,
                const TScope& scope) const {
    TLine line;
    line.frame = row.frame.value_or(t.frame);
    line.shade = row.shade;
    const int count = static_cast<int>(shown.columns.size());
    int k = 0;
    for (const TReportCell& c : row.cells) {
      if (k >= count) break;
      // A span of 0 takes all the remaining columns. With five shown and k at 3, a span of 4 is
      // cut to 2, which keeps the index into x within its range.
      const int span = c.span == 0 ? count - k : std::min(c.span, count - k);
      std::string value = values_.CellValue(t.dataset, c.field, c.text, c.map, scope, c.line);
      if (c.dateFormat) value = FormatReportDate(value);
      const TReportVAlign valign = c.valign.value_or(row.valign.value_or(t.valign));
      line.cells.push_back(FitCell(shown.x[k], shown.x[k + span] - shown.x[k], value, c.font, c.align, valign,
                                   c.wrap, c.fit, c.line));
      k += span;
    }
    // Columns the template leaves over get empty cells, so that frame, shade and rule reach the
    // right edge.
    for (; k < count; ++k)
      line.cells.push_back({shown.x[k], shown.x[k + 1] - shown.x[k], {}, t.font, raLeft, rvTop});
    line.height = LineHeight(line.cells, row.height > 0 ? row.height : t.rowHeight);
    return line;
  }

  // The record's line: the first row template whose condition holds, else the columns.
  TLine RecordLine(const TReportTable& t, const TShown& shown, const TScope& scope) const {
    for (const TReportRow& row : t.rows) {
      if (!values_.Holds(row.when, scope, row.line)) continue;
      // A matching template without cells suppresses the record. That differs from no match at
      // all, which falls through to the plain columns.
      if (row.cells.empty()) return {{}, 0, false, 0, true};
      return RowLine(t, row, shown, scope);
    }
    return ColumnsLine(t, shown, scope);
  }

  // ---- table heading ----

  void AddHeadingCell(THeading& h, const TReportTable& t, double x, double y, double w, double height) const {
    // Places are relative to the heading's top, and the shade goes in before the frame around it.
    if (t.headingShade > 0) {
      TReportBox b;
      b.x = x, b.y = y, b.width = w, b.height = height, b.shade = t.headingShade;
      h.boxes.push_back(std::move(b));
    }
    if (t.frame) {
      TReportBox b;
      b.x = x, b.y = y, b.width = w, b.height = height, b.frame = true;
      h.boxes.push_back(std::move(b));
    }
  }

  static void AddHeadingLines(THeading& h, const TReportLines& text, double x, double y, double w,
                              double height, TReportAlign align, TReportVAlign valign) {
    const double lh = ReportLineHeight(text.font);
    const double offset = VOffset(valign, height - 2 * kPadY, text.lines.size() * lh);
    for (size_t i = 0; i < text.lines.size(); ++i) {
      // No box for an empty line, but the height is reckoned from i, so the next line stays where
      // it belongs.
      if (text.lines[i].empty()) continue;
      TReportBox b;
      b.x = x + kPadX, b.y = y + kPadY + offset + i * lh, b.width = std::max(0.0, w - 2 * kPadX),
      b.height = lh;
      b.text = text.lines[i], b.font = text.font, b.align = align;
      h.boxes.push_back(std::move(b));
    }
  }

  // Upward lines side by side, centred in the cell.
  static void AddRotatedLines(THeading& h, const TReportLines& text, double x, double y, double w,
                              double height, TReportAlign align) {
    const double lh = ReportLineHeight(text.font);
    // Two lines of height 3 in a cell 10 wide start 2 from its left edge. Turned lines take up
    // width instead of height, hence lh as the width of each box.
    double left = x + std::max(0.0, (w - text.lines.size() * lh) / 2);
    for (const std::string& line : text.lines) {
      TReportBox b;
      b.x = left, b.y = y + kPadY, b.width = lh, b.height = std::max(0.0, height - 2 * kPadY);
      b.text = line, b.font = text.font, b.align = align, b.rotation = 90;
      if (!line.empty()) h.boxes.push_back(std::move(b));
      left += lh;
    }
  }

  // Works in two halves: first the heights of the group levels and of the column row are measured,
  // then the boxes are made. They cannot be mixed, because a late column can still raise the row
  // for all the others.
  THeading BuildHeading(const TReportTable& t, const TShown& shown, const TScope& scope) const {
    THeading h;
    const int count = static_cast<int>(shown.columns.size());
    const TReportFont& font = t.headingFont;
    const double lh = ReportLineHeight(font);

    // The heading groups shown, level by level, over the columns they hold.
    struct TGroupCell {
      int group, level, first, last;  // indices into shown.columns
    };
    std::vector<TGroupCell> groups;
    int depth = 0;
    for (size_t g = 0; g < t.headingGroups.size(); ++g) {
      // A group's cell runs from its first to its last shown column and covers what lies between,
      // so the columns of a group must stand next to each other. A group with no shown column
      // drops out.
      int first = -1, last = -1;
      for (int k = 0; k < count; ++k) {
        const std::vector<int>& path = t.columns[shown.columns[k]].groups;
        if (std::find(path.begin(), path.end(), static_cast<int>(g)) == path.end()) continue;
        if (first < 0) first = k;
        last = k;
      }
      if (first < 0) continue;
      groups.push_back({static_cast<int>(g), t.headingGroups[g].level, first, last});
      depth = std::max(depth, t.headingGroups[g].level + 1);
    }
    // Each level starts at the height of one line with padding and grows with the tallest group
    // text on it.
    std::vector<double> levelH(depth, lh + 2 * kPadY);
    std::vector<TReportLines> groupText;
    for (const TGroupCell& g : groups) {
      const TReportHeadingGroup& hg = t.headingGroups[g.group];
      const double w = shown.x[g.last + 1] - shown.x[g.first];
      groupText.push_back(FitReportWords(values_.Expand(hg.heading, scope, hg.line), font,
                                         std::max(0.0, w - 2 * kPadX), 0, t.headingFit));
      const double need = groupText.back().lines.size() * ReportLineHeight(groupText.back().font) + 2 * kPadY;
      levelH[g.level] = std::max(levelH[g.level], need);
    }
    // Tops of the levels, with the bottom of the last one at the end: heights 5 and 7 give 0, 5
    // and 12.
    std::vector<double> levelTop(depth + 1, 0);
    for (int l = 0; l < depth; ++l) levelTop[l + 1] = levelTop[l] + levelH[l];

    // Column headings; a column in fewer groups reaches up into the rows above.
    bool any = depth > 0;
    std::vector<std::string> colHeading(count);
    std::vector<TReportLines> colText(count);
    std::vector<double> extra(count);
    std::vector<int> rotatedLines(count);
    double rowH = t.rowHeight;
    for (int k = 0; k < count; ++k) {
      const TReportColumn& c = t.columns[shown.columns[k]];
      colHeading[k] = values_.Expand(c.heading, scope, c.line);
      // Looks at the text in the project, not at the expanded one: a heading whose value turns out
      // empty still keeps its row.
      any = any || !c.heading.empty();
      const int own = static_cast<int>(c.groups.size());
      // The column's heading starts below its own groups. With tops 0, 5 and 12, a column in one
      // group reaches up by 12 - 5 = 7.
      extra[k] = levelTop[depth] - levelTop[own];
      const double inner = std::max(0.0, c.width - 2 * kPadX);
      double need;
      if (c.rotate) {
        // As many upward lines as the width holds; the height is what they need.
        rotatedLines[k] = std::max(1, static_cast<int>((inner + kEps) / lh));
        need = ReportWordsLength(colHeading[k], font, rotatedLines[k]) + 2 * kPadY;
      } else {
        colText[k] = FitReportWords(colHeading[k], font, inner, 0, t.headingFit);
        need = colText[k].lines.size() * ReportLineHeight(colText[k].font) + 2 * kPadY;
      }
      // What the cell gains by reaching up need not come from the row: a text that needs 15 with a
      // reach of 7 asks for a row of 8.
      rowH = std::max(rowH, need - extra[k]);
    }
    // Neither groups nor column headings: the height stays 0 and the table prints without a
    // heading.
    if (!any) return h;
    // A height given in the project replaces the measured one, even when that is larger.
    if (t.headingHeight > 0) rowH = t.headingHeight;
    h.height = levelTop[depth] + rowH;

    for (size_t i = 0; i < groups.size(); ++i) {
      const TGroupCell& g = groups[i];
      const double x = shown.x[g.first], w = shown.x[g.last + 1] - x;
      AddHeadingCell(h, t, x, levelTop[g.level], w, levelH[g.level]);
      AddHeadingLines(h, groupText[i], x, levelTop[g.level], w, levelH[g.level],
                      t.headingGroups[g.group].align, rvCenter);
    }
    for (int k = 0; k < count; ++k) {
      const TReportColumn& c = t.columns[shown.columns[k]];
      const double top = levelTop[depth] - extra[k], height = extra[k] + rowH;
      AddHeadingCell(h, t, shown.x[k], top, c.width, height);
      // Upward text can be fitted only now, because the cell's height serves as its line length
      // and was not known before.
      if (c.rotate)
        AddRotatedLines(h,
                        FitReportWords(colHeading[k], font, std::max(0.0, height - 2 * kPadY),
                                       rotatedLines[k], t.headingFit),
                        shown.x[k], top, c.width, height, c.headingAlign.value_or(raLeft));
      else
        AddHeadingLines(h, colText[k], shown.x[k], top, c.width, height, c.headingAlign.value_or(c.align),
                        t.headingValign);
    }
    if (t.headingRule) {
      // Two lines of height 0, at the top and bottom edge, across all the shown columns.
      for (double y : {0.0, h.height}) {
        TReportBox b;
        b.x = shown.x.front(), b.y = y, b.width = shown.Right() - shown.x.front(), b.frame = true;
        h.boxes.push_back(std::move(b));
      }
    }
    return h;
  }

  void PlaceHeading(const THeading& h) {
    // Works on copies moved to y_, so one heading can be placed again on each following page.
    for (TReportBox b : h.boxes) {
      b.y += y_;
      Page().boxes.push_back(std::move(b));
    }
    y_ += h.height;
    pageHasContent_ = true;
  }

  // ---- tables ----

  // For each group level, the first and last record of the group each record belongs to.
  struct TGroupRanges {
    // Indexed by level first, then by record; level 0 is the outermost group.
    std::vector<std::vector<int>> first, last;
  };

  TGroupRanges GroupRanges(const TReportTable& t) const {
    const int n = Count(), levels = static_cast<int>(t.groups.size());
    TGroupRanges g{std::vector<std::vector<int>>(levels, std::vector<int>(n)),
                   std::vector<std::vector<int>>(levels, std::vector<int>(n))};
    auto key = [&](int l, int r) { return values_.Lookup(t.dataset + "." + t.groups[l].field, r); };
    for (int r = 0; r < n; ++r) {
      // Stays set for the inner levels once an outer one changes: with keys A/1, A/1, B/1 the
      // third record opens a new group on both levels, though the inner key is the same. For
      // record 0 it is already true, so no record before it is looked up.
      bool changed = r == 0;
      for (int l = 0; l < levels; ++l) {
        changed = changed || key(l, r) != key(l, r - 1);
        g.first[l][r] = changed ? r : g.first[l][r - 1];
      }
    }
    // Runs backwards, so that a record takes over the end its successor already found. In the
    // example above the last records are 1, 1 and 2.
    for (int l = 0; l < levels; ++l)
      for (int r = n - 1; r >= 0; --r)
        g.last[l][r] = r + 1 < n && g.first[l][r + 1] == g.first[l][r] ? g.last[l][r + 1] : r;
    return g;
  }

  // Prints the group headers, record lines and footers in record order, then the total. Which
  // columns show and what the heading says is settled once, with the first record.
  void PlaceTable(const TReportTable& t) {
    const int n = Count();
    // Record -1 stands for no record, so conditions and headings can still be asked of an empty
    // table.
    const TScope top = Whole(n > 0 ? 0 : -1);
    if (!values_.Holds(t.visible, top, t.line)) return;
    const TShown shown = ShownColumns(t, top);
    if (shown.columns.empty()) return;
    if (shown.Right() - left_ > width_ + kEps)
      throw EReportProjectError("Fehler in der Projektdatei " + p_.fileName + " (Zeile " +
                                std::to_string(t.line) + "): die gezeigten Spalten sind " +
                                FormatMm(shown.Right() - left_) +
                                " mm breit, die Seite hat zwischen den Rändern " + FormatMm(width_) + " mm");
    const THeading heading = BuildHeading(t, shown, top);
    const bool hasHeading = heading.height > 0;
    bool headingPlaced = false;

    // Places lines kept together on one page, under the heading.
    auto placeBlock = [&](const std::vector<TLine>& lines, int record) {
      // The block is measured as a whole before anything is placed; this keeps a group header on
      // the same page as the line that follows it, as long as both fit a page.
      double h = 0;
      for (const TLine& l : lines) h += l.height;
      // The heading never stands alone at the foot of a page.
      if (EnsureSpace(h + (hasHeading && !headingPlaced ? heading.height : 0)) && t.repeatHeading)
        headingPlaced = false;
      if (hasHeading && !headingPlaced) {
        PlaceHeading(heading);
        headingPlaced = true;
      }
      // Noted after the page change, so the record counts for the page it is printed on.
      if (record >= 0) NoteRecord(record);
      for (TLine l : lines) {
        // A line taller than what is left of a page goes on over the next pages.
        for (bool fresh = false; l.height > bodyBottom_ - y_ + kEps; fresh = true) {
          auto [head, rest] = SplitLine(l, bodyBottom_ - y_);
          // fresh means a page was just opened for this line. If still nothing fits, another page
          // would not help, and the loop would not end.
          if (head.height <= 0 && fresh) break;  // not one text line fits on a page
          if (head.height > 0) PlaceLine(head, &t);
          StartPage();
          // A record that runs over several pages counts for each of them, so their headers and
          // footers show it.
          if (record >= 0) NoteRecord(record);
          if (hasHeading && t.repeatHeading) PlaceHeading(heading);
          l = std::move(rest);
        }
        PlaceLine(l, &t);
      }
    };

    const int levels = static_cast<int>(t.groups.size());
    const TGroupRanges ranges = GroupRanges(t);
    // A group header reads its fields from the first record of the group and a footer from the
    // last, while the range covers the whole group for both.
    auto groupScope = [&](int l, int r, bool atEnd) {
      const int first = ranges.first[l][r], last = ranges.last[l][r];
      return TScope{atEnd ? last : first, first, last};
    };
    for (int r = 0; r < n; ++r) {
      std::vector<TLine> block;
      // Outer headers come before inner ones. They share a block with the record's line and so are
      // not left behind at the foot of a page.
      for (int l = 0; l < levels; ++l)
        if (ranges.first[l][r] == r && t.groups[l].header)
          block.push_back(RowLine(t, *t.groups[l].header, shown, groupScope(l, r, false)));
      const TScope scope = levels > 0 ? groupScope(levels - 1, r, false) : Whole(r);
      // The record itself is current, but its range is that of the innermost group, or all records
      // if the table has no groups.
      TLine line = RecordLine(t, shown, {r, scope.first, scope.last});
      const bool printed = !line.skip;
      if (printed) block.push_back(std::move(line));
      // A suppressed record is not noted for the page, even when its group headers are printed.
      if (!block.empty()) placeBlock(block, printed ? r : -1);
      // Footers close from the innermost group outwards. Each is a block of its own, so it can
      // move to the next page without the record's line.
      for (int l = levels - 1; l >= 0; --l)
        if (ranges.last[l][r] == r && t.groups[l].footer)
          placeBlock({RowLine(t, *t.groups[l].footer, shown, groupScope(l, r, true))}, -1);
    }
    if (t.total) {
      // Printed even without records; placeBlock then puts the heading above it.
      placeBlock({RowLine(t, *t.total, shown, Whole(LastRecord()))}, -1);
    } else if (n == 0 && hasHeading) {
      // With neither records nor a total the heading stands alone, as the sign of an empty table.
      EnsureSpace(heading.height);
      PlaceHeading(heading);
    }
  }

  // ---- transposed bands ----

  void PlaceTransposed(const TReportTransposed& t) {
    // Turns the table on its side: each record is a column and each line of the project a row.
    // Records that do not fit side by side go on in further blocks below, with the labels
    // repeated.
    const int count = Count();
    const TScope top = Whole(count > 0 ? 0 : -1);
    if (!values_.Holds(t.visible, top, t.line)) return;
    std::vector<const TReportTransposedLine*> lines;
    for (const TReportTransposedLine& l : t.lines)
      if (values_.Holds(l.visible, top, t.line)) lines.push_back(&l);
    // A width of 170 with labels of 50 and columns of 30 holds four records in a block. At least
    // one is taken, or the loop below would not advance.
    const int perBlock = std::max(1, static_cast<int>((width_ - t.labelWidth + kEps) / t.columnWidth));
    const double minRow = t.rowHeight > 0 ? t.rowHeight : 0;
    const bool hasHeading = !t.labelHeading.empty() || !t.headingField.empty() || !t.headings.empty();
    // Runs once even with no records, so the labels are printed all the same.
    for (int first = 0; first < std::max(count, 1); first += perBlock) {
      const int end = std::min(count, first + perBlock);
      if (first > 0) y_ += ReportLineHeight(t.font);  // gap between blocks
      // Column -1 is the label column; the others count from 0 within the block.
      auto cellAt = [&](int column, const std::string& text, const TReportFont& font, TReportAlign align,
                        bool wrap) {
        const double x = column < 0 ? left_ : left_ + t.labelWidth + column * t.columnWidth;
        return FitCell(x, column < 0 ? t.labelWidth : t.columnWidth, text, font, align, rvTop, wrap, {});
      };
      TLine heading{
          {cellAt(-1, values_.Expand(t.labelHeading, top, t.line), t.headingFont, raLeft, true)}, 0, t.frame};
      for (int r = first; r < end; ++r) {
        std::string text;
        // The field takes precedence over the fixed headings. Those are picked by the record's
        // number and not by its place in the block, so the second block goes on where the first
        // ended.
        if (!t.headingField.empty())
          text = values_.Lookup(t.dataset + "." + t.headingField, r);
        else if (r < static_cast<int>(t.headings.size()))
          text = t.headings[r];
        heading.cells.push_back(cellAt(r - first, text, t.headingFont, t.align, true));
      }
      heading.height = hasHeading ? LineHeight(heading.cells, minRow) : 0;
      bool headingPlaced = false;
      for (const TReportTransposedLine* line : lines) {
        TLine cells{{cellAt(-1, line->label, t.font, raLeft, true)}, 0, t.frame};
        for (int r = first; r < end; ++r)
          cells.cells.push_back(
              cellAt(r - first, values_.CellValue(t.dataset, line->field, {}, line->map, Whole(r), t.line),
                     t.font, t.align, false));
        cells.height = LineHeight(cells.cells, minRow);
        // Room for the heading is asked together with the first row, so it does not stand alone at
        // the foot of a page. Rows are not split here; an empty page takes one of any height.
        if (EnsureSpace(cells.height + (hasHeading && !headingPlaced ? heading.height : 0)) &&
            t.repeatHeading)
          headingPlaced = false;
        if (hasHeading && !headingPlaced) {
          PlaceLine(heading, nullptr);
          headingPlaced = true;
        }
        // Each row shows all records of the block, so any page with one of its rows counts from
        // the block's first record to its last.
        for (int r = first; r < end; ++r) NoteRecord(r);
        PlaceLine(cells, nullptr);
      }
    }
  }

  // ---- pages ----

  void FinishPages() {
    const int last = LastRecord();
    // LayoutBand writes to the last page of doc_. The pages are therefore taken out and put back
    // one at a time, so that each is the last while its header and footer are made.
    std::vector<TReportPage> pagesDone = std::move(doc_.pages);
    doc_.pages.clear();
    for (size_t i = 0; i < pagesDone.size(); ++i) {
      // Header and footer are placed with this page as the current one.
      doc_.pages.push_back(std::move(pagesDone[i]));
      values_.SetPage(static_cast<int>(i + 1));
      const TPageInfo& pi = info_[i];
      // On a page without records the header shows record 0 if it is the first page, otherwise the
      // last record. The footer then takes the same record as the header.
      const int first = pi.firstRecord >= 0 ? pi.firstRecord : (i == 0 ? 0 : last);
      const int lastOnPage = pi.lastRecord >= 0 ? pi.lastRecord : first;
      // The body's boxes are set aside and appended again, so header and footer come first in the
      // page's list.
      std::vector<TReportBox> body = std::move(Page().boxes);
      Page().boxes.clear();
      LayoutBand(p_.header, p_.marginTop, Whole(first), true);
      LayoutBand(p_.footer, p_.pageHeight - p_.marginBottom - Extent(p_.footer), Whole(lastOnPage), true);
      Page().boxes.insert(Page().boxes.end(), std::make_move_iterator(body.begin()),
                          std::make_move_iterator(body.end()));
    }
    // The total is known only here. Until now the texts carry a mark in its place, which is
    // replaced in each box, body included.
    const std::string pages = std::to_string(doc_.pages.size());
    const std::string mark = TReportValueContext::kPagesMark;
    for (TReportPage& page : doc_.pages)
      for (TReportBox& b : page.boxes)
        for (size_t pos; (pos = b.text.find(mark)) != std::string::npos;)
          b.text.replace(pos, mark.size(), pages);
    // A document that is part of a job is left without this step.
    if (!partOfJob_) NumberJobPages(doc_);
  }

  // Project and data are held by reference and must outlive the layout, which RenderReport ensures
  // by running it within one expression.
  const TReportProject& p_;
  const TReportData& d_;
  TReportValueContext values_;
  bool partOfJob_;
  TReportDocument doc_;
  // Grows in step with doc_.pages in StartPage and is read by the same index in FinishPages.
  std::vector<TPageInfo> info_;
  double left_ = 0, width_ = 0, bodyTop_ = 0, bodyBottom_ = 0, y_ = 0;
  bool pageHasContent_ = false;
  // Set by each table or transposed element, even one that printed nothing; from then on free
  // bands take the last record instead of the first.
  bool afterRecords_ = false;
};

}  // namespace

// Each call builds its own layout, so nothing carries over from one report to the next. Errors in
// the project or the data leave as exceptions, without a partial document.
TReportDocument RenderReport(const TReportProject& project, const TReportData& data, bool partOfJob) {
  return TLayout(project, data, partOfJob).Run();
}
