#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

// The keyboard shortcuts of every Cuebrow window.
enum class Shortcut {
    none,
    paste,           // Ctrl+V, exactly Ctrl
    scrollUp,        // Ctrl held + Up
    scrollDown,      // Ctrl held + Down
    toggleScroll,    // Ctrl+Shift+Super+T, exactly those
    faster,          // Ctrl+Shift+Super+Up, exactly those
    slower,          // Ctrl+Shift+Super+Down, exactly those
    nextSection,     // Ctrl+Shift+Super+Right, exactly those
    previousSection, // Ctrl+Shift+Super+Left, exactly those
    backToStart,     // Ctrl+Shift+Super+Home, exactly those
};

// The shortcut a key press means. "Exactly" excludes any other modifier and Caps Lock (read from
// the platform's native modifier state); "held" only asks for Ctrl. Num Lock and the keypad flag
// never count.
Shortcut shortcutFor(int key, Qt::KeyboardModifiers modifiers, quint32 nativeModifiers);
Shortcut shortcutFor(const QKeyEvent &event);

// One application-wide event filter: sees a key press before any window or text field of the app
// does, and swallows it when the handler took it.
class KeyMonitor : public QObject
{
    Q_OBJECT

public:
    // Answers whether the press was handled and must be swallowed.
    using Handler = std::function<bool(const QKeyEvent &)>;

    // Installs itself on the application object; stays until destroyed.
    explicit KeyMonitor(Handler handler, QObject *parent = nullptr);
    ~KeyMonitor() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_handler;
};
