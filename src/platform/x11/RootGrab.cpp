#include "platform/x11/RootGrab.h"

#include <cstdlib>

bool RootGrab::grab(xcb_connection_t *connection, Kind kind, const std::vector<xcb_window_t> &roots,
                    std::vector<uint8_t> codes, std::vector<uint16_t> modifiers)
{
    if (m_held)
        return true;
    if (codes.empty())
        return false;
    m_kind = kind;
    m_roots = roots;
    m_codes = std::move(codes);
    m_modifiers = std::move(modifiers);
    std::vector<xcb_void_cookie_t> cookies;
    for (const xcb_window_t root : m_roots)
        for (const uint8_t code : m_codes)
            for (const uint16_t mask : m_modifiers)
                cookies.push_back(
                    kind == Kind::keys
                        ? xcb_grab_key_checked(connection, false, root, mask, code,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                        : xcb_grab_button_checked(connection, false, root,
                                                  XCB_EVENT_MASK_BUTTON_PRESS |
                                                      XCB_EVENT_MASK_BUTTON_RELEASE,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                  XCB_NONE, XCB_NONE, code, mask));
    bool ok = true;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            ok = false;
            std::free(error);
        }
    }
    if (!ok) {
        // The grabs the server took before refusing one would stay held.
        ungrab(connection);
        return false;
    }
    m_held = true;
    return true;
}

void RootGrab::release(xcb_connection_t *connection)
{
    if (!m_held)
        return;
    ungrab(connection);
    m_held = false;
}

void RootGrab::ungrab(xcb_connection_t *connection)
{
    for (const xcb_window_t root : m_roots)
        for (const uint8_t code : m_codes)
            for (const uint16_t mask : m_modifiers) {
                if (m_kind == Kind::keys)
                    xcb_ungrab_key(connection, code, root, mask);
                else
                    xcb_ungrab_button(connection, code, root, mask);
            }
    xcb_flush(connection);
}
