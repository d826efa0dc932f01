#include "ui/controls/TrafficLightCloseButton.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

const QColor TrafficLightCloseButton::circleColor = QColor::fromRgbF(1.0f, 0.373f, 0.341f, 1.0f);
const QColor TrafficLightCloseButton::circleColorPressed =
    QColor::fromRgbF(0.83f, 0.25f, 0.22f, 1.0f);
const QColor TrafficLightCloseButton::crossColor = QColor::fromRgbF(0.3f, 0.0f, 0.0f, 0.9f);
const QColor TrafficLightCloseButton::rimColor = QColor::fromRgbF(0.85f, 0.28f, 0.24f, 0.6f);

TrafficLightCloseButton::TrafficLightCloseButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setText(QString());
}

QRectF TrafficLightCloseButton::circleRect(const QSizeF &size)
{
    const double d = std::min(size.width(), size.height());
    return {(size.width() - d) * 0.5, (size.height() - d) * 0.5, d, d};
}

double TrafficLightCloseButton::crossHalfLength(double diameter)
{
    // The cross is the circle inset by 30 % of the diameter on each side.
    return (diameter + 2 * (-0.3 * diameter)) * 0.5;
}

void TrafficLightCloseButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void TrafficLightCloseButton::leaveEvent(QEvent *)
{
    // Leaving also drops the pressed look, even while the button is still held.
    m_hovered = false;
    m_pressed = false;
    update();
}

void TrafficLightCloseButton::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    update();
    QAbstractButton::mousePressEvent(event);
}

void TrafficLightCloseButton::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractButton::mouseReleaseEvent(event);
    m_pressed = false;
    update();
}

void TrafficLightCloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF circle = circleRect(size());
    QPainterPath oval;
    oval.addEllipse(circle);
    painter.fillPath(oval, m_pressed ? circleColorPressed : circleColor);
    painter.strokePath(oval, QPen(rimColor, 0.5));

    if (!m_hovered)
        return;
    const QPointF c = circle.center();
    const double k = crossHalfLength(circle.width());
    QPainterPath cross;
    cross.moveTo(c.x() - k, c.y() - k);
    cross.lineTo(c.x() + k, c.y() + k);
    cross.moveTo(c.x() + k, c.y() - k);
    cross.lineTo(c.x() - k, c.y() + k);
    QPen pen(crossColor, 1.2);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(cross, pen);
}
