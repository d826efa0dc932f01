#include "platform/GlobalInput.h"
#include "platform/x11/GrabbedEvents.h"
#include "platform/x11/RootGrab.h"
#include "platform/x11/XcbKeys.h"
#include "platform/x11/XcbSupport.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <iterator>
#include <vector>

namespace {

using GrabbedEvents::Act;
using XcbKeys::combinations;

std::vector<uint8_t> joined(std::initializer_list<const std::vector<xcb_keycode_t> *> lists)
{
    std::vector<uint8_t> codes;
    for (const auto *list : lists)
        codes.insert(codes.end(), list->begin(), list->end());
    return codes;
}

// Passive grabs on the root windows (RootGrab), read back through Qt's native event filter and
// told apart by GrabbedEvents.
class X11GlobalInput final : public GlobalInput, public QAbstractNativeEventFilter
{
public:
    ~X11GlobalInput() override
    {
        if (m_filtering)
            if (auto *dispatcher = QAbstractEventDispatcher::instance())
                dispatcher->removeNativeEventFilter(this);
        if (xcb_connection_t *connection = XcbSupport::appConnection())
            for (RootGrab *grab :
                 {&m_pointer, &m_toggle, &m_paceKeys, &m_paceWheel, &m_sections, &m_presenter})
                grab->release(connection);
    }

    bool installToggleShortcut() override
    {
        if (m_toggle.held())
            return true;
        xcb_connection_t *connection = withKeyboard();
        if (!connection || !m_keyboard.superMask)
            return false;
        // Num Lock is no modifier to the user; Caps Lock is, so it gets no grab of its own.
        return hold(m_toggle, connection, RootGrab::Kind::keys, m_keyboard.toggle,
                    combinations(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | m_keyboard.superMask,
                                 {m_keyboard.numLockMask}));
    }

    bool installPointerGestures() override
    {
        if (m_pointer.held())
            return true;
        xcb_connection_t *connection = withKeyboard();
        if (!connection)
            return false;
        // "Control held": whatever else is down or locked, AltGr included.
        return hold(
            m_pointer, connection, RootGrab::Kind::buttons,
            {std::begin(GrabbedEvents::gestureButtons), std::end(GrabbedEvents::gestureButtons)},
            combinations(XCB_MOD_MASK_CONTROL,
                         {XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_1,
                          m_keyboard.numLockMask, m_keyboard.superMask, m_keyboard.level3Mask,
                          m_keyboard.modeSwitchMask}));
    }

    bool hasToggleShortcut() const override { return m_toggle.held(); }
    bool hasPointerGestures() const override { return m_pointer.held(); }

    bool installPaceShortcuts() override
    {
        if (m_paceKeys.held())
            return true;
        xcb_connection_t *connection = withKeyboard();
        if (!connection || !m_keyboard.superMask)
            return false;
        return hold(m_paceKeys, connection, RootGrab::Kind::keys,
                    joined({&m_keyboard.up, &m_keyboard.down}), superShortcutModifiers());
    }

    void removePaceShortcuts() override { release(m_paceKeys); }
    bool hasPaceShortcuts() const override { return m_paceKeys.held(); }

    bool installPaceWheel() override
    {
        if (m_paceWheel.held())
            return true;
        xcb_connection_t *connection = withKeyboard();
        if (!connection)
            return false;
        return hold(m_paceWheel, connection, RootGrab::Kind::buttons,
                    {std::begin(GrabbedEvents::paceButtons), std::end(GrabbedEvents::paceButtons)},
                    combinations(XCB_MOD_MASK_CONTROL,
                                 {XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_1,
                                  m_keyboard.numLockMask, m_keyboard.superMask}));
    }

    void removePaceWheel() override { release(m_paceWheel); }
    bool hasPaceWheel() const override { return m_paceWheel.held(); }

    bool installSectionShortcuts() override
    {
        if (m_sections.held())
            return true;
        xcb_connection_t *connection = withKeyboard();
        if (!connection || !m_keyboard.superMask)
            return false;
        return hold(m_sections, connection, RootGrab::Kind::keys,
                    joined({&m_keyboard.right, &m_keyboard.left, &m_keyboard.home}),
                    superShortcutModifiers());
    }

    void removeSectionShortcuts() override { release(m_sections); }
    bool hasSectionShortcuts() const override { return m_sections.held(); }

    bool installPresenterKeys() override
    {
        if (m_presenter.held())
            return true;
        xcb_connection_t *connection = withKeyboard();
        if (!connection)
            return false;
        // The remote sends the plain key; the locks the keyboard has on are no part of it.
        return hold(m_presenter, connection, RootGrab::Kind::keys,
                    joined({&m_keyboard.next, &m_keyboard.previous, &m_keyboard.blank}),
                    combinations(0, {XCB_MOD_MASK_LOCK, m_keyboard.numLockMask}));
    }

    void removePresenterKeys() override { release(m_presenter); }
    bool hasPresenterKeys() const override { return m_presenter.held(); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const GrabbedEvents::Decoded decoded =
            GrabbedEvents::decode(*static_cast<xcb_generic_event_t *>(message), m_keyboard,
                                  {m_toggle.held(), m_pointer.held(), m_paceKeys.held(),
                                   m_paceWheel.held(), m_sections.held(), m_presenter.held()});
        act(decoded.act);
        return decoded.taken;
    }

private:
    void act(Act act)
    {
        switch (act) {
        case Act::none:
            break;
        case Act::toggle:
            emit toggleShortcutPressed();
            break;
        case Act::scrollUp:
        case Act::scrollDown:
            emit controlScrolled(act == Act::scrollUp ? 1.0 : -1.0);
            break;
        case Act::click:
            emit controlClicked();
            break;
        case Act::fasterPace:
        case Act::slowerPace:
            emit paceStepRequested(act == Act::fasterPace ? 1 : -1);
            break;
        case Act::nextSection:
            emit nextSectionRequested();
            break;
        case Act::previousSection:
            emit previousSectionRequested();
            break;
        case Act::backToStart:
            emit backToStartRequested();
            break;
        case Act::presenterNext:
            emit presenterNextPressed();
            break;
        case Act::presenterPrevious:
            emit presenterPreviousPressed();
            break;
        case Act::presenterBlank:
            emit presenterBlankPressed();
            break;
        }
    }

    // The application's connection once the keyboard is known; null without either.
    xcb_connection_t *withKeyboard()
    {
        xcb_connection_t *connection = XcbSupport::appConnection();
        if (!connection)
            return nullptr;
        if (!m_keyboardRead)
            m_keyboardRead = m_keyboard.read(connection);
        return m_keyboardRead ? connection : nullptr;
    }

    // Ctrl+Shift+Super, with or without Num Lock.
    std::vector<uint16_t> superShortcutModifiers() const
    {
        return combinations(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | m_keyboard.superMask,
                            {m_keyboard.numLockMask});
    }

    bool hold(RootGrab &grab, xcb_connection_t *connection, RootGrab::Kind kind,
              std::vector<uint8_t> codes, std::vector<uint16_t> modifiers)
    {
        if (!grab.grab(connection, kind, m_keyboard.roots, std::move(codes), std::move(modifiers)))
            return false;
        startFiltering();
        return true;
    }

    static void release(RootGrab &grab)
    {
        if (xcb_connection_t *connection = XcbSupport::appConnection())
            grab.release(connection);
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

    XcbKeys::Keyboard m_keyboard;
    bool m_keyboardRead = false;
    bool m_filtering = false;
    RootGrab m_toggle;
    RootGrab m_pointer;
    RootGrab m_paceKeys;
    RootGrab m_paceWheel;
    RootGrab m_sections;
    RootGrab m_presenter;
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
