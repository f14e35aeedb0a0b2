/*
 * Builds one shared table that pairs a class name with a factory for that window, so a test can
 * loop over the windows without knowing their constructors. Case writes the entry for a form that
 * takes just a parent; a form with other arguments gets its own lambda in the list. No window
 * exists until a caller runs an entry's make, so reading the table alone creates no widget.
 */
#pragma once
// Every window of the program, made empty as its opener makes it, for the
// tables that go over all of them.
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "AUBadgeForm.h"
#include "AUDataForm.h"
#include "AURevisionForm.h"
#include "AboutForm.h"
#include "BadgesForm.h"
#include "CompanyDataForm.h"
#include "CustomerCarsForm.h"
#include "DeviceDataForm.h"
#include "ExportInnungForm.h"
#include "GAPBadgeForm.h"
#include "GAPDataForm.h"
#include "GAPRevisionForm.h"
#include "GeraeteauswahlForm.h"
#include "GlueBadgesForm.h"
#include "InspectionBadgeForm.h"
#include "InterneAURevisionForm.h"
#include "InterneGAPRevisionForm.h"
#include "MainForm.h"
#include "NewAUDataForm.h"
#include "NewDeviceDataForm.h"
#include "NewGAPDataForm.h"
#include "NewPersonDataForm.h"
#include "ParticleBadgeForm.h"
#include "ParticleBadgesForm.h"
#include "PersonDataForm.h"
#include "ProgramConfigurationForm.h"
#include "Statisticsform.h"
#include "Statisticsmonthselectform.h"
#include "TFrmMultiFin.h"
#include "VUMONotifierForm.h"
#include "VUMOUpdateNotifierForm.h"

struct TWindowCase {
  // Holds only the pointer, so the text must outlive the entry; the string literals used here do.
  const char* name;
  // Each call returns a new window that the caller owns. Entries must stay copyable, because the
  // vector copies them out of its braced list.
  std::function<std::unique_ptr<QWidget>()> make;
};

// Form must derive from QWidget and be constructible from nullptr.
template <class Form>
inline TWindowCase Case(const char* name) {
  // Without a parent the unique_ptr is the sole owner; deleting through QWidget is fine as its
  // destructor is virtual.
  return {name, [] { return std::unique_ptr<QWidget>(new Form(nullptr)); }};
}

inline const std::vector<TWindowCase>& Windows() {
  // Filled on the first call and kept until the program ends, so the returned reference stays
  // valid. A new form has to be added by hand, with its header above. TfrmMultiFIN is written out
  // because its constructor takes a VIN list before the parent; it gets an empty one.
  static const std::vector<TWindowCase> windows = {
      Case<TfrmMain>("TfrmMain"),
      Case<TfrmAboutDialog>("TfrmAboutDialog"),
      Case<TfrmProgramConfiguration>("TfrmProgramConfiguration"),
      Case<TfrmVUMONotifier>("TfrmVUMONotifier"),
      Case<TfrmVUMOUpdateNotifier>("TfrmVUMOUpdateNotifier"),
      Case<TfrmAuData>("TfrmAuData"),
      Case<TfrmNewAUDataForm>("TfrmNewAUDataForm"),
      {"TfrmMultiFIN", [] { return std::unique_ptr<QWidget>(new TfrmMultiFIN(VINList(), nullptr)); }},
      Case<TfrmCustomerCars>("TfrmCustomerCars"),
      Case<TfrmBadges>("TfrmBadges"),
      Case<TfrmAUBadge>("TfrmAUBadge"),
      Case<TfrmGlueBadge>("TfrmGlueBadge"),
      Case<TfrmGAPBadge>("TfrmGAPBadge"),
      Case<TfrmParticleBadges>("TfrmParticleBadges"),
      Case<TfrmInspectionBadge>("TfrmInspectionBadge"),
      Case<TfrmParticleBadge>("TfrmParticleBadge"),
      Case<TfrmGAPData>("TfrmGAPData"),
      Case<TfrmNewGAPDataForm>("TfrmNewGAPDataForm"),
      Case<TfrmPersons>("TfrmPersons"),
      Case<TfrmNewPersonDataForm>("TfrmNewPersonDataForm"),
      Case<TfrmDeviceData>("TfrmDeviceData"),
      Case<TfrmNewDeviceDataForm>("TfrmNewDeviceDataForm"),
      Case<TfrmGeraeteauswahl>("TfrmGeraeteauswahl"),
      Case<TfrmCompanyData>("TfrmCompanyData"),
      Case<TfrmAURevision>("TfrmAURevision"),
      Case<TfrmGAPRevision>("TfrmGAPRevision"),
      Case<TfrmInterneAURevision>("TfrmInterneAURevision"),
      Case<TfrmInterneGAPRevision>("TfrmInterneGAPRevision"),
      Case<TfrmStatistics>("TfrmStatistics"),
      Case<TfrmStatisticsMonthSelect>("TfrmStatisticsMonthSelect"),
      Case<TfrmExportInnung>("TfrmExportInnung"),
  };
  return windows;
}
