#pragma once
// A window larger than the screen it opens on (a small screen, or a large
// scale factor) would put its buttons out of reach: it keeps its controls as
// laid out, inside a scroll area as large as the screen allows.
#include <QRect>
#include <QSize>

class QWidget;

// Fits window into the screen area available (its title bar and frame
// included) and moves it inside that area; true when it had to scroll. A
// window that fits is left as it is, and a window is fitted once.
bool FitIntoArea(QWidget& window, const QRect& available);
inline bool FitIntoArea(QWidget& window, const QSize& available) {
  return FitIntoArea(window, QRect(QPoint(0, 0), available));
}

// FitIntoArea with the available area of the screen the window opens on.
bool FitIntoScreen(QWidget& window);
