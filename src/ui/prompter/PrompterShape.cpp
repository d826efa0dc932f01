#include "ui/prompter/PrompterShape.h"

#include <algorithm>
#include <cmath>

namespace PrompterShape {

QPainterPath outline(const QRectF &r, double radius)
{
    radius = std::min({radius, r.width() / 2, r.height()});
    QPainterPath shape;
    if (radius <= 0) {
        shape.addRect(r);
        return shape;
    }
    shape.moveTo(r.topLeft());
    shape.lineTo(r.topRight());
    shape.lineTo(r.right(), r.bottom() - radius);
    shape.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0,
                -90);
    shape.lineTo(r.left() + radius, r.bottom());
    shape.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), -90, -90);
    shape.closeSubpath();
    return shape;
}

QRegion region(const QSize &size, double radius)
{
    const int w = size.width();
    const int h = size.height();
    // The same limits as the painted outline.
    const int r = int(std::lround(std::min({radius, w / 2.0, double(h)})));
    if (r <= 0)
        return QRegion(0, 0, w, h);
    QRegion shape(0, 0, w, h - r);
    shape += QRegion(r, h - r, w - 2 * r, r);
    shape += QRegion(0, h - 2 * r, 2 * r, 2 * r, QRegion::Ellipse);
    shape += QRegion(w - 2 * r, h - 2 * r, 2 * r, 2 * r, QRegion::Ellipse);
    // A window lower than twice the radius: the circles reach above its top.
    return shape & QRegion(0, 0, w, h);
}

} // namespace PrompterShape
