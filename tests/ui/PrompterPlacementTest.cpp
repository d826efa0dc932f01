#include "ui/PrompterPlacement.h"

#include "ui/ScreenManagerFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(PrompterPlacement, SettingsWindowGoesWhereThePrompterLeavesItSeen)
{
    const QRect laptopScreen = laptop.geometry;
    const QSize column(300, 500);
    // A 1512 x 982 panel at a scale of 2, and the window as tall as it is there.
    const QRect halved(0, 0, 756, 491);
    const QSize tall(335, 700);
    struct Case
    {
        const char *what;
        QRect screen;
        QSize size;
        QRect prompter; // its expanded frame; empty: none
        QRect expected;
        bool over;
    } cases[] = {
        {"below, centred on its screen",
         {1512, 0, 2560, 1440},
         column,
         {2567, 0, 450, 300},
         {2642, 300, 300, 500},
         false},
        {"beside, on the right when both sides have room",
         laptopScreen,
         column,
         {531, 0, 450, 800},
         {993, 0, 300, 500},
         false},
        {"beside, on the right",
         laptopScreen,
         column,
         {100, 0, 450, 800},
         {562, 0, 300, 500},
         false},
        {"beside, on the left",
         laptopScreen,
         column,
         {1000, 0, 450, 800},
         {688, 0, 300, 500},
         false},
        {"no room beside: below, shorter, scrolling",
         laptopScreen,
         column,
         {200, 0, 1100, 700},
         {606, 700, 300, 282},
         false},
        {"no room beside or below: over the prompter, as low as it fits",
         laptopScreen,
         column,
         {200, 0, 1100, 800},
         {606, 482, 300, 500},
         true},
        {"a prompter 790 wide on a 1440 panel leaves too little on either side",
         {0, 0, 1440, 900},
         {320, 664},
         {325, 0, 790, 800},
         {560, 236, 320, 664},
         true},
        {"taller than the screen, beside: cut to its height",
         halved,
         tall,
         {0, 0, 380, 256},
         {392, 0, 335, 491},
         false},
        {"taller than the screen, below: scrolling in what is left",
         halved,
         tall,
         {153, 0, 450, 256},
         {210, 256, 335, 235},
         false},
        {"larger than the screen, no prompter: its top-left corner on it",
         laptopScreen,
         {2000, 1200},
         {},
         {0, 0, 2000, 982},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PrompterPlacement::SettingsWindowPlace place =
            PrompterPlacement::settingsWindowPlace(c.screen, c.size, c.prompter);
        EXPECT_EQ(place.frame, c.expected);
        EXPECT_EQ(place.overPrompter, c.over);
        EXPECT_EQ(place.frame.top(), std::max(c.screen.top(), place.frame.top()));
        EXPECT_LE(place.frame.bottom(), c.screen.bottom());
        if (!c.over) {
            EXPECT_FALSE(place.frame.intersects(c.prompter));
        }
    }
}

TEST(PrompterPlacement, TheSettingsWindowMovesOnlyWhereThePrompterReachesOverIt)
{
    const QRect beside(993, 0, 320, 664); // right of a 450-wide prompter at 531
    struct Case
    {
        const char *what;
        QRect window, prompter;
        bool moves;
    } cases[] = {
        {"a narrower prompter", beside, {556, 0, 400, 800}, false},
        {"a wider one, up to the gap", beside, {519, 0, 474, 800}, false},
        {"wide enough to reach over it", beside, {506, 0, 500, 800}, true},
        {"moved over it", beside, {1000, 0, 450, 800}, true},
        {"below a taller prompter", {596, 256, 320, 664}, {531, 0, 450, 257}, true},
        {"left by the user on another display", {2000, 100, 320, 664}, {531, 0, 800, 800}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrompterPlacement::settingsWindowMustMove(c.window, c.prompter), c.moves)
            << c.what;
}
