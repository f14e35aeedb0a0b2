/*
 * Pins down how the in-memory table treats field names, text sizes, nulls, integer conversion and
 * its cursor. The tests build their own table from one shared set of four fields, so nothing
 * carries over between them. Records are made by Append, field writes and Post, in that order, and
 * are then read back through field objects that follow the cursor.
 */
#include "Exceptions.h"
#include "VirtualTable.h"

#include <gtest/gtest.h>

namespace {

// The field set of the statistics window's audit checklist plus a short text.
void DefineFields(TVirtualTable& vt) {
  // The order of these calls fixes the field indices: Erfuellt has index 1.
  vt.AddField("Pruefpunkt", ftMemo);
  vt.AddField("Erfuellt", ftInteger);
  vt.AddField("Nachpruefung", ftString, 20);
  vt.AddField("Mär", ftString, 3);
}

TEST(VirtualTable, MissingFieldRaisesDatabaseErrorAndFindFieldGivesNone) {
  TVirtualTable vt("VTRevision");
  DefineFields(vt);
  vt.Append();
  EXPECT_THROW(vt.FieldByName("Massnahme"), EDatabaseError);
  // EXPECT_THROW does not show the message, so the call is made again to check that it names both
  // the field and the table.
  try {
    vt.FieldByName("Massnahme");
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("Massnahme"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("VTRevision"), std::string::npos);
  }
  EXPECT_EQ(vt.FindField("Massnahme"), nullptr);
  // Names compare without case, umlauts included.
  EXPECT_EQ(vt.FindField("MÄR"), vt.FieldByName("Mär"));
  EXPECT_EQ(vt.FieldByName("erfuellt")->Index(), 1);
}

TEST(VirtualTable, TextsAreCutToTheirSizeInCharacters) {
  TVirtualTable vt("VT");
  DefineFields(vt);
  vt.Append();
  // Cut to three characters this is "Ölf", four bytes in UTF-8; a cut after three bytes would
  // leave "Öl".
  vt.FieldByName("Mär")->SetAsString("Ölförderung");  // multi-byte letters count once
  vt.FieldByName("Nachpruefung")->SetAsString("12345678901234567890XYZ");
  const std::string longText(5000, 'x');
  vt.FieldByName("Pruefpunkt")->SetAsString(longText);
  vt.Post();
  EXPECT_EQ(vt.FieldByName("Mär")->AsString(), "Ölf");
  EXPECT_EQ(vt.FieldByName("Nachpruefung")->AsString(), "12345678901234567890");
  EXPECT_EQ(vt.FieldByName("Pruefpunkt")->AsString(), longText);  // a memo has no limit
}

TEST(VirtualTable, UnsetFieldsAreNullNotZero) {
  TVirtualTable vt("VT");
  DefineFields(vt);
  vt.Append();
  vt.Post();  // the builders' empty leading record
  vt.Append();
  vt.FieldByName("Erfuellt")->SetAsInteger(0);
  vt.FieldByName("Nachpruefung")->SetAsString("0");
  vt.Post();
  ASSERT_EQ(vt.RecordCount(), 2);

  vt.First();
  // Fetched once and used again after Next, where it must show the second record's value.
  TField* erfuellt = vt.FieldByName("Erfuellt");
  EXPECT_TRUE(erfuellt->IsNull());
  EXPECT_EQ(erfuellt->AsString(), "");
  EXPECT_EQ(erfuellt->AsInteger(), 0);
  EXPECT_EQ(vt.FieldByName("Nachpruefung")->AsString(), "");
  // A text without a number does not read as an integer.
  EXPECT_THROW(vt.FieldByName("Nachpruefung")->AsInteger(), EConvertError);

  vt.Next();
  EXPECT_FALSE(erfuellt->IsNull());
  EXPECT_EQ(erfuellt->AsString(), "0");
  EXPECT_EQ(vt.FieldByName("Nachpruefung")->AsInteger(), 0);
}

TEST(VirtualTable, IntegerFieldsConvertStrictly) {
  struct Case {
    const char* name;
    const char* text;
    bool raises;
    const char* stored;
  };
  // After a refused text the field is still null and the record can still be posted, hence the
  // empty stored value in those rows. 4294967296 is 2 to the power of 32, too large for 32 bits.
  const Case cases[] = {
      {"number", "42", false, "42"},       {"negative", "-7", false, "-7"},
      {"empty makes NULL", "", false, ""}, {"letters", "12a", true, ""},
      {"blank", " 5", true, ""},           {"beyond 32 bits", "4294967296", true, ""},
  };
  for (const Case& c : cases) {
    TVirtualTable vt("VT");
    DefineFields(vt);
    vt.Append();
    TField* f = vt.FieldByName("Erfuellt");
    if (c.raises)
      EXPECT_THROW(f->SetAsString(c.text), EConvertError) << c.name;
    else
      EXPECT_NO_THROW(f->SetAsString(c.text)) << c.name;
    vt.Post();
    EXPECT_EQ(f->AsString(), c.stored) << c.name;
  }
}

TEST(VirtualTable, CursorWalksTheRecordsAndClearKeepsTheFields) {
  TVirtualTable vt("VT");
  DefineFields(vt);
  // An empty table is at its end from the start, and RecNo 0 means no record, as records count
  // from 1.
  EXPECT_TRUE(vt.Eof());
  EXPECT_EQ(vt.RecNo(), 0);
  EXPECT_EQ(vt.FieldByName("Nachpruefung")->AsString(), "");  // no record: empty
  for (const char* v : {"a", "b", "c"}) {
    vt.Append();
    vt.FieldByName("Nachpruefung")->SetAsString(v);
    vt.Post();
  }
  // Joins value and record number, so one comparison checks both the order and the numbering.
  std::string seen;
  for (vt.First(); !vt.Eof(); vt.Next())
    seen += vt.FieldByName("Nachpruefung")->AsString() + std::to_string(vt.RecNo());
  EXPECT_EQ(seen, "a1b2c3");
  EXPECT_EQ(vt.RecNo(), 3);  // stays on the last record at the end

  vt.Clear();
  EXPECT_EQ(vt.RecordCount(), 0);
  EXPECT_TRUE(vt.Eof());
  EXPECT_EQ(vt.FieldCount(), 4);
  EXPECT_EQ(vt.Name(), "VT");
}

TEST(VirtualTable, WritesNeedAnAppendedRecord) {
  TVirtualTable vt("VT");
  DefineFields(vt);
  // Without Append there is no record to write to or to post.
  EXPECT_THROW(vt.FieldByName("Erfuellt")->SetAsInteger(1), EDatabaseError);
  EXPECT_THROW(vt.Post(), EDatabaseError);
  vt.Append();
  vt.FieldByName("Erfuellt")->SetAsInteger(1);
  vt.Append();  // posts the pending record first
  vt.Post();
  EXPECT_EQ(vt.RecordCount(), 2);
  vt.First();
  EXPECT_EQ(vt.FieldByName("Erfuellt")->AsInteger(), 1);
  // Field names are compared without case here too, so this one clashes with Erfuellt.
  EXPECT_THROW(vt.AddField("erfuellt", ftInteger), EDatabaseError);
}

}  // namespace
