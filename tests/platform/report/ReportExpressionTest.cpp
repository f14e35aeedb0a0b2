/*
 * Checks the small language of report projects: conditions, date output, value maps and
 * placeholders. Text is parsed first and fails there with EReportSyntaxError; values come in only
 * on evaluation, through a lookup by name, and one of the wrong type raises EReportDataError. The
 * two errors keep a badly written project apart from data that does not fit it. An unknown name
 * reads as empty, so the handling of empty values decides what happens to data that was not
 * supplied.
 */
#include "ReportExpression.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The lambda keeps its own copy of the map, so a lookup made from a temporary map stays valid. A
// name that is not in the map gives an empty string, the same as a value stored empty.
TReportLookup From(const std::map<std::string, std::string>& values) {
  return [values](const std::string& name) {
    const auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
  };
}

TEST(ReportCondition, ComparesNumbersTextsAndEmptyValues) {
  struct Case {
    const char* condition;
    std::map<std::string, std::string> values;
    bool expected;
  };
  // The literal decides how a value is compared: a bare number compares as numbers, so 01 equals
  // 1, and a quoted one as exact text, so 1 differs from '01'. An empty value is unequal to every
  // number and has no order, so "> 2010" is false for it and "not ... > 2010" true. With only A
  // set to 1, "A = 1 or B = 1 and C = 1" holds through A alone, while the brackets make C = 1
  // required and the result false.
  const Case cases[] = {
      {"Globals.GAPActivated = 1", {{"Globals.GAPActivated", "1"}}, true},
      {"Globals.GAPActivated = 1", {{"Globals.GAPActivated", "0"}}, false},
      {"Globals.GAPActivated = 1", {{"Globals.GAPActivated", "01"}}, true},  // compared as numbers
      {"VTAUDaten.Ergebnis = -1", {{"VTAUDaten.Ergebnis", "-1"}}, true},
      {"Globals.NachweisTyp != 3", {{"Globals.NachweisTyp", "2"}}, true},
      {"Globals.NachweisTyp = 3", {}, false},  // an empty value is no number
      {"Globals.NachweisTyp != 3", {}, true},
      {"Globals.Bemerkungen = ''", {}, true},
      {"Globals.Bemerkungen != ''", {{"Globals.Bemerkungen", "x"}}, true},
      {"Globals.Art = 'LPG'", {{"Globals.Art", "LPG"}}, true},
      {"Globals.Art = 'LPG'", {{"Globals.Art", "lpg"}}, false},  // texts exactly
      {"Globals.Art = '01'", {{"Globals.Art", "1"}}, false},
      {"A = 1 or B = 1 and C = 1", {{"A", "1"}}, true},  // and binds closer than or
      {"(A = 1 or B = 1) and C = 1", {{"A", "1"}}, false},
      {"not A = 1", {{"A", "2"}}, true},
      {"not (A = 1 or B = 1)", {{"B", "1"}}, false},
      {"Ä.Größe = 2 and  A=1", {{"Ä.Größe", "2"}, {"A", "1"}}, true},
      {"Globals.Jahr <= 2010", {{"Globals.Jahr", "2010"}}, true},  // orders compare numbers
      {"Globals.Jahr <= 2010", {{"Globals.Jahr", "2011"}}, false},
      {"Globals.Jahr < 2010", {{"Globals.Jahr", "2010"}}, false},
      {"Globals.Jahr > 2010", {{"Globals.Jahr", "2011"}}, true},
      {"Globals.Jahr>=-1", {{"Globals.Jahr", "-1"}}, true},
      {"Globals.Jahr <= 2010", {}, false},  // an empty value holds no order
      {"not Globals.Jahr > 2010", {}, true},
  };
  for (const Case& c : cases) {
    const TReportCondition condition = TReportCondition::Parse(c.condition);
    EXPECT_EQ(condition.Evaluate(From(c.values)), c.expected) << c.condition;
  }
  EXPECT_TRUE(TReportCondition().Evaluate(From({})));  // no condition holds
}

TEST(ReportCondition, ANumberComparedWithATextIsAnErrorNotAFalse) {
  const TReportCondition condition = TReportCondition::Parse("Globals.GasanlageArt = 1");
  // Caught by hand instead of with EXPECT_THROW because the message is examined: it must quote the
  // offending value and name its field.
  try {
    condition.Evaluate(From({{"Globals.GasanlageArt", "LPG"}}));
    ADD_FAILURE();
  } catch (const EReportDataError& e) {
    EXPECT_NE(e.Message().find("\"LPG\""), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("Globals.GasanlageArt"), std::string::npos) << e.Message();
  }
}

TEST(ReportCondition, MalformedConditionsAreRefused) {
  // Parse refuses an empty text, although a default-constructed condition is valid and holds. Also
  // refused are decimals, unquoted words on the right, and the order signs with a quoted text,
  // since orders exist for numbers only.
  for (const char* text : {"", "A =", "A 1", "= 1", "(A = 1", "A = 'x", "A = 1 B = 2", "A = 1 and", "A == 1",
                           "A = 1.5", "A = x", "not", "A < 'x'", "A <= ''", "A =< 1", "A <> 1"}) {
    EXPECT_THROW(TReportCondition::Parse(text), EReportSyntaxError) << text;
  }
}

TEST(ReportCondition, NamesListsEveryComparedValueOnce) {
  // A is compared twice but listed once, at the place where it first appears; values inside
  // brackets and under "not" count too.
  const TReportCondition c = TReportCondition::Parse("A = 1 or (B != '' and not A = 2) or C.D = 'x'");
  EXPECT_EQ(c.Names(), (std::vector<std::string>{"A", "B", "C.D"}));
}

TEST(ReportDate, StoredDatesPrintAsDayMonthYearAndTheZeroDateEmpty) {
  // Only a complete stored date, alone or followed by a time, is rearranged. The zero date is
  // blanked in both spellings. Everything else passes unchanged, so 2024-2-11 without its padding
  // and free text print as they were stored.
  const std::pair<const char*, const char*> cases[] = {
      {"2024-02-11", "11.02.2024"},
      {"2024-02-11 08:30:00", "11.02.2024"},
      {"1899-12-30", ""},
      {"30.12.1899", ""},
      {"11.02.2024", "11.02.2024"},
      {"", ""},
      {"nie gedruckt", "nie gedruckt"},
      {"2024-2-11", "2024-2-11"},
      {"2024-02-11x", "2024-02-11x"},
  };
  for (const auto& [stored, printed] : cases) EXPECT_EQ(FormatReportDate(stored), printed) << stored;
}

TEST(ReportMap, IntegerMapComparesNumbersAndRefusesTexts) {
  TReportMap m;
  m.name = "Ergebnis";
  m.integer = true;
  // Each entry holds the key as text, its number and the output. The keys "0" and "" share the
  // number 0, yet "0" gives Nein and "" gives leer, so an empty value must be matched apart from
  // the numbers.
  m.entries = {{"1", 1, "Ja"}, {"0", 0, "Nein"}, {"-1", -1, "—"}, {"", 0, "leer"}};
  EXPECT_EQ(m.Apply("1"), "Ja");
  // The sign is read as part of the number, so +1 finds the entry for 1 though the texts differ.
  EXPECT_EQ(m.Apply("+1"), "Ja");
  EXPECT_EQ(m.Apply("0"), "Nein");
  EXPECT_EQ(m.Apply("-1"), "—");
  EXPECT_EQ(m.Apply(""), "leer");
  EXPECT_EQ(m.Apply("7"), "7");  // no entry, no default: the value itself
  EXPECT_THROW(m.Apply("Ja"), EReportDataError);
  // A default replaces the fallback to the value itself, but only for numbers without an entry; a
  // value that is no number still raises the error.
  m.hasDefault = true;
  m.defaultText = "?";
  EXPECT_EQ(m.Apply("7"), "?");
  EXPECT_THROW(m.Apply("1 "), EReportDataError);  // even with a default

  TReportMap text;
  text.name = "Art";
  // The number in this entry is 0 and plays no part: without the integer flag, only the key text
  // "1" is compared.
  text.entries = {{"1", 0, "LPG"}};
  EXPECT_EQ(text.Apply("1"), "LPG");
  EXPECT_EQ(text.Apply("01"), "01");  // a text map compares exactly
}

TEST(ReportPlaceholder, FunctionsMapsAndPageNumbers) {
  struct Case {
    const char* inner;
    TReportPlaceholder::TKind kind;
    const char* name;
    const char* map;
  };
  // A prefix before the colon picks the function and a name after the bar picks the map; both are
  // optional. The page words stand alone and leave name and map empty.
  const Case cases[] = {
      {"Globals.Jahr", TReportPlaceholder::pkValue, "Globals.Jahr", ""},
      {"VTAUDaten.Ergebnis|Ergebnis", TReportPlaceholder::pkValue, "VTAUDaten.Ergebnis", "Ergebnis"},
      {"sum:VTX.Zugang", TReportPlaceholder::pkSum, "VTX.Zugang", ""},
      {"running:VTX.Zugang|Zahl", TReportPlaceholder::pkRunning, "VTX.Zugang", "Zahl"},
      {"Page", TReportPlaceholder::pkPage, "", ""},
      {"Pages", TReportPlaceholder::pkPages, "", ""},
      {"JobPage", TReportPlaceholder::pkJobPage, "", ""},
      {"JobPages", TReportPlaceholder::pkJobPages, "", ""},
  };
  for (const Case& c : cases) {
    const TReportPlaceholder p = ParsePlaceholder(c.inner);
    EXPECT_EQ(p.kind, c.kind) << c.inner;
    EXPECT_EQ(p.name, c.name) << c.inner;
    EXPECT_EQ(p.map, c.map) << c.inner;
  }
  // An unknown function, a function without a field, an empty placeholder and a bar without a map
  // name are all errors, so a typing mistake cannot print as an empty value.
  for (const char* bad : {"avg:VTX.Zugang", "sum:", "", "Globals.Jahr|"})
    EXPECT_THROW(ParsePlaceholder(bad), EReportSyntaxError) << bad;
}

}  // namespace
