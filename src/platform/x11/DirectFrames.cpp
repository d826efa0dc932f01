#include "platform/DirectFrames.h"
#include "platform/x11/XcbSupport.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>

namespace {

bool hasShm(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_shm_id);
    return extension && extension->present;
}

struct Buffer
{
    xcb_shm_seg_t segment = 0;
    uchar *data = nullptr;
    QImage image;
    // The frame this buffer was last put in, counted from 1; 0 when never put.
    std::uint64_t putFrame = 0;
};

// A reply asked for after the put of frame `frame`: once it is there, the server has read that
// put and every earlier one.
struct Sync
{
    xcb_get_input_focus_cookie_t cookie;
    std::uint64_t frame;
};

// The buffers frames go round in, and how often the server is asked to confirm a put. With a
// confirmation asked at least once in every round, the one that frees a buffer was asked
// between that buffer's put and its next use, one to four frames before: long there, so nothing
// waits. Each reply wakes the toolkit's event reader, so asking one every frame costs more.
constexpr std::size_t bufferCount = 4;
constexpr std::uint64_t syncInterval = bufferCount;

class X11DirectFrames final : public DirectFrames
{
public:
    X11DirectFrames(xcb_connection_t *c, QWindow *window, xcb_window_t id, uint8_t depth)
        : m_c(c)
        , m_window(window)
        , m_id(id)
        , m_depth(depth)
        , m_gc(xcb_generate_id(c))
    {
        const uint32_t noExposures = 0;
        xcb_create_gc(m_c, m_gc, m_id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }

    ~X11DirectFrames() override
    {
        release();
        xcb_free_gc(m_c, m_gc);
        xcb_flush(m_c);
    }

    QImage *beginFrame(QSize size) override
    {
        // A window Qt has destroyed or made anew is not the one these frames were for.
        if (!m_window || !m_window->handle() || m_window->winId() != m_id || size.isEmpty())
            return nullptr;
        if (size != m_size && !allocate(size))
            return nullptr;
        Buffer &buffer = current();
        waitUntilRead(buffer.putFrame);
        return &buffer.image;
    }

    void present() override { present({QRect(QPoint(), m_size)}); }

    void present(const std::vector<QRect> &areas) override
    {
        Buffer &buffer = current();
        if (!buffer.data)
            return;
        const QRect whole(QPoint(), m_size);
        for (const QRect &area : areas) {
            const QRect part = area & whole;
            if (part.isEmpty())
                continue;
            xcb_shm_put_image(m_c, m_id, m_gc, static_cast<uint16_t>(m_size.width()),
                              static_cast<uint16_t>(m_size.height()),
                              static_cast<uint16_t>(part.x()), static_cast<uint16_t>(part.y()),
                              static_cast<uint16_t>(part.width()),
                              static_cast<uint16_t>(part.height()), static_cast<int16_t>(part.x()),
                              static_cast<int16_t>(part.y()), m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                              buffer.segment, 0);
        }
        buffer.putFrame = ++m_frame;
        if (m_frame % syncInterval == 0)
            m_syncs.push_back({xcb_get_input_focus(m_c), m_frame});
        xcb_flush(m_c);
    }

private:
    // The buffer the next frame is drawn in: they take turns, one a frame.
    Buffer &current() { return m_buffers[m_frame % bufferCount]; }

    // Returns once the server has read the put of `frame` (0: nothing to wait for).
    void waitUntilRead(std::uint64_t frame)
    {
        while (m_readFrame < frame) {
            if (m_syncs.empty())
                m_syncs.push_back({xcb_get_input_focus(m_c), m_frame});
            const Sync sync = m_syncs.front();
            m_syncs.pop_front();
            std::free(xcb_get_input_focus_reply(m_c, sync.cookie, nullptr));
            m_readFrame = sync.frame;
        }
    }

    bool allocate(QSize size)
    {
        release();
        const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
        for (Buffer &buffer : m_buffers) {
            const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (id < 0) {
                release();
                return false;
            }
            void *address = shmat(id, nullptr, 0);
            buffer.segment = xcb_generate_id(m_c);
            const xcb_void_cookie_t attach = xcb_shm_attach_checked(m_c, buffer.segment, id, 0);
            xcb_generic_error_t *error =
                address != reinterpret_cast<void *>(-1) ? xcb_request_check(m_c, attach) : nullptr;
            // Marked for removal once both sides hold it, so that it goes with the process.
            shmctl(id, IPC_RMID, nullptr);
            if (address == reinterpret_cast<void *>(-1) || error) {
                std::free(error);
                if (address != reinterpret_cast<void *>(-1))
                    shmdt(address);
                buffer.segment = 0;
                release();
                return false;
            }
            buffer.data = static_cast<uchar *>(address);
            buffer.image = QImage(buffer.data, size.width(), size.height(), size.width() * 4,
                                  QImage::Format_RGB32);
        }
        m_size = size;
        return true;
    }

    void release()
    {
        // Detaching a segment the server still has to read from would show garbage.
        waitUntilRead(m_frame);
        for (Buffer &buffer : m_buffers) {
            buffer.image = QImage();
            if (buffer.segment)
                xcb_shm_detach(m_c, buffer.segment);
            if (buffer.data)
                shmdt(buffer.data);
            buffer = Buffer();
        }
        m_size = QSize();
    }

    xcb_connection_t *m_c;
    QPointer<QWindow> m_window;
    xcb_window_t m_id;
    uint8_t m_depth;
    xcb_gcontext_t m_gc;
    std::array<Buffer, bufferCount> m_buffers;
    std::uint64_t m_frame = 0;
    std::uint64_t m_readFrame = 0;
    std::deque<Sync> m_syncs;
    QSize m_size;
};

} // namespace

bool DirectFrames::isSupported()
{
    xcb_connection_t *c = XcbSupport::appConnection();
    return c && hasShm(c);
}

std::unique_ptr<DirectFrames> DirectFrames::create(QWindow *window)
{
    xcb_connection_t *c = XcbSupport::appConnection();
    if (!c || !window || !window->handle() || !hasShm(c))
        return nullptr;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const XcbSupport::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry)
        return nullptr;
    const uint8_t depth = geometry->depth;
    // 32-bit pixels hold a depth of 24 (the alpha byte unused) or 32 (opaque 0xff alpha).
    if (depth != 24 && depth != 32)
        return nullptr;
    return std::make_unique<X11DirectFrames>(c, window, id, depth);
}
