#include "base/DesktopEntry.h"

#include "platform/SafeFile.h"

namespace {
// Desktop entries are a few kilobytes; anything larger is not what it claims to be.
constexpr qint64 maxDesktopEntryBytes = 256 * 1024;
} // namespace

namespace DesktopEntry {

QHash<QString, QString> read(const QString &path)
{
    QHash<QString, QString> keys;
    const SafeFile::ReadResult file = SafeFile::readRegularFile(path, maxDesktopEntryBytes);
    if (!file.ok())
        return keys;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : file.bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

QString programOf(const QString &exec)
{
    if (exec.startsWith(QLatin1Char('"'))) {
        const qsizetype end = exec.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? exec.mid(1) : exec.mid(1, end - 1);
    }
    return exec.section(QLatin1Char(' '), 0, 0);
}

} // namespace DesktopEntry
