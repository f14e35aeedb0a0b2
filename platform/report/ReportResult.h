#pragma once
// Result codes of the report engine: 0 done, negative codes for the rest.
#include <string>

constexpr int REPORT_OK = 0;
constexpr int REPORT_PROJECT_ERROR = -10;  // project file missing or not in our format
constexpr int REPORT_NO_PRINTER = -11;     // printing to a printer, but none is installed
constexpr int REPORT_OUTPUT_ERROR = -12;   // PDF or print file could not be written
constexpr int REPORT_PRINT_ERROR = -13;    // the printer refused the job
constexpr int REPORT_NOT_STARTED = -14;    // record or end of a part without its start
constexpr int REPORT_DATA_ERROR = -15;     // a value does not fit the project (a sum of a text …)
constexpr int REPORT_NO_DATA = -17;        // no record after the field declaration
constexpr int REPORT_CANCELLED = -99;      // the user cancelled

// The engine's text for a code; "" for a code it does not know (0 included).
std::string ReportResultText(int code);

// engineText, the engine's text for a result, or "Es ist ein unbekannter
// Fehler aufgetreten: " and the code when it is empty.
std::string ReportEngineResultText(const std::string& engineText, int result);
