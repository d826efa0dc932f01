#include "platform/fake/FakeGlobalInput.h"

bool FakeGlobalInput::installToggleShortcut()
{
    ++toggleShortcutInstalls;
    m_toggleShortcut = access && !refuseGrabs;
    return m_toggleShortcut;
}

bool FakeGlobalInput::installPointerGestures()
{
    ++pointerGestureInstalls;
    m_pointerGestures = access && !refuseGrabs;
    return m_pointerGestures;
}
