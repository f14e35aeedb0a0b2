// Each sample AWN file through the import run, with the record it must give.
#include <gtest/gtest.h>

#include <filesystem>

#include "AuImportTestSupport.h"
#include "Tautoolkit.h"
#include "Tdbobject.h"

namespace {

// Runs two tables of sample files through the import, one case per file. For a good file, the
// value in its status line is the ID of the stored AU; the record is loaded by it and compared
// field by field, followed by badge booking and protocol row. For a broken file, the checks are
// the error line, the move to FAILED and tables left empty. Each case gets its own fixture object,
// so counts without a WHERE clause see just that one file's records.
enum class EBadge { None, Inspection, AU };

// The cases fill these fields by position, so a new or moved field means changing every entry of
// kCases in step.
struct TFixtureCase {
  const char* file;
  // vehicle
  const char* plate;
  const char* kba2;
  const char* kba3;
  // Compared index by index, so the order counts as well as the content.
  std::vector<TVIN> vins;
  // An empty text also means that HasNoEmissionCode must be set on the vehicle.
  const char* emissionCode;
  // 1899-12-30 is day zero of the date type and stands for no date given.
  const char* initialRegistration;
  int32_t group;
  // inspector
  const char* inspector;
  // AU
  int32_t guideline;
  const char* auDate;
  // The files named passed expect 1, those named failed 0 and the repaired one 2.
  int32_t result;
  int32_t plateAssigned;
  // In these cases it is the first day of a month. A failed AU of 2011-03-15 gives 2011-03-01, its
  // own month; a passed one of 2009-05-14 gives 2011-05-01, two years on; the repaired diesel of
  // 2012-08-20 gets one year, 2013-08-01.
  const char* plateUntil;
  uint32_t bits;
  bool ersatz;
  bool incompleteSurvey;
  // The filled texts hold umlauts and end in CR LF, so a change of encoding or line end during
  // import shows up.
  const char* comment;
  // 0 means complete and also selects which status line and note are expected. The bit 0x10 stands
  // for the absent first registration; 0x56 contains it too, along with 0x40, 0x04 and 0x02.
  uint32_t incompleteMask;
  // badge booking
  EBadge badge;
  // Not read when badge is None. The inspection badge has the year of plateUntil, 2011, whereas
  // the repaired diesel's AU badge has the year of the AU itself, 2012, although its plate runs
  // until 2013.
  int32_t badgeYear;
};

const TFixtureCase kCases[] = {
    {"otto_cl_gl4_passed.AWN",
     "B-AB 123",
     "0603",
     "123",
     {{"WVWZZZ1JZXW000001", 1}},
     "0456",
     "2001-06-01",
     2,
     "Meier",
     4,
     "2009-05-14",
     1,
     1,
     "2011-05-01",
     0,
     false,
     false,
     "Kunde sagt \"alles gut\", Prüfer zufrieden\r\n",
     0,
     EBadge::Inspection,
     2011},
    {"otto_obd_gl501_failed.AWN",
     "HH-Ö 42",
     "0588",
     "AAX",
     {{"WAUZZZ8K9BA000002", 2}, {"WAUZZZ8K9BA000003", 1}},
     "0535",
     "2008-03-12",
     3,
     "Schulz",
     501,
     "2011-03-15",
     0,
     0,
     "2011-03-01",
     0x786300,
     true,
     true,
     "kein obd-kommunikationsaufbau möglich (Steuergerät)\r\n",
     0,
     EBadge::None,
     0},
    {"diesel_obd_gl5_repaired.AWN",
     "K-LW 900",
     "1234",
     "567",
     {{"WDB9066331S000004", 0}},
     "0712",
     "2010-09-30",
     7,
     "Meier",
     5,
     "2012-08-20",
     2,
     1,
     "2013-08-01",
     0x4800,
     false,
     false,
     "Trübung nach Filtertausch in Ordnung\r\n",
     0,
     EBadge::AU,
     2012},
    {"diesel_gl5_failed.AWN",
     "D-TR 55",
     "7777",
     "888",
     {{"WMA06XZZ0AM000005", 1}},
     "0034",
     "1899-12-30",
     5,
     "Meier",
     5,
     "2014-02-03",
     0,
     0,
     "2014-02-01",
     0x4C00,
     false,
     false,
     "",
     0x10,  // the file names no first registration
     EBadge::None,
     0},
    {"motorcycle_gl4_passed.AWN",
     "M-XY 7",
     "7100",
     "301",
     {{"ZDM1RC1J000000006", 1}},
     "",
     "2004-04-15",
     101,
     "Schulz",
     4,
     "2009-07-02",
     1,
     1,
     "2011-07-01",
     0,
     false,
     false,
     "",
     0,
     EBadge::AU,
     0},
    // The identity matches nobody (its % and _ are no wildcards): the default
    // inspector takes the AU.
    {"unknown_inspector_incomplete.AWN",
     "",
     "0603",
     "",
     {{"12345", 0}},
     "",
     "1899-12-30",
     8,
     "Schulz",
     5,
     "2015-10-10",
     1,
     0,
     "2017-10-01",
     0,
     false,
     false,
     "",
     0x56,
     EBadge::None,
     0},
};

class AwnFixtureTest : public AuImportTest, public ::testing::WithParamInterface<TFixtureCase> {};

TEST_P(AwnFixtureTest, ImportsTheRecordTheFileDescribes) {
  const TFixtureCase& c = GetParam();
  // Must come before the run: cases expect either the inspector named in the file or the default
  // one.
  StoreInspectors();
  Drop(c.file);
  Run();

  ASSERT_EQ(status.lines.size(), 1u);
  const TRecordedLine& line = status.lines[0];
  // Stops here without an info block, because its value is needed below to load the record.
  ASSERT_TRUE(line.hasInfo) << line.text;
  EXPECT_EQ(line.kind, 1);
  if (c.incompleteMask == 0) {
    EXPECT_EQ(line.text, std::string("AU Datensatz aus Datei ") + c.file + " wurde vollständig importiert.");
    EXPECT_EQ(status.note, "");
  } else {
    EXPECT_EQ(line.text, std::string("AU Datensatz ") + c.file +
                             " benötigt Nachtrag: " + TAUToolkit::IncompleteMaskText(c.incompleteMask));
    EXPECT_EQ(status.note, "Mindestens ein importierter AU Datensatz benötigt Nachtrag!");
  }
  EXPECT_EQ(status.progress, "Bereit.");
  // A successful import takes the file out of the folder without putting it into FAILED.
  EXPECT_FALSE(InImport(c.file));
  EXPECT_FALSE(InFailed(c.file));

  TAUToolkit toolkit;
  TAUInfo info;
  ASSERT_TRUE(toolkit.LoadAUInfo(info, line.value));
  const TVehicle& v = info.Vehicle;
  EXPECT_EQ(v.LicensePlate, c.plate);
  EXPECT_EQ(v.KBA2, c.kba2);
  EXPECT_EQ(v.KBA3, c.kba3);
  // An assertion, so that the loop does not ask for entries the vehicle does not have.
  ASSERT_EQ(v.VINs.Count(), c.vins.size());
  for (size_t i = 0; i < c.vins.size(); ++i) EXPECT_EQ(v.VINs.At(i), c.vins[i]) << i;
  EXPECT_EQ(v.EmissionCode, c.emissionCode);
  EXPECT_EQ(v.HasNoEmissionCode, std::string(c.emissionCode).empty());
  EXPECT_FALSE(v.HasNoRegistration);
  EXPECT_EQ(DBDateText(v.InitialRegistration), c.initialRegistration);
  EXPECT_EQ(v.VehicleGroupID, c.group);

  EXPECT_EQ(info.Person.IdentString, c.inspector);
  EXPECT_EQ(info.AU.InspectorID, info.Person.ID);

  const TAU& au = info.AU;
  EXPECT_EQ(au.Guideline, c.guideline);
  EXPECT_EQ(DBDateText(au.AUDate), c.auDate);
  EXPECT_EQ(au.AUResult, c.result);
  EXPECT_EQ(au.PlateAssigned, c.plateAssigned);
  EXPECT_EQ(DBDateText(au.PlateUntil), c.plateUntil);
  EXPECT_EQ(au.AUResultBitMask, c.bits) << std::hex << au.AUResultBitMask;
  EXPECT_EQ(au.UsingErsatzverfahren, c.ersatz);
  EXPECT_EQ(au.IncompleteSurvey, c.incompleteSurvey);
  EXPECT_EQ(au.Comment, c.comment);
  EXPECT_EQ(au.IncompleteMask, c.incompleteMask);
  EXPECT_EQ(au.MeasurementID, 0);
  // Neither a link to a measurement nor a measurement row may result from the import.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurements"), 0);

  const int inspectionBookings = Count("SELECT COUNT(*) FROM InspectionBadge WHERE AUID = ?", {au.ID});
  const int auBookings = Count("SELECT COUNT(*) FROM AUBadge WHERE AUID = ?", {au.ID});
  // A booking goes into exactly one of the two tables, or into neither for None.
  EXPECT_EQ(inspectionBookings, c.badge == EBadge::Inspection ? 1 : 0);
  EXPECT_EQ(auBookings, c.badge == EBadge::AU ? 1 : 0);
  if (c.badge != EBadge::None) {
    // The table name is joined into the SQL because a parameter can stand only for a value.
    const std::string table = c.badge == EBadge::AU ? "AUBadge" : "InspectionBadge";
    const AnsiStringHash b =
        Row("SELECT d.BadgeYear, i.Count, i.BadgeReasonID, i.BadgeDate, "
            "i.BadgeTypeID FROM " +
                table + " d JOIN BadgesInventory i ON i.ID = d.BIID WHERE d.AUID = ?",
            {au.ID});
    EXPECT_EQ(b.at("BadgeYear"), std::to_string(c.badgeYear));
    // One badge used is booked as a stock change of -1.
    EXPECT_EQ(b.at("Count"), "-1");
    EXPECT_EQ(b.at("BadgeReasonID"), "7");
    // The booking carries the date of the AU, not the fixed program date in 2024.
    EXPECT_EQ(b.at("BadgeDate"), c.auDate);
    EXPECT_EQ(b.at("BadgeTypeID"), c.badge == EBadge::AU ? "2" : "1");
  } else {
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), 0);
  }

  // No filter is needed, since the database is new for each case and one file was run.
  const AnsiStringHash p = Row("SELECT id_AU, filename, importSuccess, compressed FROM Protocols");
  EXPECT_EQ(p.at("id_AU"), std::to_string(au.ID));
  EXPECT_EQ(p.at("filename"), c.file);
  EXPECT_EQ(p.at("importSuccess"), "1");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AwnFixtureTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.file;
  // Test names may not contain a dot, so the extension is cut off: "otto_cl_gl4_passed.AWN"
  // becomes "otto_cl_gl4_passed". The stems must therefore differ within a table.
  return name.substr(0, name.find('.'));
});

struct TBrokenCase {
  const char* file;
  const char* line;  // after "<file>: "
  // Whether the failed file still gets a row in Protocols. The AWN files do; B.TAB does not.
  bool protocolled;
};

const TBrokenCase kBroken[] = {
    {"not_xml.AWN", "Datei not_xml.AWN kann nicht eingelesen werden.", true},
    {"truncated.AWN", "Datei truncated.AWN kann nicht eingelesen werden.", true},
    {"wrong_root.AWN", "Datei wrong_root.AWN kann nicht eingelesen werden.", true},
    {"no_result.AWN", "Datei no_result.AWN kann nicht eingelesen werden.", true},
    {"guideline6.AWN", "Datei guideline6.AWN kann nicht eingelesen werden.", true},
    {"missing_value.AWN", "Datei missing_value.AWN kann nicht eingelesen werden.", true},
    {"B.TAB", "Aus Datei B.TAB kann nicht gelesen werden.", false},
};

class AwnBrokenFixtureTest : public AuImportTest, public ::testing::WithParamInterface<TBrokenCase> {};

TEST_P(AwnBrokenFixtureTest, GoesToFailedWithItsLineAndStoresNoRecord) {
  const TBrokenCase& c = GetParam();
  StoreInspectors();
  Drop(c.file);
  Run();

  ASSERT_EQ(status.lines.size(), 1u);
  // The file name appears twice for "not_xml.AWN": once as the prefix and once inside the message.
  EXPECT_EQ(status.lines[0].text, std::string(c.file) + ": " + c.line);
  EXPECT_FALSE(status.lines[0].hasInfo);
  EXPECT_EQ(status.note, "Es sind Fehler beim AU Datenimport aufgetreten.");
  EXPECT_EQ(status.progress, "Bereit.");
  EXPECT_FALSE(InImport(c.file));
  EXPECT_TRUE(InFailed(c.file));
  // A failed file must leave nothing half stored in any of these tables. Count gives -1 for a
  // query that fails, so a wrong table name is noticed too.
  for (const char* table : {"AUs", "Vehicle", "VINs", "VehicleExtInfo", "BadgesInventory", "AUBadge",
                            "InspectionBadge", "Measurements"})
    EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  if (c.protocolled) {
    const AnsiStringHash p = Row("SELECT id_AU, filename, importSuccess FROM Protocols");
    // No AU was stored, so the protocol row points to ID 0.
    EXPECT_EQ(p.at("id_AU"), "0");
    EXPECT_EQ(p.at("filename"), c.file);
    EXPECT_EQ(p.at("importSuccess"), "0");
  } else {
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Protocols"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Broken, AwnBrokenFixtureTest, ::testing::ValuesIn(kBroken), [](const auto& info) {
  std::string name = info.param.file;
  return name.substr(0, name.find('.'));
});

}  // namespace
