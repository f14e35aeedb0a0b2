#pragma once
// What the builders share: their statements are printf-style patterns
// formatted with the program's own table names, conditions and integers
// only, never with a text of the user; a statement the database refuses
// raises instead of reading as "nothing found".
#include "Tcompany.h"
#include "Tdbobject.h"
#include "Tdbtoolkit_old.h"

#include <initializer_list>
#include <string>
#include <variant>

// An argument of a pattern: an integer for "%d", "%i" or "%02d", or a table
// name or condition text of the program for "%s".
using TSqlArg = std::variant<int, const char*>;

// printf's rules for those conversions and "%%" (so "%%%%m" comes out as
// "%%m", ready for a second pass). An argument left over is ignored, as
// printf does; a missing one, one of the wrong kind or another conversion
// throws std::invalid_argument.
std::string FormatSqlPattern(const std::string& pattern, std::initializer_list<TSqlArg> args);

// The rows of a query, none when it found nothing; a failed statement
// raises EDatabaseError. Values for "?" placeholders are bound.
TDBRowList SelectReportRows(const std::string& sql, const TSQLParams& params = {});

// The bound values of DBDateCondition for the days of year.
TSQLParams YearParams(int year);

// A column expression: the first VIN of the vehicle whose ID is
// vehicleIdColumn (the lowest VINs id, as TVehicle::LoadVINs orders them),
// NULL when it has none.
std::string FirstVINColumn(const std::string& vehicleIdColumn);

// Raises EDatabaseError with text and the cause of the failed read on a line
// of its own, as the failure boxes show it.
[[noreturn]] void RaiseReadFailure(const std::string& text, const TLoadResult& failed);

// Raises unless loaded or absent: a failed read is never printed as a record
// without data.
void RequireReadable(const TLoadResult& read, const std::string& text);

// The company (row 1) for a printout or an export; a workshop without its row
// gives the empty texts, a failed read raises.
TCompany ReadReportCompany();

// The first VIN of a vehicle, empty when it has none; a failed read raises.
std::string ReadFirstVIN(int32_t vehicleId, const TDBToolkit& toolkit);
