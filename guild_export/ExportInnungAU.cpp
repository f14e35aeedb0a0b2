/*
 * Turns one read of the year's vehicles into the V33 entries of the guild archive. The control
 * number is checked before the database is asked; then each category fills its own table, which
 * becomes CSV text and goes to the archive. The first failure ends the run with a reason, and
 * entries added up to then stay in the archive.
 */
#include "ExportInnungAU.h"

#include <cstring>
#include <exception>

#include "Csvexporter.h"
#include "Encoding.h"
#include "ExportInnungArchive.h"
#include "Qvformat.h"
#include "Reporttable.h"
#include "Reporttablebuilders.h"
#include "Strings.h"
#include "Tcompany.h"
#include "Tvumoconfiguration.h"
#include "Vehiclefilterproxys.h"

using qvt::QVStringA;

bool ExportAUMaengelstatistik(int year, TGuildArchive& archive, const TCompany& company,
                              std::string& reason) {
  VehicleList yearVehicles;
  return ExportAUMaengelstatistik(year, archive, company, reason, yearVehicles);
}

bool ExportAUMaengelstatistik(int year, TGuildArchive& archive, const TCompany& company, std::string& reason,
                              VehicleList& yearVehicles) {
  // Cleared before the number check, so a refusal leaves an empty list and not the vehicles of an
  // earlier call.
  yearVehicles.clear();
  const QVStringA stored(company.AUControlNumber);
  if (!CheckExportControlNumber(stored.StdStr(), "AU-Kontrollnummer", reason)) return false;
  const QVStringA normalized = NormalizeControlNumber(stored);
  // Only the CSV names use capitals. A stored "ab12" for 2024 gives "V33_AB12_2024_A.csv" but
  // "V33_ab12_2024.txt", and the text entry holds the number as stored.
  const QVStringA nameNumber(AnsiUpperCase(normalized.StdStr()));
  const QVStringA yearText = qvt::Int64ToString(year);
  const QVStringA title = qvt::Format("%1 {VUMO-%2}", stored, GetProgramVersion(0));
  const CSVExporter exporter;

  // Passes the archive's own reason on, so the caller needs to look only at reason.
  auto add = [&](const QVStringA& name, std::string content) {
    if (archive.AddZipEntry(name, std::move(content))) return true;
    reason = archive.Reason();
    return false;
  };

  try {
    // The tables count; they show no VIN.
    yearVehicles.Load(year, -1, TVehicleVins::Skipped);
    // The categories of a group share out that group's AUs; the totals see
    // every AU of the year, whatever the categories took.
    VehiclesByGroup byGroup(yearVehicles);
    VehicleList wholeYear(yearVehicles);
    for (const V33Category& category : V33Categories()) {
      const bool totals = std::strcmp(category.key, "A") == 0;
      // A new table for each category, so no counts carry over from the one before.
      AUReportTable table(12, true);
      if (totals)
        category.fill(&table, wholeYear);
      else
        byGroup.Fill(category.fill, &table, {&category.group, 1});
      if (!add(qvt::Format("V33_%1_%2_%3.csv", nameNumber, yearText, category.key),
               exporter.WriteCSV(&table, title)))
        return false;
    }
    return add(qvt::Format("V33_%1_%2.txt", normalized, yearText), Utf8ToCp1252(stored.StdStr()));
  } catch (const std::exception& e) {
    // Exceptions end here: callers see false and a reason, whether reading, filling or writing
    // threw.
    reason = std::string("Die AU-Statistik konnte nicht erstellt werden: ") + e.what();
    return false;
  }
}
