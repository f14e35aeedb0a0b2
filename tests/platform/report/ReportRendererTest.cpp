/*
 * Lays out small report projects with made-up data and checks the boxes, texts, positions and
 * files that come out. Most tests take the same path: a project is loaded from a fixture or from
 * markup written to a temporary folder, RenderReport joins it with a TReportData of variables and
 * records, and the resulting pages are searched by text. Positions are in millimetres from the
 * page's corner, so expected values are sums of margins, column widths and cell padding. Further
 * tests send the laid-out document on into a print file, a PDF or a painted image and compare what
 * comes back. The helper functions build the data; several tests change single fields of it to
 * reach an edge case.
 */
#include "ReportPage.h"
#include "ReportPainter.h"
#include "ReportProject.h"
#include "ReportRenderer.h"
#include "ReportTestSupport.h"
#include "ReportText.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Rows are numbered from 1, and the number is part of the plate, so a test can tell from the text
// alone which record a cell belongs to: record 3 has plate K-3 and Anzahl 30. The name is the same
// in every record and holds umlauts, so the texts are not plain ASCII. With 0 rows only the
// variables are set.
TReportData ListData(int rows) {
  TReportData data;
  data.variables.Set("Globals.Jahr", "2024");
  data.variables.Set("Globals.Kontrollnummer", "AU-1234");
  for (int i = 1; i <= rows; ++i) {
    TReportValues r;
    r.Set("VTTest.Kennzeichen", "K-" + std::to_string(i));
    r.Set("VTTest.Name", "Jörg Müller");
    r.Set("VTTest.Anzahl", std::to_string(i * 10));
    data.records.push_back(r);
  }
  return data;
}

// The number of pages is taken from the result, not fixed, so a change of row height in the
// fixture does not break the test as long as 120 rows still need three pages. The footer is then
// checked against that number, which can be known only after the whole table has been laid out.
TEST(ReportRenderer, LongTableBreaksIntoPagesWithTheHeadingOnEach) {
  const TReportProject project = LoadReportProject(ReportFixture("Liste.lst"));
  const TReportDocument doc = RenderReport(project, ListData(120));
  ASSERT_GE(doc.pages.size(), 3u);
  const std::string pages = std::to_string(doc.pages.size());

  int rowsSeen = 0;
  // Counts on across the pages and is not reset per page. If page 1 ended with K-40, page 2 would
  // have to begin with K-41; a row lost or repeated at the break shows up as a mismatch.
  int expected = 1;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    const std::vector<std::string> texts = PageTexts(doc.pages[p]);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Kennzeichen"), 1) << "page " << p + 1;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Seite " + std::to_string(p + 1) + " von " + pages), 1);
    // The rows continue in order from page to page, none lost, none twice.
    std::string firstOnPage;
    for (const std::string& t : texts)
      if (t.rfind("K-", 0) == 0) {
        // Remembers the first plate of this page for the header check below, which needs the
        // record that opens the page and not the first of the report.
        if (firstOnPage.empty()) firstOnPage = t;
        EXPECT_EQ(t, "K-" + std::to_string(expected)) << "page " << p + 1;
        ++expected;
        ++rowsSeen;
      }
    // The header shows the page's first record.
    EXPECT_NE(FindBox(doc.pages[p], "Erste Zeile der Seite: " + firstOnPage), nullptr) << "page " << p + 1;
    for (const TReportBox& b : doc.pages[p].boxes) {
      // An A4 page is 297 mm high and the margin 15 mm, so a box may reach down to 282 mm. The
      // small tolerance takes up rounding from adding many row heights.
      EXPECT_LE(b.y + b.height, 297 - 15 + 1e-6) << b.text;  // nothing below the margin
    }
  }
  // The order check inside the loop says nothing about rows missing at the end: stopping after
  // K-100 would pass it. Only the total shows that the table ran to its last record.
  EXPECT_EQ(rowsSeen, 120);
  // The closing band after the table sees the last record; the band before it the variables.
  EXPECT_EQ(CountText(doc, "Letzte Zeile: K-120"), 1);
  EXPECT_EQ(CountText(doc, "Kontrollnummer: AU-1234"), 1);
  EXPECT_EQ(CountText(doc, "Prüfungsübersicht 2024"), static_cast<int>(doc.pages.size()));
}

// 80 rows of 8 mm need 640 mm, more than two A4 pages, so a second page must exist. The ASSERT on
// the page count comes first because pages[1] is read right after it.
TEST(ReportRenderer, HeadingOnlyOnTheFirstPageWhenNotRepeated) {
  QTemporaryDir dir;
  std::string text = R"(<Report><Table dataset="D" repeatHeading="0" rowHeight="8">
      <Column field="A" heading="Spalte A" width="50"/></Table></Report>)";
  const TReportProject project = LoadReportProject(WriteTempFile(dir.path().toStdString(), "p.lst", text));
  TReportData data;
  for (int i = 0; i < 80; ++i) {
    TReportValues r;
    r.Set("D.A", "x" + std::to_string(i));
    data.records.push_back(r);
  }
  const TReportDocument doc = RenderReport(project, data);
  ASSERT_GE(doc.pages.size(), 2u);
  EXPECT_NE(FindBox(doc.pages[0], "Spalte A"), nullptr);
  EXPECT_EQ(FindBox(doc.pages[1], "Spalte A"), nullptr);
}

TEST(ReportRenderer, WrappedCellsGrowTheirRow) {
  TReportData data = ListData(2);
  // Only the first record gets the long name; the second keeps its short one. The run of 30 x has
  // no space in it, so the wrapping has to cope with a long word as well as with ordinary gaps.
  data.records[0].Set("VTTest.Name", std::string("Sehr langer Name ") + std::string(30, 'x') +
                                         " und noch viel mehr Text dahinter");
  const TReportDocument doc = RenderReport(LoadReportProject(ReportFixture("Liste.lst")), data);
  const TReportBox* first = FindBox(doc.pages[0], "K-1");
  const TReportBox* second = FindBox(doc.pages[0], "K-2");
  ASSERT_TRUE(first && second);
  // The distance between the two plates is the height of the first row as it shows on the page. An
  // unwrapped row would give about 6 mm, so more than 7 mm means the row grew and pushed the next
  // one down.
  EXPECT_GT(second->y - first->y, 7.0);  // beyond its 6 mm row
  for (const TReportBox& b : doc.pages[0].boxes) {
    // The boxes are picked by where they start, between 55 and 145 mm, because a box does not say
    // which column it came from. If the column widths in Liste.lst change, these limits have to
    // follow. Boxes without text are left out, as there is nothing to measure.
    if (b.x > 55 && b.x < 145 && !b.text.empty()) {
      EXPECT_LE(ReportTextWidth(b.text, b.font), b.width + 0.01) << b.text;
    }
  }
}

TEST(ReportRenderer, TransposedBandPutsRecordsIntoColumnsAndContinuesBelow) {
  const TReportProject project = LoadReportProject(ReportFixture("Transponiert.lst"));
  TReportData data;
  data.variables.Set("Variables.StatisticsName", "Ottomotor mit OBD");
  data.variables.Set("Globals.Jahr", "2024");
  for (int m = 1; m <= 12; ++m) {
    TReportValues r;
    // The three fields use separate ranges, 101 to 112, 201 to 212 and 301 to 312, so each number
    // occurs once and FindBox cannot mix up months or fields. March, for example, has 103, 203 and
    // 303.
    r.Set("DataBlock0.Anzahl", std::to_string(100 + m));
    r.Set("DataBlock0.Bestanden", std::to_string(200 + m));
    r.Set("DataBlock0.Maengel", std::to_string(300 + m));
    data.records.push_back(r);
  }
  const TReportDocument doc = RenderReport(project, data);
  ASSERT_EQ(doc.pages.size(), 1u);
  const TReportPage& page = doc.pages[0];
  EXPECT_NE(FindBox(page, "Ottomotor mit OBD 2024"), nullptr);
  // 267 mm minus the 60 mm labels hold six 30 mm columns: two blocks, labels twice.
  EXPECT_EQ(CountText(doc, "Anzahl geprüft"), 2);
  EXPECT_EQ(CountText(doc, "Mängel Leerlauf"), 2);
  const char* months[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  for (int m = 0; m < 12; ++m) {
    const TReportBox* heading = FindBox(page, months[m]);
    ASSERT_NE(heading, nullptr) << months[m];
    // Each value stands in its month's column, in its field's line.
    for (const std::string& v : {std::to_string(101 + m), std::to_string(201 + m), std::to_string(301 + m)}) {
      const TReportBox* value = FindBox(page, v);
      ASSERT_NE(value, nullptr) << v;
      // The same left edge as the month's heading is what proves the column. A value shifted by
      // one record would still be on the page, but 30 mm away.
      EXPECT_DOUBLE_EQ(value->x, heading->x) << v;
      EXPECT_GT(value->y, heading->y) << v;
    }
    // The fields run downwards in their order: January's 101 stands above its 201. Both boxes were
    // found by the loop just above, so the pointers are not null here.
    EXPECT_LT(FindBox(page, std::to_string(101 + m))->y, FindBox(page, std::to_string(201 + m))->y);
  }
  // Six months fit beside the labels, so July opens the second block. 301 is January's value from
  // the third field, in the first block; July's heading has to stand below it for the blocks not
  // to overlap.
  EXPECT_GT(FindBox(page, "Jul")->y, FindBox(page, "301")->y);  // the second block lies below the first
}

// The two documents differ in length, 3 records against 100, so the page counts and the first and
// last pages tell which document's pages came first after appending.
TEST(PrintFile, PagesSurviveTheFileAndAppendAddsThem) {
  QTemporaryDir dir;
  const TReportProject project = LoadReportProject(ReportFixture("Liste.lst"));
  const TReportDocument a = RenderReport(project, ListData(3));
  TReportDocument b = RenderReport(project, ListData(100));
  // The added boxes give every kind of attribute a value that differs from the plain cells:
  // fractions of a millimetre, a font of its own, bold, italic, right alignment and a frame. The
  // text holds quotes, an ampersand and angle brackets, which need escaping in markup.
  b.pages[0].boxes.push_back({1.5,
                              2.25,
                              30,
                              5,
                              "Grüße & <Zeichen> \"zitiert\"",
                              {"Liberation Sans", 8.5, true, true},
                              raRight,
                              true});
  // After the font, alignment and frame come the shade 0.15, the rotation 90 and the path of a
  // picture. The path is only stored and compared here; no such picture has to exist.
  b.pages[0].boxes.push_back(
      {3, 4, 2.5, 30, "Leerlaufdrehzahl", {}, raLeft, false, 0.15, 90, "/pfad/zum/Logo.png"});
  // A line of a text typed with CR LF keeps its CR, a tab stays a tab.
  b.pages[0].boxes.push_back({5, 6, 40, 5, "Bemerkung\r", {}, raLeft, false});
  // Leading and trailing blanks, a tab, a control character and a line feed all have to come back
  // unchanged, as the pages are compared for equality. The blank after \x01 also ends the escape:
  // a hexadecimal digit there would be read as part of the character's number.
  b.pages[0].boxes.push_back({5, 11, 40, 5, " a\tb \x01 \n", {}, raLeft, false});
  const std::string fa = dir.path().toStdString() + "/A.LL", fb = dir.path().toStdString() + "/B.LL";
  ASSERT_TRUE(SavePrintFile(a, fa));
  ASSERT_TRUE(SavePrintFile(b, fb));
  TReportDocument back;
  ASSERT_TRUE(LoadPrintFile(fb, back));
  // Compares every page as a whole, so a field that is added to a box and to its comparison, but
  // not to the print file, makes this line fail once a box here gives it a value other than its
  // default.
  EXPECT_EQ(back.pages, b.pages);

  // The first file is the one that grows, the second is only read. Afterwards fa holds the pages
  // of a followed by those of b.
  ASSERT_TRUE(AppendPrintFile(fa, fb));
  ASSERT_TRUE(LoadPrintFile(fa, back));
  // back still held the pages of b from the load before. The exact sum shows that loading replaces
  // what the document contained and does not add to it.
  ASSERT_EQ(back.pages.size(), a.pages.size() + b.pages.size());
  EXPECT_EQ(back.pages.front(), a.pages.front());
  EXPECT_EQ(back.pages.back(), b.pages.back());
  // A missing source is reported by the return value and not by an exception, and so is a file of
  // another kind below.
  EXPECT_FALSE(AppendPrintFile(fa, dir.path().toStdString() + "/fehlt.LL"));
  EXPECT_FALSE(LoadPrintFile(ReportFixture("Liste.lst"), back));  // a project is no print file
}

// Names are given in full with their dataset, such as VTAUDaten.Ergebnis, because Set gets them
// unchanged. The values are std::string, so a literal passed for one must not be a null pointer.
TReportValues Record(std::initializer_list<std::pair<const char*, std::string>> fields) {
  TReportValues r;
  for (const auto& [name, value] : fields) r.Set(name, value);
  return r;
}

// The boxes of a page whose text is text.
std::vector<const TReportBox*> Boxes(const TReportPage& page, const std::string& text) {
  // The pointers lead into page.boxes and hold only while that page exists and its boxes are not
  // changed. Pass a page that has a name, not a temporary one. The text must match exactly; a part
  // of it does not count.
  std::vector<const TReportBox*> found;
  for (const TReportBox& b : page.boxes)
    if (b.text == text) found.push_back(&b);
  return found;
}

// Edges may touch: a box of the same size and place counts as inside. The tolerance of 1e-6 mm
// keeps rounding in the sums from turning a shared edge into a failure.
bool Inside(const TReportBox& inner, const TReportBox& outer) {
  return inner.x >= outer.x - 1e-6 && inner.x + inner.width <= outer.x + outer.width + 1e-6 &&
         inner.y >= outer.y - 1e-6 && inner.y + inner.height <= outer.y + outer.height + 1e-6;
}

// The three variables that steer the certificate come in as text, so a test can also pass an empty
// one or one that is no number. The test points have the results 1, -1 and 0, each once; a test
// can therefore expect each mapped word exactly once, as long as no other column prints it.
TReportData CertificateData(const std::string& type, const std::string& gas, const std::string& result) {
  TReportData data;
  data.variables.Set("Globals.Kontrollnummer", "GAP-4711");
  data.variables.Set("Globals.NachweisTyp", type);
  data.variables.Set("Globals.GasanlageArt", gas);
  data.variables.Set("Globals.Gesamtergebnis", result);
  data.variables.Set("Globals.WeitereAenderungen", "0");
  data.variables.Set("Globals.GAPActivated", "0");
  const std::pair<const char*, const char*> points[] = {{"Leerlaufdrehzahl (1/min)", "1"},
                                                        {"Erhöhte Leerlaufdrehzahl (1/min)", "-1"},
                                                        {"CO-Gehalt bei Leerlauf (% vol.)", "0"}};
  for (const auto& [point, value] : points)
    data.records.push_back(Record({{"VTAUDaten.Pruefpunkt", point}, {"VTAUDaten.Ergebnis", value}}));
  return data;
}

// One project is loaded and rendered with each set of data, so the cases differ in their variables
// alone. The last case gives values outside the known ones: the result 7 has to fall back to the
// text for unknown, type 0 shows no section, and an empty gas kind ticks neither box.
TEST(ReportRenderer, MappedValuesTickBoxesAndSectionsByType) {
  const TReportProject project = LoadReportProject(ReportFixture("Nachweis.lst"));
  struct Case {
    const char* name;
    const char* type;
    const char* gas;
    const char* result;
    const char* section;  // "" for none
    int tickedAt;         // x of the ticked frame, -1 for none
    const char* resultText;
  };
  const Case cases[] = {
      {"GAP, LPG, passed", "3", "1", "1", "Gasanlagenprüfung (GAP)", 15, "bestanden"},
      {"GSP, CNG, failed", "1", "0", "0", "Gassystemeinbauprüfung (GSP)", 45, "nicht bestanden"},
      {"GSP at an expert", "2", "0", "1", "Gassystemeinbauprüfung (GSP)", 45, "bestanden"},
      {"unknown kind, no gas mode", "0", "", "7", "", -1, "unbekannt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TReportDocument doc = RenderReport(project, CertificateData(c.type, c.gas, c.result));
    ASSERT_EQ(doc.pages.size(), 1u);
    const TReportPage& page = doc.pages[0];
    EXPECT_NE(FindBox(page, c.resultText), nullptr);
    for (const char* section : {"Gasanlagenprüfung (GAP)", "Gassystemeinbauprüfung (GSP)"})
      EXPECT_EQ(FindBox(page, section) != nullptr, std::string(section) == c.section) << section;
    EXPECT_EQ(FindBox(page, "Weitere Änderungen laut Anlage"), nullptr);
    // Two tick frames of 4 mm; the mark only in the one whose condition holds.
    std::vector<const TReportBox*> frames;
    // The tick frames are recognised by their size, exactly 4 by 4 mm. Any other framed square of
    // that size added to Nachweis.lst would be counted too and break the count of two.
    for (const TReportBox& b : page.boxes)
      if (b.frame && b.width == 4 && b.height == 4) frames.push_back(&b);
    ASSERT_EQ(frames.size(), 2u);
    const std::vector<const TReportBox*> marks = Boxes(page, "X");
    // The number of marks is checked before marks[0] is used below. Both frames stay on the page
    // in every case; only the X depends on the condition.
    ASSERT_EQ(marks.size(), c.tickedAt < 0 ? 0u : 1u);
    if (c.tickedAt >= 0) {
      const auto frame =
          std::find_if(frames.begin(), frames.end(), [&](const TReportBox* f) { return f->x == c.tickedAt; });
      // Has to stop the test when no frame starts at the expected x, because the next line
      // dereferences the iterator.
      ASSERT_NE(frame, frames.end());
      EXPECT_TRUE(Inside(*marks[0], **frame));
    }
    // The results of the test points through the integer map.
    for (const char* mapped : {"Ja", "Nein", "—"}) EXPECT_EQ(CountText(doc, mapped), 1) << mapped;
    // The raw value must not show through beside its mapped word.
    EXPECT_EQ(CountText(doc, "-1"), 0);
  }

  QTemporaryDir dir;
  const std::string pdf = dir.path().toStdString() + "/nachweis.pdf";
  // The first case once more, now through the PDF writer: the mapped words, the dash and the
  // umlauts have to be readable as text in the file, and the section that was not chosen must be
  // missing there as well.
  ASSERT_TRUE(WriteReportPdf(RenderReport(project, CertificateData("3", "1", "1")), pdf, "Nachweis"));
  const std::string text = PdfText(pdf);
  for (const char* expected :
       {"Gesamtergebnis:", "bestanden", "Gasanlagenprüfung (GAP)", "Ja", "Nein", "—", "X", "LPG"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(text.find("Gassystemeinbauprüfung"), std::string::npos);
}

// The message has to lead a user to the place in the project that asked for a number, and to the
// value that was none. The line number is that of the element in Nachweis.lst; adding or removing
// lines above it there means changing the number here.
TEST(ReportRenderer, ValueThatIsNoNumberIsAnErrorNamingFileAndLine) {
  TReportData data = CertificateData("3", "1", "1");
  data.records[1].Set("VTAUDaten.Ergebnis", "n. a.");
  try {
    RenderReport(LoadReportProject(ReportFixture("Nachweis.lst")), data);
    // Reached only when RenderReport returned normally, so a bad value that is silently accepted
    // fails the test.
    ADD_FAILURE();
  } catch (const EReportDataError& e) {
    EXPECT_NE(e.Message().find("Nachweis.lst (Zeile 33)"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("\"n. a.\""), std::string::npos) << e.Message();
  }
  // Builds the data afresh, so the bad result in the second record is gone and only the type, a
  // word where the condition expects a number, can cause the exception.
  data = CertificateData("GAP", "1", "1");  // compared with a number in a condition
  EXPECT_THROW(RenderReport(LoadReportProject(ReportFixture("Nachweis.lst")), data), EReportDataError);
}

// A record of more lines than a page holds goes on over the next pages,
// never past the footer, no line lost; the heading repeats.
TEST(ReportRenderer, RowTallerThanAPageContinuesOnTheNextPages) {
  // The long record stands between two short ones, so the test also sees how the table enters the
  // split row and how it goes on after it.
  QTemporaryDir dir;
  const std::string text = R"(<Report><Page margin="15"/>
      <Footer height="8"><Text x="0" y="2" width="180" text="Fuß ${Page}"/></Footer>
      <Table dataset="D" rowHeight="6">
        <Column field="A" heading="Kurz" width="30"/>
        <Column field="B" heading="Lang" width="150" wrap="1"/></Table></Report>)";
  const TReportProject project = LoadReportProject(WriteTempFile(dir.path().toStdString(), "p.lst", text));
  TReportData data;
  std::string lines;
  for (int i = 1; i <= 150; ++i) lines += "Zeile" + std::to_string(i) + "\n";
  for (const std::string& b : {std::string("davor"), lines, std::string("danach")}) {
    TReportValues r;
    // The key is cut to five bytes and prefixed: A-davor, A-Zeile and A-danac. Without the prefix
    // the key cell of the long record would begin with Zeile and be taken for one of its lines,
    // and davor would be counted twice.
    r.Set("D.A", "A-" + b.substr(0, 5));
    r.Set("D.B", b);
    data.records.push_back(r);
  }
  const TReportDocument doc = RenderReport(project, data);
  ASSERT_GE(doc.pages.size(), 3u);
  int expected = 1;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    SCOPED_TRACE(p + 1);
    const TReportBox* footer = FindBox(doc.pages[p], "Fuß " + std::to_string(p + 1));
    ASSERT_NE(footer, nullptr);
    // Wraps the single page in a document of its own, since CountText takes a document. The count
    // of one per page shows that the heading is repeated, also on pages that hold nothing but the
    // middle of the long record.
    EXPECT_EQ(CountText({{doc.pages[p]}}, "Lang"), 1);
    for (const TReportBox& b : doc.pages[p].boxes) {
      // The footer is skipped by its address, because it lies below the limit that the other boxes
      // are held to.
      if (&b == footer) continue;
      EXPECT_LE(b.y + b.height, footer->y + 1e-6) << b.text;
      if (b.text.rfind("Zeile", 0) == 0) {
        EXPECT_EQ(b.text, "Zeile" + std::to_string(expected++));
      }
    }
  }
  // 150 lines were numbered from 1, and the counter always stands at the next one expected, so it
  // ends at 151 only if the last line was printed too.
  EXPECT_EQ(expected, 151);
  EXPECT_EQ(CountText(doc, "davor"), 1);
  EXPECT_EQ(CountText(doc, "danach"), 1);
}

// Columns that always show are checked on loading; those that depend on a
// condition when the page is laid out.
TEST(ReportRenderer, ShownColumnsWiderThanThePageAreAnErrorNamingFileAndLine) {
  // On 180 mm of room, column A alone takes 100 mm, so loading succeeds. With B it is 160 mm,
  // which still fits; with B and C it is 220 mm, and the layout has to refuse. In the first
  // rendering Globals.C is not set at all, and its column stays hidden.
  QTemporaryDir dir;
  const std::string text = R"(<Report><Page margin="15"/>
      <Table dataset="D">
        <Column field="A" width="100"/>
        <Column field="B" width="60" if="Globals.B = 1"/>
        <Column field="C" width="60" if="Globals.C = 1"/></Table></Report>)";
  const std::string path = WriteTempFile(dir.path().toStdString(), "p.lst", text);
  const TReportProject project = LoadReportProject(path);
  TReportData data;
  TReportValues r;
  r.Set("D.A", "a");
  data.records.push_back(r);
  data.variables.Set("Globals.B", "1");
  EXPECT_EQ(RenderReport(project, data).pages.size(), 1u);
  data.variables.Set("Globals.C", "1");
  try {
    RenderReport(project, data);
    ADD_FAILURE() << "220 mm on 180 mm";
  } catch (const EReportProjectError& e) {
    EXPECT_NE(e.Message().find(path + " (Zeile 2)"), std::string::npos) << e.Message();
  }
}

// A VIN in its fixed-width family stands on the baseline of the plate beside it.
TEST(ReportRenderer, ACellInAnotherFamilySharesTheLinesBaseline) {
  // The two families have different ascents, so equal tops would put the letters at different
  // heights. The test therefore compares top plus ascent, which is the baseline, for each vertical
  // alignment.
  QTemporaryDir dir;
  for (const char* valign : {"top", "center", "bottom"}) {
    SCOPED_TRACE(valign);
    const TReportProject project = LoadReportProject(WriteTempFile(
        dir.path().toStdString(), "p.lst",
        std::string(R"(<Report size="9"><Table dataset="VTTest" rowHeight="7" valign=")") + valign + R"(">
        <Column field="Kennzeichen" width="30"/><Column field="Name" width="60" font="Liberation Mono"/>
        </Table></Report>)"));
    TReportData data = ListData(1);
    data.variables.Clear();
    data.records[0].Set("VTTest.Name", "WVWZZZ1KZ6W000001");
    // The page is copied out of the temporary document. A reference to it would dangle after this
    // statement, and with it the pointers that FindBox returns.
    const TReportPage page = RenderReport(project, data).pages.at(0);
    const TReportBox *plate = FindBox(page, "K-1"), *vin = FindBox(page, "WVWZZZ1KZ6W000001");
    ASSERT_TRUE(plate && vin);
    // Makes sure that the column's font was applied at all. With one family for both cells the
    // comparison of baselines would hold without proving anything.
    EXPECT_NE(vin->font.family, plate->font.family);
    EXPECT_NEAR(plate->y + ReportAscent(plate->font), vin->y + ReportAscent(vin->font), 0.01);
  }
}

TEST(ReportRenderer, HiddenColumnTakesNoRoom) {
  const TReportProject project = LoadReportProject(ReportFixture("Nachweis.lst"));
  for (const char* activated : {"0", "1"}) {
    TReportData data = CertificateData("3", "1", "1");
    data.variables.Set("Globals.GAPActivated", activated);
    // Gives the last column a value in the first record, so that the position of a cell can be
    // checked besides that of the heading.
    data.records[0].Set("VTAUDaten.Bemerkung", "ok");
    const TReportPage page = RenderReport(project, data).pages.at(0);
    const bool shown = std::string(activated) == "1";
    SCOPED_TRACE(activated);
    EXPECT_EQ(FindBox(page, "GAP") != nullptr, shown);
    EXPECT_EQ(CountText({{page}}, "Ja"), shown ? 2 : 1);
    // The column after it moves left by its 20 mm.
    const double left = 15 + 100 + 25 + (shown ? 20 : 0) + 1;
    ASSERT_NE(FindBox(page, "Bemerkung"), nullptr);
    EXPECT_DOUBLE_EQ(FindBox(page, "Bemerkung")->x, left);
    EXPECT_DOUBLE_EQ(FindBox(page, "ok")->x, left);
  }
}

// Covers both ways of handling a text that is too wide for its box: cutting it with an ellipsis,
// and shrinking the font first and cutting only when the least size is still too large.
TEST(ReportRenderer, OverlongTextEndsWithAnEllipsisOrShrinks) {
  TReportData data = CertificateData("3", "1", "1");
  const std::string remark = "Sonde nach Rücksprache mit dem Kunden nicht getauscht, Nachprüfung vereinbart";
  data.records[0].Set("VTAUDaten.Bemerkung", remark);
  const TReportPage page = RenderReport(LoadReportProject(ReportFixture("Nachweis.lst")), data).pages.at(0);
  const TReportBox* cut = nullptr;
  for (const TReportBox& b : page.boxes)
    if (b.text.rfind("Sonde", 0) == 0) cut = &b;
  ASSERT_NE(cut, nullptr);
  EXPECT_NE(cut->text, remark);
  // The ellipsis is one character but three bytes in UTF-8, hence the 3 here and below. The text
  // begins with Sonde, so it is long enough for the subtraction.
  EXPECT_EQ(cut->text.substr(cut->text.size() - 3), "…");
  EXPECT_EQ(remark.rfind(cut->text.substr(0, cut->text.size() - 3), 0), 0u);  // whole glyphs of the start
  EXPECT_LE(ReportTextWidth(cut->text, cut->font), cut->width + 1e-6);

  QTemporaryDir dir;
  const std::string text = R"(<Report size="10"><Band>
      <Text x="0" width="35" fit="shrink" text="${Globals.Kurz}"/>
      <Text x="0" y="6" width="35" fit="shrink" text="${Globals.Lang}"/></Band></Report>)";
  const TReportProject shrink = LoadReportProject(WriteTempFile(dir.path().toStdString(), "s.lst", text));
  TReportData values;
  values.variables.Set("Globals.Kurz", "Erhöhte Leerlaufdrehzahl");  // fits when a little smaller
  values.variables.Set("Globals.Lang", remark);                      // not even at 7 pt
  const TReportPage shrunk = RenderReport(shrink, values).pages.at(0);
  const TReportBox* small = FindBox(shrunk, "Erhöhte Leerlaufdrehzahl");
  ASSERT_NE(small, nullptr);
  EXPECT_LT(small->font.size, 10);
  EXPECT_GE(small->font.size, 7);
  // Shows that the text is wider than 35 mm in the default font. If it fitted there, the smaller
  // size found above would say nothing about the need to shrink.
  EXPECT_GT(ReportTextWidth("Erhöhte Leerlaufdrehzahl", {}), 35);
  EXPECT_LE(ReportTextWidth(small->text, small->font), 35 + 1e-6);
  for (const TReportBox& b : shrunk.boxes)
    if (b.text.rfind("Sonde", 0) == 0) {
      EXPECT_EQ(b.font.size, 7) << "the least size, by default";
      EXPECT_EQ(b.text.substr(b.text.size() - 3), "…");
    }
}

// Both lines have their baseline at 22 mm, the margin of 15 plus 7 within the band. The larger
// title has the greater ascent, so its box starts higher than that of the side text; comparing the
// y of the boxes directly would be wrong.
TEST(ReportRenderer, TitleAndSideTextShareTheirBaseline) {
  const TReportPage page =
      RenderReport(LoadReportProject(ReportFixture("Nachweis.lst")), CertificateData("3", "1", "1"))
          .pages.at(0);
  const TReportBox* title = FindBox(page, "Nachweis");
  const TReportBox* side = FindBox(page, "Kontrollnummer GAP-4711");
  ASSERT_TRUE(title && side);
  EXPECT_GT(title->font.size, side->font.size);
  EXPECT_NEAR(title->y + ReportAscent(title->font), 15 + 7, 1e-6);
  EXPECT_NEAR(side->y + ReportAscent(side->font), 15 + 7, 1e-6);
}

// Points VUMO_APP_DIR at another folder for as long as the object lives and puts the old state
// back in the destructor, also when an ASSERT leaves the test early. The old value is copied into
// a string before setenv, since the pointer from getenv need not survive the change. The
// environment belongs to the whole process, so no other thread should read or change it meanwhile.
struct TScopedAppDir {
  explicit TScopedAppDir(const std::string& dir) {
    if (const char* old = std::getenv("VUMO_APP_DIR")) saved = old;
    setenv("VUMO_APP_DIR", dir.c_str(), 1);
  }
  ~TScopedAppDir() {
    // An empty string stands for no earlier value, in which case the variable is removed again.
    if (saved.empty())
      unsetenv("VUMO_APP_DIR");
    else
      setenv("VUMO_APP_DIR", saved.c_str(), 1);
  }
  std::string saved;
};

TEST(ReportRenderer, PictureBelowTheProgramFolderAndNoneWhenItIsMissing) {
  QTemporaryDir appDir;
  // Declared after the temporary folder and so destroyed before it: the variable is put back while
  // the folder still exists.
  const TScopedAppDir scoped(appDir.path().toStdString());
  const TReportProject project = LoadReportProject(ReportFixture("Nachweis.lst"));
  // Returns pointers into the page that is passed in. doc is assigned anew further down, which
  // ends the life of its earlier pages, so the result of the first call is used at once and not
  // kept.
  auto images = [](const TReportPage& page) {
    std::vector<const TReportBox*> found;
    for (const TReportBox& b : page.boxes)
      if (!b.image.empty()) found.push_back(&b);
    return found;
  };
  // Without any picture the certificate prints all the same.
  TReportDocument doc = RenderReport(project, CertificateData("3", "1", "1"));
  EXPECT_TRUE(images(doc.pages.at(0)).empty());
  EXPECT_NE(FindBox(doc.pages[0], "Gesamtergebnis:"), nullptr);

  ASSERT_TRUE(QDir(appDir.path()).mkpath("Icons"));
  QImage logo(100, 60, QImage::Format_RGB32);  // half as wide as its box
  logo.fill(Qt::darkBlue);
  ASSERT_TRUE(logo.save(appDir.path() + "/Icons/Logo.png"));
  doc = RenderReport(project, CertificateData("3", "1", "1"));
  const std::vector<const TReportBox*> found = images(doc.pages.at(0));
  // The project names two pictures, but only one has been created. The missing one leaves no box
  // behind, rather than a box with a path that leads nowhere.
  ASSERT_EQ(found.size(), 1u);  // Icons/Fehlt.png draws nothing
  EXPECT_EQ(found[0]->image, appDir.path().toStdString() + "/Icons/Logo.png");
  EXPECT_DOUBLE_EQ(found[0]->x, 15 + 140);
  EXPECT_DOUBLE_EQ(found[0]->width, 40);

  // Painted, the picture lies at the box's right (align="right", kept in proportion).
  const QImage shown = RenderReportPageImage(doc.pages[0], 1);
  // Pixels per millimetre at 96 dpi, taken as the resolution for a scale of 1. The point at 193 mm
  // across and 29 mm down becomes pixel 729, 109.
  const double k = 96 / 25.4;
  // The box runs from 155 to 195 mm and the picture fills its right half. One sample is taken 2 mm
  // inside the right edge, where dark blue has a lightness of about 64, the other 2 mm inside the
  // left edge, where the light paper must show. A picture stretched to the box or aligned left
  // would darken the left sample.
  const QColor right = shown.pixelColor(int((15 + 180 - 2) * k), int((15 + 12 + 2) * k));
  const QColor left = shown.pixelColor(int((15 + 142) * k), int((15 + 12 + 2) * k));
  EXPECT_LT(right.lightness(), 100);
  EXPECT_GT(left.lightness(), 200);

  // The laid-out page holds only the path, so the file can vanish between layout and painting. The
  // page has to be painted all the same, without the picture.
  QFile::remove(appDir.path() + "/Icons/Logo.png");  // gone before it is painted
  EXPECT_FALSE(RenderReportPageImage(doc.pages[0], 1).isNull());
}

// Pruefpunkt and Zeilentyp together stand for the kinds of line the project knows. Each record
// sets all four fields, with an empty text where a line has none, so the cases differ in content
// and not in which fields exist. The last record has a type without a template of its own.
TReportData GapRows() {
  TReportData data;
  struct Row {
    const char* point;
    const char* type;
    const char* label;
    const char* value;
  };
  const Row rows[] = {
      {"", "", "", ""},  // the empty record prints nothing
      {"3", "2", "Datum der Erstzulassung, wie in den Fahrzeugpapieren eingetragen", "01.02.2003"},
      {"4", "1", "Fahrzeughersteller", ""},
      {"4", "3", "", "Volkswagen"},
      {"4", "4", "Schlüssel-Nr. zu 2/Feld 2.1", "0603"},
      {"9", "9", "unbekannt", "unbekannt"},  // no template: the columns' line
  };
  for (const Row& r : rows)
    data.records.push_back(Record({{"VTGAPDaten.Pruefpunkt", r.point},
                                   {"VTGAPDaten.Zeilentyp", r.type},
                                   {"VTGAPDaten.Beschriftung", r.label},
                                   {"VTGAPDaten.Wert", r.value}}));
  return data;
}

TEST(ReportRenderer, RowTemplateIsPickedPerRecord) {
  const TReportPage page =
      RenderReport(LoadReportProject(ReportFixture("GAPZeilen.lst")), GapRows()).pages.at(0);
  // Left edges of the three columns: the margin at 15, after the 15 mm number column at 30, and
  // after the 70 mm label column at 100. The last column takes 95 mm, which makes 180 in all.
  const double x0 = 15, x1 = 15 + 15, x2 = 15 + 15 + 70;
  // Heading, then the rows in order, the empty record left out.
  const std::vector<std::string> texts = PageTexts(page);
  // The exact count catches what the searches by text below cannot: an additional line, for
  // instance one for the empty record.
  EXPECT_EQ(texts.size(), 13u);
  const char* order[] = {"Nr.",
                         "Datum der Erstzulassung, wie in den",
                         "Fahrzeugpapieren eingetragen",
                         "Fahrzeughersteller",
                         "Volkswagen",
                         "0603",
                         "9"};
  // Compares each text with its successor, so the loop stops one short of the end. Strictly
  // smaller y values also show that the wrapped label takes two separate lines.
  for (size_t i = 0; i + 1 < std::size(order); ++i) {
    ASSERT_TRUE(FindBox(page, order[i]) && FindBox(page, order[i + 1])) << order[i];
    EXPECT_LT(FindBox(page, order[i])->y, FindBox(page, order[i + 1])->y) << order[i];
  }
  EXPECT_EQ(FindBox(page, "unbekannt"), nullptr);  // the columns' line binds only Pruefpunkt
  // Type 1: bold over both text columns, on a shaded line.
  const TReportBox* heading = FindBox(page, "Fahrzeughersteller");
  ASSERT_NE(heading, nullptr);
  EXPECT_TRUE(heading->font.bold);
  EXPECT_DOUBLE_EQ(heading->x, x1 + 1);
  // Both text columns together are 165 mm wide; 1 mm of padding on either side leaves 163.
  EXPECT_DOUBLE_EQ(heading->width, 70 + 95 - 2);
  // The shade is a box of its own behind the text, so it is looked for by its place: starting at
  // the table's left edge, across all 180 mm, and with the heading's top within its height.
  const bool shaded = std::any_of(page.boxes.begin(), page.boxes.end(), [&](const TReportBox& b) {
    return b.shade > 0 && b.x == x0 && b.width == 180 && b.y <= heading->y && heading->y < b.y + b.height;
  });
  EXPECT_TRUE(shaded);
  // Type 3: the value spans both text columns; type 4: a smaller label.
  EXPECT_DOUBLE_EQ(FindBox(page, "Volkswagen")->x, x1 + 1);
  EXPECT_DOUBLE_EQ(FindBox(page, "Volkswagen")->width, 163);
  EXPECT_EQ(FindBox(page, "Schlüssel-Nr. zu 2/Feld 2.1")->font.size, 8);
  EXPECT_DOUBLE_EQ(FindBox(page, "0603")->x, x2 + 1);
  // Type 2: the label wraps; the value beside it stays centred in the grown line.
  const TReportBox* label = FindBox(page, "Datum der Erstzulassung, wie in den");
  const TReportBox* value = FindBox(page, "01.02.2003");
  ASSERT_TRUE(label && value);
  const double lh = ReportLineHeight(value->font);
  // The label has two lines and the value one. Centred in a height of two lines, a single line
  // starts (2 - 1) / 2 = half a line below the label's first one.
  EXPECT_NEAR(value->y, label->y + lh / 2, 1e-6);
}

// Each row lists year, month, additions and removals in that order. The values stay texts, so an
// empty or malformed number can be passed through to the report.
TReportData Stock(const std::vector<std::array<const char*, 4>>& rows) {
  TReportData data;
  for (const auto& r : rows)
    data.records.push_back(Record({{"VTBestand.Jahr", r[0]},
                                   {"VTBestand.Monat", r[1]},
                                   {"VTBestand.Zugang", r[2]},
                                   {"VTBestand.Abgang", r[3]}}));
  return data;
}

TEST(ReportRenderer, GroupHeadersFootersSumsAndRunningTotals) {
  const TReportProject project = LoadReportProject(ReportFixture("Bestand.lst"));
  struct Case {
    const char* name;
    std::vector<std::array<const char*, 4>> rows;
    std::vector<std::string> texts;
  };
  const std::vector<std::string> heading = {"Monat", "Zugang", "Abgang", "Zugänge bisher"};
  // In the first case the running total goes 10, 15, 22: it continues across the change of year,
  // while the group sums start again with 15 for 2023 and 7 for 2024. The empty removal in
  // February prints nothing and adds nothing, so 2023 ends with 3 and the total is 4. Without
  // records there is no group at all, but the closing lines still print, with 0.
  const Case cases[] = {
      {"two groups, the second of one record",
       {{"2023", "Jan", "10", "3"}, {"2023", "Feb", "5", ""}, {"2024", "Jan", "7", "1"}},
       {"Plakettenjahr 2023", "Jan", "10", "3", "10", "Feb",        "5", "15", "Summe 2023", "15", "3",
        "Plakettenjahr 2024", "Jan", "7",  "1", "22", "Summe 2024", "7", "1",  "Gesamt",     "22", "4",
        "Zugänge im Jahr: 22"}},
      {"a group of one record",
       {{"2024", "Mär", "-2", "0"}},
       {"Plakettenjahr 2024", "Mär", "-2", "0", "-2", "Summe 2024", "-2", "0", "Gesamt", "-2", "0",
        "Zugänge im Jahr: -2"}},
      {"an empty report", {}, {"Gesamt", "0", "0", "Zugänge im Jahr: 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TReportDocument doc = RenderReport(project, Stock(c.rows));
    ASSERT_EQ(doc.pages.size(), 1u);
    std::vector<std::string> expected = heading;
    expected.insert(expected.end(), c.texts.begin(), c.texts.end());
    // The whole list is compared, so the order of group header, rows, group footer and totals is
    // checked along with the numbers.
    EXPECT_EQ(PageTexts(doc.pages[0]), expected);
    // Shaded heading between two rules instead of framed cells.
    const TReportPage& page = doc.pages[0];
    // One shaded box for each of the four column headings; neither the group lines nor the totals
    // may be shaded.
    EXPECT_EQ(
        std::count_if(page.boxes.begin(), page.boxes.end(), [](const TReportBox& b) { return b.shade > 0; }),
        4);
    // Framed boxes without height are not counted, so a rule drawn as such a box is allowed while
    // a framed cell is not.
    EXPECT_EQ(std::count_if(page.boxes.begin(), page.boxes.end(),
                            [](const TReportBox& b) { return b.frame && b.height > 0; }),
              0);
  }
  // Group headers and footers: bold and italic as the project says.
  const TReportPage page = RenderReport(project, Stock(cases[0].rows)).pages.at(0);
  EXPECT_TRUE(FindBox(page, "Plakettenjahr 2023")->font.bold);
  EXPECT_TRUE(FindBox(page, "Summe 2023")->font.italic);
}

// Five years of 17 months each give 85 rows, so the page break falls somewhere among the groups.
// Every row has the same month text, which lets the test ask simply whether a row follows directly
// after each group header on the same page.
TEST(ReportRenderer, GroupHeaderNeverStandsAloneAtThePageFoot) {
  std::vector<std::array<const char*, 4>> rows;
  const char* years[] = {"2021", "2022", "2023", "2024", "2025"};
  for (const char* year : years)
    for (int m = 0; m < 17; ++m) rows.push_back({year, "Monat", "1", "0"});
  const TReportDocument doc = RenderReport(LoadReportProject(ReportFixture("Bestand.lst")), Stock(rows));
  ASSERT_GE(doc.pages.size(), 2u);
  int headers = 0;
  for (const TReportPage& page : doc.pages) {
    const std::vector<std::string> texts = PageTexts(page);
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i].rfind("Plakettenjahr", 0) == 0) {
        ++headers;
        // Fails when a group header is the last text on its page, and keeps the next line from
        // reading past the end.
        ASSERT_LT(i + 1, texts.size());
        EXPECT_EQ(texts[i + 1], "Monat");
      }
    // Zugang serves as the sign of the heading, because Monat is also the text of every row here
    // and could not be counted.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Zugang"), 1);  // the heading on every page
  }
  // One header per year: a group that continues on the next page does not get its header again.
  // The 85 below is the sum of 85 rows with an addition of 1 each, so no row was lost at a break
  // either.
  EXPECT_EQ(headers, 5);
  EXPECT_EQ(CountText(doc, "Zugänge im Jahr: 85"), 1);
}

// 12a begins with digits, so a conversion that stops at the first other character would add 12 and
// go on. The value has to be refused as a whole. Records are counted from 1 in the message, so the
// second row is Datensatz 2.
TEST(ReportRenderer, SumOfATextIsAnErrorNamingRecordFileAndLine) {
  try {
    RenderReport(LoadReportProject(ReportFixture("Bestand.lst")),
                 Stock({{"2023", "Jan", "10", "3"}, {"2023", "Feb", "12a", "0"}}));
    ADD_FAILURE();
  } catch (const EReportDataError& e) {
    EXPECT_NE(e.Message().find("Bestand.lst (Zeile 8)"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("\"12a\""), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("Datensatz 2"), std::string::npos) << e.Message();
  }
}

// The columns of an evidence sheet: three of the vehicle, then per family
// its defects and three results (as the test-record table names them).
TReportData EvidenceSheet(std::vector<std::string>& fields, int rows) {
  // fields is filled here for the caller: it receives the names the project binds, in the
  // project's order. Taking them from the project keeps the data in step with its columns. The
  // plate and the number after it are placed by position, 1 and 2, so those columns must stay
  // where they are in Pruefnachweis34.lst.
  TReportData data;
  data.variables.Set("Globals.Jahr", "2024");
  data.variables.Set("Globals.Kontrollnummer", "AU-1234");
  data.variables.Set("Globals.VUMOVersion", "5.8.38");
  data.variables.Set("Variables.StatisticsName", "Diesel bis 3,5 t (Pkw; bis Euro 4)");
  data.variables.Set("Variables.Month", "März");
  const TReportProject project = LoadReportProject(ReportFixture("Pruefnachweis34.lst"));
  fields = project.BoundFieldNames();
  for (int r = 0; r < rows; ++r) {
    TReportValues values;
    for (size_t f = 0; f < fields.size(); ++f) {
      // Spreads the marks diagonally: row 0 has an X in fields 0, 5, 10 and so on, row 1 in fields
      // 4, 9, 14. Fields 1 and 2 are overwritten just below.
      std::string v = (f + r) % 5 == 0 ? "X" : "";
      if (f == 1) v = "HH-AB " + std::to_string(100 + r);
      if (f == 2) v = "A12345" + std::to_string(r % 10);
      values.Set(fields[f], v);
    }
    data.records.push_back(values);
  }
  return data;
}

TEST(ReportRenderer, EvidenceSheetOf34ColumnsKeepsEveryHeadingWhole) {
  const TReportProject project = LoadReportProject(ReportFixture("Pruefnachweis34.lst"));
  std::vector<std::string> fields;
  // fields is still empty before this call and is filled while the data is built, so its size can
  // be checked only afterwards.
  const TReportDocument doc = RenderReport(project, EvidenceSheet(fields, 12));
  ASSERT_EQ(fields.size(), 34u);
  ASSERT_EQ(doc.pages.size(), 1u);
  const TReportPage& page = doc.pages[0];
  EXPECT_EQ(page.width, 297);

  const auto& table = std::get<TReportTable>(project.body.at(0));
  ASSERT_EQ(table.columns.size(), 34u);
  ASSERT_NE(FindBox(page, "HH-AB 100"), nullptr);
  const double body = FindBox(page, "HH-AB 100")->y;  // the first line under the heading
  // Holds the right edge of the columns handled so far, which is the left edge of the current one.
  // It starts at the left margin of 10 mm and grows by each column's width at the end of the loop.
  double right = 10;
  for (const TReportColumn& c : table.columns) {
    SCOPED_TRACE(c.heading);
    // Every heading in whole words, unshortened, each line within its box.
    std::vector<const TReportBox*> lines;
    for (const TReportBox& b : page.boxes)
      if (!b.text.empty() && b.x >= right - 1e-6 && b.x + b.width <= right + c.width + 1e-6 &&
          b.font.size == 7 && b.y < body)
        lines.push_back(&b);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (const TReportBox* b : lines) {
      // The lines are joined with a single blank and compared with the heading as written. A line
      // broken inside a word would bring in a blank that the heading does not have, and a
      // shortened one would lack letters.
      joined += (joined.empty() ? "" : " ") + b->text;
      EXPECT_EQ(b->rotation, c.rotate ? 90 : 0);
      // In a box turned by 90 degrees the text runs along the height, so that is the side it has
      // to fit.
      const double length = b->rotation == 90 ? b->height : b->width;
      EXPECT_LE(ReportTextWidth(b->text, b->font), length + 1e-6) << b->text;
    }
    EXPECT_EQ(joined, c.heading);
    right += c.width;
  }
  EXPECT_LE(right, 297 - 10);

  // The grouping headings span exactly their columns.
  struct Span {
    const char* heading;
    const char* first;
    const char* last;
  };
  const Span spans[] = {{"ohne OBD", "DataBlock0.NoOBD_Keine", "DataBlock0.NoOBD_Nicht_bestanden"},
                        {"OBD defekt", "DataBlock0.DefectOBD_Keine", "DataBlock0.DefectOBD_Nicht_bestanden"},
                        {"mit OBD", "DataBlock0.OBD_Keine", "DataBlock0.OBD_Nicht_bestanden"}};
  // Finds a column's left edge, or its right edge when end is true, by adding up widths from the
  // margin. The columns carry their field names without the dataset, which is why it is put in
  // front. For an unknown field the result is -1, which matches no box, so a misspelt name fails
  // the check below.
  auto columnX = [&](const std::string& field, bool end) {
    double x = 10;
    for (const TReportColumn& c : table.columns) {
      if ("DataBlock0." + c.field == field) return end ? x + c.width : x;
      x += c.width;
    }
    return -1.0;
  };
  for (const Span& s : spans) {
    SCOPED_TRACE(s.heading);
    const TReportBox* text = FindBox(page, s.heading);
    ASSERT_NE(text, nullptr);
    const double x0 = columnX(s.first, false), x1 = columnX(s.last, true);
    // The frame is a box that starts with the group's first column, ends with its last and has the
    // heading's top within its height. Looking only for the text would not notice a frame one
    // column too wide or too narrow.
    EXPECT_TRUE(std::any_of(page.boxes.begin(), page.boxes.end(), [&](const TReportBox& b) {
      return b.frame && std::abs(b.x - x0) < 1e-6 && std::abs(b.x + b.width - x1) < 1e-6 && b.y <= text->y &&
             text->y < b.y + b.height;
    }));
  }
  EXPECT_EQ(CountText(doc, "Mängel"), 3);
  EXPECT_EQ(CountText(doc, "Ergebnis"), 3);
  EXPECT_EQ(CountText(doc, "Seite 1 von 1"), 1);

  // pdftotext reads every heading as whole words, none split into pieces.
  QTemporaryDir dir;
  const std::string pdf = dir.path().toStdString() + "/pruefnachweis.pdf";
  ASSERT_TRUE(WriteReportPdf(doc, pdf, "Prüfnachweis"));
  const std::string text = PdfText(pdf);
  ASSERT_FALSE(text.empty());
  // Collects the words as the PDF gives them, separated by blanks and line ends. A heading written
  // in pieces would leave only fragments here, even if it looked right on paper.
  std::set<std::string> words;
  {
    std::istringstream in(text);
    for (std::string w; in >> w;) words.insert(w);
  }
  for (const TReportColumn& c : table.columns) {
    std::istringstream in(c.heading);
    for (std::string w; in >> w;) EXPECT_TRUE(words.count(w)) << "\"" << w << "\" of \"" << c.heading << "\"";
  }
  for (const char* whole :
       {"Sichtprüfung Kontrollleuchte", "kein Kommunikationsaufbau", "Ansteuerung Kontrollleuchte",
        "ohne OBD", "OBD defekt", "mit OBD", "Plakette zugeteilt"})
    EXPECT_NE(text.find(whole), std::string::npos) << whole << "\n" << text;
  EXPECT_NE(text.find("Prüfnachweis Diesel bis 3,5 t (Pkw; bis Euro 4) – März 2024"), std::string::npos);
  // The last of the 12 rows, as the plates start at 100.
  EXPECT_NE(text.find("HH-AB 111"), std::string::npos);
  // With VUMO_KEEP_PDF set to a path, the sheet is written there as well, outside the temporary
  // folder that is deleted after the test, so it can be looked at.
  if (const char* keep = std::getenv("VUMO_KEEP_PDF")) WriteReportPdf(doc, keep, "Prüfnachweis");
}

}  // namespace

namespace {

// Which pages hold a text (1-based), in order.
std::vector<int> PagesOf(const TReportDocument& doc, const std::string& text) {
  // A page is listed once even if it holds the text several times, so a result of one entry means
  // one page and not one box.
  std::vector<int> pages;
  for (size_t p = 0; p < doc.pages.size(); ++p)
    if (FindBox(doc.pages[p], text)) pages.push_back(static_cast<int>(p) + 1);
  return pages;
}

}  // namespace

// A heading, a remark of any length and a signature kept together, at any
// place on the page: the signature always shares its page with at least the
// remark's last two lines, the heading with its first two, so that no page
// ends with the heading; every word once and in order, nothing below the
// body, and the header of a page that continues names the record.
TEST(ReportRenderer, BandsKeptWithThePreviousOneGoOnTogether) {
  QTemporaryDir dir;
  // ${filler} and ${keep} are not report expressions: they are replaced in the source before it is
  // loaded. ${Globals.Text} stays in the markup and is filled in by the renderer.
  const std::string text = R"(<Report><Page margin="15"/>
      <Header height="6"><Text x="0" y="0" width="180" text="Fortsetzung HH-AB 1" if="Page > 1"/></Header>
      <Band height="${filler}"/>
      <Band height="10"><Text x="0" y="2" width="180" text="Ergebnis"/></Band>
      <Band height="6" keepWithPrevious="1"><Text x="0" y="0" width="180" wrap="1" text="${Globals.Text}"/></Band>
      <Band height="12" keepWithPrevious="${keep}"><Text x="100" y="6" width="80" text="Unterschrift"/></Band>
      </Report>)";
  std::map<std::pair<int, bool>, TReportProject> projects;
  // Loads each combination of filler and keep once and reuses it, since the remark comes from the
  // data and not from the project. The returned reference stays valid while more projects are
  // added, because a std::map does not move its elements.
  auto project = [&](int filler, bool keep) -> const TReportProject& {
    auto it = projects.find({filler, keep});
    if (it != projects.end()) return it->second;
    std::string source = text;
    // 9 is the length of ${filler}, and 7 on the next line that of ${keep}. A renamed placeholder
    // needs its length changed too.
    source.replace(source.find("${filler}"), 9, std::to_string(filler));
    source.replace(source.find("${keep}"), 7, keep ? "1" : "0");
    return projects
        .emplace(std::make_pair(filler, keep),
                 LoadReportProject(WriteTempFile(dir.path().toStdString(), "p.lst", source)))
        .first->second;
  };
  struct Case {
    int filler, words;
    bool keep;
  };
  // Chosen for the page's edge. Margins of 15 and the header's 6 mm leave 261 mm. With a filler of
  // 240, the heading and a one-line remark end at 256, but the 12 mm signature would end at 268,
  // so it moves on when it is not kept. Fillers of 252 and 255 leave no room for the 10 mm heading
  // itself, and one of them has no remark at all.
  std::vector<Case> cases = {{10, 5, true},   {200, 5, true},    {230, 150, true},
                             {10, 900, true}, {150, 1500, true}, {255, 0, true},
                             {252, 20, true}, {100, 400, true},  {240, 5, false}};
  // Remarks of every length from a few lines to three pages, below bands
  // that leave every height of the page to them.
  for (int filler : {10, 120, 230})
    for (int words = 10; words <= 1600; words += 9) cases.push_back({filler, words, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.filler) + " mm, " + std::to_string(c.words) + " words, keep " +
                 std::to_string(c.keep));
    TReportData data;
    std::string words;
    // Numbered words let the test follow the remark across lines and pages: the next word found
    // must carry the next number.
    for (int i = 1; i <= c.words; ++i) words += "Wort" + std::to_string(i) + " ";
    data.variables.Set("Globals.Text", words);
    const TReportDocument doc = RenderReport(project(c.filler, c.keep), data);
    int expected = 1;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
      EXPECT_EQ(FindBox(doc.pages[p], "Fortsetzung HH-AB 1") != nullptr, p > 0) << "page " << p + 1;
      int lines = 0;
      const TReportBox* lowest = nullptr;
      for (const TReportBox& b : doc.pages[p].boxes) {
        EXPECT_LE(b.y + b.height, 297 - 15 + 1e-6) << b.text;
        // Goes by the top edge of the boxes, as it looks for the text of the last line and not for
        // the box that reaches furthest down.
        if (!lowest || b.y > lowest->y) lowest = &b;
        if (b.text.rfind("Wort", 0) != 0) continue;
        ++lines;
        std::istringstream in(b.text);
        for (std::string w; in >> w;) EXPECT_EQ(w, "Wort" + std::to_string(expected++));
      }
      // A page can be without any box: the filler draws nothing, and the first page has no header
      // text. With 255 mm of filler the heading moves on and the first page stays blank.
      if (lowest) {
        EXPECT_NE(lowest->text, "Ergebnis") << "the heading alone at the foot of page " << p + 1;
      }
      // A remark split over pages leaves no single line alone on one.
      if (doc.pages.size() > 1 && c.words > 100 && lines > 0) {
        // Asked only of longer remarks on several pages, as a short one may consist of a single
        // line to begin with.
        EXPECT_GE(lines, 2) << "page " << p + 1;
      }
    }
    EXPECT_EQ(expected, c.words + 1);
    const std::vector<int> result = PagesOf(doc, "Ergebnis"), signature = PagesOf(doc, "Unterschrift");
    ASSERT_EQ(result.size(), 1u);
    ASSERT_EQ(signature.size(), 1u);
    // Without words there is no line to look for, so the heading and the signature have to share a
    // page directly, and the checks by line are passed over.
    if (c.words == 0) {
      EXPECT_EQ(result, signature);
      continue;
    }
    // The page of the line that holds the word.
    auto linePage = [&](int i) {
      const std::string w = "Wort" + std::to_string(i);
      for (size_t p = 0; p < doc.pages.size(); ++p)
        for (const TReportBox& b : doc.pages[p].boxes) {
          std::istringstream in(b.text);
          for (std::string x; in >> x;)
            if (x == w) return static_cast<int>(p) + 1;
        }
      return 0;
    };
    // Holds for the case without keep as well, since that switch concerns the signature only; the
    // remark is kept with its heading in every project here.
    EXPECT_EQ(linePage(1), result[0]) << "the heading with the remark's first line";
    if (c.keep) {
      EXPECT_EQ(linePage(c.words), signature[0]) << "the signature with the remark's last line";
    }
    if (!c.keep && c.filler == 240) {
      EXPECT_EQ(signature[0], 2) << "alone: the signature as it falls";
    }
  }
}

// A kept group that does not fit the rest of the page fills it: it goes on
// after a line of its remark, not on a page of its own.
TEST(ReportRenderer, AKeptGroupGoesOnBetweenTheLinesOfItsTallestBand) {
  QTemporaryDir dir;
  const TReportProject project =
      LoadReportProject(WriteTempFile(dir.path().toStdString(), "p.lst", R"(<Report>
      <Page margin="15"/>
      <Band height="200"/>
      <Band height="10"><Text x="0" y="2" width="180" text="Bemerkungen:"/></Band>
      <Band height="6" keepWithPrevious="1"><Text x="0" y="0" width="180" wrap="1" text="${Globals.Kurz}"/></Band>
      <Band height="6" keepWithPrevious="1"><Text x="0" y="0" width="180" wrap="1" text="${Globals.Lang}"/></Band>
      <Band height="12" keepWithPrevious="1"><Text x="100" y="6" width="80" text="Unterschrift"/></Band>
      </Report>)"));
  TReportData data;
  std::string shorter, longer;
  for (int i = 1; i <= 60; ++i) shorter += "Kurz" + std::to_string(i) + " ";
  // With 150 words against 60, this remark is the tallest band of the group and so the one that
  // may be cut.
  for (int i = 1; i <= 150; ++i) longer += "Lang" + std::to_string(i) + " ";
  data.variables.Set("Globals.Kurz", shorter);
  data.variables.Set("Globals.Lang", longer);
  const TReportDocument doc = RenderReport(project, data);
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_NE(FindBox(doc.pages[0], "Bemerkungen:"), nullptr);
  // The heading is on page 1 and the signature on page 2, so the group was divided. Moving it as a
  // whole would have put both on page 2 and left the space under the filler empty.
  EXPECT_EQ(PagesOf(doc, "Unterschrift"), std::vector<int>{2});
  // The shorter remark stands whole before the cut, the tallest is cut.
  int onFirst = 0, onSecond = 0;
  // Adds 1 for each box whose text begins with Lang, since the comparison gives a bool. One box is
  // one line of the remark.
  for (const TReportBox& b : doc.pages[0].boxes) onFirst += b.text.rfind("Lang", 0) == 0;
  for (const TReportBox& b : doc.pages[1].boxes) onSecond += b.text.rfind("Lang", 0) == 0;
  for (const TReportBox& b : doc.pages[1].boxes) EXPECT_NE(b.text.rfind("Kurz", 0), 0u) << b.text;
  // At least two lines on either side of the cut, so no single line stands alone before or after
  // it.
  EXPECT_GE(onFirst, 2);
  EXPECT_GE(onSecond, 2);
}

// Names break after their hyphens before they break inside a word.
TEST(ReportText, CompoundsBreakAtTheirHyphensFirst) {
  const TReportFont font;
  // The width is measured from the text that should just fit, not given in millimetres, so the
  // cases hold whatever the font's exact metrics are. The 0.05 keeps rounding from rejecting that
  // text.
  auto fitting = [&](const std::string& text) { return ReportTextWidth(text, font) + 0.05; };
  struct Case {
    std::string text;
    double width;
    std::vector<std::string> lines;
  };
  // The hyphen stays at the end of its line. The same name breaks once or twice depending on the
  // width: with room for Meier-Güßregen- only Schulze moves down, with room for Güßregen- alone
  // each part gets its own line. Meier Güßregen breaks at the blank although three more letters
  // would fit, and only a word without blank or hyphen, Güßregenwasser, is split inside.
  const Case cases[] = {
      {"Karl-Heinrich Meier-Güßregen", fitting("Karl-Heinrich Meier-"), {"Karl-Heinrich Meier-", "Güßregen"}},
      {"Meier-Güßregen-Schulze", fitting("Meier-Güßregen-"), {"Meier-Güßregen-", "Schulze"}},
      {"Meier-Güßregen-Schulze", fitting("Güßregen-"), {"Meier-", "Güßregen-", "Schulze"}},
      {"Meier Güßregen", fitting("Meier Güß"), {"Meier", "Güßregen"}},
      {"Güßregenwasser", fitting("Güßregen"), {"Güßregen", "wasser"}},
      {"Abgas- und Gasanlagen-Prüfung",
       fitting("Abgas- und Gasanlagen-"),
       {"Abgas- und Gasanlagen-", "Prüfung"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapReportText(c.text, font, c.width), c.lines) << c.text;
}
