#include "ui/controls/ToggleSwitch.h"

#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

// Room around the pill for the focus ring.
constexpr double ringMargin = 2;
constexpr double knobInset = 2;

QColor mix(const QColor &from, const QColor &to, double t)
{
    auto lerp = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
    return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()),
                  lerp(from.blue(), to.blue()), lerp(from.alpha(), to.alpha()));
}

} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , m_slide(new QPropertyAnimation(this, "knobPosition", this))
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
}

void ToggleSwitch::setLocked(bool locked)
{
    setEnabled(!locked);
    setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    update();
}

void ToggleSwitch::setKnobPosition(double position)
{
    m_knobPosition = std::clamp(position, 0.0, 1.0);
    update();
}

QSize ToggleSwitch::sizeHint() const
{
    return {38, 22};
}

void ToggleSwitch::checkStateSet()
{
    // Called for setChecked() from code (a click goes through nextCheckState instead).
    m_slide->stop();
    setKnobPosition(isChecked() ? 1 : 0);
}

void ToggleSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    m_slide->stop();
    m_slide->setStartValue(m_knobPosition);
    m_slide->setEndValue(isChecked() ? 1.0 : 0.0);
    m_slide->start();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);

    const QRectF pill = QRectF(rect()).adjusted(ringMargin, ringMargin, -ringMargin, -ringMargin);
    const double radius = pill.height() / 2;

    if (hasFocus()) {
        QColor ring = onColor;
        ring.setAlpha(160);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        const QRectF ringRect = pill.adjusted(-1, -1, 1, 1);
        painter.drawRoundedRect(ringRect, ringRect.height() / 2, ringRect.height() / 2);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(offColor, onColor, m_knobPosition));
    painter.drawRoundedRect(pill, radius, radius);

    const double knob = pill.height() - 2 * knobInset;
    const double travel = pill.width() - 2 * knobInset - knob;
    const QRectF knobRect(pill.left() + knobInset + travel * m_knobPosition, pill.top() + knobInset,
                          knob, knob);
    painter.setBrush(isDown() ? QColor(225, 225, 225) : QColor(Qt::white));
    painter.drawEllipse(knobRect);
}
