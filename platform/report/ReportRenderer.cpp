#include "ReportRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>

void TReportValues::Set(const std::string& name, const std::string& value) {
  const auto it = index_.find(name);
  if (it != index_.end()) {
    items_[it->second].second = value;
    return;
  }
  index_.emplace(name, items_.size());
  items_.emplace_back(name, value);
}

const std::string* TReportValues::Find(const std::string& name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? nullptr : &items_[it->second].second;
}

void TReportValues::Clear() {
  items_.clear();
  index_.clear();
}

namespace {

// Measured on an image of 720 dpi so that hinting does not distort the widths.
constexpr double kMeasureDpi = 720;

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

double PxToMm(double px) { return px * 25.4 / kMeasureDpi; }

constexpr double kPadX = 1.0, kPadY = 0.5;
constexpr double kEps = 1e-6;
const std::string kPagesMarker = "\x01PAGES\x01";

std::vector<std::string> SplitLines(const std::string& text) {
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

class TLayout {
 public:
  TLayout(const TReportProject& p, const TReportData& d) : p_(p), d_(d) {
    left_ = p.marginLeft;
    width_ = p.pageWidth - p.marginLeft - p.marginRight;
    bodyTop_ = p.marginTop + Extent(p.header);
    bodyBottom_ = p.pageHeight - p.marginBottom - Extent(p.footer);
    if (bodyBottom_ - bodyTop_ < 10) throw EReportProjectError("Kopf- und Fußbereich lassen auf der Seite von " + p.fileName + " keinen Platz.");
  }

  TReportDocument Run() {
    StartPage();
    const int last = static_cast<int>(d_.records.size()) - 1;
    for (size_t i = 0; i < p_.body.size(); ++i) {
      const TReportBodyElement& e = p_.body[i];
      if (const auto* band = std::get_if<TReportBand>(&e)) {
        // Free bands before any table show the first record, after one the last.
        PlaceFreeBand(*band, afterRecords_ ? last : 0);
      } else if (const auto* table = std::get_if<TReportTable>(&e)) {
        PlaceTable(*table);
        afterRecords_ = true;
      } else if (const auto* t = std::get_if<TReportTransposed>(&e)) {
        PlaceTransposed(*t);
        afterRecords_ = true;
      }
    }
    FinishPages();
    return std::move(doc_);
  }

 private:
  struct TPageInfo {
    int firstRecord = -1, lastRecord = -1;
  };

  TReportPage& Page() { return doc_.pages.back(); }
  int PageNo() const { return static_cast<int>(doc_.pages.size()); }

  void StartPage() {
    TReportPage page;
    page.width = p_.pageWidth;
    page.height = p_.pageHeight;
    doc_.pages.push_back(std::move(page));
    info_.emplace_back();
    y_ = bodyTop_;
    pageHasContent_ = false;
  }

  // New page unless the block of height h fits; an empty page takes it anyway.
  bool EnsureSpace(double h) {
    if (y_ + h <= bodyBottom_ + kEps || !pageHasContent_) return false;
    StartPage();
    return true;
  }

  void NoteRecord(int record) {
    TPageInfo& pi = info_.back();
    if (pi.firstRecord < 0) pi.firstRecord = record;
    pi.lastRecord = record;
  }

  std::string Lookup(const std::string& name, int record) const {
    if (name == "Page") return std::to_string(PageNo());
    if (name == "Pages") return kPagesMarker;
    if (record >= 0 && record < static_cast<int>(d_.records.size()))
      if (const std::string* v = d_.records[record].Find(name)) return *v;
    if (const std::string* v = d_.variables.Find(name)) return *v;
    return {};
  }

  std::string Expand(const std::string& text, int record) const {
    return ExpandPlaceholders(text, [&](const std::string& name) { return Lookup(name, record); });
  }

  static double ItemHeight(const TReportTextItem& item) {
    return item.height > 0 ? item.height : ReportLineHeight(item.font);
  }

  static double Extent(const TReportBand& band) {
    double h = band.height;
    for (const TReportTextItem& item : band.items) h = std::max(h, item.y + ItemHeight(item));
    return h;
  }

  void AddText(double x, double y, double w, double h, const std::string& text, const TReportFont& font,
               TReportAlign align) {
    if (text.empty()) return;
    Page().boxes.push_back({x, y, w, h, text, font, align, false});
  }

  void AddFrame(double x, double y, double w, double h) {
    TReportBox b;
    b.x = x, b.y = y, b.width = w, b.height = h, b.frame = true;
    Page().boxes.push_back(std::move(b));
  }

  std::vector<std::string> ItemLines(const TReportTextItem& item, int record) const {
    const std::string text = Expand(item.text, record);
    if (item.wrap) return WrapReportText(text, item.font, item.width);
    std::string one = text;
    std::replace(one.begin(), one.end(), '\n', ' ');
    return {one};
  }

  // Places the band's items at top; returns the height it took.
  double PlaceBand(const TReportBand& band, double top, int record) {
    double h = band.height;
    for (const TReportTextItem& item : band.items) {
      const std::vector<std::string> lines = ItemLines(item, record);
      const double lh = ReportLineHeight(item.font);
      const double boxH = lines.size() == 1 ? std::max(lh, ItemHeight(item)) : lh;
      for (size_t i = 0; i < lines.size(); ++i)
        AddText(left_ + item.x, top + item.y + i * lh, item.width, boxH, lines[i], item.font, item.align);
      const double itemH = std::max(ItemHeight(item), lines.size() * lh);
      if (item.frame) AddFrame(left_ + item.x, top + item.y, item.width, itemH);
      h = std::max(h, item.y + itemH);
    }
    return h;
  }

  double MeasureBand(const TReportBand& band, int record) const {
    double h = band.height;
    for (const TReportTextItem& item : band.items)
      h = std::max(h, item.y + std::max(ItemHeight(item), ItemLines(item, record).size() * ReportLineHeight(item.font)));
    return h;
  }

  void PlaceFreeBand(const TReportBand& band, int record) {
    EnsureSpace(MeasureBand(band, record));
    y_ += PlaceBand(band, y_, record);
    pageHasContent_ = true;
  }

  // A line of cells: texts (each already wrapped) in the given widths.
  struct TCell {
    std::vector<std::string> lines;
    double width;
    TReportAlign align;
  };

  static double CellsHeight(const std::vector<TCell>& cells, const TReportFont& font, double minHeight) {
    size_t lines = 1;
    for (const TCell& c : cells) lines = std::max(lines, c.lines.size());
    return std::max(minHeight, lines * ReportLineHeight(font) + 2 * kPadY);
  }

  void PlaceCells(const std::vector<TCell>& cells, const TReportFont& font, double height, bool frame) {
    const double lh = ReportLineHeight(font);
    double x = left_;
    for (const TCell& c : cells) {
      if (frame) AddFrame(x, y_, c.width, height);
      for (size_t i = 0; i < c.lines.size(); ++i)
        AddText(x + kPadX, y_ + kPadY + i * lh, std::max(0.0, c.width - 2 * kPadX), lh, c.lines[i], font, c.align);
      x += c.width;
    }
    y_ += height;
    pageHasContent_ = true;
  }

  static TCell MakeCell(const std::string& text, const TReportFont& font, double width, TReportAlign align, bool wrap) {
    if (wrap) return {WrapReportText(text, font, std::max(0.0, width - 2 * kPadX)), width, align};
    std::string one = text;
    std::replace(one.begin(), one.end(), '\n', ' ');
    return {{one}, width, align};
  }

  void PlaceTable(const TReportTable& t) {
    std::vector<TCell> heading;
    bool hasHeading = false;
    for (const TReportColumn& c : t.columns) {
      heading.push_back(MakeCell(Expand(c.heading, 0), t.headingFont, c.width, c.align, true));
      hasHeading = hasHeading || !c.heading.empty();
    }
    const double minRow = t.rowHeight > 0 ? t.rowHeight : 0;
    const double headingH = hasHeading ? CellsHeight(heading, t.headingFont, minRow) : 0;
    bool headingPlaced = false;
    for (int r = 0; r < static_cast<int>(d_.records.size()); ++r) {
      std::vector<TCell> cells;
      for (const TReportColumn& c : t.columns) {
        const std::string* v = d_.records[r].Find(t.dataset + "." + c.field);
        cells.push_back(MakeCell(v ? *v : std::string(), t.font, c.width, c.align, c.wrap));
      }
      const double rowH = CellsHeight(cells, t.font, minRow);
      // The heading never stands alone at the foot of a page.
      const bool needHeading = hasHeading && !headingPlaced;
      if (EnsureSpace(rowH + (needHeading ? headingH : 0)) && hasHeading && t.repeatHeading) headingPlaced = false;
      if (hasHeading && (!headingPlaced)) {
        PlaceCells(heading, t.headingFont, headingH, t.frame);
        headingPlaced = true;
      }
      NoteRecord(r);
      PlaceCells(cells, t.font, rowH, t.frame);
    }
    if (d_.records.empty() && hasHeading) {
      EnsureSpace(headingH);
      PlaceCells(heading, t.headingFont, headingH, t.frame);
    }
  }

  void PlaceTransposed(const TReportTransposed& t) {
    const int count = static_cast<int>(d_.records.size());
    const int perBlock = std::max(1, static_cast<int>((width_ - t.labelWidth + kEps) / t.columnWidth));
    const double minRow = t.rowHeight > 0 ? t.rowHeight : 0;
    const bool hasHeading = !t.labelHeading.empty() || !t.headingField.empty() || !t.headings.empty();
    for (int first = 0; first < std::max(count, 1); first += perBlock) {
      const int end = std::min(count, first + perBlock);
      if (first > 0) y_ += ReportLineHeight(t.font);  // gap between blocks
      std::vector<TCell> heading{MakeCell(t.labelHeading, t.headingFont, t.labelWidth, raLeft, true)};
      for (int r = first; r < end; ++r) {
        std::string text;
        if (!t.headingField.empty()) {
          if (const std::string* v = d_.records[r].Find(t.dataset + "." + t.headingField)) text = *v;
        } else if (r < static_cast<int>(t.headings.size())) {
          text = t.headings[r];
        }
        heading.push_back(MakeCell(text, t.headingFont, t.columnWidth, t.align, true));
      }
      const double headingH = hasHeading ? CellsHeight(heading, t.headingFont, minRow) : 0;
      bool headingPlaced = false;
      for (const TReportTransposedLine& line : t.lines) {
        std::vector<TCell> cells{MakeCell(line.label, t.font, t.labelWidth, raLeft, true)};
        for (int r = first; r < end; ++r) {
          const std::string* v = d_.records[r].Find(t.dataset + "." + line.field);
          cells.push_back(MakeCell(v ? *v : std::string(), t.font, t.columnWidth, t.align, false));
        }
        const double rowH = CellsHeight(cells, t.font, minRow);
        if (EnsureSpace(rowH + (hasHeading && !headingPlaced ? headingH : 0)) && t.repeatHeading) headingPlaced = false;
        if (hasHeading && !headingPlaced) {
          PlaceCells(heading, t.headingFont, headingH, t.frame);
          headingPlaced = true;
        }
        for (int r = first; r < end; ++r) NoteRecord(r);
        PlaceCells(cells, t.font, rowH, t.frame);
      }
    }
  }

  void FinishPages() {
    const int last = static_cast<int>(d_.records.size()) - 1;
    const std::string pages = std::to_string(doc_.pages.size());
    std::vector<TReportPage> pagesDone = std::move(doc_.pages);
    doc_.pages.clear();
    for (size_t i = 0; i < pagesDone.size(); ++i) {
      // Header and footer are placed with this page as the current one.
      doc_.pages.push_back(std::move(pagesDone[i]));
      const TPageInfo& pi = info_[i];
      const int first = pi.firstRecord >= 0 ? pi.firstRecord : (i == 0 ? 0 : last);
      const int lastOnPage = pi.lastRecord >= 0 ? pi.lastRecord : first;
      std::vector<TReportBox> body = std::move(Page().boxes);
      Page().boxes.clear();
      PlaceBand(p_.header, p_.marginTop, first);
      PlaceBand(p_.footer, p_.pageHeight - p_.marginBottom - Extent(p_.footer), lastOnPage);
      Page().boxes.insert(Page().boxes.end(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
    }
    for (TReportPage& page : doc_.pages)
      for (TReportBox& b : page.boxes)
        for (size_t pos; (pos = b.text.find(kPagesMarker)) != std::string::npos;) b.text.replace(pos, kPagesMarker.size(), pages);
  }

  const TReportProject& p_;
  const TReportData& d_;
  TReportDocument doc_;
  std::vector<TPageInfo> info_;
  double left_ = 0, width_ = 0, bodyTop_ = 0, bodyBottom_ = 0, y_ = 0;
  bool pageHasContent_ = false;
  bool afterRecords_ = false;
};

}  // namespace

double ReportTextWidth(const std::string& text, const TReportFont& font) {
  return PxToMm(QFontMetricsF(ToQFont(font), &MeasureDevice()).horizontalAdvance(QString::fromStdString(text)));
}

double ReportLineHeight(const TReportFont& font) {
  return PxToMm(QFontMetricsF(ToQFont(font), &MeasureDevice()).height());
}

std::vector<std::string> WrapReportText(const std::string& text, const TReportFont& font, double width) {
  const QFontMetricsF fm(ToQFont(font), &MeasureDevice());
  const double limit = width * kMeasureDpi / 25.4;
  std::vector<std::string> out;
  for (const std::string& paragraph : SplitLines(text)) {
    const QStringList words = QString::fromStdString(paragraph).split(' ', Qt::SkipEmptyParts);
    QString line;
    auto flush = [&] {
      out.push_back(line.toStdString());
      line.clear();
    };
    for (QString word : words) {
      const QString candidate = line.isEmpty() ? word : line + ' ' + word;
      if (fm.horizontalAdvance(candidate) <= limit) {
        line = candidate;
        continue;
      }
      if (!line.isEmpty()) flush();
      // A word wider than the line is broken where it overflows.
      while (fm.horizontalAdvance(word) > limit && word.size() > 1) {
        int n = 1;
        while (n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= limit) ++n;
        out.push_back(word.left(n).toStdString());
        word = word.mid(n);
      }
      line = word;
    }
    flush();
  }
  return out;
}

TReportDocument RenderReport(const TReportProject& project, const TReportData& data) {
  return TLayout(project, data).Run();
}
