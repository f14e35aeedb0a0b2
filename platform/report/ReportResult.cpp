/*
 * Maps the report engine's result codes to German user messages, and keeps the generic fallback
 * for an empty text in a separate function that works on the text it is handed.
 */
#include "ReportResult.h"

std::string ReportResultText(int code) {
  switch (code) {
    case REPORT_PROJECT_ERROR:
      return "Die Projektdatei konnte nicht gelesen werden.";
    case REPORT_NO_PRINTER:
      return "Es wurde kein Drucker gefunden.";
    case REPORT_OUTPUT_ERROR:
      return "Die Ausgabedatei konnte nicht geschrieben werden.";
    case REPORT_PRINT_ERROR:
      return "Der Druckauftrag konnte nicht ausgeführt werden.";
    case REPORT_NOT_STARTED:
      return "Es wurde kein Druck gestartet.";
    case REPORT_DATA_ERROR:
      return "Ein Wert passt nicht zum Berichtsprojekt.";
    case REPORT_NO_DATA:
      return "Keine Daten vorhanden.";
    case REPORT_CANCELLED:
      return "Der Vorgang wurde abgebrochen.";
    default:
      return {};
  }
}

std::string ReportEngineResultText(const std::string& engineText, int result) {
  if (!engineText.empty()) return engineText;
  // An empty text with result -16 gives "Es ist ein unbekannter Fehler aufgetreten: -16".
  return "Es ist ein unbekannter Fehler aufgetreten: " + std::to_string(result);
}
