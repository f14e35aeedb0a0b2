/*
 * Builds the SQL text for the reports and runs their reads so that a failure ends in an exception
 * and not in empty data. FormatSqlPattern fills a pattern first, and SelectReportRows then runs
 * the finished text with any values bound separately. Reads of single records go through
 * RequireReadable or RaiseReadFailure, which add the failure's cause to the German message.
 * YearParams and FirstVINColumn supply pieces that a caller puts into its own statement.
 */
#include "Treportqueries.h"

#include "Exceptions.h"
#include "FailureCause.h"
#include "Tdbobject.h"
#include "Tvehicle.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

std::string FormatSqlPattern(const std::string& pattern, std::initializer_list<TSqlArg> args) {
  const std::vector<TSqlArg> values(args);
  std::size_t next = 0;
  // Hands out the arguments strictly in order, one for each conversion. The position passed in is
  // that of the '%' and serves only the error message.
  const auto take = [&](std::size_t at) -> const TSqlArg& {
    if (next >= values.size())
      throw std::invalid_argument("SQL pattern: argument missing at " + std::to_string(at));
    return values[next++];
  };
  const auto integer = [&](std::size_t at) {
    const TSqlArg& arg = take(at);
    if (!std::holds_alternative<int>(arg))
      throw std::invalid_argument("SQL pattern: integer expected at " + std::to_string(at));
    return std::get<int>(arg);
  };

  std::string out;
  out.reserve(pattern.size() + 32);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    // The text after the '%'. Each branch adds just the length of its conversion to i, because the
    // loop's own step passes the '%'. A '%' at the very end leaves this empty and reaches the
    // throw. The pattern "'%%%02d'" with 7 gives "'%07'".
    const std::string_view rest = std::string_view(pattern).substr(i + 1);
    if (rest.starts_with('%')) {
      out += '%';
      i += 1;
    } else if (rest.starts_with('d') || rest.starts_with('i')) {
      out += std::to_string(integer(i));
      i += 1;
    } else if (rest.starts_with("02d")) {
      // Pads to at least two digits: 7 becomes "07", while 2024 stays as it is. Sixteen bytes hold
      // a 32-bit int with its sign and terminator.
      char digits[16];
      std::snprintf(digits, sizeof digits, "%02d", integer(i));
      out += digits;
      i += 3;
    } else if (rest.starts_with('s')) {
      const TSqlArg& arg = take(i);
      if (!std::holds_alternative<const char*>(arg))
        throw std::invalid_argument("SQL pattern: text expected at " + std::to_string(i));
      // Inserted as it stands, with no quoting or escaping.
      out += std::get<const char*>(arg);
      i += 1;
    } else {
      throw std::invalid_argument("SQL pattern: unknown conversion at " + std::to_string(i));
    }
  }
  return out;
}

TDBRowList SelectReportRows(const std::string& sql, const TSQLParams& params) {
  TDBRowList rows;
  // Only a negative result counts as failure; a query that finds nothing returns the empty list.
  if (TDBToolkit().Query(sql, rows, params) < 0)
    throw EDatabaseError(
        WithFailureCause("Die Daten des Berichts konnten nicht aus der Datenbank gelesen werden."));
  return rows;
}

void RaiseReadFailure(const std::string& text, const TLoadResult& failed) {
  throw EDatabaseError(WithFailureCause(text, failed.Cause()));
}

void RequireReadable(const TLoadResult& read, const std::string& text) {
  if (read.IsFailed()) RaiseReadFailure(text, read);
}

TCompany ReadReportCompany() {
  TCompany company;
  company.ID = 1;
  RequireReadable(company.Load(), "Die Firmendaten konnten nicht gelesen werden.");
  return company;
}

std::string ReadFirstVIN(int32_t vehicleId, const TDBToolkit& toolkit) {
  VINList vins;
  if (!TVehicle::LoadVINs(vehicleId, toolkit, vins))
    RaiseReadFailure("Die Fahrgestellnummern konnten nicht gelesen werden.", TLoadResult::Failed);
  return vins.At(0).vin;
}

TSQLParams YearParams(int year) { return DBDateParams(DBYearRange(year)); }

std::string FirstVINColumn(const std::string& vehicleIdColumn) {
  // The expression given is pasted into the subquery, so it must name a column visible in the
  // surrounding statement. Rows with id 0 are passed over, and LIMIT 1 keeps the result to a
  // single value.
  return "(SELECT vin.vin FROM VINs vin WHERE vin.id_vehicle = " + vehicleIdColumn +
         " AND vin.id IS NOT 0 ORDER BY vin.id LIMIT 1)";
}
