#include "ui/prompter/PaceFlash.h"

#include "ui/Theme.h"

PaceFlash::PaceFlash(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("prompter_paceFlash"));
    setAlignment(Qt::AlignCenter);
    setFont(Theme::systemFont(28, FontDescriptor::Weight::Bold));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Dark behind light, so it reads over any line of the script.
    setStyleSheet(QStringLiteral(
        "QLabel { color: white; background: rgba(40, 40, 40, 220); border-radius: 10px; }"));
    m_hide.setSingleShot(true);
    m_hide.setInterval(shownMs);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void PaceFlash::flash(int wordsPerMinute)
{
    setText(QStringLiteral("%1 wpm").arg(wordsPerMinute));
    place();
    show();
    raise();
    m_hide.start();
}

void PaceFlash::place()
{
    const QSize hint = sizeHint() + QSize(32, 16);
    const QWidget *area = parentWidget();
    setGeometry((area->width() - hint.width()) / 2, (area->height() - hint.height()) / 2,
                hint.width(), hint.height());
}
