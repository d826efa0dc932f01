#include "platform/x11/GrabbedEvents.h"

#include <algorithm>

namespace GrabbedEvents {

namespace {

using XcbKeys::contains;

bool isGestureButton(xcb_button_t button)
{
    return std::find(std::begin(gestureButtons), std::end(gestureButtons), button) !=
           std::end(gestureButtons);
}

Decoded button(const xcb_button_press_event_t &event, bool press, const XcbKeys::Keyboard &keyboard,
               const Held &held)
{
    const bool root = keyboard.isRoot(event.event);
    if (held.paceWheel && root && (event.detail == wheelLeft || event.detail == wheelRight)) {
        if (press && (event.state & XCB_MOD_MASK_CONTROL))
            return {true, event.detail == wheelRight ? Act::fasterPace : Act::slowerPace};
        return {true, Act::none};
    }
    if (!held.pointer || !root || !isGestureButton(event.detail))
        return {};
    // A release belongs to a press taken here, whatever is held by then.
    if (!press)
        return {true, Act::none};
    if (!(event.state & XCB_MOD_MASK_CONTROL))
        return {};
    if (event.detail == wheelUp || event.detail == wheelDown)
        return {true, event.detail == wheelUp ? Act::scrollUp : Act::scrollDown};
    return {true, Act::click};
}

// A presenter key: only a plain one (the locks aside) was grabbed, but a grab of another
// combination may share the key, so the state is looked at.
Decoded presenterKey(const xcb_key_press_event_t &event, bool press,
                     const XcbKeys::Keyboard &keyboard)
{
    const bool next = contains(keyboard.next, event.detail);
    const bool previous = contains(keyboard.previous, event.detail);
    const bool blank = contains(keyboard.blank, event.detail);
    const uint16_t locks = XCB_MOD_MASK_LOCK | keyboard.numLockMask;
    if (!(next || previous || blank) || (event.state & 0xff & ~locks))
        return {};
    if (!press)
        return {true, Act::none};
    return {true, next       ? Act::presenterNext
                  : previous ? Act::presenterPrevious
                             : Act::presenterBlank};
}

Decoded key(const xcb_key_press_event_t &event, bool press, const XcbKeys::Keyboard &keyboard,
            const Held &held)
{
    if (!keyboard.isRoot(event.event))
        return {};
    if (held.presenter)
        if (const Decoded presenter = presenterKey(event, press, keyboard); presenter.taken)
            return presenter;
    // Only the grabbed combination reaches the next ones; a press repeats while held.
    const bool up = contains(keyboard.up, event.detail);
    if (held.paceKeys && (up || contains(keyboard.down, event.detail)))
        return {true, !press ? Act::none : up ? Act::fasterPace : Act::slowerPace};
    if (held.sections) {
        const bool right = contains(keyboard.right, event.detail);
        const bool left = !right && contains(keyboard.left, event.detail);
        if (right || left || contains(keyboard.home, event.detail)) {
            if (!press)
                return {true, Act::none};
            return {true, right  ? Act::nextSection
                          : left ? Act::previousSection
                                 : Act::backToStart};
        }
    }
    if (!held.toggle || !contains(keyboard.toggle, event.detail))
        return {};
    return {true, press ? Act::toggle : Act::none};
}

} // namespace

Decoded decode(const xcb_generic_event_t &event, const XcbKeys::Keyboard &keyboard,
               const Held &held)
{
    const uint8_t type = event.response_type & 0x7f;
    switch (type) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        return button(reinterpret_cast<const xcb_button_press_event_t &>(event),
                      type == XCB_BUTTON_PRESS, keyboard, held);
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        return key(reinterpret_cast<const xcb_key_press_event_t &>(event), type == XCB_KEY_PRESS,
                   keyboard, held);
    default:
        return {};
    }
}

} // namespace GrabbedEvents
