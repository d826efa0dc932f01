#include "ui/controls/ShapeIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

class ShapeEngine : public QIconEngine
{
public:
    ShapeEngine(ShapeIcon::Shape shape, const QColor &color)
        : m_shape(shape)
        , m_color(color)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(m_shape(rect), m_color);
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

    QIconEngine *clone() const override { return new ShapeEngine(m_shape, m_color); }

private:
    ShapeIcon::Shape m_shape;
    QColor m_color;
};

} // namespace

namespace ShapeIcon {

QIcon filled(Shape shape, const QColor &color)
{
    return QIcon(new ShapeEngine(shape, color));
}

} // namespace ShapeIcon
