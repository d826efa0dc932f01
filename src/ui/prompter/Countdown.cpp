#include "ui/prompter/Countdown.h"

#include "ui/Theme.h"

Countdown::Countdown(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("prompter_countdown"));
    setAlignment(Qt::AlignCenter);
    setFont(Theme::systemFont(72, FontDescriptor::Weight::Bold));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 150); }"));
    m_timer.setInterval(defaultStepMs);
    connect(&m_timer, &QTimer::timeout, this, &Countdown::step);
    hide();
}

void Countdown::start()
{
    m_left = from;
    setText(QString::number(m_left));
    place();
    show();
    raise();
    m_timer.start();
}

void Countdown::cancel()
{
    m_timer.stop();
    hide();
}

void Countdown::step()
{
    if (--m_left > 0) {
        setText(QString::number(m_left));
        return;
    }
    cancel();
    emit finished();
}

void Countdown::place()
{
    const QWidget *area = parentWidget();
    setGeometry(0, 0, area->width(), area->height());
}
