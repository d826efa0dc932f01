#pragma once

#include <QObject>
#include <QPointer>

#include <concepts>
#include <cstddef>

// The receiver of auto-scroll steps (the prompter window).
class DisplayLinkScrollerDelegate
{
public:
    // One step in points, always on the main thread. The engines' steps are negative: toward
    // the end of the text.
    virtual void scrollerDidRequestScroll(double deltaY) = 0;

protected:
    ~DisplayLinkScrollerDelegate() = default;
};

// How the engines hold their delegate: weakly, through the QObject that the delegate also is,
// so that a step queued before the receiver went away finds nobody and is dropped. A receiver
// must be both a QObject and a DisplayLinkScrollerDelegate; the constructor checks it.
class WeakScrollerDelegate
{
public:
    WeakScrollerDelegate() = default;
    WeakScrollerDelegate(std::nullptr_t) {}
    template<typename Receiver>
    requires std::derived_from<Receiver, QObject> &&
        std::derived_from<Receiver, DisplayLinkScrollerDelegate>
        WeakScrollerDelegate(Receiver *receiver)
        : m_object(receiver)
        , m_delegate(receiver)
    {}

    // The delegate while its object exists, else nullptr.
    DisplayLinkScrollerDelegate *get() const { return m_object ? m_delegate : nullptr; }

private:
    QPointer<QObject> m_object;
    DisplayLinkScrollerDelegate *m_delegate = nullptr;
};
