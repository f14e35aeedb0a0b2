#pragma once
// The GAP/GSP part of the guild export: the year's GAP/GSP defect statistics
// as one CSV entry "V2_<number>_<year>.csv", months as lines and the
// statistics' rows as columns.
#include <string>

#include "Qvstring.h"

class TDataSet;
class TGuildArchive;

// The kind of table the export writes: the GAP/GSP defect statistics.
inline constexpr int kGAPGSPMaengelstatistik = -2;

// Fills table (emptied first) with the year's statistics and adds the entry
// under controlNumber (normalised by the caller); line 1 starts with the GAP
// control number as stored. False, with a German reason, for a kind other
// than the defect statistics, a failed query or a refused entry.
bool ExportMaengelstatistikCSV(TGuildArchive& archive, TDataSet& table, const qvt::QVStringA& controlNumber,
                               int year, int key, int kind, std::string& reason);
