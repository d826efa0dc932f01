#pragma once

#include <QIcon>
#include <QString>

// The icon a desktop shows for an installed application, found through its .desktop entry and
// the icon theme. A null icon means none was found.
namespace ApplicationIcon {

// `applicationPath`: the application's executable, AppImage or install folder.
QIcon forApplicationPath(const QString &applicationPath);

} // namespace ApplicationIcon
