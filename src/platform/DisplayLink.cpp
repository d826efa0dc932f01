#include "platform/DisplayLink.h"

#include <cmath>

namespace {

DisplayLink::Factory &installedFactory()
{
    static DisplayLink::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<DisplayLink> DisplayLink::create(double refreshRate)
{
    if (const Factory &factory = installedFactory())
        return factory(refreshRate);
    return createSystemLink(refreshRate);
}

void DisplayLink::setFactoryForTesting(Factory factory)
{
    installedFactory() = std::move(factory);
}

double DisplayLink::effectiveRefreshRate(double reportedRefreshRate)
{
    // Below 1 Hz no real screen: treat it as unknown rather than wait minutes between frames.
    if (!std::isfinite(reportedRefreshRate) || reportedRefreshRate < 1.0)
        return defaultRefreshRate;
    return reportedRefreshRate;
}
