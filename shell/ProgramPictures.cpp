/*
 * Builds icons from picture files in the program folder, adding just the files that exist, so a
 * partial set still gives a usable icon.
 */
#include "ProgramPictures.h"

#include "AppPaths.h"

#include <QFileInfo>

namespace {

QString IconPath(const std::string& name) {
  return QString::fromStdString(JoinPath(GetAppDir(), "\\Icons\\" + name));
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (const char* name : {"vumo_16.png", "vumo_22.png", "vumo_32.png", "vumo_48.png", "vumo_64.png",
                           "vumo_128.png", "vumo.png"}) {
    const QString path = IconPath(name);
    // Testing first keeps the icon null when nothing is found; QIcon may otherwise hold an entry
    // for a missing path.
    if (QFileInfo(path).isFile()) icon.addFile(path);
  }
  return icon;
}

// 16 px and, for a scaled display, 32 px: the icon picks the size it needs.
QIcon MenuPicture(const std::string& name) {
  QIcon icon;
  for (const std::string& file : {name + ".png", name + "_32.png"}) {
    const QString path = IconPath("Menu\\" + file);
    if (QFileInfo(path).isFile()) icon.addFile(path);
  }
  return icon;
}
