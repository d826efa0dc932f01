#pragma once

#include "scroll/AutoScroller.h"
#include "settings/SettingsTypes.h"

#include <QObject>

#include <memory>
#include <optional>

class AppSettings;
class FollowSource;
class PaceSource;

// Owns the rules of auto-scroll on top of one engine: whether it runs (the settings'
// autoScrollEnabled, saved on every switch), a usable speed when it is switched on, and the
// speed in points per second that the settings' scale and rate stand for. Whatever drives the
// prompter's scrolling (the button, the shortcuts, the settings window) goes through here, and
// the prompter follows scrollRequested().
//
// With the settings' paceInWordsPerMinute on, the speed is the settings' words per minute over
// the script's own layout (a PaceSource), asked again after every step, so that headings and
// gaps pass quickly and dense prose slowly.
class AutoScrollController : public QObject
{
    Q_OBJECT

public:
    // Takes the engine (AutoScroller::create() in the app, a fake in tests), gives it the
    // settings' speed and starts it when the settings say auto-scroll is on.
    AutoScrollController(AppSettings &settings, std::unique_ptr<AutoScroller> engine,
                         QObject *parent = nullptr);
    ~AutoScrollController() override;

    // The speed that `scrollSpeed` on the user's scale (0 to 5) stands for at `rate`.
    static double pointsPerSecond(double scrollSpeed, ScrollRate rate);
    // The scale speed auto-scroll runs at once switched on: the settings' speed, or at 0 the one
    // switching on restores.
    static double runningScrollSpeed(const AppSettings &settings);
    // The points per second of runningScrollSpeed() at the settings' rate.
    static double runningPointsPerSecond(const AppSettings &settings);

    bool isRunning() const;
    // The speed the engine runs at now.
    double pointsPerSecond() const { return m_pointsPerSecond; }
    const AutoScroller &engine() const { return *m_engine; }

    // Switches auto-scroll on (first restoring the last usable speed, or 2, when the speed is
    // 0) or off, and saves the settings.
    void toggle();
    // Hands the settings' current speed to the engine.
    void updateSpeed();

    // Not owned; must outlive the controller or be replaced first. Null: no script, no speed
    // while the pace is in words.
    void setPaceSource(const PaceSource *source);
    bool pacesInWords() const;
    // The settings' words per minute, in force or not.
    int pace() const;
    // At the pace in words from the reading line on; 0 without a script.
    double secondsLeft() const;

    // How long a glide takes, and the speed the engine is set to meanwhile: only the time its
    // frames stand for counts, the glide's own curve says how far each one moves.
    static constexpr double glideSeconds = 0.4;
    static constexpr double glideEngineSpeed = 1000;
    // Moves the text by `distance` points (positive toward its end) over glideSeconds, easing
    // in and out, through the engine's frames as auto-scroll does; auto-scroll's own steps wait
    // until it has arrived. A new glide replaces one under way, from where the text is then.
    void glide(double distance);
    bool isGliding() const { return m_glide.has_value(); }
    // What the glide under way has still to move; 0 without one.
    double glideRemaining() const;

public slots:
    // Each puts the pace in words in force (within the settings' range and steps) and saves it.
    // A first step from the rate-based speed starts from the words per minute that speed gives
    // where the script is now.
    void setPace(int wordsPerMinute);
    void faster();
    void slower();
    // Back to the rate-based speed (false) or to the pace in words (true); saved.
    void setPaceInWords(bool inWords);
    // The script or its layout changed: the speed follows at once.
    void followReadingLine() { updateSpeed(); }
    // Not owned; must outlive the controller or be replaced first. Null ends following.
    void setFollowSource(const FollowSource *source);
    bool isFollowing() const { return m_followSource != nullptr; }
    // The follow source's target moved: its speed is asked again.
    void followTargetMoved() { updateSpeed(); }

signals:
    void runningChanged(bool running);
    void speedChanged(double pointsPerSecond);
    // The words per minute changed or were put in force.
    void paceChanged(int wordsPerMinute);
    // A glide has arrived.
    void glideFinished();
    // A step in points for the prompter, negative toward the end of the text; only while
    // auto-scroll is on or a glide is under way.
    void scrollRequested(double deltaY);

private:
    struct Glide
    {
        double distance = 0;
        double moved = 0;
        double seconds = 0;
    };

    void engineStepped(double deltaY);
    void advanceGlide(double seconds);
    double currentSpeed() const;
    // The pace a step starts from: the rate-based speed in words where the pace is not in force.
    int paceToStepFrom() const;

    AppSettings &m_settings;
    std::unique_ptr<AutoScroller> m_engine;
    double m_pointsPerSecond = 0;
    const PaceSource *m_paceSource = nullptr;
    const FollowSource *m_followSource = nullptr;
    std::optional<Glide> m_glide;
    bool m_dropGlideSteps = false;
};
