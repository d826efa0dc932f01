#pragma once

#include <QSignalSpy>
#include <QTest>
#include <QtGlobal>

#include <chrono>

// One limit for every wait in the tests. A test waits for the event it needs and is normally
// done in milliseconds; the limit is only the net under a test whose event never comes. Slow or
// busy machines raise it with CUEBROW_TEST_TIMEOUT_SCALE (a factor, e.g. 3).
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

// Runs the event loop until `done()` holds; false when the limit passed first.
template<typename Predicate> bool until(Predicate done)
{
    return QTest::qWaitFor(done, limitMs());
}

// Until `spy` has recorded more than `count` signals (by default: one more than now).
inline bool forSignal(QSignalSpy &spy, qsizetype count = -1)
{
    const qsizetype target = (count < 0 ? spy.size() : count) + 1;
    return until([&] { return spy.size() >= target; });
}

} // namespace testwait
