#include "platform/SystemInfo.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>

namespace SystemInfo {

QString operatingSystemName()
{
    return QStringLiteral("Linux");
}

QString operatingSystemVersionString()
{
    return QStringLiteral("%1, kernel %2")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

Version operatingSystemVersion()
{
    // "6.1.0-18-amd64": the leading dotted numbers; missing parts are 0.
    static const QRegularExpression leading(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = leading.match(QSysInfo::kernelVersion());
    Version version;
    if (match.hasMatch()) {
        version.major = match.captured(1).toInt();
        version.minor = match.captured(2).toInt();
        version.patch = match.captured(3).toInt();
    }
    return version;
}

int screenCount()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 0;
    return int(QGuiApplication::screens().size());
}

} // namespace SystemInfo
