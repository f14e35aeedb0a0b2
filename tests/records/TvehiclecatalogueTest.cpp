// The catalogue lookups of TVehicle on a small catalogue enciphered here with
// a test key, which the registry stand-in hands to the lookups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CatalogueCipherSupport.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "Encoding.h"
#include "Tvehicle.h"
#include "Vumocryptofunctions.h"

namespace {

// Encipher and the registry member share this key, so a name stored here can be read back by the
// lookups.
const std::string kTestKey = "Katalog-Test:2024!";  // 18 printable characters

std::string Encipher(const std::string& utf8) { return EncipherCatalogueName(kTestKey, utf8); }

// The constructor fills three catalogue tables through the same toolkit the tests use. Key columns
// stay plain text and only the names are enciphered, which is why rows can still be found when no
// key is available.
class VehicleCatalogueTest : public ::testing::Test {
 protected:
  VehicleCatalogueTest() {
    Manufacturer(3, "0600", "Adam Opel AG");
    Manufacturer(1, "0600", "OPEL");
    Manufacturer(7, "0600", "Opel Automobile GmbH");
    Manufacturer(4, "0603", "Volkswagen");
    Manufacturer(9, "00Ab", "Kleinbuchstaben");
    Type(11, "0600", "ABC", "Zafira");
    Type(12, "0600", "ABC", "Zafira Tourer");
    Type(13, "0600", "ABD", "Astra");
    Mode(1, "0100", "Personenkraftwagen");
    Mode(2, "0", "ohne Angabe");
    Mode(3, "45", "Kraftrad");
    Mode(4, "0100", "zweiter Eintrag");
  }

  // A failed insert is recorded with EXPECT_TRUE and the remaining rows are still tried. ASSERT
  // macros return from the function they stand in, which would leave only this helper and not the
  // test.
  void Manufacturer(int id, const std::string& kba2, const std::string& name) {
    EXPECT_TRUE(db.Exec("INSERT INTO VehicleManufacturer (ID, KBA2, Manufacturer) VALUES (?, ?, ?)",
                        {id, kba2, Encipher(name)}));
  }
  void Type(int id, const std::string& kba2, const std::string& kba3, const std::string& name) {
    EXPECT_TRUE(db.Exec("INSERT INTO VehicleType (ID, KBA2, KBA3, Type) VALUES (?, ?, ?, ?)",
                        {id, kba2, kba3, Encipher(name)}));
  }
  void Mode(int id, const std::string& kba1, const std::string& name) {
    EXPECT_TRUE(
        db.Exec("INSERT INTO VehicleMode (ID, KBA1, Mode) VALUES (?, ?, ?)", {id, kba1, Encipher(name)}));
  }

  using Map = std::map<int32_t, std::string>;

  // The order of these members matters: registry is built from folder.Dir(), so folder has to come
  // first. All four exist before the constructor body runs its inserts.
  TestProgramFolder folder;
  TCatalogueKeyRegistry registry{folder.Dir(), kTestKey};
  TDBToolkit db;
  TVehicle vehicle;
};

TEST_F(VehicleCatalogueTest, ManufacturersOfAKeyInIdOrder) {
  // The rows went in as 3, 1, 7; Map is keyed by ID and so iterates as 1, 3, 7.
  EXPECT_EQ(vehicle.LookupManufacturer("0600"),
            (Map{{1, "OPEL"}, {3, "Adam Opel AG"}, {7, "Opel Automobile GmbH"}}));
  EXPECT_EQ(vehicle.LookupManufacturer("00AB"), Map{});   // case counts
  EXPECT_EQ(vehicle.LookupManufacturer("0600 "), Map{});  // no trimming
  // The quotes have to be compared as part of the key. Pasted into a double-quoted literal, this
  // text would turn the condition true for every row and bring back all manufacturers.
  EXPECT_EQ(vehicle.LookupManufacturer("0\" OR \"1\"=\"1"), Map{});
}

// When a key is empty the ID in ExtInfo decides alone. LookupType("", "ABC") gives type 13,
// although that row is stored under ABD, so the key that was passed plays no part.
TEST_F(VehicleCatalogueTest, EmptyKeysLookUpByTheExtendedInformation) {
  EXPECT_EQ(vehicle.LookupManufacturer(""), Map{});  // ID 0: no catalogue row
  vehicle.ExtInfo.VehicleManufacturerID = 4;
  vehicle.ExtInfo.VehicleTypeID = 13;
  EXPECT_EQ(vehicle.LookupManufacturer(""), (Map{{4, "Volkswagen"}}));
  EXPECT_EQ(vehicle.LookupType("0600", ""), (Map{{13, "Astra"}}));
  EXPECT_EQ(vehicle.LookupType("", "ABC"), (Map{{13, "Astra"}}));
}

TEST_F(VehicleCatalogueTest, TypesOfBothKeys) {
  EXPECT_EQ(vehicle.LookupType("0600", "ABC"), (Map{{11, "Zafira"}, {12, "Zafira Tourer"}}));
  // 0603 is a known manufacturer and ABC a known type key, but no row holds both, and one match is
  // not enough.
  EXPECT_EQ(vehicle.LookupType("0603", "ABC"), Map{});
}

TEST_F(VehicleCatalogueTest, ModeSearchesTheFirstFourCharacters) {
  struct Case {
    const char* name;
    std::string argument;
    std::string extKBA1;
    std::string expected;
  };
  // The argument 01001234 is cut to 0100, which rows 1 and 4 share, and row 1 wins. An argument
  // shorter than four characters is used whole. Only an empty argument falls back to ExtInfo.KBA1,
  // cut the same way: 010077 becomes 0100. The unknown 9999 gives an empty text and not the row
  // for the extended information's 0.
  const Case cases[] = {
      {"eight characters", "01001234", "0", "Personenkraftwagen"},  // first row of two
      {"two characters", "45", "0", "Kraftrad"},
      {"empty, no extended information", "", "0", "ohne Angabe"},
      {"empty, extended information", "", "010077", "Personenkraftwagen"},
      {"unknown", "9999", "0", ""},
  };
  for (const Case& c : cases) {
    // Set for each case, because vehicle is shared by the whole loop and would carry over the
    // previous value.
    vehicle.ExtInfo.KBA1 = c.extKBA1;
    EXPECT_EQ(vehicle.LookupMode(c.argument), c.expected) << c.name;
  }
}

TEST_F(VehicleCatalogueTest, CodeTables) {
  const Map propulsion = TVehicle::GetPropulsionList();
  // Stops the test on a wrong size, before at() could throw for a missing code.
  ASSERT_EQ(propulsion.size(), 7u);
  EXPECT_EQ(propulsion.at(1), "Flüssiggas");
  const Map groups = TVehicle::GetVehicleGroupList();
  EXPECT_EQ(groups.begin()->first, 1);
  EXPECT_EQ(groups.at(5), "Diesel über 3,5 t");
  EXPECT_EQ(groups.rbegin()->first, 101);

  // An emptied table and a dropped one both have to end in an empty list: the first query succeeds
  // without rows, the second cannot succeed at all. This comes last because the checks above need
  // the rows.
  ASSERT_TRUE(db.Exec("DELETE FROM VehicleGroups"));
  EXPECT_TRUE(TVehicle::GetVehicleGroupList().empty());
  ASSERT_TRUE(db.Exec("DROP TABLE Propulsion"));
  EXPECT_TRUE(TVehicle::GetPropulsionList().empty());
}

TEST_F(VehicleCatalogueTest, UmlautsComeBackAsTyped) {
  // The ü lies outside ASCII, so it also tests the text conversion on the way in and out.
  Manufacturer(20, "7777", "Bürstner Wohnmobile");
  EXPECT_EQ(vehicle.LookupManufacturer("7777"), (Map{{20, "Bürstner Wohnmobile"}}));
}

// Without a usable key every lookup still answers, with empty names, and the
// user is told once per run.
TEST_F(VehicleCatalogueTest, WithoutAKeyNamesAreEmptyAndTheUserIsToldOnce) {
  struct Case {
    const char* name;
    const char* registry;
  };
  const Case cases[] = {{"no registry file", nullptr},
                        {"no key", "AwnFilesInbox=/srv/inbox\n"},
                        {"empty key", "CatalogKey=\n"},
                        {"too short for Blowfish", "CatalogKey=abc\n"}};
  for (const Case& c : cases) {
    // The notice appears once per run, so without this reset only the first case would see a box.
    ResetCatalogKeyNotice();
    // Whatever registry.ini is present goes first; otherwise the nullptr case would not run
    // without a file.
    std::filesystem::remove(folder.Dir() + "/registry.ini");
    if (c.registry)
      std::ofstream(folder.Dir() + "/registry.ini") << "[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO\\]\n"
                                                    << c.registry;
    // A new responder in each pass starts with no boxes, so the count below belongs to this case
    // alone.
    TDialogResponder responder;
    EXPECT_EQ(vehicle.LookupManufacturer("0600"), (Map{{1, ""}, {3, ""}, {7, ""}})) << c.name;
    EXPECT_EQ(vehicle.LookupType("0600", "ABC"), (Map{{11, ""}, {12, ""}})) << c.name;
    EXPECT_EQ(vehicle.LookupMode("0100"), "") << c.name;
    // Three lookups have run by now, over several rows, yet only one box may have appeared. ASSERT
    // protects the access to the first box below.
    ASSERT_EQ(responder.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(responder.Boxes()[0].kind, mtError) << c.name;
    EXPECT_NE(responder.Boxes()[0].text.find("Fahrzeugkatalog"), std::string::npos) << c.name;
  }
}

}  // namespace
