#pragma once
// The seventeen yearly statistics: two or three categories of one vehicle
// class counting into one table; the member order is the column order.
#include "Vehicleproxydiesel.h"
#include "Vehicleproxyotto.h"
#include "Vehicleproxywholetable.h"

using VehicleProxyOttoNoOBD =
    AbstractVehicleProxyWholeTable<VehicleProxyOttoGKatNoOBD, VehicleProxyOttoUKat, NoVehicleReportProxy>;
using VehicleProxyOttoEu4 = AbstractVehicleProxyWholeTable<VehicleProxyOttoGKatDefectOBDEu4,
                                                           VehicleProxyOttoGKatOBDEu4, NoVehicleReportProxy>;
using VehicleProxyOttoEu5 = AbstractVehicleProxyWholeTable<VehicleProxyOttoGKatDefectOBDEu5,
                                                           VehicleProxyOttoGKatOBDEu5, NoVehicleReportProxy>;
using VehicleProxyOttoEu6 = AbstractVehicleProxyWholeTable<VehicleProxyOttoGKatDefectOBDEu6,
                                                           VehicleProxyOttoGKatOBDEu6, NoVehicleReportProxy>;
using VehicleProxyDieselPKWEu4 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselPKWNoOBD, VehicleProxyDieselPKWDefectOBDEu4,
                                   VehicleProxyDieselPKWOBDEu4>;
using VehicleProxyDieselPKWEu5 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselPKWOBDEu5, VehicleProxyDieselPKWDefectOBDEu5,
                                   NoVehicleReportProxy>;
using VehicleProxyDieselPKWEu6 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselPKWOBDEu6, VehicleProxyDieselPKWDefectOBDEu6,
                                   NoVehicleReportProxy>;
using VehicleProxyDieselPKWGT35Eu4 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselPKWGT35NoOBD, VehicleProxyDieselPKWGT35DefectOBDEu4,
                                   VehicleProxyDieselPKWGT35OBDEu4>;
using VehicleProxyDieselPKWGT35Eu5 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselPKWGT35OBDEu5, VehicleProxyDieselPKWGT35DefectOBDEu5,
                                   NoVehicleReportProxy>;
using VehicleProxyDieselPKWGT35Eu6 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselPKWGT35OBDEu6, VehicleProxyDieselPKWGT35DefectOBDEu6,
                                   NoVehicleReportProxy>;
using VehicleProxyDieselLKWEu4 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselLKWNoOBD, VehicleProxyDieselLKWDefectOBDEu4,
                                   VehicleProxyDieselLKWOBDEu4>;
using VehicleProxyDieselLKWEu5 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselLKWOBDEu5, VehicleProxyDieselLKWDefectOBDEu5,
                                   NoVehicleReportProxy>;
using VehicleProxyDieselLKWEu6 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselLKWOBDEu6, VehicleProxyDieselLKWDefectOBDEu6,
                                   NoVehicleReportProxy>;
using VehicleProxyDieselLKWGT35Eu4 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselLKWGT35NoOBD, VehicleProxyDieselLKWGT35DefectOBDEu4,
                                   VehicleProxyDieselLKWGT35OBDEu4>;
using VehicleProxyDieselLKWGT35Eu5 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselLKWGT35OBDEu5, VehicleProxyDieselLKWGT35DefectOBDEu5,
                                   NoVehicleReportProxy>;
using VehicleProxyDieselLKWGT35Eu6 =
    AbstractVehicleProxyWholeTable<VehicleProxyDieselLKWGT35OBDEu6, VehicleProxyDieselLKWGT35DefectOBDEu6,
                                   NoVehicleReportProxy>;
using VehicleProxyKrad =
    AbstractVehicleProxyWholeTable<VehicleProxyKradNoGKat, VehicleProxyKradGKat, NoVehicleReportProxy>;
