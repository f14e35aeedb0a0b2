#include "ExportInnungGAP.h"

#include <exception>

#include "Csvwriter.h"
#include "ExportInnungArchive.h"
#include "Qvformat.h"
#include "Qvptr.h"
#include "Tcompany.h"
#include "Treportmanager.h"
#include "VirtualTable.h"

bool ExportMaengelstatistikCSV(TGuildArchive& archive, TDataSet& table, const qvt::QVStringA& controlNumber,
                               int year, int key, int kind, std::string& reason) {
  (void)key;
  if (kind != kGAPGSPMaengelstatistik) {
    reason = "Diese Statistik kann nicht exportiert werden.";
    return false;
  }
  static const char* const kMonths[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",  "Jul",
                                        "Aug", "Sep", "Okt", "Nov", "Dez", "Summe"};
  static const char* const kLabels[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",  "Jul",
                                        "Aug", "Sep", "Okt", "Nov", "Dez", "Summe"};
  try {
    table.Clear();
    TCSVWriter csv;
    TCompany company;
    company.ID = 1;
    company.Load();
    TReportManager(&table).FillMaengelstatistikGAPGSP(year);

    table.First();
    table.Next();  // the builder's leading empty record
    csv.SetValue(company.GAPControlNumber, 1, 1);
    for (int line = 0; line < 13; ++line) csv.SetValue(kLabels[line], 1, line + 2);
    for (int column = 2; !table.Eof(); ++column, table.Next()) {
      csv.SetValue(table.FieldByName("AddData")->AsString() + ": " + table.FieldByName("Mangel")->AsString(),
                   column, 1);
      for (int line = 0; line < 13; ++line)
        csv.SetValue(table.FieldByName(kMonths[line])->AsString(), column, line + 2);
    }
    const qvt::QVStringA name = qvt::Format("V2_%1_%2.csv", controlNumber, qvt::Int64ToString(year));
    if (archive.AddZipEntry(name, csv.GetCSV(";"))) return true;
    reason = archive.Reason();
  } catch (const std::exception& e) {
    reason = std::string("Die GAP/GSP-Mängelstatistik konnte nicht erstellt werden: ") + e.what();
  }
  return false;
}
