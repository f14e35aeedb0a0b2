// Upgrade steps 5.1.0 to 5.3.1: stored AU results corrected, the year of AU
// badge bookings, vehicles with separate VIN rows and the protocol table, and
// repairs of data that earlier versions wrote.
#include <string>

#include "DateTime.h"
#include "FormatSettings.h"
#include "Strings.h"
#include "Tvumoupgradesteps.h"

namespace {

// Bit 13 of the result mask does not apply to AUs from 2010 on of vehicles
// below group 3.
constexpr const char* kScript_5_1_1 =
    "update AUs set AUResultBitMask = AUResultBitMask & (~(1 << 13)) where AUDate >= '2010-01-01' "
    "and (select V.VehicleGroupID from Vehicle V where V.ID = AUs.VehicleID) < 3\n";

// The same for groups 4 and 5; a result "passed after repair" whose only
// finding is bit 8 was a plain pass.
constexpr const char* kScript_5_1_2 =
    "update AUs set AUResultBitMask = AUResultBitMask & (~(1 << 13)) where AUDate >= '2010-01-01' "
    "and (((select V.VehicleGroupID from Vehicle V where V.ID = AUs.VehicleID) < 3) or ((select "
    "V.VehicleGroupID from Vehicle V where V.ID = AUs.VehicleID) IN (4, 5)));\n"
    "update AUs set AUResult = 1 where AUResult = 2 and (AUResultBitMask & (~((1 << 15) | (1 << 14) "
    "| (1 << 20)))) = (1 << 8)\n";

// AU badge bookings from 2010 on, not deleted, whose link has no year yet or
// the 2010 that the badge migration wrote.
constexpr const char* kBookings_5_2_0 =
    "FROM BadgesInventory INNER JOIN AUBadge on AuBadge.BIID = BadgesInventory.id WHERE BadgeDate "
    ">= '2010-01-01' AND BadgeTypeID = 2 AND Deleted != 1 AND (AUBadge.BadgeYear = 0 OR "
    "AUBadge.BadgeYear = 2010)";

// One batch. A vehicle without a VIN (NULL) gets no VIN row: copying it would
// break the NOT NULL of vin and leave the database unable to upgrade.
constexpr const char* kBatch_5_2_1 =
    "CREATE TABLE Vehicle01( ID integer PRIMARY KEY, LicensePlate char(15) NOT NULL, KBA2 char(4), "
    "KBA3 char(3), VehicleGroupID integer DEFAULT 0, InitialRegistration date DEFAULT NULL );"
    " CREATE TABLE VIN_TMP( ID integer PRIMARY KEY, VIN char(17) );"
    " INSERT INTO VIN_TMP (ID, VIN) SELECT ID, VIN FROM Vehicle;"
    " INSERT INTO Vehicle01 SELECT ID, LicensePlate, KBA2, KBA3, VehicleGroupID, InitialRegistration "
    "FROM Vehicle;"
    " DROP TABLE Vehicle;"
    " CREATE TABLE Vehicle (ID integer PRIMARY KEY, LicensePlate char(15) NOT NULL, KBA2 char(4), "
    "KBA3 char(3), VehicleGroupID integer DEFAULT 0, InitialRegistration date DEFAULT NULL, "
    "EmissionCode varchar(4) DEFAULT '', HasNoEmissionCode BOOLEAN DEFAULT 1 NOT NULL, "
    "HasNoRegistration BOOLEAN DEFAULT 0 NOT NULL);"
    " INSERT INTO Vehicle (ID, LicensePlate, KBA2, KBA3, VehicleGroupID, InitialRegistration) SELECT "
    "ID, LicensePlate, KBA2, KBA3, VehicleGroupID, InitialRegistration FROM Vehicle01;"
    " DROP TABLE Vehicle01;"
    " CREATE TABLE VINTypes ( id INT PRIMARY KEY NOT NULL, description VARCHAR(255) NOT NULL);"
    " INSERT INTO VINTypes VALUES ( 0, 'Undefined' );"
    " INSERT INTO VINTypes VALUES ( 1, 'Hand' );"
    " INSERT INTO VINTypes VALUES ( 2, 'Hand-Fahrzeugschein' );"
    " INSERT INTO VINTypes VALUES ( 3, 'OBD' );"
    " INSERT INTO VINTypes VALUES ( 4, 'OBD-Fahrzeugschein' );"
    " CREATE TABLE VINs (id INTEGER PRIMARY KEY AUTOINCREMENT, id_vehicle INT NOT NULL, vin "
    "VARCHAR(17) NOT NULL, type INT NOT NULL, FOREIGN KEY(id_vehicle) REFERENCES vehicle(id), "
    "FOREIGN KEY(type) REFERENCES VINTypes(id) );"
    " INSERT INTO VINs (id_vehicle, vin, type) SELECT v.ID, tmp.vin, 0 FROM Vehicle v INNER JOIN "
    "VIN_TMP tmp ON v.id = tmp.id WHERE tmp.vin IS NOT NULL;"
    " DROP TABLE VIN_TMP;"
    " ALTER TABLE AUs ADD COLUMN Guideline INT NOT NULL DEFAULT 4;"
    " ALTER TABLE AUs ADD COLUMN UsingErsatzverfahren BOOLEAN DEFAULT 0 NOT NULL;"
    " CREATE INDEX id_vehicle ON VINs (id_vehicle, vin);"
    " CREATE VIEW viewVehicleVin AS SELECT v.id as ID, LicensePlate, KBA2, KBA3, VehicleGroupID, "
    "InitialRegistration, EmissionCode, HasNoEmissionCode, HasNoRegistration, VIN, vin.type as "
    "VINType FROM Vehicle v JOIN VINs vin on v.id = vin.id_vehicle;"
    " CREATE TABLE Protocols( ID integer PRIMARY KEY, id_AU integer NOT NULL, data BLOB NOT NULL, "
    "datetimestamp DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP, filename varchar(255) NOT NULL, "
    "importSuccess BOOLEAN NOT NULL, compressed BOOLEAN NOT NULL DEFAULT 0, FOREIGN KEY(id_AU) "
    "REFERENCES AUs(id));"
    " INSERT INTO BadgesReasons(ID, Reason) VALUES ( 7, 'Siegel verklebt' );"
    " UPDATE BadgesInventory SET BadgeReasonID = 7 WHERE BadgeReasonID = 6 AND BadgeTypeID = 2;";

// A guideline of -1 is the old guideline 4. LicensePlate is NOT NULL, so the
// condition holds for every vehicle: the step clears every stored "no
// registration" mark, which earlier versions wrote wrongly.
constexpr const char* kBatch_5_3_0 =
    "UPDATE AUs SET Guideline = 4 WHERE guideline = -1;"
    "UPDATE vehicle SET HasNoRegistration = 0 WHERE HasNoRegistration = 1 AND ( LicensePlate is NOT "
    "NULL OR LicensePlate != '' );";

// GAP/GSP seal bookings take the date of their GAP.
constexpr const char* kBatch1_5_3_1 =
    "UPDATE BadgesInventory SET BadgeDate = ( SELECT GAPDate FROM GAP gap WHERE gap.ID = ( SELECT "
    "GAPID FROM GAPBadge badge WHERE badge.BIID = BadgesInventory.ID AND BadgesInventory.BadgeDate != "
    "GAPDate) ) WHERE EXISTS ( SELECT GAPDate FROM GAP gap WHERE gap.ID = ( SELECT GAPID FROM "
    "GAPBadge badge WHERE badge.BIID = BadgesInventory.ID AND BadgesInventory.BadgeDate != GAPDate) ) "
    "AND BadgesInventory.BadgeTypeID = 5;";

// VIN types renumbered: "Hand-Fahrzeugschein" joins "Hand", "OBD-Fahrzeugschein"
// becomes "OBD" (2).
constexpr const char* kBatch2_5_3_1 =
    "UPDATE VINs SET type=1 WHERE type=2;"
    " UPDATE VINs SET type=2 WHERE type=4;"
    " UPDATE VINTypes SET id=98 WHERE id=2;"
    " UPDATE VINTypes SET id=99 WHERE id=4;"
    " UPDATE VINTypes SET id=2  WHERE id=3;"
    " DELETE FROM VINTypes WHERE id > 10;";

}  // namespace

bool UpgradeFrom_5_1_0() {
  TDBToolkit db;
  return SetDBVersion(db, DBVersion_5_1_1);
}

bool UpgradeFrom_5_1_1() {
  return RunUpgradeTransaction([](TDBToolkit& db) { return RunLineScript(db, kScript_5_1_1); },
                               DBVersion_5_1_2);
}

bool UpgradeFrom_5_1_2() {
  return RunUpgradeTransaction([](TDBToolkit& db) { return RunLineScript(db, kScript_5_1_2); },
                               DBVersion_5_2_0);
}

bool UpgradeFrom_5_2_0() {
  // Stored dates are yyyy-mm-dd; the caller's settings come back on every path.
  const TDateFormatScope dates('-', "yyyy/mm/dd");
  return RunUpgradeTransaction(
      [](TDBToolkit& db) {
        TDBRowList rows;
        if (!db.Select(std::string("SELECT COUNT(1) AS count ") + kBookings_5_2_0, rows)) return false;
        if (StrToIntDef(rows.front()["count"], 0) <= 0) return true;
        if (!db.Select(std::string("SELECT * ") + kBookings_5_2_0, rows)) return false;
        for (AnsiStringHash& row : rows) {
          // The join has two ID columns; the row keeps the first, the booking's.
          int id = 0;
          TDateTime date = 0;
          if (!TryStrToInt(row["ID"], id) || !TryStrToDate(row["BadgeDate"], date)) return false;
          if (!db.Exec("UPDATE AUBadge SET BadgeYear = ? WHERE BIID = ?;", {YearOf(date), id})) return false;
        }
        return true;
      },
      DBVersion_5_2_1);
}

bool ApplyScript_5_2_1(TDBToolkit& db) { return db.Exec(kBatch_5_2_1); }

bool UpgradeFrom_5_2_1() { return RunUpgradeTransaction(ApplyScript_5_2_1, DBVersion_5_3_0); }

bool UpgradeFrom_5_3_0() {
  return RunUpgradeTransaction([](TDBToolkit& db) { return db.Exec(kBatch_5_3_0); }, DBVersion_5_3_1);
}

bool UpgradeFrom_5_3_1() {
  // Both batches with the version: the renumbering must not run twice.
  return RunUpgradeTransaction(
      [](TDBToolkit& db) { return db.Exec(kBatch1_5_3_1) && db.Exec(kBatch2_5_3_1); }, DBVersion_5_4_0);
}
