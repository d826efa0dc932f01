#include "app/ScreenshotWriter.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <utility>

ScreenshotWriter::ScreenshotWriter(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{}

void ScreenshotWriter::writeSoon(QWidget *window, const QString &what)
{
    // A moment for the window system to map and paint the window.
    QPointer<QWidget> target(window);
    QTimer::singleShot(300, this, [this, target, what] {
        if (!target)
            return;
        const bool written = target->grab().save(m_path, "PNG");
        std::printf("%s %s\n",
                    qPrintable(written ? QStringLiteral("Screenshot of %1 written to").arg(what)
                                       : QStringLiteral("Could not write the screenshot to")),
                    qPrintable(m_path));
        std::fflush(stdout);
    });
}
