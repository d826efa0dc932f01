#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class QWindow;

// Frames shown in a native window straight from memory shared with the display server,
// bypassing the toolkit's backing store. On X11 that store waits for the server to finish its
// previous put before every repaint, a blocking round trip per frame; these frames go round a
// few images, so drawing one never waits for the others' puts. Where the platform has
// no such images (offscreen, no MIT-SHM, not X11) there are none: create() gives null.
class DirectFrames
{
public:
    virtual ~DirectFrames() = default;

    // True when create() can succeed for a native window of this application.
    static bool isSupported();
    // Frames for `window`'s native window, or null.
    static std::unique_ptr<DirectFrames> create(QWindow *window);

    // The image to draw the next frame in, `size` device pixels of 0xffRRGGBB (Format_RGB32);
    // null when none can be had (the window is gone, the server refused memory).
    virtual QImage *beginFrame(QSize size) = 0;
    // Shows the frame begun last at the window's top left.
    virtual void present() = 0;
    // Shows only the parts `areas` (device pixels of the image) of the frame begun last; the
    // window keeps what it showed elsewhere. The rest of the image need not be drawn.
    virtual void present(const std::vector<QRect> &areas) = 0;
};
