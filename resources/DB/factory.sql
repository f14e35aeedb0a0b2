-- The factory database of a new installation, in the final schema (5.8.0).
-- The build turns this script into DB/VUMO-Factory.db below the program folder;
-- the tests build their databases from it too. The script is UTF-8; the build
-- stores its texts as Windows-1252, the form the database keeps.
-- Text literals use single quotes: SQLite reads a double-quoted word as a
-- column name first.

-- Configuration ----------------------------------------------------------------

CREATE TABLE VUMOConfiguration (
  DBVersion char(10) NOT NULL,
  TABFileDir char(255),
  BackupDir char(255),
  AutoBackup integer DEFAULT 0,
  AutoBackupInterval integer DEFAULT 0,
  LastBackupDate date,
  BackupWarn integer DEFAULT 0,
  BackupWarnInterval integer DEFAULT 0,
  WarnInspectionBadgeInventory integer DEFAULT 0,
  WarnInspectionBadgeInventoryValue integer DEFAULT 0,
  WarnGlueBadgeInventory integer DEFAULT 0,
  WarnGlueBadgeInventoryValue integer DEFAULT 0,
  WarnTraining integer DEFAULT 0,
  WarnTrainingDays integer DEFAULT 0,
  WarnService integer DEFAULT 0,
  WarnServiceDays integer DEFAULT 0,
  WarnCalibration integer DEFAULT 0,
  WarnCalibrationDays integer DEFAULT 0,
  WarnNextExamination integer DEFAULT 0,
  WarnNextExaminationDays integer DEFAULT 0,
  AutoStart integer DEFAULT 0,
  EnableGlueBadge integer DEFAULT 0,
  WarnAUBadgeInventory integer DEFAULT 0,
  WarnAUBadgeInventoryValue integer DEFAULT 0,
  WarnParticleBadgeInventory integer DEFAULT 0,
  WarnParticleBadgeInventoryValue integer DEFAULT 0,
  CheckForUpdates boolean DEFAULT 0,
  WindowHideState integer DEFAULT 0,
  GAPActivated integer DEFAULT 0,
  WarnGAPBadgeInventory integer DEFAULT 0,
  WarnGAPBadgeInventoryValue integer DEFAULT 0,
  XMLFileDir char(255),
  AUImport integer DEFAULT 0,
  AlwaysAssignAUBadge integer DEFAULT 0,
  ignoreDuplicatedAUImport BOOLEAN DEFAULT 0 NOT NULL
);

-- The one configuration row. The folders stay empty: the first start fills
-- BackupDir and TABFileDir below the program folder.
INSERT INTO VUMOConfiguration (
  DBVersion, TABFileDir, BackupDir,
  AutoBackup, AutoBackupInterval, LastBackupDate, BackupWarn, BackupWarnInterval,
  WarnInspectionBadgeInventory, WarnInspectionBadgeInventoryValue,
  WarnGlueBadgeInventory, WarnGlueBadgeInventoryValue,
  WarnTraining, WarnTrainingDays, WarnService, WarnServiceDays,
  WarnCalibration, WarnCalibrationDays, WarnNextExamination, WarnNextExaminationDays,
  AutoStart, EnableGlueBadge, WarnAUBadgeInventory, WarnAUBadgeInventoryValue,
  WarnParticleBadgeInventory, WarnParticleBadgeInventoryValue,
  CheckForUpdates, WindowHideState, GAPActivated,
  WarnGAPBadgeInventory, WarnGAPBadgeInventoryValue, XMLFileDir,
  AUImport, AlwaysAssignAUBadge, ignoreDuplicatedAUImport)
VALUES (
  '5.8.0.0', '', '',
  -- weekly automatic backup; remind after 14 days without one; no backup yet
  -- (the zero date 1899-12-30 reads back as no date)
  1, 7, '1899-12-30', 1, 14,
  -- inspection badges are no longer kept in stock
  0, 0,
  -- glue seals are off (EnableGlueBadge 0), so their warning is off too
  0, 0,
  -- trainings 30 days ahead, maintenance and calibration 14 days ahead
  1, 30, 1, 14,
  1, 14, 0, 0,
  -- no autostart, no glue seals; warn below 10 AU badges
  0, 0, 1, 10,
  -- warn below 10 particulate stickers
  1, 10,
  -- no update check until the service host is set; tray notice shown; no GAP/GSP
  0, 0, 0,
  -- warn below 15 GAP/GSP seals, as an upgraded database has it; XML folder unused
  1, 15, '',
  -- import of AU result files on; the AU badge only for passed inspections;
  -- duplicates are refused
  1, 0, 0);

CREATE TABLE VUMOUserSettings (
  setting char(64) PRIMARY KEY NOT NULL,
  value varchar(1024)
);
INSERT INTO VUMOUserSettings (setting, value) VALUES ('SEARCH_FIELDS_AUDATAFORM_SGAU', '48');
INSERT INTO VUMOUserSettings (setting, value) VALUES ('SEARCH_FIELDS_GAPDATAFORM_SGGAP', '24');
INSERT INTO VUMOUserSettings (setting, value) VALUES ('SEARCH_FIELDS_AUVEHICLESELECTFORM_SGVEHICLESELECT', '20');

-- AU inspections ---------------------------------------------------------------

CREATE TABLE AUs (
  ID integer PRIMARY KEY,
  VehicleID integer DEFAULT 0,
  Comment text,
  InspectorID integer DEFAULT 0,
  AUDate date,
  AUResult integer DEFAULT 0,
  PlateAssigned integer DEFAULT 0,
  PlateUntil date,
  AUResultBitMask integer DEFAULT 0,
  MeasurementID integer DEFAULT 0,
  Deleted integer DEFAULT 0,
  IncompleteMask integer DEFAULT 0,
  Guideline INT NOT NULL DEFAULT 4,
  UsingErsatzverfahren BOOLEAN DEFAULT 0 NOT NULL,
  IncompleteSurvey BOOLEAN DEFAULT 0 NOT NULL
);

-- Measured values keep numeric affinity: whole numbers read back as written,
-- fractions compare as numbers.
CREATE TABLE Measurements (
  ID integer PRIMARY KEY,
  IdleRPM numeric,
  IgnitionTiming numeric,
  CloseAngle numeric,
  IdleCOEmission numeric,
  IncIdleRPM numeric,
  IncIdleLambda numeric,
  IncIdleCO numeric,
  ClosedLoop integer,
  CheckReady integer,
  ErrorMemory integer,
  Regulation integer,
  Opacity numeric,
  AccTime numeric
);

CREATE TABLE Protocols(
  ID integer PRIMARY KEY,
  id_AU integer NOT NULL,
  data BLOB NOT NULL,
  datetimestamp DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  filename varchar(255) NOT NULL,
  importSuccess BOOLEAN NOT NULL,
  compressed BOOLEAN NOT NULL DEFAULT 0,
  FOREIGN KEY(id_AU) REFERENCES AUs(id)
);

-- Vehicles ---------------------------------------------------------------------

CREATE TABLE Vehicle (
  ID integer PRIMARY KEY,
  LicensePlate char(15) NOT NULL,
  KBA2 char(4),
  KBA3 char(3),
  VehicleGroupID integer DEFAULT 0,
  InitialRegistration date DEFAULT NULL,
  EmissionCode varchar(4) DEFAULT '',
  HasNoEmissionCode BOOLEAN DEFAULT 1 NOT NULL,
  HasNoRegistration BOOLEAN DEFAULT 0 NOT NULL
);

CREATE TABLE VINTypes (
  id INT PRIMARY KEY NOT NULL,
  description VARCHAR(255) NOT NULL
);
INSERT INTO VINTypes VALUES (0, 'Undefined');
INSERT INTO VINTypes VALUES (1, 'Hand');
INSERT INTO VINTypes VALUES (2, 'OBD');

CREATE TABLE VINs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  id_vehicle INT NOT NULL,
  vin VARCHAR(17) NOT NULL,
  type INT NOT NULL,
  FOREIGN KEY(id_vehicle) REFERENCES vehicle(id),
  FOREIGN KEY(type) REFERENCES VINTypes(id)
);
CREATE INDEX id_vehicle ON VINs (id_vehicle, vin);

CREATE VIEW viewVehicleVin AS
  SELECT v.id as ID, LicensePlate, KBA2, KBA3, VehicleGroupID, InitialRegistration,
         EmissionCode, HasNoEmissionCode, HasNoRegistration, VIN, vin.type as VINType
  FROM Vehicle v JOIN VINs vin on v.id = vin.id_vehicle;

CREATE TABLE VehicleExtInfo (
  VehicleID integer PRIMARY KEY NOT NULL,
  KBA1 char(8),
  GASMode integer,
  VehicleManufacturerID integer,
  VehicleTypeID integer
);

-- The vehicle catalogue; its rows come with the vehicle data file.
CREATE TABLE VehicleManufacturer (
  ID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  KBA2 char(4),
  Manufacturer char(128)
);
CREATE INDEX VehicleManufacturer_Index_KBA2 ON VehicleManufacturer (KBA2);

CREATE TABLE VehicleMode (
  ID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  KBA1 char(10),
  Mode char(128)
);
CREATE INDEX VehicleMode_Index_KBA1 ON VehicleMode (KBA1);

CREATE TABLE VehicleType (
  ID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  KBA2 char(4),
  KBA3 char(3),
  Type char(128)
);
CREATE INDEX VehicleType_Index_KBA2_KBA3 ON VehicleType (KBA2, KBA3);

CREATE TABLE Propulsion (
  ID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  Name char(50)
);
INSERT INTO Propulsion (ID, Name) VALUES (1, 'Flüssiggas');
INSERT INTO Propulsion (ID, Name) VALUES (2, 'Benzin / Flüssiggas');
INSERT INTO Propulsion (ID, Name) VALUES (3, 'Benzin / komp. Erdgas');
INSERT INTO Propulsion (ID, Name) VALUES (4, 'Erdgas NG');
INSERT INTO Propulsion (ID, Name) VALUES (5, 'Methan');
INSERT INTO Propulsion (ID, Name) VALUES (6, 'Benzin / Methan');
INSERT INTO Propulsion (ID, Name) VALUES (7, 'Hybr. Erdgas / E');

-- Vehicle groups as the AU guideline divides them; the AU entry lists 1 to 7
-- and 100, 101 by ascending ID, so these names are what the user picks from.
CREATE TABLE VehicleGroups (
  ID integer PRIMARY KEY,
  Name text
);
INSERT INTO VehicleGroups (ID, Name) VALUES (1, 'Otto ohne G-Kat');
INSERT INTO VehicleGroups (ID, Name) VALUES (2, 'Otto mit G-Kat');
INSERT INTO VehicleGroups (ID, Name) VALUES (3, 'Otto mit OBD');
INSERT INTO VehicleGroups (ID, Name) VALUES (4, 'Diesel bis 3,5 t');
INSERT INTO VehicleGroups (ID, Name) VALUES (5, 'Diesel über 3,5 t');
INSERT INTO VehicleGroups (ID, Name) VALUES (6, 'Diesel mit OBD bis 3,5 t');
INSERT INTO VehicleGroups (ID, Name) VALUES (7, 'Diesel mit OBD über 3,5 t');
-- group 8: an imported AU whose test method the file does not name
INSERT INTO VehicleGroups (ID, Name) VALUES (8, 'Unbekannt');
INSERT INTO VehicleGroups (ID, Name) VALUES (100, 'Kraftrad ohne G-Kat');
INSERT INTO VehicleGroups (ID, Name) VALUES (101, 'Kraftrad mit G-Kat');

-- Inspectors, company, devices ---------------------------------------------------

-- GAPAssignedPerson comes last, where the upgrade to 5.0.2 adds it.
CREATE TABLE Persons (
  ID integer PRIMARY KEY,
  Surname text,
  Lastname text,
  IdentString text,
  AUResponsiblePerson integer DEFAULT 0,
  AUAssignedPerson integer DEFAULT 0,
  Deleted integer DEFAULT 0,
  IsDefault integer DEFAULT 0,
  GAPAssignedPerson integer DEFAULT 0
);

CREATE TABLE PersonsRelAUCheckPermissions (
  PersonID integer NOT NULL,
  AUPermID integer NOT NULL,
  LastTraining date,
  NextTraining date
);

-- The workshop's own row (ID 1) is written by the company data window.
CREATE TABLE CompanyData (
  ID integer PRIMARY KEY,
  Name text,
  Street text,
  ZIP text,
  City text,
  Phone text,
  Fax text,
  EMail text,
  AUControlNumber text,
  GAPControlNumber varchar(32),
  GAPorGSP integer DEFAULT 0
);

CREATE TABLE Devices (
  ID integer PRIMARY KEY,
  DevName text,
  Manufacturer text,
  Description text,
  InternalName text,
  IntervalService integer DEFAULT 0,
  LastService date,
  NextService date,
  LastCalibrate date,
  NextCalibrate date,
  IntervalCalibrate integer DEFAULT 0
);

-- Badge stock --------------------------------------------------------------------

CREATE TABLE BadgesInventory (
  ID integer PRIMARY KEY,
  BadgeTypeID integer NOT NULL,
  Count integer DEFAULT 0,
  Comment text,
  BadgeDate date,
  BadgeReasonID integer DEFAULT 0,
  Deleted integer DEFAULT 0
);
CREATE INDEX `BadgesInventory_ID_desc` ON `BadgesInventory` ( `ID` DESC );
CREATE INDEX `BadgesInventory_Badgedate_desc` ON `BadgesInventory` ( `BadgeDate` DESC );

-- The badge window recognises types 2, 4 and 5 by these exact names.
CREATE TABLE BadgesTypes (
  ID integer PRIMARY KEY,
  Type text
);
INSERT INTO BadgesTypes (ID, Type) VALUES (1, 'AU-Plakette');
INSERT INTO BadgesTypes (ID, Type) VALUES (2, 'AU-Nachweissiegel');
INSERT INTO BadgesTypes (ID, Type) VALUES (3, 'KFZ-Klebesiegel');
INSERT INTO BadgesTypes (ID, Type) VALUES (4, 'Feinstaub');
INSERT INTO BadgesTypes (ID, Type) VALUES (5, 'GAP- / GSP-Siegel');

-- Up to 10 the reasons of an issue, from 11 on those of a receipt. 6 and 7 are
-- booked by the inspection records themselves and never offered in a dialog.
CREATE TABLE BadgesReasons (
  ID integer PRIMARY KEY,
  Reason text
);
INSERT INTO BadgesReasons (ID, Reason) VALUES (1, 'Ausgabe');
INSERT INTO BadgesReasons (ID, Reason) VALUES (2, 'Verlust');
INSERT INTO BadgesReasons (ID, Reason) VALUES (3, 'Beschädigung');
INSERT INTO BadgesReasons (ID, Reason) VALUES (4, 'Diebstahl');
INSERT INTO BadgesReasons (ID, Reason) VALUES (5, 'Rückgabe an Lieferanten');
INSERT INTO BadgesReasons (ID, Reason) VALUES (6, 'Zuteilung');
INSERT INTO BadgesReasons (ID, Reason) VALUES (7, 'Siegel verklebt');
INSERT INTO BadgesReasons (ID, Reason) VALUES (11, 'Lieferung');
INSERT INTO BadgesReasons (ID, Reason) VALUES (12, 'Anfangsbestand');
INSERT INTO BadgesReasons (ID, Reason) VALUES (13, 'Fehleingabe');

CREATE TABLE InspectionBadge (
  ID integer PRIMARY KEY,
  BIID integer,
  AUID integer DEFAULT 0,
  BadgeYear integer DEFAULT 0
);

CREATE TABLE AUBadge (
  ID integer PRIMARY KEY,
  BIID integer,
  AUID integer DEFAULT 0,
  BadgeYear integer DEFAULT 0
);
CREATE INDEX `AUBadge_BIID` ON `AUBadge` (`BIID`);

-- A seal taken into stock by a range receipt writes only BIID, NumberPrefix and
-- BadgeNumber: the other links must read 0 (in stock).
CREATE TABLE GlueBadge (
  ID integer PRIMARY KEY,
  BIID integer,
  BIAID integer DEFAULT 0,
  AUID integer DEFAULT 0,
  ParticleBadgeID integer DEFAULT 0,
  NumberPrefix text,
  BadgeNumber integer DEFAULT 0
);

CREATE TABLE ParticleBadge (
  ID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  BIID integer,
  Color integer,
  VehicleID integer,
  Country integer,
  KBA1 char(2),
  VehicleType integer,
  EngineType integer
);

CREATE TABLE GAPBadge (
  ID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  BIID integer,
  GAPID integer
);

-- GAP/GSP inspections ------------------------------------------------------------

CREATE TABLE GAP (
  ID integer PRIMARY KEY NOT NULL,
  VehicleID integer,
  InspectorID integer,
  GAPDate date,
  GasCheck integer,
  VisualCheck integer,
  VisualCheckComment text,
  FunctionalCheck integer,
  FunctionalCheckComment text,
  TightnessCheck integer,
  TightnessCheckComment text,
  GAPResult integer,
  Sign char(50),
  Code integer,
  PropulsionID integer,
  MoreChanges integer,
  PlateAssigned integer,
  LastPrintDate date DEFAULT NULL,
  Deleted integer,
  VehicleManufacturerText TEXT DEFAULT '',
  VehicleTypeText TEXT DEFAULT ''
);

-- Internal audits ------------------------------------------------------------------

CREATE TABLE Revisions (
  ID integer PRIMARY KEY NOT NULL,
  RevDate date DEFAULT NULL,
  LastChanged date DEFAULT NULL
);

CREATE TABLE RevisionAnswers (
  RevisionID integer NOT NULL,
  QuestionID integer NOT NULL,
  NextExamination date DEFAULT NULL,
  Comment text,
  Answer integer DEFAULT '0',
  PRIMARY KEY (RevisionID, QuestionID)
);

CREATE TABLE RevisionQuestions (
  ID integer,
  Question text
);
-- The AU checklist: 1.x staff, 2.x inspections, 3.x badges, 4.x test devices,
-- 5.x information on carrying out the AU.
INSERT INTO RevisionQuestions (ID, Question) VALUES (11, 'Sind alle verantwortlichen Personen und Fachkräfte schriftlich benannt und haben sie ihre Benennung durch eine Unterschrift bestätigt?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (12, 'Sind alle verantwortlichen Personen und Fachkräfte der anerkennenden Stelle benannt bzw. ausgeschiedene Personen gestrichen?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (13, 'Sind für alle verantwortlichen Personen und Fachkräfte die absolvierten Schulungen im AU-Schulungsplan dokumentiert?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (14, 'Sind die jeweils nächsten Wiederholungsschulungen geplant und ist die Vorplanung im AU-Schulungsplan dokumentiert?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (15, 'Liegen die Schulungsbescheinigungen vor?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (21, 'Sind alle durchgeführten AU im AU-Prüfnachweis erfasst?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (22, 'Sind alle Daten der AU-Prüfbescheinigungen in den AU-Prüfnachweis aufgenommen worden?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (31, 'Sind alle ausgegebenen AU-Nachweissiegel und Plaketten im Bestandsnachweis erfasst?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (41, 'Sind alle AU-Prüfgeräte im Geräteverzeichnis erfasst?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (42, 'Sind die Eichungen aller AU-Prüfgeräte gültig und nachgewiesen?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (43, 'Sind die Wartungen aller AU-Prüfgeräte fristgerecht durchgeführt und dokumentiert?');
INSERT INTO RevisionQuestions (ID, Question) VALUES (51, 'Liegen die aktuellen Informationen und Richtlinien zur Durchführung der AU vor und sind sie allen Fachkräften bekannt?');

CREATE TABLE GAPRevisions (
  ID integer PRIMARY KEY NOT NULL,
  RevDate date DEFAULT NULL,
  LastChanged date DEFAULT NULL
);

CREATE TABLE GAPRevisionAnswers (
  RevisionID integer NOT NULL,
  QuestionID integer NOT NULL,
  NextExamination date DEFAULT NULL,
  Comment text,
  Answer integer DEFAULT '0',
  PRIMARY KEY (RevisionID, QuestionID)
);

CREATE TABLE GAPRevisionQuestions (
  ID integer,
  Question text
);
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (11, 'Sind alle verantwortlichen Personen und Fachkräfte schriftlich benannt und haben sie ihre Benennung durch eine Unterschrift bestätigt?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (12, 'Sind alle verantwortlichen Personen und Fachkräfte der anerkennenden Stelle benannt bzw. ausgeschiedene Personen gestrichen?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (13, 'Sind für alle verantwortlichen Personen und Fachkräfte die absolvierten Schulungen im GAP- / GSP-Schulungsplan dokumentiert?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (14, 'Sind die jeweils nächsten Wiederholungsschulungen geplant und ist die Vorplanung im GAP- / GSP-Schulungsplan dokumentiert?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (15, 'Liegen die Schulungsbescheinigungen vor?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (21, 'Sind alle durchgeführten GAP und GSP im Prüfnachweisblatt erfasst?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (22, 'Sind alle Daten aus dem GAP- / GSP-Nachweis in das Prüfnachweisblatt aufgenommen worden?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (31, 'Sind alle ausgegebenen GAP- / GSP-Nachweis-Siegel im Bestandsnachweis GAP- / GSP-Nachweis-Siegel erfasst?');
