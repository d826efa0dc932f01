#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QSize>

// The prompter's outline: square top corners against the screen edge, round bottom ones. The
// radius is never more than the window has room for.
namespace PrompterShape {

// The outline as a painter path, for a translucent window that a compositor blends.
QPainterPath outline(const QRectF &rect, double radius);

// The outline at `size` in whole pixels: what the window is cut to where no compositing manager
// blends its translucent corners with the screen.
QRegion region(const QSize &size, double radius);

} // namespace PrompterShape
