#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QRectF>

// A microphone (a capsule in a cradle on a stand) drawn as a vector shape in one colour, so
// that the prompter's switch for following the voice can show its state in its colour; the
// emoji microphone cannot be tinted.
namespace MicrophoneIcon {

QPainterPath shape(const QRectF &box);
QIcon icon(const QColor &color);

} // namespace MicrophoneIcon
