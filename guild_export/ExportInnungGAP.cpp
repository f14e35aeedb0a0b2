/*
 * Turns the year's GAP/GSP defect statistics into one CSV entry of the guild archive. The report
 * manager fills the caller's table, whose records are then turned on their side: each record
 * becomes a column, its months and sum the lines. The entry only joins the archive in memory; the
 * caller commits it later.
 */
#include "ExportInnungGAP.h"

#include <exception>

#include "Csvwriter.h"
#include "ExportInnungArchive.h"
#include "FailureCause.h"
#include "MonthNames.h"
#include "Qvformat.h"
#include "Qvptr.h"
#include "Tcompany.h"
#include "Treportmanager.h"
#include "Treportqueries.h"
#include "VirtualTable.h"

bool ExportMaengelstatistikCSV(TGuildArchive& archive, TDataSet& table, const qvt::QVStringA& controlNumber,
                               int year, int key, int kind, std::string& reason) {
  (void)key;
  // Checked before the table is cleared, so a refused kind leaves it as it was.
  if (kind != kGAPGSPMaengelstatistik) {
    reason = "Diese Statistik kann nicht exportiert werden.";
    return false;
  }
  try {
    table.Clear();
    TCSVWriter csv;
    const TCompany company = ReadReportCompany();
    TReportManager(&table).FillMaengelstatistikGAPGSP(year);

    table.First();
    table.Next();  // the builder's leading empty record
    csv.SetValue(company.GAPControlNumber, 1, 1);
    // Lines 2 to 13 the months, each labelled in its plain form and read
    // from the field of its abbreviated one ("Mrz" from "Mär"); line 14 the sum.
    const int sumLine = int(kMonthNames.size()) + 2;
    for (int m = 0; m < int(kMonthNames.size()); ++m) csv.SetValue(kMonthNames[m].plain, 1, m + 2);
    csv.SetValue("Summe", 1, sumLine);
    // Column 1 holds the labels, so the first record goes to column 2 and the second to column 3.
    // With no record after the skipped one the loop does not run, and the file has only its label
    // column.
    for (int column = 2; !table.Eof(); ++column, table.Next()) {
      csv.SetValue(table.FieldByName("AddData")->AsString() + ": " + table.FieldByName("Mangel")->AsString(),
                   column, 1);
      for (int m = 0; m < int(kMonthNames.size()); ++m)
        csv.SetValue(table.FieldByName(kMonthNames[m].abbreviated)->AsString(), column, m + 2);
      csv.SetValue(table.FieldByName("Summe")->AsString(), column, sumLine);
    }
    const qvt::QVStringA name = qvt::Format("V2_%1_%2.csv", controlNumber, qvt::Int64ToString(year));
    if (archive.AddZipEntry(name, csv.GetCSV(";"))) return true;
    reason = archive.Reason();
  } catch (const std::exception& e) {
    reason = std::string("Die GAP/GSP-Mängelstatistik konnte nicht erstellt werden: ") + e.what();
  }
  return false;
}
