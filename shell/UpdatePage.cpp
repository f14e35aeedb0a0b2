#include "UpdatePage.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QChar>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>
#include <QTextListFormat>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace {

TUpdatePageDocument::TResourceProbe& Probe() {
  static TUpdatePageDocument::TResourceProbe probe;
  return probe;
}

// Lists deeper than this are shown at this depth.
constexpr int kMaxListDepth = 8;
// Paragraphs, headings and items of a page, at most; the rest is not shown.
constexpr int kMaxBlocks = 2000;
// Items of one list before it goes on as another.
constexpr int kMaxListItems = 200;
// Characters of a word before a place to break it is put in.
constexpr int kMaxWordLength = 64;
// Code units of one grapheme cluster, at most: a letter with a few marks,
// or the longest emoji sequence, has far fewer; a cluster of thousands of
// marks takes the layout seconds and is no text to read.
constexpr int kMaxClusterLength = 64;
// A link address longer than this is no address of the service's page.
constexpr std::size_t kMaxHrefLength = 2048;

// Elements whose content is no text of the page: skipped whole.
constexpr std::array<std::string_view, 8> kSkipped = {"script", "style", "title",  "template",
                                                      "svg",    "math",  "object", "iframe"};
// Elements that begin and end a paragraph of their own.
constexpr std::array<std::string_view, 27> kBlocks = {
    "p",          "div", "section", "article", "header", "footer",   "main",    "nav",        "aside",
    "blockquote", "pre", "address", "center",  "form",   "fieldset", "figure",  "figcaption", "dl",
    "dt",         "dd",  "hr",      "caption", "table",  "tr",       "details", "summary",    "legend"};

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The named character references a page of the service uses; any other
// stays as written.
QString NamedEntity(const QString& name) {
  static const std::pair<const char*, char16_t> kNamed[] = {
      {"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},     {"apos", u'\''},
      {"nbsp", 0x00A0},  {"auml", 0x00E4},  {"ouml", 0x00F6},  {"uuml", 0x00FC},   {"Auml", 0x00C4},
      {"Ouml", 0x00D6},  {"Uuml", 0x00DC},  {"szlig", 0x00DF}, {"euro", 0x20AC},   {"copy", 0x00A9},
      {"reg", 0x00AE},   {"ndash", 0x2013}, {"mdash", 0x2014}, {"hellip", 0x2026}, {"laquo", 0x00AB},
      {"raquo", 0x00BB}, {"bdquo", 0x201E}, {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"lsquo", 0x2018},
      {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"bull", 0x2022},  {"middot", 0x00B7}, {"deg", 0x00B0},
      {"sect", 0x00A7},  {"para", 0x00B6},  {"times", 0x00D7}, {"eacute", 0x00E9}, {"shy", 0x00AD}};
  for (const auto& [entity, character] : kNamed)
    if (name == QLatin1String(entity)) return QString(QChar(character));
  return QString();
}

// Character references resolved: "&amp;", "&#252;", "&#xFC;" and the names above.
QString Decoded(std::string_view bytes) {
  const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (!text.contains(u'&')) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A reference is short: its end is looked for in the next few characters only.
    qsizetype semicolon = -1;
    if (text[i] == u'&')
      for (qsizetype j = i + 1; j < text.size() && j <= i + 10 && semicolon < 0; ++j)
        if (text[j] == u';') semicolon = j;
    if (semicolon < 0) {
      out += text[i];
      continue;
    }
    const QString name = text.mid(i + 1, semicolon - i - 1);
    QString replacement;
    if (name.startsWith(u'#')) {
      bool ok = false;
      const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16)
                                                                                : name.mid(1).toUInt(&ok, 10);
      if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
        const char32_t character = code;
        replacement = QString::fromUcs4(&character, 1);
      }
    } else {
      replacement = NamedEntity(name);
    }
    if (replacement.isEmpty()) {
      out += text[i];
      continue;
    }
    out += replacement;
    i = semicolon;
  }
  return out;
}

// Builds the document: one block a paragraph, heading or list item, text
// with its emphasis and links.
class TPageBuilder {
 public:
  explicit TPageBuilder(QTextDocument& page) : cursor_(&page) {
    baseSize_ = page.defaultFont().pointSizeF();
    if (baseSize_ <= 0) baseSize_ = 10;
  }

  bool HasText() const { return hasText_; }

  void Text(std::string_view bytes) {
    if (full_) return;
    for (const QChar c : Decoded(bytes)) {
      if (IsSpace(c)) {
        // One space for a run of them, where it stands: in the words'
        // emphasis or link before it.
        if (afterText_ && !needBlock_ && !spaceLast_) {
          run_ += u' ';
          spaceLast_ = true;
        }
        continue;
      }
      if (!blockOpen_ || needBlock_) {
        OpenBlock();
        if (full_) return;
      }
      // A word longer than a line may be broken anywhere: without a place
      // to break it the layout tries every length of it on every line.
      wordLength_ = spaceLast_ ? 0 : wordLength_ + 1;
      if (wordLength_ >= kMaxWordLength) {
        run_ += QChar(0x200B);
        wordLength_ = 0;
      }
      spaceLast_ = false;
      afterText_ = true;
      hasText_ = true;
      run_ += c;
    }
  }

  // The text not yet put in, in the emphasis it was read in.
  void Flush() {
    if (run_.isEmpty()) return;
    QTextCharFormat format;
    static constexpr double kHeadingSizes[] = {1.0, 1.6, 1.4, 1.2, 1.1, 1.0, 1.0};
    format.setFontPointSize(baseSize_ * kHeadingSizes[heading_]);
    format.setFontWeight(bold_ > 0 || heading_ > 0 ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic_ > 0);
    if (!href_.isEmpty() && static_cast<std::size_t>(href_.size()) <= kMaxHrefLength) {
      format.setAnchor(true);
      format.setAnchorHref(href_);
      format.setForeground(QBrush(Qt::blue));
      format.setFontUnderline(true);
    }
    cursor_.insertText(run_, format);
    run_.clear();
  }

  // A tag that changes the emphasis, a link or the block ends the text read
  // before it; cells, line breaks and other tags run on.
  static bool EndsText(const std::string& name) {
    return name == "b" || name == "strong" || name == "i" || name == "em" || name == "cite" ||
           name == "var" || name == "dfn" || name == "a" || name == "ul" || name == "ol" || name == "li" ||
           (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') || OneOf(name, kBlocks);
  }

  void StartTag(const std::string& name, const std::string& href) {
    if (EndsText(name)) Flush();
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      needBlock_ = true;
      heading_ = name[1] - '0';
    } else if (name == "ul" || name == "ol") {
      needBlock_ = true;
      if (lists_.size() < static_cast<std::size_t>(kMaxListDepth))
        lists_.push_back({nullptr, name == "ol"});
      else
        ++deeperLists_;
    } else if (name == "li") {
      needBlock_ = true;
      itemPending_ = true;
      ++items_;
    } else if (name == "br") {
      if (blockOpen_ && !needBlock_ && !full_) {
        DropTrailingSpace();
        run_ += QChar::LineSeparator;
        afterText_ = false;
        wordLength_ = 0;
      }
    } else if (name == "td" || name == "th") {
      // Cells of a row stand apart in their line.
      if (afterText_ && !needBlock_ && !spaceLast_ && !full_) {
        run_ += u' ';
        spaceLast_ = true;
      }
    } else if (name == "b" || name == "strong") {
      ++bold_;
    } else if (name == "i" || name == "em" || name == "cite" || name == "var" || name == "dfn") {
      ++italic_;
    } else if (name == "a") {
      href_ = QString::fromStdString(href).trimmed();
    } else if (OneOf(name, kBlocks)) {
      needBlock_ = true;
    }
  }

  void EndTag(const std::string& name) {
    if (EndsText(name)) Flush();
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      needBlock_ = true;
      heading_ = 0;
    } else if (name == "ul" || name == "ol") {
      needBlock_ = true;
      if (deeperLists_ > 0)
        --deeperLists_;
      else if (!lists_.empty())
        lists_.pop_back();
      // Items left open end with their list.
      items_ = std::min(items_, static_cast<int>(lists_.size()) + deeperLists_);
    } else if (name == "li") {
      needBlock_ = true;
      itemPending_ = false;
      items_ = std::max(0, items_ - 1);
    } else if (name == "b" || name == "strong") {
      bold_ = std::max(0, bold_ - 1);
    } else if (name == "i" || name == "em" || name == "cite" || name == "var" || name == "dfn") {
      italic_ = std::max(0, italic_ - 1);
    } else if (name == "a") {
      href_.clear();
    } else if (OneOf(name, kBlocks)) {
      needBlock_ = true;
    }
  }

 private:
  struct TListLevel {
    QTextList* list;
    bool ordered;
  };

  // A block and a line end without the space of the markup before them.
  void DropTrailingSpace() {
    if (spaceLast_) {
      if (!run_.isEmpty())
        run_.chop(1);
      else
        cursor_.deletePreviousChar();
    }
    spaceLast_ = false;
  }

  void OpenBlock() {
    if (blocks_ >= kMaxBlocks) {
      full_ = true;
      return;
    }
    DropTrailingSpace();
    Flush();
    ++blocks_;
    QTextBlockFormat block;
    if (heading_ > 0) {
      block.setHeadingLevel(heading_);
      block.setTopMargin(8);
      block.setBottomMargin(4);
    } else {
      block.setBottomMargin(itemPending_ || items_ > 0 ? 2 : 6);
      // Text of an item after its first paragraph stands at the item's indent.
      if (!itemPending_ && items_ > 0 && !lists_.empty()) block.setIndent(static_cast<int>(lists_.size()));
    }
    if (!used_)
      cursor_.setBlockFormat(block);
    else
      cursor_.insertBlock(block);
    used_ = true;
    if (itemPending_ && heading_ == 0) {
      if (lists_.empty()) lists_.push_back({nullptr, false});  // an item outside any list
      TListLevel& level = lists_.back();
      // The engine renumbers a whole list for each item added: a long list
      // goes on as a new one.
      if (!level.list || level.list->count() == 0 || level.list->count() >= kMaxListItems) {
        QTextListFormat format;
        format.setStyle(level.ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        format.setIndent(static_cast<int>(lists_.size()));
        level.list = cursor_.createList(format);
      } else {
        level.list->add(cursor_.block());
      }
    }
    itemPending_ = false;
    blockOpen_ = true;
    needBlock_ = false;
    afterText_ = false;
    wordLength_ = 0;
  }

  QTextCursor cursor_;
  double baseSize_ = 10;
  bool used_ = false;  // the document's first block holds something
  bool blockOpen_ = false;
  bool needBlock_ = false;
  bool spaceLast_ = false;  // the last character put in is a space
  int wordLength_ = 0;
  int blocks_ = 0;
  bool full_ = false;  // no more blocks: the rest of the page is not shown
  bool afterText_ = false;
  bool hasText_ = false;
  bool itemPending_ = false;
  int items_ = 0;
  int heading_ = 0;
  int bold_ = 0;
  int italic_ = 0;
  int deeperLists_ = 0;
  QString href_;
  QString run_;
  std::vector<TListLevel> lists_;
};

// The position after the end of the element name starting at pos.
std::size_t NameEnd(std::string_view html, std::size_t pos) {
  while (pos < html.size() && (std::isalnum(static_cast<unsigned char>(html[pos])) || html[pos] == '-' ||
                               html[pos] == ':' || html[pos] == '_'))
    ++pos;
  return pos;
}

// Reads the attributes of a start tag from pos to its '>'; href gets the
// one kept. Returns the position after the tag, npos when it does not end.
std::size_t ReadAttributes(std::string_view html, std::size_t pos, std::string& href) {
  while (pos < html.size()) {
    const char c = html[pos];
    if (c == '>') return pos + 1;
    if (std::isspace(static_cast<unsigned char>(c)) || c == '/') {
      ++pos;
      continue;
    }
    const std::size_t nameStart = pos;
    while (pos < html.size() && !std::isspace(static_cast<unsigned char>(html[pos])) && html[pos] != '=' &&
           html[pos] != '>' && html[pos] != '/')
      ++pos;
    const std::string name = Lower(html.substr(nameStart, pos - nameStart));
    while (pos < html.size() && std::isspace(static_cast<unsigned char>(html[pos]))) ++pos;
    if (pos >= html.size() || html[pos] != '=') continue;
    ++pos;
    while (pos < html.size() && std::isspace(static_cast<unsigned char>(html[pos]))) ++pos;
    std::size_t valueStart = pos, valueEnd = pos;
    if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
      const std::size_t close = html.find(html[pos], pos + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      valueStart = pos + 1;
      valueEnd = close;
      pos = close + 1;
    } else {
      while (pos < html.size() && !std::isspace(static_cast<unsigned char>(html[pos])) && html[pos] != '>')
        ++pos;
      valueEnd = pos;
    }
    if (name == "href") href = Decoded(html.substr(valueStart, valueEnd - valueStart)).toStdString();
  }
  return std::string_view::npos;
}

// The position of "</name" at or after pos, letters without case; npos when none.
std::size_t FindEndTag(std::string_view html, std::size_t pos, const std::string& name) {
  while ((pos = html.find("</", pos)) != std::string_view::npos) {
    const std::size_t end = NameEnd(html, pos + 2);
    if (Lower(html.substr(pos + 2, end - pos - 2)) == name) return pos;
    pos += 2;
  }
  return std::string_view::npos;
}

}  // namespace

void TUpdatePageDocument::SetResourceProbe(TResourceProbe probe) { Probe() = std::move(probe); }

void TUpdatePageDocument::TellResource(int type, const QUrl& name) {
  if (Probe()) Probe()(type, name);
}

QVariant TUpdatePageDocument::loadResource(int type, const QUrl& name) {
  TellResource(type, name);
  return QVariant();
}

bool BuildUpdatePage(TUpdatePageDocument& page, std::string_view html) {
  if (html.size() > kUpdatePageMaxBytes) {
    std::size_t cut = kUpdatePageMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(html[cut]) & 0xC0) == 0x80) --cut;
    html = html.substr(0, cut);
  }
  page.clear();
  page.setUndoRedoEnabled(false);
  TPageBuilder builder(page);
  std::size_t pos = 0;
  while (pos < html.size()) {
    const std::size_t open = html.find('<', pos);
    if (open == std::string_view::npos) {
      builder.Text(html.substr(pos));
      break;
    }
    const char next = open + 1 < html.size() ? html[open + 1] : '\0';
    const bool tag =
        std::isalpha(static_cast<unsigned char>(next)) || next == '/' || next == '!' || next == '?';
    if (!tag) {
      builder.Text(html.substr(pos, open + 1 - pos));
      pos = open + 1;
      continue;
    }
    builder.Text(html.substr(pos, open - pos));
    if (html.compare(open, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", open + 4);
      pos = end == std::string_view::npos ? html.size() : end + 3;
    } else if (next == '!' || next == '?') {
      const std::size_t end = html.find('>', open);
      pos = end == std::string_view::npos ? html.size() : end + 1;
    } else if (next == '/') {
      const std::size_t nameEnd = NameEnd(html, open + 2);
      const std::string name = Lower(html.substr(open + 2, nameEnd - open - 2));
      const std::size_t end = html.find('>', nameEnd);
      pos = end == std::string_view::npos ? html.size() : end + 1;
      if (!name.empty()) builder.EndTag(name);
    } else {
      const std::size_t nameEnd = NameEnd(html, open + 1);
      const std::string name = Lower(html.substr(open + 1, nameEnd - open - 1));
      std::string href;
      const std::size_t end = ReadAttributes(html, nameEnd, href);
      pos = end == std::string_view::npos ? html.size() : end;
      if (OneOf(name, kSkipped)) {
        const std::size_t close = FindEndTag(html, pos, name);
        if (close == std::string_view::npos) break;
        const std::size_t closeEnd = html.find('>', close);
        pos = closeEnd == std::string_view::npos ? html.size() : closeEnd + 1;
      } else {
        builder.StartTag(name, name == "a" ? href : std::string());
      }
    }
  }
  builder.Flush();
  // The places to break a long word put in are no part of what was sent.
  return builder.HasText() && ClustersReadable(page.toPlainText().remove(QChar(0x200B)));
}

bool ClustersReadable(const QString& text) {
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
  int start = 0;
  for (int end = clusters.toNextBoundary(); end >= 0; end = clusters.toNextBoundary()) {
    if (end - start > kMaxClusterLength) return false;
    start = end;
  }
  return true;
}

bool LaysOutInTime(QTextDocument& page, qreal width, std::chrono::milliseconds bound) {
  QElapsedTimer timer;
  timer.start();
  page.setTextWidth(width);
  page.documentLayout()->documentSize();
  return timer.elapsed() <= bound.count();
}
