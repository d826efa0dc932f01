#include "app/ReadingSession.h"

#include "scroll/AutoScrollController.h"
#include "settings/AppSettings.h"
#include "ui/prompter/PaceStatus.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/prompter/ReadingPace.h"
#include "ui/prompter/ScriptFeed.h"
#include "ui/prompter/ScriptOverlays.h"
#include "ui/prompter/ScriptPanel.h"

#include <algorithm>

ReadingSession::ReadingSession(AppSettings &settings, PrompterWindow &prompter,
                               AutoScrollController &scroll, SpeakingClock::Clock clock,
                               QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_prompter(prompter)
    , m_scroll(scroll)
    , m_clock(std::move(clock))
{
    ScriptPanel &script = prompter.script();
    // After the prompter has taken the step: the end is where the text is now.
    connect(&scroll, &AutoScrollController::scrollRequested, this, &ReadingSession::stepped);
    connect(&scroll, &AutoScrollController::runningChanged, this, [this](bool running) {
        if (running)
            m_clock.start();
    });
    connect(&script.feed(), &ScriptFeed::shown, this, &ReadingSession::scriptShown);
    connect(&script, &ScriptPanel::scrollPositionChanged, this, [this] {
        if (m_ended && !m_prompter.script().isAtScriptEnd())
            leaveEnd();
    });
    connect(&script.overlays(), &ScriptOverlays::countdownFinished, this, [this] {
        if (!m_scroll.isRunning())
            switchAutoScroll();
    });
    connect(&script.readingPace(), &ReadingPace::currentSectionChanged, this,
            [this] { emit currentSectionChanged(currentSectionTitle()); });
    connect(&prompter, &PrompterWindow::sectionChosen, this, &ReadingSession::jumpToSection);
    connect(&scroll, &AutoScrollController::glideFinished, this, [this] {
        if (m_glideTarget)
            m_prompter.script().scrollTo(*m_glideTarget);
        m_glideTarget.reset();
    });
    // After each step, so that the time left is the new position's.
    connect(&scroll, &AutoScrollController::scrollRequested, this,
            &ReadingSession::updatePaceStatus);
    connect(&scroll, &AutoScrollController::paceChanged, this, &ReadingSession::updatePaceStatus);
    connect(&scroll, &AutoScrollController::runningChanged, this,
            &ReadingSession::updatePaceStatus);
    connect(&script.readingPace(), &ReadingPace::changed, this, &ReadingSession::updatePaceStatus);
    if (scroll.isRunning())
        m_clock.start();
    applySettings();
}

ReadingSession::~ReadingSession() = default;

QString ReadingSession::currentSectionTitle() const
{
    const ReadingPace &pace = m_prompter.script().readingPace();
    const int index = pace.currentSection();
    return index >= 0 ? pace.sections().sections()[size_t(index)].title : QString();
}

QStringList ReadingSession::sectionTitles() const
{
    QStringList titles;
    for (const ScriptSections::Section &section :
         m_prompter.script().readingPace().sections().sections())
        titles.append(section.title);
    return titles;
}

void ReadingSession::applySettings()
{
    m_prompter.script().overlays().setReadingLineShown(m_settings.readingLineShown);
    updatePaceStatus();
}

void ReadingSession::updatePaceStatus()
{
    m_prompter.setPaceStatus(
        m_scroll.isRunning() && m_scroll.pacesInWords()
            ? PaceStatus::text(m_scroll.pace(), m_scroll.secondsLeft(), m_clock.elapsedSeconds())
            : QString());
}

bool ReadingSession::isCountingDown() const
{
    return m_prompter.script().overlays().isCountingDown();
}

void ReadingSession::toggleScroll()
{
    ScriptOverlays &overlays = m_prompter.script().overlays();
    if (overlays.isCountingDown()) {
        overlays.cancelCountdown();
        return;
    }
    if (!m_scroll.isRunning() && m_settings.countdownEnabled) {
        overlays.startCountdown();
        return;
    }
    switchAutoScroll();
}

void ReadingSession::switchAutoScroll()
{
    m_resumeAtStart = false;
    m_scroll.toggle();
    emit autoScrollSwitched();
}

double ReadingSession::targetReadingLine() const
{
    const ScriptPanel &script = m_prompter.script();
    const double position =
        std::clamp(script.scrollPosition() + m_scroll.glideRemaining(), 0.0, script.scrollLimit());
    return position + script.readingPace().readingLineOffset();
}

void ReadingSession::nextSection()
{
    glideToSection(m_prompter.script().readingPace().sections().nextAfter(targetReadingLine()));
}

void ReadingSession::previousSection()
{
    glideToSection(
        m_prompter.script().readingPace().sections().previousBefore(targetReadingLine()));
}

void ReadingSession::jumpToSection(int index)
{
    glideToSection(index);
}

void ReadingSession::glideToSection(int index)
{
    const ReadingPace &pace = m_prompter.script().readingPace();
    if (index < 0 || index >= pace.sections().count())
        return;
    glideTo(pace.scrollPositionFor(pace.sections().sections()[size_t(index)].top));
}

void ReadingSession::glideTo(double position)
{
    const ScriptPanel &script = m_prompter.script();
    const double to = std::clamp(position, 0.0, script.scrollLimit());
    m_glideTarget = to;
    m_scroll.glide(to - script.scrollPosition());
}

void ReadingSession::backToStart()
{
    m_prompter.script().overlays().cancelCountdown();
    const bool resume = m_ended || m_resumeAtStart;
    m_clock.reset();
    leaveEnd();
    glideTo(0);
    if (!resume)
        return;
    // Auto-scroll stopped at the end begins again from the top, once the glide is there.
    m_resumeAtStart = true;
    connect(
        &m_scroll, &AutoScrollController::glideFinished, this,
        [this] {
            if (!m_resumeAtStart || m_scroll.isRunning())
                return;
            m_resumeAtStart = false;
            toggleScroll();
        },
        Qt::SingleShotConnection);
}

void ReadingSession::stepped()
{
    if (m_ended || !m_scroll.isRunning() || m_scroll.isGliding() ||
        !m_prompter.script().isAtScriptEnd())
        return;
    // Stopped, as switching off does (and saved so): nothing runs at the end.
    m_ended = true;
    m_scroll.toggle();
    m_clock.stop();
    m_prompter.script().overlays().setEndNoteShown(true);
}

void ReadingSession::leaveEnd()
{
    m_ended = false;
    m_prompter.script().overlays().setEndNoteShown(false);
}

void ReadingSession::scriptShown()
{
    const QString &content = m_prompter.script().feed().lastRawContent();
    // A new layout of the same text (a font, a width) goes on where it was.
    if (content == m_script)
        return;
    m_script = content;
    m_clock.reset();
    if (m_scroll.isRunning())
        m_clock.start();
    leaveEnd();
}
