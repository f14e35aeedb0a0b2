// The data of the certificate of one GAP/GSP inspection.
#include "Treportmanager.h"

#include "DateTime.h"
#include "Strings.h"
#include "Tcompany.h"
#include "Tgaptoolkit.h"
#include "Treportqueries.h"
#include "VirtualTable.h"

namespace {

// The catalogue name under a non-zero ID, else the text typed in the
// inspection.
std::string CatalogueOrTyped(std::map<int32_t, std::string> names, const std::string& typed) {
  if (names.empty() || names.count(0)) names[0] = typed;
  return names.begin()->second;
}

struct TSignParts {
  std::string first, separator, second;
};

// Split at the first "*", else at the first "#". A sign without either is
// shown as the entry dialog shows it: all of it in the second part.
TSignParts SplitSign(const std::string& sign) {
  size_t at = sign.find('*');
  if (at == std::string::npos) at = sign.find('#');
  if (at == std::string::npos) return {{}, {}, sign};
  return {sign.substr(0, at), sign.substr(at, 1), sign.substr(at + 1)};
}

int32_t CertificateKind(int32_t gasCheck) {
  switch (gasCheck) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

bool TReportManager::FillGAPGSPNachweis(int32_t gapId, TReportVariables& variables) {
  TGAPInfo info;
  const TLoadResult loaded = TGAPToolkit().LoadGAPInfo(info, gapId);
  RequireReadable(loaded, kGAPDataUnreadable);
  if (!loaded) return false;
  const TVehicle& vehicle = info.Vehicle;
  const TGAP& gap = info.GAP;

  // Each lookup is told at once, while its cause is the last one.
  bool failed = false;
  const auto checked = [&failed](auto found) {
    if (failed) RaiseReadFailure(kGAPDataUnreadable, TLoadResult::Failed);
    return found;
  };
  const std::string manufacturer =
      CatalogueOrTyped(checked(vehicle.LookupManufacturer({}, &failed)), gap.VehicleManufacturerText);
  const std::string type =
      CatalogueOrTyped(checked(vehicle.LookupType({}, {}, &failed)), gap.VehicleTypeText);
  const std::string kind = checked(vehicle.LookupMode({}, &failed));
  const std::map<int32_t, std::string> propulsions = checked(TVehicle::GetPropulsionList(&failed));
  const TCompany company = ReadReportCompany();
  // KBA1 "0" marks a vehicle without extra information: no key, no kind of gas.
  const bool extInfo = vehicle.ExtInfo.KBA1 != "0";

  struct TRow {
    int32_t point, rowType;
    const char* label;
    std::string value;
  };
  const TRow rows[] = {
      {3, 2, "Datum der Erstzulassung", FormatDate("dd.mm.yyyy", vehicle.InitialRegistration)},
      {4, 1, "Fahrzeughersteller", {}},
      {4, 3, "", manufacturer},
      {4, 4, "Schlüssel-Nr. zu 2/Feld 2.1", vehicle.KBA2},
      {5, 1, "Fahrzeugart und Ausführung", {}},
      {5, 3, "", kind},
      {5, 5, "Schlüssel-Nr. zu 1/Feld J und 4", extInfo ? vehicle.ExtInfo.KBA1 : std::string()},
      {6, 1, "Fahrzeugtyp", {}},
      {6, 3, "", type},
      {6, 4, "Schlüssel-Nr. zu 3/Feld 2.2", vehicle.KBA3},
      {7, 1, "Fahrzeug-Ident.-Nr.", {}},
      {7, 3, "", vehicle.VINs.At(0).vin},
      {8, 2, "Amtl. Kennzeichen", vehicle.LicensePlate},
      {9, 1, "Ausführende Stelle", {}},
  };
  AppendEmptyRecord();
  for (const TRow& row : rows) {
    DataSet->Append();
    DataSet->FieldByName("Pruefpunkt")->SetAsInteger(row.point);
    DataSet->FieldByName("Zeilentyp")->SetAsInteger(row.rowType);
    DataSet->FieldByName("Beschriftung")->SetAsString(row.label);
    DataSet->FieldByName("Wert")->SetAsString(row.value);
    DataSet->Post();
  }

  const std::string controlNumber =
      (StrToIntDef(company.GAPorGSP, 0) == 1 ? "GSP-" : "GAP-") + company.GAPControlNumber;

  const TSignParts sign = SplitSign(gap.Sign);
  const auto propulsion = propulsions.find(gap.PropulsionID);

  variables["Globals.NachweisTyp"] = std::to_string(CertificateKind(gap.GasCheck));
  variables["Globals.GasanlageArt"] = extInfo ? std::to_string(vehicle.ExtInfo.GASMode) : std::string();
  variables["Globals.Sichtpruefung"] = std::to_string(gap.VisualCheck);
  variables["Globals.Funktionspruefung"] = std::to_string(gap.FunctionalCheck);
  variables["Globals.Dichtheitspruefung"] = std::to_string(gap.TightnessCheck);
  variables["Globals.Gesamtergebnis"] = std::to_string(gap.GAPResult);
  variables["Globals.GZeichen1"] = sign.first;
  variables["Globals.GZeichen2"] = sign.separator;
  variables["Globals.GZeichen3"] = sign.second;
  variables["Globals.FeldP3"] = propulsion == propulsions.end() ? std::string() : propulsion->second;
  variables["Globals.Feld10"] = std::to_string(gap.Code);
  variables["Globals.WeitereAenderungen"] = std::to_string(gap.MoreChanges);
  variables["Globals.GAPGSPKontrollnummer"] = controlNumber;
  // A remark stands under a check with defects only: one kept from before the
  // check was set back to "i. O." would contradict it.
  auto defectRemark = [](int32_t check, const std::string& remark) {
    return check == 0 ? remark : std::string();
  };
  variables["Globals.BemerkungSichtpruefung"] = defectRemark(gap.VisualCheck, gap.VisualCheckComment);
  variables["Globals.BemerkungFunktionspruefung"] =
      defectRemark(gap.FunctionalCheck, gap.FunctionalCheckComment);
  variables["Globals.BemerkungDichtheitspruefung"] =
      defectRemark(gap.TightnessCheck, gap.TightnessCheckComment);
  variables["Globals.GAPDate"] = FormatDate("dd.mm.yyyy", gap.GAPDate);
  // For the header of a page that continues the certificate.
  variables["Globals.Kennzeichen"] = vehicle.LicensePlate;
  variables["Globals.FIN"] = vehicle.VINs.At(0).vin;
  return true;
}
