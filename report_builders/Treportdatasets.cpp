/*
 * Keeps two constant tables, the field lists of the memory datasets and the index of report kinds,
 * and creates empty datasets from the first. Each table is built on its first use and then shared
 * by later calls. CreateReportDataSet finds a definition by name and adds its fields in the order
 * listed. A report kind points to its dataset only by the text in DataSet, and nothing here checks
 * that text against the first table, so a renamed dataset must be changed in both.
 */
#include "Treportdatasets.h"

#include "Exceptions.h"
#include "MonthNames.h"

namespace {

// The size counts characters and is given for text fields only; Integer and Memo below pass 0.
TReportFieldDefinition Text(std::string name, int size) { return {std::move(name), ftString, size}; }
TReportFieldDefinition Integer(std::string name) { return {std::move(name), ftInteger, 0}; }
TReportFieldDefinition Memo(std::string name) { return {std::move(name), ftMemo, 0}; }

// For runs of text fields that share one width; the fields keep the order of the names.
std::vector<TReportFieldDefinition> Texts(std::initializer_list<const char*> names, int size) {
  std::vector<TReportFieldDefinition> fields;
  for (const char* name : names) fields.push_back(Text(name, size));
  return fields;
}

// Takes a by value because it is extended and returned, so the caller's own vector stays
// unchanged. The fields of a come first, which lets a list with mixed types be followed by one
// from Texts.
std::vector<TReportFieldDefinition> Join(std::vector<TReportFieldDefinition> a,
                                         const std::vector<TReportFieldDefinition>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Zugang, Abgang, Bestand for each prefix, as integers.
std::vector<TReportFieldDefinition> StockFields(std::initializer_list<const char*> prefixes) {
  // Monat always leads. The prefix is put before each part as it stands: "Jahr0_" gives
  // "Jahr0_Zugang", an empty prefix plain "Zugang". Three prefixes therefore make 1 + 3 * 3 = 10
  // fields, one empty prefix makes 4.
  std::vector<TReportFieldDefinition> fields{Text("Monat", 20)};
  for (const char* prefix : prefixes)
    for (const char* part : {"Zugang", "Abgang", "Bestand"})
      fields.push_back(Integer(std::string(prefix) + part));
  return fields;
}

// The inspector's permission classes of the training plan and the personnel
// data: the suffixes _V, _G, _E, each over the six classes.
std::vector<TReportFieldDefinition> ClassFields(bool asText) {
  // Three fields about the inspector, then 3 suffixes times 6 classes, 21 fields in all. The
  // suffix is the outer loop, so the fields run from "Otto_V" to "GSP_V" before "Otto_G" begins.
  std::vector<TReportFieldDefinition> fields{Integer("PrueferID"), Text("PrueferName", 256),
                                             Text("AUResponsibilities", 128)};
  for (const char* suffix : {"_V", "_G", "_E"})
    for (const char* klass : {"Otto", "DieselBis75t", "DieselUeber28t", "Kraftrad", "GAP", "GSP"}) {
      const std::string name = std::string(klass) + suffix;
      // Both datasets use the same field names and differ only in type: the training plan stores
      // week numbers as integers, the personnel data stores dates as text.
      fields.push_back(asText ? Text(name, 20) : Integer(name));
    }
  return fields;
}

// The shared columns of the defect statistics. Counts are text fields too, since the builders
// write them as strings.
std::vector<TReportFieldDefinition> MonthStatisticsFields() {
  std::vector<TReportFieldDefinition> fields{Text("Mangel", 128)};
  // The field names come from the abbreviations in kMonthNames, so a changed abbreviation there
  // also renames a dataset field.
  for (const TMonthName& month : kMonthNames) fields.push_back(Text(month.abbreviated, 20));
  return Join(fields, Texts({"Summe", "AddData"}, 20));
}

// Names must stay unique, because the lookup returns the first match. Four datasets belong to
// windows other than TfrmStatistics and name their window directly.
std::vector<TReportDataSetDefinition> MakeDefinitions() {
  const char* statistics = "TfrmStatistics";
  // Builders reach these fields through FieldByName, which raises EDatabaseError for a field the
  // dataset lacks; a name changed here must change in the builder and the report project as well.
  // VTMaengelstatistik puts FahrzeugGruppenID before the month columns that
  // VTMaengelstatistikGAPGSP has without it.
  return {
      {"VTPruefuebersicht",
       statistics,
       {Text("Pruefungsdatum", 20), Text("Kennzeichen", 20), Text("VIN", 20), Text("Fahrzeugtyp", 128),
        Text("PlaketteGueltigBis", 20), Text("Bestanden", 20), Text("VerantwortlichePerson", 128)}},
      {"VTPlakettenbestandNachweissiegel", statistics, StockFields({"Jahr0_", "Jahr1_", "Jahr2_"})},
      {"VTPlakettenbestandKFZKlebesiegel", statistics, StockFields({""})},
      {"VTPlakettenbestandGAPGSP", statistics, StockFields({""})},
      {"VTPlakettenbestandFeinstaub", statistics, StockFields({"Typ2_", "Typ3_", "Typ4_"})},
      {"VTZuSonderabgaenge",
       statistics,
       {Text("Datum", 20), Text("Anzahl", 20), Text("Art", 20), Text("Grund", 64), Text("Erläuterung", 128),
        Text("Spezifizierung", 64)}},
      {"VTVerklebteFeinstaub",
       statistics,
       {Text("Datum", 20), Text("Kennzeichen", 20), Text("VIN", 20), Text("Fahrzeugart", 32),
        Text("Antriebsart", 32), Text("KBA1", 16), Text("Farbe", 16)}},
      {"VTVerklebteKlebesiegel",
       statistics,
       {Text("Datum", 20), Text("Kennzeichen", 20), Text("VIN", 20), Text("SiegelNr", 32),
        Text("Verwendung", 32)}},
      {"VTFreieKFZKlebesiegel", statistics, {Text("SiegelNr", 32)}},
      {"VTRevision",
       statistics,
       {Memo("Pruefpunkt"), Integer("Erfuellt"), Memo("Massnahme"), Text("Nachpruefung", 20)}},
      {"VTSchulungsplan", statistics, ClassFields(false)},
      {"VTPersonaldaten", statistics, ClassFields(true)},
      {"VTPruefmittelliste", statistics,
       Join({Integer("GeraeteID"), Text("Pruefmittel", 256), Text("Hersteller", 128)},
            Texts({"FristWartung", "FristEichung", "LetzteWartung", "NaechsteWartung", "LetzteEichung",
                   "NaechsteEichung"},
                  20))},
      {"VTPruefuebersichtGAPGSP",
       statistics,
       {Text("Pruefungsdatum", 20), Text("Druckdatum", 20), Text("Kennzeichen", 20), Text("VIN", 20),
        Text("VerantwortlichePerson", 128)}},
      {"VTMaengelstatistikGAPGSP", statistics, MonthStatisticsFields()},
      {"VTMaengelstatistik", "TfrmExportInnung",
       Join({Text("FahrzeugGruppenID", 20)}, MonthStatisticsFields())},
      {"VTPruefnachweiseGAPGSP", statistics,
       Texts({"Kennzeichen", "VIN", "SchluesselNr2", "Gasanlage_LPG", "Gasanlage_CNG", "GSP_Mangel_Keine",
              "GSP_Mangel_Sichtpruefung", "GSP_Mangel_Funktionspruefung", "GSP_Mangel_Dichtheitspruefung",
              "GSP_Ergebnis_Bestanden", "GSP_Ergebnis_Nicht_Bestanden", "GSP_ECE", "GAP_Mangel_Keine",
              "GAP_Mangel_Sichtpruefung", "GAP_Mangel_Funktionspruefung", "GAP_Mangel_Dichtheitspruefung",
              "GAP_Ergebnis_Bestanden", "GAP_Ergebnis_Nicht_Bestanden", "Pruefungsdatum"},
             20)},
      {"VTKundenfahrzeuge",
       "TfrmCustomerCars",
       {Text("LetzteAU", 20), Text("Kennzeichen", 32), Text("VIN", 32)}},
      {"VTAUDaten", "TfrmAuData", {Text("Pruefpunkt", 64), Integer("Ergebnis")}},
      {"VTGAPDaten",
       "TfrmGAPData",
       {Integer("Pruefpunkt"), Integer("Zeilentyp"), Text("Beschriftung", 128), Text("Wert", 256)}},
  };
}

// The entries are filled by position, in the member order of TReportKind, so a member inserted
// into the struct shifts the values after it. Several kinds may share a dataset:
// VTZuSonderabgaenge serves four of them, three through the same builder, which gets the badge
// type as an argument.
std::vector<TReportKind> MakeKinds() {
  // Shared by the three kinds that list single tests; each entry keeps its own copy.
  const std::string noData = "Keine Daten zur Auswertung vorhanden.";
  // EmptyFirst is false for FillErgebnisstatistikAU alone and must agree with what the builder
  // does, since the report's field declaration uses up the empty record. The last two kinds write
  // CSV, so they have no project file, and their Caller holds a file name pattern in place of a
  // button.
  return {
      {"Pruefuebersicht.lst",
       "FillPruefuebersicht",
       "TfrmStatistics btnPruefuebersicht",
       "VTPruefuebersicht",
       true,
       {},
       noData,
       {}},
      {"PlakettenbestandNachweissiegel.lst",
       "FillPlakettenbestandNachweissiegel",
       "TfrmStatistics btnBestandsnachweisNachweissiegel",
       "VTPlakettenbestandNachweissiegel",
       true,
       {"Plakettenbestand.Bestand_Vorjahr0", "Plakettenbestand.Bestand_Vorjahr1",
        "Plakettenbestand.Bestand_Vorjahr2", "Globals.Jahreszahl_Jahr0", "Globals.Jahreszahl_Jahr1",
        "Globals.Jahreszahl_Jahr2"},
       {},
       {}},
      {"PlakettenbestandKFZKlebesiegel.lst",
       "FillPlakettenbestandKFZKlebesiegel",
       "TfrmStatistics btnBestandsnachweisKFZKlebesiegel",
       "VTPlakettenbestandKFZKlebesiegel",
       true,
       {"Plakettenbestand.Bestand_Vorjahr"},
       {},
       {}},
      {"PlakettenbestandFeinstaub.lst",
       "FillPlakettenbestandFeinstaub",
       "TfrmStatistics btnBestandsnachweisFeinstaub",
       "VTPlakettenbestandFeinstaub",
       true,
       {"Plakettenbestand.Bestand2", "Plakettenbestand.Bestand3", "Plakettenbestand.Bestand4"},
       {},
       {}},
      {"NachweissiegelZuSonderabgaenge.lst",
       "FillZuSonderabgaenge",
       "TfrmStatistics btnSonderabgaengeNachweissiegel",
       "VTZuSonderabgaenge",
       true,
       {},
       {},
       {}},
      {"KFZKlebesiegelZuSonderabgaenge.lst",
       "FillZuSonderabgaenge",
       "TfrmStatistics btnSonderabgaengeKFZKlebesiegel",
       "VTZuSonderabgaenge",
       true,
       {},
       {},
       {}},
      {"FeinstaubZuSonderabgaenge.lst",
       "FillZuSonderabgaenge",
       "TfrmStatistics btnSonderabgaengeFeinstaub",
       "VTZuSonderabgaenge",
       true,
       {},
       {},
       {}},
      {"VerklebteFeinstaub.lst",
       "FillVerklebteFeinstaub",
       "TfrmStatistics btnVerklebteFeinstaub",
       "VTVerklebteFeinstaub",
       true,
       {},
       {},
       {}},
      {"VerklebteKFZKlebesiegel.lst",
       "FillVerklebteKlebesiegel",
       "TfrmStatistics btnVerklebteSiegel",
       "VTVerklebteKlebesiegel",
       true,
       {},
       {},
       {}},
      {"FreieKFZKlebesiegel.lst",
       "FillFreieKFZKlebesiegel",
       "TfrmStatistics btnFreieSiegelnummern",
       "VTFreieKFZKlebesiegel",
       true,
       {},
       {},
       {}},
      {"Revision.lst",
       "FillRevision",
       "TfrmStatistics btnRevision",
       "VTRevision",
       true,
       {"AURevision.RevisionsDatum"},
       {},
       "Bitte eine AU-Revision wählen!"},
      {"Schulungsplan.lst",
       "FillSchulungsplan",
       "TfrmStatistics btnSchulungsplan",
       "VTSchulungsplan",
       true,
       {"Globals.GAPActivated"},
       {},
       {}},
      {"Personaldaten.lst",
       "FillPersonaldaten",
       "TfrmStatistics btnPersonaldaten",
       "VTPersonaldaten",
       true,
       {"Globals.GAPActivated"},
       {},
       {}},
      {"Pruefmittelliste.lst",
       "FillPruefmittelliste",
       "TfrmStatistics Button2",
       "VTPruefmittelliste",
       true,
       {},
       {},
       {}},
      {"FaelligeKundenfahrzeuge.lst",
       "FillFaelligeKundenfahrzeuge",
       "TfrmCustomerCars btnDoStatistics",
       "VTKundenfahrzeuge",
       true,
       {},
       "Keine fälligen Fahrzeuge in diesem Monat gefunden.",
       {}},
      {"AUKNachweis.lst",
       "FillAUKNachweis",
       "TfrmAuData btnPrintAUK",
       "VTAUDaten",
       true,
       {},
       "Keine AU Daten zu diesem Kraftrad vorhanden!",
       {}},
      {"GAPGSPRevision.lst",
       "FillGAPGSPRevision",
       "TfrmStatistics btnGAPGSPRevision",
       "VTRevision",
       true,
       {"GAPGSPRevision.RevisionsDatum"},
       {},
       "Bitte eine GAP/GSP-Revision wählen!"},
      {"GAPGSPPlakettenZuSonderabgaenge.lst",
       "FillGAPGSPPlakettenZuSonderabgaenge",
       "TfrmStatistics btnGAPGSPSonderAbgaengePlaketten",
       "VTZuSonderabgaenge",
       true,
       {},
       {},
       {}},
      {"PlakettenbestandGAPGSP.lst",
       "FillPlakettenbestandGAPGSP",
       "TfrmStatistics btnGAPGSPBestandsnachweisPlaketten",
       "VTPlakettenbestandGAPGSP",
       true,
       {"Plakettenbestand.Bestand_Vorjahr"},
       {},
       {}},
      {"GAPGSPPruefuebersicht.lst",
       "FillGAPGSPPruefuebersicht",
       "TfrmStatistics btnGAPGSPPruefuebersicht",
       "VTPruefuebersichtGAPGSP",
       true,
       {},
       noData,
       {}},
      {"MaengelStatistikGAPGSP.lst",
       "FillMaengelstatistikGAPGSP",
       "TfrmStatistics btnGAPGSPMaengelstatistik",
       "VTMaengelstatistikGAPGSP",
       true,
       {},
       {},
       {}},
      {"GAPGSPNachweis.lst",
       "FillGAPGSPNachweis",
       "TfrmGAPData btnPrintNachweis",
       "VTGAPDaten",
       true,
       {},
       "Keine GAP Daten vorhanden!",
       {}},
      {"PruefnachweiseGAPGSP.lst",
       "FillPruefnachweiseGAPGSP",
       "TfrmStatistics btnPruefnachweiseGAPGSP",
       "VTPruefnachweiseGAPGSP",
       true,
       {},
       noData,
       {}},
      {"",
       "FillErgebnisstatistikAU",
       "TfrmExportInnung V30_%1_%2_A.csv",
       "VTMaengelstatistik",
       false,
       {},
       {},
       {}},
      {"",
       "FillMaengelstatistikAU",
       "TfrmExportInnung V30_%1_%2_%3.csv",
       "VTMaengelstatistik",
       true,
       {},
       {},
       {}},
  };
}

}  // namespace

const std::vector<TReportDataSetDefinition>& ReportDataSetDefinitions() {
  // A local static is built once, on the first call, even when threads race for it. The vector is
  // const and lives until the program ends, so pointers into it stay valid.
  static const std::vector<TReportDataSetDefinition> definitions = MakeDefinitions();
  return definitions;
}

const TReportDataSetDefinition* FindReportDataSetDefinition(std::string_view name) {
  // Compares the exact name, case included. The loop variable has to be a reference, because its
  // address is returned; the address of a copy would dangle.
  for (const TReportDataSetDefinition& d : ReportDataSetDefinitions())
    if (d.Name == name) return &d;
  return nullptr;
}

// The caller owns the result. It has fields but no record yet: the empty leading record is the
// builder's task, not done here.
std::unique_ptr<TVirtualTable> CreateReportDataSet(std::string_view name) {
  const TReportDataSetDefinition* definition = FindReportDataSetDefinition(name);
  // A missing name raises an error at once, before a table exists, and the text carries the name
  // that was asked for.
  if (!definition) throw EDatabaseError("Datenmenge nicht gefunden: " + std::string(name));
  auto dataSet = std::make_unique<TVirtualTable>(definition->Name);
  // Adds the fields in catalogue order, with size 0 for integers and memos.
  for (const TReportFieldDefinition& f : definition->Fields) dataSet->AddField(f.Name, f.Type, f.Size);
  return dataSet;
}

const std::vector<TReportKind>& ReportKinds() {
  // Built once like the dataset table, so a pointer from FindReportKind stays valid too.
  static const std::vector<TReportKind> kinds = MakeKinds();
  return kinds;
}

const TReportKind* FindReportKind(std::string_view project) {
  // The CSV-only kinds have an empty Project. Without this check an empty argument would match the
  // first of them instead of finding nothing.
  if (project.empty()) return nullptr;
  // The project must be given with its extension and in the same case: "Revision.lst" is found,
  // "Revision" is not.
  for (const TReportKind& k : ReportKinds())
    if (k.Project == project) return &k;
  return nullptr;
}
