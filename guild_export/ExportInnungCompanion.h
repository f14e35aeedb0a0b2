#pragma once
// The companion printout of the guild export: the year's AU inspections as
// seventeen yearly statistics "A" to "Q", one part each of one printer.
#include <string>

#include "Reportprinter.h"
#include "Reporttablebuilders.h"

class TCompany;

// Counts the vehicles that fill takes into a one-row yearly table (they
// leave the list) and adds it as a part; the printer's answer.
bool AddYearlyStatisticsReport(ReportPrinter& printer, const std::string& projectFile,
                               const std::string& exportName, ReportTableBuilder fill, VehicleList& vehicles,
                               const ReportPrinter::VariableMap& variables, bool skipIfEmpty);

// The globals "VUMOVersion", "Kontrollnummer" (as stored) and "Jahr" and the
// seventeen parts on one list of the year, each vehicle in the first part
// that takes it. A failed query throws.
void BuildBegleitausdruck(ReportPrinter& printer, int year, const TCompany& company);
// The same on the year's AUs as the export read them; vehicles is used up.
void BuildBegleitausdruck(ReportPrinter& printer, int year, const TCompany& company, VehicleList vehicles);
