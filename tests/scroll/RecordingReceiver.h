#pragma once

#include "scroll/AutoScroller.h"

#include <QCoreApplication>
#include <QObject>

#include <vector>

// A receiver that writes the steps it hears into a list the test owns, so that the list can be
// read after the receiver is gone.
class RecordingReceiver : public QObject
{
public:
    explicit RecordingReceiver(std::vector<double> &steps)
        : m_steps(steps)
    {}

    void listenTo(const AutoScroller &engine)
    {
        connect(&engine, &AutoScroller::scrollRequested, this,
                [this](double deltaY) { m_steps.push_back(deltaY); });
    }

private:
    std::vector<double> &m_steps;
};

// Runs what the engines queued for the main thread.
inline void deliverQueuedSteps()
{
    QCoreApplication::sendPostedEvents();
}
