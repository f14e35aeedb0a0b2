#pragma once
// The badge data migration of the upgrade to 5.0.2, and the installation of
// the record services that the upgrade steps need. Lives above the record
// classes, in the start-up library.
#include "Tvumoupgradesteps.h"

// From 2010 on an AU with an issued badge gets an AU badge instead of an
// inspection badge: for every AU from 2010-01-01 that is not deleted and had a
// badge issued, its inspection badge booking is removed and an AU badge is
// booked in its place (count -1, the AU's date, reason 6, year 2010), unless
// the AU has one already. Each AU's removal and booking are one transaction,
// nested in the caller's (step 5.0.1 runs it inside its own). An AU whose
// date or booking cannot be read keeps its booking as it was and goes into
// left (number and plate, in AU order); the others are moved all the same.
// Failed when a read fails or a removal or booking is refused, with that AU's
// part undone and the rest left for the caller to roll back. The
// process-wide date settings are those of the caller again afterwards.
TBadgeMigration MigrateInspectionBadges(std::vector<TUnmigratedAU>& left);

// Installs MigrateInspectionBadges and the control-number check for the
// upgrade steps (SetUpgradeRecordServices).
void InstallRecordUpgradeServices();
