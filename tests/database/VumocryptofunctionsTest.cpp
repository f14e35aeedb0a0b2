#include "Vumocryptofunctions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "DbTestSupport.h"
#include "DialogResponder.h"

namespace {

// The key under which tests/fixtures/database/catalog-names.txt was enciphered.
const std::string kTestKey = "Pruef-Schluessel#1";

TEST(DecryptCatalogText, FixtureNames) {
  std::ifstream in(VUMO_FIXTURES_DIR "/database/catalog-names.txt", std::ios::binary);
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int names = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string hex = line.substr(0, tab), plain = line.substr(tab + 1);
    EXPECT_EQ(DecryptCatalogText(hex, kTestKey), plain) << hex;
    std::string lower = hex;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(DecryptCatalogText(lower, kTestKey), plain) << lower;
    ++names;
  }
  EXPECT_GE(names, 5);
}

TEST(DecryptCatalogText, CutAtTheFirstZeroByte) {
  EXPECT_EQ(DecryptCatalogText("3926C2E15B71B705", kTestKey), "abc");       // abc + five zero bytes
  EXPECT_EQ(DecryptCatalogText("944D8E9F6FBFD238", kTestKey), "BMW AG12");  // 8 bytes, no zero
}

TEST(DecryptCatalogText, EmptyTextOrEmptyKeyGivesEmptyText) {
  struct Case {
    const char* name;
    std::string hex;
    std::string key;
  };
  const Case cases[] = {{"empty text", "", kTestKey},
                        {"empty text, no key", "", ""},
                        {"no key", "3926C2E15B71B705", ""},
                        {"key starting with a zero byte", "3926C2E15B71B705", std::string("\0abcdefgh", 9)}};
  for (const Case& c : cases) EXPECT_EQ(DecryptCatalogText(c.hex, c.key), "") << c.name;
}

TEST(DecryptCatalogText, KnownBlowfishVector) {
  // Key FF x 8, plain FF x 8 -> 51866FD5B85ECB8A; 0xFF is "ÿ" in Windows-1252.
  EXPECT_EQ(DecryptCatalogText("51866FD5B85ECB8A", std::string(8, '\xFF')), "ÿÿÿÿÿÿÿÿ");
}

// What is no whole cipher text (or a key Blowfish refuses) gives empty text,
// never the cipher library's error, and the user is told once a run.
TEST(DecryptCatalogText, MalformedNamesGiveEmptyTextAndOneNotice) {
  ResetCatalogKeyNotice();
  TDialogResponder responder;
  EXPECT_EQ(DecryptCatalogText("3926C2E15B71B70", kTestKey), "");     // 15 digits
  EXPECT_EQ(DecryptCatalogText("3926C2E15B71B705AA", kTestKey), "");  // a block and a bit
  EXPECT_EQ(DecryptCatalogText("3926C2E15B71B705", "abc"), "");       // a key too short
  EXPECT_EQ(DecryptCatalogText("3926C2E15B71B705", kTestKey), "abc");
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  EXPECT_EQ(responder.Boxes()[0].text,
            "Einträge des Fahrzeugkatalogs sind beschädigt.\nSie werden ohne Namen angezeigt.");
  ResetCatalogKeyNotice();
}

TEST(DecryptCatalogText, WrongKeyGivesOtherText) {
  EXPECT_NE(DecryptCatalogText("DBCCCF0E8633258A4211B53E65B2CE01", "Ein anderer Schl.!"), "VOLKSWAGEN");
}

TEST(GetCatalogKey, ReadFromTheRegistry) {
  TestProgramFolder folder(false);
  setenv("VUMO_REGISTRY_DIR", folder.Dir().c_str(), 1);
  EXPECT_EQ(GetCatalogKey(), "");  // no registry file
  std::ofstream(folder.Dir() + "/registry.ini") << "[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO\\]\n"
                                                << "AwnFilesInbox=/srv/inbox\n"
                                                << "CatalogKey=" << kTestKey << "\n";
  EXPECT_EQ(GetCatalogKey(), kTestKey);
  unsetenv("VUMO_REGISTRY_DIR");
}

}  // namespace
