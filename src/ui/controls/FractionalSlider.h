#pragma once

#include <QSlider>

// A horizontal slider whose value is a double that stays exactly as set (a position of -12.7
// stays -12.7), within limits that need not be whole. The handle shows the value rounded to a
// whole step; the keys and the mouse move it by whole steps. `valueEdited` is the user's moves
// only, never the value or the limits set from code.
class FractionalSlider : public QSlider
{
    Q_OBJECT

public:
    explicit FractionalSlider(QWidget *parent = nullptr);
    FractionalSlider(double value, double minimum, double maximum, QWidget *parent = nullptr);

    double exactValue() const { return m_value; }
    double exactMinimum() const { return m_minimum; }
    double exactMaximum() const { return m_maximum; }

    // Clamped into the limits.
    void setExactValue(double value);
    // Keeps the value as it is, even outside the new limits: the owner decides on clamping.
    void setExactRange(double minimum, double maximum);

signals:
    void valueEdited(double value);

private:
    void syncHandle();
    void handleMoved(int position);

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 0;
    bool m_syncing = false;
};
