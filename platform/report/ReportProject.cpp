/*
 * Reads a report layout from XML into a TReportProject and refuses attributes, elements and sizes
 * it cannot honour, naming the file and, where known, the line. LoadReportProject reads the maps
 * first, then hands each remaining element to a TReader method; those pass fonts down from the
 * outer element to the inner one. Sizes are checked against the page after the whole file is read,
 * because the page element may stand last. Errors leave as EReportProjectError, which
 * TReportJob::PrintStart turns into a result code. VisitNames later walks the loaded project for
 * the name lists that TReportProject offers.
 */
#include "ReportProject.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

[[noreturn]] void FailAt(const std::string& file, int line, const std::string& what) {
  std::string where = file;
  if (line > 0) where += " (Zeile " + std::to_string(line) + ")";
  throw EReportProjectError("Fehler in der Projektdatei " + where + ": " + what);
}

// A null node is allowed and gives a message without a line, as LoadReportProject needs when there
// is no root element.
[[noreturn]] void Fail(const std::string& file, const XMLNode* at, const std::string& what) {
  FailAt(file, at ? at->GetLineNum() : 0, what);
}

using TNames = std::initializer_list<const char*>;

// A line of a larger font is taller than the largest page.
constexpr double kMaxFontSize = 400;
// Allow accepts these wherever its font argument is true, which has to go together with a call of
// Font for the same element; otherwise a font attribute would be accepted and then ignored.
const TNames kFontAttributes = {"font", "size", "bold", "italic"};

// Holds references, not copies: maps is the project's own list, so entries added after the reader
// is built are seen by KnownMap. Both referenced objects must outlive the reader. The methods are
// const and keep no state between elements.
struct TReader {
  const std::string& file;
  const std::vector<TReportMap>& maps;

  [[noreturn]] void Fail(const XMLNode* e, const std::string& what) const { ::Fail(file, e, what); }

  // The reader would drop what it does not read: text anywhere, and
  // elements inside an element that holds none (leaf).
  void Content(const XMLElement* e, bool leaf) const {
    // XML comments are neither text nor element and pass. CDATA counts as text in tinyxml2 and is
    // refused, while indentation between elements creates no node in its default whitespace mode.
    for (const XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
      if (n->ToText())
        Fail(n, std::string("Text in <") + e->Value() + "> wird nicht gedruckt (text= verwenden)");
      if (leaf && n->ToElement())
        Fail(n, std::string("<") + e->Value() + "> enthält keine Elemente, auch kein <" + n->Value() + ">");
    }
  }

  // Every attribute of e is one of names (or of the font's, with font).
  void Allow(const XMLElement* e, TNames names, bool font = false) const {
    // A misspelt attribute would otherwise be silently ignored; here it stops the load, and the
    // message carries the element's line.
    for (const XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
      auto known = [&](TNames list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const char* n) { return std::strcmp(n, a->Name()) == 0; });
      };
      if (!known(names) && !(font && known(kFontAttributes)))
        Fail(e, std::string("<") + e->Value() + "> kennt kein Attribut " + a->Name() + "=");
    }
  }

  double Number(const XMLElement* e, const char* name, double fallback) const {
    const char* text = e->Attribute(name);
    if (!text) return fallback;
    double v;
    // from_chars also reads "inf" and "nan", hence the isfinite test. With negative numbers
    // refused here too, callers that test for <= 0 are catching a zero. The fallback is for an
    // absent attribute; a bad one is an error.
    if (!ParseMm(text, v) || !std::isfinite(v) || v < 0)
      Fail(e, std::string("ungültige Zahl in ") + name + "=\"" + text + "\"");
    return v;
  }

  bool Flag(const XMLElement* e, const char* name, bool fallback) const {
    const char* text = e->Attribute(name);
    if (!text) return fallback;
    if (std::strcmp(text, "1") == 0) return true;
    if (std::strcmp(text, "0") == 0) return false;
    Fail(e, std::string(name) + " muss 0 oder 1 sein");
  }

  std::optional<bool> OptionalFlag(const XMLElement* e, const char* name) const {
    if (!e->Attribute(name)) return std::nullopt;
    return Flag(e, name, false);
  }

  std::string Text(const XMLElement* e, const char* name, bool required = false) const {
    const char* text = e->Attribute(name);
    // required asks for the attribute, not for content: value="" passes, and an empty map entry
    // relies on that.
    if (!text && required) Fail(e, std::string("<") + e->Value() + "> braucht " + name + "=");
    return text ? text : "";
  }

  // A text with placeholders; each must be well formed and name a known map.
  std::string Template(const XMLElement* e, const char* name) const {
    std::string text = Text(e, name);
    // Unclosed placeholders are caught before the text is taken apart. In "${A} ${B" the search
    // from 0 finds a brace, the one from 5 finds none and the load fails.
    for (size_t open = text.find("${"); open != std::string::npos; open = text.find("${", open + 2))
      if (text.find('}', open + 2) == std::string::npos)
        Fail(e, std::string(name) + "=: \"${\" ohne schließende \"}\"");
    for (const std::string& inner : PlaceholderTexts(text)) {
      TReportPlaceholder p;
      try {
        p = ParsePlaceholder(inner);
      } catch (const EReportSyntaxError& err) {
        Fail(e, err.Message());
      }
      if (!p.map.empty()) KnownMap(e, p.map);
    }
    return text;
  }

  std::string MapName(const XMLElement* e) const {
    std::string name = Text(e, "map");
    if (!name.empty()) KnownMap(e, name);
    return name;
  }

  // Compares exactly, case included. The maps have to be read before any element that names one,
  // or a valid name would be reported as unknown.
  void KnownMap(const XMLElement* e, const std::string& name) const {
    if (std::none_of(maps.begin(), maps.end(), [&](const TReportMap& m) { return m.name == name; }))
      Fail(e, "unbekannte Zuordnung \"" + name + "\" (kein <Map name=\"" + name + "\">)");
  }

  TReportCondition Condition(const XMLElement* e, const char* name) const {
    const char* text = e->Attribute(name);
    // An absent attribute gives an empty condition, and LoadReportProject counts a column with an
    // empty one as always shown. A syntax error is rethrown below with file and line.
    if (!text) return {};
    try {
      return TReportCondition::Parse(text);
    } catch (const EReportSyntaxError& err) {
      Fail(e, err.Message());
    }
  }

  TReportAlign Align(const XMLElement* e, TReportAlign fallback, const char* name = "align") const {
    const char* text = e->Attribute(name);
    if (!text) return fallback;
    if (std::strcmp(text, "left") == 0) return raLeft;
    if (std::strcmp(text, "center") == 0) return raCenter;
    if (std::strcmp(text, "right") == 0) return raRight;
    Fail(e, std::string(name) + "=\"" + text + "\" (left, center oder right)");
  }

  std::optional<TReportVAlign> VAlign(const XMLElement* e, const char* name = "valign") const {
    const char* text = e->Attribute(name);
    // No value leaves the choice to the caller: Item and Table settle on rvTop, while Cell, Row
    // and Column store it as not set.
    if (!text) return std::nullopt;
    if (std::strcmp(text, "top") == 0) return rvTop;
    if (std::strcmp(text, "center") == 0) return rvCenter;
    if (std::strcmp(text, "bottom") == 0) return rvBottom;
    Fail(e, std::string(name) + "=\"" + text + "\" (top, center oder bottom)");
  }

  TReportFit Fit(const XMLElement* e, TReportFit fit) const {
    if (const char* text = e->Attribute("fit")) {
      // Each mode replaces the two switches but carries minSize over, so the caller's smallest
      // size survives unless minSize= gives another. shrink and number both set the first switch,
      // number the last one as well.
      if (std::strcmp(text, "shrink") == 0)
        fit = {true, fit.minSize, false};
      else if (std::strcmp(text, "number") == 0)
        fit = {true, fit.minSize, true};
      else if (std::strcmp(text, "ellipsis") == 0)
        fit = {false, fit.minSize, false};
      else
        Fail(e, std::string("fit=\"") + text + "\" (ellipsis, shrink oder number)");
    }
    fit.minSize = Number(e, "minSize", fit.minSize);
    LeastSize(e, "minSize", fit.minSize);
    return fit;
  }

  bool DateFormat(const XMLElement* e) const {
    const char* text = e->Attribute("format");
    if (!text) return false;
    if (std::strcmp(text, "date") != 0) Fail(e, std::string("format=\"") + text + "\" (date)");
    return true;
  }

  // No printed text is smaller than kReportMinSize, however it is set.
  void LeastSize(const XMLElement* e, const char* attribute, double size) const {
    if (size < kReportMinSize)
      Fail(e, std::string(attribute) + "=\"" + FormatMm(size) + "\": Schrift bleibt mindestens " +
                  FormatMm(kReportMinSize) + " pt groß");
  }

  TReportFont Font(const XMLElement* e, TReportFont font) const {
    // Each attribute overrides just its own part of the inherited font. With size="12" on a band
    // and bold="1" on a text inside it, the text gets 12 points in bold; bold="0" would switch an
    // inherited bold off.
    if (const char* family = e->Attribute("font")) font.family = family;
    font.size = Number(e, "size", font.size);
    LeastSize(e, "size", font.size);
    if (font.size > kMaxFontSize) Fail(e, "Schriftgröße " + FormatMm(font.size) + " passt auf keine Seite");
    font.bold = Flag(e, "bold", font.bold);
    font.italic = Flag(e, "italic", font.italic);
    return font;
  }

  void Expect(const XMLElement* e, TNames names) const {
    for (const char* n : names)
      if (std::strcmp(e->Value(), n) == 0) return;
    std::string list;
    for (const char* n : names) list += (list.empty() ? "<" : ", <") + std::string(n) + ">";
    Fail(e, std::string("<") + e->Value() + "> ist hier nicht erlaubt, erwartet " + list);
  }

  TReportItem Item(const XMLElement* t, const TReportFont& font) const {
    // Band's Expect has let through three element names, so what is neither Text nor Tick below is
    // an Image. The attributes they share are read first; Allow then decides per kind which were
    // permitted at all.
    Content(t, true);
    TReportItem item;
    item.line = t->GetLineNum();
    const std::string kind = t->Value();
    item.x = Number(t, "x", 0);
    item.y = Number(t, "y", 0);
    item.width = Number(t, "width", 0);
    item.height = Number(t, "height", 0);
    item.visible = Condition(t, "if");
    item.align = Align(t, raLeft);
    if (kind == "Text") {
      Allow(t,
            {"x", "y", "baseline", "width", "height", "text", "align", "valign", "wrap", "lines", "frame",
             "fit", "minSize", "if"},
            true);
      // Stored only when given, because a baseline of 0 is a position too. The size checks use it
      // in place of y when it is there.
      if (t->Attribute("baseline")) item.baseline = Number(t, "baseline", 0);
      item.text = Template(t, "text");
      item.font = Font(t, font);
      item.valign = VAlign(t).value_or(rvTop);
      item.wrap = Flag(t, "wrap", false);
      const double lines = Number(t, "lines", 0);
      // Tested while still a double, since the cast would turn 2.5 into 2 without notice. An
      // absent lines= reads as 0, and maxLines then stays 0.
      if (lines < 0 || lines != std::floor(lines)) Fail(t, "lines= ist eine ganze Zahl ab 1");
      if (lines > 0 && !item.wrap) Fail(t, "lines= gilt nur mit wrap=\"1\"");
      item.maxLines = static_cast<int>(lines);
      item.frame = Flag(t, "frame", false);
      item.fit = Fit(t, item.fit);
    } else if (kind == "Tick") {
      Allow(t, {"x", "y", "width", "height", "mark", "checked", "frame", "if"}, true);
      item.kind = TReportItem::ikTick;
      if (item.width <= 0) item.width = 4;
      // Depends on the line before: with no sizes the tick is 4 by 4 mm, with width="6" alone it
      // is 6 by 6.
      if (item.height <= 0) item.height = item.width;
      item.text = t->Attribute("mark") ? Text(t, "mark") : "X";
      item.checked = Condition(t, "checked");
      if (item.checked.Empty()) Fail(t, "<Tick> braucht checked=");
      item.frame = Flag(t, "frame", true);
      item.font = Font(t, font);
      item.align = raCenter;
      item.valign = rvCenter;
    } else {
      Allow(t, {"x", "y", "width", "height", "file", "align", "if"});
      item.kind = TReportItem::ikImage;
      item.file = Text(t, "file", true);
      std::string normal = item.file;
      std::replace(normal.begin(), normal.end(), '\\', '/');
      // "\Icons\Logo.png" is the program's way to write a path below its folder.
      if (item.file.empty() || item.file.front() == '/')
        Fail(t, "file= muss unterhalb des Programmordners liegen");
      // Goes through the path segment by segment; pos may equal the length, so the part after a
      // trailing slash is looked at too. "Icons/../Logo.png" fails at its second segment, whereas
      // a name such as "a..b" is compared as a whole and passes.
      for (size_t pos = 0; pos <= normal.size();) {
        const size_t slash = std::min(normal.find('/', pos), normal.size());
        if (normal.compare(pos, slash - pos, "..") == 0 && slash - pos == 2)
          Fail(t, "file= darf nicht aus dem Programmordner führen (\"..\")");
        pos = slash + 1;
      }
      if (item.height <= 0) Fail(t, "<Image> braucht height= größer als 0");
    }
    if (item.width <= 0) Fail(t, "<" + kind + "> braucht width= größer als 0");
    return item;
  }

  // conditional is true for bands of the body. For page header and footer Allow refuses if= and
  // keepWithPrevious=, so the two reads further down give an empty condition and false.
  TReportBand Band(const XMLElement* e, const TReportFont& inherited, bool conditional) const {
    if (conditional)
      Allow(e, {"height", "if", "keepWithPrevious"}, true);
    else
      Allow(e, {"height"}, true);
    Content(e, false);
    TReportBand band;
    band.line = e->GetLineNum();
    band.height = Number(e, "height", 0);
    band.visible = Condition(e, "if");
    band.keepWithPrevious = Flag(e, "keepWithPrevious", false);
    const TReportFont font = Font(e, inherited);
    for (const XMLElement* t = e->FirstChildElement(); t; t = t->NextSiblingElement()) {
      Expect(t, {"Text", "Tick", "Image"});
      band.items.push_back(Item(t, font));
    }
    return band;
  }

  TReportCell Cell(const XMLElement* c, const TReportFont& font) const {
    Allow(c, {"span", "field", "text", "map", "format", "align", "valign", "wrap", "fit", "minSize"}, true);
    Content(c, true);
    TReportCell cell;
    cell.line = c->GetLineNum();
    const std::string span = Text(c, "span");
    if (span == "all") {
      // A span of 0 means the rest of the row; Row counts it as the columns still free at that
      // point.
      cell.span = 0;
    } else if (!span.empty()) {
      cell.span = static_cast<int>(Number(c, "span", 1));
      // The text is compared with the number written back, which refuses "1.5" (cast to 1), "02"
      // and "2.0" alike.
      if (cell.span < 1 || std::to_string(cell.span) != span)
        Fail(c, "span= muss eine ganze Zahl ab 1 oder \"all\" sein");
    }
    cell.field = Text(c, "field");
    cell.text = Template(c, "text");
    if (!cell.field.empty() && !cell.text.empty()) Fail(c, "<Cell> hat entweder field= oder text=");
    cell.map = MapName(c);
    cell.font = Font(c, font);
    cell.align = Align(c, raLeft);
    cell.valign = VAlign(c);
    cell.wrap = Flag(c, "wrap", false);
    cell.dateFormat = DateFormat(c);
    cell.fit = Fit(c, cell.fit);
    return cell;
  }

  // <Row>, a group's <Header> and <Footer>, <Total>: cells, or text= as one
  // cell over every column.
  TReportRow Row(const XMLElement* e, const TReportFont& inherited, bool isTemplate, size_t columns) const {
    // isTemplate marks the Row elements of a table, the only rows that take if=. For the others
    // Allow refuses it, so when stays empty. columns counts all columns of the table, those with
    // if= included.
    Content(e, false);
    if (isTemplate)
      Allow(e, {"if", "height", "shade", "frame", "valign", "text", "align"}, true);
    else
      Allow(e, {"height", "shade", "frame", "valign", "text", "align"}, true);
    TReportRow row;
    row.line = e->GetLineNum();
    row.when = Condition(e, "if");
    row.height = Number(e, "height", 0);
    row.shade = Number(e, "shade", 0);
    if (row.shade > 1) Fail(e, "shade= liegt zwischen 0 und 1");
    row.frame = OptionalFlag(e, "frame");
    row.valign = VAlign(e);
    const TReportFont font = Font(e, inherited);
    for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      Expect(c, {"Cell"});
      row.cells.push_back(Cell(c, font));
    }
    if (e->Attribute("text")) {
      if (!row.cells.empty()) Fail(e, std::string("<") + e->Value() + "> hat entweder text= oder <Cell>");
      TReportCell all;
      all.line = row.line;
      // text= is shorthand for one cell across the whole row, made here so that later code meets
      // cells only.
      all.span = 0;
      all.text = Template(e, "text");
      all.font = font;
      all.align = Align(e, raLeft);
      row.cells.push_back(std::move(all));
    }
    // Cells beyond the columns would be dropped without a word.
    size_t used = 0;
    for (const TReportCell& c : row.cells) {
      // With 5 columns, a cell of span 2 and one with "all" give 2 and then 2 + 3 = 5; a third
      // cell finds used at 5 and is refused at its own line. Spans of 2 and 4 reach 6 and fail
      // after the loop at the row's line.
      if (used >= columns)
        FailAt(file, c.line,
               std::string("<") + e->Value() + "> hat mehr Zellen als die Tabelle Spalten (" +
                   std::to_string(columns) + ")");
      used += c.span == 0 ? columns - used : c.span;
    }
    if (used > columns)
      Fail(e, std::string("<") + e->Value() + "> überspannt mehr Spalten, als die Tabelle hat (" +
                  std::to_string(columns) + ")");
    return row;
  }

  // Calls itself for nested groups. Columns end up in one flat list in document order, while path
  // holds the indices of the heading groups open at the moment, outermost first. Each call has to
  // leave path as it found it.
  void Columns(const XMLElement* e, TReportTable& table, std::vector<int>& path, bool templated) const {
    for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      const std::string name = c->Value();
      if (name == "Columns") {
        Allow(c, {"heading", "align", "if"});
        Content(c, false);
        TReportHeadingGroup g;
        g.line = c->GetLineNum();
        g.heading = Template(c, "heading");
        g.align = Align(c, raCenter);
        g.visible = Condition(c, "if");
        g.level = static_cast<int>(path.size());
        // The index is taken before push_back, so it is the place g is about to get. An index
        // stays right when the vector grows, where a pointer would not.
        path.push_back(static_cast<int>(table.headingGroups.size()));
        table.headingGroups.push_back(std::move(g));
        const size_t before = table.columns.size();
        Columns(c, table, path, templated);
        if (table.columns.size() == before) Fail(c, "<Columns> ohne <Column>");
        path.pop_back();
      } else if (name == "Column") {
        table.columns.push_back(Column(c, table, path, templated));
      } else if (e->Value() == std::string("Columns")) {
        // Directly below Table, Row, Group and Total come by here too and are left for Table to
        // read; inside a Columns element they are errors.
        Expect(c, {"Column", "Columns"});
      }
    }
  }

  TReportColumn Column(const XMLElement* c, const TReportTable& table, const std::vector<int>& path,
                       bool templated) const {
    Allow(c,
          {"field", "text", "map", "format", "heading", "width", "align", "headingAlign", "valign", "wrap",
           "rotate", "fit", "minSize", "if"},
          true);
    Content(c, true);
    TReportColumn col;
    col.line = c->GetLineNum();
    col.field = Text(c, "field");
    col.text = Template(c, "text");
    // With Row elements in the table the cells bring the content, so a column may give no more
    // than heading and width.
    if (col.field.empty() && col.text.empty() && !templated) Fail(c, "<Column> braucht field= oder text=");
    if (!col.field.empty() && !col.text.empty()) Fail(c, "<Column> hat entweder field= oder text=");
    col.map = MapName(c);
    col.heading = Template(c, "heading");
    col.width = Number(c, "width", col.width);
    if (col.width <= 0) Fail(c, "width= muss größer als 0 sein");
    col.align = Align(c, raLeft);
    // Assigned only when given; Align's fallback would otherwise force every heading to the left.
    if (c->Attribute("headingAlign")) col.headingAlign = Align(c, raLeft, "headingAlign");
    col.valign = VAlign(c);
    col.font = Font(c, table.font);
    col.wrap = Flag(c, "wrap", false);
    col.dateFormat = DateFormat(c);
    col.rotate = Flag(c, "rotate", false);
    col.fit = Fit(c, col.fit);
    col.visible = Condition(c, "if");
    col.groups = path;
    return col;
  }

  TReportTable Table(const XMLElement* e, const TReportFont& inherited) const {
    Allow(e,
          {"dataset", "rowHeight", "headingHeight", "repeatHeading", "frame", "headingBold", "headingSize",
           "headingShade", "headingRule", "rowRule", "valign", "headingValign", "headingMinSize", "if"},
          true);
    Content(e, false);
    TReportTable table;
    table.line = e->GetLineNum();
    table.dataset = Text(e, "dataset", true);
    table.font = Font(e, inherited);
    table.headingFont = table.font;
    table.headingFont.bold = Flag(e, "headingBold", true);
    table.headingFont.size = Number(e, "headingSize", table.font.size);
    LeastSize(e, "headingSize", table.headingFont.size);
    table.headingFit.minSize = Number(e, "headingMinSize", table.headingFit.minSize);
    LeastSize(e, "headingMinSize", table.headingFit.minSize);
    table.rowHeight = Number(e, "rowHeight", 0);
    table.headingHeight = Number(e, "headingHeight", 0);
    table.repeatHeading = Flag(e, "repeatHeading", true);
    table.frame = Flag(e, "frame", true);
    table.headingShade = Number(e, "headingShade", 0);
    if (table.headingShade > 1) Fail(e, "headingShade= liegt zwischen 0 und 1");
    table.headingRule = Flag(e, "headingRule", false);
    table.rowRule = Flag(e, "rowRule", false);
    table.valign = VAlign(e).value_or(rvTop);
    table.headingValign = VAlign(e, "headingValign").value_or(rvTop);
    table.visible = Condition(e, "if");

    bool templated = false;
    for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      Expect(c, {"Column", "Columns", "Row", "Group", "Total"});
      // A Row may stand after the columns, yet Column has to know of it beforehand, hence this
      // pass over the children ahead of the reading.
      templated = templated || std::strcmp(c->Value(), "Row") == 0;
    }
    std::vector<int> path;
    // Must come before the rows, which check their spans against the finished column count.
    Columns(e, table, path, templated);
    bool total = false;
    for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      const std::string name = c->Value();
      if (name == "Row") {
        table.rows.push_back(Row(c, table.font, true, table.columns.size()));
      } else if (name == "Total") {
        if (total) Fail(c, "<Total> doppelt");
        table.total = Row(c, table.font, false, table.columns.size());
        total = true;
      } else if (name == "Group") {
        Allow(c, {"field"});
        Content(c, false);
        TReportGroup g;
        g.line = c->GetLineNum();
        g.field = Text(c, "field", true);
        for (const XMLElement* h = c->FirstChildElement(); h; h = h->NextSiblingElement()) {
          Expect(h, {"Header", "Footer"});
          std::optional<TReportRow>& slot = std::strcmp(h->Value(), "Header") == 0 ? g.header : g.footer;
          if (slot) Fail(h, std::string("<") + h->Value() + "> doppelt");
          slot = Row(h, table.font, false, table.columns.size());
        }
        table.groups.push_back(std::move(g));
      }
    }
    if (table.columns.empty()) Fail(e, "<Table> ohne <Column>");
    return table;
  }

  TReportTransposed Transposed(const XMLElement* e, const TReportFont& inherited) const {
    Allow(e,
          {"dataset", "labelWidth", "columnWidth", "labelHeading", "headingField", "headings", "rowHeight",
           "align", "repeatHeading", "frame", "headingBold", "if"},
          true);
    Content(e, false);
    TReportTransposed t;
    t.line = e->GetLineNum();
    t.dataset = Text(e, "dataset", true);
    t.font = Font(e, inherited);
    t.headingFont = t.font;
    t.headingFont.bold = Flag(e, "headingBold", true);
    t.labelHeading = Template(e, "labelHeading");
    t.headingField = Text(e, "headingField");
    const std::string headings = Text(e, "headings");
    // Keeps empty parts, so that positions hold: "A;B;" gives "A", "B" and an empty third, because
    // pos reaches the length 4 and is still within the bound. An empty attribute gives no headings
    // at all.
    for (size_t pos = 0; !headings.empty() && pos <= headings.size();) {
      const size_t semi = std::min(headings.find(';', pos), headings.size());
      t.headings.push_back(headings.substr(pos, semi - pos));
      pos = semi + 1;
    }
    t.labelWidth = Number(e, "labelWidth", t.labelWidth);
    t.columnWidth = Number(e, "columnWidth", t.columnWidth);
    if (t.columnWidth <= 0) Fail(e, "columnWidth muss größer als 0 sein");
    t.rowHeight = Number(e, "rowHeight", 0);
    t.align = Align(e, raRight);
    t.repeatHeading = Flag(e, "repeatHeading", true);
    t.frame = Flag(e, "frame", true);
    t.visible = Condition(e, "if");
    for (const XMLElement* l = e->FirstChildElement(); l; l = l->NextSiblingElement()) {
      Expect(l, {"Line"});
      Allow(l, {"field", "label", "map", "if"});
      Content(l, true);
      t.lines.push_back({Text(l, "field", true), Template(l, "label"), MapName(l), Condition(l, "if")});
    }
    if (t.lines.empty()) Fail(e, "<Transposed> ohne <Line>");
    return t;
  }

  void Page(const XMLElement* e, TReportProject& p) const {
    Allow(e, {"format", "orientation", "margin", "marginLeft", "marginTop", "marginRight", "marginBottom"});
    Content(e, true);
    // A missing attribute means A4 portrait; without a Page element this method is not called and
    // the project's own defaults stand.
    const std::string format = e->Attribute("format") ? e->Attribute("format") : "A4";
    struct Size {
      const char* name;
      double w, h;
    };
    static const Size sizes[] = {
        {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}};
    const auto it =
        std::find_if(std::begin(sizes), std::end(sizes), [&](const Size& s) { return format == s.name; });
    if (it == std::end(sizes)) Fail(e, "unbekanntes Seitenformat \"" + format + "\"");
    p.pageWidth = it->w;
    p.pageHeight = it->h;
    const std::string orientation = e->Attribute("orientation") ? e->Attribute("orientation") : "portrait";
    if (orientation == "landscape")
      std::swap(p.pageWidth, p.pageHeight);
    else if (orientation != "portrait")
      Fail(e, "orientation=\"" + orientation + "\" (portrait oder landscape)");
    // margin= sets all four sides and a side's own attribute wins: margin="10" with
    // marginLeft="20" gives 20 on the left and 10 elsewhere.
    const double all = Number(e, "margin", 15);
    p.marginLeft = Number(e, "marginLeft", all);
    p.marginTop = Number(e, "marginTop", all);
    p.marginRight = Number(e, "marginRight", all);
    p.marginBottom = Number(e, "marginBottom", all);
    if (p.marginLeft + p.marginRight >= p.pageWidth || p.marginTop + p.marginBottom >= p.pageHeight)
      Fail(e, "die Ränder lassen keinen Platz auf der Seite");
  }

  TReportMap Map(const XMLElement* e) const {
    Allow(e, {"name", "type", "default"});
    Content(e, false);
    TReportMap m;
    m.name = Text(e, "name", true);
    const std::string type = e->Attribute("type") ? e->Attribute("type") : "text";
    if (type != "text" && type != "integer") Fail(e, "type=\"" + type + "\" (text oder integer)");
    m.integer = type == "integer";
    if (e->Attribute("default")) {
      // The flag is needed because an empty text is a possible default and would look like none.
      m.hasDefault = true;
      m.defaultText = Text(e, "default");
    }
    for (const XMLElement* x = e->FirstChildElement(); x; x = x->NextSiblingElement()) {
      Expect(x, {"Entry"});
      Allow(x, {"value", "text"});
      Content(x, true);
      // The number is 0 until the next test fills it. An integer map may hold an entry with an
      // empty value, which is not parsed and keeps the 0.
      TReportMapEntry entry{Text(x, "value", true), 0, Text(x, "text", true)};
      if (m.integer && !entry.value.empty() && !ParseReportInteger(entry.value, entry.number))
        Fail(x, "value=\"" + entry.value + "\" ist keine ganze Zahl (type=\"integer\")");
      m.entries.push_back(std::move(entry));
    }
    return m;
  }
};

// Without measuring: a line of the font, as the text measure gives it within
// a few per cent (enough to refuse a layout that cannot fit).
double ApproxLineHeight(const TReportFont& font) { return font.size * 25.4 / 72 * 1.15; }

// The band reaches as far as its lowest item, even past its own height. With height 5, a 10 point
// text at y 3 without a height adds 10 × 25.4 / 72 × 1.15 = 4.06 mm, so the result is 7.06.
double ApproxExtent(const TReportBand& band) {
  double h = band.height;
  for (const TReportItem& item : band.items)
    h = std::max(
        h, item.baseline.value_or(item.y) + (item.height > 0 ? item.height : ApproxLineHeight(item.font)));
  return h;
}

// Every position and size must fit the page: a box beyond the margins, or a
// band, row or heading taller than the page body, cannot be printed.
void CheckFitsPage(const TReportProject& p) {
  const std::string& file = p.fileName;
  const double width = p.pageWidth - p.marginLeft - p.marginRight;
  const double header = ApproxExtent(p.header), footer = ApproxExtent(p.footer);
  // What is left for the body on one page. A4 with margins of 15 and no bands has 297 - 30 = 267
  // mm; a header of 20 and a footer of 10 leave 237.
  const double room = p.pageHeight - p.marginTop - p.marginBottom - header - footer;
  // Absorbs rounding in sums of fractions, so that widths adding up to exactly the page width are
  // not refused.
  constexpr double kEps = 1e-6;
  if (room < 10)
    FailAt(file, p.header.line ? p.header.line : p.footer.line,
           "Kopf- und Fußbereich (" + FormatMm(header) + " und " + FormatMm(footer) +
               " mm) lassen auf der Seite keinen Platz");
  auto tall = [&](int line, const char* what, double h) {
    if (h > room + kEps)
      FailAt(file, line,
             std::string(what) + " " + FormatMm(h) + " mm ist höher als der Platz einer Seite (" +
                 FormatMm(room) + " mm)");
  };
  auto band = [&](const TReportBand& b, bool body) {
    // body is false for page header and footer: their heights are already taken off room, so just
    // their widths are checked.
    for (const TReportItem& item : b.items) {
      if (item.x + item.width > width + kEps)
        FailAt(file, item.line,
               "x + width = " + FormatMm(item.x + item.width) +
                   " mm liegt außerhalb der Seite, die zwischen den Rändern " + FormatMm(width) + " mm hat");
      if (body) tall(item.line, "das Element mit", item.baseline.value_or(item.y) + item.height);
    }
    if (body) tall(b.line, "das Band mit", b.height);
  };
  band(p.header, false);
  band(p.footer, false);
  for (const TReportBodyElement& element : p.body) {
    if (const auto* b = std::get_if<TReportBand>(&element)) band(*b, true);
    if (const auto* t = std::get_if<TReportTable>(&element)) {
      tall(t->line, "rowHeight", t->rowHeight);
      tall(t->line, "headingHeight", t->headingHeight);
      for (const TReportRow& r : t->rows) tall(r.line, "die Zeile mit", r.height);
      for (const TReportGroup& g : t->groups)
        for (const auto* r : {&g.header, &g.footer})
          if (*r) tall((*r)->line, "die Zeile mit", (*r)->height);
      if (t->total) tall(t->total->line, "die Zeile mit", t->total->height);
    }
    if (const auto* t = std::get_if<TReportTransposed>(&element)) {
      tall(t->line, "rowHeight", t->rowHeight);
      if (t->labelWidth + t->columnWidth > width + kEps)
        FailAt(file, t->line,
               "labelWidth + columnWidth = " + FormatMm(t->labelWidth + t->columnWidth) +
                   " mm, die Seite hat zwischen den Rändern " + FormatMm(width) + " mm");
    }
  }
}

void AddOnce(std::vector<std::string>& names, const std::string& name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// Walks every name a project reads; fields(name) for those that must be
// fields of the records, other(name) for those that may be variables too.
// compared(name) hears, in addition, each name a condition compares.
template <class Field, class Other, class Compared>
void VisitNames(const TReportProject& p, Field&& field, Other&& other, Compared&& compared) {
  // Sums and running totals are worked out over records, so their names go to field; a plain value
  // may also be a variable and goes to other. The remaining kinds report nothing.
  auto text = [&](const std::string& t) {
    for (const std::string& inner : PlaceholderTexts(t)) {
      const TReportPlaceholder ph = ParsePlaceholder(inner);
      if (ph.kind == TReportPlaceholder::pkValue) other(ph.name);
      if (ph.kind == TReportPlaceholder::pkSum || ph.kind == TReportPlaceholder::pkRunning) field(ph.name);
    }
  };
  auto condition = [&](const TReportCondition& c) {
    // kReportPageName is left out, so conditions on it add to neither list. Other compared names
    // are reported twice, to other as names in use and to compared, so ReferencedNames needs no
    // handling of conditions of its own.
    for (const std::string& n : c.Names())
      if (n != kReportPageName) {
        other(n);
        compared(n);
      }
  };
  auto band = [&](const TReportBand& b) {
    condition(b.visible);
    for (const TReportItem& item : b.items) {
      condition(item.visible);
      condition(item.checked);
      text(item.text);
    }
  };
  auto row = [&](const std::string& dataset, const TReportRow& r) {
    condition(r.when);
    for (const TReportCell& c : r.cells) {
      // Bound fields are written without their dataset and get it here: field X of dataset
      // DataBlock0 is reported as DataBlock0.X. Names in placeholders and conditions are passed on
      // as they stand.
      if (!c.field.empty()) field(dataset + "." + c.field);
      text(c.text);
    }
  };
  band(p.header);
  for (const TReportBodyElement& element : p.body) {
    if (const auto* b = std::get_if<TReportBand>(&element)) band(*b);
    if (const auto* t = std::get_if<TReportTable>(&element)) {
      condition(t->visible);
      for (const TReportHeadingGroup& g : t->headingGroups) {
        condition(g.visible);
        text(g.heading);
      }
      for (const TReportColumn& c : t->columns) {
        condition(c.visible);
        if (!c.field.empty()) field(t->dataset + "." + c.field);
        text(c.text);
        text(c.heading);
      }
      for (const TReportGroup& g : t->groups) {
        field(t->dataset + "." + g.field);
        if (g.header) row(t->dataset, *g.header);
        if (g.footer) row(t->dataset, *g.footer);
      }
      for (const TReportRow& r : t->rows) row(t->dataset, r);
      if (t->total) row(t->dataset, *t->total);
    }
    if (const auto* t = std::get_if<TReportTransposed>(&element)) {
      condition(t->visible);
      text(t->labelHeading);
      if (!t->headingField.empty()) field(t->dataset + "." + t->headingField);
      for (const TReportTransposedLine& l : t->lines) {
        condition(l.visible);
        field(t->dataset + "." + l.field);
        text(l.label);
      }
    }
  }
  band(p.footer);
}

}  // namespace

// Repeats stay in the list, unlike in the TReportProject methods below. ParsePlaceholder throws
// EReportSyntaxError on a malformed placeholder, and that reaches the caller.
std::vector<std::string> PlaceholderNames(const std::string& text) {
  std::vector<std::string> names;
  for (const std::string& inner : PlaceholderTexts(text)) {
    const TReportPlaceholder p = ParsePlaceholder(inner);
    if (!p.name.empty()) names.push_back(p.name);
  }
  return names;
}

// Returns null for an unknown name. The pointer goes into maps and is valid until that vector
// changes.
const TReportMap* TReportProject::FindMap(const std::string& name) const {
  const auto it = std::find_if(maps.begin(), maps.end(), [&](const TReportMap& m) { return m.name == name; });
  return it == maps.end() ? nullptr : &*it;
}

std::vector<std::string> TReportProject::ReferencedNames() const {
  std::vector<std::string> names;
  // The same callback serves fields and other names, so the list follows the layout: header, body,
  // footer.
  auto add = [&](const std::string& n) { AddOnce(names, n); };
  VisitNames(*this, add, add, [](const std::string&) {});
  return names;
}

// Only the field callback collects, so values that could as well be variables are missing here,
// even when they appear among ReferencedNames.
std::vector<std::string> TReportProject::BoundFieldNames() const {
  std::vector<std::string> names;
  const auto none = [](const std::string&) {};
  VisitNames(
      *this, [&](const std::string& n) { AddOnce(names, n); }, none, none);
  return names;
}

std::vector<std::string> TReportProject::ConditionNames() const {
  std::vector<std::string> names;
  const auto none = [](const std::string&) {};
  VisitNames(*this, none, none, [&](const std::string& n) { AddOnce(names, n); });
  return names;
}

// The caller gets a complete project or an exception, never a partly read one.
TReportProject LoadReportProject(const std::string& path) {
  tinyxml2::XMLDocument xml;
  if (const tinyxml2::XMLError error = xml.LoadFile(path.c_str()); error != tinyxml2::XML_SUCCESS) {
    // Failures to open or read the file are told apart from bad XML, for which a line number means
    // something.
    if (error == tinyxml2::XML_ERROR_FILE_NOT_FOUND ||
        error == tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED || error == tinyxml2::XML_ERROR_FILE_READ_ERROR)
      throw EReportProjectError("Die Projektdatei " + path + " konnte nicht geöffnet werden.");
    throw EReportProjectError("Die Projektdatei " + path + " ist kein gültiges XML (Zeile " +
                              std::to_string(xml.ErrorLineNum()) + "): " + xml.ErrorStr());
  }
  const XMLElement* root = xml.RootElement();
  if (!root || std::strcmp(root->Value(), "Report") != 0)
    Fail(path, root, "das Wurzelelement muss <Report> sein");

  TReportProject p;
  p.fileName = path;
  // Maps first, so that every element can name one wherever it stands.
  const TReader r{path, p.maps};
  for (const XMLElement* e = root->FirstChildElement("Map"); e; e = e->NextSiblingElement("Map")) {
    TReportMap m = r.Map(e);
    if (p.FindMap(m.name)) Fail(path, e, "die Zuordnung \"" + m.name + "\" gibt es schon");
    p.maps.push_back(std::move(m));
  }
  // The root takes font attributes only; they are the base each band, table and transposed table
  // starts from, so they are read ahead of the loop.
  r.Allow(root, {}, true);
  r.Content(root, false);
  p.font = r.Font(root, p.font);
  bool page = false, header = false, footer = false;
  for (const XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string name = e->Value();
    if (name == "Map") continue;
    // The flags make a second Page, Header or Footer fail its test and run on to the last branch,
    // whose message covers unknown and repeated elements alike.
    if (name == "Page" && !page) {
      r.Page(e, p);
      page = true;
    } else if (name == "Header" && !header) {
      p.header = r.Band(e, p.font, false);
      header = true;
    } else if (name == "Footer" && !footer) {
      p.footer = r.Band(e, p.font, false);
      footer = true;
    } else if (name == "Band") {
      p.body.emplace_back(r.Band(e, p.font, true));
    } else if (name == "Table") {
      p.body.emplace_back(r.Table(e, p.font));
    } else if (name == "Transposed") {
      p.body.emplace_back(r.Transposed(e, p.font));
    } else {
      Fail(path, e, "<" + name + "> ist hier nicht erlaubt (oder doppelt)");
    }
  }
  // Must wait for the loop to end: Page may follow the elements measured against it, and earlier
  // the default size would be used.
  CheckFitsPage(p);
  // Columns that always show must fit between the margins (those with if=
  // are checked when the page is laid out).
  const double room = p.pageWidth - p.marginLeft - p.marginRight;
  for (const TReportBodyElement& element : p.body) {
    const auto* t = std::get_if<TReportTable>(&element);
    if (!t) continue;
    double width = 0;
    for (const TReportColumn& c : t->columns) {
      // groups holds indices into headingGroups; a column shows for certain when neither it nor a
      // group around it has a condition.
      const bool always = c.visible.Empty() && std::all_of(c.groups.begin(), c.groups.end(), [&](int g) {
                            return t->headingGroups[g].visible.Empty();
                          });
      if (always) width += c.width;
    }
    // A4 with margins of 15 has 180 mm of room: fixed columns of 100 and 60 plus one of 40 with
    // if= count 160 and pass, although all three would need 200.
    if (width > room + 1e-6)
      FailAt(path, t->line,
             "die Spalten sind " + FormatMm(width) + " mm breit, die Seite hat zwischen den Rändern " +
                 FormatMm(room) + " mm");
  }
  return p;
}
