#include "app/SessionPlatform.h"

#include <gtest/gtest.h>

TEST(SessionPlatform, WaylandSessionsRunOnX11OnlyWhenNothingWasChosenAndXAnswers)
{
    const struct
    {
        const char *name;
        SessionEnvironment session;
        bool xReachable;
        bool expected;
    } cases[] = {
        {"wayland with XWayland", {"wayland", "wayland-0", "", {"cuebrow"}}, true, true},
        {"wayland display only", {"", "wayland-0", "", {"cuebrow"}}, true, true},
        {"no X server", {"wayland", "wayland-0", "", {"cuebrow"}}, false, false},
        {"platform variable", {"wayland", "wayland-0", "wayland", {"cuebrow"}}, true, false},
        {"-platform argument",
         {"wayland", "wayland-0", "", {"cuebrow", "-platform", "wayland"}},
         true,
         false},
        {"--platform= argument",
         {"wayland", "wayland-0", "", {"cuebrow", "--platform=offscreen"}},
         true,
         false},
        {"x11 session", {"x11", "", "", {"cuebrow"}}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool reachable = c.xReachable;
        EXPECT_EQ(shouldRunOnX11(c.session, [&] { return reachable; }), c.expected);
    }
}
