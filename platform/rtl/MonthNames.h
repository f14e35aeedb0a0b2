#pragma once
// The German month names in every form the program writes: the one table of
// them.
#include <array>

struct TMonthName {
  // "März": the month column of the statistics tables and their CSV, the
  // month pickers and the month of the evidence sheets.
  const char* full;
  // "Mär": the month fields of the month statistics and the month labels
  // of the stock proofs (the printouts' field names, so part of the
  // contract with the report projects).
  const char* abbreviated;
  // "Mrz", three letters without an umlaut: the month cells of the guild
  // export's GAP/GSP table.
  const char* plain;
};

// January first.
inline constexpr std::array<TMonthName, 12> kMonthNames = {{
    {"Januar", "Jan", "Jan"},
    {"Februar", "Feb", "Feb"},
    {"März", "Mär", "Mrz"},
    {"April", "Apr", "Apr"},
    {"Mai", "Mai", "Mai"},
    {"Juni", "Jun", "Jun"},
    {"Juli", "Jul", "Jul"},
    {"August", "Aug", "Aug"},
    {"September", "Sep", "Sep"},
    {"Oktober", "Okt", "Okt"},
    {"November", "Nov", "Nov"},
    {"Dezember", "Dez", "Dez"},
}};
