#include "Application.h"

#include "DialogService.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

VumoApplication::VumoApplication(int& argc, char** argv) : QApplication(argc, argv) {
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
