#include "platform/x11/GrabbedEvents.h"

#include <gtest/gtest.h>

#include <cstring>

// What each event means to the global input, given the grabs it holds: a grab's own presses
// act, its releases are taken without acting, and anything else goes on to other windows.
TEST(GrabbedEvents, EachGrabTakesItsOwnEventsAndActsOnPresses)
{
    using GrabbedEvents::Act;
    constexpr xcb_window_t root = 1, other = 2;
    constexpr uint16_t ctrl = XCB_MOD_MASK_CONTROL, caps = XCB_MOD_MASK_LOCK, numLock = 0x10;
    constexpr xcb_keycode_t t = 28, up = 111, down = 116, right = 114, left = 113, home = 110,
                            pageDown = 117, pageUp = 112, b = 56, period = 60;
    XcbKeys::Keyboard keyboard;
    keyboard.roots = {root};
    keyboard.toggle = {t};
    keyboard.up = {up};
    keyboard.down = {down};
    keyboard.right = {right};
    keyboard.left = {left};
    keyboard.home = {home};
    keyboard.next = {pageDown};
    keyboard.previous = {pageUp};
    keyboard.blank = {b, period};
    keyboard.numLockMask = numLock;

    GrabbedEvents::Held all;
    all.toggle = all.pointer = all.paceKeys = all.paceWheel = all.sections = all.presenter = true;
    const GrabbedEvents::Held none;
    GrabbedEvents::Held presenterOnly;
    presenterOnly.presenter = true;

    struct Case
    {
        const char *what;
        uint8_t type;
        uint8_t detail;
        uint16_t state;
        xcb_window_t window;
        GrabbedEvents::Held held;
        bool taken;
        Act act;
    };
    const Case cases[] = {
        {"the toggle shortcut", XCB_KEY_PRESS, t, ctrl, root, all, true, Act::toggle},
        {"its release", XCB_KEY_RELEASE, t, ctrl, root, all, true, Act::none},
        {"not held", XCB_KEY_PRESS, t, ctrl, root, none, false, Act::none},
        {"another window's key", XCB_KEY_PRESS, t, ctrl, other, all, false, Act::none},
        {"Ctrl + wheel up", XCB_BUTTON_PRESS, 4, ctrl, root, all, true, Act::scrollUp},
        {"Ctrl + wheel down", XCB_BUTTON_PRESS, 5, ctrl, root, all, true, Act::scrollDown},
        {"Ctrl + right click", XCB_BUTTON_PRESS, 3, ctrl, root, all, true, Act::click},
        {"a wheel without Ctrl", XCB_BUTTON_PRESS, 4, 0, root, all, false, Act::none},
        {"a gesture's release, Ctrl let go", XCB_BUTTON_RELEASE, 3, 0, root, all, true, Act::none},
        {"a left click", XCB_BUTTON_PRESS, 1, ctrl, root, all, false, Act::none},
        {"Ctrl + wheel right", XCB_BUTTON_PRESS, 7, ctrl, root, all, true, Act::fasterPace},
        {"Ctrl + wheel left", XCB_BUTTON_PRESS, 6, ctrl, root, all, true, Act::slowerPace},
        {"the horizontal wheel without Ctrl", XCB_BUTTON_PRESS, 6, 0, root, all, true, Act::none},
        {"the pace up key", XCB_KEY_PRESS, up, ctrl, root, all, true, Act::fasterPace},
        {"the pace down key's release", XCB_KEY_RELEASE, down, ctrl, root, all, true, Act::none},
        {"the next section", XCB_KEY_PRESS, right, ctrl, root, all, true, Act::nextSection},
        {"the previous section", XCB_KEY_PRESS, left, ctrl, root, all, true, Act::previousSection},
        {"back to the start", XCB_KEY_PRESS, home, ctrl, root, all, true, Act::backToStart},
        {"a remote's next", XCB_KEY_PRESS, pageDown, 0, root, all, true, Act::presenterNext},
        {"with the locks on", XCB_KEY_PRESS, pageUp, caps | numLock, root, all, true,
         Act::presenterPrevious},
        {"a remote's blank", XCB_KEY_PRESS, period, 0, root, all, true, Act::presenterBlank},
        {"a presenter key with Ctrl", XCB_KEY_PRESS, b, ctrl, root, presenterOnly, false,
         Act::none},
        {"a motion", XCB_MOTION_NOTIFY, 0, ctrl, root, all, false, Act::none},
    };
    for (const Case &c : cases) {
        // Key and button events share their layout up to the state.
        xcb_key_press_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = c.type;
        event.detail = c.detail;
        event.state = c.state;
        event.event = c.window;
        // As the server's events come: in a generic event's room, which has a little more.
        xcb_generic_event_t generic;
        std::memset(&generic, 0, sizeof generic);
        static_assert(sizeof event <= sizeof generic);
        std::memcpy(&generic, &event, sizeof event);
        const GrabbedEvents::Decoded decoded = GrabbedEvents::decode(generic, keyboard, c.held);
        EXPECT_EQ(decoded.taken, c.taken) << c.what;
        EXPECT_EQ(decoded.act, c.act) << c.what;
    }
}
