#include "platform/x11/X11ClipboardReader.h"

#include "platform/x11/XcbSupport.h"

#include <QDeadlineTimer>

#include <poll.h>

#include <cstring>

namespace X11ClipboardReader {

namespace {

using Status = Result::Status;
// How often a wait looks at the cancel flag.
constexpr int sliceMs = 50;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const XcbSupport::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

class Reader
{
public:
    Reader(xcb_connection_t *connection, int idleTimeoutMs, const std::atomic<bool> &cancelled)
        : m_connection(connection)
        , m_idleTimeoutMs(idleTimeoutMs)
        , m_cancelled(cancelled)
    {}

    // The next event `wanted` accepts; null when the owner stays silent or the read is cancelled.
    template<typename Wanted> XcbSupport::Reply<xcb_generic_event_t> waitFor(Wanted wanted)
    {
        const QDeadlineTimer deadline(m_idleTimeoutMs);
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                XcbSupport::Reply<xcb_generic_event_t> owned(event);
                if (wanted(owned.get()))
                    return owned;
            }
            if (xcb_connection_has_error(m_connection) || m_cancelled.load() ||
                deadline.hasExpired()) {
                m_silent = !xcb_connection_has_error(m_connection) && !m_cancelled.load();
                return nullptr;
            }
            pollfd wait{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&wait, 1, int(std::min<qint64>(sliceMs, deadline.remainingTime())));
        }
    }
    bool ownerWasSilent() const { return m_silent; }

private:
    xcb_connection_t *m_connection;
    int m_idleTimeoutMs;
    const std::atomic<bool> &m_cancelled;
    bool m_silent = false;
};

} // namespace

Result readText(const QByteArray &display, int idleTimeoutMs, qint64 maxBytes,
                const std::atomic<bool> &cancelled)
{
    int screenNumber = 0;
    xcb_connection_t *connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> closer(connection,
                                                                                 xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return {};
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && roots.rem; ++i)
        xcb_screen_next(&roots);
    if (!roots.rem)
        return {};
    const xcb_screen_t *screen = roots.data;

    // An unmapped window of our own receives the text and the pieces of a long one.
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t clipboard = atom(connection, "CLIPBOARD");
    const xcb_atom_t property = atom(connection, "CUEBROW_CLIPBOARD");
    const xcb_atom_t incremental = atom(connection, "INCR");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const xcb_atom_t mimeUtf8 = atom(connection, "text/plain;charset=utf-8");
    const struct
    {
        xcb_atom_t target;
        bool latin1;
    } targets[] = {{utf8, false}, {mimeUtf8, false}, {XCB_ATOM_STRING, true}};

    Reader reader(connection, idleTimeoutMs, cancelled);
    const auto readProperty = [&](QByteArray &into, xcb_atom_t *type) {
        const XcbSupport::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, true, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             uint32_t(maxBytes / 4 + 1)),
            nullptr));
        if (!reply)
            return false;
        if (type)
            *type = reply->type;
        into.append(static_cast<const char *>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
        return reply->bytes_after == 0 && into.size() <= maxBytes;
    };

    for (const auto &target : targets) {
        xcb_convert_selection(connection, window, clipboard, target.target, property,
                              XCB_CURRENT_TIME);
        xcb_flush(connection);
        const auto notify = reader.waitFor([&](xcb_generic_event_t *event) {
            return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<xcb_selection_notify_event_t *>(event)->requestor == window;
        });
        if (!notify)
            return {reader.ownerWasSilent() ? Status::gaveUp : Status::failed, {}};
        if (reinterpret_cast<xcb_selection_notify_event_t *>(notify.get())->property ==
            XCB_ATOM_NONE)
            continue; // not offered in this form (or nobody owns the clipboard)

        QByteArray bytes;
        xcb_atom_t type = XCB_ATOM_NONE;
        if (!readProperty(bytes, &type))
            return {};
        if (type == incremental) {
            // A long text comes in pieces, each announced by a new value of the property and
            // taken by deleting it; an empty piece ends it.
            bytes.clear();
            for (;;) {
                const auto piece = reader.waitFor([&](xcb_generic_event_t *event) {
                    auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
                    return (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                           change->window == window && change->atom == property &&
                           change->state == XCB_PROPERTY_NEW_VALUE;
                });
                if (!piece)
                    return {reader.ownerWasSilent() ? Status::gaveUp : Status::failed, {}};
                const qsizetype before = bytes.size();
                if (!readProperty(bytes, nullptr))
                    return {};
                if (bytes.size() == before)
                    break;
            }
        }
        return {Status::text,
                target.latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes)};
    }
    return {Status::none, {}};
}

} // namespace X11ClipboardReader
