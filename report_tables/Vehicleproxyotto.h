/*
 * Assembles the proxy types for motorcycles and Otto engines from defect tables, families that add
 * a name prefix, and rules that choose the vehicles. Motorcycles, group 1 and group 2 with working
 * OBD are chosen without emission key or date. Groups 2 with defective OBD and 3 are split further
 * into Euro 4, 5 and 6 by key lists and registration windows. Each using name at the end joins one
 * family with one rule, and the three Euro classes of an OBD state share their family.
 */
#pragma once
// The motorcycle and Otto-engine categories of the AU statistics.
#include "Vehiclecategory.h"

inline constexpr DefectField KradNoGKatFields[] = {
    {"Keine", 0},
    {"Leerlaufdrehzahl", rbIdleSpeed},
    {"CO_bei_Leerlaufdrehzahl", rbIdleCO},
};
// These are the raised-idle bits, not the idle bits of the table above. A vehicle whose only
// defect has no row here matches no row at all, not even "Keine", since HasDefects(0) needs
// maengel to be 0.
inline constexpr DefectField KradGKatFields[] = {
    {"Keine", 0},
    {"erhoehete_Leerlaufdrehzahl", rbRaisedIdleSpeed},
    {"CO_bei_erhoehter_Leerlaufdrehzahl", rbRaisedIdleCO},
};
// The strings are the field names themselves, so their spelling is data: correcting one renames
// the field.
inline constexpr DefectField OttoUKatFields[] = {
    {"Keine", 0},
    {"Zuendzeitpunkt", rbIgnitionTiming},
    {"Schlieswinkel", rbDwellAngle},
    {"Leerlaufdrehzahl", rbIdleSpeed},
    {"CO_bei_Leerlaufdrehzahl", rbIdleCO},
};
// "CO_Bei_" with a capital B in this family only, as the guild's files have it.
inline constexpr DefectField OttoGKatNoOBDFields[] = {
    {"Keine", 0},
    {"Zuendzeitpunkt", rbIgnitionTiming},
    {"Leerlaufdrehzahl", rbIdleSpeed},
    {"CO_Bei_Leerlaufdrehzahl", rbIdleCO},
    {"CO_bei_erhoehter_Leerlaufdrehzahl", rbRaisedIdleCO},
    {"L_bei_erhoehter_Leerlaufdrehzahl", rbRaisedIdleLambda},
    {"Regelkreispruefung", rbClosedLoop},
};
// The lamp row sets this table apart from the one above: VehicleOfRow marks a group 2 vehicle with
// that bit as ersatzverfahren, so IsDefectOBD puts it here.
inline constexpr DefectField OttoGKatDefectOBDFields[] = {
    {"Keine", 0},
    {"Sichtpruefung_Kontrollleuchte", rbLampVisualCheck},
    {"Zuendzeitpunkt", rbIgnitionTiming},
    {"Leerlaufdrehzahl", rbIdleSpeed},
    {"CO_bei_Leerlaufdrehzahl", rbIdleCO},
    {"CO_bei_erhoehter_Leerlaufdrehzahl", rbRaisedIdleCO},
    {"L_bei_erhoehter_Leerlaufdrehzahl", rbRaisedIdleLambda},
    {"Regelkreispruefung", rbClosedLoop},
};
inline constexpr DefectField OttoGKatOBDFields[] = {
    {"Keine", 0},
    {"kein_Kommunikationsaufbau", rbNoCommunication},
    {"Pruefbereitschaft", rbReadiness},
    {"Fehlerspeicher", rbFaultMemory},
    {"Sichtpruefung_Kontrollleuchte", rbLampVisualCheck},
    {"Status_Kontrollleuchte", rbLampStatus},
    {"Ansteuerung_Kontrollleuchte", rbLampActivation},
    {"Signal_Regelsonde", rbProbeSignals},
    {"Leerlaufdrehzahl", rbIdleSpeed},
    {"CO_bei_erhoehter_Leerlaufdrehzahl", rbRaisedIdleCO},
    {"L_bei_erhoehter_Leerlaufdrehzahl", rbRaisedIdleLambda},
};

inline constexpr DefectFamily KradNoGKatFamily{"NoGKat_", KradNoGKatFields, false};
inline constexpr DefectFamily KradGKatFamily{"GKat_", KradGKatFields, false};
inline constexpr DefectFamily OttoUKatFamily{"UKat_", OttoUKatFields, false};
// Shares the prefix "GKat_" with KradGKatFamily, so the prefix alone does not tell the two
// families apart.
inline constexpr DefectFamily OttoGKatNoOBDFamily{"GKat_", OttoGKatNoOBDFields, false};
// Written with a small k, here and in "GkatOBD_", unlike "GKat_"; a comparison that heeds case
// tells them apart.
inline constexpr DefectFamily OttoGKatDefectOBDFamily{"GkatDefectOBD_", OttoGKatDefectOBDFields, false};
inline constexpr DefectFamily OttoGKatOBDFamily{"GkatOBD_", OttoGKatOBDFields, true};

using AbstractVehicleProxyOttoGKatDefectOBD = VehicleProxyFamily<OttoGKatDefectOBDFamily>;
using AbstractVehicleProxyOttoGKatOBD = VehicleProxyFamily<OttoGKatOBDFamily>;

// Otto engines of groups 2 (defective OBD) and 3 (OBD): a key of the Euro
// class's own lists takes the vehicle, a key of another Euro class refuses
// it; a key in no list is Euro 4, an empty key goes by the first registration.
constexpr unsigned OttoEu4Lists = InPKWEu4 | InLKWEu4;
// Car and truck lists are joined because the Otto categories make no such split: a key in either
// list decides the Euro class.
constexpr unsigned OttoEu5Lists = InPKWEu5 | InLKWEu5;
constexpr unsigned OttoEu6Lists = InPKWEu6 | InLKWEu6;

inline constexpr CategoryRule KradNoGKatRule = GroupRule(100);
inline constexpr CategoryRule KradGKatRule = GroupRule(101);
inline constexpr CategoryRule OttoUKatRule = GroupRule(1);
// Group 2 is divided by the OBD test: without the substitute procedure, a registration in 2004
// counts as working and one in 2007 as defective.
inline constexpr CategoryRule OttoGKatNoOBDRule = GroupRule(2, OBDTest::Working);
// The first outcome is for an empty key, the second for a key in no list. The window starts at 0
// rather than 2006, so a vehicle defective only through ersatzverfahren still fits: 2004-03-01 is
// 1078099200, below 1293836400. A missing date, stored as 0, fits too.
inline constexpr CategoryRule OttoGKatDefectOBDEu4Rule{
    2, OBDTest::Defect, true, OttoEu4Lists, KeyOutcome::ByDate, KeyOutcome::Take, {0, RegistrationFrom2011}};
// As for group 2, but without an OBD test and with no lower limit.
inline constexpr CategoryRule OttoGKatOBDEu4Rule{3,
                                                 OBDTest::None,
                                                 true,
                                                 OttoEu4Lists,
                                                 KeyOutcome::ByDate,
                                                 KeyOutcome::Take,
                                                 {NoLowerLimit, RegistrationFrom2011}};
// Example: an empty key with registration 2012-06-01 (1338508800) lies between 1293836400 and
// 1420066800, so it is Euro 5.
inline constexpr CategoryRule OttoGKatDefectOBDEu5Rule =
    OwnListThenDate(2, OBDTest::Defect, OttoEu5Lists, RegistrationFrom2011, RegistrationFrom2015);
inline constexpr CategoryRule OttoGKatOBDEu5Rule =
    OwnListThenDate(3, OBDTest::None, OttoEu5Lists, RegistrationFrom2011, RegistrationFrom2015);
// Begins where Euro 5 ends, so the two limits must change together, here and in the group 3 rules.
inline constexpr CategoryRule OttoGKatDefectOBDEu6Rule =
    OwnListThenDate(2, OBDTest::Defect, OttoEu6Lists, RegistrationFrom2015, RegistrationNone);
inline constexpr CategoryRule OttoGKatOBDEu6Rule =
    OwnListThenDate(3, OBDTest::None, OttoEu6Lists, RegistrationFrom2015, NoUpperLimit);

using VehicleProxyKradNoGKat = VehicleCategoryProxy<VehicleProxyFamily<KradNoGKatFamily>, KradNoGKatRule>;
using VehicleProxyKradGKat = VehicleCategoryProxy<VehicleProxyFamily<KradGKatFamily>, KradGKatRule>;
using VehicleProxyOttoUKat = VehicleCategoryProxy<VehicleProxyFamily<OttoUKatFamily>, OttoUKatRule>;
using VehicleProxyOttoGKatNoOBD =
    VehicleCategoryProxy<VehicleProxyFamily<OttoGKatNoOBDFamily>, OttoGKatNoOBDRule>;
using VehicleProxyOttoGKatDefectOBDEu4 =
    VehicleCategoryProxy<AbstractVehicleProxyOttoGKatDefectOBD, OttoGKatDefectOBDEu4Rule>;
using VehicleProxyOttoGKatOBDEu4 = VehicleCategoryProxy<AbstractVehicleProxyOttoGKatOBD, OttoGKatOBDEu4Rule>;
using VehicleProxyOttoGKatDefectOBDEu5 =
    VehicleCategoryProxy<AbstractVehicleProxyOttoGKatDefectOBD, OttoGKatDefectOBDEu5Rule>;
using VehicleProxyOttoGKatOBDEu5 = VehicleCategoryProxy<AbstractVehicleProxyOttoGKatOBD, OttoGKatOBDEu5Rule>;
using VehicleProxyOttoGKatDefectOBDEu6 =
    VehicleCategoryProxy<AbstractVehicleProxyOttoGKatDefectOBD, OttoGKatDefectOBDEu6Rule>;
using VehicleProxyOttoGKatOBDEu6 = VehicleCategoryProxy<AbstractVehicleProxyOttoGKatOBD, OttoGKatOBDEu6Rule>;
