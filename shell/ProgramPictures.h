#pragma once
// The program's own pictures in the program folder's Icons/: the icon of its
// windows and of the tray, and the small menu pictures. Missing files give
// null icons; the windows then show none.
#include <QIcon>

#include <string>

// Every size the installation brings (16 to 256 pixels).
QIcon ProgramIcon();
// Icons/Menu/<name>.png.
QIcon MenuPicture(const std::string& name);
