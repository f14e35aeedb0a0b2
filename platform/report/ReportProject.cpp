#include "ReportProject.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void Fail(const std::string& file, const TiXmlNode* at, const std::string& what) {
  std::string where = file;
  if (at && at->Row() > 0) where += " (Zeile " + std::to_string(at->Row()) + ")";
  throw EReportProjectError("Fehler in der Projektdatei " + where + ": " + what);
}

struct TReader {
  const std::string& file;

  double Number(const TiXmlElement* e, const char* name, double fallback) const {
    const char* text = e->Attribute(name);
    if (!text) return fallback;
    double v;
    if (!ParseMm(text, v) || v < 0) Fail(file, e, std::string("ungültige Zahl in ") + name + "=\"" + text + "\"");
    return v;
  }

  bool Flag(const TiXmlElement* e, const char* name, bool fallback) const {
    const char* text = e->Attribute(name);
    if (!text) return fallback;
    if (std::strcmp(text, "1") == 0) return true;
    if (std::strcmp(text, "0") == 0) return false;
    Fail(file, e, std::string(name) + " muss 0 oder 1 sein");
  }

  std::string Text(const TiXmlElement* e, const char* name, bool required = false) const {
    const char* text = e->Attribute(name);
    if (!text && required) Fail(file, e, std::string("<") + e->Value() + "> braucht " + name + "=");
    return text ? text : "";
  }

  TReportAlign Align(const TiXmlElement* e, TReportAlign fallback) const {
    const char* text = e->Attribute("align");
    if (!text) return fallback;
    if (std::strcmp(text, "left") == 0) return raLeft;
    if (std::strcmp(text, "center") == 0) return raCenter;
    if (std::strcmp(text, "right") == 0) return raRight;
    Fail(file, e, std::string("align=\"") + text + "\" (left, center oder right)");
  }

  TReportFont Font(const TiXmlElement* e, TReportFont font) const {
    if (const char* family = e->Attribute("font")) font.family = family;
    font.size = Number(e, "size", font.size);
    if (font.size <= 0) Fail(file, e, "Schriftgröße muss größer als 0 sein");
    font.bold = Flag(e, "bold", font.bold);
    font.italic = Flag(e, "italic", font.italic);
    return font;
  }

  void Expect(const TiXmlElement* e, const char* name) const {
    if (std::strcmp(e->Value(), name) != 0)
      Fail(file, e, std::string("<") + e->Value() + "> ist hier nicht erlaubt, erwartet <" + name + ">");
  }

  TReportBand Band(const TiXmlElement* e, const TReportFont& inherited) const {
    TReportBand band;
    band.height = Number(e, "height", 0);
    const TReportFont font = Font(e, inherited);
    for (const TiXmlElement* t = e->FirstChildElement(); t; t = t->NextSiblingElement()) {
      Expect(t, "Text");
      TReportTextItem item;
      item.x = Number(t, "x", 0);
      item.y = Number(t, "y", 0);
      item.width = Number(t, "width", 0);
      item.height = Number(t, "height", 0);
      if (item.width <= 0) Fail(file, t, "<Text> braucht width= größer als 0");
      item.text = Text(t, "text");
      item.font = Font(t, font);
      item.align = Align(t, raLeft);
      item.wrap = Flag(t, "wrap", false);
      item.frame = Flag(t, "frame", false);
      band.items.push_back(std::move(item));
    }
    return band;
  }

  TReportTable Table(const TiXmlElement* e, const TReportFont& inherited) const {
    TReportTable table;
    table.dataset = Text(e, "dataset", true);
    table.font = Font(e, inherited);
    table.headingFont = table.font;
    table.headingFont.bold = Flag(e, "headingBold", true);
    table.rowHeight = Number(e, "rowHeight", 0);
    table.repeatHeading = Flag(e, "repeatHeading", true);
    table.frame = Flag(e, "frame", true);
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      Expect(c, "Column");
      TReportColumn col;
      col.field = Text(c, "field", true);
      col.heading = Text(c, "heading");
      col.width = Number(c, "width", col.width);
      col.align = Align(c, raLeft);
      col.wrap = Flag(c, "wrap", false);
      table.columns.push_back(std::move(col));
    }
    if (table.columns.empty()) Fail(file, e, "<Table> ohne <Column>");
    return table;
  }

  TReportTransposed Transposed(const TiXmlElement* e, const TReportFont& inherited) const {
    TReportTransposed t;
    t.dataset = Text(e, "dataset", true);
    t.font = Font(e, inherited);
    t.headingFont = t.font;
    t.headingFont.bold = Flag(e, "headingBold", true);
    t.labelHeading = Text(e, "labelHeading");
    t.headingField = Text(e, "headingField");
    const std::string headings = Text(e, "headings");
    for (size_t pos = 0; !headings.empty() && pos <= headings.size();) {
      const size_t semi = std::min(headings.find(';', pos), headings.size());
      t.headings.push_back(headings.substr(pos, semi - pos));
      pos = semi + 1;
    }
    t.labelWidth = Number(e, "labelWidth", t.labelWidth);
    t.columnWidth = Number(e, "columnWidth", t.columnWidth);
    if (t.columnWidth <= 0) Fail(file, e, "columnWidth muss größer als 0 sein");
    t.rowHeight = Number(e, "rowHeight", 0);
    t.align = Align(e, raRight);
    t.repeatHeading = Flag(e, "repeatHeading", true);
    t.frame = Flag(e, "frame", true);
    for (const TiXmlElement* l = e->FirstChildElement(); l; l = l->NextSiblingElement()) {
      Expect(l, "Line");
      t.lines.push_back({Text(l, "field", true), Text(l, "label")});
    }
    if (t.lines.empty()) Fail(file, e, "<Transposed> ohne <Line>");
    return t;
  }

  void Page(const TiXmlElement* e, TReportProject& p) const {
    const std::string format = e->Attribute("format") ? e->Attribute("format") : "A4";
    struct Size { const char* name; double w, h; };
    static const Size sizes[] = {{"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}};
    const auto it = std::find_if(std::begin(sizes), std::end(sizes), [&](const Size& s) { return format == s.name; });
    if (it == std::end(sizes)) Fail(file, e, "unbekanntes Seitenformat \"" + format + "\"");
    p.pageWidth = it->w;
    p.pageHeight = it->h;
    const std::string orientation = e->Attribute("orientation") ? e->Attribute("orientation") : "portrait";
    if (orientation == "landscape")
      std::swap(p.pageWidth, p.pageHeight);
    else if (orientation != "portrait")
      Fail(file, e, "orientation=\"" + orientation + "\" (portrait oder landscape)");
    const double all = Number(e, "margin", 15);
    p.marginLeft = Number(e, "marginLeft", all);
    p.marginTop = Number(e, "marginTop", all);
    p.marginRight = Number(e, "marginRight", all);
    p.marginBottom = Number(e, "marginBottom", all);
    if (p.marginLeft + p.marginRight >= p.pageWidth || p.marginTop + p.marginBottom >= p.pageHeight)
      Fail(file, e, "die Ränder lassen keinen Platz auf der Seite");
  }
};

void AddOnce(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

void AddPlaceholders(std::vector<std::string>& names, const TReportBand& band) {
  for (const TReportTextItem& item : band.items)
    for (const std::string& n : PlaceholderNames(item.text))
      if (n != "Page" && n != "Pages") AddOnce(names, n);
}

}  // namespace

std::vector<std::string> PlaceholderNames(const std::string& text) {
  std::vector<std::string> names;
  ExpandPlaceholders(text, [&](const std::string& name) {
    names.push_back(name);
    return std::string();
  });
  return names;
}

std::vector<std::string> TReportProject::ReferencedNames() const {
  std::vector<std::string> names;
  AddPlaceholders(names, header);
  for (const TReportBodyElement& element : body) {
    if (const auto* band = std::get_if<TReportBand>(&element)) AddPlaceholders(names, *band);
    if (const auto* table = std::get_if<TReportTable>(&element))
      for (const TReportColumn& c : table->columns) {
        AddOnce(names, table->dataset + "." + c.field);
        for (const std::string& n : PlaceholderNames(c.heading)) AddOnce(names, n);
      }
    if (const auto* t = std::get_if<TReportTransposed>(&element)) {
      if (!t->headingField.empty()) AddOnce(names, t->dataset + "." + t->headingField);
      for (const TReportTransposedLine& l : t->lines) AddOnce(names, t->dataset + "." + l.field);
    }
  }
  AddPlaceholders(names, footer);
  return names;
}

TReportProject LoadReportProject(const std::string& path) {
  TiXmlDocument xml;
  if (!xml.LoadFile(path.c_str(), TIXML_ENCODING_UTF8)) {
    if (xml.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE)
      throw EReportProjectError("Die Projektdatei " + path + " konnte nicht geöffnet werden.");
    throw EReportProjectError("Die Projektdatei " + path + " ist kein gültiges XML (Zeile " +
                              std::to_string(xml.ErrorRow()) + "): " + xml.ErrorDesc());
  }
  const TReader r{path};
  const TiXmlElement* root = xml.RootElement();
  if (!root || std::strcmp(root->Value(), "Report") != 0) Fail(path, root, "das Wurzelelement muss <Report> sein");

  TReportProject p;
  p.fileName = path;
  p.font = r.Font(root, p.font);
  bool page = false, header = false, footer = false;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string name = e->Value();
    if (name == "Page" && !page) {
      r.Page(e, p);
      page = true;
    } else if (name == "Header" && !header) {
      p.header = r.Band(e, p.font);
      header = true;
    } else if (name == "Footer" && !footer) {
      p.footer = r.Band(e, p.font);
      footer = true;
    } else if (name == "Band") {
      p.body.emplace_back(r.Band(e, p.font));
    } else if (name == "Table") {
      p.body.emplace_back(r.Table(e, p.font));
    } else if (name == "Transposed") {
      p.body.emplace_back(r.Transposed(e, p.font));
    } else {
      Fail(path, e, "<" + name + "> ist hier nicht erlaubt (oder doppelt)");
    }
  }
  return p;
}
