#include "ui/controls/PressableButton.h"

#include <QEnterEvent>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <cmath>

PressableButton::PressableButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_animation(new QPropertyAnimation(m_opacity, "opacity", this))
{
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    m_animation->setDuration(hoverAnimationMs);
}

double PressableButton::alphaValue() const
{
    return m_opacity->opacity();
}

void PressableButton::setAlphaValue(double alpha)
{
    m_animation->stop();
    m_opacity->setOpacity(alpha);
}

void PressableButton::setTitleStrokeWidth(double percentOfFontSize)
{
    m_titleStrokeWidth = percentOfFontSize;
    update();
}

QSize PressableButton::sizeHint() const
{
    if (!icon().isNull())
        return iconSize();
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(4, 4);
}

void PressableButton::animateAlpha(double target)
{
    m_animation->stop();
    m_animation->setStartValue(m_opacity->opacity());
    m_animation->setEndValue(target);
    m_animation->start();
}

void PressableButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    animateAlpha(hoverAlpha);
}

void PressableButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    animateAlpha(normalAlpha);
}

void PressableButton::mousePressEvent(QMouseEvent *event)
{
    setAlphaValue(pressedAlpha);
    if (pressedBackgroundColor) {
        m_backgroundColor = pressedBackgroundColor;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void PressableButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class sends clicked() for a release inside, while the pressed look still shows.
    QAbstractButton::mouseReleaseEvent(event);
    setAlphaValue(m_hovered ? hoverAlpha : normalAlpha);
    if (normalBackgroundColor) {
        m_backgroundColor = normalBackgroundColor;
        update();
    }
}

void PressableButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_backgroundColor)
        painter.fillRect(rect(), *m_backgroundColor);

    if (!icon().isNull()) {
        const QSize size = iconSize().boundedTo(this->size());
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           size);
        icon().paint(&painter, target);
        return;
    }

    const QColor color = palette().color(QPalette::ButtonText);
    if (m_titleStrokeWidth == 0) {
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }

    // Outlined glyphs have to go through a path; centre it the way drawText would.
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    const QPointF baseline((width() - textWidth) / 2,
                           (height() - metrics.height()) / 2 + metrics.ascent());
    QPainterPath path;
    path.addText(baseline, font(), text());
    const double strokeWidth = std::abs(m_titleStrokeWidth) / 100.0 * QFontInfo(font()).pixelSize();
    if (m_titleStrokeWidth < 0)
        painter.fillPath(path, color);
    painter.strokePath(path, QPen(color, strokeWidth));
}
