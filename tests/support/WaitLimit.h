#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

// One limit for every wait in the tests. A test waits for the event it needs and is normally
// done in milliseconds; the limit is only the net under a test whose event never comes. Slow or
// busy machines raise it with CUEBROW_TEST_TIMEOUT_SCALE (a factor, e.g. 3). Qt Core only, so
// that the tools beside the tests share it.
namespace testwait {

inline double scale()
{
    bool ok = false;
    const double factor = qEnvironmentVariable("CUEBROW_TEST_TIMEOUT_SCALE").toDouble(&ok);
    return ok && factor >= 1.0 ? factor : 1.0;
}

inline int limitMs()
{
    static const int limit = static_cast<int>(120'000 * scale());
    return limit;
}

inline std::chrono::milliseconds limit()
{
    return std::chrono::milliseconds(limitMs());
}

} // namespace testwait
