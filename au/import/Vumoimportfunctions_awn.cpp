// The AWN result file: header, vehicle, result and summary of one AU.
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "DateTime.h"
#include "Encoding.h"
#include "FileSystem.h"
#include "FormatSettings.h"
#include "Strings.h"
#include "Vumofunctions.h"
#include "Vumoimportfunctions.h"
#include "Vumoutils.h"

// The parser counts the document as a level and refuses the level at its
// maximum: elements nest at most kAwnMaxDepth deep.
static_assert(kAwnMaxDepth + 2 == TINYXML2_MAX_ELEMENT_DEPTH);

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

std::string Attr(const XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? value : "";
}

// The text of the first child when that is a text node, exactly as written.
std::string RawText(const XMLElement* element) {
  const char* text = element->GetText();
  return text ? text : "";
}

bool XmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The same with its white space condensed: trimmed, and each run inside one
// blank. Values and codes are read so; only the notes keep theirs.
std::string Text(const XMLElement* element) {
  const std::string raw = RawText(element);
  std::string text;
  bool space = false;
  for (char c : raw) {
    if (XmlSpace(c)) {
      space = !text.empty();
      continue;
    }
    if (space) text += ' ';
    space = false;
    text += c;
  }
  return text;
}

bool Named(const XMLNode* node, const char* name) {
  return node->Value() && std::string(node->Value()) == name;
}

bool ReadDate(const std::string& text, TDateTime& value) { return TryStrToDate(text, value); }

bool ValidUtf8(std::string_view bytes) {
  size_t pos = 0;
  char32_t c = 0;
  while (pos < bytes.size())
    if (!DecodeUtf8(bytes, pos, c)) return false;
  return true;
}

// Whether the XML declaration (after any leading white space) names UTF-8.
// A file that declares no encoding counts as UTF-8 when its bytes are.
bool DeclaresUtf8(std::string_view bytes) {
  size_t start = 0;
  while (start < bytes.size() && XmlSpace(bytes[start])) ++start;
  if (bytes.substr(start, 5) == "<?xml") {
    const size_t end = bytes.find("?>", start);
    const std::string_view declaration = bytes.substr(start, end - start);
    const size_t key = declaration.find("encoding");
    if (key != std::string_view::npos) {
      const size_t pos = declaration.find_first_of("\"'", key);
      const size_t close = pos == std::string_view::npos ? pos : declaration.find(declaration[pos], pos + 1);
      if (close == std::string_view::npos) return false;
      const std::string name = AnsiUpperCase(declaration.substr(pos + 1, close - pos - 1));
      return name == "UTF-8" || name == "UTF8";
    }
  }
  return ValidUtf8(bytes);
}

// The file's text in UTF-8. A file with the byte-order mark of UTF-8 or
// declaring it is taken as it is when its bytes are valid UTF-8; any other
// file, and one that says UTF-8 but is not, is read as Windows-1252.
std::string AsUtf8(std::string_view bytes) {
  const bool marked = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (marked) bytes.remove_prefix(3);
  return (marked || DeclaresUtf8(bytes)) && ValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

struct TReading {
  explicit TReading(TAUInfo& bundle) : info(bundle) {}
  TAUInfo& info;
  int32_t dieselOver35 = -1;
  int32_t repairedDefects = 0;
  std::string notes;
  bool resultRead = false;
  bool testDateRead = false;
  std::map<std::string, int32_t> methods = {
      {"GAS", 1},   {"GAS_OL_CATALYST", 1}, {"GAS_CL_CATALYST", 2}, {"GAS_OBD_CATALYST", 3},
      {"SMOKE", 4}, {"SMOKE_OBD", 6},       {"GAS_BIKE", 100},      {"GAS_BIKE_CL_CATALYST", 101}};
};

void ReadIdent(const XMLElement* ident, TVehicle& vehicle) {
  for (const XMLElement* e = ident->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string name = e->Value();
    if (name == "REGISTRATION") {
      vehicle.LicensePlate = Text(e);
      vehicle.HasNoRegistration = false;
    } else if (name == "KEY2") {
      vehicle.KBA2 = Text(e);
    } else if (name == "KEY3") {
      vehicle.KBA3 = Text(e);
    } else if (name.find("VIN") != std::string::npos) {
      const std::string source = Attr(e, "SOURCE");
      vehicle.VINs.Add({Text(e), source == "OBD" ? 2 : source == "HAND" ? 1 : 0});
    } else if (name == "EMISSIONCODE") {
      vehicle.EmissionCode = Text(e);
      vehicle.HasNoEmissionCode = false;
    }
  }
}

void ReadData(const XMLElement* data, TReading& r) {
  for (const XMLElement* e = data->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (Named(e, "DIESEL_GT_35")) {
      r.dieselOver35 = StrToIntLeading(Text(e));
    } else if (Named(e, "TOTAL_WEIGHT_MAX")) {
      int weight = 0;
      if (TryStrToInt(Text(e), weight)) r.dieselOver35 = weight > 3500 ? 1 : 0;
    } else if (Named(e, "REGISTRATION_DATE")) {
      ReadDate(Text(e), r.info.Vehicle.InitialRegistration);
    }
  }
}

void ReadResultsHeader(const XMLElement* header, TReading& r) {
  const XMLElement* vehicle = header->FirstChildElement("VEHICLE");
  if (!vehicle) return;
  for (const XMLElement* e = vehicle->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (Named(e, "IDENT"))
      ReadIdent(e, r.info.Vehicle);
    else if (Named(e, "DATA"))
      ReadData(e, r);
  }
}

void ReadHeader(const XMLElement* header, TReading& r) {
  TPerson& person = r.info.Person;
  for (const XMLElement* e = header->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (Named(e, "END_TEST")) {
      // Never an AU of no date (30.12.1899) with its badge booked.
      TDateTime value = 0;
      if (!TryStrToDateTime(Text(e), value)) throw AwnInvalidTestDateException();
      // Nor one whose badge's validity, up to two years later (the longest
      // interval), is past the calendar's end.
      int year = 0, month = 0, day = 0;
      DecodeDate(value, year, month, day);
      TDateTime validity = 0;
      if (!TryEncodeDate(year + 2, month, 1, validity)) throw AwnInvalidTestDateException();
      r.info.AU.AUDate = std::trunc(value);
      r.testDateRead = true;
    } else if (Named(e, "RESPONSIBLE_OPERATOR") || (Named(e, "OPERATOR") && person.IdentString.empty())) {
      if (const XMLElement* name = e->FirstChildElement("NAME")) person.IdentString = Text(name);
    }
  }
}

bool Refused(const std::string& code) { return code == "3" || code == "5" || code == "0"; }

void ReadSummary(const XMLElement* summary, TReading& r) {
  TAU& au = r.info.AU;
  for (const XMLElement* meas = summary->FirstChildElement(); meas; meas = meas->NextSiblingElement()) {
    if (!Named(meas, "MEAS")) continue;
    const char* objectText = meas->Attribute("OBJECT");
    if (!objectText) continue;
    const std::string object = objectText;
    const XMLElement* value = meas->FirstChildElement("VALUE");

    if (r.methods.count(object) || object == "GAS_OBD") {
      if (!value) continue;
      const std::string code = Attr(value, "RESULT");
      if (code.empty()) throw AwnNoValueException();
      if (Refused(code)) {
        au.AUResult = 0;
        if (code == "5") au.IncompleteSurvey = true;
      } else {
        au.AUResult = 1;
      }
      if (au.AUResult == 1 && r.repairedDefects == 1) au.AUResult = 2;
    } else if (object == "PERMISSION") {
      if (!value) continue;
      const std::string code = Attr(value, "RESULT");
      if (code.empty()) throw AwnNoValueException();
      if (Refused(code)) {
        au.PlateAssigned = 0;
        if (code == "5") au.IncompleteSurvey = true;
      } else {
        au.PlateAssigned = 1;
      }
    } else if (object == "EXPIRATION_DATE") {
      if (!value) continue;
      TDateTime until = 0;
      if (ReadDate(ReplaceAll("01." + Text(value), "/", "."), until)) au.PlateUntil = until;
    } else if (object == "NOTES" || object == "NOTE") {
      const XMLElement* title = meas->FirstChildElement("TITLE");
      if (title && Text(title) == "Hinweis") continue;
      if (!value) continue;
      const std::string text = RawText(value);
      const std::string upper = AnsiUpperCase(Text(value));
      if (upper.find("KEIN KOMMUNIKATIONSAUFBAU MÖGLICH") != std::string::npos ||
          upper.find("KEIN OBD-KOMMUNIKATIONSAUFBAU MÖGLICH") != std::string::npos) {
        au.SetResultBits(rbNoCommunication | rbFunctionCheck | rbOBDFailed);
        au.IncompleteSurvey = true;
      }
      r.notes += text + "\r\n";
    }
  }
  // Values are bound by the record layer, so the notes go in as they are.
  au.Comment = r.notes;
}

// False for an unsupported guideline.
bool ReadResult(const XMLElement* result, TReading& r) {
  TAU& au = r.info.AU;
  TVehicle& vehicle = r.info.Vehicle;
  if (const char* gl = result->Attribute("GL")) {
    const ESupportedGuideLines guideline = GuidelineFromText(gl);
    if (guideline == GuidelineUnsupported) return false;
    au.Guideline = guideline;
  } else {
    au.Guideline = Guideline5;
  }
  r.resultRead = true;

  if (const char* methodText = result->Attribute("METHOD")) {
    const auto found = r.methods.find(methodText);
    int32_t group = 0;
    if (found == r.methods.end())
      r.methods.emplace(methodText, 0);  // it names the overall result in the summary
    else
      group = found->second;
    if (r.dieselOver35 == 1 && (group == 4 || group == 6)) group += 1;
    vehicle.VehicleGroupID = group;
  }
  if (vehicle.VehicleGroupID == 0) vehicle.VehicleGroupID = 8;

  if (const XMLElement* header = result->FirstChildElement("HEADER")) ReadHeader(header, r);

  for (const XMLElement* section = result->FirstChildElement("SECTION"); section;
       section = section->NextSiblingElement("SECTION"))
    au.SetResultBits(
        static_cast<uint32_t>(ReadAwnMeasurements("SECTION", section, &r.info, &r.repairedDefects)));

  if (const XMLElement* summary = result->FirstChildElement("SUMMARY")) ReadSummary(summary, r);
  return true;
}

bool ParserSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::function<void(std::string_view)>& ParseHook() {
  static std::function<void(std::string_view)> hook;
  return hook;
}

}  // namespace

TAwnShape AwnShapeOf(std::string_view bytes) {
  TAwnShape shape;
  constexpr size_t npos = std::string_view::npos;
  const auto past = [&](size_t from, std::string_view end) {
    const size_t at = bytes.find(end, from);
    return at == npos ? npos : at + end.size();
  };
  size_t depth = 0;
  bool strayEnd = false;  // an end tag before any element: the parse fails
  size_t at = 0;
  while ((at = bytes.find('<', at)) != npos) {
    const std::string_view node = bytes.substr(at);
    if (node.starts_with("<?")) {
      at = past(at + 2, "?>");
    } else if (node.starts_with("<!--")) {
      at = past(at + 4, "-->");
    } else if (node.starts_with("<![CDATA[")) {
      at = past(at + 9, "]]>");
    } else if (node.starts_with("<!")) {
      at = past(at + 2, ">");
    } else {
      size_t end = at + 1;
      while (end < bytes.size() && ParserSpace(bytes[end])) ++end;
      const bool closing = end < bytes.size() && bytes[end] == '/';
      size_t attributes = 0;  // of this element
      char quote = 0;
      for (; end < bytes.size(); ++end) {
        const char c = bytes[end];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          ++attributes;
        } else if (c == '>') {
          break;
        }
      }
      shape.attributes += attributes;
      shape.mostOnOneElement = std::max(shape.mostOnOneElement, attributes);
      if (attributes > 1) shape.attributePairs += attributes * (attributes - 1) / 2;
      if (end == bytes.size()) break;
      if (closing) {
        if (depth == 0) strayEnd = true;
        if (depth > 0) --depth;
      } else if (bytes[end - 1] != '/') {
        ++depth;
      }
      at = end + 1;
      if (depth == 0 && !strayEnd) {
        shape.documentEnd = at;
        break;
      }
    }
    if (at == npos) break;
  }
  return shape;
}

namespace {

// The parser of the last file, kept for the next: its memory serves again
// instead of being made anew for every file. One that grew on a large file
// is not kept; a reading within a reading gets a parser of its own.
class TKeptDocument {
 public:
  explicit TKeptDocument(size_t textSize) : size(textSize), document(std::move(Kept())) {
    if (!document) document = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
  }
  ~TKeptDocument() {
    if (size > kKeptSize) return;
    document->Clear();
    Kept() = std::move(document);
  }
  TKeptDocument(const TKeptDocument&) = delete;
  TKeptDocument& operator=(const TKeptDocument&) = delete;
  tinyxml2::XMLDocument& Document() const { return *document; }

 private:
  static constexpr size_t kKeptSize = 64 * 1024;
  static std::unique_ptr<tinyxml2::XMLDocument>& Kept() {
    static thread_local std::unique_ptr<tinyxml2::XMLDocument> kept;
    return kept;
  }
  const size_t size;
  std::unique_ptr<tinyxml2::XMLDocument> document;
};

}  // namespace

void SetAwnParseHook(std::function<void(std::string_view)> hook) { ParseHook() = std::move(hook); }

bool ReadAwnContent(std::string_view bytes, TAUInfo* info) {
  if (!info) return false;
  info->AU.ClearResultBits();
  TReading r(*info);
  // The file's dates are "dd.mm.yyyy"; the program's settings come back on
  // every exit.
  TDateFormatScope dates('.', "dd/mm/yyyy");

  // Shapes no device writes are refused before the parse, so that reading
  // any file stays cheap.
  if (bytes.size() > kImportMaxFileSize) throw AwnShapeException(AwnShapeException::EKind::TooLarge);
  const TAwnShape shape = AwnShapeOf(bytes);
  if (shape.mostOnOneElement > kAwnMaxAttributes)
    throw AwnShapeException(AwnShapeException::EKind::TooManyAttributes);
  if (shape.attributePairs > kAwnMaxAttributePairs)
    throw AwnShapeException(AwnShapeException::EKind::TooManyAttributePairs);
  // What follows the root element is passed over, as device software writes
  // such endings (a DOS end-of-file byte, NULs, a line of text).
  const std::string text = AsUtf8(bytes.substr(0, shape.documentEnd));
  if (ParseHook()) ParseHook()(bytes);
  // The parser refuses elements nested deeper than kAwnMaxDepth, so no file
  // can make it recurse without bound.
  const TKeptDocument kept(text.size());
  tinyxml2::XMLDocument& document = kept.Document();
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
  const XMLElement* root = document.RootElement();
  if (!root || !Named(root, "RESULTS")) return false;

  for (const XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (Named(child, "RESULTSHEADER")) {
      ReadResultsHeader(child, r);
    } else if (Named(child, "RESULT")) {
      if (!ReadResult(child, r)) return false;
    }
  }
  // A file without any result is no AU, and one without its test date none
  // to store.
  if (!r.resultRead) return false;
  if (!r.testDateRead) throw AwnNoTestDateException();

  TAU& au = info->AU;
  if (au.Guideline != Guideline4)
    au.PlateUntil =
        NextDueDate(static_cast<uint32_t>(info->Vehicle.VehicleGroupID), au.AUResult != 0, au.AUDate);
  return true;
}

bool ReadAwnFile(const std::string& path, TAUInfo* info) {
  if (!info) return false;
  TRegularFile file;
  std::string bytes;
  if (file.Open(path) != TRegularFile::EOpen::Opened ||
      static_cast<uint64_t>(file.Size()) > kImportMaxFileSize || !file.ReadAll(bytes))
    return false;
  return ReadAwnContent(bytes, info);
}
