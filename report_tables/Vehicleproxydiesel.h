/*
 * Assembles the Diesel proxy types at compile time from constant data. A defect table lists named
 * masks, a family joins such a table to a name prefix, and a rule states which vehicles a category
 * takes: vehicle group, OBD test, emission key lists and, for some, a window of first
 * registration. Three alias templates pair a rule with the family of its OBD state, and the using
 * names at the end give each pairing its category name. Nothing here changes at run time; what a
 * category takes depends on the Vehicle fields that loading fills in.
 */
#pragma once
// The Diesel categories of the AU statistics: groups 4 (up to 3.5 t) and 5
// (over 3.5 t) without or with defective OBD, 6 and 7 with OBD; car (PKW)
// and truck (LKW) classes by emission key, Euro classes by key or first
// registration. No key is in two lists and no two windows of one class
// overlap, so at most one Diesel category takes a vehicle.
#include "Vehiclecategory.h"

// No lamp row here: for groups 4 and 5 VehicleOfRow sets ersatzverfahren when the
// rbLampVisualCheck bit is present, which makes IsDefectOBD true, so such a vehicle belongs to the
// defective-OBD table below. Under Vehicle::HasDefects the mask 0 of "Keine" matches only a
// vehicle with maengel 0.
inline constexpr DefectField DieselNoOBDFields[] = {
    {"Keine", 0},
    {"Leerlaufdrehzahl", rbIdleSpeed},
    {"Abregeldrehzahl", rbGovernedSpeed},
    {"Truebungswert", rbOpacity},
    {"Beschleunigungszeit", rbAccelerationTime},
};
// One vehicle can match several rows: with rbIdleSpeed and rbOpacity both set, HasDefects is true
// for "Leerlaufdrehzahl" and for "Truebungswert" but not for "Keine". The rows therefore need not
// add up to the number of vehicles.
inline constexpr DefectField DieselDefectOBDFields[] = {
    {"Keine", 0},
    {"Sichtpruefung_Kontrollleuchte", rbLampVisualCheck},
    {"Leerlaufdrehzahl", rbIdleSpeed},
    {"Abregeldrehzahl", rbGovernedSpeed},
    {"Truebungswert", rbOpacity},
    {"Beschleunigungszeit", rbAccelerationTime},
};
// For groups 6 and 7. The first rows are checks made through the OBD itself; the last four are the
// measurements the other two tables share.
inline constexpr DefectField DieselOBDFields[] = {
    {"Keine", 0},
    {"kein_Kommunikationsaufbau", rbNoCommunication},
    {"Pruefbereitschaft", rbReadiness},
    {"Fehlerspeicher", rbFaultMemory},
    {"Sichtpruefung_Kontrollleuchte", rbLampVisualCheck},
    {"Status_Kontrollleuchte", rbLampStatus},
    {"Ansteuerung_Kontrollleuchte", rbLampActivation},
    {"Leerlaufdrehzahl", rbIdleSpeed},
    {"Abregeldrehzahl", rbGovernedSpeed},
    {"Truebungswert", rbOpacity},
    {"Beschleunigungszeit", rbAccelerationTime},
};

// The prefix keeps apart field names that occur in all three tables, such as "Keine".
inline constexpr DefectFamily DieselNoOBDFamily{"NoOBD_", DieselNoOBDFields, false};
inline constexpr DefectFamily DieselDefectOBDFamily{"DefectOBD_", DieselDefectOBDFields, false};
inline constexpr DefectFamily DieselOBDFamily{"OBD_", DieselOBDFields, true};

using AbstractVehicleProxyDieselNoOBD = VehicleProxyFamily<DieselNoOBDFamily>;
using AbstractVehicleProxyDieselDefectOBD = VehicleProxyFamily<DieselDefectOBDFamily>;
using AbstractVehicleProxyDieselOBD = VehicleProxyFamily<DieselOBDFamily>;

// In the guild's order. Up to 3.5 t a key in no list defaults to the car
// classes, over 3.5 t to the truck classes.
inline constexpr CategoryRule DieselLKWNoOBDRule = OwnListOnly(4, OBDTest::Working, InLKWEu4);
// No registration window is given, so the key alone places a light truck; a group 4 vehicle whose
// key is in no list is left to the car rules.
inline constexpr CategoryRule DieselLKWDefectOBDEu4Rule = OwnListOnly(4, OBDTest::Defect, InLKWEu4);
inline constexpr CategoryRule DieselPKWNoOBDRule = AllButOtherLists(4, OBDTest::Working, InPKWEu4);
// Example: registered 2008-05-01, that is 1209600000, lies between 1136070000 and 1293836400 and
// so in this window. A vehicle from before 2006 can still be defective through ersatzverfahren,
// but its date lies below the window, so only its key can place it here.
inline constexpr CategoryRule DieselPKWDefectOBDEu4Rule =
    OwnListThenDate(4, OBDTest::Defect, InPKWEu4, RegistrationFrom2006, RegistrationFrom2011);
inline constexpr CategoryRule DieselLKWDefectOBDEu5Rule = OwnListOnly(4, OBDTest::Defect, InLKWEu5);
// Starts at the value where the Euro 4 window ends; the lower limit belongs to the window and the
// upper does not. 2010-12-31 is 1293753600 and still Euro 4, 2011-01-01 is 1293840000 and Euro 5.
// Move both limits together, or a gap or an overlap appears.
inline constexpr CategoryRule DieselPKWDefectOBDEu5Rule =
    OwnListThenDate(4, OBDTest::Defect, InPKWEu5, RegistrationFrom2011, RegistrationFrom2015);
inline constexpr CategoryRule DieselLKWDefectOBDEu6Rule = OwnListOnly(4, OBDTest::Defect, InLKWEu6);
// Ends at RegistrationNone, the value that stands for no date, which IsDefectOBD does not accept
// as a registration from 2006 on either.
inline constexpr CategoryRule DieselPKWDefectOBDEu6Rule =
    OwnListThenDate(4, OBDTest::Defect, InPKWEu6, RegistrationFrom2015, RegistrationNone);
// Over 3.5 t the roles swap: the truck rule is the one that also takes unlisted keys, and the car
// rule needs a key of its own list.
inline constexpr CategoryRule DieselLKWGT35NoOBDRule = AllButOtherLists(5, OBDTest::Working, InLKWEu4);
inline constexpr CategoryRule DieselLKWGT35DefectOBDEu4Rule =
    OwnListThenDate(5, OBDTest::Defect, InLKWEu4, RegistrationFrom2006, RegistrationFrom2011);
inline constexpr CategoryRule DieselPKWGT35NoOBDRule = OwnListOnly(5, OBDTest::Working, InPKWEu4);
inline constexpr CategoryRule DieselPKWGT35DefectOBDEu4Rule = OwnListOnly(5, OBDTest::Defect, InPKWEu4);
// The truck window closes at 2014, a year before the car window. A registration of 2014-06-01
// (1401580800) is Euro 6 by date in group 5 but Euro 5 in group 4.
inline constexpr CategoryRule DieselLKWGT35DefectOBDEu5Rule =
    OwnListThenDate(5, OBDTest::Defect, InLKWEu5, RegistrationFrom2011, RegistrationFrom2014);
inline constexpr CategoryRule DieselPKWGT35DefectOBDEu5Rule = OwnListOnly(5, OBDTest::Defect, InPKWEu5);
inline constexpr CategoryRule DieselLKWGT35DefectOBDEu6Rule =
    OwnListThenDate(5, OBDTest::Defect, InLKWEu6, RegistrationFrom2014, RegistrationNone);
inline constexpr CategoryRule DieselPKWGT35DefectOBDEu6Rule = OwnListOnly(5, OBDTest::Defect, InPKWEu6);
// Groups 6 and 7 carry no OBD test: IsDefectOBD is false for every group but 2, 4 and 5, so it
// could not split them.
inline constexpr CategoryRule DieselLKWOBDEu4Rule = OwnListOnly(6, OBDTest::None, InLKWEu4);
// Open at the bottom, unlike the defective-OBD window that starts in 2006: older vehicles with
// OBD, and those without a date (dateInitialReg 0), count as Euro 4 when the date decides.
inline constexpr CategoryRule DieselPKWOBDEu4Rule =
    OwnListThenDate(6, OBDTest::None, InPKWEu4, NoLowerLimit, RegistrationFrom2011);
inline constexpr CategoryRule DieselLKWOBDEu5Rule = OwnListOnly(6, OBDTest::None, InLKWEu5);
inline constexpr CategoryRule DieselPKWOBDEu5Rule =
    OwnListThenDate(6, OBDTest::None, InPKWEu5, RegistrationFrom2011, RegistrationFrom2015);
inline constexpr CategoryRule DieselLKWOBDEu6Rule = OwnListOnly(6, OBDTest::None, InLKWEu6);
inline constexpr CategoryRule DieselPKWOBDEu6Rule =
    OwnListThenDate(6, OBDTest::None, InPKWEu6, RegistrationFrom2015, NoUpperLimit);
// Group 7 uses the truck limits of group 5, 2011 and 2014, again with the window on the truck
// side.
inline constexpr CategoryRule DieselLKWGT35OBDEu4Rule =
    OwnListThenDate(7, OBDTest::None, InLKWEu4, NoLowerLimit, RegistrationFrom2011);
inline constexpr CategoryRule DieselPKWGT35OBDEu4Rule = OwnListOnly(7, OBDTest::None, InPKWEu4);
inline constexpr CategoryRule DieselLKWGT35OBDEu5Rule =
    OwnListThenDate(7, OBDTest::None, InLKWEu5, RegistrationFrom2011, RegistrationFrom2014);
inline constexpr CategoryRule DieselPKWGT35OBDEu5Rule = OwnListOnly(7, OBDTest::None, InPKWEu5);
inline constexpr CategoryRule DieselLKWGT35OBDEu6Rule =
    OwnListThenDate(7, OBDTest::None, InLKWEu6, RegistrationFrom2014, NoUpperLimit);
inline constexpr CategoryRule DieselPKWGT35OBDEu6Rule = OwnListOnly(7, OBDTest::None, InPKWEu6);

// The rule is a reference parameter, so the identity of the object, not its values, makes the
// type. The rules are inline constexpr for that reason to matter: one object serves the whole
// program, and a category is the same type in each source file that includes this header.
template <const CategoryRule& Rule>
using DieselNoOBD = VehicleCategoryProxy<AbstractVehicleProxyDieselNoOBD, Rule>;
template <const CategoryRule& Rule>
using DieselDefectOBD = VehicleCategoryProxy<AbstractVehicleProxyDieselDefectOBD, Rule>;
// The alias does not tie the rule's OBD test to the family; the using lines below keep that
// pairing, so a new category has to pick the alias that fits its rule.
template <const CategoryRule& Rule>
using DieselOBD = VehicleCategoryProxy<AbstractVehicleProxyDieselOBD, Rule>;

using VehicleProxyDieselLKWNoOBD = DieselNoOBD<DieselLKWNoOBDRule>;
using VehicleProxyDieselLKWDefectOBDEu4 = DieselDefectOBD<DieselLKWDefectOBDEu4Rule>;
using VehicleProxyDieselPKWNoOBD = DieselNoOBD<DieselPKWNoOBDRule>;
using VehicleProxyDieselPKWDefectOBDEu4 = DieselDefectOBD<DieselPKWDefectOBDEu4Rule>;
using VehicleProxyDieselLKWDefectOBDEu5 = DieselDefectOBD<DieselLKWDefectOBDEu5Rule>;
using VehicleProxyDieselPKWDefectOBDEu5 = DieselDefectOBD<DieselPKWDefectOBDEu5Rule>;
using VehicleProxyDieselLKWDefectOBDEu6 = DieselDefectOBD<DieselLKWDefectOBDEu6Rule>;
using VehicleProxyDieselPKWDefectOBDEu6 = DieselDefectOBD<DieselPKWDefectOBDEu6Rule>;
using VehicleProxyDieselLKWGT35NoOBD = DieselNoOBD<DieselLKWGT35NoOBDRule>;
using VehicleProxyDieselLKWGT35DefectOBDEu4 = DieselDefectOBD<DieselLKWGT35DefectOBDEu4Rule>;
using VehicleProxyDieselPKWGT35NoOBD = DieselNoOBD<DieselPKWGT35NoOBDRule>;
using VehicleProxyDieselPKWGT35DefectOBDEu4 = DieselDefectOBD<DieselPKWGT35DefectOBDEu4Rule>;
using VehicleProxyDieselLKWGT35DefectOBDEu5 = DieselDefectOBD<DieselLKWGT35DefectOBDEu5Rule>;
using VehicleProxyDieselPKWGT35DefectOBDEu5 = DieselDefectOBD<DieselPKWGT35DefectOBDEu5Rule>;
using VehicleProxyDieselLKWGT35DefectOBDEu6 = DieselDefectOBD<DieselLKWGT35DefectOBDEu6Rule>;
using VehicleProxyDieselPKWGT35DefectOBDEu6 = DieselDefectOBD<DieselPKWGT35DefectOBDEu6Rule>;
using VehicleProxyDieselLKWOBDEu4 = DieselOBD<DieselLKWOBDEu4Rule>;
using VehicleProxyDieselPKWOBDEu4 = DieselOBD<DieselPKWOBDEu4Rule>;
using VehicleProxyDieselLKWOBDEu5 = DieselOBD<DieselLKWOBDEu5Rule>;
using VehicleProxyDieselPKWOBDEu5 = DieselOBD<DieselPKWOBDEu5Rule>;
using VehicleProxyDieselLKWOBDEu6 = DieselOBD<DieselLKWOBDEu6Rule>;
using VehicleProxyDieselPKWOBDEu6 = DieselOBD<DieselPKWOBDEu6Rule>;
using VehicleProxyDieselLKWGT35OBDEu4 = DieselOBD<DieselLKWGT35OBDEu4Rule>;
using VehicleProxyDieselPKWGT35OBDEu4 = DieselOBD<DieselPKWGT35OBDEu4Rule>;
using VehicleProxyDieselLKWGT35OBDEu5 = DieselOBD<DieselLKWGT35OBDEu5Rule>;
using VehicleProxyDieselPKWGT35OBDEu5 = DieselOBD<DieselPKWGT35OBDEu5Rule>;
using VehicleProxyDieselLKWGT35OBDEu6 = DieselOBD<DieselLKWGT35OBDEu6Rule>;
using VehicleProxyDieselPKWGT35OBDEu6 = DieselOBD<DieselPKWGT35OBDEu6Rule>;
