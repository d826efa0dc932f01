#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AppSettings;
class GlobalInput;
class QTimer;

// The system-wide grabs the settings ask for: takes them once the prompter starts, looks every
// two seconds for a permission that came or went and for grabs another program let go, and
// tells each refusal once and each return once. Answers the settings window's "Try Again".
class GlobalGestures : public QObject
{
    Q_OBJECT

public:
    // Makes the session's global input (GlobalInput::create()); nothing is grabbed before start().
    explicit GlobalGestures(const AppSettings &settings, QObject *parent = nullptr);
    ~GlobalGestures() override;

    GlobalInput &input() const { return *m_input; }

    // Takes what the settings ask for and starts the periodic check; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }
    // Holds or lets go of the pace's keys and wheel, the section keys and the presenter keys, as
    // the settings now say. Nothing before start(): nothing is held to change.
    void applySettings();
    // The "Try Again" repair: installs whatever is not held yet and says, in words for the user,
    // what Cuebrow has now.
    QString reinstall();
    // Whether every grab the settings ask for is held now.
    bool held() const;

    // The periodic check, once started.
    QTimer *pollTimer() const { return m_pollTimer; }

    static constexpr int pollIntervalMs = 2000;

signals:
    // The session's permission for grabs changed since it was last looked at.
    void accessChanged(bool granted);

private:
    void check();
    void installMissing();
    void installPointerGestures();
    void applyOptionalGrabs();

    const AppSettings &m_settings;
    std::unique_ptr<GlobalInput> m_input;
    QTimer *m_pollTimer = nullptr;
    bool m_started = false;
    bool m_lastKnownAccess = false;
    // Whether a refusal was told, so that it is told once and so is the grab's return.
    bool m_toggleShortcutRefused = false;
    bool m_pointerGesturesRefused = false;
    bool m_paceShortcutsRefused = false;
    bool m_paceWheelRefused = false;
    bool m_sectionShortcutsRefused = false;
    bool m_presenterKeysRefused = false;
};
