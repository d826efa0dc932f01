#pragma once

// Key and button grabs on the root windows, shared by the X11 global input.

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
bool allSucceeded(xcb_connection_t *connection, const std::vector<xcb_void_cookie_t> &cookies);
// Grabs each of `codes` with each of `modifiers` on every root; on any refusal none is left held.
bool grabKeys(xcb_connection_t *connection, const std::vector<xcb_window_t> &roots,
              const std::vector<xcb_keycode_t> &codes, const std::vector<uint16_t> &modifiers);

} // namespace XcbKeys
