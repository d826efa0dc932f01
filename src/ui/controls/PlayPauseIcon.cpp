#include "ui/controls/PlayPauseIcon.h"

#include "ui/controls/ShapeIcon.h"

#include <algorithm>

namespace PlayPauseIcon {

QPainterPath shape(const QRectF &box)
{
    // Proportions of the familiar mark: a triangle, a gap, then two bars of the same height.
    const double width = std::min(box.width(), box.height() * 4 / 3);
    const double height = width * 0.75;
    const QPointF origin(box.center().x() - width / 2, box.center().y() - height / 2);
    const double triangle = width * 0.5;
    const double bar = width * 0.14;
    const double gap = width * 0.08;

    QPainterPath path;
    path.moveTo(origin);
    path.lineTo(origin + QPointF(triangle, height / 2));
    path.lineTo(origin + QPointF(0, height));
    path.closeSubpath();
    const double firstBar = triangle + gap;
    path.addRect(QRectF(origin + QPointF(firstBar, 0), QSizeF(bar, height)));
    path.addRect(QRectF(origin + QPointF(width - bar, 0), QSizeF(bar, height)));
    return path;
}

QIcon icon(const QColor &color)
{
    return ShapeIcon::filled(&shape, color);
}

} // namespace PlayPauseIcon
