#include "ui/PermissionManager.h"

#include "platform/BundleInfo.h"
#include "platform/GlobalInput.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {
std::function<bool()> &trustCheckOverride()
{
    static std::function<bool()> check;
    return check;
}

QString &resetToolOverride()
{
    static QString path;
    return path;
}

PermissionManager::GestureInstaller &gestureInstaller()
{
    static PermissionManager::GestureInstaller installer;
    return installer;
}
PermissionManager::GestureCheck &gestureCheck()
{
    static PermissionManager::GestureCheck check;
    return check;
}
} // namespace

PermissionManager::PermissionManager(QObject *parent)
    : QObject(parent)
{}

PermissionManager::~PermissionManager() = default;

void PermissionManager::setTrustCheckForTesting(std::function<bool()> check)
{
    trustCheckOverride() = std::move(check);
}

void PermissionManager::setResetToolPathForTesting(const QString &path)
{
    resetToolOverride() = path;
}

QString PermissionManager::resetToolPath()
{
    return resetToolOverride().isEmpty() ? QStringLiteral("/usr/bin/tccutil") : resetToolOverride();
}

bool PermissionManager::isTrusted()
{
    return trustCheckOverride() ? trustCheckOverride()() : GlobalInput::isTrusted();
}

void PermissionManager::startPolling(double interval)
{
    stopPolling();
    // Remember the state now, so that the first tick reports only a real change.
    m_lastAccessibilityStatus = isTrusted();
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(std::chrono::milliseconds(qMax<qint64>(1, qRound64(interval * 1000))));
    connect(m_pollTimer, &QTimer::timeout, this, &PermissionManager::checkForPermissionChanges);
    m_pollTimer->start();
}

void PermissionManager::stopPolling()
{
    if (!m_pollTimer)
        return;
    delete m_pollTimer;
    m_pollTimer = nullptr;
}

bool PermissionManager::isPolling() const
{
    return m_pollTimer != nullptr;
}

void PermissionManager::checkForPermissionChanges()
{
    const bool granted = isTrusted();
    if (m_lastAccessibilityStatus == granted)
        return;
    m_lastAccessibilityStatus = granted;
    QMetaObject::invokeMethod(
        this,
        [this, granted] { emit permissionStatusDidChange(PermissionType::accessibility, granted); },
        Qt::QueuedConnection);
}

void PermissionManager::resetRecordedAccessibilityDecision()
{
    const QString identifier = BundleInfo::identifier();
    if (identifier.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(resetToolPath(),
                  {QStringLiteral("reset"), QStringLiteral("Accessibility"), identifier});
    if (process.waitForStarted())
        process.waitForFinished(-1);
}

void PermissionManager::setGestureInstaller(GestureInstaller installer)
{
    gestureInstaller() = std::move(installer);
}

void PermissionManager::setGestureCheck(GestureCheck check)
{
    gestureCheck() = std::move(check);
}

bool PermissionManager::gesturesHeld()
{
    return !gestureCheck() || gestureCheck()();
}

QString PermissionManager::notPossibleInThisSessionText()
{
    return QStringLiteral("Cuebrow does not run in an X11 session, so Ctrl + scroll and Ctrl + "
                          "click cannot reach it from other applications. Log in to an X11 "
                          "session (or start Cuebrow with -platform xcb) and try again.");
}

QString PermissionManager::resetAndRequestAccessibility()
{
    if (!isTrusted())
        resetRecordedAccessibilityDecision();
    // There is no system prompt to show here: asking again is a fresh look at the session.
    if (!isTrusted())
        return notPossibleInThisSessionText();
    if (gestureInstaller()) {
        const QString outcome = gestureInstaller()();
        if (!outcome.isEmpty())
            return outcome;
    }
    return QStringLiteral("This session allows Ctrl + scroll and Ctrl + click from every "
                          "application: they start with the prompter.");
}
