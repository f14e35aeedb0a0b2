// The data of the AU proof of a motorcycle.
#include "Treportmanager.h"

#include "DateTime.h"
#include "Tautoolkit.h"
#include "Treportqueries.h"
#include "VirtualTable.h"
#include "Vumoutils.h"

namespace {

struct TTestPoint {
  const char* label;
  int32_t notJudgedForGroup;  // -1 for this vehicle group
  uint32_t defectBit;
};

const TTestPoint kTestPoints[] = {
    {"Leerlaufdrehzahl (1/min)", 101, rbIdleSpeed},
    {"Erhöhte Leerlaufdrehzahl (1/min)", 100, rbRaisedIdleSpeed},
    {"CO-Gehalt bei Leerlauf (% vol.)", 101, rbIdleCO},
    {"CO-Gehalt bei erhöhter Leerlaufdrehzahl (% vol.)", 100, rbRaisedIdleCO},
};

constexpr size_t kRemarkLine = 90;  // characters of the first remark line

// Byte offset of the character after the first count characters of UTF-8
// text (its size when it has fewer).
size_t CharacterOffset(const std::string& text, size_t count) {
  size_t offset = 0;
  while (offset < text.size() && count > 0) {
    ++offset;
    while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) ++offset;
    --count;
  }
  return offset;
}

// The remark as two lines: the first breaks after the last blank, "!", "-",
// "." or "?" within 90 characters (at 90 when there is none), the second
// takes the rest unchanged.
std::pair<std::string, std::string> RemarkLines(const std::string& comment) {
  // A line end counts once, CR LF or a bare LF.
  const std::string text = ReplaceAll(ReplaceAll(comment, "\r\n", " "), "\n", " ");
  const size_t limit = CharacterOffset(text, kRemarkLine);
  if (limit == text.size()) return {text, {}};
  size_t cut = text.find_last_of(" !-.?", limit - 1);
  cut = cut == std::string::npos ? limit : cut + 1;
  return {text.substr(0, cut), text.substr(cut)};
}

}  // namespace

bool TReportManager::FillAUKNachweis(int32_t auId, TReportVariables& variables, std::string deviceText) {
  TAUInfo info;
  const TLoadResult loaded = TAUToolkit().LoadAUInfo(info, auId);
  RequireReadable(loaded, kAUDataUnreadable);
  if (!loaded) return false;
  const int32_t group = info.Vehicle.VehicleGroupID;

  AppendEmptyRecord();
  for (const TTestPoint& point : kTestPoints) {
    DataSet->Append();
    DataSet->FieldByName("Pruefpunkt")->SetAsString(point.label);
    DataSet->FieldByName("Ergebnis")
        ->SetAsInteger(group == point.notJudgedForGroup         ? -1
                       : info.AU.HasResultBits(point.defectBit) ? 0
                                                                : 1);
    DataSet->Post();
  }

  const auto [remark, remark2] = RemarkLines(info.AU.Comment);
  variables["Globals.Datum"] = FormatDate("dd.mm.yyyy", info.AU.AUDate);
  variables["Globals.Kennzeichen"] = info.Vehicle.LicensePlate;
  variables["Globals.KBA2"] = info.Vehicle.KBA2;
  variables["Globals.KBA3"] = info.Vehicle.KBA3;
  variables["Globals.VIN"] = info.Vehicle.VINs.At(0).vin;
  variables["Globals.AUResult"] = std::to_string(info.AU.AUResult > 0 ? 1 : 0);
  variables["Globals.Pruefername"] = info.Person.Surname + " " + info.Person.Lastname;
  variables["Globals.Geraet"] = std::move(deviceText);
  variables["Globals.Erstzulassung"] = FormatDate("dd.mm.yyyy", info.Vehicle.InitialRegistration);
  variables["Globals.Bemerkungen"] = remark;
  variables["Globals.Bemerkungen2"] = remark2;
  return true;
}
