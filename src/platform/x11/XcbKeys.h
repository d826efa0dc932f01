#pragma once

// The keyboard as the X11 global input sees it: which keycodes carry the keys it grabs, which
// modifier bits the locks and Super sit on, and the root windows grabs are made on.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <vector>

namespace XcbKeys {

bool contains(const std::vector<xcb_keycode_t> &codes, xcb_keycode_t code);
std::vector<xcb_window_t> rootWindows(xcb_connection_t *connection);
std::vector<xcb_keycode_t> keycodesFor(xcb_key_symbols_t *symbols, xcb_keysym_t keysym);
// The modifier bit (Mod1…Mod5) a key is mapped to, 0 when none.
uint16_t modifierMaskFor(xcb_connection_t *connection, const std::vector<xcb_keycode_t> &keys);
// Every combination of the given optional bits added to `base`, each once.
std::vector<uint16_t> combinations(uint16_t base, std::vector<uint16_t> optional);

// The keycodes of every key grabbed, and the modifier bits of the keys that change them; empty
// (and 0) until read().
struct Keyboard
{
    std::vector<xcb_window_t> roots;
    std::vector<xcb_keycode_t> toggle;
    std::vector<xcb_keycode_t> up;
    std::vector<xcb_keycode_t> down;
    std::vector<xcb_keycode_t> right;
    std::vector<xcb_keycode_t> left;
    std::vector<xcb_keycode_t> home;
    std::vector<xcb_keycode_t> next;
    std::vector<xcb_keycode_t> previous;
    std::vector<xcb_keycode_t> blank;
    uint16_t numLockMask = 0;
    uint16_t superMask = 0;
    uint16_t level3Mask = 0;
    uint16_t modeSwitchMask = 0;

    // Reads the server's keyboard mapping; false when it cannot be had.
    bool read(xcb_connection_t *connection);
    bool isRoot(xcb_window_t window) const;
};

} // namespace XcbKeys
