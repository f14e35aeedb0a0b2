#pragma once
// The AWN result files of the import benchmarks.
#include <cstdio>
#include <string>

// One file of a rotating kind (Otto with and without OBD, Diesel,
// motorcycle) for the vehicle of that number.
inline std::string AwnFile(int i, int vehicle) {
  static const char* methods[] = {"GAS_CL_CATALYST", "GAS_OBD_CATALYST", "SMOKE_OBD", "GAS_BIKE_CL_CATALYST"};
  char plate[32], vin[32], date[16];
  std::snprintf(plate, sizeof plate, "B-QA %d", 1000 + vehicle);
  std::snprintf(vin, sizeof vin, "WVWZZZ1JZXW%06d", vehicle);
  std::snprintf(date, sizeof date, "%02d.%02d.%d", 1 + i % 28, 1 + i % 12, 2010 + i % 12);
  const std::string method = methods[i % 4];
  return std::string(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)") + "\r\n" +
         "<RESULTS><RESULTSHEADER><VEHICLE><IDENT><REGISTRATION>" + plate +
         "</REGISTRATION><KEY2>0603</KEY2><KEY3>123</KEY3><VIN SOURCE=\"OBD\">" + vin +
         "</VIN><EMISSIONCODE>0456</EMISSIONCODE></IDENT><DATA><REGISTRATION_DATE>01.06.2005"
         "</REGISTRATION_DATE><TOTAL_WEIGHT_MAX>1800</TOTAL_WEIGHT_MAX></DATA></VEHICLE>"
         "</RESULTSHEADER><RESULT GL=\"5\" METHOD=\"" +
         method + "\"><HEADER><END_TEST>" + date +
         " 10:00:00</END_TEST><RESPONSIBLE_OPERATOR><NAME>Meier</NAME></RESPONSIBLE_OPERATOR>"
         "</HEADER>"
         "<SECTION OBJECT=\"VISUAL_INSPECTION\"><MEAS OBJECT=\"VISUAL_INSPECTION\"><VALUE "
         "RESULT=\"1\"/></MEAS></SECTION>"
         "<SECTION OBJECT=\"CONDITIONING\"><MEAS OBJECT=\"IGN_POINT\"><VALUE RESULT=\"1\">8"
         "</VALUE></MEAS><MEAS OBJECT=\"IDLE_SPEED\"><VALUE RESULT=\"1\">820</VALUE></MEAS>"
         "</SECTION><SECTION OBJECT=\"NATURAL_IDLE\"><MEAS OBJECT=\"SPEED\"><VALUE RESULT=\"1\">"
         "830</VALUE></MEAS><MEAS OBJECT=\"CO\"><VALUE RESULT=\"1\">0.02</VALUE></MEAS></SECTION>"
         "<SECTION OBJECT=\"OBD_CTRL\"><STEP OBJECT=\"TROUBLE_CODES\"><MEAS OBJECT=\"COUNT\">"
         "<VALUE RESULT=\"1\">0</VALUE></MEAS></STEP><STEP OBJECT=\"READINESS\"><SUMMARY><MEAS "
         "OBJECT=\"READINESS\"><VALUE RESULT=\"1\"/></MEAS></SUMMARY></STEP><SUMMARY><MEAS "
         "OBJECT=\"OBD_CTRL\"><VALUE RESULT=\"1\"/></MEAS></SUMMARY></SECTION>"
         "<SUMMARY><MEAS OBJECT=\"" +
         method +
         "\"><VALUE RESULT=\"1\"/></MEAS><MEAS "
         "OBJECT=\"PERMISSION\"><VALUE RESULT=\"1\"/></MEAS><MEAS OBJECT=\"NOTES\"><VALUE>"
         "Pr\xFC"
         "fung ohne Beanstandung</VALUE></MEAS></SUMMARY></RESULT></RESULTS>\r\n";
}
