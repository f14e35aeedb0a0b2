#pragma once
// The AU part of the guild export: the year's AU inspections counted month by
// month into the 39 vehicle-category tables of the guild ("V33"), each added
// to the archive as one CSV entry, then a text entry with the control number.
#include <string>

class TCompany;
class TGuildArchive;
class VehicleList;

// Adds the 40 entries "V33_<number>_<year>_<key>.csv" in the order of
// V33Categories() and "V33_<number>_<year>.txt". The categories before "A"
// share one list of the year, each vehicle counted by the first that takes
// it; "A" counts every AU of the year. False, with a German reason, for a
// control number the files cannot carry, a statistics query that failed, a
// refused entry or any other error; the archive must then not be committed.
bool ExportAUMaengelstatistik(int year, TGuildArchive& archive, const TCompany& company, std::string& reason);
// The same with the year read into yearVehicles here and left there as read,
// so the companion printout counts the same AUs without a second read.
bool ExportAUMaengelstatistik(int year, TGuildArchive& archive, const TCompany& company, std::string& reason,
                              VehicleList& yearVehicles);
