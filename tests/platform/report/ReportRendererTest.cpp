#include "ReportPage.h"
#include "ReportProject.h"
#include "ReportRenderer.h"
#include "ReportTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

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

TEST(ReportRenderer, LongTableBreaksIntoPagesWithTheHeadingOnEach) {
  const TReportProject project = LoadReportProject(ReportFixture("Liste.lst"));
  const TReportDocument doc = RenderReport(project, ListData(120));
  ASSERT_GE(doc.pages.size(), 3u);
  const std::string pages = std::to_string(doc.pages.size());

  int rowsSeen = 0;
  int expected = 1;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    const std::vector<std::string> texts = PageTexts(doc.pages[p]);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Kennzeichen"), 1) << "page " << p + 1;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Seite " + std::to_string(p + 1) + " von " + pages), 1);
    // The rows continue in order from page to page, none lost, none twice.
    std::string firstOnPage;
    for (const std::string& t : texts)
      if (t.rfind("K-", 0) == 0) {
        if (firstOnPage.empty()) firstOnPage = t;
        EXPECT_EQ(t, "K-" + std::to_string(expected)) << "page " << p + 1;
        ++expected;
        ++rowsSeen;
      }
    // The header shows the page's first record.
    EXPECT_NE(FindBox(doc.pages[p], "Erste Zeile der Seite: " + firstOnPage), nullptr) << "page " << p + 1;
    for (const TReportBox& b : doc.pages[p].boxes) {
      EXPECT_LE(b.y + b.height, 297 - 15 + 1e-6) << b.text;  // nothing below the margin
    }
  }
  EXPECT_EQ(rowsSeen, 120);
  // The closing band after the table sees the last record; the band before it the variables.
  EXPECT_EQ(CountText(doc, "Letzte Zeile: K-120"), 1);
  EXPECT_EQ(CountText(doc, "Kontrollnummer: AU-1234"), 1);
  EXPECT_EQ(CountText(doc, "Prüfungsübersicht 2024"), static_cast<int>(doc.pages.size()));
}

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
  data.records[0].Set("VTTest.Name", std::string("Sehr langer Name ") + std::string(30, 'x') + " und noch viel mehr Text dahinter");
  const TReportDocument doc = RenderReport(LoadReportProject(ReportFixture("Liste.lst")), data);
  const TReportBox* first = FindBox(doc.pages[0], "K-1");
  const TReportBox* second = FindBox(doc.pages[0], "K-2");
  ASSERT_TRUE(first && second);
  EXPECT_GT(second->y - first->y, 7.0);  // beyond its 6 mm row
  for (const TReportBox& b : doc.pages[0].boxes) {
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
      EXPECT_DOUBLE_EQ(value->x, heading->x) << v;
      EXPECT_GT(value->y, heading->y) << v;
    }
    EXPECT_LT(FindBox(page, std::to_string(101 + m))->y, FindBox(page, std::to_string(201 + m))->y);
  }
  EXPECT_GT(FindBox(page, "Jul")->y, FindBox(page, "301")->y);  // the second block lies below the first
}

TEST(ReportProject, FaultsAreReportedWithFileAndLine) {
  QTemporaryDir dir;
  struct Case { const char* name; const char* text; const char* expected; };
  const Case cases[] = {
      {"not xml", "<Report><Table>", "kein gültiges XML"},
      {"wrong root", "<Bericht/>", "<Report>"},
      {"unknown element", "<Report>\n<Bild/></Report>", "Zeile 2"},
      {"column without field", "<Report><Table dataset=\"D\"><Column width=\"3\"/></Table></Report>", "field="},
      {"bad number", "<Report><Table dataset=\"D\"><Column field=\"A\" width=\"3,5\"/></Table></Report>", "3,5"},
      {"bad format", "<Report><Page format=\"B9\"/></Report>", "B9"},
      {"table without columns", "<Report><Table dataset=\"D\"/></Report>", "ohne <Column>"},
  };
  for (const Case& c : cases) {
    const std::string path = WriteTempFile(dir.path().toStdString(), "p.lst", c.text);
    try {
      LoadReportProject(path);
      ADD_FAILURE() << c.name;
    } catch (const EReportProjectError& e) {
      EXPECT_NE(e.Message().find(c.expected), std::string::npos) << c.name << ": " << e.Message();
      EXPECT_NE(e.Message().find(path), std::string::npos) << c.name;
    }
  }
  EXPECT_THROW(LoadReportProject(dir.path().toStdString() + "/fehlt.lst"), EReportProjectError);
}

TEST(ReportProject, ReferencedNamesListPlaceholdersAndColumns) {
  const TReportProject project = LoadReportProject(ReportFixture("Liste.lst"));
  const std::vector<std::string> names = project.ReferencedNames();
  const std::set<std::string> got(names.begin(), names.end());
  EXPECT_EQ(got, (std::set<std::string>{"Globals.Jahr", "VTTest.Kennzeichen", "Globals.Kontrollnummer", "VTTest.Name",
                                        "VTTest.Anzahl"}));
  EXPECT_EQ(names.size(), got.size());  // each once; Page and Pages are the engine's
  EXPECT_EQ(project.pageWidth, 210);
  const TReportProject landscape = LoadReportProject(ReportFixture("Transponiert.lst"));
  EXPECT_EQ(landscape.pageWidth, 297);
  EXPECT_EQ(landscape.pageHeight, 210);
}

TEST(PrintFile, PagesSurviveTheFileAndAppendAddsThem) {
  QTemporaryDir dir;
  const TReportProject project = LoadReportProject(ReportFixture("Liste.lst"));
  const TReportDocument a = RenderReport(project, ListData(3));
  TReportDocument b = RenderReport(project, ListData(100));
  b.pages[0].boxes.push_back({1.5, 2.25, 30, 5, "Grüße & <Zeichen> \"zitiert\"", {"Liberation Sans", 8.5, true, true}, raRight, true});
  const std::string fa = dir.path().toStdString() + "/A.LL", fb = dir.path().toStdString() + "/B.LL";
  ASSERT_TRUE(SavePrintFile(a, fa));
  ASSERT_TRUE(SavePrintFile(b, fb));
  TReportDocument back;
  ASSERT_TRUE(LoadPrintFile(fb, back));
  EXPECT_EQ(back.pages, b.pages);

  ASSERT_TRUE(AppendPrintFile(fa, fb));
  ASSERT_TRUE(LoadPrintFile(fa, back));
  ASSERT_EQ(back.pages.size(), a.pages.size() + b.pages.size());
  EXPECT_EQ(back.pages.front(), a.pages.front());
  EXPECT_EQ(back.pages.back(), b.pages.back());
  EXPECT_FALSE(AppendPrintFile(fa, dir.path().toStdString() + "/fehlt.LL"));
  EXPECT_FALSE(LoadPrintFile(ReportFixture("Liste.lst"), back));  // a project is no print file
}

}  // namespace
