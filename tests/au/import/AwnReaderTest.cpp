// The AWN reader on small documents: test objects, header, vehicle, summary
// and the file's encoding.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "DateTime.h"
#include "DbTestSupport.h"
#include "Encoding.h"
#include "FormatSettings.h"
#include "Tdbobject.h"
#include "Vumoimportfunctions.h"

namespace {

// An overall result of 1 for the object GAS. Appended to a body it makes AUResult 1, so a change
// of that value can be traced to the rest of the body.
const char* kPassed = R"(<SUMMARY><MEAS OBJECT="GAS"><VALUE RESULT="1"/></MEAS></SUMMARY>)";

// The test date of a RESULT whose body brings no HEADER of its own.
const char* kTestDate = "<HEADER><END_TEST>14.06.2011</END_TEST></HEADER>";

// Wraps a RESULT body into a whole file. The default attributes give guideline 5 and a petrol
// method; before and after land beside the RESULT, inside RESULTS, which is where a RESULTSHEADER
// or a second RESULT has to go.
std::string Doc(const std::string& resultBody, const std::string& attrs = R"(GL="5" METHOD="GAS")",
                const std::string& before = "", const std::string& after = "") {
  // A plain text search: once the body contains "<HEADER" the date is not added, and the caller
  // must bring an END_TEST itself. A test that needs the date to be absent cannot use this
  // function with a body that has no HEADER.
  const std::string body =
      resultBody.find("<HEADER") == std::string::npos ? kTestDate + resultBody : resultBody;
  return "<RESULTS>" + before + "<RESULT " + attrs + ">" + body + "</RESULT>" + after + "</RESULTS>";
}

// Builds the vehicle block for Doc's before or after. The first argument goes into DATA (weight,
// registration date), the second into IDENT (plate, keys, VINs); swapping them puts the elements
// under the wrong parent.
std::string Header(const std::string& data, const std::string& ident = "") {
  return "<RESULTSHEADER><VEHICLE><IDENT>" + ident + "</IDENT><DATA>" + data +
         "</DATA></VEHICLE></RESULTSHEADER>";
}

// One section, placed before kPassed in a RESULT, and what the AU must look like afterwards. When
// throws is set the other expectations are not looked at, so their values in such a row carry no
// meaning.
struct TSectionCase {
  const char* name;
  const char* section;
  uint32_t bits;  // the AU's defect bits afterwards
  bool throws;    // AwnNoValueException
  bool repaired;  // the repaired-defects flag: a passed AU becomes 2
  bool ersatz;
};

// The codes 3 and 5 count as failed and add the item's bit; several items are combined with OR.
// FAST_IDLE with SPEED, CO and LAMBDA failed gives 0x02 | 0x20 | 0x40 = 0x62. Some sections add a
// bit of their own as well: a failed MI_CONTROL alone gives 0x40000 | 0x2000 = 0x42000. The code 1
// adds nothing, except for PERFORMED_TESTS, where it sets 0x100. The code 0 adds nothing in
// NATURAL_IDLE but sets 0x100 for READINESS. Rows with unknown objects or with codes such as "03"
// pin that texts are compared whole.
const TSectionCase kSections[] = {
    {"UnknownObject", R"(<SECTION OBJECT="NOTES"><MEAS OBJECT="SPEED"><VALUE RESULT="3"/></MEAS></SECTION>)",
     0, false, false, false},
    {"NoObject", R"(<SECTION><MEAS OBJECT="SPEED"><VALUE RESULT="3"/></MEAS></SECTION>)", 0, false, false,
     false},
    {"EmptySection", R"(<SECTION OBJECT="CONDITIONING"/>)", 0, false, false, false},
    {"VisualFailed",
     R"(<SECTION OBJECT="VISUAL_INSPECTION"><MEAS OBJECT="VISUAL_INSPECTION"><VALUE RESULT="3"/></MEAS></SECTION>)",
     0x22000, false, false, false},
    {"VisualNotFirst",
     R"(<SECTION OBJECT="VISUAL_INSPECTION"><MEAS OBJECT="OTHER"><VALUE RESULT="1"/></MEAS><MEAS OBJECT="VISUAL_INSPECTION"><VALUE RESULT="3"/></MEAS></SECTION>)",
     0, false, false, false},
    {"VisualWithoutValue",
     R"(<SECTION OBJECT="VISUAL_INSPECTION"><MEAS OBJECT="VISUAL_INSPECTION"/></SECTION>)", 0, true, false,
     false},
    {"MilItems",
     R"(<SECTION OBJECT="MIL"><MEAS OBJECT="MI_VISUAL_INSPECTION"><VALUE RESULT="5"/></MEAS><MEAS OBJECT="MI_STATE"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="MI_CONTROL"><VALUE RESULT="3"/></MEAS></SECTION>)",
     0x2000 | 0x20000 | 0x80000 | 0x40000, false, false, false},
    {"MilControlOnly",
     R"(<SECTION OBJECT="MIL"><MEAS OBJECT="MI_CONTROL"><VALUE RESULT="3"/></MEAS></SECTION>)", 0x42000,
     false, false, false},
    {"ConditioningAll",
     R"(<SECTION OBJECT="CONDITIONING"><MEAS OBJECT="IGN_POINT"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="DWELL_RATION"><VALUE RESULT="5"/></MEAS><MEAS OBJECT="SPEED"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="CUTOFF_SPEED"><VALUE RESULT="3"/></MEAS></SECTION>)",
     0x40D, false, false, false},
    {"DwellRatioUnknown",
     R"(<SECTION OBJECT="CONDITIONING"><MEAS OBJECT="DWELL_RATIO"><VALUE RESULT="5"/></MEAS></SECTION>)", 0,
     false, false, false},
    {"CodesAreWholeTexts",
     R"(<SECTION OBJECT="CONDITIONING"><MEAS OBJECT="IGN_POINT"><VALUE RESULT="03"/></MEAS><MEAS OBJECT="IDLE_SPEED"><VALUE RESULT=" 3"/></MEAS><MEAS OBJECT="DWELL_ANGLE"><VALUE RESULT="3 "/></MEAS></SECTION>)",
     0, false, false, false},
    {"ZeroIsPassedOutsideReadiness",
     R"(<SECTION OBJECT="NATURAL_IDLE"><MEAS OBJECT="CO"><VALUE RESULT="0"/></MEAS></SECTION>)", 0, false,
     false, false},
    {"ConditioningWithoutValue", R"(<SECTION OBJECT="CONDITIONING"><MEAS OBJECT="IGN_POINT"/></SECTION>)", 0,
     true, false, false},
    {"ConditioningEmptyResult",
     R"(<SECTION OBJECT="CONDITIONING"><MEAS OBJECT="IGN_POINT"><VALUE/></MEAS></SECTION>)", 0, true, false,
     false},
    {"FastIdle",
     R"(<SECTION OBJECT="FAST_IDLE"><MEAS OBJECT="SPEED"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="CO"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="LAMBDA"><VALUE RESULT="3"/></MEAS></SECTION>)",
     0x62, false, false, false},
    {"NaturalIdle",
     R"(<SECTION OBJECT="NATURAL_IDLE"><MEAS OBJECT="SPEED"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="CO"><VALUE RESULT="5"/></MEAS></SECTION>)",
     0x11, false, false, false},
    {"ClosedLoopSummary",
     R"(<SECTION OBJECT="CLOSED_LOOP_CTRL"><SUMMARY><MEAS OBJECT="CLOSED_LOOP_CTRL"><VALUE RESULT="3"/></MEAS></SUMMARY></SECTION>)",
     0x80, false, false, false},
    {"ClosedLoopDirect",
     R"(<SECTION OBJECT="CLOSED_LOOP_CTRL"><MEAS OBJECT="CLOSED_LOOP_CTRL"><VALUE RESULT="5"/></MEAS></SECTION>)",
     0x80, false, false, false},
    {"ObdErsatzAllPassed",
     R"(<SECTION OBJECT="OBD_CTRL" TYPE="3"><SUMMARY><MEAS OBJECT="OBD_CTRL"><VALUE RESULT="1"/></MEAS></SUMMARY></SECTION>)",
     0, false, false, true},
    {"ObdType03", R"(<SECTION OBJECT="OBD_CTRL" TYPE="03"/>)", 0, false, false, false},
    {"ObdSummaryFailed",
     R"(<SECTION OBJECT="OBD_CTRL"><SUMMARY><MEAS OBJECT="OBD_CTRL"><VALUE RESULT="3"/></MEAS></SUMMARY></SECTION>)",
     0x100000, false, false, false},
    {"ObdFirstCountOnly",
     R"(<SECTION OBJECT="OBD_CTRL"><STEP OBJECT="TROUBLE_CODES"><MEAS OBJECT="COUNT"><VALUE RESULT="1"/></MEAS><MEAS OBJECT="COUNT"><VALUE RESULT="3"/></MEAS></STEP></SECTION>)",
     0, false, false, false},
    {"ObdCountFailed",
     R"(<SECTION OBJECT="OBD_CTRL"><STEP OBJECT="TROUBLE_CODES"><MEAS OBJECT="OTHER"/><MEAS OBJECT="COUNT"><VALUE RESULT="3"/></MEAS></STEP></SECTION>)",
     0x200, false, false, false},
    {"ObdProbeSkipsMissing",
     R"(<SECTION OBJECT="OBD_CTRL"><STEP OBJECT="PROBE_TEST"><MEAS OBJECT="VOLT"/><MEAS OBJECT="CURRENT"><VALUE/></MEAS><MEAS OBJECT="PROBE_SIGNAL"><VALUE RESULT="5"/></MEAS></STEP></SECTION>)",
     0x200000, false, false, false},
    {"ObdPerformedTests",
     R"(<SECTION OBJECT="OBD_CTRL"><STEP OBJECT="READINESS"><MEAS OBJECT="PERFORMED_TESTS"><VALUE RESULT="1"/></MEAS></STEP></SECTION>)",
     0x100, false, false, false},
    {"ObdPerformedTestsWithoutValue",
     R"(<SECTION OBJECT="OBD_CTRL"><STEP OBJECT="READINESS"><MEAS OBJECT="PERFORMED_TESTS"/></STEP></SECTION>)",
     0, true, false, false},
    {"ObdReadinessZero",
     R"(<SECTION OBJECT="OBD_CTRL"><STEP OBJECT="READINESS"><SUMMARY><MEAS OBJECT="READINESS"><VALUE RESULT="0"/></MEAS></SUMMARY></STEP></SECTION>)",
     0x100, false, false, false},
    {"ObdReadinessWithoutValue",
     R"(<SECTION OBJECT="OBD_CTRL"><STEP OBJECT="READINESS"><SUMMARY><MEAS OBJECT="READINESS"/></SUMMARY></STEP></SECTION>)",
     0, true, false, false},
    {"BlastAverage",
     R"(<SECTION OBJECT="GAS_BLAST"><MEAS OBJECT="OPACITY"><VALUE TYPE="AVG" RESULT="3"/></MEAS></SECTION>)",
     0x4800, false, false, false},
    {"BlastOtherType",
     R"(<SECTION OBJECT="GAS_BLAST"><MEAS OBJECT="OPACITY"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="OPACITY"><VALUE TYPE="MAX" RESULT="3"/></MEAS></SECTION>)",
     0, false, false, false},
    {"BlastStepAnyType",
     R"(<SECTION OBJECT="GAS_BLAST"><STEP OBJECT="B1"><MEAS OBJECT="OPACITY"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="IDLE_SPEED"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="CUTOFF_SPEED"><VALUE RESULT="3"/></MEAS><MEAS OBJECT="ACCEL_TIME"/></STEP><MEAS OBJECT="ACCEL_TIME"><VALUE RESULT="5"/></MEAS></SECTION>)",
     0x1C01, false, false, false},
    {"RepairedAllPassed",
     R"(<SECTION OBJECT="REPAIRED_DEFECTS"><DEFECT OBJECT="NATURAL_IDLE"><MEAS OBJECT="CO"><VALUE RESULT="1"/></MEAS></DEFECT></SECTION>)",
     0, false, false, false},
    {"RepairedOneFailed",
     R"(<SECTION OBJECT="REPAIRED_DEFECTS"><DEFECT OBJECT="NATURAL_IDLE"><MEAS OBJECT="CO"><VALUE RESULT="3"/></MEAS></DEFECT><DEFECT OBJECT="FAST_IDLE"/></SECTION>)",
     0x10, false, true, false},
    {"RepairedOnlyOntoAU",
     R"(<SECTION OBJECT="REPAIRED_DEFECTS"><DEFECT OBJECT="GAS_BLAST"><MEAS OBJECT="ACCEL_TIME"><VALUE RESULT="3"/></MEAS></DEFECT></SECTION>)",
     0x1000, false, false, false},
    {"DefectNotASection",
     R"(<DEFECT OBJECT="NATURAL_IDLE"><MEAS OBJECT="CO"><VALUE RESULT="3"/></MEAS></DEFECT>)", 0, false,
     false, false},
    {"DefectsNo5Failed",
     R"(<SECTION OBJECT="DEFECTS"><MEAS OBJECT="REPAIRED_DEFECTS_NO5"><VALUE RESULT="3"/></MEAS></SECTION>)",
     0, false, true, false},
    {"DefectsNo5Absent",
     R"(<SECTION OBJECT="DEFECTS"><MEAS OBJECT="REPAIRED_DEFECTS_NO5"/><MEAS OBJECT="REPAIRED_DEFECTS_NO5"><VALUE/></MEAS></SECTION>)",
     0, false, false, false},
    {"DefectsNo5Empty",
     R"(<SECTION OBJECT="DEFECTS"><MEAS OBJECT="REPAIRED_DEFECTS_NO5"><VALUE RESULT=""/></MEAS></SECTION>)",
     0, true, false, false},
};

class AwnSectionTest : public ::testing::TestWithParam<TSectionCase> {};

// Runs once for each row of kSections. Because kPassed supplies a passed overall result, the
// defect bits are shown not to turn AUResult into failed; the one change expected is from 1 to 2
// when the repaired-defects flag is set.
TEST_P(AwnSectionTest, FailedItemsBecomeDefectBits) {
  const TSectionCase& c = GetParam();
  TAUInfo info;
  const std::string doc = Doc(std::string(c.section) + kPassed);
  // An item whose value must be present is reported by exception, not by a false return, so this
  // branch ends the test before the bits are compared.
  if (c.throws) {
    EXPECT_THROW(ReadAwnContent(doc, &info), AwnNoValueException);
    return;
  }
  ASSERT_TRUE(ReadAwnContent(doc, &info));
  // The bits are streamed in hexadecimal as well, because a failed comparison prints them in
  // decimal, which is hard to match with the table.
  EXPECT_EQ(info.AU.AUResultBitMask, c.bits) << std::hex << info.AU.AUResultBitMask;
  EXPECT_EQ(info.AU.AUResult, c.repaired ? 2 : 1);
  EXPECT_EQ(info.AU.UsingErsatzverfahren, c.ersatz);
}

// The row's name becomes part of the test's name, so it must be unique in the table and consist of
// letters and digits; GoogleTest rejects duplicates and other characters such as blanks or
// hyphens.
INSTANTIATE_TEST_SUITE_P(Sections, AwnSectionTest, ::testing::ValuesIn(kSections),
                         [](const auto& info) { return std::string(info.param.name); });

// The plain refusals, which return false and do not throw: a RESULT that is the root itself,
// unclosed elements, no bytes at all, RESULTS without a RESULT, and a missing target for an
// otherwise good file.
TEST(AwnReader, RefusesWhatIsNoResultFile) {
  TAUInfo info;
  EXPECT_FALSE(ReadAwnContent(R"(<RESULT GL="4" METHOD="GAS"/>)", &info));
  EXPECT_FALSE(ReadAwnContent("<RESULTS><RESULT>", &info));
  EXPECT_FALSE(ReadAwnContent("", &info));
  EXPECT_FALSE(ReadAwnContent("<RESULTS/>", &info));
  EXPECT_FALSE(ReadAwnContent(Doc(kPassed), nullptr));
}

// The parser itself refuses nesting deeper than its bound, so no file can
// exhaust its stack, however its bytes hide the levels from a reading that
// is not the parser's: names of the byte 0x7F, UTF-8 lead bytes before a
// comment or a quote, in files read as UTF-8 and as Windows-1252.
TEST(AwnReader, NestingHasABound) {
  // Writes all opening texts first and then all closing ones, so the levels lie inside each other.
  // With an empty close the elements stay open, or, if the opening text closes itself as "<X/>"
  // does, become siblings on one level.
  const auto nested = [](size_t levels, const std::string& open = "<X>", const std::string& close = "</X>") {
    std::string open_, close_;
    for (size_t i = 0; i < levels; ++i) {
      open_ += open;
      close_ += close;
    }
    return open_ + close_;
  };
  // RESULTS and RESULT are two levels.
  const size_t inside = kAwnMaxDepth - 2;
  // Opening tags without their ends, reused below both as bare markup and as the content of
  // comments and quoted values.
  const std::string deep = nested(60000, "<X>", "");
  // The pairs at the bound and one above it fix the exact limit. The cases with tens of thousands
  // of levels show that a far deeper file ends in a refusal too, and the sibling and comment cases
  // that the amount of markup alone is no reason to refuse.
  const struct {
    const char* name;
    std::string body;
    bool read;
  } cases[] = {
      {"AtTheBound", nested(inside), true},
      {"OneAbove", nested(inside + 1), false},
      {"SixtyThousandUnclosed", deep, false},
      {"SixtyThousandClosed", nested(60000), false},
      {"QuotedEndsDoNotClose", nested(inside + 1, R"(<X a="/>" b='>'>)"), false},
      {"SelfClosedSiblings", nested(5000, "<X/>", ""), true},
      {"InCommentAndCdata", "<!--" + nested(60000) + "--><![CDATA[" + nested(60000) + "]]>", true},
      {"UnknownNodes", nested(300, "<!X>", ""), true},
      {"NamesOf7F", nested(60000, "<\x7F>", ""), false},
      {"NamesEndingIn7F", nested(60000, "<X\x7F>", ""), false},
      {"LeadByteBeforeComment", "\xF0<!--" + deep + "-->", true},  // the levels are the comment's text
      {"LeadByteBeforeCommentUnclosed", "\xF0<!--" + deep, false},
      {"LeadByteBeforeQuote", "<Y a=\"\xF0\">" + deep + "\"/>", false},
      {"LeadByteBeforeSingleQuote", "<Y a='\xF0'>" + deep + "'/>", false},
      {"LeadByteNamesAtTheBound", nested(inside, "<\xF0X>", "</\xF0X>"), true},
      {"LeadByteNamesOneAbove", nested(inside + 1, "<\xF0X>", "</\xF0X>"), false},
  };
  // Each body is read four times: undeclared, declared as UTF-8, declared as Windows-1252, and
  // after a UTF-8 byte order mark. The expected outcome is the same for all four, so the bound
  // must not depend on how a lead byte such as 0xF0 is interpreted.
  const std::string declarations[] = {"", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\xEF\xBB\xBF"};
  for (const auto& c : cases) {
    for (const std::string& declaration : declarations) {
      SCOPED_TRACE(std::string(c.name) + " " + declaration);
      TAUInfo info;
      // kPassed follows the body, so for the accepted cases the reader has to find its way out of
      // the nested part and go on with the same RESULT.
      EXPECT_EQ(ReadAwnContent(declaration + Doc(c.body + kPassed), &info), c.read);
    }
  }
  // The parser refuses what the old reading passed over: a processing
  // instruction inside an element.
  TAUInfo info;
  EXPECT_FALSE(ReadAwnContent(Doc("<?X?>" + std::string(kPassed)), &info));
}

// The hostile seeds of the fuzzer: every one refused, but the one nested at
// the parser's bound, which is a whole result file.
TEST(AwnReader, TheFuzzersHostileSeedsAreRefused) {
  namespace fs = std::filesystem;
  // Counted so that an empty or incomplete folder cannot pass unnoticed. Adding or removing a seed
  // means changing the number expected after the loop.
  size_t seeds = 0;
  for (const auto& entry : fs::directory_iterator(std::string(VUMO_FIXTURES_DIR) + "/awn-fuzz")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    TAUInfo info;
    // rfind with position 0 can match only at the start of the name, so this is a prefix test:
    // names beginning with "depth-limit-" must be read, the others refused.
    EXPECT_EQ(ReadAwnFile(entry.path().string(), &info), name.rfind("depth-limit-", 0) == 0);
    ++seeds;
  }
  EXPECT_EQ(seeds, 14u);
}

// By its path only a regular file is read: a link is not followed, a FIFO
// not opened (it would wait for a writer for good), a folder not read.
TEST(AwnReader, ByPathOnlyARegularFile) {
  namespace fs = std::filesystem;
  TestProgramFolder folder(false);
  const std::string dir = folder.Dir() + "/ZQTAB";
  const std::string good = std::string(VUMO_FIXTURES_DIR) + "/awn/otto_cl_gl4_passed.AWN";
  // A folder whose name ends like a file's, so that the name alone cannot give it away. The call
  // also creates the parent folder that the following lines write into.
  fs::create_directories(dir + "/ordner.AWN");
  fs::copy_file(good, dir + "/datei.AWN");
  // The link leads to a file that reads well, so a refusal can come only from its being a link.
  fs::create_symlink(good, dir + "/link.AWN");
  // Asserted, because without the pipe the path would simply not exist, and the case would pass
  // for that reason instead of the one it is meant for.
  ASSERT_EQ(mkfifo((dir + "/pipe.AWN").c_str(), 0644), 0);
  fs::copy_file(good, dir + "/gross.AWN");
  // One byte above the bound. The beginning is still a good result file, since resizing only
  // appends zero bytes, and bytes after the root element are no reason for a refusal by
  // themselves.
  fs::resize_file(dir + "/gross.AWN", kImportMaxFileSize + 1);
  // The temporary stream creates the file and closes it at the end of the statement, leaving it
  // with a length of zero.
  std::ofstream(dir + "/leer.AWN");
  // The last name, fehlt.AWN, is deliberately not created above: a path that does not exist has to
  // give false like the others, not an exception.
  const struct {
    const char* name;
    bool read;
  } cases[] = {
      {"datei.AWN", true},  {"link.AWN", false}, {"pipe.AWN", false},  {"ordner.AWN", false},
      {"gross.AWN", false}, {"leer.AWN", false}, {"fehlt.AWN", false},
  };
  for (const auto& c : cases) {
    TAUInfo info;
    EXPECT_EQ(ReadAwnFile(dir + "/" + c.name, &info), c.read) << c.name;
    if (c.read) {
      EXPECT_EQ(info.AU.Guideline, 4) << c.name;
    }
  }
}

// A refused file can still leave values in the target. Alone, GL 6 leaves the initial 0x7FFFFFFF;
// after a first RESULT with GL 4, the 4 stays although the call returns false. Callers must
// therefore go by the return value and not by the fields.
TEST(AwnReader, UnsupportedGuidelineLeavesTheGuidelineAsItWas) {
  TAUInfo first;
  EXPECT_FALSE(ReadAwnContent(Doc(kPassed, R"(GL="6")"), &first));
  EXPECT_EQ(first.AU.Guideline, 0x7FFFFFFF);
  TAUInfo second;
  EXPECT_FALSE(ReadAwnContent(Doc(kPassed, R"(GL="4")", "", R"(<RESULT GL="6"/>)"), &second));
  EXPECT_EQ(second.AU.Guideline, 4);
}

// The strings before and after are handed to Doc unchanged, so a row can place the vehicle header
// on either side of its RESULT; attrs replaces Doc's defaults entirely, and an empty one means no
// GL and no METHOD.
struct TGroupCase {
  const char* name;
  std::string before;
  const char* attrs;
  std::string after;
  int32_t group;
  int32_t guideline;
};

// Without GL the guideline is 5, GL 1 becomes 4, and "5.01" becomes 501. For SMOKE the group is 4
// or 5, depending on what the header said last: flag 1 followed by a weight of 2800 gives 4, "1t"
// is read by its leading number and gives 5, and "ja" after a weight of 9000 gives 4. A weight
// that is no number, "3,5t", leaves the flag in force, hence 7 for SMOKE_OBD. A header after the
// RESULT comes too late to change the group.
TEST(AwnReader, VehicleGroupAndGuidelineFromMethodAndWeight) {
  const TGroupCase cases[] = {
      {"NoAttributes", "", "", "", 8, 5},
      {"UnknownMethod", "", R"(METHOD="GAS_NEW")", "", 8, 5},
      {"Otto", "", R"(GL="1" METHOD="GAS")", "", 1, 4},
      {"OpenLoop", "", R"(GL="4" METHOD="GAS_OL_CATALYST")", "", 1, 4},
      {"Bike", "", R"(GL="5.01" METHOD="GAS_BIKE")", "", 100, 501},
      {"DieselLater", Header("<DIESEL_GT_35>1</DIESEL_GT_35><TOTAL_WEIGHT_MAX>2800</TOTAL_WEIGHT_MAX>"),
       R"(METHOD="SMOKE")", "", 4, 5},
      {"DieselFlagLeadingNumber", Header("<DIESEL_GT_35>1t</DIESEL_GT_35>"), R"(METHOD="SMOKE")", "", 5, 5},
      {"DieselFlagNotNumeric",
       Header("<TOTAL_WEIGHT_MAX>9000</TOTAL_WEIGHT_MAX><DIESEL_GT_35>ja</DIESEL_GT_35>"),
       R"(METHOD="SMOKE")", "", 4, 5},
      {"WeightNotNumericKeepsFlag",
       Header("<DIESEL_GT_35>1</DIESEL_GT_35><TOTAL_WEIGHT_MAX>3,5t</TOTAL_WEIGHT_MAX>"),
       R"(METHOD="SMOKE_OBD")", "", 7, 5},
      {"HeaderAfterResult", "", R"(METHOD="SMOKE")", Header("<DIESEL_GT_35>1</DIESEL_GT_35>"), 4, 5},
  };
  for (const TGroupCase& c : cases) {
    TAUInfo info;
    // The body is empty apart from the added date, so these files have no SUMMARY at all; that is
    // still a readable file.
    ASSERT_TRUE(ReadAwnContent(Doc("", c.attrs, c.before, c.after), &info)) << c.name;
    EXPECT_EQ(info.Vehicle.VehicleGroupID, c.group) << c.name;
    EXPECT_EQ(info.AU.Guideline, c.guideline) << c.name;
  }
}

TEST(AwnReader, AnUnknownMethodNamesTheOverallResult) {
  TAUInfo info;
  ASSERT_TRUE(ReadAwnContent(
      Doc(R"(<SUMMARY><MEAS OBJECT="GAS_NEW"><VALUE RESULT="3"/></MEAS></SUMMARY>)", R"(METHOD="GAS_NEW")"),
      &info));
  EXPECT_EQ(info.AU.AUResult, 0);
  TAUInfo other;
  // The value is a passed one on purpose: were GAS_NEW taken for the overall result here, AUResult
  // would be 1 and not 0.
  ASSERT_TRUE(
      ReadAwnContent(Doc(R"(<SUMMARY><MEAS OBJECT="GAS_NEW"><VALUE RESULT="1"/></MEAS></SUMMARY>)"), &other));
  EXPECT_EQ(other.AU.AUResult, 0);  // never met as METHOD: not the overall result
}

// The responsible operator is taken whether it stands before or after the plain OPERATOR. An empty
// RESPONSIBLE_OPERATOR does not erase the name already found, and without a name on either side
// the text stays empty.
TEST(AwnReader, ResponsibleOperatorWins) {
  const struct {
    const char* header;
    const char* ident;
  } cases[] = {
      {"<OPERATOR><NAME>Azubi</NAME></OPERATOR><RESPONSIBLE_OPERATOR><NAME>Meister</NAME></"
       "RESPONSIBLE_OPERATOR>",
       "Meister"},
      {"<RESPONSIBLE_OPERATOR><NAME>Meister</NAME></RESPONSIBLE_OPERATOR><OPERATOR><NAME>Azubi</NAME></"
       "OPERATOR>",
       "Meister"},
      {"<OPERATOR><NAME>Azubi</NAME></OPERATOR><RESPONSIBLE_OPERATOR/>", "Azubi"},
      {"<OPERATOR/>", ""},
  };
  for (const auto& c : cases) {
    TAUInfo info;
    // The body brings its own HEADER, so Doc adds none and END_TEST has to be written here;
    // otherwise the read would end with AwnNoTestDateException.
    ASSERT_TRUE(ReadAwnContent(
        Doc(std::string("<HEADER><END_TEST>14.06.2011</END_TEST>") + c.header + "</HEADER>"), &info));
    EXPECT_EQ(info.Person.IdentString, c.ident) << c.header;
  }
}

TEST(AwnReader, DatesInTheFilesFormatAndTheProgramsSettingsKept) {
  // Settings that do not fit the files' dotted dates. The dates must be read correctly all the
  // same, and the two values must be unchanged after successful reads as well as after reads that
  // throw.
  FormatSettings.DateSeparator = '-';
  FormatSettings.ShortDateFormat = "yyyy/mm/dd";
  const std::string summary =
      R"(<SUMMARY><MEAS OBJECT="GAS"><VALUE RESULT="1"/></MEAS><MEAS OBJECT="EXPIRATION_DATE"><VALUE>06/2013</VALUE></MEAS></SUMMARY>)";
  const std::string header = "<HEADER><END_TEST>14.06.2011 10:32:05</END_TEST></HEADER>";
  TAUInfo gl4;
  ASSERT_TRUE(ReadAwnContent(Doc(header + summary, R"(GL="4" METHOD="GAS")",
                                 Header("<REGISTRATION_DATE>31.12.2009</REGISTRATION_DATE>")),
                             &gl4));
  // The time of day in END_TEST is dropped. The month 06/2013 from EXPIRATION_DATE becomes the
  // first day of that month.
  EXPECT_EQ(DBDateText(gl4.AU.AUDate), "2011-06-14");
  EXPECT_EQ(DBDateText(gl4.AU.PlateUntil), "2013-06-01");
  EXPECT_EQ(DBDateText(gl4.Vehicle.InitialRegistration), "2009-12-31");
  TAUInfo gl5;
  ASSERT_TRUE(ReadAwnContent(Doc(header + summary, R"(GL="5" METHOD="GAS")"), &gl5));
  EXPECT_EQ(DBDateText(gl5.AU.PlateUntil), "2013-06-01");  // 2011-06 plus two years
  // A failed AU gets no validity beyond its test: the date is the first of the test's own month,
  // June 2011, without the two years added.
  TAUInfo gl5Failed;
  ASSERT_TRUE(ReadAwnContent(
      Doc(header + R"(<SUMMARY><MEAS OBJECT="GAS"><VALUE RESULT="3"/></MEAS></SUMMARY>)"), &gl5Failed));
  EXPECT_EQ(DBDateText(gl5Failed.AU.PlateUntil), "2011-06-01");
  // Year first and with hyphens: this matches the program's separator set above but not the files'
  // format, so it has to be refused, and the date field must still be 0 afterwards.
  TAUInfo bad;
  EXPECT_THROW(
      ReadAwnContent(Doc("<HEADER><END_TEST>2011-06-14</END_TEST></HEADER>" + std::string(kPassed)), &bad),
      AwnInvalidTestDateException);
  EXPECT_EQ(bad.AU.AUDate, 0);
  EXPECT_EQ(FormatSettings.DateSeparator, '-');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy/mm/dd");

  // A second way out by exception, raised by a PERMISSION without a code, long after the date was
  // read; the settings have to be restored on this path too.
  TAUInfo missing;
  EXPECT_THROW(
      ReadAwnContent(Doc(R"(<SUMMARY><MEAS OBJECT="PERMISSION"><VALUE/></MEAS></SUMMARY>)"), &missing),
      AwnNoValueException);
  EXPECT_EQ(FormatSettings.DateSeparator, '-');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy/mm/dd");
  // FormatSettings is global, so the defaults are put back for the tests that run later in the
  // same process.
  FormatSettings = TFormatSettings();
}

// No AU without its test date: a RESULT without HEADER or END_TEST, an
// empty END_TEST, and one so late that its badge's validity (up to two years
// on) passes the calendar's end.
TEST(AwnReader, TheTestDateMustBeThere) {
  // Missing means that there is no END_TEST element; Invalid means that there is one, but its text
  // is empty, blank or too late. Each has its own exception type.
  enum EOutcome { Read, Missing, Invalid };
  const struct {
    const char* name;
    std::string header;
    EOutcome outcome;
  } cases[] = {
      {"NoHeader", "", Missing},
      {"EmptyHeader", "<HEADER/>", Missing},
      {"NoEndTest", "<HEADER><OPERATOR><NAME>Meier</NAME></OPERATOR></HEADER>", Missing},
      {"EmptyEndTest", "<HEADER><END_TEST/></HEADER>", Invalid},
      {"BlankEndTest", "<HEADER><END_TEST> </END_TEST></HEADER>", Invalid},
      {"LastDayOfTheCalendar", "<HEADER><END_TEST>31.12.9999</END_TEST></HEADER>", Invalid},
      {"TwoYearsBeforeTheEnd", "<HEADER><END_TEST>01.01.9998 08:00:00</END_TEST></HEADER>", Invalid},
      {"LatestTestDate", "<HEADER><END_TEST>31.12.9997</END_TEST></HEADER>", Read},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Put together by hand, because Doc would supply a date for the rows that have no HEADER and
    // so hide what they test.
    const std::string file =
        R"(<RESULTS><RESULT GL="5" METHOD="GAS">)" + c.header + kPassed + "</RESULT></RESULTS>";
    TAUInfo info;
    switch (c.outcome) {
      case Read:
        EXPECT_TRUE(ReadAwnContent(file, &info));
        // Fixed for the single Read row: the test in December 9997 plus two years gives December
        // 9999, the last month that still fits. A further Read row would need its own expected
        // date.
        EXPECT_EQ(DBDateText(info.AU.PlateUntil), "9999-12-01");
        break;
      case Missing:
        EXPECT_THROW(ReadAwnContent(file, &info), AwnNoTestDateException);
        break;
      case Invalid:
        EXPECT_THROW(ReadAwnContent(file, &info), AwnInvalidTestDateException);
        break;
    }
  }
}

// Whatever follows the root element is passed over, as the earlier reader
// did: the AU reads as without it. Inside the document nothing changes, and a
// root that is not closed is still no file.
TEST(AwnReader, WhatFollowsTheRootElementIsPassedOver) {
  const std::string whole = Doc(kPassed);
  TAUInfo plain;
  // The same file without a tail serves as the reference for date and result below.
  ASSERT_TRUE(ReadAwnContent(whole, &plain));
  const struct {
    const char* name;
    // A std::string and not a character pointer, because the row Nuls holds zero bytes, at which a
    // C string would end.
    std::string tail;
  } tails[] = {
      {"EndOfFileByte", "\x1A"},
      {"LineEndAndEndOfFileByte", "\r\n\x1A"},
      {"Nuls", std::string(3, '\0')},
      {"Comment", "\r\n<!-- Ende -->"},
      {"ProcessingInstruction", "<?pruefgeraet pruefsumme=\"4711\"?>"},
      {"Declaration", "<?xml version=\"1.0\"?>"},
      {"Text", "\r\nEnde der Datei"},
      {"TextWithMarkup", "Ende < Anfang & \"x\" = 1"},
      {"SecondRoot", "<RESULTS><RESULT GL=\"6\"/></RESULTS>"},
      {"StrayEndTag", "</RESULTS>"},
      {"UnclosedComment", "<!-- "},
  };
  for (const auto& t : tails) {
    SCOPED_TRACE(t.name);
    TAUInfo info;
    ASSERT_TRUE(ReadAwnContent(whole + t.tail, &info));
    EXPECT_EQ(info.AU.AUDate, plain.AU.AUDate);
    EXPECT_EQ(info.AU.AUResult, plain.AU.AUResult);
    // For the tail with a second root this shows that its GL 6 was not looked at; an unsupported
    // guideline inside the document would have made the read fail.
    EXPECT_EQ(info.AU.Guideline, 5);
    TAUInfo unclosed;
    // Cuts off the last ">" so that the root's end tag is incomplete. The tail must not complete
    // it, not even the tails that contain a ">" or a whole end tag of the same name.
    EXPECT_FALSE(ReadAwnContent(whole.substr(0, whole.size() - 1) + t.tail, &unclosed));
  }
}

// Where the parser's own rules end the root element: quoted values, comments,
// CDATA and declarations never close it, white space may follow the "<" of
// an end tag, and a document that begins with an end tag has no end.
TEST(AwnReader, TheShapeFollowsTheParsersRules) {
  // Stands for a root element whose end was not found. Attributes met on the way are counted all
  // the same, as in the unclosed rows and the one that begins with an end tag.
  constexpr size_t npos = std::string_view::npos;
  const struct {
    const char* name;
    std::string doc;
    size_t attributes;
    size_t mostOnOneElement;
    // Pairs of attributes within one element, added up over the elements: n attributes make
    // n(n-1)/2. In SpreadOverElements the elements have 3, 2 and 1, which gives 3 + 1 + 0 = 4.
    size_t pairs;
    // The offset just past the closing ">". In the first row the element takes up ten characters,
    // so the end is 10 and the x behind it is already outside.
    size_t end;  // of the root element within doc
  } cases[] = {
      {"SelfClosed", "<R a='1'/>x", 1, 1, 0, 10},
      {"Closed", "<R><A/></R>x", 0, 0, 0, 11},
      {"QuotedEnds", R"(<R a=">" b='/>'><A c="</R>"/></R>x)", 3, 2, 1, 33},
      {"CommentAndCdata", "<R><!-- </R> a=1 --><![CDATA[</R> b=2]]></R>x", 0, 0, 0, 44},
      {"DeclarationAndUnknown", "<?xml version=\"1.0\"?><!DOCTYPE R><R></R>x", 0, 0, 0, 40},
      {"SpaceBeforeTheSlash", "<R>< /R>x", 0, 0, 0, 8},
      {"TextEquals", "<R>a=b=c</R>", 0, 0, 0, 12},
      {"Unclosed", "<R a='1' b='2'><A>", 2, 2, 1, npos},
      {"UnclosedTag", "<R a=1", 1, 1, 0, npos},
      {"StrayEndFirst", "</R><R c='1'></R>", 1, 1, 0, npos},
      {"SpreadOverElements", "<R a='1' b='2' c='3'><A d='4' e='5'/><B f='6'/></R>", 6, 3, 4, 51},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TAwnShape shape = AwnShapeOf(c.doc);
    EXPECT_EQ(shape.attributes, c.attributes);
    EXPECT_EQ(shape.mostOnOneElement, c.mostOnOneElement);
    EXPECT_EQ(shape.attributePairs, c.pairs);
    EXPECT_EQ(shape.documentEnd, c.end);
  }
}

// Shapes no device writes are refused before the parse: an element of more
// attributes than the bound, however their markup is hidden, more of such
// elements than the parser may work through, and more bytes than the bound.
// Attributes spread over many elements are read, however many in all. What
// only looks like attributes (in texts, values and comments) counts nothing.
TEST(AwnReader, ShapesNoDeviceWritesAreRefusedBeforeTheParse) {
  const std::string plain = Doc(kPassed);
  // Elements of that many attributes each.
  const auto elements = [](size_t count, size_t each, const std::string& before = "") {
    // Writes self-closing elements with attributes a0, a1 and so on, all with empty values. The
    // names differ within an element, so that no attribute is a repetition; before is put in ahead
    // of them.
    std::string markup;
    for (size_t e = 0; e < count; ++e) {
      markup += "<X" + before;
      for (size_t i = 0; i < each; ++i) markup += " a" + std::to_string(i) + "=\"\"";
      markup += "/>";
    }
    return markup;
  };
  // One element of the given number of attributes in an otherwise good file. The text in before
  // comes on top: with q=">" ahead of a full set, the element is one above the bound, and the
  // quoted ">" must not end the count early.
  const auto withAttributes = [&](size_t count, const std::string& before = "") {
    return Doc(elements(1, count, before) + kPassed);
  };
  // Many equals signs that belong to no attribute. They are placed in a text, a value and a
  // comment, where counting the character alone would go far beyond the bound.
  const std::string equals(100000, '=');
  enum EOutcome { Read, TooManyAttributes, TooManyAttributePairs, TooLarge };
  // Two limits are told apart here. Three full elements are read and five are refused, although
  // none of them exceeds the bound for a single element, since their pairs add up; 10000 elements
  // of 3 attributes have 30000 pairs in all and are read. The size rows pad with blanks after the
  // root element to exactly the maximum, and then to one byte more.
  const struct {
    const char* name;
    std::string doc;
    EOutcome outcome;
  } cases[] = {
      {"AtTheBound", withAttributes(kAwnMaxAttributes), Read},
      {"OneAbove", withAttributes(kAwnMaxAttributes + 1), TooManyAttributes},
      {"BehindAQuotedEnd", withAttributes(kAwnMaxAttributes, " q=\">\""), TooManyAttributes},
      {"SpreadOverElements", Doc(elements(10000, 3) + kPassed), Read},
      {"ThreeAtTheBound", Doc(elements(3, kAwnMaxAttributes) + kPassed), Read},
      {"FiveAtTheBound", Doc(elements(5, kAwnMaxAttributes) + kPassed), TooManyAttributePairs},
      {"EqualsInText",
       Doc(R"(<SUMMARY><MEAS OBJECT="GAS"><VALUE RESULT="1"/></MEAS><MEAS OBJECT="NOTES"><VALUE>)" + equals +
           "</VALUE></MEAS></SUMMARY>"),
       Read},
      {"EqualsInValues", Doc("<X v=\"" + equals + "\"/>" + kPassed), Read},
      {"EqualsInComment", Doc("<!--" + equals + "-->" + std::string(kPassed)), Read},
      {"AtTheSizeBound", plain + std::string(kImportMaxFileSize - plain.size(), ' '), Read},
      {"AboveTheSizeBound", plain + std::string(kImportMaxFileSize - plain.size() + 1, ' '), TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAUInfo info;
    if (c.outcome == Read) {
      EXPECT_TRUE(ReadAwnContent(c.doc, &info));
      continue;
    }
    // Caught by hand instead of with EXPECT_THROW, because the kind of refusal is to be compared
    // as well; reaching the line after the call is the failure.
    try {
      ReadAwnContent(c.doc, &info);
      ADD_FAILURE() << "not refused";
    } catch (const AwnShapeException& e) {
      EXPECT_EQ(e.Kind, c.outcome == TooLarge            ? AwnShapeException::EKind::TooLarge
                        : c.outcome == TooManyAttributes ? AwnShapeException::EKind::TooManyAttributes
                                                         : AwnShapeException::EKind::TooManyAttributePairs);
    }
  }
}

TEST(AwnReader, OverallResultAndPermissionCodes) {
  // For the overall result 1 and 2 count as passed, 0, 3 and 5 as failed; for the permission 1 and
  // 2 assign the plate, 0 and 5 do not. The survey is incomplete for a result of 5 even with
  // permission 1, whereas 3 with permission 0 is a complete, failed one.
  const struct {
    const char* result;
    const char* permission;
    int32_t auResult;
    int32_t plate;
    bool incomplete;
  } cases[] = {
      {"1", "1", 1, 1, false}, {"3", "0", 0, 0, false}, {"5", "1", 0, 1, true},
      {"0", "5", 0, 0, true},  {"2", "2", 1, 1, false},
  };
  for (const auto& c : cases) {
    TAUInfo info;
    // The result stands under GAS_OBD while Doc's METHOD is GAS: a known method's name counts as
    // the overall result even if the RESULT names another one.
    ASSERT_TRUE(ReadAwnContent(Doc(std::string(R"(<SUMMARY><MEAS OBJECT="GAS_OBD"><VALUE RESULT=")") +
                                   c.result + R"("/></MEAS><MEAS OBJECT="PERMISSION"><VALUE RESULT=")" +
                                   c.permission + R"("/></MEAS></SUMMARY>)"),
                               &info));
    EXPECT_EQ(info.AU.AUResult, c.auResult) << c.result;
    EXPECT_EQ(info.AU.PlateAssigned, c.plate) << c.permission;
    EXPECT_EQ(info.AU.IncompleteSurvey, c.incomplete) << c.result << c.permission;
  }
  // An empty code is not read as failed; it ends the reading with the same exception as a value
  // that is missing.
  TAUInfo empty;
  EXPECT_THROW(
      ReadAwnContent(Doc(R"(<SUMMARY><MEAS OBJECT="GAS"><VALUE RESULT=""/></MEAS></SUMMARY>)"), &empty),
      AwnNoValueException);
}

TEST(AwnReader, NotesAndTheCommunicationTexts) {
  TAUInfo info;
  ASSERT_TRUE(ReadAwnContent(
      Doc(R"(<SUMMARY><MEAS OBJECT="NOTES"><TITLE>Hinweis</TITLE><VALUE>KEIN KOMMUNIKATIONSAUFBAU MÖGLICH</VALUE></MEAS>)"
          R"(<MEAS OBJECT="NOTE"><VALUE>A</VALUE></MEAS><MEAS OBJECT="NOTES"><VALUE>B "C"</VALUE></MEAS></SUMMARY>)"),
      &info));
  // NOTE and NOTES are both collected, in file order, each followed by a line break. The text of
  // the first entry, which has a TITLE ahead of its VALUE, appears neither here nor in the bits
  // checked next.
  EXPECT_EQ(info.AU.Comment, "A\r\nB \"C\"\r\n");
  EXPECT_EQ(info.AU.AUResultBitMask, 0u);
  EXPECT_FALSE(info.AU.IncompleteSurvey);
}

// A note keeps its double blanks, tabs and line breaks; the values around it
// are read without the white space of a pretty-printed file.
TEST(AwnReader, NotesKeepTheirWhiteSpace) {
  TAUInfo info;
  ASSERT_TRUE(ReadAwnContent(
      Doc("<SUMMARY>\n  <MEAS OBJECT=\"NOTES\">\n    <VALUE>  zwei  Leer\tTab\nZeile </VALUE>\n"
          "  </MEAS>\n  <MEAS OBJECT=\"NOTES\"><VALUE>\n  kein   Kommunikationsaufbau "
          "möglich\n</VALUE></MEAS>\n</SUMMARY>",
          R"(GL="5")", Header("", "\n <REGISTRATION>\n  B-X 1\n </REGISTRATION>\n")),
      &info));
  // Each note is kept character by character with "\r\n" added, so the second one's own line
  // breaks stand beside the added one.
  EXPECT_EQ(info.AU.Comment, "  zwei  Leer\tTab\nZeile \r\n\n  kein   Kommunikationsaufbau möglich\n\r\n");
  // The value is 0x400000 | 0x100000 | 0x4000. For this comparison the runs of white space in the
  // note are reduced, while the stored comment keeps them.
  EXPECT_EQ(info.AU.AUResultBitMask, 0x504000u);  // the condensed text is recognised
  EXPECT_EQ(info.Vehicle.LicensePlate, "B-X 1");
}

// The same note in every encoding a file may declare.
TEST(AwnReader, EncodingsGiveTheSameTexts) {
  const std::string body =
      R"(<SUMMARY><MEAS OBJECT="NOTES"><VALUE>Prüfung: kein Kommunikationsaufbau möglich</VALUE></MEAS></SUMMARY>)";
  const std::string utf8 = Doc(body);
  // One converted text serves both the ISO-8859-1 and the Windows-1252 rows, because the two
  // encodings use the same bytes for the umlauts in it.
  const std::string latin = Utf8ToCp1252(utf8);
  // Files with no declared encoding appear with both kinds of bytes and must give the same note,
  // so in those rows the bytes themselves have to decide. White space ahead of the declaration
  // must not keep it from being recognised.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Utf8", R"(<?xml version="1.0" encoding="UTF-8"?>)" + utf8},
      {"Utf8Bom", "\xEF\xBB\xBF" + utf8},
      {"Latin1", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)" + latin},
      {"Windows1252", R"(<?xml version='1.0' encoding='windows-1252'?>)" + latin},
      {"Undeclared", R"(<?xml version="1.0"?>)" + latin},
      {"NoDeclaration", latin},
      {"UndeclaredUtf8", R"(<?xml version="1.0"?>)" + utf8},
      {"NoDeclarationUtf8", utf8},
      {"DeclaredAfterWhiteSpace", "\r\n  " + std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + utf8},
      {"Latin1AfterWhiteSpace", "\n" + std::string(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)") + latin},
  };
  for (const auto& c : cases) {
    TAUInfo info;
    ASSERT_TRUE(ReadAwnContent(c.bytes, &info)) << c.name;
    EXPECT_EQ(info.AU.Comment, "Prüfung: kein Kommunikationsaufbau möglich\r\n") << c.name;
    // The communication text is found although other words precede it in the note. It contains an
    // umlaut, so a wrongly decoded file would lose the bits as well as the comment.
    EXPECT_EQ(info.AU.AUResultBitMask, 0x504000u) << c.name;
    EXPECT_TRUE(info.AU.IncompleteSurvey) << c.name;
  }
}

TEST(AwnReader, VehicleIdentity) {
  TAUInfo info;
  ASSERT_TRUE(ReadAwnContent(
      Doc("", R"(GL="5")",
          Header("", R"(<REGISTRATION>B-X 1</REGISTRATION><KEY2>0603</KEY2><KEY3>ABC</KEY3>)"
                     R"(<VIN SOURCE="OBD">V1</VIN><OBDVIN SOURCE="HAND">V2</OBDVIN><VINX>V3</VINX>)"
                     R"(<EMISSIONCODE/>)")),
      &info));
  const TVehicle& v = info.Vehicle;
  EXPECT_EQ(v.LicensePlate, "B-X 1");
  EXPECT_FALSE(v.HasNoRegistration);
  EXPECT_EQ(v.KBA2, "0603");
  EXPECT_EQ(v.KBA3, "ABC");
  // Asserted before the entries are accessed. VIN, OBDVIN and VINX each add an entry in file
  // order, and SOURCE decides the number stored with it: 2 for OBD, 1 for HAND, 0 if there is
  // none.
  ASSERT_EQ(v.VINs.Count(), 3u);
  EXPECT_EQ(v.VINs.At(0), (TVIN{"V1", 2}));
  EXPECT_EQ(v.VINs.At(1), (TVIN{"V2", 1}));
  EXPECT_EQ(v.VINs.At(2), (TVIN{"V3", 0}));
  EXPECT_EQ(v.EmissionCode, "");
  // An EMISSIONCODE element that is present but empty is not the same as an absent one: the text
  // is empty in this case, yet the flag is set only for the file below, which has no vehicle
  // block.
  EXPECT_FALSE(v.HasNoEmissionCode);
  TAUInfo bare;
  ASSERT_TRUE(ReadAwnContent(Doc(""), &bare));
  EXPECT_TRUE(bare.Vehicle.HasNoRegistration);
  EXPECT_TRUE(bare.Vehicle.HasNoEmissionCode);
}

}  // namespace
