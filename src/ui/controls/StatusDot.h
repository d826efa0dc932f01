#pragma once

#include <QColor>
#include <QWidget>

// A filled circle as large as the widget, in one colour: a state at a glance.
class StatusDot : public QWidget
{
    Q_OBJECT

public:
    StatusDot(int diameter, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::transparent;
};
