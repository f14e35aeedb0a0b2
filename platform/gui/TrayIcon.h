#pragma once
// The program's icon in the desktop's system tray. Where the desktop has no
// tray (offscreen, a desktop without one) Add does nothing and the program
// runs without it.
#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;

// The mouse messages a tray callback tells apart, by their window-message numbers.
constexpr int kTrayLeftButtonUp = 514;
constexpr int kTrayLeftDoubleClick = 515;
constexpr int kTrayRightButtonUp = 517;
constexpr int kTrayMiddleButtonUp = 520;

class TTrayIcon : public QObject {
 public:
  explicit TTrayIcon(QObject* parent = nullptr);
  ~TTrayIcon() override;

  // Shows the icon with its tip; false when the desktop has no tray.
  bool Add(const QIcon& icon, const QString& tip);
  void Remove();
  bool IsAdded() const { return tray_ != nullptr; }

  // Runs with the mouse message (kTray...) the user made on the icon.
  std::function<void(int mouseMessage)> OnNotify;

  // Whether the desktop offers a system tray.
  static bool SystemTrayAvailable();
  // Replaces the desktop's answer (tests stand in for a desktop with a
  // tray); an empty function puts the desktop's own answer back.
  static void SetSystemTrayProbe(std::function<bool()> probe);

 private:
  QSystemTrayIcon* tray_ = nullptr;
};
