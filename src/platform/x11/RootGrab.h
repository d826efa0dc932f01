#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

// One set of passive grabs on the root windows: keys or buttons, each with each of a list of
// modifier states, held all together or not at all. The server then hands a grabbed press to
// this client instead of the window under the pointer (or the focused window).
class RootGrab
{
public:
    enum class Kind {
        keys,
        buttons,
    };

    // Grabs each of `codes` (keycodes or buttons) with each of `modifiers` on every root.
    // False, with none of them held, when there is nothing to grab or the server refuses any
    // (another client holds it).
    bool grab(xcb_connection_t *connection, Kind kind, const std::vector<xcb_window_t> &roots,
              std::vector<uint8_t> codes, std::vector<uint16_t> modifiers);
    // Lets go of everything grabbed.
    void release(xcb_connection_t *connection);
    bool held() const { return m_held; }

private:
    void ungrab(xcb_connection_t *connection);

    Kind m_kind = Kind::keys;
    std::vector<xcb_window_t> m_roots;
    std::vector<uint8_t> m_codes;
    std::vector<uint16_t> m_modifiers;
    bool m_held = false;
};
