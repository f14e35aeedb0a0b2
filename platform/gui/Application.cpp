#include "Application.h"

#include "DialogService.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

QtMessageHandler qtHandler = nullptr;

// What Qt says while the application object is made: held back, so that
// where no display is reached only the German sentence shows; told as it
// came once the object stands.
struct THeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<THeldMessage>& HeldMessages() {
  static std::vector<THeldMessage> held;
  return held;
}

void Tell(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (qtHandler)
    qtHandler(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void StartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    HeldMessages().push_back({type, context.category ? context.category : "", message});
    return;
  }
  std::fprintf(stderr,
               "VUMO braucht eine grafische Oberfläche, kann aber keine erreichen (DISPLAY=\"%s\", "
               "WAYLAND_DISPLAY=\"%s\"). Bitte starten Sie VUMO in Ihrer Arbeitsoberfläche, aus ihrem Menü "
               "oder einem Terminal darin.\n",
               qEnvironmentVariable("DISPLAY").toLocal8Bit().constData(),
               qEnvironmentVariable("WAYLAND_DISPLAY").toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}

// Installs StartMessage for the making of the application object.
int& WithStartMessages(int& argc) {
  qtHandler = qInstallMessageHandler(StartMessage);
  return argc;
}

}  // namespace

VumoApplication::VumoApplication(int& argc, char** argv) : QApplication(WithStartMessages(argc), argv) {
  qInstallMessageHandler(qtHandler);
  for (const THeldMessage& held : HeldMessages()) {
    const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
    Tell(held.type, context, held.text);
  }
  HeldMessages().clear();
  // Qt's own texts (file pickers, standard buttons) in German, as the rest.
  auto* translator = new QTranslator(this);
  if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(translator);
  else
    delete translator;
}

bool VumoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleCurrentException();
    return false;
  }
}

void SetApplicationFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSize(8);
  QApplication::setFont(font);
}
