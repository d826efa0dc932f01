#pragma once

#include <QObject>

#include <memory>

// An auto-scroll engine: while running it turns its speed and the time that passes into steps,
// each announced through scrollRequested() on a later turn of the main thread. A step still
// queued when the engine or its receiver goes is dropped (Qt removes it with either).
//
// Create, use and destroy engines on the main thread.
class AutoScroller : public QObject
{
    Q_OBJECT

public:
    ~AutoScroller() override = default;

    // The display-link engine at `refreshRate` (Hz of the prompter's screen, 0 when unknown),
    // or, when no display link can be made, the timer engine.
    static std::unique_ptr<AutoScroller> create(double refreshRate);

    virtual bool isRunning() const = 0;
    // Both are idempotent: a second start or stop changes nothing.
    virtual void start() = 0;
    virtual void stop() = 0;
    // A speed of 0 or less (or not a number) pauses the steps; the engine keeps running.
    virtual void updatePixelsPerSecond(double pixelsPerSecond) = 0;

signals:
    // One step in points. Steps are negative: toward the end of the text.
    void scrollRequested(double deltaY);

protected:
    AutoScroller() = default;
};
