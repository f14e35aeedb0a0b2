#pragma once
// Whole days between the run-time library's date value and the date pickers.
#include "DateTime.h"

#include <QDate>

inline QDate DateToQDate(TDateTime value) {
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  return QDate(year, month, day);
}

// The picker's day without a time part; an invalid QDate gives the zero date.
inline TDateTime QDateToDate(QDate date) {
  TDateTime value = 0;
  if (date.isValid()) TryEncodeDate(date.year(), date.month(), date.day(), value);
  return value;
}
