#pragma once

#include "ui/SystemColors.h"

#include <QAbstractButton>
#include <QColor>

class QPropertyAnimation;

// An on/off switch: a pill with a round knob that slides when the user flips it. Checkable from
// birth. Space flips it when it has focus, and a ring shows that focus. `toggled(bool)` follows
// every change of state as in any QAbstractButton; `clicked(bool)` is only the user's flips.
// A programmatic setChecked() puts the knob at its end at once, stopping a running slide.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(double knobPosition READ knobPosition WRITE setKnobPosition)

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    static constexpr int slideMs = 150;

    // Locked: shows its state dimmed and takes no input (the clipboard switch, always on).
    void setLocked(bool locked);
    bool isLocked() const { return !isEnabled(); }

    // 0 is the off end, 1 the on end; between the two while the knob slides.
    double knobPosition() const { return m_knobPosition; }
    void setKnobPosition(double position);
    QPropertyAnimation *slideAnimation() const { return m_slide; }

    QColor onColor = SystemColors::blue();
    QColor offColor = QColor(255, 255, 255, 46);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void checkStateSet() override;
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPropertyAnimation *m_slide;
    double m_knobPosition = 0;
};
