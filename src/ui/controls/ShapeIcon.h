#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QRectF>

// An icon that fills a vector shape in one colour: sharp at any size and device pixel ratio, and
// tinted as the control's state asks, which an emoji or a font glyph cannot be.
namespace ShapeIcon {

// `shape` gives the outline for the box it is drawn in.
using Shape = QPainterPath (*)(const QRectF &box);

QIcon filled(Shape shape, const QColor &color);

} // namespace ShapeIcon
