#include "ui/settings/SettingsAlert.h"

#include "ui/Theme.h"

#include <QLabel>
#include <QMessageBox>

namespace SettingsAlert {

QMessageBox *show(QWidget *window, const QString &message, const QString &informative, bool warning,
                  const QIcon &icon, Theme::Surface surface)
{
    auto *alert = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information,
                                  message, message, QMessageBox::Ok, window);
    alert->setObjectName(QStringLiteral("config_alert"));
    Theme::dressSheet(alert, surface);
    alert->setInformativeText(informative);
    // Wide enough that a sentence of the installer reads as two or three lines, not a column.
    if (auto *text = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        text->setMinimumWidth(260);
    if (auto *title = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        title->setFont(Theme::systemFont(13, FontDescriptor::Weight::Semibold));
    if (!icon.isNull())
        alert->setIconPixmap(icon.pixmap(QSize(64, 64), window->devicePixelRatioF()));
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
    return alert;
}

} // namespace SettingsAlert
