/*
 * Wraps Qt's tray icon, which exists only between Add and Remove, and translates its activation
 * reasons into the kTray numbers handed to OnNotify.
 */
#include "TrayIcon.h"

#include <QSystemTrayIcon>

namespace {

std::function<bool()>& TrayProbe() {
  static std::function<bool()> probe;
  return probe;
}

}  // namespace

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent) {}

TTrayIcon::~TTrayIcon() { Remove(); }

bool TTrayIcon::SystemTrayAvailable() {
  // A set probe decides alone; Qt is asked only while the stored function is empty.
  if (const auto& probe = TrayProbe()) return probe();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::SetSystemTrayProbe(std::function<bool()> probe) { TrayProbe() = std::move(probe); }

bool TTrayIcon::Add(const QIcon& icon, const QString& tip) {
  // A second Add keeps the icon and tip already shown; the new arguments are ignored.
  if (tray_) return true;
  if (!SystemTrayAvailable()) return false;
  tray_ = new QSystemTrayIcon(icon, this);
  // The tip held at most 127 characters.
  tray_->setToolTip(tip.left(127));
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    int message = 0;
    switch (reason) {
      case QSystemTrayIcon::DoubleClick:
        message = kTrayLeftDoubleClick;
        break;
      case QSystemTrayIcon::Context:
        message = kTrayRightButtonUp;
        break;
      case QSystemTrayIcon::Trigger:
        message = kTrayLeftButtonUp;
        break;
      case QSystemTrayIcon::MiddleClick:
        message = kTrayMiddleButtonUp;
        break;
      // Any other reason raises no OnNotify.
      default:
        return;
    }
    if (OnNotify) OnNotify(message);
  });
  tray_->show();
  return true;
}

// Clearing tray_ lets the destructor call this again after an explicit Remove, and lets a later
// Add create a fresh icon.
void TTrayIcon::Remove() {
  if (!tray_) return;
  tray_->hide();
  delete tray_;
  tray_ = nullptr;
}
