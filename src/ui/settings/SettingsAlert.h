#pragma once

#include "ui/Theme.h"

#include <QIcon>
#include <QString>

class QMessageBox;
class QWidget;

// The alerts of the settings and welcome windows: a dark sheet on the window, answered with OK,
// that leaves the window running (no nested event loop). Returns the sheet, which deletes itself
// when closed.
namespace SettingsAlert {

QMessageBox *show(QWidget *window, const QString &message, const QString &informative, bool warning,
                  const QIcon &icon = {}, Theme::Surface surface = Theme::Surface::settings);

} // namespace SettingsAlert
