#include "app/KeyMonitor.h"

#include "platform/GlobalInput.h"

#include <QCoreApplication>
#include <QKeyEvent>

Shortcut shortcutFor(int key, Qt::KeyboardModifiers modifiers, quint32 nativeModifiers)
{
    // Arrow keys on the keypad carry the keypad flag; it is not a key the user holds.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool capsLock = GlobalInput::capsLockIn(nativeModifiers);
    const auto exactly = [&](Qt::KeyboardModifiers wanted) { return held == wanted && !capsLock; };

    if (exactly(Qt::ControlModifier) && key == Qt::Key_V)
        return Shortcut::paste;
    // Before Ctrl + arrow: of the combinations with Ctrl held, this family alone is the pace's.
    if (exactly(Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier)) {
        if (key == Qt::Key_Up)
            return Shortcut::faster;
        if (key == Qt::Key_Down)
            return Shortcut::slower;
        if (key == Qt::Key_Right)
            return Shortcut::nextSection;
        if (key == Qt::Key_Left)
            return Shortcut::previousSection;
        if (key == Qt::Key_Home)
            return Shortcut::backToStart;
    }
    if (held & Qt::ControlModifier) {
        if (key == Qt::Key_Up)
            return Shortcut::scrollUp;
        if (key == Qt::Key_Down)
            return Shortcut::scrollDown;
    }
    if (exactly(Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier) && key == Qt::Key_T)
        return Shortcut::toggleScroll;
    return Shortcut::none;
}

Shortcut shortcutFor(const QKeyEvent &event)
{
    return shortcutFor(event.key(), event.modifiers(), event.nativeModifiers());
}

KeyMonitor::KeyMonitor(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    QCoreApplication::instance()->installEventFilter(this);
}

KeyMonitor::~KeyMonitor()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // A text field claims Ctrl+V (and a window's own shortcuts would fire first) unless the
        // override is taken here; the press that follows is then handled below.
        auto *key = static_cast<QKeyEvent *>(event);
        if (shortcutFor(*key) != Shortcut::none) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && m_handler) {
        // The press is seen first on its window and then on the focused widget: taking it at
        // the first keeps it from the widget.
        if (m_handler(*static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
