#include "platform/GlobalInput.h"
#include "platform/x11/XcbKeys.h"
#include "platform/x11/XcbSupport.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace XcbKeys;

// Keysyms used here (X11/keysymdef.h, which needs the Xlib headers).
constexpr xcb_keysym_t keysymT = 0x74;
constexpr xcb_keysym_t keysymUp = 0xff52;
constexpr xcb_keysym_t keysymDown = 0xff54;
constexpr xcb_keysym_t keysymLeft = 0xff51;
constexpr xcb_keysym_t keysymRight = 0xff53;
constexpr xcb_keysym_t keysymHome = 0xff50;
constexpr xcb_keysym_t keysymNumLock = 0xff7f;
constexpr xcb_keysym_t keysymPageUp = 0xff55;
constexpr xcb_keysym_t keysymPageDown = 0xff56;
constexpr xcb_keysym_t keysymB = 0x62;
constexpr xcb_keysym_t keysymPeriod = 0x2e;
constexpr xcb_keysym_t keysymSuperL = 0xffeb;
constexpr xcb_keysym_t keysymSuperR = 0xffec;
// AltGr, as layouts map it: the third level's shift, or the older mode switch.
constexpr xcb_keysym_t keysymLevel3Shift = 0xfe03;
constexpr xcb_keysym_t keysymModeSwitch = 0xff7e;

// Wheel up and down, middle, right and back.
constexpr xcb_button_t wheelUp = 4;
constexpr xcb_button_t wheelDown = 5;
constexpr xcb_button_t gestureButtons[] = {wheelUp, wheelDown, 2, 3, 8};
// The horizontal wheel: left and right.
constexpr xcb_button_t wheelLeft = 6;
constexpr xcb_button_t wheelRight = 7;
constexpr xcb_button_t paceButtons[] = {wheelLeft, wheelRight};

// Passive grabs on the root windows, read back through Qt's native event filter. The server
// hands a grabbed press to this client instead of the window under the pointer (or the focused
// window), so nothing else sees it.
class X11GlobalInput final : public GlobalInput, public QAbstractNativeEventFilter
{
public:
    ~X11GlobalInput() override
    {
        if (m_filtering)
            if (auto *dispatcher = QAbstractEventDispatcher::instance())
                dispatcher->removeNativeEventFilter(this);
        if (xcb_connection_t *connection = XcbSupport::appConnection()) {
            ungrabPointer(connection);
            ungrabKeys(connection);
            removePaceShortcuts();
            removePaceWheel();
            removeSectionShortcuts();
            removePresenterKeys();
            xcb_flush(connection);
        }
    }

    bool installToggleShortcut() override
    {
        if (m_toggleShortcut)
            return true;
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!connection || !readKeyboard(connection) || m_toggleKeycodes.empty() || !m_superMask)
            return false;
        const uint16_t required = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | m_superMask;
        // Num Lock is no modifier to the user; Caps Lock is, so it gets no grab of its own.
        m_toggleModifiers = combinations(required, {m_numLockMask});
        std::vector<xcb_void_cookie_t> cookies;
        for (const xcb_window_t root : rootWindows(connection))
            for (const xcb_keycode_t code : m_toggleKeycodes)
                for (const uint16_t modifiers : m_toggleModifiers)
                    cookies.push_back(xcb_grab_key_checked(connection, false, root, modifiers, code,
                                                           XCB_GRAB_MODE_ASYNC,
                                                           XCB_GRAB_MODE_ASYNC));
        if (!allSucceeded(connection, cookies)) {
            ungrabKeys(connection);
            xcb_flush(connection);
            return false;
        }
        m_toggleShortcut = true;
        startFiltering();
        return true;
    }

    bool installPointerGestures() override
    {
        if (m_pointerGestures)
            return true;
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!connection || !readKeyboard(connection))
            return false;
        // "Control held": whatever else is down or locked, AltGr included.
        m_pointerModifiers = combinations(
            XCB_MOD_MASK_CONTROL, {XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_1,
                                   m_numLockMask, m_superMask, m_level3Mask, m_modeSwitchMask});
        std::vector<xcb_void_cookie_t> cookies;
        for (const xcb_window_t root : rootWindows(connection))
            for (const xcb_button_t button : gestureButtons)
                for (const uint16_t modifiers : m_pointerModifiers)
                    cookies.push_back(xcb_grab_button_checked(
                        connection, false, root,
                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, button,
                        modifiers));
        if (!allSucceeded(connection, cookies)) {
            ungrabPointer(connection);
            xcb_flush(connection);
            return false;
        }
        m_pointerGestures = true;
        startFiltering();
        return true;
    }

    bool hasToggleShortcut() const override { return m_toggleShortcut; }
    bool hasPointerGestures() const override { return m_pointerGestures; }

    bool installPaceShortcuts() override
    {
        if (m_paceShortcuts)
            return true;
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!connection || !readKeyboard(connection) || !m_superMask ||
            (m_upKeycodes.empty() && m_downKeycodes.empty()))
            return false;
        m_paceKeyModifiers =
            combinations(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | m_superMask, {m_numLockMask});
        std::vector<xcb_keycode_t> codes = m_upKeycodes;
        codes.insert(codes.end(), m_downKeycodes.begin(), m_downKeycodes.end());
        std::vector<xcb_void_cookie_t> cookies;
        for (const xcb_window_t root : m_roots)
            for (const xcb_keycode_t code : codes)
                for (const uint16_t modifiers : m_paceKeyModifiers)
                    cookies.push_back(xcb_grab_key_checked(connection, false, root, modifiers, code,
                                                           XCB_GRAB_MODE_ASYNC,
                                                           XCB_GRAB_MODE_ASYNC));
        m_paceShortcuts = true;
        if (!allSucceeded(connection, cookies)) {
            removePaceShortcuts();
            return false;
        }
        startFiltering();
        return true;
    }

    void removePaceShortcuts() override
    {
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!m_paceShortcuts || !connection)
            return;
        for (const xcb_window_t root : m_roots)
            for (const auto *codes : {&m_upKeycodes, &m_downKeycodes})
                for (const xcb_keycode_t code : *codes)
                    for (const uint16_t modifiers : m_paceKeyModifiers)
                        xcb_ungrab_key(connection, code, root, modifiers);
        xcb_flush(connection);
        m_paceShortcuts = false;
    }

    bool hasPaceShortcuts() const override { return m_paceShortcuts; }

    bool installPaceWheel() override
    {
        if (m_paceWheel)
            return true;
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!connection || !readKeyboard(connection))
            return false;
        m_paceWheelModifiers =
            combinations(XCB_MOD_MASK_CONTROL, {XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_LOCK,
                                                XCB_MOD_MASK_1, m_numLockMask, m_superMask});
        std::vector<xcb_void_cookie_t> cookies;
        for (const xcb_window_t root : m_roots)
            for (const xcb_button_t button : paceButtons)
                for (const uint16_t modifiers : m_paceWheelModifiers)
                    cookies.push_back(xcb_grab_button_checked(
                        connection, false, root,
                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, button,
                        modifiers));
        m_paceWheel = true;
        if (!allSucceeded(connection, cookies)) {
            removePaceWheel();
            return false;
        }
        startFiltering();
        return true;
    }

    void removePaceWheel() override
    {
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!m_paceWheel || !connection)
            return;
        for (const xcb_window_t root : m_roots)
            for (const xcb_button_t button : paceButtons)
                for (const uint16_t modifiers : m_paceWheelModifiers)
                    xcb_ungrab_button(connection, button, root, modifiers);
        xcb_flush(connection);
        m_paceWheel = false;
    }

    bool hasPaceWheel() const override { return m_paceWheel; }

    bool installSectionShortcuts() override
    {
        if (m_sectionShortcuts)
            return true;
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!connection || !readKeyboard(connection) || !m_superMask)
            return false;
        m_sectionCodes.clear();
        for (const auto *codes : {&m_rightKeycodes, &m_leftKeycodes, &m_homeKeycodes})
            m_sectionCodes.insert(m_sectionCodes.end(), codes->begin(), codes->end());
        m_sectionKeyModifiers =
            combinations(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | m_superMask, {m_numLockMask});
        if (m_sectionCodes.empty() ||
            !grabKeys(connection, m_roots, m_sectionCodes, m_sectionKeyModifiers))
            return false;
        m_sectionShortcuts = true;
        startFiltering();
        return true;
    }

    void removeSectionShortcuts() override
    {
        if (m_sectionShortcuts)
            ungrab(m_sectionCodes, m_sectionKeyModifiers);
        m_sectionShortcuts = false;
    }

    bool hasSectionShortcuts() const override { return m_sectionShortcuts; }

    bool installPresenterKeys() override
    {
        if (m_presenterKeys)
            return true;
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!connection || !readKeyboard(connection))
            return false;
        m_presenterCodes.clear();
        for (const auto *codes : {&m_nextKeycodes, &m_previousKeycodes, &m_blankKeycodes})
            m_presenterCodes.insert(m_presenterCodes.end(), codes->begin(), codes->end());
        // The remote sends the plain key; the locks the keyboard has on are no part of it.
        m_presenterModifiers = combinations(0, {XCB_MOD_MASK_LOCK, m_numLockMask});
        if (m_presenterCodes.empty() ||
            !grabKeys(connection, m_roots, m_presenterCodes, m_presenterModifiers))
            return false;
        m_presenterKeys = true;
        startFiltering();
        return true;
    }

    void removePresenterKeys() override
    {
        if (m_presenterKeys)
            ungrab(m_presenterCodes, m_presenterModifiers);
        m_presenterKeys = false;
    }

    bool hasPresenterKeys() const override { return m_presenterKeys; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto *button = reinterpret_cast<xcb_button_press_event_t *>(event);
            if (m_paceWheel && isRoot(button->event) &&
                (button->detail == wheelLeft || button->detail == wheelRight)) {
                if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS &&
                    (button->state & XCB_MOD_MASK_CONTROL))
                    emit paceStepRequested(button->detail == wheelRight ? 1 : -1);
                return true;
            }
            if (!m_pointerGestures || !isRoot(button->event) || !isGestureButton(button->detail))
                return false;
            // A release belongs to a press taken here, whatever is held by then.
            if ((event->response_type & 0x7f) == XCB_BUTTON_RELEASE)
                return true;
            if (!(button->state & XCB_MOD_MASK_CONTROL))
                return false;
            if (button->detail == wheelUp || button->detail == wheelDown)
                emit controlScrolled(button->detail == wheelUp ? 1.0 : -1.0);
            else
                emit controlClicked();
            return true;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            if (m_presenterKeys && isRoot(key->event) && presenterKey(key))
                return true;
            const bool up = contains(m_upKeycodes, key->detail);
            if (m_paceShortcuts && isRoot(key->event) &&
                (up || contains(m_downKeycodes, key->detail))) {
                // Only the grabbed combination reaches here; a press repeats while held.
                if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                    emit paceStepRequested(up ? 1 : -1);
                return true;
            }
            if (m_sectionShortcuts && isRoot(key->event)) {
                const bool right = contains(m_rightKeycodes, key->detail);
                const bool left = !right && contains(m_leftKeycodes, key->detail);
                if (right || left || contains(m_homeKeycodes, key->detail)) {
                    if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                        if (right)
                            emit nextSectionRequested();
                        else if (left)
                            emit previousSectionRequested();
                        else
                            emit backToStartRequested();
                    }
                    return true;
                }
            }
            if (!m_toggleShortcut || !isRoot(key->event) ||
                std::find(m_toggleKeycodes.begin(), m_toggleKeycodes.end(), key->detail) ==
                    m_toggleKeycodes.end())
                return false;
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                emit toggleShortcutPressed();
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Takes a grabbed presenter key: only a plain one (the locks aside) was grabbed, but a
    // grab of another combination may share the key, so the state is looked at.
    bool presenterKey(const xcb_key_press_event_t *key)
    {
        const bool next = contains(m_nextKeycodes, key->detail);
        const bool previous = contains(m_previousKeycodes, key->detail);
        const bool blank = contains(m_blankKeycodes, key->detail);
        const uint16_t locks = XCB_MOD_MASK_LOCK | m_numLockMask;
        if (!(next || previous || blank) || (key->state & 0xff & ~locks))
            return false;
        if ((key->response_type & 0x7f) == XCB_KEY_PRESS) {
            if (next)
                emit presenterNextPressed();
            else if (previous)
                emit presenterPreviousPressed();
            else
                emit presenterBlankPressed();
        }
        return true;
    }

    // Lets go of each of `codes` with each of `modifiers` on every root.
    void ungrab(const std::vector<xcb_keycode_t> &codes, const std::vector<uint16_t> &modifiers)
    {
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!connection)
            return;
        for (const xcb_window_t root : m_roots)
            for (const xcb_keycode_t code : codes)
                for (const uint16_t mask : modifiers)
                    xcb_ungrab_key(connection, code, root, mask);
        xcb_flush(connection);
    }

    bool readKeyboard(xcb_connection_t *connection)
    {
        if (m_keyboardRead)
            return true;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
        if (!symbols)
            return false;
        m_toggleKeycodes = keycodesFor(symbols, keysymT);
        m_upKeycodes = keycodesFor(symbols, keysymUp);
        m_downKeycodes = keycodesFor(symbols, keysymDown);
        m_rightKeycodes = keycodesFor(symbols, keysymRight);
        m_leftKeycodes = keycodesFor(symbols, keysymLeft);
        m_homeKeycodes = keycodesFor(symbols, keysymHome);
        m_nextKeycodes = keycodesFor(symbols, keysymPageDown);
        m_previousKeycodes = keycodesFor(symbols, keysymPageUp);
        m_blankKeycodes = keycodesFor(symbols, keysymB);
        for (xcb_keycode_t code : keycodesFor(symbols, keysymPeriod))
            m_blankKeycodes.push_back(code);
        m_numLockMask = modifierMaskFor(connection, keycodesFor(symbols, keysymNumLock));
        std::vector<xcb_keycode_t> super = keycodesFor(symbols, keysymSuperL);
        for (xcb_keycode_t code : keycodesFor(symbols, keysymSuperR))
            super.push_back(code);
        m_superMask = modifierMaskFor(connection, super);
        m_level3Mask = modifierMaskFor(connection, keycodesFor(symbols, keysymLevel3Shift));
        m_modeSwitchMask = modifierMaskFor(connection, keycodesFor(symbols, keysymModeSwitch));
        xcb_key_symbols_free(symbols);
        m_roots = rootWindows(connection);
        m_keyboardRead = true;
        return true;
    }

    void ungrabPointer(xcb_connection_t *connection)
    {
        for (const xcb_window_t root : m_roots)
            for (const xcb_button_t button : gestureButtons)
                for (const uint16_t modifiers : m_pointerModifiers)
                    xcb_ungrab_button(connection, button, root, modifiers);
        m_pointerGestures = false;
    }

    void ungrabKeys(xcb_connection_t *connection)
    {
        for (const xcb_window_t root : m_roots)
            for (const xcb_keycode_t code : m_toggleKeycodes)
                for (const uint16_t modifiers : m_toggleModifiers)
                    xcb_ungrab_key(connection, code, root, modifiers);
        m_toggleShortcut = false;
    }

    void startFiltering()
    {
        if (m_filtering)
            return;
        if (auto *dispatcher = QAbstractEventDispatcher::instance()) {
            dispatcher->installNativeEventFilter(this);
            m_filtering = true;
        }
    }

    bool isRoot(xcb_window_t window) const
    {
        return std::find(m_roots.begin(), m_roots.end(), window) != m_roots.end();
    }

    static bool isGestureButton(xcb_button_t button)
    {
        return std::find(std::begin(gestureButtons), std::end(gestureButtons), button) !=
               std::end(gestureButtons);
    }

    bool m_keyboardRead = false;
    bool m_filtering = false;
    bool m_toggleShortcut = false;
    bool m_pointerGestures = false;
    std::vector<xcb_window_t> m_roots;
    std::vector<xcb_keycode_t> m_toggleKeycodes;
    std::vector<uint16_t> m_toggleModifiers;
    std::vector<uint16_t> m_pointerModifiers;
    bool m_paceShortcuts = false;
    bool m_paceWheel = false;
    std::vector<xcb_keycode_t> m_upKeycodes;
    std::vector<xcb_keycode_t> m_downKeycodes;
    std::vector<uint16_t> m_paceKeyModifiers;
    std::vector<uint16_t> m_paceWheelModifiers;
    bool m_sectionShortcuts = false;
    std::vector<xcb_keycode_t> m_rightKeycodes;
    std::vector<xcb_keycode_t> m_leftKeycodes;
    std::vector<xcb_keycode_t> m_homeKeycodes;
    std::vector<xcb_keycode_t> m_sectionCodes;
    std::vector<uint16_t> m_sectionKeyModifiers;
    bool m_presenterKeys = false;
    std::vector<xcb_keycode_t> m_nextKeycodes;
    std::vector<xcb_keycode_t> m_previousKeycodes;
    std::vector<xcb_keycode_t> m_blankKeycodes;
    std::vector<xcb_keycode_t> m_presenterCodes;
    std::vector<uint16_t> m_presenterModifiers;
    uint16_t m_numLockMask = 0;
    uint16_t m_superMask = 0;
    uint16_t m_level3Mask = 0;
    uint16_t m_modeSwitchMask = 0;
};

} // namespace

bool GlobalInput::isTrusted()
{
    return XcbSupport::appConnection() != nullptr;
}

std::unique_ptr<GlobalInput> GlobalInput::createSystemInput()
{
    return std::make_unique<X11GlobalInput>();
}

bool GlobalInput::capsLockIn(quint32 nativeModifiers)
{
    return nativeModifiers & XCB_MOD_MASK_LOCK;
}

bool GlobalInput::x11ServerReachable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reachable = connection && !xcb_connection_has_error(connection);
    if (connection)
        xcb_disconnect(connection);
    return reachable;
}
