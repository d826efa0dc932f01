#pragma once

#include <QColor>
#include <QRectF>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

// A vertical scroll indicator: a faint dark slot and a grey capsule knob. It only shows a
// position; it takes no input. Position and sizes are doubles, so the knob glides with a
// document that moves by fractions of a pixel (an integer QScrollBar would hold it still).
class ThemedScroller : public QWidget
{
    Q_OBJECT

public:
    explicit ThemedScroller(QWidget *parent = nullptr);

    static const QColor slotColor;
    static const QColor knobColor;
    // Space between the knob and the edges of the slot.
    static constexpr double knobInset = 2;
    // The knob never gets shorter than this, however long the document.
    static constexpr double minimumKnobLength = 18;
    static constexpr int defaultWidth = 10;

    // Shows `position` in [0, maximum] of a document of which `visibleLength` is on screen.
    void setScrollState(double position, double maximum, double visibleLength);

    // position ÷ maximum, in [0, 1]; 0 when nothing can scroll.
    double value() const { return m_value; }
    // The visible part of the document, in (0, 1]; 1 when everything is visible.
    double knobProportion() const { return m_proportion; }

    QRectF knobRect() const;
    // Half the knob's width: a capsule.
    static double knobCornerRadius(const QRectF &knob) { return knob.width() / 2; }

    // Overlay style: invisible until flash(), then fading out once `autoHideDelayMs` have
    // passed without another flash. Without it the scroller always shows (when it can scroll).
    void setOverlayStyle(bool overlay);
    bool isOverlayStyle() const { return m_overlay; }
    void flash();
    int autoHideDelayMs = 1000;
    static constexpr int fadeMs = 250;
    // 1 fully shown, 0 faded out.
    double visibility() const { return m_visibility; }

    QSize sizeHint() const override { return {defaultWidth, 100}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0;
    double m_proportion = 1;
    bool m_overlay = false;
    double m_visibility = 1;
    QTimer m_hideTimer;
    QVariantAnimation m_fade;
};
