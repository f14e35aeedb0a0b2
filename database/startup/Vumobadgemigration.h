#pragma once
// The badge data migration of the upgrade to 5.0.2, and the installation of
// the record services that the upgrade steps need. Lives above the record
// classes, in the start-up library.

// From 2010 on an AU with an issued badge gets an AU badge instead of an
// inspection badge: for every AU from 2010-01-01 that is not deleted and had a
// badge issued, its inspection badge booking is removed and an AU badge is
// booked in its place (count -1, the AU's date, reason 6, year 2010), unless
// the AU has one already. Each removal and each booking is a transaction of
// its own; their failures do not stop the loop. False when the AU query fails
// or an AU's date cannot be read (the AUs before it stay migrated). The
// process-wide date settings are those of the caller again afterwards.
bool MigrateInspectionBadges();

// Installs MigrateInspectionBadges and the control-number check for the
// upgrade steps (SetUpgradeRecordServices).
void InstallRecordUpgradeServices();
