#include "ui/controls/ThemedScroller.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

const QColor ThemedScroller::slotColor = QColor::fromRgbF(0, 0, 0, 0.2f);
const QColor ThemedScroller::knobColor = QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.7f);

ThemedScroller::ThemedScroller(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        m_fade.setStartValue(m_visibility);
        m_fade.setEndValue(0.0);
        m_fade.start();
    });
    m_fade.setDuration(fadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_visibility = value.toDouble();
        update();
    });
}

void ThemedScroller::setOverlayStyle(bool overlay)
{
    m_overlay = overlay;
    m_hideTimer.stop();
    m_fade.stop();
    m_visibility = overlay ? 0 : 1;
    update();
}

void ThemedScroller::flash()
{
    m_fade.stop();
    m_visibility = 1;
    if (m_overlay)
        m_hideTimer.start(autoHideDelayMs);
    update();
}

void ThemedScroller::setScrollState(double position, double maximum, double visibleLength)
{
    const double value = maximum > 0 ? std::clamp(position / maximum, 0.0, 1.0) : 0.0;
    const double total = std::max(maximum, 0.0) + std::max(visibleLength, 0.0);
    const double proportion = total > 0 ? std::clamp(visibleLength / total, 0.0, 1.0) : 1.0;
    if (value == m_value && proportion == m_proportion)
        return;
    m_value = value;
    m_proportion = proportion;
    // Auto-scroll moves the position every frame; a faded-out knob needs no repaint for it.
    if (m_visibility > 0)
        update();
}

QRectF ThemedScroller::knobRect() const
{
    const QRectF track = QRectF(rect()).adjusted(knobInset, knobInset, -knobInset, -knobInset);
    if (track.height() <= 0 || track.width() <= 0)
        return {};
    const double length =
        std::min(track.height(), std::max(track.height() * m_proportion, minimumKnobLength));
    const double top = track.top() + (track.height() - length) * m_value;
    return {track.left(), top, track.width(), length};
}

void ThemedScroller::paintEvent(QPaintEvent *)
{
    // Nothing to scroll, nothing to show.
    if (m_proportion >= 1 || m_visibility <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_visibility);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), slotColor);

    const QRectF knob = knobRect();
    const double radius = knobCornerRadius(knob);
    QPainterPath capsule;
    capsule.addRoundedRect(knob, radius, radius);
    painter.fillPath(capsule, knobColor);
}
