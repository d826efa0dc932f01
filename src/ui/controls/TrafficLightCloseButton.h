#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QRectF>

// A small red circle drawn like a window's close control, with a dark cross while the pointer
// is over it and a darker fill while it is held. It draws nothing else: no title, no bezel.
class TrafficLightCloseButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TrafficLightCloseButton(QWidget *parent = nullptr);

    static const QColor circleColor;
    static const QColor circleColorPressed;
    static const QColor crossColor;
    static const QColor rimColor;

    // The largest circle centred in `size`.
    static QRectF circleRect(const QSizeF &size);
    // Half the length of each arm of the cross, projected on an axis: the cross spans the
    // middle 40 % of the circle.
    static double crossHalfLength(double diameter);

    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }

    QSize sizeHint() const override { return {12, 12}; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hovered = false;
    bool m_pressed = false;
};
