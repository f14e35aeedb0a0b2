#pragma once
// Helpers of the upgrade and restore tests: the 4.9.0 database of
// tests/fixtures/schema_4_9_0.sql, the vehicle catalogue file the step 5.0.1
// loads, the catalogue key in a private registry, the normalised schema, and
// a scripted stand-in for the control-number window.
#include <deque>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "Qvversion.h"
#include "Tvumoupgradesteps.h"

// The key the catalogue names of tests/fixtures/database/catalog-names.txt
// are enciphered under.
inline const std::string kCatalogTestKey = "Pruef-Schluessel#1";

// Replaces the folder's database by one built from the 4.9.0 fixture, opens
// the connection on it and loads its configuration.
void UseVersion490Database(TestProgramFolder& folder);

// Writes a 4.9.0 database to path (the global connection is left alone).
void WriteVersion490Database(const std::string& path);

// Writes "VUMO-Vehicledata.gz" into folder: the lines (UTF-8 here) as
// Windows-1252, joined by CR LF.
void WriteVehicleCatalogue(const std::string& folder, const std::vector<std::string>& lines);

// A catalogue of three makers, two modes and two types, the names enciphered
// under kCatalogTestKey; one KBA1 text holds "Ä".
std::vector<std::string> SmallVehicleCatalogue();

// Points VUMO_REGISTRY_DIR at folder and writes CatalogKey there; the
// destructor removes the variable again.
class TestRegistry {
 public:
  explicit TestRegistry(const std::string& folder);
  ~TestRegistry();
};

// Brings the folder's fixture database up to (not including) the step of
// version: every program step below it runs. False when a step failed.
bool UpgradeFixtureTo(const qvt::QVVersion& version);

// "type|name|tbl_name|sql" of every schema object of the schema (main or an
// attached name), sorted; the sql with its whitespace and identifier quotes
// normalised. VUMOConfiguration_TEMP, which only an upgraded database holds,
// is left out.
std::vector<std::string> NormalisedSchema(const std::string& schema = "main");
std::string NormaliseSql(const std::string& sql);

// The first column of the first row of a query, "<error>" when it fails.
std::string QueryText(const std::string& sql);

// Answers step 5.6.1's window from a script: each showing takes the next
// entry (the number typed, and whether OK closes the window). Records every
// showing and what the step put back into the edit.
class TFakeControlNumberWindow : public IControlNumberWindow {
 public:
  struct TEntry {
    std::string typed;
    bool ok = true;
  };
  struct TLog {
    std::deque<TEntry> script;
    std::vector<std::string> shownWith;  // the edit's text when shown
    std::vector<std::string> putBack;    // texts the step set
    int created = 0;
    int destroyed = 0;
  };
  explicit TFakeControlNumberWindow(TLog& log, std::string initial);
  ~TFakeControlNumberWindow() override;
  bool ShowModal() override;
  std::string ControlNumberText() const override { return text_; }
  void SetControlNumberText(const std::string& text) override;

 private:
  TLog& log_;
  std::string text_;
};
