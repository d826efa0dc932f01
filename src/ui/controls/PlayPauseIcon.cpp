#include "ui/controls/PlayPauseIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

class PlayPauseEngine : public QIconEngine
{
public:
    explicit PlayPauseEngine(const QColor &color)
        : m_color(color)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(PlayPauseIcon::shape(rect), m_color);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new PlayPauseEngine(m_color); }

private:
    QColor m_color;
};

} // namespace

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
    return QIcon(new PlayPauseEngine(color));
}

} // namespace PlayPauseIcon
