#pragma once

#include "platform/GlobalInput.h"

// Global input for tests: access and refusals are set by the test, which emits the signals
// itself to play a gesture.
class FakeGlobalInput : public GlobalInput
{
    Q_OBJECT

public:
    bool access = true;
    // The server's answer to the next installs: true refuses them, as when another client holds
    // the grabs.
    bool refuseGrabs = false;
    int toggleShortcutInstalls = 0;
    int pointerGestureInstalls = 0;
    // How often access was asked for, so that a test can wait until a poll has seen a change.
    mutable int accessLooks = 0;

    bool hasAccess() const override
    {
        ++accessLooks;
        return access;
    }
    bool installToggleShortcut() override;
    bool installPointerGestures() override;
    bool hasToggleShortcut() const override { return m_toggleShortcut; }
    bool hasPointerGestures() const override { return m_pointerGestures; }
    bool installPaceShortcuts() override { return m_paceShortcuts = access && !refuseGrabs; }
    void removePaceShortcuts() override { m_paceShortcuts = false; }
    bool hasPaceShortcuts() const override { return m_paceShortcuts; }
    bool installPaceWheel() override { return m_paceWheel = access && !refuseGrabs; }
    void removePaceWheel() override { m_paceWheel = false; }
    bool hasPaceWheel() const override { return m_paceWheel; }
    bool installSectionShortcuts() override { return m_sectionShortcuts = access && !refuseGrabs; }
    void removeSectionShortcuts() override { m_sectionShortcuts = false; }
    bool hasSectionShortcuts() const override { return m_sectionShortcuts; }
    bool installPresenterKeys() override { return m_presenterKeys = access && !refuseGrabs; }
    void removePresenterKeys() override { m_presenterKeys = false; }
    bool hasPresenterKeys() const override { return m_presenterKeys; }

private:
    bool m_toggleShortcut = false;
    bool m_pointerGestures = false;
    bool m_paceShortcuts = false;
    bool m_paceWheel = false;
    bool m_sectionShortcuts = false;
    bool m_presenterKeys = false;
};
