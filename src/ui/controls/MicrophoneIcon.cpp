#include "ui/controls/MicrophoneIcon.h"

#include "ui/controls/ShapeIcon.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace MicrophoneIcon {

QPainterPath shape(const QRectF &box)
{
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const double x0 = c.x() - s / 2;
    const double y0 = c.y() - s / 2;
    QPainterPath capsule;
    const double w = s * 0.34;
    const double h = s * 0.56;
    capsule.addRoundedRect(QRectF(c.x() - w / 2, y0 + s * 0.04, w, h), w / 2, w / 2);

    // The cradle: a U around the capsule's lower half, then the stand and its foot.
    QPainterPath wire;
    const double r = s * 0.29;
    const QRectF arc(c.x() - r, y0 + s * 0.60 - r * 1.2, 2 * r, 2 * r * 1.1);
    wire.arcMoveTo(arc, 180);
    wire.arcTo(arc, 180, 180);
    wire.moveTo(c.x(), arc.bottom());
    wire.lineTo(c.x(), y0 + s * 0.92);
    wire.moveTo(x0 + s * 0.30, y0 + s * 0.92);
    wire.lineTo(x0 + s * 0.70, y0 + s * 0.92);
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(s * 0.09, 1.0));
    stroker.setCapStyle(Qt::RoundCap);
    return capsule.united(stroker.createStroke(wire));
}

QIcon icon(const QColor &color)
{
    return ShapeIcon::filled(&shape, color);
}

} // namespace MicrophoneIcon
