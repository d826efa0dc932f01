#include "scroll/AutoScroller.h"

#include "scroll/DisplayLinkScroller.h"
#include "scroll/TimerScroller.h"

std::unique_ptr<AutoScroller> AutoScroller::create(double refreshRate)
{
    auto link = std::make_unique<DisplayLinkScroller>(refreshRate);
    if (link->isAvailable())
        return link;
    return std::make_unique<TimerScroller>();
}
