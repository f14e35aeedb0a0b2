#include "ProgramPictures.h"

#include "AppPaths.h"

#include <QFileInfo>

namespace {

QString IconPath(const std::string& name) { return QString::fromStdString(JoinPath(GetAppDir(), "\\Icons\\" + name)); }

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (const char* name : {"vumo_16.png", "vumo_22.png", "vumo_32.png", "vumo_48.png", "vumo_64.png", "vumo_128.png",
                           "vumo.png"}) {
    const QString path = IconPath(name);
    if (QFileInfo(path).isFile()) icon.addFile(path);
  }
  return icon;
}

QIcon MenuPicture(const std::string& name) {
  const QString path = IconPath("Menu\\" + name + ".png");
  return QFileInfo(path).isFile() ? QIcon(path) : QIcon();
}
