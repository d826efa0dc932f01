#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// A borderless button whose only feedback is its opacity: dimmed at rest, opaque under the
// pointer, more dimmed while held. It draws its icon if it has one, else its text in its font
// and the palette's ButtonText colour. The creator sets the starting opacity (setAlphaValue).
class PressableButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PressableButton(QWidget *parent = nullptr);

    double normalAlpha = 0.6;
    double hoverAlpha = 1.0;
    double pressedAlpha = 0.3;
    // Painted behind the title from the first press on: pressed while held, normal after.
    // Absent colours leave the background as it is.
    std::optional<QColor> normalBackgroundColor;
    std::optional<QColor> pressedBackgroundColor;

    static constexpr int hoverAnimationMs = 150;

    double alphaValue() const;
    // Sets the opacity at once, stopping a running hover animation.
    void setAlphaValue(double alpha);

    // Outline of the title glyphs in percent of the font size; negative fills and outlines
    // (a heavier glyph), positive outlines only, 0 fills only.
    double titleStrokeWidth() const { return m_titleStrokeWidth; }
    void setTitleStrokeWidth(double percentOfFontSize);

    // The background painted now; absent until a press has applied one of the colours.
    std::optional<QColor> currentBackgroundColor() const { return m_backgroundColor; }
    QPropertyAnimation *hoverAnimation() const { return m_animation; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void animateAlpha(double target);

    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_animation;
    std::optional<QColor> m_backgroundColor;
    double m_titleStrokeWidth = 0;
    bool m_hovered = false;
};
