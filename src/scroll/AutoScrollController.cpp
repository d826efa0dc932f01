#include "scroll/AutoScrollController.h"

#include "scroll/FollowSource.h"
#include "scroll/PaceSource.h"
#include "settings/AppSettings.h"

#include <algorithm>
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
    m_pointsPerSecond = currentSpeed();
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
    } else if (!m_glide && !m_followSource) {
        // A glide under way runs on the engine until it arrives, and stops it then; following
        // the voice keeps it running.
        m_engine->stop();
    }
    m_settings.save();
    emit runningChanged(m_settings.autoScrollEnabled);
}

double AutoScrollController::currentSpeed() const
{
    if (m_followSource)
        return m_followSource->followSpeed();
    if (!m_settings.paceInWordsPerMinute)
        return pointsPerSecond(m_settings.scrollSpeed, m_settings.scrollRate);
    return m_paceSource ? m_paceSource->pointsPerSecond(m_settings.wordsPerMinute) : 0.0;
}

void AutoScrollController::updateSpeed()
{
    const double speed = currentSpeed();
    // A glide keeps the engine at its own speed; this one follows once it has arrived.
    if (!m_glide)
        m_engine->updatePixelsPerSecond(speed);
    // Only a real change is announced; a speed that is no number never equals itself.
    if (speed == m_pointsPerSecond || (std::isnan(speed) && std::isnan(m_pointsPerSecond)))
        return;
    m_pointsPerSecond = speed;
    emit speedChanged(speed);
}

void AutoScrollController::engineStepped(double deltaY)
{
    if (m_glide) {
        advanceGlide(-deltaY / glideEngineSpeed);
        return;
    }
    if (m_dropGlideSteps)
        return;
    // Steps queued before auto-scroll was switched off arrive late and are dropped.
    if (!m_settings.autoScrollEnabled && !m_followSource)
        return;
    emit scrollRequested(deltaY);
    // The step has moved the script: the next ones keep the pace at its new reading line, or
    // follow the source from where the script is now.
    if (m_settings.paceInWordsPerMinute || m_followSource)
        updateSpeed();
}

void AutoScrollController::setFollowSource(const FollowSource *source)
{
    if (source == m_followSource)
        return;
    m_followSource = source;
    updateSpeed();
    if (m_followSource)
        m_engine->start();
    else if (!m_settings.autoScrollEnabled && !m_glide)
        m_engine->stop();
}

void AutoScrollController::setPaceSource(const PaceSource *source)
{
    m_paceSource = source;
    updateSpeed();
}

bool AutoScrollController::pacesInWords() const
{
    return m_settings.paceInWordsPerMinute;
}

int AutoScrollController::pace() const
{
    return m_settings.wordsPerMinute;
}

double AutoScrollController::secondsLeft() const
{
    return m_paceSource ? m_paceSource->secondsLeft(m_settings.wordsPerMinute) : 0.0;
}

void AutoScrollController::setPace(int wordsPerMinute)
{
    const int pace = AppSettings::validWordsPerMinute(wordsPerMinute);
    // Announced even when unchanged: a step past the end of the range still shows the pace.
    if (pace != m_settings.wordsPerMinute || !m_settings.paceInWordsPerMinute) {
        m_settings.wordsPerMinute = pace;
        m_settings.paceInWordsPerMinute = true;
        m_settings.save();
        updateSpeed();
    }
    emit paceChanged(pace);
}

int AutoScrollController::paceToStepFrom() const
{
    if (m_settings.paceInWordsPerMinute || !m_paceSource)
        return m_settings.wordsPerMinute;
    // The source's speed is proportional to the pace, so one word per minute gives the scale.
    const double perWordPerMinute = m_paceSource->pointsPerSecond(1);
    const double speed = pointsPerSecond(m_settings.scrollSpeed, m_settings.scrollRate);
    if (!(perWordPerMinute > 0) || !(speed > 0))
        return m_settings.wordsPerMinute;
    return AppSettings::validWordsPerMinute(speed / perWordPerMinute);
}

void AutoScrollController::faster()
{
    setPace(paceToStepFrom() + AppSettings::wordsPerMinuteStep);
}

void AutoScrollController::slower()
{
    setPace(paceToStepFrom() - AppSettings::wordsPerMinuteStep);
}

void AutoScrollController::setPaceInWords(bool inWords)
{
    if (inWords == m_settings.paceInWordsPerMinute)
        return;
    m_settings.paceInWordsPerMinute = inWords;
    m_settings.save();
    updateSpeed();
    if (inWords)
        emit paceChanged(m_settings.wordsPerMinute);
}

void AutoScrollController::glide(double distance)
{
    if (!std::isfinite(distance))
        return;
    m_glide = Glide{distance, 0, 0};
    m_engine->updatePixelsPerSecond(glideEngineSpeed);
    m_engine->start();
}

double AutoScrollController::glideRemaining() const
{
    return m_glide ? m_glide->distance - m_glide->moved : 0.0;
}

void AutoScrollController::advanceGlide(double seconds)
{
    Glide &glide = *m_glide;
    glide.seconds += seconds;
    const double t = std::min(glide.seconds / glideSeconds, 1.0);
    // Cubic ease in and out: no jolt where the glide leaves or arrives.
    const double eased = t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    const double to = t >= 1 ? glide.distance : glide.distance * eased;
    const double step = to - glide.moved;
    glide.moved = to;
    const bool arrived = t >= 1;
    if (arrived) {
        m_glide.reset();
        // Back to auto-scroll's own speed or the voice's, or to rest where neither runs.
        updateSpeed();
        if (!m_settings.autoScrollEnabled && !m_followSource)
            m_engine->stop();
        // Steps the engine made at the glide's speed may still wait in the queue, ahead of this
        // call: they are dropped, not taken as auto-scroll's.
        m_dropGlideSteps = true;
        QMetaObject::invokeMethod(
            this, [this] { m_dropGlideSteps = false; }, Qt::QueuedConnection);
    }
    if (step != 0)
        emit scrollRequested(-step);
    if (arrived)
        emit glideFinished();
}
