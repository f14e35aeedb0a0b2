#include "ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// What a window manager adds around the client area before the window is
// shown and its real frame is known: a title bar and thin borders.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 36;
const char* const kFittedProperty = "vumoFittedIntoScreen";

// The client size for a wanted one within room, with room for the scroll
// bar that a cut dimension needs in the other.
QSize FittedSize(QSize wanted, const QSize& room, int scrollBar) {
  QSize size = wanted.boundedTo(room);
  if (size.height() < wanted.height()) size.setWidth(std::min(room.width(), size.width() + scrollBar));
  if (size.width() < wanted.width()) size.setHeight(std::min(room.height(), size.height() + scrollBar));
  return size;
}

QScrollArea* NewScrollArea(QWidget& window, QWidget* content) {
  auto* area = new QScrollArea(&window);
  area->setObjectName(QStringLiteral("screenFitScrollArea"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(false);
  area->setWidget(content);
  // A holder, no stop of the Tab key: the keys go from control to control.
  area->setFocusPolicy(Qt::NoFocus);
  return area;
}

void SetClientSize(QWidget& window, const QSize& size, bool fixed) {
  if (fixed) {
    window.setFixedSize(size);
    return;
  }
  window.setMinimumSize(window.minimumSize().boundedTo(size));
  window.resize(size);
}

// A fitted window fills most of the screen: it goes where all of it shows.
// Before the window manager has framed it, its position is its client
// area's, with the frame still to come around it.
void MoveInside(QWidget& window, const QRect& available) {
  const QRect client = window.geometry();
  QRect frame = window.frameGeometry();
  const bool framed = frame != client;
  if (!framed)
    frame = client.adjusted(-kFrameWidth / 2, -(kFrameHeight - kFrameWidth / 2), kFrameWidth / 2,
                            kFrameWidth / 2);
  const int x = std::clamp(frame.x(), available.left(),
                           std::max(available.left(), available.right() + 1 - frame.width()));
  const int y = std::clamp(frame.y(), available.top(),
                           std::max(available.top(), available.bottom() + 1 - frame.height()));
  window.move(framed ? QPoint(x, y) : QPoint(x, y) + (client.topLeft() - frame.topLeft()));
}

}  // namespace

bool FitIntoArea(QWidget& window, const QRect& availableArea) {
  if (window.property(kFittedProperty).toBool()) return false;
  const QSize available = availableArea.size();
  if (QLayout* layout = window.layout()) layout->activate();
  const QSize room(available.width() - kFrameWidth, available.height() - kFrameHeight);
  const QSize wanted = window.size().expandedTo(window.minimumSize());
  if (wanted.width() <= room.width() && wanted.height() <= room.height()) return false;
  window.setProperty(kFittedProperty, true);

  const bool fixed = window.minimumSize() == window.maximumSize();
  const int scrollBar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
  if (auto* main = qobject_cast<QMainWindow*>(&window)) {
    // Menu and status bar stay; the client area scrolls.
    QWidget* central = main->centralWidget();
    if (!central) return false;
    const QSize around = wanted - central->size();
    central->setMinimumSize(central->size());
    main->takeCentralWidget();
    main->setCentralWidget(NewScrollArea(window, central));
    const QSize client = FittedSize(central->size(), room - around, scrollBar);
    SetClientSize(window, client + around, fixed);
    MoveInside(window, availableArea);
    return true;
  }

  // The controls keep their places on a page of the window's size.
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("screenFitContent"));
  content->resize(wanted);
  content->setMinimumSize(wanted);
  if (QLayout* layout = window.layout()) content->setLayout(layout);
  for (QObject* child : window.children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow() || widget == content) continue;
    const QRect geometry = widget->geometry();
    const bool hidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    widget->setParent(content);
    widget->setGeometry(geometry);
    if (!hidden) widget->show();
  }
  QScrollArea* area = NewScrollArea(window, content);
  const QSize client = FittedSize(wanted, room, scrollBar);
  SetClientSize(window, client, fixed);
  area->setGeometry(0, 0, client.width(), client.height());
  area->show();
  MoveInside(window, availableArea);
  return true;
}

bool FitIntoScreen(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return false;
  return FitIntoArea(window, screen->availableGeometry());
}
