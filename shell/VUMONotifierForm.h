#pragma once
// "VUMO Hinweise": what is due after the start, one line each, in the order
// of the collection. A double-click takes the user to where the line is
// settled; the list is collected again when that window has closed.
#include "Forms.h"
#include "VUMONotifications.h"

#include <QListWidget>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class TfrmMain;

// Opens the window that settles a line, with the reminders window as owner
// and the line's ID (the device, the person, the colour index 0 red,
// 1 yellow, 2 green; 0 otherwise). False when the window could not be
// created: the list then stays as it is.
using TNotifierOpener = std::function<bool(QWidget& owner, int32_t id)>;
// The windows of the higher folders, by reminder kind, filled by the program
// entry: 21 the glue seal booking (after the settings question), 22 the AU
// badge booking, 23 the particulate badge booking with its colour preset,
// 24 the GAP/GSP badge booking, 30 the device dialog, 40 the inspector
// dialog. A line whose kind has none cannot be settled here and shows
// disabled.
std::map<int32_t, TNotifierOpener>& NotifierOpeners();

class TfrmVUMONotifier : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmVUMONotifier(QWidget* owner = nullptr);

  // Appends the lines that are due now.
  void BuildNotifications();
  // Empties the list and collects it again.
  void RefreshNotifications();
  void lbNotificationsDblClick();

  // The entry of a line; none for a row out of range.
  std::optional<TNotifierEntry> Entry(int row) const;
  // Whether a double-click can settle a line of that kind: the backup needs
  // the main window's backup command, the others their opener.
  static bool CanSettle(int32_t kind);

  QListWidget* lbNotifications = nullptr;
  QPushButton* btnSchliessen = nullptr;

 protected:
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  // False when a window could not be created.
  bool SettleGlueBadges();
  bool Open(int32_t kind, int32_t id);
};

extern TfrmVUMONotifier* frmVUMONotifier;

// Message 1324: collects the reminders and shows their window modally when
// any is due.
void ShowRemindersWindow(TfrmMain& main);
