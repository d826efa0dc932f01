#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QRectF>

// The play/pause mark (a triangle and two bars) drawn as a vector shape in one colour. The only
// font here with U+23EF is the colour emoji one, whose tile would stand out among white glyphs.
namespace PlayPauseIcon {

// The mark centred in `box`, as wide as it is and about three quarters as tall.
QPainterPath shape(const QRectF &box);

// Sharp at any size and device pixel ratio.
QIcon icon(const QColor &color);

} // namespace PlayPauseIcon
