/*
 * Turns the page model into an XML print file and back, and fills in the page numbers of a
 * finished document. Saving builds the whole text in memory before writing and leaves out optional
 * box attributes that hold their default, so the loader's fallbacks must match the model's
 * defaults. Lengths pass through FormatMm and ParseMm in both directions, which keeps them exact
 * and independent of the locale. AppendPrintFile is a load of both files, a joining of pages and a
 * save.
 */
#include "ReportPage.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "FileSystem.h"

std::string FormatMm(double value) {
  // The shortest text that reads back as the same number.
  char buf[32];
  // Negative zero compares equal to 0 and is written as plain 0, not as -0. The shortest form of a
  // double has at most 24 characters, so the buffer is large enough.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value == 0 ? 0.0 : value);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

bool ParseMm(const char* text, double& value) {
  if (!text || !*text) return false;
  const char* end = text + std::strlen(text);
  double v = 0;
  // The whole text has to be the number: "12.5" is read, "12.5mm" stops at the m and fails. On
  // failure value keeps what it held.
  auto [ptr, ec] = std::from_chars(text, end, v);
  if (ec != std::errc() || ptr != end) return false;
  value = v;
  return true;
}

namespace {

const char* AlignName(TReportAlign a) { return a == raCenter ? "center" : a == raRight ? "right" : "left"; }

TReportAlign AlignFrom(const char* s) {
  if (s && std::strcmp(s, "center") == 0) return raCenter;
  if (s && std::strcmp(s, "right") == 0) return raRight;
  return raLeft;
}

// An absent attribute and an unreadable one both give the fallback, so a load does not fail over a
// single number.
double Number(const tinyxml2::XMLElement* e, const char* name, double fallback) {
  double v;
  return ParseMm(e->Attribute(name), v) ? v : fallback;
}

// The markup characters and every control character go as references, so
// that a text reads back byte for byte, a carriage return too.
void AppendAttribute(std::string& xml, const char* name, const std::string& value) {
  xml.append(" ").append(name).append("=\"");
  for (const char c : value) {
    switch (c) {
      case '&':
        xml += "&amp;";
        break;
      case '<':
        xml += "&lt;";
        break;
      case '>':
        xml += "&gt;";
        break;
      case '"':
        xml += "&quot;";
        break;
      default:
        // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
        // count as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char reference[8];
          std::snprintf(reference, sizeof reference, "&#x%02X;", static_cast<unsigned>(c));
          xml += reference;
        } else {
          xml += c;
        }
    }
  }
  xml += '"';
}

}  // namespace

bool SavePrintFile(const TReportDocument& doc, const std::string& path) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VumoPrint version=\"1\">\n";
  for (const TReportPage& page : doc.pages) {
    xml += "  <Page";
    AppendAttribute(xml, "width", FormatMm(page.width));
    AppendAttribute(xml, "height", FormatMm(page.height));
    xml += ">\n";
    for (const TReportBox& b : page.boxes) {
      xml += "    <Box";
      AppendAttribute(xml, "x", FormatMm(b.x));
      AppendAttribute(xml, "y", FormatMm(b.y));
      AppendAttribute(xml, "width", FormatMm(b.width));
      AppendAttribute(xml, "height", FormatMm(b.height));
      AppendAttribute(xml, "font", b.font.family);
      AppendAttribute(xml, "size", FormatMm(b.font.size));
      // Flags are written only when set, because LoadPrintFile takes the mere presence of the
      // attribute as true.
      if (b.font.bold) AppendAttribute(xml, "bold", "1");
      if (b.font.italic) AppendAttribute(xml, "italic", "1");
      if (b.align != raLeft) AppendAttribute(xml, "align", AlignName(b.align));
      if (b.frame) AppendAttribute(xml, "frame", "1");
      if (b.shade > 0) AppendAttribute(xml, "shade", FormatMm(b.shade));
      if (b.rotation != 0) AppendAttribute(xml, "rotation", std::to_string(b.rotation));
      if (!b.image.empty()) AppendAttribute(xml, "image", b.image);
      AppendAttribute(xml, "text", b.text);
      xml += "/>\n";
    }
    xml += "  </Page>\n";
  }
  xml += "</VumoPrint>\n";
  // A fresh file of our own beside the target, renamed over it when whole.
  return WriteFileReplacing(path, xml);
}

bool LoadPrintFile(const std::string& path, TReportDocument& doc) {
  tinyxml2::XMLDocument xml;
  if (xml.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* root = xml.RootElement();
  if (!root || std::strcmp(root->Value(), "VumoPrint") != 0) return false;
  TReportDocument loaded;
  for (const tinyxml2::XMLElement* p = root->FirstChildElement("Page"); p;
       p = p->NextSiblingElement("Page")) {
    TReportPage page;
    page.width = Number(p, "width", page.width);
    page.height = Number(p, "height", page.height);
    for (const tinyxml2::XMLElement* e = p->FirstChildElement("Box"); e; e = e->NextSiblingElement("Box")) {
      TReportBox b;
      b.x = Number(e, "x", 0);
      b.y = Number(e, "y", 0);
      b.width = Number(e, "width", 0);
      b.height = Number(e, "height", 0);
      if (const char* f = e->Attribute("font")) b.font.family = f;
      b.font.size = Number(e, "size", b.font.size);
      b.font.bold = e->Attribute("bold") != nullptr;
      b.font.italic = e->Attribute("italic") != nullptr;
      b.align = AlignFrom(e->Attribute("align"));
      b.frame = e->Attribute("frame") != nullptr;
      b.shade = Number(e, "shade", 0);
      b.rotation = static_cast<int>(Number(e, "rotation", 0));
      if (const char* i = e->Attribute("image")) b.image = i;
      if (const char* t = e->Attribute("text")) b.text = t;
      page.boxes.push_back(std::move(b));
    }
    loaded.pages.push_back(std::move(page));
  }
  // doc is touched only here, so a failed load leaves the caller's document as it was.
  doc = std::move(loaded);
  return true;
}

bool AppendPrintFile(const std::string& target, const std::string& source) {
  TReportDocument a, b;
  // Both files are read before anything is written, so an unreadable source leaves target
  // unchanged. The source file itself stays.
  if (!LoadPrintFile(target, a) || !LoadPrintFile(source, b)) return false;
  a.pages.insert(a.pages.end(), std::make_move_iterator(b.pages.begin()),
                 std::make_move_iterator(b.pages.end()));
  return SavePrintFile(a, target);
}

void NumberJobPages(TReportDocument& doc) {
  const std::string pages = std::to_string(doc.pages.size());
  const std::string pageMark = kJobPageMark, pagesMark = kJobPagesMark;
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    const std::string page = std::to_string(i + 1);
    for (TReportBox& b : doc.pages[i].boxes) {
      // Both marks begin with the byte 0xEE, so a text without it is skipped after one search.
      if (b.text.find('\xEE') == std::string::npos) continue;
      // The search restarts from the front after each replacement and still ends, since the
      // inserted digits cannot form a mark. On page 2 of 5 a text with both marks around a slash
      // becomes 2/5.
      for (size_t pos; (pos = b.text.find(pageMark)) != std::string::npos;)
        b.text.replace(pos, pageMark.size(), page);
      for (size_t pos; (pos = b.text.find(pagesMark)) != std::string::npos;)
        b.text.replace(pos, pagesMark.size(), pages);
    }
  }
}
