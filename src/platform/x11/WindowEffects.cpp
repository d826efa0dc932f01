#include "platform/WindowEffects.h"
#include "platform/x11/XcbSupport.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using XcbSupport::Reply;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool isMapped(xcb_connection_t *c, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    const Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A mapped window's state belongs to the window manager: ask it with a client message.
void sendToWindowManager(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type,
                         std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    for (const uint32_t value : data)
        event.data.data32[i++] = value;
    xcb_send_event(c, 0, rootOf(c, window),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

// An unmapped window carries its wishes as properties. Qt merges its own _NET_WM_STATE atoms
// with the ones already there when it maps the window, so these survive the show.
void addStatesToProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t netWmState,
                         const std::vector<xcb_atom_t> &states)
{
    std::vector<xcb_atom_t> atoms;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *existing = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        atoms.assign(existing, existing + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const xcb_atom_t state : states) {
        if (std::find(atoms.begin(), atoms.end(), state) == atoms.end())
            atoms.push_back(state);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
}

void addNetWmStates(QWindow *window, std::initializer_list<const char *> names)
{
    xcb_connection_t *c = XcbSupport::appConnection();
    if (!c || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states;
    for (const char *name : names)
        states.push_back(atom(c, name));

    if (isMapped(c, id)) {
        constexpr uint32_t add = 1;
        constexpr uint32_t sourceApplication = 1;
        // One message carries at most two states.
        for (size_t i = 0; i < states.size(); i += 2) {
            const uint32_t second = i + 1 < states.size() ? states[i + 1] : 0;
            sendToWindowManager(c, id, netWmState, {add, states[i], second, sourceApplication, 0});
        }
    } else {
        addStatesToProperty(c, id, netWmState, states);
    }
    xcb_flush(c);
}

} // namespace

namespace WindowEffects {

void excludeFromCapture(QWindow *)
{
    // Nothing on X11: there is no protocol by which a window can refuse to be captured.
}

void setStickyOnAllDesktops(QWindow *window)
{
    xcb_connection_t *c = XcbSupport::appConnection();
    if (!c || !window)
        return;
    addNetWmStates(window, {"_NET_WM_STATE_STICKY"});

    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t netWmDesktop = atom(c, "_NET_WM_DESKTOP");
    constexpr uint32_t allDesktops = 0xFFFFFFFF;
    if (isMapped(c, id)) {
        sendToWindowManager(c, id, netWmDesktop, {allDesktops, 1, 0, 0, 0});
    } else {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netWmDesktop, XCB_ATOM_CARDINAL, 32, 1,
                            &allDesktops);
    }
    xcb_flush(c);
}

void skipTaskbarAndPager(QWindow *window)
{
    addNetWmStates(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

bool stopShowingDesktop(QWindow *window)
{
    xcb_connection_t *c = XcbSupport::appConnection();
    if (!c || !window)
        return false;
    const xcb_window_t root = rootOf(c, static_cast<xcb_window_t>(window->winId()));
    if (root == XCB_WINDOW_NONE)
        return false;
    const xcb_atom_t showingDesktop = atom(c, "_NET_SHOWING_DESKTOP");
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, showingDesktop, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    const bool showing = reply && reply->format == 32 &&
                         xcb_get_property_value_length(reply.get()) >= 4 &&
                         *static_cast<const uint32_t *>(xcb_get_property_value(reply.get())) != 0;
    if (!showing)
        return false;
    // The message names the root window itself.
    sendToWindowManager(c, root, showingDesktop, {0, 0, 0, 0, 0});
    xcb_flush(c);
    return true;
}

bool hasCompositingManager(QWindow *window)
{
    xcb_connection_t *c = XcbSupport::appConnection();
    if (!c)
        return true;
    // The selection is per X screen: find the one whose root the window lives under.
    int screenNumber = 0;
    if (window && window->handle()) {
        const xcb_window_t root = rootOf(c, static_cast<xcb_window_t>(window->winId()));
        int index = 0;
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
             xcb_screen_next(&it), ++index) {
            if (it.data->root == root) {
                screenNumber = index;
                break;
            }
        }
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    const xcb_atom_t selection = atom(c, name.c_str());
    if (selection == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace WindowEffects
