#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

// The permissions Cuebrow speaks of; only accessibility is watched.
enum class PermissionType { accessibility, automation };

// Watches whether system-wide gestures are possible, announces each change, and offers the repair
// behind the "Try Again" buttons.
class PermissionManager : public QObject
{
    Q_OBJECT

public:
    explicit PermissionManager(QObject *parent = nullptr);
    ~PermissionManager() override;

    // Interval in seconds. Restarts the timer when already polling.
    void startPolling(double interval);
    void stopPolling();
    bool isPolling() const;

    // The repair: clears a stale recorded decision (when the reset tool exists), looks at the
    // session again and, when gestures are possible there, installs them again through the
    // installer. Returns what happened, in words for the user.
    QString resetAndRequestAccessibility();

    // Installs the global gestures again and says how that went; given by the owner of the
    // global input. Without one, or while it answers nothing (the gestures are not started yet),
    // a session that allows gestures is only reported as such.
    using GestureInstaller = std::function<QString()>;
    static void setGestureInstaller(GestureInstaller installer);

    // Whether every global gesture Cuebrow asks for is held; given by the owner of the global
    // input. A grab another program holds leaves the session trusted but the gesture missing.
    // Without a check (the gestures are not started yet), none is missing.
    using GestureCheck = std::function<bool()>;
    static void setGestureCheck(GestureCheck check);
    static bool gesturesHeld();

    // What the repair says where no gesture can be had: the session is not an X11 one.
    static QString notPossibleInThisSessionText();

    // Whether system-wide gestures are possible now (the test override when one is set).
    static bool isTrusted();
    // Clears a recorded decision for this application, when the system has such a tool; waits
    // for it. A tool that cannot be started is ignored.
    static void resetRecordedAccessibilityDecision();

    // Tests replace the trust query and the reset tool; an empty function or path restores the
    // real one.
    static void setTrustCheckForTesting(std::function<bool()> check);
    static void setResetToolPathForTesting(const QString &path);
    static QString resetToolPath();

signals:
    // Queued one event-loop turn after the change was seen.
    void permissionStatusDidChange(PermissionType permission, bool granted);

private:
    void checkForPermissionChanges();

    QTimer *m_pollTimer = nullptr;
    std::optional<bool> m_lastAccessibilityStatus;
};
