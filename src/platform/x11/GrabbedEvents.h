#pragma once

#include "platform/x11/XcbKeys.h"

#include <xcb/xcb.h>

#include <iterator>

// What a key or button event that reaches the X11 global input means, given what it holds.
namespace GrabbedEvents {

// Wheel up and down, middle, right and back.
constexpr xcb_button_t wheelUp = 4;
constexpr xcb_button_t wheelDown = 5;
constexpr xcb_button_t gestureButtons[] = {wheelUp, wheelDown, 2, 3, 8};
// The horizontal wheel: left and right.
constexpr xcb_button_t wheelLeft = 6;
constexpr xcb_button_t wheelRight = 7;
constexpr xcb_button_t paceButtons[] = {wheelLeft, wheelRight};

enum class Act {
    none,
    toggle,
    scrollUp,
    scrollDown,
    click,
    fasterPace,
    slowerPace,
    nextSection,
    previousSection,
    backToStart,
    presenterNext,
    presenterPrevious,
    presenterBlank,
};

// Which grabs are held.
struct Held
{
    bool toggle = false;
    bool pointer = false;
    bool paceKeys = false;
    bool paceWheel = false;
    bool sections = false;
    bool presenter = false;
};

struct Decoded
{
    // Whether the event is ours (a grab's), so no one else handles it.
    bool taken = false;
    // What it asks for: a grab's release, or a press held for another combination, asks none.
    Act act = Act::none;
};

Decoded decode(const xcb_generic_event_t &event, const XcbKeys::Keyboard &keyboard,
               const Held &held);

} // namespace GrabbedEvents
