// The AU proof's data: five records (the first empty), the test points
// judged by group and defect bits, the eleven variables.
#include "DbTestSupport.h"
#include "FormatSettings.h"
#include "ReportBuilderTestSupport.h"
#include "ReportTestSupport.h"
#include "ReportText.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"
#include "Vumoutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Stores an AU, lets the builder turn it into the proof's records and variables, and checks these
// as well as the pages printed from them. A test describes the AU in TProofAU, Add writes it with
// its vehicle and VINs and returns its id, and Fill runs the builder on that id. The output
// gathers in the fixture's dataSet and variables, which Fill does not clear: a test that fills in
// a loop empties both or at least the records it counts. The layout tests pass both on to
// PrintedText and PrintedPages, some after replacing variables with longer texts.
struct TProofAU {
  // The group decides which test points apply: the cases below use 100 as without catalyst, 101 as
  // with one, and 2 as a car that gets all four.
  int group = 100;
  int resultBits = 0;
  // Any result above zero prints as passed: 1 and 2 give "1", while 0 and -1 give "0".
  int result = 1;
  std::string comment = "";
  int vins = 1;
  std::string date = "2019-05-02";
  std::string firstRegistration = "2008-07-01";
  bool withVehicle = true;
  bool withInspector = true;
};

class AUProofData : public ::testing::Test {
 protected:
  // The program's date settings, under which the records read their dates.
  AUProofData() : dates('-', "yyyy/mm/dd"), dataSet(CreateReportDataSet("VTAUDaten")) {
    // The inspector has the fixed ID 1, which Add writes into the AU.
    EXPECT_TRUE(db.Exec("INSERT INTO Persons (ID, Surname, Lastname) VALUES (1, 'Karl', 'Meier')"));
  }

  // Without a vehicle or an inspector the AU is still stored, with 0 as the reference, so the
  // builder meets an id that leads to no row.
  int32_t Add(const TProofAU& a) {
    int32_t vehicleId = 0;
    if (a.withVehicle) {
      EXPECT_TRUE(db.InsertGetId("Vehicle",
                                 {{"LicensePlate", "HH-KR 12"},
                                  {"KBA2", "7101"},
                                  {"KBA3", "455"},
                                  {"VehicleGroupID", std::to_string(a.group)},
                                  {"InitialRegistration", a.firstRegistration}},
                                 vehicleId));
      // Counts down so that the order of storing and the order of the names disagree: three VINs
      // are stored as ZDM10003, ZDM10002, ZDM10001. The proof must show ZDM10003, the first
      // stored.
      for (int k = a.vins; k > 0; --k)  // the first stored is the last named
        EXPECT_TRUE(db.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)",
                            {vehicleId, "ZDM1000" + std::to_string(k)}));
    }
    int32_t auId = 0;
    EXPECT_TRUE(db.InsertGetId("AUs",
                               {{"VehicleID", std::to_string(vehicleId)},
                                {"InspectorID", a.withInspector ? "1" : "0"},
                                {"AUDate", a.date},
                                {"AUResult", std::to_string(a.result)},
                                {"AUResultBitMask", std::to_string(a.resultBits)},
                                {"Comment", a.comment},
                                {"Guideline", "4"}},
                               auId));
    return auId;
  }

  // Uses a new manager for each call, so only dataSet and variables carry anything from one fill
  // to the next. Returns false if the AU does not exist.
  bool Fill(int32_t auId, const std::string& device = "Hersteller Gerät") {
    TReportManager manager;
    manager.DataSet = dataSet.get();
    return manager.FillAUKNachweis(auId, variables, device);
  }

  // A field of the four test-point records, after the empty one.
  std::vector<std::string> TestPoints(const char* field) {
    std::vector<std::string> values;
    dataSet->First();
    EXPECT_TRUE(dataSet->FieldByName("Pruefpunkt")->IsNull());
    EXPECT_TRUE(dataSet->FieldByName("Ergebnis")->IsNull());
    // Takes four steps without looking for the end, so the dataset must hold the five records of a
    // single fill. This moves its cursor.
    for (int i = 0; i < 4; ++i) {
      dataSet->Next();
      values.push_back(dataSet->FieldByName(field)->AsString());
    }
    return values;
  }

  // Members are built in this order: the date settings and the program folder are in place before
  // the toolkit and the dataset, and they are taken down last.
  TDateFormatScope dates;
  TestProgramFolder folder;
  TDBToolkit db;
  std::unique_ptr<TVirtualTable> dataSet;
  TReportVariables variables;
};

TEST_F(AUProofData, TestPointsAreJudgedByTheGroupAndTheDefectBits) {
  // A result of 1 is passed, 0 failed and -1 a point that does not apply to the group. Bit 0x1
  // fails idle, 0x20 raised idle, 0x10 CO at idle and 0x40 CO at raised idle. A bit counts only
  // where its point applies: group 101 with 0x21 gives 0 for raised idle, but idle stays -1.
  struct TCase {
    const char* name;
    int group;
    int bits;
    std::vector<std::string> results;  // idle, raised idle, CO idle, CO raised idle
  } cases[] = {
      {"without catalyst, CO at idle failed", 100, 0x10, {"1", "-1", "0", "-1"}},
      {"with catalyst, nothing failed", 101, 0, {"-1", "1", "-1", "1"}},
      {"with catalyst, raised idle failed", 101, 0x20 | 0x1, {"-1", "0", "-1", "1"}},
      {"a car gets all four", 2, 0x1 | 0x40, {"0", "1", "1", "0"}},
      {"other bits change nothing", 100, 0x2 | 0x4 | 0x8 | 0x80 | 0x400000, {"1", "-1", "1", "-1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fill appends, so without this the second case would find ten records instead of five.
    dataSet->Clear();
    ASSERT_TRUE(Fill(Add({.group = c.group, .resultBits = c.bits})));
    ASSERT_EQ(dataSet->RecordCount(), 5);
    EXPECT_EQ(TestPoints("Ergebnis"), c.results);
  }
  // Read from the records of the last case, which are still in the dataset.
  EXPECT_EQ(TestPoints("Pruefpunkt"),
            (std::vector<std::string>{"Leerlaufdrehzahl (1/min)", "Erhöhte Leerlaufdrehzahl (1/min)",
                                      "CO-Gehalt bei Leerlauf (% vol.)",
                                      "CO-Gehalt bei erhöhter Leerlaufdrehzahl (% vol.)"}));
}

TEST_F(AUProofData, VariablesOfTheAUItsVehicleAndInspector) {
  ASSERT_TRUE(Fill(Add({.vins = 3}), "AVL DiSmoke 4000"));
  // Compares the whole map, so a variable too many fails as well as a wrong one. The dates turn
  // from the stored 2019-05-02 into 02.05.2019, and the device is the text handed in by the
  // caller.
  EXPECT_EQ(variables, (TReportVariables{{"Globals.AUResult", "1"},
                                         {"Globals.Bemerkungen", ""},
                                         {"Globals.Bemerkungen2", ""},
                                         {"Globals.Datum", "02.05.2019"},
                                         {"Globals.Erstzulassung", "01.07.2008"},
                                         {"Globals.Geraet", "AVL DiSmoke 4000"},
                                         {"Globals.KBA2", "7101"},
                                         {"Globals.KBA3", "455"},
                                         {"Globals.Kennzeichen", "HH-KR 12"},
                                         {"Globals.Pruefername", "Karl Meier"},
                                         {"Globals.VIN", "ZDM10003"}}));
}

TEST_F(AUProofData, EdgeCasesOfTheVariables) {
  const std::string words150 =  // 15 words of 9 letters and a blank
      "Abgaswert Abgaswert Abgaswert Abgaswert Abgaswert Abgaswert Abgaswert Abgaswert Abgaswert Abgaswert "
      "Kontrolle Kontrolle Kontrolle Kontrolle Kontrolle";
  // The remark is split over two variables. The first takes up to 90 characters and ends behind
  // the last blank or hyphen among them, or at 90 if there is none; the rest goes into the second.
  // A line break counts as one blank. In the hyphen case the first line has 81 characters and the
  // 20 letters b follow. The umlaut case has 85 + 5 = 90 characters but 95 bytes, so a count by
  // bytes would cut it too early.
  struct TCase {
    const char* name;
    TProofAU au;
    std::string device;
    std::string variable;
    std::string value;
  } cases[] = {
      {"failed", {.result = 0}, "", "Globals.AUResult", "0"},
      {"negative result", {.result = -1}, "", "Globals.AUResult", "0"},
      {"passed after repair", {.result = 2}, "", "Globals.AUResult", "1"},
      {"two short lines",
       {.comment = "Erste Zeile\r\nzweite Zeile"},
       "",
       "Globals.Bemerkungen",
       "Erste Zeile zweite Zeile"},
      {"two short lines, no second",
       {.comment = "Erste Zeile\r\nzweite Zeile"},
       "",
       "Globals.Bemerkungen2",
       ""},
      {"a bare line feed joins like CR LF",
       {.comment = "Erste Zeile\nzweite Zeile"},
       "",
       "Globals.Bemerkungen",
       "Erste Zeile zweite Zeile"},
      {"a bare line feed is a blank in the count",
       {.comment = std::string(89, 'x') + "\nEnde"},
       "",
       "Globals.Bemerkungen",
       std::string(89, 'x') + " "},
      {"89 characters stay whole",
       {.comment = std::string(88, 'x') + "."},
       "",
       "Globals.Bemerkungen",
       std::string(88, 'x') + "."},
      {"150 characters: first line",
       {.comment = words150},
       "",
       "Globals.Bemerkungen",
       words150.substr(0, 90)},
      {"150 characters: the rest", {.comment = words150}, "", "Globals.Bemerkungen2", words150.substr(90)},
      {"breaks after a hyphen",
       {.comment = std::string(80, 'a') + "-" + std::string(20, 'b')},
       "",
       "Globals.Bemerkungen2",
       std::string(20, 'b')},
      {"no break character: cut at 90",
       {.comment = std::string(120, 'z')},
       "",
       "Globals.Bemerkungen",
       std::string(90, 'z')},
      {"no break character: the rest",
       {.comment = std::string(120, 'z')},
       "",
       "Globals.Bemerkungen2",
       std::string(30, 'z')},
      {"umlauts count as one character",
       {.comment = std::string(85, 'a') + "ÄÖÜäö" + " Ende"},
       "",
       "Globals.Bemerkungen",
       std::string(85, 'a') + "ÄÖÜäö"},
      {"no VIN", {.vins = 0}, "", "Globals.VIN", ""},
      {"empty device", {}, "", "Globals.Geraet", ""},
      {"no AU date", {.date = ""}, "", "Globals.Datum", ""},
      {"no first registration", {.firstRegistration = ""}, "", "Globals.Erstzulassung", ""},
      {"no inspector", {.withInspector = false}, "", "Globals.Pruefername", " "},
      {"no vehicle", {.withVehicle = false}, "", "Globals.Kennzeichen", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Variables of the case before would hide one that the builder no longer sets.
    variables.clear();
    dataSet->Clear();
    ASSERT_TRUE(Fill(Add(c.au), c.device));
    // Checked before the lookup below, which would add a missing name with an empty value. The
    // eleven are set even without a vehicle or inspector; the inspector's name is then just the
    // blank between two empty names.
    EXPECT_EQ(variables.size(), 11u);
    EXPECT_EQ(variables[c.variable], c.value);
  }
}

TEST_F(AUProofData, MissingAUGivesFalseAndTouchesNothing) {
  // A variable the builder does not own, to show that a failed fill neither clears the map nor
  // adds to it.
  variables["Globals.Firma_Name"] = "bleibt";
  EXPECT_FALSE(Fill(4711));
  EXPECT_EQ(dataSet->RecordCount(), 0);
  EXPECT_EQ(variables, (TReportVariables{{"Globals.Firma_Name", "bleibt"}}));
}

TEST_F(AUProofData, SecondFillAppendsAndOverwritesOnlyItsOwnVariables) {
  const int32_t first = Add({.date = "2019-05-02"});
  // Has no vehicle, so the plate of the first fill must be overwritten with an empty text and not
  // left standing.
  const int32_t second = Add({.date = "2020-06-03", .withVehicle = false});
  variables["Globals.Firma_Name"] = "bleibt";
  ASSERT_TRUE(Fill(first, "A"));
  ASSERT_TRUE(Fill(second, "B"));
  EXPECT_EQ(dataSet->RecordCount(), 10) << "each fill with its own empty record";
  // The builder's own eleven and the company name; the second fill adds no new names.
  EXPECT_EQ(variables.size(), 12u);
  EXPECT_EQ(variables["Globals.Firma_Name"], "bleibt");
  EXPECT_EQ(variables["Globals.Datum"], "03.06.2020");
  EXPECT_EQ(variables["Globals.Geraet"], "B");
  EXPECT_EQ(variables["Globals.Kennzeichen"], "");
}

// Counts characters, not bytes: in UTF-8 the bytes after the first of a character have the form
// 10xxxxxx and are left out. "Ü" has two bytes and counts once.
size_t Characters(const std::string& utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// The remark is part of the record: printed whole, however long, and
// above the line the inspector signs on.
TEST_F(AUProofData, ALongRemarkPrintsWholeAboveTheSignature) {
  std::string remark;
  // Stops at 468 characters or just above; the closing word adds 12, which makes the 480 asserted
  // below. Every fourth word ends with a line break, the others with a blank.
  for (int i = 1; Characters(remark) < 468; ++i)  // capitals: the widest letters
    remark += "ABGASKRÜMMER" + std::to_string(i) + (i % 4 == 0 ? "\r\n" : " ");
  remark += "VERSCHMUTZT.";
  ASSERT_GE(Characters(remark), 480u);
  ASSERT_TRUE(Fill(Add({.comment = remark})));
  // Makes sure the remark reaches the printout in two variables, so that the checks below cover
  // both.
  ASSERT_FALSE(variables["Globals.Bemerkungen2"].empty()) << "the builder splits it";

  const std::string text = PrintedText("AUKNachweis.lst", *dataSet, 2019, variables, folder.Dir());
  // Line breaks become blanks, as the builder makes them, so that a printed line can be found in
  // the remark.
  const std::string flat = ReplaceAll(remark, "\r\n", " ");
  std::istringstream words(flat);
  for (std::string word; words >> word;)
    EXPECT_NE(text.find(word), std::string::npos) << word << " in\n" << text;
  // An ellipsis would mean that some text was cut to fit.
  EXPECT_EQ(text.find("…"), std::string::npos);

  // The text alone has no positions; the page model gives the boxes needed to compare heights.
  const TReportDocument doc = PrintedPages("AUKNachweis.lst", *dataSet, 2019, variables);
  ASSERT_EQ(doc.pages.size(), 1u);
  const TReportBox* signature = FindBox(doc.pages[0], "________________________________");
  ASSERT_NE(signature, nullptr);
  int remarkLines = 0;
  for (const TReportBox& b : doc.pages[0].boxes) {
    // A box belongs to the remark if its whole text occurs in it. Empty boxes are left out first,
    // since an empty text is found in any string.
    if (b.text.empty() || flat.find(b.text) == std::string::npos) continue;
    ++remarkLines;
    // Heights grow downwards: the lower edge of a remark line may touch the top of the signature
    // line but not pass it.
    EXPECT_LE(b.y + b.height, signature->y) << b.text;
    EXPECT_GE(b.font.size, 8);
  }
  // Without a minimum the loop would also pass if it had recognised no line of the remark.
  EXPECT_GE(remarkLines, 4);
}

}  // namespace

namespace {

// Every word of the page model's texts, in order.
std::vector<std::string> Words(const TReportDocument& doc) {
  std::vector<std::string> words;
  for (const TReportPage& page : doc.pages)
    for (const TReportBox& b : page.boxes) {
      std::istringstream in(b.text);
      for (std::string w; in >> w;) words.push_back(w);
    }
  return words;
}

// Looks within single boxes, so a text that wraps into a second box is not found.
bool PageHolds(const TReportPage& page, const std::string& part) {
  return std::any_of(page.boxes.begin(), page.boxes.end(),
                     [&](const TReportBox& b) { return b.text.find(part) != std::string::npos; });
}

}  // namespace

// From no remark to 6,000 characters: every word of it printed; the page
// the inspector signs holds the remark's last line and the result band (not
// only the result that the header of a later page repeats), and no page
// ends with the heading "Bemerkungen:" or the test points' heading.
TEST_F(AUProofData, RemarksUpTo6000CharactersKeepTheSignatureWithTheirEndAndTheResult) {
  // Steps of 50 characters move the end of the remark down the page little by little, so that it
  // meets the page breaks at many places. Length 0 is the proof without a remark.
  for (size_t length = 0; length <= 6000; length += 50) {
    SCOPED_TRACE(length);
    std::string remark;
    // Adds numbered words while there is room for about one more: a length of 50 gives four words
    // with 44 characters, a length of 0 none.
    for (int i = 1; remark.size() + 12 <= length; ++i) remark += "Abgaswert" + std::to_string(i) + " ";
    variables.clear();
    dataSet->Clear();
    ASSERT_TRUE(Fill(Add({.comment = remark})));
    const TReportDocument doc = PrintedPages("AUKNachweis.lst", *dataSet, 2019, variables);
    const std::vector<std::string> words = Words(doc);
    std::istringstream in(remark);
    std::string last;
    // The step of the loop keeps the word just checked, so last ends as the final word, or stays
    // empty without a remark.
    for (std::string w; in >> w; last = w)
      EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w;
    int signatures = 0;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
      const TReportPage& page = doc.pages[p];
      // Looks at the foot of the page, from 8 above the lower limit of 279 used below. A heading
      // found there would be parted from what it introduces.
      for (const std::string& text : LowestLineTexts(page, 297 - 18 - 8))
        EXPECT_TRUE(text != "Bemerkungen:" && text != "Prüfpunkt" && text != "Ergebnis")
            << text << " alone at the foot of page " << p + 1;
      // The heading check above applies to each page; what follows concerns only the page with the
      // signature.
      if (!PageHolds(page, "Datum, Unterschrift des Prüfers")) continue;
      ++signatures;
      EXPECT_NE(FindBox(page, "Gesamtergebnis:"), nullptr) << "the result band on the signed page";
      if (!last.empty()) {
        // Wraps the single page in a document so that Words reads this page alone; the last word
        // on an earlier page would not do.
        const std::vector<std::string> own = Words(TReportDocument{{page}});
        EXPECT_NE(std::find(own.begin(), own.end(), last), own.end()) << "the remark's last line";
      }
      // The small margin absorbs rounding when position and height are added.
      for (const TReportBox& b : page.boxes) EXPECT_LE(b.y + b.height, 297 - 18 + 1e-6) << b.text;
    }
    // Exactly one page is signed. This also fails when none is, in which case the checks for the
    // signed page would never have run.
    EXPECT_EQ(signatures, 1);
  }
}

namespace {

// Long names wrap before they are cut: the company's name in two lines above
// its street, street and town, the e-mail address, the device and the
// inspector below their labels, each wider than its line; and no line of the
// proof lies over another.
TEST_F(AUProofData, LongNamesPrintWholeAndNoLineOverlapsTheNext) {
  // Joins numbered words until the text has at least the given number of bytes, so it can run over
  // by part of a word but never falls short.
  const auto words = [](const std::string& stem, size_t length) {
    std::string text;
    for (int i = 1; text.size() < length; ++i) text += (text.empty() ? "" : " ") + stem + std::to_string(i);
    return text;
  };
  const std::string device = words("Abgasmessgerät", 90), inspector = words("Prüfer-Meisterin", 90);
  ASSERT_TRUE(Fill(Add({}), device));
  // Set after the fill, which writes this variable itself and would replace the long name with
  // that of the stored inspector.
  variables["Globals.Pruefername"] = inspector;
  variables["Globals.Firma_Name"] = words("Kfz-Meisterbetrieb", 110);
  variables["Globals.Firma_Strasse"] =
      "Hafenstraße 12, Hinterhaus, Eingang über den Hof der Innung der Kraftfahrzeuge";
  variables["Globals.Firma_PLZ"] = "24103";
  variables["Globals.Firma_Ort"] = "Kiel Holtenau an der Schleuse des Kanals zwischen Nordsee und Ostsee";
  variables["Globals.Firma_Email"] = "werkstatt.annahme.abgasuntersuchung@kfz-meisterbetrieb-kiel.de";
  // Each is wider than its line as the project sets it: a line cut would show.
  const TReportFont font{"Liberation Sans", 10};
  for (const std::string& name : {device, inspector}) ASSERT_GT(ReportTextWidth(name, font), 129) << name;
  ASSERT_GT(ReportTextWidth(variables["Globals.Firma_Strasse"], font), 110);
  // Postcode and town are measured together, with the blank between them, as they share a line.
  ASSERT_GT(ReportTextWidth("24103 " + variables["Globals.Firma_Ort"], font), 110);
  ASSERT_GT(ReportTextWidth(variables["Globals.Firma_Email"], {"Liberation Sans", 8}), 64);
  const std::string text = PrintedText("AUKNachweis.lst", *dataSet, 2019, variables, folder.Dir());
  for (const std::string& name : {device, inspector, variables["Globals.Firma_Name"],
                                  variables["Globals.Firma_Strasse"], variables["Globals.Firma_Ort"]}) {
    // A line may end after a compound's hyphen: each part is looked for.
    std::istringstream in(name);
    for (std::string w; in >> w;)
      for (size_t at = 0; at < w.size();) {
        // The hyphen stays with the part before it: "Kfz-Meisterbetrieb1" is looked for as "Kfz-"
        // and "Meisterbetrieb1". A word without a hyphen is taken whole.
        const size_t hyphen = w.find('-', at);
        const std::string part =
            w.substr(at, hyphen == std::string::npos ? std::string::npos : hyphen + 1 - at);
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
        at = hyphen == std::string::npos ? w.size() : hyphen + 1;
      }
  }
  const TReportDocument doc = PrintedPages("AUKNachweis.lst", *dataSet, 2019, variables);
  ASSERT_EQ(doc.pages.size(), 1u);
  const TReportPage& page = doc.pages[0];
  std::string email;
  for (const TReportBox& b : page.boxes) {
    if (b.text.empty()) continue;
    // The address has no blanks and may be broken anywhere, so the texts from 110 rightwards are
    // joined without a separator. Other texts on that side get in as well, hence the search for
    // the address at the end instead of a comparison.
    if (b.x >= 110) email += b.text;
    EXPECT_EQ(b.text.find("…"), std::string::npos) << b.text;
    EXPECT_GE(b.font.size, 7) << b.text;
    for (const TReportBox& o : page.boxes) {
      // A box is told from the others by its address, not its text, so two boxes with the same
      // words are still compared.
      if (&o == &b || o.text.empty()) continue;
      // Two boxes are apart if one ends before the other begins, across or down the page. The 0.01
      // lets edges touch: a line from 10 to 15 and the next from 15 pass, but one starting at 14
      // overlaps.
      const bool apart = b.x + b.width <= o.x + 0.01 || o.x + o.width <= b.x + 0.01 ||
                         b.y + b.height <= o.y + 0.01 || o.y + o.height <= b.y + 0.01;
      EXPECT_TRUE(apart) << "\"" << b.text << "\" over \"" << o.text << "\"";
    }
  }
  EXPECT_NE(email.find(variables["Globals.Firma_Email"]), std::string::npos) << email;
}

}  // namespace
