#include "platform/x11/XcbKeys.h"

#include <algorithm>
#include <cstdlib>

namespace XcbKeys {

namespace {

// Keysyms used here (X11/keysymdef.h, which needs the Xlib headers).
constexpr xcb_keysym_t keysymT = 0x74;
constexpr xcb_keysym_t keysymUp = 0xff52;
constexpr xcb_keysym_t keysymDown = 0xff54;
constexpr xcb_keysym_t keysymLeft = 0xff51;
constexpr xcb_keysym_t keysymRight = 0xff53;
constexpr xcb_keysym_t keysymHome = 0xff50;
constexpr xcb_keysym_t keysymNumLock = 0xff7f;
constexpr xcb_keysym_t keysymPageUp = 0xff55;
constexpr xcb_keysym_t keysymPageDown = 0xff56;
constexpr xcb_keysym_t keysymB = 0x62;
constexpr xcb_keysym_t keysymPeriod = 0x2e;
constexpr xcb_keysym_t keysymSuperL = 0xffeb;
constexpr xcb_keysym_t keysymSuperR = 0xffec;
// AltGr, as layouts map it: the third level's shift, or the older mode switch.
constexpr xcb_keysym_t keysymLevel3Shift = 0xfe03;
constexpr xcb_keysym_t keysymModeSwitch = 0xff7e;

} // namespace

bool contains(const std::vector<xcb_keycode_t> &codes, xcb_keycode_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::vector<xcb_window_t> rootWindows(xcb_connection_t *connection)
{
    std::vector<xcb_window_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it))
        roots.push_back(it.data->root);
    return roots;
}

std::vector<xcb_keycode_t> keycodesFor(xcb_key_symbols_t *symbols, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> codes;
    if (xcb_keycode_t *found = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (xcb_keycode_t *code = found; *code != XCB_NO_SYMBOL; ++code)
            codes.push_back(*code);
        std::free(found);
    }
    return codes;
}

uint16_t modifierMaskFor(xcb_connection_t *connection, const std::vector<xcb_keycode_t> &keys)
{
    xcb_get_modifier_mapping_reply_t *reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (!reply)
        return 0;
    uint16_t mask = 0;
    const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = map[modifier * perModifier + i];
            if (code != 0 && std::find(keys.begin(), keys.end(), code) != keys.end()) {
                mask = uint16_t(1u << modifier);
                break;
            }
        }
    }
    std::free(reply);
    return mask;
}

std::vector<uint16_t> combinations(uint16_t base, std::vector<uint16_t> optional)
{
    std::vector<uint16_t> bits;
    for (uint16_t bit : optional)
        if (bit && !(base & bit) && std::find(bits.begin(), bits.end(), bit) == bits.end())
            bits.push_back(bit);
    std::vector<uint16_t> result;
    for (unsigned subset = 0; subset < (1u << bits.size()); ++subset) {
        uint16_t mask = base;
        for (size_t i = 0; i < bits.size(); ++i)
            if (subset & (1u << i))
                mask |= bits[i];
        result.push_back(mask);
    }
    return result;
}

bool Keyboard::read(xcb_connection_t *connection)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return false;
    toggle = keycodesFor(symbols, keysymT);
    up = keycodesFor(symbols, keysymUp);
    down = keycodesFor(symbols, keysymDown);
    right = keycodesFor(symbols, keysymRight);
    left = keycodesFor(symbols, keysymLeft);
    home = keycodesFor(symbols, keysymHome);
    next = keycodesFor(symbols, keysymPageDown);
    previous = keycodesFor(symbols, keysymPageUp);
    blank = keycodesFor(symbols, keysymB);
    for (xcb_keycode_t code : keycodesFor(symbols, keysymPeriod))
        blank.push_back(code);
    numLockMask = modifierMaskFor(connection, keycodesFor(symbols, keysymNumLock));
    std::vector<xcb_keycode_t> super = keycodesFor(symbols, keysymSuperL);
    for (xcb_keycode_t code : keycodesFor(symbols, keysymSuperR))
        super.push_back(code);
    superMask = modifierMaskFor(connection, super);
    level3Mask = modifierMaskFor(connection, keycodesFor(symbols, keysymLevel3Shift));
    modeSwitchMask = modifierMaskFor(connection, keycodesFor(symbols, keysymModeSwitch));
    xcb_key_symbols_free(symbols);
    roots = rootWindows(connection);
    return true;
}

bool Keyboard::isRoot(xcb_window_t window) const
{
    return std::find(roots.begin(), roots.end(), window) != roots.end();
}

} // namespace XcbKeys
