// The dataset catalogue and the index of report kinds: what the report
// projects bind by name.
#include "Exceptions.h"
#include "Treportdatasets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Checks the report datasets and the list of report kinds against each other and against the
// fields the report projects declare. Sampled fields are compared by place, name, type and size on
// freshly created datasets, and both lists are walked for duplicates. The kinds are then followed
// to their dataset and, where a project file is present, to the fields its names file binds. The
// tests share nothing but the constant table of samples, so their order is free.
struct TFieldCase {
  const char* dataSet;
  int index;
  const char* field;
  TFieldType type;
  int size;
};

// Names spelt as the projects spell them (umlauts included) and the fields
// whose type or place a builder relies on.
const TFieldCase kFieldCases[] = {
    {"VTAUDaten", 0, "Pruefpunkt", ftString, 64},
    {"VTAUDaten", 1, "Ergebnis", ftInteger, 0},
    {"VTZuSonderabgaenge", 4, "Erläuterung", ftString, 128},
    {"VTMaengelstatistikGAPGSP", 3, "Mär", ftString, 20},
    {"VTMaengelstatistikGAPGSP", 14, "AddData", ftString, 20},
    {"VTMaengelstatistik", 0, "FahrzeugGruppenID", ftString, 20},
    {"VTMaengelstatistik", 4, "Mär", ftString, 20},
    {"VTPlakettenbestandNachweissiegel", 9, "Jahr2_Bestand", ftInteger, 0},
    {"VTPlakettenbestandFeinstaub", 1, "Typ2_Zugang", ftInteger, 0},
    {"VTRevision", 0, "Pruefpunkt", ftMemo, 0},
    {"VTSchulungsplan", 3, "Otto_V", ftInteger, 0},
    {"VTSchulungsplan", 20, "GSP_E", ftInteger, 0},
    {"VTPersonaldaten", 9, "Otto_G", ftString, 20},
    {"VTPruefmittelliste", 8, "NaechsteEichung", ftString, 20},
    {"VTPruefnachweiseGAPGSP", 17, "GAP_Ergebnis_Nicht_Bestanden", ftString, 20},
    {"VTPruefnachweiseGAPGSP", 18, "Pruefungsdatum", ftString, 20},
    {"VTKundenfahrzeuge", 2, "VIN", ftString, 32},
    {"VTGAPDaten", 3, "Wert", ftString, 256},
};

TEST(ReportDataSets, CreatedWithTheCatalogueFieldsInOrder) {
  for (const TFieldCase& c : kFieldCases) {
    SCOPED_TRACE(std::string(c.dataSet) + "." + c.field);
    const auto dataSet = CreateReportDataSet(c.dataSet);
    EXPECT_EQ(dataSet->Name(), c.dataSet);
    // Stops the test here if the dataset is too short, since the next line reads the field at that
    // index.
    ASSERT_LT(c.index, dataSet->FieldCount());
    const TField* field = dataSet->Fields(c.index);
    EXPECT_EQ(field->FieldName(), c.field);
    EXPECT_EQ(field->DataType(), c.type);
    // Only string fields have a length in the table; the integer and memo rows expect 0.
    EXPECT_EQ(field->Size(), c.size);
    EXPECT_EQ(dataSet->RecordCount(), 0);
  }
  // The samples for these two end at index 20 and 18, their last fields. The exact counts also
  // catch a field appended behind them.
  EXPECT_EQ(CreateReportDataSet("VTSchulungsplan")->FieldCount(), 21);
  EXPECT_EQ(CreateReportDataSet("VTPruefnachweiseGAPGSP")->FieldCount(), 19);
}

TEST(ReportDataSets, UnknownNameRaisesTheDatabaseError) {
  // The two lookups differ on an unknown name: creating throws, finding returns null.
  EXPECT_THROW(CreateReportDataSet("VTUnbekannt"), EDatabaseError);
  EXPECT_EQ(FindReportDataSetDefinition("VTUnbekannt"), nullptr);
}

TEST(ReportDataSets, EveryDataSetOnceAndWithUniqueFields) {
  std::set<std::string> names;
  for (const TReportDataSetDefinition& d : ReportDataSetDefinitions()) {
    EXPECT_TRUE(names.insert(d.Name).second) << d.Name;
    // A new set for each dataset: a field name must be unique within its dataset but may recur in
    // another, as Pruefpunkt does in VTAUDaten and VTRevision.
    std::set<std::string> fields;
    for (const TReportFieldDefinition& f : d.Fields)
      EXPECT_TRUE(fields.insert(f.Name).second) << d.Name << "." << f.Name;
  }
  // The number is fixed, so adding or removing a dataset means changing it here too.
  EXPECT_EQ(names.size(), 20u);
}

TEST(ReportKinds, EveryKindNamesACatalogueDataSet) {
  std::set<std::string> projects;
  for (const TReportKind& k : ReportKinds()) {
    SCOPED_TRACE(k.Builder);
    EXPECT_NE(FindReportDataSetDefinition(k.DataSet), nullptr) << k.DataSet;
    // A kind may have no project. Several such kinds may exist, so uniqueness and lookup are
    // checked only for named projects.
    if (!k.Project.empty()) {
      EXPECT_TRUE(projects.insert(k.Project).second) << k.Project;
      // Compares addresses: the lookup must return the very entry of the list, not an equal copy,
      // and the list must stay in place between calls.
      EXPECT_EQ(FindReportKind(k.Project), &k);
    }
    // One builder alone starts without the empty first record; a new kind must set EmptyFirst to
    // match.
    EXPECT_EQ(k.EmptyFirst, k.Builder != "FillErgebnisstatistikAU");
  }
  // An empty name must find nothing, even though kinds without a project are allowed in the list.
  EXPECT_EQ(FindReportKind(""), nullptr);
  EXPECT_EQ(FindReportKind("Unbekannt.lst"), nullptr);
  const TReportKind* proof = FindReportKind("AUKNachweis.lst");
  ASSERT_NE(proof, nullptr);
  EXPECT_EQ(proof->DataSet, "VTAUDaten");
  EXPECT_EQ(proof->FalseMessage, "Keine AU Daten zu diesem Kraftrad vorhanden!");
}

// A project of a kind may bind only fields its dataset has: the fields its
// names file declares are checked against the catalogue.
TEST(ReportKinds, ProjectFieldsAreFieldsOfTheKindsDataSet) {
  const fs::path reports = fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports";
  const fs::path names = fs::path(VUMO_FIXTURES_DIR) / "report" / "names";
  for (const TReportKind& k : ReportKinds()) {
    // A kind whose project file is absent is skipped, but a project that is present must have its
    // names file.
    if (k.Project.empty() || !fs::exists(reports / k.Project)) continue;
    SCOPED_TRACE(k.Project);
    std::ifstream in(names / (k.Project + ".names"));
    ASSERT_TRUE(in) << "no names file";
    const TReportDataSetDefinition* definition = FindReportDataSetDefinition(k.DataSet);
    std::set<std::string> fields;
    // Names files qualify a field with its dataset, as in VTAUDaten.Ergebnis, so the set is built
    // in the same form.
    for (const TReportFieldDefinition& f : definition->Fields) fields.insert(k.DataSet + "." + f.Name);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind, name;
      // The first two words of a line are its kind and name. Lines of another kind, and lines with
      // fewer than two words, are passed over.
      if (words >> kind >> name && kind == "field") {
        EXPECT_TRUE(fields.count(name)) << name;
      }
    }
  }
}

}  // namespace
