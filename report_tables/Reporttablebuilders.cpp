#include "Reporttablebuilders.h"

#include <array>

#include "Vehicleproxyyearly.h"

namespace {

const std::array<V33Category, 39> Categories = {{
    {"1", &FillReportTable<VehicleProxyOttoUKat>},
    {"2", &FillReportTable<VehicleProxyOttoGKatNoOBD>},
    {"2_E4_OFO", &FillReportTable<VehicleProxyOttoGKatDefectOBDEu4>},
    {"3_E4", &FillReportTable<VehicleProxyOttoGKatOBDEu4>},
    {"2_E5_OFO", &FillReportTable<VehicleProxyOttoGKatDefectOBDEu5>},
    {"3_E5", &FillReportTable<VehicleProxyOttoGKatOBDEu5>},
    {"2_E6_OFO", &FillReportTable<VehicleProxyOttoGKatDefectOBDEu6>},
    {"3_E6", &FillReportTable<VehicleProxyOttoGKatOBDEu6>},
    {"4_E4_NFZ", &FillReportTable<VehicleProxyDieselLKWNoOBD>},
    {"4_E4_NFZ_OFO", &FillReportTable<VehicleProxyDieselLKWDefectOBDEu4>},
    {"4_E4_PKW", &FillReportTable<VehicleProxyDieselPKWNoOBD>},
    {"4_E4_PKW_OFO", &FillReportTable<VehicleProxyDieselPKWDefectOBDEu4>},
    {"4_E5_NFZ_OFO", &FillReportTable<VehicleProxyDieselLKWDefectOBDEu5>},
    {"4_E5_PKW_OFO", &FillReportTable<VehicleProxyDieselPKWDefectOBDEu5>},
    {"4_E6_NFZ_OFO", &FillReportTable<VehicleProxyDieselLKWDefectOBDEu6>},
    {"4_E6_PKW_OFO", &FillReportTable<VehicleProxyDieselPKWDefectOBDEu6>},
    {"5_E4_NFZ", &FillReportTable<VehicleProxyDieselLKWGT35NoOBD>},
    {"5_E4_NFZ_OFO", &FillReportTable<VehicleProxyDieselLKWGT35DefectOBDEu4>},
    {"5_E4_PKW", &FillReportTable<VehicleProxyDieselPKWGT35NoOBD>},
    {"5_E4_PKW_OFO", &FillReportTable<VehicleProxyDieselPKWGT35DefectOBDEu4>},
    {"5_E5_NFZ_OFO", &FillReportTable<VehicleProxyDieselLKWGT35DefectOBDEu5>},
    {"5_E5_PKW_OFO", &FillReportTable<VehicleProxyDieselPKWGT35DefectOBDEu5>},
    {"5_E6_NFZ_OFO", &FillReportTable<VehicleProxyDieselLKWGT35DefectOBDEu6>},
    {"5_E6_PKW_OFO", &FillReportTable<VehicleProxyDieselPKWGT35DefectOBDEu6>},
    {"6_E4_NFZ", &FillReportTable<VehicleProxyDieselLKWOBDEu4>},
    {"6_E4_PKW", &FillReportTable<VehicleProxyDieselPKWOBDEu4>},
    {"6_E5_NFZ", &FillReportTable<VehicleProxyDieselLKWOBDEu5>},
    {"6_E5_PKW", &FillReportTable<VehicleProxyDieselPKWOBDEu5>},
    {"6_E6_NFZ", &FillReportTable<VehicleProxyDieselLKWOBDEu6>},
    {"6_E6_PKW", &FillReportTable<VehicleProxyDieselPKWOBDEu6>},
    {"7_E4_NFZ", &FillReportTable<VehicleProxyDieselLKWGT35OBDEu4>},
    {"7_E4_PKW", &FillReportTable<VehicleProxyDieselPKWGT35OBDEu4>},
    {"7_E5_NFZ", &FillReportTable<VehicleProxyDieselLKWGT35OBDEu5>},
    {"7_E5_PKW", &FillReportTable<VehicleProxyDieselPKWGT35OBDEu5>},
    {"7_E6_NFZ", &FillReportTable<VehicleProxyDieselLKWGT35OBDEu6>},
    {"7_E6_PKW", &FillReportTable<VehicleProxyDieselPKWGT35OBDEu6>},
    {"8", &FillReportTable<VehicleProxyKradNoGKat>},
    {"9", &FillReportTable<VehicleProxyKradGKat>},
    {"A", &FillReportTable<TotalTable>},
}};

// H to J are the cars over 3.5 t in the companion printout and the trucks up
// to 3.5 t in the statistics window, K to M the other way about.
const std::array<YearlyStatistic, 17> Companion = {{
    {"A", &FillReportTable<VehicleProxyOttoNoOBD>},
    {"B", &FillReportTable<VehicleProxyOttoEu4>},
    {"C", &FillReportTable<VehicleProxyOttoEu5>},
    {"D", &FillReportTable<VehicleProxyOttoEu6>},
    {"E", &FillReportTable<VehicleProxyDieselPKWEu4>},
    {"F", &FillReportTable<VehicleProxyDieselPKWEu5>},
    {"G", &FillReportTable<VehicleProxyDieselPKWEu6>},
    {"H", &FillReportTable<VehicleProxyDieselPKWGT35Eu4>},
    {"I", &FillReportTable<VehicleProxyDieselPKWGT35Eu5>},
    {"J", &FillReportTable<VehicleProxyDieselPKWGT35Eu6>},
    {"K", &FillReportTable<VehicleProxyDieselLKWEu4>},
    {"L", &FillReportTable<VehicleProxyDieselLKWEu5>},
    {"M", &FillReportTable<VehicleProxyDieselLKWEu6>},
    {"N", &FillReportTable<VehicleProxyDieselLKWGT35Eu4>},
    {"O", &FillReportTable<VehicleProxyDieselLKWGT35Eu5>},
    {"P", &FillReportTable<VehicleProxyDieselLKWGT35Eu6>},
    {"Q", &FillReportTable<VehicleProxyKrad>},
}};

const std::array<YearlyStatistic, 17> StatisticsWindow = {{
    {"A", &FillReportTable<VehicleProxyOttoNoOBD>},
    {"B", &FillReportTable<VehicleProxyOttoEu4>},
    {"C", &FillReportTable<VehicleProxyOttoEu5>},
    {"D", &FillReportTable<VehicleProxyOttoEu6>},
    {"E", &FillReportTable<VehicleProxyDieselPKWEu4>},
    {"F", &FillReportTable<VehicleProxyDieselPKWEu5>},
    {"G", &FillReportTable<VehicleProxyDieselPKWEu6>},
    {"H", &FillReportTable<VehicleProxyDieselLKWEu4>},
    {"I", &FillReportTable<VehicleProxyDieselLKWEu5>},
    {"J", &FillReportTable<VehicleProxyDieselLKWEu6>},
    {"K", &FillReportTable<VehicleProxyDieselPKWGT35Eu4>},
    {"L", &FillReportTable<VehicleProxyDieselPKWGT35Eu5>},
    {"M", &FillReportTable<VehicleProxyDieselPKWGT35Eu6>},
    {"N", &FillReportTable<VehicleProxyDieselLKWGT35Eu4>},
    {"O", &FillReportTable<VehicleProxyDieselLKWGT35Eu5>},
    {"P", &FillReportTable<VehicleProxyDieselLKWGT35Eu6>},
    {"Q", &FillReportTable<VehicleProxyKrad>},
}};

}  // namespace

std::span<const V33Category> V33Categories() { return Categories; }

std::span<const YearlyStatistic> YearlyStatisticsOfCompanion() { return Companion; }

std::span<const YearlyStatistic> YearlyStatisticsOfStatisticsWindow() { return StatisticsWindow; }
