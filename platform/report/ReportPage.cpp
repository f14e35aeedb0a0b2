#include "ReportPage.h"

#include <tinyxml.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "FileSystem.h"

std::string FormatMm(double value) {
  // The shortest text that reads back as the same number.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value == 0 ? 0.0 : value);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

bool ParseMm(const char* text, double& value) {
  if (!text || !*text) return false;
  const char* end = text + std::strlen(text);
  double v = 0;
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

double Number(const TiXmlElement* e, const char* name, double fallback) {
  double v;
  return ParseMm(e->Attribute(name), v) ? v : fallback;
}

}  // namespace

bool SavePrintFile(const TReportDocument& doc, const std::string& path) {
  TiXmlDocument xml;
  xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("VumoPrint");
  root->SetAttribute("version", "1");
  xml.LinkEndChild(root);
  for (const TReportPage& page : doc.pages) {
    auto* p = new TiXmlElement("Page");
    p->SetAttribute("width", FormatMm(page.width));
    p->SetAttribute("height", FormatMm(page.height));
    for (const TReportBox& b : page.boxes) {
      auto* e = new TiXmlElement("Box");
      e->SetAttribute("x", FormatMm(b.x));
      e->SetAttribute("y", FormatMm(b.y));
      e->SetAttribute("width", FormatMm(b.width));
      e->SetAttribute("height", FormatMm(b.height));
      e->SetAttribute("font", b.font.family);
      e->SetAttribute("size", FormatMm(b.font.size));
      if (b.font.bold) e->SetAttribute("bold", "1");
      if (b.font.italic) e->SetAttribute("italic", "1");
      if (b.align != raLeft) e->SetAttribute("align", AlignName(b.align));
      if (b.frame) e->SetAttribute("frame", "1");
      if (b.shade > 0) e->SetAttribute("shade", FormatMm(b.shade));
      if (b.rotation != 0) e->SetAttribute("rotation", b.rotation);
      if (!b.image.empty()) e->SetAttribute("image", b.image);
      e->SetAttribute("text", b.text);
      p->LinkEndChild(e);
    }
    root->LinkEndChild(p);
  }
  // A fresh file of our own beside the target, renamed over it when whole.
  return WriteFileWhole(path, [&xml](int descriptor) {
    const int own = dup(descriptor);
    FILE* file = own < 0 ? nullptr : fdopen(own, "wb");
    if (!file) {
      if (own >= 0) close(own);
      return false;
    }
    const bool saved = xml.SaveFile(file);
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    return std::fclose(file) == 0 && saved && flushed;
  });
}

bool LoadPrintFile(const std::string& path, TReportDocument& doc) {
  TiXmlDocument xml;
  if (!xml.LoadFile(path.c_str(), TIXML_ENCODING_UTF8)) return false;
  const TiXmlElement* root = xml.RootElement();
  if (!root || std::strcmp(root->Value(), "VumoPrint") != 0) return false;
  TReportDocument loaded;
  for (const TiXmlElement* p = root->FirstChildElement("Page"); p; p = p->NextSiblingElement("Page")) {
    TReportPage page;
    page.width = Number(p, "width", page.width);
    page.height = Number(p, "height", page.height);
    for (const TiXmlElement* e = p->FirstChildElement("Box"); e; e = e->NextSiblingElement("Box")) {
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
  doc = std::move(loaded);
  return true;
}

bool AppendPrintFile(const std::string& target, const std::string& source) {
  TReportDocument a, b;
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
      if (b.text.find('\xEE') == std::string::npos) continue;
      for (size_t pos; (pos = b.text.find(pageMark)) != std::string::npos;)
        b.text.replace(pos, pageMark.size(), page);
      for (size_t pos; (pos = b.text.find(pagesMark)) != std::string::npos;)
        b.text.replace(pos, pagesMark.size(), pages);
    }
  }
}
