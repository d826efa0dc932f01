#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// The settings window's alerts: a dark sheet on the window, answered with OK, that leaves the
// window running (no nested event loop).
namespace SettingsAlert {

void show(QWidget *window, const QString &message, const QString &informative, bool warning,
          const QIcon &icon = {});

} // namespace SettingsAlert
