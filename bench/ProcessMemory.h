#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <utility>

// RSS and PSS of this process in MB, from the kernel's summary of its mappings.
inline std::pair<double, double> residentMb()
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    double rss = 0, pss = 0;
    if (!file.open(QIODevice::ReadOnly))
        return {rss, pss};
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "Rss:")
            rss = fields[1].toDouble() / 1024;
        else if (fields.size() >= 2 && fields[0] == "Pss:")
            pss = fields[1].toDouble() / 1024;
    }
    return {rss, pss};
}
