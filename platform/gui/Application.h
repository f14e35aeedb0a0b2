#pragma once
// The application object of the program and its process-wide settings.
#include <QApplication>

#include "DialogService.h"  // TWaitCursor

// Speaks German in Qt's own dialogs too (the qtbase translations), and shows
// an exception that escaped an event as an error box with its message instead
// of ending the process; handlers connected through ConnectHandler never get
// this far.
// While it is being made, a display Qt cannot reach (no platform plugin
// starts: no display, or one that is gone) ends the process with a German
// sentence on stderr and exit code 1 instead of Qt's abort.
class VumoApplication : public QApplication {
 public:
  VumoApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The windows' font, Liberation Sans 8 pt, set once as the application font
// so that captions fit the fixed geometry of the windows.
void SetApplicationFont();
