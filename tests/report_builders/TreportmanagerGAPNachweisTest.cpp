// The certificate of one GAP/GSP inspection: its fifteen rows and seventeen
// variables.
#include "CatalogueCipherSupport.h"
#include "DateTime.h"
#include "DbTestSupport.h"
#include "FormatSettings.h"
#include "ReportBuilderTestSupport.h"
#include "ReportTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tgap.h"
#include "Treportdatasets.h"
#include "VehicleSeedSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Tests how a stored inspection becomes a gas certificate, from the filled data set and variables
// to the printed pages. The fixture seeds one inspector, catalogue entries, a company and a
// vehicle; AddInspection stores a record that a test may alter first, and Fill runs the report
// manager on a fresh data set. The first tests compare the rows and variables Fill returns, while
// the last two pass a data set they filled themselves to the printing helpers and check words and
// box positions. The seeding must come before the inspection, and the inspection before the fill,
// since the manager gets only its ID.
const std::string kKey = "GAP-Nachweis:Test";

using TRows = std::vector<std::vector<std::string>>;
// The order fixes the column indexes used below: in a row, [2] is Beschriftung and [3] is Wert.
const std::vector<std::string> kFields = {"Pruefpunkt", "Zeilentyp", "Beschriftung", "Wert"};

// The members are initialised before the constructor body runs, so the date format and the key
// registry are in place when the first record is written.
class GAPCertificate : public ::testing::Test {
 protected:
  // The program's date settings, under which the records read their dates.
  GAPCertificate() : dates('-', "yyyy/mm/dd") {
    Exec("INSERT INTO Persons (ID, Surname, Lastname) VALUES (1, 'Karl', 'Meier')");
    // The name is enciphered with the same key the registry member was given; the tests expect it
    // back as plain "Volkswagen".
    Exec("INSERT INTO VehicleManufacturer (ID, KBA2, Manufacturer) VALUES (3, '0603', ?)",
         {EncipherCatalogueName(kKey, "Volkswagen")});
    Exec("INSERT INTO VehicleType (ID, KBA2, KBA3, Type) VALUES (11, '0603', 'ABC', ?)",
         {EncipherCatalogueName(kKey, "Golf")});
    Exec("INSERT INTO VehicleMode (ID, KBA1, Mode) VALUES (1, '0100', ?)",
         {EncipherCatalogueName(kKey, "Personenkraftwagen")});
    // Clears the table first, so that the row inserted next is the only one and the tests' UPDATE
    // statements without a WHERE clause touch just that row.
    Exec("DELETE FROM CompanyData");
    Exec(
        "INSERT INTO CompanyData (ID, Name, GAPControlNumber, GAPorGSP) VALUES (1, 'Gaswerk Nord', '0815', "
        "0)");
    // Two VINs are seeded so that the test can tell which one is printed. Gas mode "1" must come
    // out as Globals.GasanlageArt "1".
    vehicle = AddVehicle({.plate = "HH-GA 12",
                          .vins = 2,
                          .firstRegistration = "2014-05-06",
                          .kba2 = "0603",
                          .kba3 = "ABC",
                          .gasMode = "1",
                          .kba1 = "0100 7",
                          .vin = "WVWZZZ1KZ6W000001"});
    // Links the manufacturer but leaves the type unlinked, so one certificate covers both sources:
    // the catalogue's name for the manufacturer and the typed text for the type.
    Exec("UPDATE VehicleExtInfo SET VehicleManufacturerID = 3 WHERE VehicleID = ?", {vehicle});
  }

  // ASSERT_TRUE needs a function returning void, and a constructor cannot hold it, hence this
  // helper. A failed statement is reported with its SQL but leaves only Exec; the caller carries
  // on.
  static void Exec(const std::string& sql, const TSQLParams& params = {}) {
    ASSERT_TRUE(TDBToolkit().Exec(sql, params)) << sql;
  }

  // Stores an inspection with default values and returns its new ID. The change runs after the
  // defaults are set and before the insert, so it can override any of them; an empty function
  // keeps them all. The insert is checked with EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  int32_t AddInspection(const std::function<void(TGAP&)>& change = {}) const {
    TGAP gap;
    gap.VehicleID = vehicle;
    gap.InspectorID = 1;
    gap.GAPDate = EncodeDate(2019, 3, 15);
    gap.GasCheck = 0;
    // The checks take 1 for without defects and 0 for with defects. By default only the functional
    // check has defects, so just one of the three comments below may be printed.
    gap.VisualCheck = 1;
    gap.FunctionalCheck = 0;
    gap.TightnessCheck = 1;
    gap.FunctionalCheckComment = "Magnetventil schließt nicht";
    gap.VisualCheckComment = "Leitung geprüft";
    gap.TightnessCheckComment = "dicht";
    gap.GAPResult = 0;
    // Splits at the marker into "1", "*" and "0123" for Globals.GZeichen1 to 3.
    gap.Sign = "1*0123";
    gap.Code = 42;
    gap.PropulsionID = 2;  // of the factory's table
    gap.MoreChanges = 1;
    gap.VehicleManufacturerText = "VW getippt";
    gap.VehicleTypeText = "Golf getippt";
    if (change) change(gap);
    EXPECT_TRUE(gap.InsertRecord());
    return gap.ID;
  }

  struct TFilled {
    bool result;
    TRows rows;
    int records;
    TReportVariables variables;
  };
  // Takes the caller's variables by value, so the manager works on a copy and a test can compare
  // the result with its own untouched map.
  static TFilled Fill(int32_t gapId, TReportVariables variables = {}) {
    const auto dataSet = CreateReportDataSet("VTGAPDaten");
    TFilled filled;
    filled.result = TReportManager(dataSet.get()).FillGAPGSPNachweis(gapId, variables);
    filled.records = dataSet->RecordCount();
    // The rows are read only when there are records; after a refused fill they stay empty.
    if (filled.records > 0) filled.rows = DataRows(*dataSet, kFields);
    filled.variables = std::move(variables);
    return filled;
  }

  TDateFormatScope dates;
  // Must be declared before the registry, which is built from this folder's path; members are
  // initialised in order of declaration and destroyed in reverse.
  TestProgramFolder folder;
  TCatalogueKeyRegistry registry{folder.Dir(), kKey};
  int32_t vehicle = 0;
};

TEST_F(GAPCertificate, FifteenRowsAndNineteenVariablesBesideTheCallersOwn) {
  const int32_t id = AddInspection();
  // One foreign variable must survive the fill, and the old value "alt" must be replaced by "1".
  const TFilled filled = Fill(id, {{"Globals.Andere", "bleibt"}, {"Globals.NachweisTyp", "alt"}});
  ASSERT_TRUE(filled.result);
  // RecordCount gives 15 while DataRows gives the 14 entries listed below, so both figures are
  // held.
  EXPECT_EQ(filled.records, 15);
  const TRows rows = {
      {"3", "2", "Datum der Erstzulassung", "06.05.2014"},
      {"4", "1", "Fahrzeughersteller", ""},
      {"4", "3", "", "Volkswagen"},  // the catalogue over the typed text
      {"4", "4", "Schlüssel-Nr. zu 2/Feld 2.1", "0603"},
      {"5", "1", "Fahrzeugart und Ausführung", ""},
      {"5", "3", "", "Personenkraftwagen"},
      {"5", "5", "Schlüssel-Nr. zu 1/Feld J und 4", "0100 7"},
      {"6", "1", "Fahrzeugtyp", ""},
      {"6", "3", "", "Golf getippt"},  // type ID 0: the typed text
      {"6", "4", "Schlüssel-Nr. zu 3/Feld 2.2", "ABC"},
      {"7", "1", "Fahrzeug-Ident.-Nr.", ""},
      {"7", "3", "", "WVWZZZ1KZ6W000001"},  // the first of two
      {"8", "2", "Amtl. Kennzeichen", "HH-GA 12"},
      {"9", "1", "Ausführende Stelle", ""},
  };
  EXPECT_EQ(filled.rows, rows);
  // The whole map is compared, so a variable too many fails the test just as a missing or wrong
  // one does.
  const TReportVariables variables = {
      {"Globals.Andere", "bleibt"},
      {"Globals.NachweisTyp", "1"},
      {"Globals.GasanlageArt", "1"},
      {"Globals.Sichtpruefung", "1"},
      {"Globals.Funktionspruefung", "0"},
      {"Globals.Dichtheitspruefung", "1"},
      {"Globals.Gesamtergebnis", "0"},
      {"Globals.GZeichen1", "1"},
      {"Globals.GZeichen2", "*"},
      {"Globals.GZeichen3", "0123"},
      {"Globals.FeldP3", "Benzin / Flüssiggas"},
      {"Globals.Feld10", "42"},
      {"Globals.WeitereAenderungen", "1"},
      {"Globals.GAPGSPKontrollnummer", "GAP-0815"},
      {"Globals.BemerkungSichtpruefung", ""},  // the checks without defects print no remark
      {"Globals.BemerkungFunktionspruefung", "Magnetventil schließt nicht"},
      {"Globals.BemerkungDichtheitspruefung", ""},
      {"Globals.GAPDate", "15.03.2019"},
      {"Globals.Kennzeichen", "HH-GA 12"},
      {"Globals.FIN", "WVWZZZ1KZ6W000001"},
  };
  EXPECT_EQ(filled.variables, variables);
}

// One inspection or company changed; the variables it decides.
struct TVariableCase {
  const char* name;
  // Passed on to AddInspection; {} is an empty function and leaves the default inspection.
  std::function<void(TGAP&)> gap;
  const char* company;  // an UPDATE of CompanyData, or nullptr
  // Lists only the variables the case is about; the others are not compared.
  std::vector<std::pair<const char*, const char*>> expected;
};

// Each case changes one thing and checks what follows. GasCheck 0, 1 and 2 give the kinds "1", "2"
// and "3", and an unknown 7 gives "0". Only GAPorGSP = 1 gives the prefix "GSP-"; 0, an empty
// value, text and a missing company all give "GAP-". In the sign a "*" takes precedence over an
// earlier "#", so "3#4*56" splits into "3#4", "*" and "56"; without a marker the whole sign goes
// to the third part.
TEST_F(GAPCertificate, KindControlNumberSignAndPropulsionFollowTheRecords) {
  const TVariableCase cases[] = {
      {"a remark kept under a check set back to without defects",
       [](TGAP& g) {
         g.VisualCheck = 1;
         g.VisualCheckComment = "Gasschlauch porös";
       },
       nullptr,
       {{"Globals.BemerkungSichtpruefung", ""}}},
      {"a remark under a check with defects",
       [](TGAP& g) {
         g.TightnessCheck = 0;
         g.TightnessCheckComment = "Gasschlauch porös";
       },
       nullptr,
       {{"Globals.BemerkungDichtheitspruefung", "Gasschlauch porös"}}},
      {"GSP with approval mark", [](TGAP& g) { g.GasCheck = 0; }, nullptr, {{"Globals.NachweisTyp", "1"}}},
      {"GSP to an expert", [](TGAP& g) { g.GasCheck = 1; }, nullptr, {{"Globals.NachweisTyp", "2"}}},
      {"GAP", [](TGAP& g) { g.GasCheck = 2; }, nullptr, {{"Globals.NachweisTyp", "3"}}},
      {"unknown check", [](TGAP& g) { g.GasCheck = 7; }, nullptr, {{"Globals.NachweisTyp", "0"}}},
      {"GSP number",
       {},
       "UPDATE CompanyData SET GAPorGSP = 1",
       {{"Globals.GAPGSPKontrollnummer", "GSP-0815"}}},
      {"GAP number",
       {},
       "UPDATE CompanyData SET GAPorGSP = 0",
       {{"Globals.GAPGSPKontrollnummer", "GAP-0815"}}},
      {"empty kind",
       {},
       "UPDATE CompanyData SET GAPorGSP = ''",
       {{"Globals.GAPGSPKontrollnummer", "GAP-0815"}}},
      {"no number",
       {},
       "UPDATE CompanyData SET GAPorGSP = 'x'",
       {{"Globals.GAPGSPKontrollnummer", "GAP-0815"}}},
      {"no company", {}, "DELETE FROM CompanyData", {{"Globals.GAPGSPKontrollnummer", "GAP-"}}},
      {"sign with #",
       [](TGAP& g) { g.Sign = "12#AB"; },
       nullptr,
       {{"Globals.GZeichen1", "12"}, {"Globals.GZeichen2", "#"}, {"Globals.GZeichen3", "AB"}}},
      {"sign with both",
       [](TGAP& g) { g.Sign = "3#4*56"; },
       nullptr,
       {{"Globals.GZeichen1", "3#4"}, {"Globals.GZeichen2", "*"}, {"Globals.GZeichen3", "56"}}},
      {"empty sign",
       [](TGAP& g) { g.Sign = ""; },
       nullptr,
       {{"Globals.GZeichen1", ""}, {"Globals.GZeichen2", ""}, {"Globals.GZeichen3", ""}}},
      {"sign without marker",
       [](TGAP& g) { g.Sign = "0123"; },
       nullptr,
       {{"Globals.GZeichen1", ""}, {"Globals.GZeichen2", ""}, {"Globals.GZeichen3", "0123"}}},
      {"unknown propulsion", [](TGAP& g) { g.PropulsionID = 99; }, nullptr, {{"Globals.FeldP3", ""}}},
      {"CNG", {}, "UPDATE VehicleExtInfo SET GASMode = 0", {{"Globals.GasanlageArt", "0"}}},
  };
  for (const TVariableCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened before the company change and the insert so that it covers both; otherwise the case
    // that deletes the company would affect those after it.
    TDBTransaction isolated;  // each case sees the fixture's records
    if (c.company) Exec(c.company);
    const TFilled filled = Fill(AddInspection(c.gap));
    ASSERT_TRUE(filled.result);
    // With at() a variable that was not filled throws and fails the test, where operator[] would
    // add an empty text and hide the gap.
    for (const auto& [name, text] : c.expected) EXPECT_EQ(filled.variables.at(name), text) << name;
  }
}

// Turns the sources of the first test round: manufacturer ID 0 now gives the typed text, and type
// ID 11 gives the catalogue's "Golf" over "Golf getippt". Missing values leave their rows in place
// with an empty Wert, so the row count stays at 14.
TEST_F(GAPCertificate, CatalogueGapsGiveTheTypedTextsAndEmptyRows) {
  Exec("UPDATE VehicleExtInfo SET VehicleManufacturerID = 0, VehicleTypeID = 11, KBA1 = '9999'");
  Exec("UPDATE Vehicle SET InitialRegistration = '' WHERE ID = ?", {vehicle});
  Exec("DELETE FROM VINs");
  const TFilled filled = Fill(AddInspection([](TGAP& g) { g.Deleted = 1; }));  // a deleted one prints too
  ASSERT_TRUE(filled.result);
  // Has to be an ASSERT, because the fixed indexes below would read past the end of a shorter
  // result.
  ASSERT_EQ(filled.rows.size(), 14u);
  EXPECT_EQ(filled.rows[0][3], "") << "a zero first registration";
  EXPECT_EQ(filled.rows[2][3], "VW getippt");
  EXPECT_EQ(filled.rows[5][3], "") << "no vehicle kind in the catalogue";
  EXPECT_EQ(filled.rows[8][3], "Golf");
  EXPECT_EQ(filled.rows[11][3], "") << "no VIN";
}

// A vehicle without extra information has no key number and no kind of gas:
// neither box is ticked, as its test records show neither.
TEST_F(GAPCertificate, WithoutExtraInformationNoGasAndNoKey) {
  Exec("DELETE FROM VehicleExtInfo");
  const TFilled filled = Fill(AddInspection());
  ASSERT_TRUE(filled.result);
  // Empty, not "0": that value is what gas mode 0 gives.
  EXPECT_EQ(filled.variables.at("Globals.GasanlageArt"), "");
  ASSERT_EQ(filled.rows.size(), 14u);
  EXPECT_EQ(filled.rows[6][2], "Schlüssel-Nr. zu 1/Feld J und 4");
  EXPECT_EQ(filled.rows[6][3], "");
}

TEST_F(GAPCertificate, AMissingRecordFillsNothing) {
  // Created once, outside the transactions, so that it exists again in each case that removes
  // another record.
  const int32_t id = AddInspection();
  struct TCase {
    const char* name;
    const char* remove;
    // 0 stands for the inspection created above; 9999 is an ID that was not created.
    int32_t gapId;
  } cases[] = {
      {"no inspection", nullptr, 9999},
      {"no inspector", "DELETE FROM Persons", 0},
      {"no vehicle", "DELETE FROM Vehicle", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDBTransaction isolated;
    if (c.remove) Exec(c.remove);
    const TReportVariables before = {{"Globals.Andere", "bleibt"}};
    const TFilled filled = Fill(c.gapId ? c.gapId : id, before);
    EXPECT_FALSE(filled.result);
    EXPECT_EQ(filled.records, 0);
    // A refused fill must leave the caller's variables as they were, not half filled.
    EXPECT_EQ(filled.variables, before);
  }
}

// The three defect remarks are part of the record: each printed whole, in
// the text's size, above the line the responsible person signs on.
TEST_F(GAPCertificate, LongDefectRemarksPrintWholeAboveTheSignature) {
  // Counts characters instead of bytes by skipping UTF-8 continuation bytes, which have the form
  // 10xxxxxx. The "ö" in "Funktionsstörung" takes two bytes and counts once.
  const auto characters = [](const std::string& utf8) {
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  // Appends numbered words until the text has at least 195 characters, then the five of "ENDE.",
  // which makes 200 or more. The numbers tell the words apart, and the last word shows whether the
  // end was cut off.
  auto remark = [&](const std::string& word) {
    std::string text;
    for (int i = 1; characters(text) < 195; ++i) text += word + std::to_string(i) + " ";
    return text + "ENDE.";
  };
  const std::string remarks[] = {remark("Sichtmangel"), remark("Funktionsstörung"), remark("Undichtigkeit")};
  for (const std::string& r : remarks) ASSERT_GE(characters(r), 200);
  const int32_t id = AddInspection([&](TGAP& g) {
    // All three checks must have defects, since a remark under a check without defects is not
    // printed.
    g.VisualCheck = g.FunctionalCheck = g.TightnessCheck = 0;
    g.VisualCheckComment = remarks[0];
    g.FunctionalCheckComment = remarks[1];
    g.TightnessCheckComment = remarks[2];
  });
  const auto dataSet = CreateReportDataSet("VTGAPDaten");
  TReportVariables variables;
  ASSERT_TRUE(TReportManager(dataSet.get()).FillGAPGSPNachweis(id, variables));
  ASSERT_EQ(variables["Globals.NachweisTyp"], "1") << "the longest certificate";

  const std::string text = PrintedText("GAPGSPNachweis.lst", *dataSet, 2019, variables, folder.Dir());
  // Searched word by word, because a remark that wraps is spread over several lines and would not
  // be found as one string.
  for (const std::string& r : remarks) {
    std::istringstream words(r);
    for (std::string word; words >> word;)
      EXPECT_NE(text.find(word), std::string::npos) << word << " in\n" << text;
  }
  // An ellipsis would mean that a text was shortened to fit.
  EXPECT_EQ(text.find("…"), std::string::npos);

  // Printed again as pages, since the plain text carries no positions or font sizes.
  const TReportDocument doc = PrintedPages("GAPGSPNachweis.lst", *dataSet, 2019, variables);
  ASSERT_EQ(doc.pages.size(), 1u);
  const TReportPage& page = doc.pages[0];
  const TReportBox* signature = FindBox(page, "________________________________");
  const TReportBox* result = FindBox(page, "Gesamtergebnis");
  ASSERT_TRUE(signature && result);
  int remarkLines = 0;
  // A box counts as a remark line when its text is part of one of the remarks. An empty text,
  // which would be found in every remark, is skipped by the same test as the pure numbers.
  for (const TReportBox& b : page.boxes)
    for (const std::string& r : remarks) {
      // (a section number such as "11" is no remark line)
      if (b.text.find_first_not_of("0123456789") == std::string::npos || r.find(b.text) == std::string::npos)
        continue;
      ++remarkLines;
      // y grows downwards, so y + height is the box's lower edge, and it may at most touch the top
      // of the result.
      EXPECT_LE(b.y + b.height, result->y) << b.text << ": the remarks stand above the total result";
      EXPECT_LE(b.y + b.height, signature->y) << b.text;
      EXPECT_EQ(b.font.size, 10) << b.text;
    }
  // Guards against a loop that matched nothing and so checked nothing; three remarks of 200
  // characters must give at least six lines in total.
  EXPECT_GE(remarkLines, 6);
}

}  // namespace

namespace {

// Finds the part only within a single box; a text that is split over two boxes does not count.
bool PageHolds(const TReportPage& page, const std::string& part) {
  return std::any_of(page.boxes.begin(), page.boxes.end(),
                     [&](const TReportBox& b) { return b.text.find(part) != std::string::npos; });
}

// From no defect remarks to three of 3,000 characters, for each kind of
// certificate: every word printed; the page the responsible person signs
// names the vehicle and holds the result and the last remark's last line,
// and no page ends with a heading or a check whose remark follows.
TEST_F(GAPCertificate, DefectRemarksUpTo3000CharactersKeepTheSignatureWithTheirEndAndTheResult) {
  // Runs 31 lengths for each of the two kinds, so that page breaks fall at many different places
  // in the text.
  for (const int gasCheck : {0, 2})
    for (size_t length = 0; length <= 3000; length += 100) {
      SCOPED_TRACE(std::to_string(gasCheck) + ", " + std::to_string(length));
      std::string remarks[3];
      const char* stems[] = {"Sichtmangel", "Funktionsfehler", "Undicht"};
      for (int r = 0; r < 3; ++r)
        for (int i = 1; remarks[r].size() + 20 <= length; ++i)
          remarks[r] += stems[r] + std::to_string(i) + " ";
      const int32_t id = AddInspection([&](TGAP& g) {
        g.GasCheck = gasCheck;
        g.VisualCheck = g.FunctionalCheck = g.TightnessCheck = 0;
        g.VisualCheckComment = remarks[0];
        g.FunctionalCheckComment = remarks[1];
        g.TightnessCheckComment = remarks[2];
      });
      const auto dataSet = CreateReportDataSet("VTGAPDaten");
      TReportVariables variables;
      ASSERT_TRUE(TReportManager(dataSet.get()).FillGAPGSPNachweis(id, variables));
      const TReportDocument doc = PrintedPages("GAPGSPNachweis.lst", *dataSet, 2019, variables);
      // Gathered over all pages, as a remark may run on to the next. Whole words are compared, so
      // "Undicht10" does not pass for "Undicht1".
      std::set<std::string> words;
      for (const TReportPage& page : doc.pages)
        for (const TReportBox& b : page.boxes) {
          std::istringstream in(b.text);
          for (std::string w; in >> w;) words.insert(w);
        }
      // Ends up as the final word of the last remark, and stays empty when the length gives no
      // words.
      std::string last;
      for (const std::string& r : remarks) {
        std::istringstream in(r);
        for (std::string w; in >> w; last = w) EXPECT_TRUE(words.count(w)) << w;
      }
      int signatures = 0;
      for (size_t p = 0; p < doc.pages.size(); ++p) {
        const TReportPage& page = doc.pages[p];
        // Comes before the signature test below, so that it covers every page and not only the
        // signed one.
        for (const std::string& text : LowestLineTexts(page, 297 - 15 - 8))
          EXPECT_TRUE(text != "Prüfergebnis" && text != "Sichtprüfung" && text != "Funktionsprüfung" &&
                      text != "Dichtheitsprüfung")
              << text << " alone at the foot of page " << p + 1;
        if (!PageHolds(page, "Stempel und Unterschrift")) continue;
        ++signatures;
        EXPECT_TRUE(PageHolds(page, "HH-GA 12")) << "the plate on the signed page";
        EXPECT_NE(FindBox(page, "Gesamtergebnis"), nullptr) << "the result on the signed page";
        EXPECT_TRUE(PageHolds(page, "Kontrollnummer: GAP-0815"));
        // Without remarks there is no last word to look for.
        if (!last.empty()) {
          bool ends = false;
          for (const TReportBox& b : page.boxes) {
            std::istringstream in(b.text);
            for (std::string w; in >> w;) ends = ends || w == last;
          }
          EXPECT_TRUE(ends) << "the last remark's last line on the signed page";
        }
        // The small tolerance allows for rounding in the floating-point sum of y and height.
        for (const TReportBox& b : page.boxes) EXPECT_LE(b.y + b.height, 297 - 15 + 1e-6) << b.text;
      }
      // Also makes sure the checks above ran: a document without a signature would skip them on
      // every page.
      EXPECT_EQ(signatures, 1);
    }
}

}  // namespace
