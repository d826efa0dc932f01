#include "support/Wait.h"
#include "ui/controls/PressableButton.h"
#include "ui/controls/ThemedScroller.h"
#include "ui/controls/TrafficLightCloseButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void enter(QWidget &widget)
{
    const QPointF inside(widget.width() / 2.0, widget.height() / 2.0);
    QEnterEvent event(inside, widget.mapTo(widget.window(), inside), widget.mapToGlobal(inside));
    QApplication::sendEvent(&widget, &event);
}

void leave(QWidget &widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

const QPoint outside(-5, -5);

QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

bool near(QColor actual, QColor expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

// A button as the prompter makes them: a child at its resting opacity. (Qt applies graphics
// effects to child widgets only, so the button needs a host.)
struct PressableFixture
{
    QWidget host;
    PressableButton &button = *new PressableButton(&host);
    PressableFixture()
    {
        host.resize(20, 20);
        button.resize(20, 20);
        button.setText(QStringLiteral("A"));
        button.setAlphaValue(button.normalAlpha);
    }
    QColor painted() { return render(host).pixelColor(10, 10); }
};

} // namespace

TEST(PressableButtonTest, HoverAnimatesOpacityBetweenRestAndHover)
{
    PressableFixture f;
    EXPECT_DOUBLE_EQ(f.button.normalAlpha, 0.6);
    EXPECT_DOUBLE_EQ(f.button.hoverAlpha, 1.0);
    EXPECT_DOUBLE_EQ(f.button.pressedAlpha, 0.3);

    enter(f.button);
    QPropertyAnimation *animation = f.button.hoverAnimation();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->duration(), 150);
    EXPECT_DOUBLE_EQ(animation->endValue().toDouble(), 1.0);
    EXPECT_LT(f.button.alphaValue(), 1.0) << "animated, not set at once";
    EXPECT_TRUE(testwait::until([&] { return animation->state() == QAbstractAnimation::Stopped; }));
    EXPECT_DOUBLE_EQ(f.button.alphaValue(), 1.0);

    leave(f.button);
    EXPECT_TRUE(testwait::until([&] { return animation->state() == QAbstractAnimation::Stopped; }));
    EXPECT_DOUBLE_EQ(f.button.alphaValue(), 0.6);
}

TEST(PressableButtonTest, PressShowsPressedAlphaUntilReleaseAndClicksOnlyInside)
{
    struct Case
    {
        const char *what;
        bool hovered;
        bool releaseInside;
        bool clicks;
        double alphaAfter;
    } cases[] = {
        {"hovered, released inside", true, true, true, 1.0},
        {"hovered, released outside", true, false, false, 1.0},
        {"left before release, released outside", false, false, false, 0.6},
        {"not hovered, released inside", false, true, true, 0.6},
    };
    for (const Case &c : cases) {
        PressableFixture f;
        if (c.hovered)
            enter(f.button);
        double alphaDuringAction = -1;
        QObject::connect(&f.button, &QAbstractButton::clicked,
                         [&] { alphaDuringAction = f.button.alphaValue(); });

        QTest::mousePress(&f.button, Qt::LeftButton);
        EXPECT_DOUBLE_EQ(f.button.alphaValue(), 0.3) << c.what << ": at once, not animated";
        EXPECT_NE(f.button.hoverAnimation()->state(), QAbstractAnimation::Running) << c.what;
        if (!c.hovered)
            leave(f.button);
        QTest::mouseRelease(&f.button, Qt::LeftButton, {},
                            c.releaseInside ? f.button.rect().center() : outside);

        EXPECT_EQ(alphaDuringAction >= 0, c.clicks) << c.what;
        if (c.clicks) {
            EXPECT_DOUBLE_EQ(alphaDuringAction, 0.3) << c.what << ": action sees the press look";
        }
        EXPECT_DOUBLE_EQ(f.button.alphaValue(), c.alphaAfter) << c.what;
    }
}

TEST(PressableButtonTest, BackgroundColoursAreUsedOnlyWhenSet)
{
    PressableFixture plain;
    plain.button.setText(QString());
    QTest::mousePress(&plain.button, Qt::LeftButton);
    EXPECT_FALSE(plain.button.currentBackgroundColor());
    EXPECT_EQ(plain.painted().alpha(), 0) << "nothing painted behind";
    QTest::mouseRelease(&plain.button, Qt::LeftButton);
    EXPECT_FALSE(plain.button.currentBackgroundColor());

    PressableFixture coloured;
    coloured.button.setText(QString());
    EXPECT_EQ(coloured.painted().alpha(), 0) << "not before the first press";
    coloured.button.pressedBackgroundColor = QColor(Qt::red);
    coloured.button.normalBackgroundColor = QColor(Qt::blue);
    QTest::mousePress(&coloured.button, Qt::LeftButton);
    EXPECT_TRUE(near(coloured.painted(), QColor::fromRgbF(1, 0, 0, 0.3f)));
    QTest::mouseRelease(&coloured.button, Qt::LeftButton);
    EXPECT_TRUE(near(coloured.painted(), QColor::fromRgbF(0, 0, 1, 0.6f)));
}

TEST(PressableButtonTest, NegativeStrokeMakesTheTitleHeavier)
{
    const auto inkOf = [](double stroke) {
        PressableButton button;
        button.resize(20, 20);
        QFont font = button.font();
        font.setPixelSize(14);
        button.setFont(font);
        button.setText(QStringLiteral("\u25A1"));
        button.setTitleStrokeWidth(stroke);
        const QImage image = render(button);
        double ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += image.pixelColor(x, y).alphaF();
        return ink;
    };
    EXPECT_GT(inkOf(0), 0);
    EXPECT_GT(inkOf(-2.0), inkOf(0) * 1.05);
}

TEST(TrafficLightCloseButtonTest, DrawsTheLargestCentredCircleAndAHoverCross)
{
    // 20 x 12: a 12-point circle centred horizontally, a cross of half-length 2.4.
    const QRectF circle = TrafficLightCloseButton::circleRect({20, 12});
    EXPECT_EQ(circle, QRectF(4, 0, 12, 12));
    EXPECT_DOUBLE_EQ(TrafficLightCloseButton::crossHalfLength(12), 2.4);
    EXPECT_DOUBLE_EQ(TrafficLightCloseButton::crossHalfLength(10), 2.0);

    TrafficLightCloseButton button;
    button.resize(20, 12);
    QImage image = render(button);
    EXPECT_EQ(image.pixelColor(2, 6).alpha(), 0) << "left of the circle";
    EXPECT_EQ(image.pixelColor(18, 6).alpha(), 0) << "right of the circle";
    EXPECT_TRUE(near(image.pixelColor(10, 6), TrafficLightCloseButton::circleColor));
    EXPECT_TRUE(near(image.pixelColor(7, 6), TrafficLightCloseButton::circleColor));

    enter(button);
    image = render(button);
    const QColor centre = image.pixelColor(10, 6);
    EXPECT_LT(centre.red(), 160) << "the dark cross runs through the centre";
    // Off the diagonals, beside the cross, the circle shows.
    EXPECT_TRUE(near(image.pixelColor(10, 2), TrafficLightCloseButton::circleColor, 12));
    // Beyond the cross's end (2.4 from the centre on each axis) the diagonal is red again.
    EXPECT_TRUE(near(image.pixelColor(6, 2), TrafficLightCloseButton::circleColor, 40));
}

TEST(TrafficLightCloseButtonTest, PressDarkensAndLeavingClearsBothLooks)
{
    TrafficLightCloseButton button;
    button.resize(12, 12);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    enter(button);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isPressed());
    EXPECT_TRUE(button.isHovered()) << "the cross stays while pressed";
    QImage image = render(button);
    EXPECT_TRUE(near(image.pixelColor(6, 1), TrafficLightCloseButton::circleColorPressed, 12));

    leave(button);
    EXPECT_FALSE(button.isPressed());
    EXPECT_FALSE(button.isHovered());
    image = render(button);
    EXPECT_TRUE(near(image.pixelColor(6, 6), TrafficLightCloseButton::circleColor));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, outside);
    EXPECT_EQ(clicks.count(), 0);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button.isPressed());
}

TEST(ThemedScrollerTest, KnobFollowsFractionalPositionsAsACapsule)
{
    ThemedScroller scroller;
    scroller.resize(10, 104);
    // 300 points of document, 100 visible: the knob is a third of the 100-point track.
    scroller.setScrollState(0, 200, 100);
    QRectF knob = scroller.knobRect();
    EXPECT_DOUBLE_EQ(knob.width(), 6);
    EXPECT_DOUBLE_EQ(ThemedScroller::knobCornerRadius(knob), 3);
    EXPECT_DOUBLE_EQ(knob.top(), 2);
    EXPECT_NEAR(knob.height(), 100.0 / 3, 1e-9);

    scroller.setScrollState(0.25, 200, 100);
    EXPECT_GT(scroller.knobRect().top(), 2) << "a quarter point moves the knob";
    scroller.setScrollState(200, 200, 100);
    EXPECT_DOUBLE_EQ(scroller.knobRect().bottom(), 102);
    scroller.setScrollState(500, 200, 100);
    EXPECT_DOUBLE_EQ(scroller.value(), 1) << "clamped";

    // A long document keeps a knob that can be seen.
    scroller.setScrollState(0, 100000, 100);
    EXPECT_DOUBLE_EQ(scroller.knobRect().height(), ThemedScroller::minimumKnobLength);

    scroller.setScrollState(100, 200, 100);
    const QImage image = render(scroller);
    const QRectF k = scroller.knobRect();
    EXPECT_TRUE(near(image.pixelColor(0, 5), ThemedScroller::slotColor, 2)) << "slot";
    const QColor knobOverSlot = image.pixelColor(5, int(k.center().y()));
    EXPECT_GT(knobOverSlot.alpha(), 180);
    EXPECT_NEAR(knobOverSlot.red(), 0.3 * 0.7 / (0.7 + 0.2 * 0.3) * 255, 4);
    // The capsule's rounded end leaves the knob rectangle's corner to the slot.
    EXPECT_LT(image.pixelColor(int(k.left()), int(k.top())).alpha(), knobOverSlot.alpha());
}

TEST(ThemedScrollerTest, NothingIsDrawnWhenEverythingIsVisible)
{
    ThemedScroller scroller;
    scroller.resize(10, 100);
    scroller.setScrollState(0, 0, 100);
    EXPECT_DOUBLE_EQ(scroller.knobProportion(), 1);
    EXPECT_EQ(render(scroller).pixelColor(5, 50).alpha(), 0);
}

TEST(ThemedScrollerTest, OverlayStyleShowsOnFlashAndFadesAway)
{
    ThemedScroller scroller;
    scroller.resize(10, 100);
    scroller.setScrollState(50, 200, 100);
    scroller.setOverlayStyle(true);
    EXPECT_EQ(render(scroller).pixelColor(5, 50).alpha(), 0) << "hidden until scrolled";

    scroller.autoHideDelayMs = 20;
    scroller.flash();
    EXPECT_GT(render(scroller).pixelColor(5, 50).alpha(), 0);
    scroller.flash();
    EXPECT_DOUBLE_EQ(scroller.visibility(), 1) << "a new flash restarts the delay";
    EXPECT_TRUE(testwait::until([&] { return scroller.visibility() == 0; }));
    EXPECT_EQ(render(scroller).pixelColor(5, 50).alpha(), 0);
}
