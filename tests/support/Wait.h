#pragma once

#include "support/WaitLimit.h"
#include <QSignalSpy>
#include <QTest>

namespace testwait {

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
