#pragma once

// System-wide input: the gestures and the shortcut that reach Cuebrow from any application.
class GlobalInput
{
public:
    // Whether system-wide grabs are possible: the app runs on X11 with a live connection.
    // Wayland-native and offscreen sessions answer false.
    static bool isTrusted();
};
