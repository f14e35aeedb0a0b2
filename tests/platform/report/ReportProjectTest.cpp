/*
 * Checks how LoadReportProject turns a project file into a TReportProject, and how it refuses one
 * that is wrong. The first test feeds it small faulty projects from a table and looks into the
 * message of the EReportProjectError each one must raise. The other two load good fixtures and
 * compare the page size and the names the project says it uses. ReferencedNames covers whatever a
 * project reads, BoundFieldNames the narrower group that has to be fields; the check of the real
 * report projects builds on both lists, so a name lost here would go unnoticed there.
 */
#include "ReportProject.h"
#include "ReportTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Loading stops at the first exception, so a row should hold one fault only; with two, the message
// may be about the other one.
TEST(ReportProject, FaultsAreReportedWithFileAndLine) {
  QTemporaryDir dir;
  struct Case {
    // Shown when a row fails, as all rows share one file name and the path would not tell them
    // apart.
    const char* name;
    const char* text;
    // A piece of the message, not the whole of it. "Zeile 2" pins the place, while an attribute,
    // an element or the bad value pins the reason, so the rest of the wording can change freely.
    const char* expected;
  };
  // Several rows sit close to a limit. Columns of 100 and 81 mm need 181 mm, but a page 210 mm
  // wide with margins of 15 mm leaves 210 - 2 * 15 = 180. A size of 6.5 pt is just under the least
  // size of 7 pt, and that limit is tried on the report, a heading, a cell, a column and a text,
  // since each has its own attribute. Values like nan, inf and 1e308 do parse as floating-point
  // numbers, so refusing what is not a number would not be enough to catch them.
  const Case cases[] = {
      {"not xml", "<Report><Table>", "kein gültiges XML"},
      {"wrong root", "<Bericht/>", "<Report>"},
      {"unknown element", "<Report>\n<Bild/></Report>", "Zeile 2"},
      {"column without field", "<Report><Table dataset=\"D\"><Column width=\"3\"/></Table></Report>",
       "field="},
      {"bad number", "<Report><Table dataset=\"D\"><Column field=\"A\" width=\"3,5\"/></Table></Report>",
       "3,5"},
      {"bad format", "<Report><Page format=\"B9\"/></Report>", "B9"},
      {"table without columns", "<Report><Table dataset=\"D\"/></Report>", "ohne <Column>"},
      {"unknown attribute", "<Report>\n<Band>\n<Text x=\"0\" width=\"9\" wdith=\"3\"/></Band></Report>",
       "Zeile 3"},
      {"unknown attribute named",
       "<Report><Table dataset=\"D\" iff=\"A = 1\"><Column field=\"A\"/></Table></Report>", "iff="},
      {"unknown map",
       "<Report>\n<Table dataset=\"D\">\n<Column field=\"A\" map=\"JaNein\"/></Table></Report>", "Zeile 3"},
      {"unknown map in a text", "<Report><Band><Text width=\"9\" text=\"${A|JaNein}\"/></Band></Report>",
       "JaNein"},
      {"unknown function", "<Report><Band>\n<Text width=\"9\" text=\"${avg:D.A}\"/></Band></Report>", "avg"},
      {"bad condition", "<Report><Band>\n\n<Text width=\"9\" if=\"A == 1\"/></Band></Report>", "Zeile 3"},
      {"integer map with a text",
       "<Report><Map name=\"M\" type=\"integer\">\n<Entry value=\"ja\" text=\"J\"/></Map></Report>",
       "Zeile 2"},
      {"map twice", "<Report><Map name=\"M\"/>\n<Map name=\"M\"/></Report>", "Zeile 2"},
      {"tick without condition", "<Report><Band><Tick width=\"4\"/></Band></Report>", "checked="},
      {"image outside the program folder",
       "<Report><Band><Image width=\"9\" height=\"9\" file=\"/etc/logo.png\"/></Band></Report>",
       "Programmordner"},
      {"image above the program folder",
       "<Report><Band><Image width=\"9\" height=\"9\" file=\"Icons\\..\\..\\x.png\"/></Band></Report>", ".."},
      {"cell with field and text",
       "<Report><Table dataset=\"D\"><Column/><Row><Cell field=\"A\" text=\"x\"/></Row></Table></Report>",
       "entweder"},
      {"bad span", "<Report><Table dataset=\"D\"><Column/><Row><Cell span=\"0\"/></Row></Table></Report>",
       "span="},
      {"empty heading group", "<Report><Table dataset=\"D\"><Columns heading=\"G\"/></Table></Report>",
       "<Columns> ohne <Column>"},
      {"group without field", "<Report><Table dataset=\"D\"><Column field=\"A\"/><Group/></Table></Report>",
       "field="},
      {"two totals", "<Report><Table dataset=\"D\"><Column field=\"A\"/><Total/>\n<Total/></Table></Report>",
       "Zeile 2"},
      {"row in a heading group",
       "<Report><Table dataset=\"D\"><Columns><Column field=\"A\"/><Row/></Columns></Table></Report>",
       "<Row>"},
      // What the reader would ignore is refused.
      {"text inside a text", "<Report><Band>\n<Text width=\"9\">Seite</Text></Band></Report>", "Zeile 2"},
      {"element inside a text",
       "<Report><Band><Text width=\"9\">\n<Text width=\"9\"/></Text></Band></Report>", "Zeile 2"},
      {"element inside a tick",
       "<Report><Band><Tick width=\"4\" checked=\"A = 1\"><Cell/></Tick></Band></Report>", "<Tick>"},
      {"element inside the page", "<Report><Page><Band/></Page></Report>", "<Page>"},
      {"element inside a column",
       "<Report><Table dataset=\"D\"><Column field=\"A\"><Cell/></Column></Table></Report>", "<Column>"},
      {"text inside a cell",
       "<Report><Table dataset=\"D\"><Column/><Row><Cell>x</Cell></Row></Table></Report>", "<Cell>"},
      {"element inside an entry",
       "<Report><Map name=\"M\"><Entry value=\"1\" text=\"a\"><Entry/></Entry></Map></Report>", "<Entry>"},
      {"element inside a line",
       "<Report><Transposed dataset=\"D\"><Line field=\"A\"><Line field=\"B\"/></Line></Transposed></Report>",
       "<Line>"},
      {"text inside a group",
       "<Report><Table dataset=\"D\"><Column field=\"A\"/><Group field=\"A\">Summe</Group></Table></Report>",
       "<Group>"},
      {"text inside a band", "<Report><Band>Kopf</Band></Report>", "<Band>"},
      {"unclosed placeholder", "<Report><Band>\n<Text width=\"9\" text=\"Seite ${Page\"/></Band></Report>",
       "Zeile 2"},
      {"unclosed heading placeholder",
       "<Report><Table dataset=\"D\"><Column field=\"A\" heading=\"${A\"/></Table></Report>", "${"},
      {"total with more cells than columns",
       "<Report><Table dataset=\"D\"><Column field=\"A\"/><Total><Cell/>\n<Cell/></Total></Table></Report>",
       "Zeile 2"},
      {"cell after span all",
       "<Report><Table dataset=\"D\"><Column field=\"A\"/><Column field=\"B\"/><Row><Cell "
       "span=\"all\"/><Cell/></Row></Table></Report>",
       "mehr Zellen"},
      {"span over more columns",
       "<Report><Table dataset=\"D\"><Column field=\"A\"/><Row><Cell span=\"2\"/></Row></Table></Report>",
       "überspannt"},
      {"columns wider than the page",
       "<Report><Page margin=\"15\"/>\n<Table dataset=\"D\"><Column field=\"A\" width=\"100\"/><Column "
       "field=\"B\" width=\"81\"/></Table></Report>",
       "Zeile 2"},
      // Numbers that cannot be printed: not finite, beyond the page, taller than its body.
      {"text beyond the page",
       "<Report><Page margin=\"15\"/><Band>\n<Text x=\"300\" width=\"10\"/></Band></Report>",
       "außerhalb der Seite"},
      {"width nan", "<Report><Band><Text width=\"nan\"/></Band></Report>", "nan"},
      {"width inf", "<Report><Table dataset=\"D\"><Column field=\"A\" width=\"inf\"/></Table></Report>",
       "inf"},
      {"width 1e308", "<Report><Band><Text width=\"1e308\"/></Band></Report>", "außerhalb der Seite"},
      {"position nan", "<Report><Band><Text y=\"nan\" width=\"9\"/></Band></Report>", "nan"},
      {"item below the page body", "<Report><Band>\n<Text y=\"280\" width=\"9\"/></Band></Report>",
       "Zeile 2"},
      {"header of 400 mm", "<Report><Header height=\"400\"/></Report>", "keinen Platz"},
      {"footer of 270 mm", "<Report><Footer height=\"270\"/></Report>", "keinen Platz"},
      {"band taller than the page", "<Report><Band height=\"300\"/></Report>", "das Band mit 300 mm"},
      {"row height of 500 mm",
       "<Report><Table dataset=\"D\" rowHeight=\"500\"><Column field=\"A\"/></Table></Report>",
       "rowHeight 500 mm"},
      {"heading height of 500 mm",
       "<Report><Table dataset=\"D\" headingHeight=\"500\"><Column field=\"A\"/></Table></Report>",
       "headingHeight 500 mm"},
      {"row template of 500 mm",
       "<Report><Table dataset=\"D\"><Column field=\"A\"/>\n<Row height=\"500\"/></Table></Report>",
       "Zeile 2"},
      {"total of 1e308 mm",
       "<Report><Table dataset=\"D\"><Column field=\"A\"/><Total height=\"1e308\"/></Table></Report>",
       "höher als der Platz"},
      {"transposed wider than the page",
       "<Report><Transposed dataset=\"D\" labelWidth=\"300\"><Line field=\"A\"/></Transposed></Report>",
       "labelWidth"},
      {"font of 1e308 pt", "<Report size=\"1e308\"/>", "passt auf keine Seite"},
      {"heading shrinking to 0 pt",
       "<Report><Table dataset=\"D\" headingMinSize=\"0\"><Column field=\"A\"/></Table></Report>",
       "headingMinSize"},
      {"heading shrinking below 7 pt",
       "<Report><Table dataset=\"D\" headingMinSize=\"6.5\"><Column field=\"A\"/></Table></Report>",
       "mindestens 7 pt"},
      // No text is printed below 7 pt, however its size is set.
      {"heading of 5 pt",
       "<Report><Table dataset=\"D\" headingSize=\"5\"><Column field=\"A\"/></Table></Report>",
       "headingSize=\"5\""},
      {"report of 6.5 pt", "<Report size=\"6.5\"/>", "mindestens 7 pt"},
      {"cell of 6 pt",
       "<Report><Table dataset=\"D\"><Column field=\"A\"/><Row><Cell size=\"6\"/></Row></Table></Report>",
       "size=\"6\""},
      {"column shrinking to 5 pt",
       "<Report><Table dataset=\"D\"><Column field=\"A\" fit=\"shrink\" minSize=\"5\"/></Table></Report>",
       "minSize=\"5\""},
      {"text of 0 pt", "<Report><Band><Text width=\"9\" size=\"0\"/></Band></Report>", "mindestens 7 pt"},
      {"lines without wrap", "<Report><Band><Text width=\"9\" lines=\"2\"/></Band></Report>", "wrap"},
      {"lines not whole", "<Report><Band><Text width=\"9\" wrap=\"1\" lines=\"1.5\"/></Band></Report>",
       "lines="},
      {"keep with previous neither 0 nor 1", "<Report><Band keepWithPrevious=\"ja\"/></Report>",
       "keepWithPrevious muss 0 oder 1"},
  };
  // A row that fails does not end the loop, so one run shows all rows whose message is wrong.
  for (const Case& c : cases) {
    // Each row writes p.lst in the same folder again. The folder and the file go when dir is
    // destroyed.
    const std::string path = WriteTempFile(dir.path().toStdString(), "p.lst", c.text);
    try {
      LoadReportProject(path);
      // Reached only when the faulty project loaded without an exception. An exception of another
      // type is not caught below and ends the whole test, leaving the later rows untried.
      ADD_FAILURE() << c.name;
    } catch (const EReportProjectError& e) {
      // The comparison is byte by byte. Expected texts with umlauts match only while this source
      // and the messages use the same encoding.
      EXPECT_NE(e.Message().find(c.expected), std::string::npos) << c.name << ": " << e.Message();
      // The full path is required, not just the file name, so that a user with several projects
      // can find the faulty one.
      EXPECT_NE(e.Message().find(path), std::string::npos) << c.name;
    }
  }
  // A missing file must raise the same type as a faulty one, so callers need a single catch. Only
  // the type is checked here, not the message.
  EXPECT_THROW(LoadReportProject(dir.path().toStdString() + "/fehlt.lst"), EReportProjectError);
}

TEST(ReportProject, ReferencedNamesListPlaceholdersAndColumns) {
  const TReportProject project = LoadReportProject(ReportFixture("Liste.lst"));
  const std::vector<std::string> names = project.ReferencedNames();
  // The set makes the order of the names irrelevant but also swallows repeats. The size check
  // below brings those back: a sixth entry repeating one of the five names would leave the sets
  // equal and the sizes 6 and 5.
  const std::set<std::string> got(names.begin(), names.end());
  EXPECT_EQ(got, (std::set<std::string>{"Globals.Jahr", "VTTest.Kennzeichen", "Globals.Kontrollnummer",
                                        "VTTest.Name", "VTTest.Anzahl"}));
  EXPECT_EQ(names.size(), got.size());  // each once; Page and Pages are the engine's
  EXPECT_EQ(project.pageWidth, 210);
  // Width and height are those of the page as it is printed, so in landscape the long side of 297
  // mm is the width and nobody has to swap them later.
  const TReportProject landscape = LoadReportProject(ReportFixture("Transponiert.lst"));
  EXPECT_EQ(landscape.pageWidth, 297);
  EXPECT_EQ(landscape.pageHeight, 210);
}

TEST(ReportProject, NamesOfMapsConditionsGroupsAndSumsAreReferenced) {
  struct Case {
    const char* fixture;
    // In these rows fields is contained in referenced. What is only in referenced may be a
    // variable or a field that is just compared: VTGAPDaten.Zeilentyp is read by conditions of row
    // templates and never bound, so it is missing from the fields of GAPZeilen.lst.
    std::set<std::string> referenced, fields;
  };
  // The rows differ in how the two lists relate. Nachweis.lst has nine names of which the six
  // under Globals are not bound, GAPZeilen.lst leaves out one of four, and in Bestand.lst both
  // lists are the same, with the group's field VTBestand.Jahr among them.
  const Case cases[] = {
      {"Nachweis.lst",
       {"Globals.Kontrollnummer", "Globals.Gesamtergebnis", "Globals.GasanlageArt", "Globals.NachweisTyp",
        "Globals.WeitereAenderungen", "Globals.GAPActivated", "VTAUDaten.Pruefpunkt", "VTAUDaten.Ergebnis",
        "VTAUDaten.Bemerkung"},
       {"VTAUDaten.Pruefpunkt", "VTAUDaten.Ergebnis", "VTAUDaten.Bemerkung"}},
      {"GAPZeilen.lst",
       {"VTGAPDaten.Pruefpunkt", "VTGAPDaten.Zeilentyp", "VTGAPDaten.Beschriftung", "VTGAPDaten.Wert"},
       {"VTGAPDaten.Pruefpunkt", "VTGAPDaten.Beschriftung", "VTGAPDaten.Wert"}},
      {"Bestand.lst",
       {"VTBestand.Monat", "VTBestand.Zugang", "VTBestand.Abgang", "VTBestand.Jahr"},
       {"VTBestand.Monat", "VTBestand.Zugang", "VTBestand.Abgang", "VTBestand.Jahr"}},
  };
  for (const Case& c : cases) {
    const TReportProject project = LoadReportProject(ReportFixture(c.fixture));
    const std::vector<std::string> names = project.ReferencedNames(), fields = project.BoundFieldNames();
    // Compared as sets, so the lists may come in any order. The fixture name is added because the
    // three rows share these lines.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.referenced) << c.fixture;
    EXPECT_EQ(std::set<std::string>(fields.begin(), fields.end()), c.fields) << c.fixture;
    // Catches a name listed twice, which the set comparison cannot see. A name used by both a
    // condition and a column, for instance, must still appear once.
    EXPECT_EQ(names.size(), c.referenced.size()) << c.fixture;
  }
}

}  // namespace
