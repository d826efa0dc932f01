#include "platform/GlobalInput.h"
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

// Keysyms used here (X11/keysymdef.h, which needs the Xlib headers).
constexpr xcb_keysym_t keysymT = 0x74;
constexpr xcb_keysym_t keysymUp = 0xff52;
constexpr xcb_keysym_t keysymDown = 0xff54;
constexpr xcb_keysym_t keysymLeft = 0xff51;
constexpr xcb_keysym_t keysymRight = 0xff53;
constexpr xcb_keysym_t keysymHome = 0xff50;
constexpr xcb_keysym_t keysymNumLock = 0xff7f;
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

bool contains(const std::vector<xcb_keycode_t> &codes, xcb_keycode_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::vector<xcb_window_t> rootWindows(xcb_connection_t *connection)
{
    std::vector<xcb_window_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it))
        roots.push_back(it.data->root);
    return roots;
}

std::vector<xcb_keycode_t> keycodesFor(xcb_key_symbols_t *symbols, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> codes;
    if (xcb_keycode_t *found = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (xcb_keycode_t *code = found; *code != XCB_NO_SYMBOL; ++code)
            codes.push_back(*code);
        std::free(found);
    }
    return codes;
}

// The modifier bit (Mod1…Mod5) a key is mapped to, 0 when none.
uint16_t modifierMaskFor(xcb_connection_t *connection, const std::vector<xcb_keycode_t> &keys)
{
    xcb_get_modifier_mapping_reply_t *reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (!reply)
        return 0;
    uint16_t mask = 0;
    const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = map[modifier * perModifier + i];
            if (code != 0 && std::find(keys.begin(), keys.end(), code) != keys.end()) {
                mask = uint16_t(1u << modifier);
                break;
            }
        }
    }
    std::free(reply);
    return mask;
}

// Every combination of the given optional bits added to `base`, each once.
std::vector<uint16_t> combinations(uint16_t base, std::vector<uint16_t> optional)
{
    std::vector<uint16_t> bits;
    for (uint16_t bit : optional)
        if (bit && !(base & bit) && std::find(bits.begin(), bits.end(), bit) == bits.end())
            bits.push_back(bit);
    std::vector<uint16_t> result;
    for (unsigned subset = 0; subset < (1u << bits.size()); ++subset) {
        uint16_t mask = base;
        for (size_t i = 0; i < bits.size(); ++i)
            if (subset & (1u << i))
                mask |= bits[i];
        result.push_back(mask);
    }
    return result;
}

bool allSucceeded(xcb_connection_t *connection, const std::vector<xcb_void_cookie_t> &cookies)
{
    bool ok = true;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            ok = false;
            std::free(error);
        }
    }
    return ok;
}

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
        if (!connection || !readKeyboard(connection) || !m_superMask ||
            (m_rightKeycodes.empty() && m_leftKeycodes.empty() && m_homeKeycodes.empty()))
            return false;
        m_sectionKeyModifiers =
            combinations(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | m_superMask, {m_numLockMask});
        std::vector<xcb_void_cookie_t> cookies;
        for (const xcb_window_t root : m_roots)
            for (const auto *codes : {&m_rightKeycodes, &m_leftKeycodes, &m_homeKeycodes})
                for (const xcb_keycode_t code : *codes)
                    for (const uint16_t modifiers : m_sectionKeyModifiers)
                        cookies.push_back(xcb_grab_key_checked(connection, false, root, modifiers,
                                                               code, XCB_GRAB_MODE_ASYNC,
                                                               XCB_GRAB_MODE_ASYNC));
        m_sectionShortcuts = true;
        if (!allSucceeded(connection, cookies)) {
            removeSectionShortcuts();
            return false;
        }
        startFiltering();
        return true;
    }

    void removeSectionShortcuts() override
    {
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!m_sectionShortcuts || !connection)
            return;
        for (const xcb_window_t root : m_roots)
            for (const auto *codes : {&m_rightKeycodes, &m_leftKeycodes, &m_homeKeycodes})
                for (const xcb_keycode_t code : *codes)
                    for (const uint16_t modifiers : m_sectionKeyModifiers)
                        xcb_ungrab_key(connection, code, root, modifiers);
        xcb_flush(connection);
        m_sectionShortcuts = false;
    }

    bool hasSectionShortcuts() const override { return m_sectionShortcuts; }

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
    std::vector<uint16_t> m_sectionKeyModifiers;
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
