#pragma once

#include <QIcon>
#include <QString>

// The icon a desktop shows for an installed application, found through its .desktop entry and
// the icon theme. A null icon means none was found.
namespace ApplicationIcon {

// `applicationPath`: the application's executable, AppImage, install folder or desktop entry.
QIcon forApplicationPath(const QString &applicationPath);

// Cuebrow's own icon in every drawn size, compiled into the program so that windows show it
// from the build folder as well as when installed.
QIcon cuebrowIcon();

} // namespace ApplicationIcon
