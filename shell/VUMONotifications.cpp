/*
 * Builds the list of German reminder lines from the configured switches and thresholds, the badge
 * stocks and the due dates in the database. CollectNotifications takes one snapshot of the
 * settings and hands it, with today's date, to four collectors that append to the same vector, so
 * the order of the calls is the order of the lines. A collector whose switch is off or whose query
 * fails adds nothing, and the others still run.
 */
#include "VUMONotifications.h"

#include <cmath>
#include <cstdint>

#include "Lists.h"
#include "Strings.h"
#include "Taubadge.h"
#include "Tbitoolkit.h"
#include "Tdbobject.h"
#include "Tdbtoolkit_old.h"
#include "Tgapbadge.h"
#include "Tgluebadge.h"
#include "Tparticlebadge.h"
#include "Tvumoconfiguration.h"

namespace {

// Holds its own settings for one pass. A missing key reads as empty text, so as the number 0 and
// as switched off.
class TSettings {
 public:
  explicit TSettings(AnsiStringHash values) : values_(std::move(values)) {}
  std::string Text(const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
  }
  // One setting that is no number must not hide every other reminder.
  int32_t Number(const std::string& key) const { return StrToIntDef(Trim(Text(key)), 0); }
  // Exactly 1 counts as on: a stored "2" is off here, though it passes a test for > 0.
  bool On(const std::string& key) const { return Number(key) == 1; }

 private:
  AnsiStringHash values_;
};

// The id tells apart lines of one kind, such as the device or person concerned; 0 stands where
// there is no record to name.
void Add(std::vector<TNotification>& lines, std::string text, int32_t kind, int32_t id = 0) {
  lines.push_back({std::move(text), {kind, id}});
}

void CollectBackup(const TSettings& settings, TDateTime today, std::vector<TNotification>& lines) {
  if (!settings.On("BackupWarn")) return;
  // Whole days: the span carries no fraction.
  const TDateTime last = std::floor(DBDateValue(settings.Text("LastBackupDate")));
  // With a last backup on day 45000 and an interval of 7, due is 45007: nothing on day 45006, a
  // line saying 7 days on day 45007.
  const TDateTime due = last + settings.Number("BackupWarnInterval");
  // A span over 1000 days is taken as no backup at all and is tested first, so that line comes
  // whatever the interval is.
  const long long span = std::llround(std::fabs(today - last));
  if (span > 1000)
    Add(lines, "Es wurde noch keine Datensicherung durchgeführt. Bitte führen Sie eine Datensicherung durch!",
        kNotifyBackup);
  else if (today >= due)
    Add(lines,
        "Die letzte Datensicherung wurde vor " + std::to_string(span) +
            " Tagen durchgeführt. Bitte führen Sie eine Datensicherung durch!",
        kNotifyBackup);
}

// A stock that cannot be read counts as 0: the reminder then still shows,
// and the user looks at the stock rather than trusting a missing line.
// Sums are 64-bit: a year's bookings can pass what 32 bits hold.
int64_t Stock(const TBadgesBase& badge) {
  int64_t stock = 0;
  // Set to 0 again, so the result does not depend on what a failed call left in stock.
  if (!TBIToolkit().GetCurrentInventory(badge, stock)) stock = 0;
  return stock;
}

void CollectStock(const TSettings& settings, TDateTime today, std::vector<TNotification>& lines) {
  if (settings.Number("EnableGlueBadge") > 0 && settings.On("WarnGlueBadgeInventory")) {
    const int64_t stock = Stock(TGlueBadge());
    // The threshold itself still warns: with 10 set, a stock of 10 gives a line and 11 gives none.
    if (settings.Number("WarnGlueBadgeInventoryValue") >= stock)
      Add(lines, "Sie besitzen nur noch " + std::to_string(stock) + " KFZ-Klebesiegel.", kNotifyGlueBadges);
  }

  if (settings.On("WarnAUBadgeInventory")) {
    TAUBadge badge;
    // The year asked for is also the year named in the text, so both come from this one field.
    badge.BadgeYear = YearOf(today);
    const int64_t stock = Stock(badge);
    if (settings.Number("WarnAUBadgeInventoryValue") >= stock)
      Add(lines,
          "Sie besitzen nur noch " + std::to_string(stock) + " AU-Nachweissiegel für das Jahr " +
              std::to_string(badge.BadgeYear) + ".",
          kNotifyAUBadges);
  }

  if (settings.On("WarnGAPBadgeInventory") && settings.On("GAPActivated")) {
    const int64_t stock = Stock(TGAPBadge());
    if (settings.Number("WarnGAPBadgeInventoryValue") >= stock)
      Add(lines, "Sie besitzen nur noch " + std::to_string(stock) + " GAP- / GSP-Nachweissiegel.",
          kNotifyGAPBadges);
  }

  if (settings.On("WarnParticleBadgeInventory")) {
    struct TColour {
      int32_t color;
      const char* word;
    };
    static constexpr TColour kColours[] = {{pcRed, "rote"}, {pcYellow, "gelbe"}, {pcGreen, "grüne"}};
    const int32_t threshold = settings.Number("WarnParticleBadgeInventoryValue");
    TParticleBadge badge;
    // The one threshold applies to each colour by itself, so up to three lines can come. The id is
    // the colour's distance from pcRed, 0 for red.
    for (const TColour& colour : kColours) {
      badge.Color = colour.color;
      const int64_t stock = Stock(badge);
      if (threshold >= stock)
        Add(lines,
            "Sie besitzen nur noch " + std::to_string(stock) + " " + colour.word + " Feinstaubplaketten.",
            kNotifyParticleBadges, colour.color - pcRed);
    }
  }
}

void CollectDevices(const TSettings& settings, TDateTime today, std::vector<TNotification>& lines) {
  struct TDeviceDate {
    const char* switchKey;
    const char* daysKey;
    TDeviceDuty duty;
    const char* ending;
  };
  static constexpr TDeviceDate kDates[] = {
      {"WarnService", "WarnServiceDays", TDeviceDuty::Service, " eine Wartung geplant."},
      {"WarnCalibration", "WarnCalibrationDays", TDeviceDuty::Calibration, " eine Eichung geplant."},
  };
  for (const TDeviceDate& date : kDates) {
    if (!settings.On(date.switchKey)) continue;
    std::vector<TDeviceDue> rows;
    // A failed query skips this duty alone. Without a number of days the limit passed is today.
    if (!LoadDevicesDue(TDBToolkit(), date.duty, today + settings.Number(date.daysKey), rows)) continue;
    for (const TDeviceDue& row : rows)
      Add(lines, "Für Gerät \"" + row.name + "\" ist am " + row.date + date.ending, kNotifyDevice, row.id);
  }
}

// The word of a permission category in the training line; empty: no line.
std::string TrainingWord(int32_t permission, bool gapActivated) {
  switch (permission) {
    case 0:
      return "OTTO";
    case 1:
      return "Diesel bis 7,5 t";
    case 2:
      return "Diesel über 2,8 t";
    case 3:
      return "Kraftrad";
    case 4:
      return gapActivated ? "GAP" : "";
    case 5:
      return gapActivated ? "GSP" : "";
    default:
      return "unbekannte";
  }
}

void CollectTrainings(const TSettings& settings, TDateTime today, std::vector<TNotification>& lines) {
  if (!settings.On("WarnTraining")) return;
  std::vector<TTrainingDue> rows;
  if (!LoadTrainingsDue(TDBToolkit(), today + settings.Number("WarnTrainingDays"), rows)) return;
  const bool gapActivated = settings.On("GAPActivated");
  for (const TTrainingDue& row : rows) {
    const std::string word = TrainingWord(row.permission, gapActivated);
    if (word.empty()) continue;
    Add(lines,
        "Für Prüfer \"" + row.lastname + ", " + row.surname + "\" ist am " + row.date + " eine " + word +
            " Schulung geplant.",
        kNotifyTraining, row.personId);
  }
}

}  // namespace

std::vector<TNotification> CollectNotifications(TDateTime today) {
  // Settings changed while a reminder was settled count at once.
  ReloadConfiguration();
  // Copied after the reload, or the pass would work with the old values.
  const TSettings settings(ConfigMap);
  // The time of day is cut off, since the collectors add and compare whole days: 45007.6 becomes
  // 45007.
  today = std::floor(today);
  std::vector<TNotification> lines;
  CollectBackup(settings, today, lines);
  CollectStock(settings, today, lines);
  CollectDevices(settings, today, lines);
  CollectTrainings(settings, today, lines);
  return lines;
}
