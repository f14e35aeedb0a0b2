#pragma once
// What is due after the start: an overdue backup, badge stock at or below
// its threshold, devices due for maintenance or calibration, inspectors due
// for a training. Read from the database and the configuration; no Qt.
#include <cstdint>
#include <string>
#include <vector>

#include "DateTime.h"

// Reminder kinds; each line's entry says which one it is.
constexpr int32_t kNotifyBackup = 10;
constexpr int32_t kNotifyGlueBadges = 21;
constexpr int32_t kNotifyAUBadges = 22;
constexpr int32_t kNotifyParticleBadges = 23;  // ID: colour index 0 red, 1 yellow, 2 green
constexpr int32_t kNotifyGAPBadges = 24;
constexpr int32_t kNotifyDevice = 30;    // ID: the device
constexpr int32_t kNotifyTraining = 40;  // ID: the person

struct TNotifierEntry {
  int32_t Kind = 0;
  int32_t ID = 0;
};

struct TNotification {
  std::string Text;
  TNotifierEntry Entry;
};

// Reloads the configuration, then collects the lines in their fixed order:
// backup, glue seals, AU badges, GAP/GSP badges, particulate badges (red,
// yellow, green), maintenance, calibration, training. Settings that are no
// number count as 0; a LastBackupDate that is missing or no date counts as
// no backup at all. A query that fails adds nothing of its block.
std::vector<TNotification> CollectNotifications(TDateTime today);
