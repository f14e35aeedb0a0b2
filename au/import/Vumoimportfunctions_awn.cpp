// The AWN result file: header, vehicle, result and summary of one AU.
#include <tinyxml.h>

#include <cmath>
#include <map>

#include "DateTime.h"
#include "Encoding.h"
#include "FileSystem.h"
#include "FormatSettings.h"
#include "Strings.h"
#include "Vumofunctions.h"
#include "Vumoimportfunctions.h"
#include "Vumoutils.h"

namespace {

std::string Attr(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? value : "";
}

// The text of the first child when that is a text node, exactly as written.
std::string RawText(const TiXmlElement* element) {
  const char* text = element->GetText();
  return text ? text : "";
}

bool XmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The same with its white space condensed: trimmed, and each run inside one
// blank. Values and codes are read so; only the notes keep theirs.
std::string Text(const TiXmlElement* element) {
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

// The parser keeps white space as written while it reads one file.
class TKeepWhiteSpace {
 public:
  TKeepWhiteSpace() : condensed(TiXmlBase::IsWhiteSpaceCondensed()) {
    TiXmlBase::SetCondenseWhiteSpace(false);
  }
  ~TKeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(condensed); }
  TKeepWhiteSpace(const TKeepWhiteSpace&) = delete;
  TKeepWhiteSpace& operator=(const TKeepWhiteSpace&) = delete;

 private:
  bool condensed;
};

bool Named(const TiXmlNode* node, const char* name) {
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

// Whether the file is read as UTF-8: with its byte-order mark, or when its
// XML declaration (after any leading white space) names UTF-8. A file that
// declares no encoding is UTF-8 when its bytes are, else Windows-1252.
bool ReadsAsUtf8(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return true;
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

// Whether no element of the text nests deeper than maxDepth, scanned the
// way the parser reads tags (quoted attribute values, comments, CDATA and
// other "<!" or "<?" constructs skipped), so the recursive parser is only
// ever given shallow input. An unclosed element counts as open.
bool NestingWithin(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  size_t pos = 0;
  const auto skipPast = [&](std::string_view end) {
    const size_t found = text.find(end, pos);
    pos = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    const std::string_view rest = text.substr(pos);
    if (rest.substr(0, 4) == "<!--") {
      skipPast("-->");
      continue;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
      skipPast("]]>");
      continue;
    }
    const unsigned char next = rest.size() > 1 ? static_cast<unsigned char>(rest[1]) : 0;
    if (next == '/') {
      if (depth > 0) --depth;
      skipPast(">");
      continue;
    }
    const bool letter = (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z');
    if (!(letter || next == '_' || next >= 0x80)) {
      ++pos;
      skipPast(">");  // the parser reads it as an unknown node
      continue;
    }
    // An element's start tag: its end is the first '>' outside quotes.
    char quote = 0;
    char last = 0;
    for (++pos; pos < text.size(); ++pos) {
      const char c = text[pos];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      } else if (!XmlSpace(c)) {
        last = c;
      }
    }
    if (pos < text.size()) ++pos;
    if (last != '/' && ++depth > maxDepth) return false;
  }
  return true;
}

struct TReading {
  explicit TReading(TAUInfo& bundle) : info(bundle) {}
  TAUInfo& info;
  int32_t dieselOver35 = -1;
  int32_t repairedDefects = 0;
  std::string notes;
  bool resultRead = false;
  std::map<std::string, int32_t> methods = {
      {"GAS", 1},   {"GAS_OL_CATALYST", 1}, {"GAS_CL_CATALYST", 2}, {"GAS_OBD_CATALYST", 3},
      {"SMOKE", 4}, {"SMOKE_OBD", 6},       {"GAS_BIKE", 100},      {"GAS_BIKE_CL_CATALYST", 101}};
};

void ReadIdent(const TiXmlElement* ident, TVehicle& vehicle) {
  for (const TiXmlElement* e = ident->FirstChildElement(); e; e = e->NextSiblingElement()) {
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

void ReadData(const TiXmlElement* data, TReading& r) {
  for (const TiXmlElement* e = data->FirstChildElement(); e; e = e->NextSiblingElement()) {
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

void ReadResultsHeader(const TiXmlElement* header, TReading& r) {
  const TiXmlElement* vehicle = header->FirstChildElement("VEHICLE");
  if (!vehicle) return;
  for (const TiXmlElement* e = vehicle->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (Named(e, "IDENT"))
      ReadIdent(e, r.info.Vehicle);
    else if (Named(e, "DATA"))
      ReadData(e, r);
  }
}

void ReadHeader(const TiXmlElement* header, TReading& r) {
  TPerson& person = r.info.Person;
  for (const TiXmlElement* e = header->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (Named(e, "END_TEST")) {
      TDateTime value = 0;
      if (TryStrToDateTime(Text(e), value)) r.info.AU.AUDate = std::trunc(value);
    } else if (Named(e, "RESPONSIBLE_OPERATOR") || (Named(e, "OPERATOR") && person.IdentString.empty())) {
      if (const TiXmlElement* name = e->FirstChildElement("NAME")) person.IdentString = Text(name);
    }
  }
}

bool Refused(const std::string& code) { return code == "3" || code == "5" || code == "0"; }

void ReadSummary(const TiXmlElement* summary, TReading& r) {
  TAU& au = r.info.AU;
  for (const TiXmlElement* meas = summary->FirstChildElement(); meas; meas = meas->NextSiblingElement()) {
    if (!Named(meas, "MEAS")) continue;
    const char* objectText = meas->Attribute("OBJECT");
    if (!objectText) continue;
    const std::string object = objectText;
    const TiXmlElement* value = meas->FirstChildElement("VALUE");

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
      const TiXmlElement* title = meas->FirstChildElement("TITLE");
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
bool ReadResult(const TiXmlElement* result, TReading& r) {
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

  if (const TiXmlElement* header = result->FirstChildElement("HEADER")) ReadHeader(header, r);

  for (const TiXmlElement* section = result->FirstChildElement("SECTION"); section;
       section = section->NextSiblingElement("SECTION"))
    au.SetResultBits(
        static_cast<uint32_t>(ReadAwnMeasurements("SECTION", section, &r.info, &r.repairedDefects)));

  if (const TiXmlElement* summary = result->FirstChildElement("SUMMARY")) ReadSummary(summary, r);
  return true;
}

}  // namespace

bool ReadAwnContent(std::string_view bytes, TAUInfo* info) {
  if (!info) return false;
  info->AU.ClearResultBits();
  TReading r(*info);
  // The file's dates are "dd.mm.yyyy"; the program's settings come back on
  // every exit.
  TDateFormatScope dates('.', "dd/mm/yyyy");

  const std::string text = ReadsAsUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
  if (!NestingWithin(text, kAwnMaxDepth)) return false;
  TiXmlDocument document;
  {
    const TKeepWhiteSpace keep;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  }
  if (document.Error()) return false;
  const TiXmlElement* root = document.RootElement();
  if (!root || !Named(root, "RESULTS")) return false;

  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (Named(child, "RESULTSHEADER")) {
      ReadResultsHeader(child, r);
    } else if (Named(child, "RESULT")) {
      if (!ReadResult(child, r)) return false;
    }
  }
  // A file without any result is no AU.
  if (!r.resultRead) return false;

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
