#include "scroll/AutoScrollController.h"

#include "settings/AppSettings.h"

#include <cmath>

namespace {

// The speed switching on restores when neither the speed nor the last one used is above 0.
constexpr double restoredSpeed = 2.0;

} // namespace

AutoScrollController::AutoScrollController(AppSettings &settings,
                                           std::unique_ptr<AutoScroller> engine, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_engine(std::move(engine))
{
    connect(m_engine.get(), &AutoScroller::scrollRequested, this,
            &AutoScrollController::engineStepped);
    m_pointsPerSecond = pointsPerSecond(m_settings.scrollSpeed, m_settings.scrollRate);
    m_engine->updatePixelsPerSecond(m_pointsPerSecond);
    if (m_settings.autoScrollEnabled)
        m_engine->start();
}

AutoScrollController::~AutoScrollController()
{
    // The engine first: a display-link frame must find the controller whole.
    m_engine.reset();
}

double AutoScrollController::pointsPerSecond(double scrollSpeed, ScrollRate rate)
{
    return tickFactor(rate) * (scrollSpeed / 2.5);
}

double AutoScrollController::runningScrollSpeed(const AppSettings &settings)
{
    if (settings.scrollSpeed > 0)
        return settings.scrollSpeed;
    return settings.lastNonZeroScrollSpeed > 0 ? settings.lastNonZeroScrollSpeed : restoredSpeed;
}

double AutoScrollController::runningPointsPerSecond(const AppSettings &settings)
{
    return pointsPerSecond(runningScrollSpeed(settings), settings.scrollRate);
}

bool AutoScrollController::isRunning() const
{
    return m_settings.autoScrollEnabled;
}

void AutoScrollController::toggle()
{
    m_settings.autoScrollEnabled = !m_settings.autoScrollEnabled;
    if (m_settings.autoScrollEnabled) {
        if (m_settings.scrollSpeed <= 0) {
            m_settings.lastNonZeroScrollSpeed = runningScrollSpeed(m_settings);
            m_settings.scrollSpeed = m_settings.lastNonZeroScrollSpeed;
        }
        updateSpeed();
        m_engine->start();
    } else {
        m_engine->stop();
    }
    m_settings.save();
    emit runningChanged(m_settings.autoScrollEnabled);
}

void AutoScrollController::updateSpeed()
{
    const double speed = pointsPerSecond(m_settings.scrollSpeed, m_settings.scrollRate);
    m_engine->updatePixelsPerSecond(speed);
    // Only a real change is announced; a speed that is no number never equals itself.
    if (speed == m_pointsPerSecond || (std::isnan(speed) && std::isnan(m_pointsPerSecond)))
        return;
    m_pointsPerSecond = speed;
    emit speedChanged(speed);
}

void AutoScrollController::engineStepped(double deltaY)
{
    // Steps queued before auto-scroll was switched off arrive late and are dropped.
    if (m_settings.autoScrollEnabled)
        emit scrollRequested(deltaY);
}
