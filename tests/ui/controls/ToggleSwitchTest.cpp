#include "ui/controls/ToggleSwitch.h"
#include "support/Wait.h"

#include <QImage>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

QImage paint(ToggleSwitch &toggle)
{
    QImage image(toggle.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    toggle.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// A shown, focused switch at its natural size.
struct Shown
{
    ToggleSwitch toggle;
    Shown()
    {
        toggle.resize(toggle.sizeHint());
        toggle.show();
        toggle.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&toggle));
        toggle.setFocus();
    }
};

} // namespace

TEST(ToggleSwitch, IsACheckableFocusableSwitchOfAboutThirtyEightByTwentyTwo)
{
    ToggleSwitch toggle;
    EXPECT_TRUE(toggle.isCheckable());
    EXPECT_EQ(toggle.sizeHint(), QSize(38, 22));
    EXPECT_TRUE(toggle.focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggle.knobPosition(), 0);
}

TEST(ToggleSwitch, UserFlipsByMouseOrSpaceSlideTheKnobAndReportOnce)
{
    struct Case
    {
        const char *name;
        std::function<void(ToggleSwitch &)> flip;
    };
    const Case cases[] = {
        {"click", [](ToggleSwitch &t) { QTest::mouseClick(&t, Qt::LeftButton); }},
        {"space", [](ToggleSwitch &t) { QTest::keyClick(&t, Qt::Key_Space); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        ToggleSwitch &toggle = shown.toggle;
        QSignalSpy toggled(&toggle, &ToggleSwitch::toggled);
        QSignalSpy clicked(&toggle, &ToggleSwitch::clicked);

        c.flip(toggle);
        EXPECT_TRUE(toggle.isChecked());
        ASSERT_EQ(toggled.size(), 1);
        EXPECT_TRUE(toggled.at(0).at(0).toBool());
        EXPECT_EQ(clicked.size(), 1);
        // The knob slides rather than jumps, and arrives.
        EXPECT_EQ(toggle.slideAnimation()->state(), QAbstractAnimation::Running);
        EXPECT_LT(toggle.knobPosition(), 1);
        EXPECT_TRUE(testwait::until([&] { return toggle.knobPosition() == 1; }));

        c.flip(toggle);
        EXPECT_FALSE(toggle.isChecked());
        EXPECT_EQ(toggled.size(), 2);
        EXPECT_TRUE(testwait::until([&] { return toggle.knobPosition() == 0; }));
    }
}

TEST(ToggleSwitch, SetCheckedFromCodeJumpsToTheEndEvenDuringASlide)
{
    Shown shown;
    ToggleSwitch &toggle = shown.toggle;
    QSignalSpy clicked(&toggle, &ToggleSwitch::clicked);

    toggle.setChecked(true);
    EXPECT_EQ(toggle.knobPosition(), 1);
    EXPECT_NE(toggle.slideAnimation()->state(), QAbstractAnimation::Running);

    // A user flip starts sliding toward off; the code puts it back on mid-way.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    ASSERT_EQ(toggle.slideAnimation()->state(), QAbstractAnimation::Running);
    toggle.setChecked(true);
    EXPECT_EQ(toggle.slideAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(toggle.knobPosition(), 1);
    // Nothing arrives later to move the knob away from the state: a slide left running would
    // have ended by the time a witness slide of the same length, started after it, has ended.
    QVariantAnimation witness;
    witness.setDuration(ToggleSwitch::slideMs);
    witness.setStartValue(0.0);
    witness.setEndValue(1.0);
    QSignalSpy witnessEnded(&witness, &QAbstractAnimation::finished);
    witness.start();
    ASSERT_TRUE(testwait::forSignal(witnessEnded, 0));
    EXPECT_EQ(toggle.knobPosition(), 1);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(clicked.size(), 1);
}

TEST(ToggleSwitch, LockedKeepsItsStateAgainstClicksAndKeysAndLooksDimmed)
{
    Shown shown;
    ToggleSwitch &toggle = shown.toggle;
    toggle.setChecked(true);
    const QImage live = paint(toggle);

    toggle.setLocked(true);
    EXPECT_TRUE(toggle.isLocked());
    EXPECT_EQ(toggle.focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle.isChecked());

    // The track's middle is the on colour when live and a darker one when locked.
    const QPoint track(toggle.width() / 2 - 6, toggle.height() / 2);
    const QColor liveColour = live.pixelColor(track);
    const QColor lockedColour = paint(toggle).pixelColor(track);
    EXPECT_GT(liveColour.blue(), 200);
    EXPECT_LT(lockedColour.blue(), liveColour.blue() - 60);
}

TEST(ToggleSwitch, PaintsTheKnobAtItsEndAndTheTrackInTheStateColourAndAFocusRing)
{
    Shown shown;
    ToggleSwitch &toggle = shown.toggle;
    const int midY = toggle.height() / 2;
    const QPoint leftKnob(9, midY), rightKnob(toggle.width() - 10, midY);

    toggle.clearFocus();
    const QImage off = paint(toggle);
    EXPECT_EQ(off.pixelColor(leftKnob), QColor(Qt::white));
    EXPECT_NE(off.pixelColor(rightKnob), QColor(Qt::white));

    toggle.setChecked(true);
    const QImage on = paint(toggle);
    EXPECT_EQ(on.pixelColor(rightKnob), QColor(Qt::white));
    EXPECT_EQ(on.pixelColor(leftKnob), toggle.onColor);

    // The ring sits in the margin around the pill, which is empty without focus.
    const QPoint margin(toggle.width() / 2, 1);
    EXPECT_EQ(on.pixelColor(margin), QColor(Qt::black));
    toggle.setFocus();
    ASSERT_TRUE(toggle.hasFocus());
    EXPECT_NE(paint(toggle).pixelColor(margin), QColor(Qt::black));
}
