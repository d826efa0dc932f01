#pragma once

#include <QObject>

#include <functional>
#include <memory>

// System-wide input: the gestures and the shortcut that reach Cuebrow from any application.
//
// Each install takes its input away from the window under the pointer or the focused window; once
// made it stays for the life of the object. The signals are emitted on the thread that owns the
// object (the main thread), from inside the platform's event dispatch: receivers queue their work.
class GlobalInput : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<GlobalInput>()>;

    // Whether system-wide grabs are possible: the app runs on X11 with a live connection.
    // Wayland-native and offscreen sessions answer false.
    static bool isTrusted();

    // The input of this session, from the factory installed for tests if any, else the
    // platform's own. Never nullptr; its installs fail where nothing can be grabbed.
    static std::unique_ptr<GlobalInput> create();
    static std::unique_ptr<GlobalInput> createSystemInput();
    // Installs `factory` for create(); an empty one restores the platform's.
    static void setFactoryForTesting(Factory factory);

    // Whether Caps Lock is on in a key event's native modifier state (QKeyEvent::nativeModifiers).
    static bool capsLockIn(quint32 nativeModifiers);
    // Whether an X server answers on $DISPLAY (XWayland in a Wayland session). Usable before the
    // application object exists.
    static bool x11ServerReachable();

    // Whether grabs can be made now; asked by the periodic trust check.
    virtual bool hasAccess() const { return isTrusted(); }
    // Ctrl+Shift+Super+T from any window, with or without Num Lock (not with Caps Lock). False
    // when it cannot be had, for example because another client holds it; then nothing is held.
    virtual bool installToggleShortcut() = 0;
    // Ctrl + wheel and Ctrl + right, middle or back click, with any other modifiers, taken before
    // the window under the pointer sees them. False, with nothing held, when the server refuses
    // any of them.
    virtual bool installPointerGestures() = 0;
    virtual bool hasToggleShortcut() const = 0;
    virtual bool hasPointerGestures() const = 0;

    // Ctrl+Shift+Super+Up / Down from any window, held like the toggle shortcut. Unlike the
    // written grabs these can be let go again, as the settings can switch them off.
    virtual bool installPaceShortcuts() = 0;
    virtual void removePaceShortcuts() = 0;
    virtual bool hasPaceShortcuts() const = 0;
    // Ctrl + horizontal wheel (buttons 6 and 7), with any other modifiers.
    virtual bool installPaceWheel() = 0;
    virtual void removePaceWheel() = 0;
    virtual bool hasPaceWheel() const = 0;
    // Ctrl+Shift+Super+Right / Left / Home from any window, held and let go like the pace keys.
    virtual bool installSectionShortcuts() = 0;
    virtual void removeSectionShortcuts() = 0;
    virtual bool hasSectionShortcuts() const = 0;
    // The keys presenter remotes and pedals send: Page Down, Page Up, and B and period (their
    // blank button), without modifiers (Caps Lock and Num Lock aside). Taken from every
    // application while held, so only held while the user asks for it.
    virtual bool installPresenterKeys() = 0;
    virtual void removePresenterKeys() = 0;
    virtual bool hasPresenterKeys() const = 0;

signals:
    void toggleShortcutPressed();
    // Ctrl + wheel, in whole lines: positive for the wheel turned away from the user.
    void controlScrolled(double lineDelta);
    // Ctrl + right, middle or back click.
    void controlClicked();
    // +1 for a faster pace (Up, the wheel to the right), -1 for a slower one (Down, left).
    void paceStepRequested(int direction);
    // Ctrl+Shift+Super+Right, Left and Home.
    void nextSectionRequested();
    void previousSectionRequested();
    void backToStartRequested();
    // A presenter key: Page Down, Page Up, B or period.
    void presenterNextPressed();
    void presenterPreviousPressed();
    void presenterBlankPressed();
};
