#pragma once

#include "scroll/DisplayLinkScrollerDelegate.h"

#include <QCoreApplication>
#include <QObject>

#include <vector>

// A receiver that writes the steps it gets into a list the test owns, so that the list can be
// read after the receiver is gone.
class RecordingDelegate : public QObject, public DisplayLinkScrollerDelegate
{
public:
    explicit RecordingDelegate(std::vector<double> &steps)
        : m_steps(steps)
    {}

    void scrollerDidRequestScroll(double deltaY) override { m_steps.push_back(deltaY); }

private:
    std::vector<double> &m_steps;
};

// Runs what the engines queued for the main thread.
inline void deliverQueuedSteps()
{
    QCoreApplication::sendPostedEvents();
}
