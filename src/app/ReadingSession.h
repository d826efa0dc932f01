#pragma once

#include "scroll/SpeakingClock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AppSettings;
class AutoScrollController;
class PrompterWindow;

// What the prompter does with a script beyond scrolling it: moving between its sections, its
// end, the time spent speaking it and the countdown before auto-scroll starts. It sits between
// the prompter window and auto-scroll, which know nothing of each other.
//
// Sections are the script's headings. Moving to one glides the text (AutoScrollController::
// glide()) until the heading sits at the reading line. "Previous" goes to the start of the
// section being read, or, right at its heading, to the one before.
//
// At the end (the last line at the reading line) auto-scroll stops by itself and the prompter
// says so; back to the start, or a new script, begins again.
//
// Made after everything else listens to auto-scroll: it looks at each step once the prompter
// has taken it.
class ReadingSession : public QObject
{
    Q_OBJECT

public:
    ReadingSession(AppSettings &settings, PrompterWindow &prompter, AutoScrollController &scroll,
                   SpeakingClock::Clock clock = {}, QObject *parent = nullptr);
    ~ReadingSession() override;

    QString currentSectionTitle() const;
    QStringList sectionTitles() const;
    double elapsedSeconds() const { return m_clock.elapsedSeconds(); }
    // Auto-scroll has stopped at the end of this script.
    bool hasEnded() const { return m_ended; }
    // The countdown before auto-scroll starts is under way.
    bool isCountingDown() const;

    // Switches auto-scroll, through the countdown where the settings ask for it: a press
    // during the countdown calls it off.
    void toggleScroll();
    // Shows the reading line as the settings say, and the statistics for the pace.
    void applySettings();
    // While a pace in words runs, the statistics show the time spent speaking, the pace and
    // the time left at it; otherwise the written label.
    void updatePaceStatus();

public slots:
    void nextSection();
    void previousSection();
    void jumpToSection(int index);
    void backToStart();

signals:
    void currentSectionChanged(const QString &title);
    // Auto-scroll was switched on or off by the user (not by the end of the script).
    void autoScrollSwitched();

private:
    // The reading line once the glide under way, if any, has arrived.
    double targetReadingLine() const;
    void glideToSection(int index);
    void glideTo(double position);
    void switchAutoScroll();
    void stepped();
    void scriptShown();
    void leaveEnd();

    AppSettings &m_settings;
    PrompterWindow &m_prompter;
    AutoScrollController &m_scroll;
    SpeakingClock m_clock;
    QString m_script;
    // Where the glide under way goes: it lands there exactly, whatever its steps added up to.
    std::optional<double> m_glideTarget;
    bool m_ended = false;
    // Auto-scroll starts again once back at the start.
    bool m_resumeAtStart = false;
};
