#include "app/KeyMonitor.h"

#include <gtest/gtest.h>

namespace {
// X11 state bits as the key events of the xcb platform carry them.
constexpr quint32 capsLock = 0x02;
constexpr quint32 numLock = 0x10;

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers toggleKeys =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier;
} // namespace

TEST(KeyMonitor, KeyTable)
{
    const struct
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 native;
        Shortcut expected;
    } cases[] = {
        {"Ctrl+V", Qt::Key_V, ctrl, 0, Shortcut::paste},
        {"Ctrl+V with Num Lock", Qt::Key_V, ctrl, numLock, Shortcut::paste},
        {"Ctrl+V with Caps Lock is not exactly Ctrl", Qt::Key_V, ctrl, capsLock, Shortcut::none},
        {"Ctrl+Shift+V", Qt::Key_V, ctrl | Qt::ShiftModifier, 0, Shortcut::none},
        {"Ctrl+Alt+V", Qt::Key_V, ctrl | Qt::AltModifier, 0, Shortcut::none},
        {"V", Qt::Key_V, Qt::NoModifier, 0, Shortcut::none},
        {"Ctrl+Up", Qt::Key_Up, ctrl, 0, Shortcut::scrollUp},
        {"Ctrl+Alt+Up: Ctrl only held", Qt::Key_Up, ctrl | Qt::AltModifier, 0, Shortcut::scrollUp},
        {"Ctrl+Down with Caps Lock", Qt::Key_Down, ctrl, capsLock, Shortcut::scrollDown},
        {"Ctrl+keypad Down", Qt::Key_Down, ctrl | Qt::KeypadModifier, numLock,
         Shortcut::scrollDown},
        {"Up", Qt::Key_Up, Qt::NoModifier, 0, Shortcut::none},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, 0, Shortcut::none},
        {"Ctrl+Shift+Super+T", Qt::Key_T, toggleKeys, 0, Shortcut::toggleScroll},
        {"Ctrl+Shift+Super+T with Num Lock", Qt::Key_T, toggleKeys, numLock,
         Shortcut::toggleScroll},
        {"Ctrl+Shift+Super+T with Caps Lock", Qt::Key_T, toggleKeys, capsLock, Shortcut::none},
        {"Ctrl+Shift+Super+Alt+T", Qt::Key_T, toggleKeys | Qt::AltModifier, 0, Shortcut::none},
        {"Ctrl+Shift+T", Qt::Key_T, ctrl | Qt::ShiftModifier, 0, Shortcut::none},
        {"Ctrl+T", Qt::Key_T, ctrl, 0, Shortcut::none},
        {"Ctrl+Shift+Super+Up", Qt::Key_Up, toggleKeys, numLock, Shortcut::faster},
        {"Ctrl+Shift+Super+Down", Qt::Key_Down, toggleKeys, 0, Shortcut::slower},
        {"Ctrl+Shift+Super+Alt+Up: Ctrl held", Qt::Key_Up, toggleKeys | Qt::AltModifier, 0,
         Shortcut::scrollUp},
        {"Ctrl+Shift+Super+Down with Caps Lock: Ctrl held", Qt::Key_Down, toggleKeys, capsLock,
         Shortcut::scrollDown},
        {"Ctrl+Shift+Super+Right", Qt::Key_Right, toggleKeys, numLock, Shortcut::nextSection},
        {"Ctrl+Shift+Super+Left", Qt::Key_Left, toggleKeys, 0, Shortcut::previousSection},
        {"Ctrl+Shift+Super+Home", Qt::Key_Home, toggleKeys, 0, Shortcut::backToStart},
        {"Ctrl+Shift+Super+Home with Caps Lock", Qt::Key_Home, toggleKeys, capsLock,
         Shortcut::none},
        {"Ctrl+Shift+Right", Qt::Key_Right, ctrl | Qt::ShiftModifier, 0, Shortcut::none},
        {"Ctrl+Shift+Super+Alt+Left", Qt::Key_Left, toggleKeys | Qt::AltModifier, 0,
         Shortcut::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shortcutFor(c.key, c.modifiers, c.native), c.expected);
    }
}
