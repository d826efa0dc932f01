#include "base/StandardOutput.h"

#include <cstdio>

void printLine(const QString &line)
{
    // One write, so that lines from other threads never interleave with it.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}
