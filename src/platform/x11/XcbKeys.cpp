#include "platform/x11/XcbKeys.h"

#include <algorithm>
#include <cstdlib>

namespace XcbKeys {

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

// The modifier bit (Mod1…Mod5) a key is mapped to, 0 when none.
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

// Every combination of the given optional bits added to `base`, each once.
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

bool allSucceeded(xcb_connection_t *connection, const std::vector<xcb_void_cookie_t> &cookies)
{
    bool ok = true;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            ok = false;
            std::free(error);
        }
    }
    return ok;
}

// Grabs each of `codes` with each of `modifiers` on every root; on any refusal none is left held.
bool grabKeys(xcb_connection_t *connection, const std::vector<xcb_window_t> &roots,
              const std::vector<xcb_keycode_t> &codes, const std::vector<uint16_t> &modifiers)
{
    std::vector<xcb_void_cookie_t> cookies;
    for (const xcb_window_t root : roots)
        for (const xcb_keycode_t code : codes)
            for (const uint16_t mask : modifiers)
                cookies.push_back(xcb_grab_key_checked(connection, false, root, mask, code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (allSucceeded(connection, cookies))
        return true;
    for (const xcb_window_t root : roots)
        for (const xcb_keycode_t code : codes)
            for (const uint16_t mask : modifiers)
                xcb_ungrab_key(connection, code, root, mask);
    xcb_flush(connection);
    return false;
}

} // namespace XcbKeys
