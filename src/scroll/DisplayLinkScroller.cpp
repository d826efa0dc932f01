#include "scroll/DisplayLinkScroller.h"

#include "scroll/ScrollStep.h"

#include "base/StandardOutput.h"

#include <QMetaObject>

namespace {

// The first frame after a start has no previous one to measure from: it counts as one frame.
constexpr double firstFrameSeconds = 1.0 / 60.0;
// Smaller distances wait for the next frame: a step of less than 0.1 point is not worth a
// main-thread turn.

} // namespace

DisplayLinkScroller::DisplayLinkScroller(double refreshRate)
{
    setupDisplayLink(refreshRate);
}

DisplayLinkScroller::~DisplayLinkScroller()
{
    // Stopping joins the link's thread, so no frame can still be using this engine below.
    stop();
    m_displayLink.reset();
}

void DisplayLinkScroller::setupDisplayLink(double refreshRate)
{
    std::unique_ptr<DisplayLink> link = DisplayLink::create(refreshRate);
    if (!link) {
        printLine(QStringLiteral("Failed to create CVDisplayLink, falling back to Timer"));
        return;
    }
    // The callback borrows the engine: the engine stops the link before it goes away.
    link->setOutputCallback([this](const DisplayLinkTimestamp &,
                                   const DisplayLinkTimestamp &outputTime) { tick(outputTime); });
    m_displayLink = std::move(link);
}

void DisplayLinkScroller::start()
{
    if (!m_displayLink || m_isRunning)
        return;
    m_displayLink->start();
    m_isRunning = true;
}

void DisplayLinkScroller::stop()
{
    if (!m_displayLink || !m_isRunning)
        return;
    m_displayLink->stop();
    m_isRunning = false;
    // Only now, with the link's thread finished, may the main thread write what frames write.
    m_lastTimestamp.reset();
}

void DisplayLinkScroller::updatePixelsPerSecond(double pixelsPerSecond)
{
    const std::lock_guard guard(m_lock);
    m_pixelsPerSecond = pixelsPerSecond;
}

void DisplayLinkScroller::tick(DisplayLinkTimestamp timestamp)
{
    double speed = 0.0;
    {
        const std::lock_guard guard(m_lock);
        speed = m_pixelsPerSecond;
    }
    // Paused: the time keeps counting from the last counted frame, so the first frame after
    // the pause covers all of it.
    if (!(speed > 0.0))
        return;

    double elapsed = firstFrameSeconds;
    // A clock that went backwards gives no usable interval: count the frame like a first one.
    if (m_lastTimestamp && timestamp.hostTime >= m_lastTimestamp->hostTime)
        elapsed = static_cast<double>(timestamp.hostTime - m_lastTimestamp->hostTime) /
                  static_cast<double>(m_displayLink->hostClockFrequency());
    m_lastTimestamp = timestamp;

    const std::optional<double> step = takeScrollStep(m_scrollRemainder, speed * elapsed);
    if (!step)
        return;
    // Always queued, also when a test drives the frames on the main thread: receivers get the
    // steps on a later turn of the event loop, never inside a frame. Queued for the engine
    // itself, so that a step still on its way when the engine goes is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, step = *step] { emit scrollRequested(step); }, Qt::QueuedConnection);
}
