#include "ui/PrompterPlacement.h"

#include "ui/ScreenManagerFakes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

const ScreenInfo laptop = fakeScreen("eDP-1", {0, 0, 1512, 982}, 1, true);
const ScreenInfo external = fakeScreen("DP-1", {1512, 0, 1920, 1080}, 2, false, true);

} // namespace

TEST(PrompterPlacement, PrompterHangsFromTheTopOfThePreferredDisplay)
{
    const ScreenInfo noMenuBar = fakeScreen("eDP-1", {0, 0, 1512, 982}, 1, true, false, 0);
    const ScreenInfo leftPrimary = fakeScreen("DP-2", {0, 0, 1920, 1080}, 3, false, true);
    const ScreenInfo rightPrimary = fakeScreen("DP-1", {1920, 0, 1512, 982}, 2, false, true);
    const ScreenInfo leftMonitor = fakeScreen("HDMI-1", {0, 0, 1920, 1080}, 4);
    const ScreenInfo lowered = fakeScreen("eDP-1", {0, 100, 1512, 982}, 1, true);
    struct Case
    {
        const char *what;
        std::vector<ScreenInfo> screens;
        std::optional<std::uint32_t> pin;
        double xOffset;
        QRect frame;
        double menuBar;
    } cases[] = {
        {"centred under the camera", {laptop}, std::nullopt, 0, {456, 0, 600, 200}, 37},
        {"offset clamped at the right edge", {laptop}, std::nullopt, 1000, {912, 0, 600, 200}, 37},
        {"offset clamped at the left edge", {laptop}, std::nullopt, -1000, {0, 0, 600, 200}, 37},
        {"a second display to the right", {laptop, external}, 2u, 0, {2172, 0, 600, 200}, 37},
        {"a display without a menu bar", {noMenuBar}, std::nullopt, 0, {456, 0, 600, 200}, 24},
        {"the built-in panel over the primary",
         {external, laptop},
         std::nullopt,
         0,
         {456, 0, 600, 200},
         37},
        {"a primary monitor right of the origin",
         {leftMonitor, rightPrimary},
         std::nullopt,
         0,
         {2376, 0, 600, 200},
         37},
        {"a primary monitor at the origin", {leftPrimary}, std::nullopt, 0, {660, 0, 600, 200}, 37},
        {"a display below the origin", {lowered}, std::nullopt, 0, {456, 100, 600, 200}, 37},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeScreens screens(c.screens);
        screens.manager->preferredDisplayID = c.pin;
        const ScreenInfo screen = screens.manager->preferredScreen();
        EXPECT_EQ(PrompterPlacement::prompterFrame(screen.geometry, 600, 200, c.xOffset), c.frame);
        EXPECT_DOUBLE_EQ(
            PrompterPlacement::menuBarHeight(screen.geometry, screen.availableGeometry), c.menuBar);
    }
}

TEST(PrompterPlacement, HostileSizesAndOffsetsStillGiveAFrameOnTheDisplay)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QRect screen = laptop.geometry;
    const QRect narrow(0, 0, 320, 480);
    struct Case
    {
        const char *what;
        double width;
        double height;
        double xOffset;
        QRect screen;
        QRect frame;
    } cases[] = {
        {"a billion points wide", 1e9, 200, 0, screen, {0, 0, 1512, 200}},
        {"a million points wide", 1e6, 200, 0, screen, {0, 0, 1512, 200}},
        {"wider than any number", inf, 200, 0, screen, {0, 0, 1512, 200}},
        {"a negative width", -600, 200, 0, screen, {566, 0, 380, 200}},
        {"narrower than the settings offer", 200, 200, 0, screen, {566, 0, 380, 200}},
        {"a width that is no number", nan, 200, 0, screen, {566, 0, 380, 200}},
        {"no height", 600, 0, 0, screen, {456, 0, 600, 100}},
        {"a negative height", 600, -1e300, 0, screen, {456, 0, 600, 100}},
        {"taller than the display", 600, 1e300, 0, screen, {456, 0, 600, 982}},
        {"an offset beyond int", 600, 200, 1e300, screen, {912, 0, 600, 200}},
        {"an offset beyond int to the left", 600, 200, -1e300, screen, {0, 0, 600, 200}},
        {"an offset that is no number", 600, 200, nan, screen, {456, 0, 600, 200}},
        {"a display narrower than the minimum", 600, 200, 0, narrow, {0, 0, 320, 200}},
    };
    for (const Case &c : cases) {
        const QRect frame =
            PrompterPlacement::prompterFrame(c.screen, c.width, c.height, c.xOffset);
        EXPECT_EQ(frame, c.frame) << c.what;
        EXPECT_TRUE(c.screen.contains(frame)) << c.what;
    }
    // Unclamped, the offset carries the frame off the display, but no further than int allows.
    const QRect far = PrompterPlacement::prompterFrame(QRect(0, 0, 800, 600), 600, 200, 1e300,
                                                       /*clampToScreen=*/false);
    EXPECT_GT(far.left(), 800);
    EXPECT_LT(far.right(), INT_MAX);
    EXPECT_EQ(PrompterPlacement::prompterFrame(QRect(0, 0, 800, 600), 600, 200, 1000, false),
              QRect(1100, 0, 600, 200));
}

TEST(PrompterPlacement, OffsetReachesTheScreenEdgesAndCollapsesForWidePrompters)
{
    const struct
    {
        std::optional<int> screenWidth;
        double width, limit;
    } cases[] = {{1512, 600, 456}, {1512, 800, 356},  {1512, 1512, 0},
                 {1512, 1700, 0},  {2560, 450, 1055}, {std::nullopt, 600, 500}};
    for (const auto &c : cases)
        EXPECT_EQ(PrompterPlacement::maxXOffset(c.screenWidth, c.width), c.limit)
            << c.screenWidth.value_or(-1) << " " << c.width;
}

TEST(PrompterPlacement, SettingsWindowGoesBelowThePrompterOrBesideItAndStaysOnTheScreen)
{
    const QRect laptopScreen = laptop.geometry;
    const QSize column(300, 500);
    struct Case
    {
        const char *what;
        QRect screen;
        QSize size;
        double prompterHeight;
        QRect prompter; // empty: not given
        QPoint expected;
    } cases[] = {
        {"below, centred on its screen", {1512, 0, 2560, 1440}, column, 300, {}, {2642, 300}},
        {"raised to fit under a tall prompter", laptopScreen, column, 900, {}, {606, 482}},
        {"a height beyond the screen", laptopScreen, column, 1e9, {}, {606, 482}},
        {"a negative height", laptopScreen, column, -50, {}, {606, 0}},
        {"a height that is no number", laptopScreen, column, std::nan(""), {}, {606, 0}},
        {"beside, on the right when both sides have room",
         laptopScreen,
         column,
         800,
         {531, 0, 450, 800},
         {993, 0}},
        {"beside, on the right", laptopScreen, column, 800, {100, 0, 450, 800}, {562, 0}},
        {"beside, on the left", laptopScreen, column, 800, {1000, 0, 450, 800}, {688, 0}},
        {"no room beside: under the prompter, raised",
         laptopScreen,
         column,
         800,
         {200, 0, 1100, 800},
         {606, 482}},
        {"larger than the screen: its top-left corner on it",
         laptopScreen,
         {2000, 1200},
         300,
         {},
         {0, 0}},
    };
    for (const Case &c : cases) {
        const QPoint at = PrompterPlacement::settingsWindowPosition(
            c.screen, c.size, c.prompterHeight, c.prompter.x(), c.prompter.width());
        EXPECT_EQ(at, c.expected) << c.what;
        if (!c.prompter.isEmpty() && at.y() == c.screen.top()) {
            EXPECT_FALSE(QRect(at, c.size).intersects(c.prompter)) << c.what;
        }
    }
}
