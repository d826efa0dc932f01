#include "app/GlobalGestures.h"

#include "base/StandardOutput.h"
#include "platform/GlobalInput.h"
#include "settings/AppSettings.h"
#include "ui/PermissionManager.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace {
// Off unless asked for (QT_LOGGING_RULES): a line for each periodic check of the global grabs, so
// that a test can tell that checks went by without a word.
Q_LOGGING_CATEGORY(lcGrabChecks, "app.cuebrow.Cuebrow.grabchecks", QtWarningMsg)
} // namespace

GlobalGestures::GlobalGestures(const AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_input(GlobalInput::create())
{
    // The gestures start with the prompter; before that (during the welcome) the repair only
    // looks at the session.
    QPointer<GlobalGestures> self(this);
    PermissionManager::setGestureInstaller(
        [self]() -> QString { return self && self->m_started ? self->reinstall() : QString(); });
    PermissionManager::setGestureCheck(
        [self] { return !self || !self->m_started || self->held(); });
}

GlobalGestures::~GlobalGestures()
{
    // No repair may reach a half-destroyed object.
    PermissionManager::setGestureInstaller({});
    PermissionManager::setGestureCheck({});
}

void GlobalGestures::start()
{
    if (m_started)
        return;
    m_started = true;
    m_lastKnownAccess = m_input->hasAccess();
    installMissing();

    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(pollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &GlobalGestures::check);
    m_pollTimer->start();
}

void GlobalGestures::check()
{
    const bool granted = m_input->hasAccess();
    if (granted != m_lastKnownAccess) {
        m_lastKnownAccess = granted;
        emit accessChanged(granted);
    }
    // A withdrawn permission is only recorded: what was installed stays. Grabs another client
    // held are tried again on every check, since nothing tells when that client lets go.
    if (granted && (!m_input->hasToggleShortcut() || !m_input->hasPointerGestures()))
        installMissing();
    qCDebug(lcGrabChecks, "Checked the global grabs");
}

void GlobalGestures::installMissing()
{
    if (!m_input->hasAccess())
        return;
    if (!m_input->hasToggleShortcut()) {
        if (m_input->installToggleShortcut()) {
            if (m_toggleShortcutRefused)
                printLine(QStringLiteral("The global shortcut Ctrl+Shift+Super+T works again"));
            m_toggleShortcutRefused = false;
        } else if (!m_toggleShortcutRefused) {
            printLine(QStringLiteral("Failed to install the global shortcut Ctrl+Shift+Super+T"));
            m_toggleShortcutRefused = true;
        }
    }
    installPointerGestures();
    applyOptionalGrabs();
}

void GlobalGestures::applySettings()
{
    if (m_started)
        applyOptionalGrabs();
}

void GlobalGestures::applyOptionalGrabs()
{
    if (!m_input->hasAccess())
        return;
    if (!m_settings.paceShortcutsEnabled)
        m_input->removePaceShortcuts();
    if (!m_settings.paceWheelEnabled)
        m_input->removePaceWheel();
    // Tried again on every check while other grabs are missing: a refusal is told once, until the
    // grab is taken or switched off.
    const bool keysRefused = m_settings.paceShortcutsEnabled && !m_input->hasPaceShortcuts() &&
                             !m_input->installPaceShortcuts();
    if (keysRefused && !m_paceShortcutsRefused)
        printLine(
            QStringLiteral("Failed to install the global shortcuts Ctrl+Shift+Super+Up/Down"));
    m_paceShortcutsRefused = keysRefused;
    const bool wheelRefused =
        m_settings.paceWheelEnabled && !m_input->hasPaceWheel() && !m_input->installPaceWheel();
    if (wheelRefused && !m_paceWheelRefused)
        printLine(QStringLiteral("Failed to grab Ctrl + horizontal wheel"));
    m_paceWheelRefused = wheelRefused;
    if (!m_settings.sectionShortcutsEnabled)
        m_input->removeSectionShortcuts();
    const bool sectionsRefused = m_settings.sectionShortcutsEnabled &&
                                 !m_input->hasSectionShortcuts() &&
                                 !m_input->installSectionShortcuts();
    if (sectionsRefused && !m_sectionShortcutsRefused)
        printLine(QStringLiteral(
            "Failed to install the global shortcuts Ctrl+Shift+Super+Right/Left/Home"));
    m_sectionShortcutsRefused = sectionsRefused;
    if (!m_settings.presenterRemoteEnabled)
        m_input->removePresenterKeys();
    const bool presenterRefused = m_settings.presenterRemoteEnabled &&
                                  !m_input->hasPresenterKeys() && !m_input->installPresenterKeys();
    if (presenterRefused && !m_presenterKeysRefused)
        printLine(QStringLiteral("Failed to take the presenter remote's keys (Page Down, Page Up, "
                                 "B, period): another program holds them"));
    m_presenterKeysRefused = presenterRefused;
}

void GlobalGestures::installPointerGestures()
{
    if (m_input->hasPointerGestures())
        return;
    // Refused grabs leave nothing behind, so a later check tries again; each change is told once.
    if (m_input->installPointerGestures()) {
        if (m_pointerGesturesRefused)
            printLine(
                QStringLiteral("The global gestures (Ctrl + Scroll, Ctrl + click) work again"));
        m_pointerGesturesRefused = false;
    } else if (!m_pointerGesturesRefused) {
        printLine(QStringLiteral("Failed to create scroll event tap"));
        m_pointerGesturesRefused = true;
    }
}

QString GlobalGestures::reinstall()
{
    if (!m_input->hasAccess())
        return PermissionManager::notPossibleInThisSessionText();
    if (!m_lastKnownAccess) {
        m_lastKnownAccess = true;
        emit accessChanged(true);
    }
    installMissing();
    const bool toggle = m_input->hasToggleShortcut();
    const bool pointer = m_input->hasPointerGestures();
    QString outcome;
    if (toggle && pointer)
        outcome = QStringLiteral("Ctrl + scroll, Ctrl + click and Ctrl+Shift+Super+T now reach "
                                 "Cuebrow from every application.");
    else if (pointer)
        outcome = QStringLiteral("Ctrl + scroll and Ctrl + click work from every application, but "
                                 "another program holds Ctrl+Shift+Super+T: close it and try "
                                 "again.");
    else if (toggle)
        outcome = QStringLiteral("Ctrl+Shift+Super+T works from every application, but another "
                                 "program holds Ctrl + scroll and Ctrl + click: close it and try "
                                 "again.");
    else
        outcome = QStringLiteral("Another program holds Ctrl + scroll, Ctrl + click and "
                                 "Ctrl+Shift+Super+T: close it and try again.");
    QStringList pace;
    if (m_settings.paceShortcutsEnabled && !m_input->hasPaceShortcuts())
        pace << QStringLiteral("Ctrl+Shift+Super+Up/Down");
    if (m_settings.paceWheelEnabled && !m_input->hasPaceWheel())
        pace << QStringLiteral("Ctrl + horizontal wheel");
    if (m_settings.sectionShortcutsEnabled && !m_input->hasSectionShortcuts())
        pace << QStringLiteral("Ctrl+Shift+Super+Right/Left/Home");
    if (!pace.isEmpty()) {
        // "A, B and C".
        const QString last = pace.takeLast();
        const QString keys = pace.isEmpty()
                                 ? last
                                 : pace.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
        outcome += toggle && pointer
                       ? QStringLiteral(" Another program holds %1 (for reading): close it "
                                        "and try again.")
                             .arg(keys)
                       : QStringLiteral(" It holds %1 (for reading) too.").arg(keys);
    }
    if (m_settings.presenterRemoteEnabled && !m_input->hasPresenterKeys())
        outcome += QStringLiteral(" Another program holds Page Down, Page Up, B or period (the "
                                  "presenter remote).");
    printLine(outcome);
    return outcome;
}

bool GlobalGestures::held() const
{
    const GlobalInput &input = *m_input;
    return input.hasToggleShortcut() && input.hasPointerGestures() &&
           (!m_settings.paceShortcutsEnabled || input.hasPaceShortcuts()) &&
           (!m_settings.paceWheelEnabled || input.hasPaceWheel()) &&
           (!m_settings.sectionShortcutsEnabled || input.hasSectionShortcuts()) &&
           (!m_settings.presenterRemoteEnabled || input.hasPresenterKeys());
}
