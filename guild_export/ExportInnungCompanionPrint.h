#pragma once
// The companion printout of the guild export as the run prints it: built,
// printed and shown over parent. The archive is written by then, so nothing
// here may stop the run: a failure is told and the run goes on.
class QWidget;
class TCompany;
class VehicleList;

// The wait dialog shows while the parts are built and is hidden on every
// path; a print result other than done or cancelled, and any exception, is
// shown in an error box. Never throws. The print result: REPORT_OK when the
// printout was shown (and closed), REPORT_CANCELLED, a part's failure (then
// nothing was shown), or -1 for an exception.
int PrintBegleitausdruck(QWidget* parent, int year, const TCompany& company);
// The same on the year's AUs as the export read them; they are used up.
int PrintBegleitausdruck(QWidget* parent, int year, const TCompany& company, VehicleList vehicles);
