#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

// The permissions Cuebrow speaks of; only accessibility is watched.
enum class PermissionType { accessibility, automation };

// Watches whether system-wide gestures are possible, announces each change, and offers the repair
// of the "grant" buttons.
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

    // Clears a stale recorded decision (when the reset tool exists) and asks for the permission.
    void resetAndRequestAccessibility();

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
