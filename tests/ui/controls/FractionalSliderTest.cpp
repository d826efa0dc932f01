#include "ui/controls/FractionalSlider.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(FractionalSlider, KeepsExactValuesAndLimitsThatCodeSets)
{
    FractionalSlider slider(-12.7, -455.5, 455.5);
    QSignalSpy edited(&slider, &FractionalSlider::valueEdited);
    EXPECT_EQ(slider.exactValue(), -12.7);
    EXPECT_EQ(slider.value(), -13);
    EXPECT_EQ(slider.exactMinimum(), -455.5);

    // Narrowing the limits leaves the value to the owner; setting it clamps.
    slider.setExactRange(-5.5, 5.5);
    EXPECT_EQ(slider.exactValue(), -12.7);
    slider.setExactValue(-12.7);
    EXPECT_EQ(slider.exactValue(), -5.5);
    slider.setExactRange(0, 0);
    slider.setExactValue(3);
    EXPECT_EQ(slider.exactValue(), 0);
    EXPECT_EQ(edited.size(), 0);
}

TEST(FractionalSlider, KeysMoveByWholeStepsWithinTheExactLimitsAndReportEachMove)
{
    struct Case
    {
        double value;
        Qt::Key key;
        double expected;
    };
    const Case cases[] = {
        {16.4, Qt::Key_Right, 17},   {16.4, Qt::Key_Left, 15}, {16, Qt::Key_PageUp, 26},
        {29.2, Qt::Key_Right, 29.9}, {12, Qt::Key_Home, 10.2}, {10.2, Qt::Key_End, 29.9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " key " << c.key);
        FractionalSlider slider(c.value, 10.2, 29.9);
        QSignalSpy edited(&slider, &FractionalSlider::valueEdited);
        QTest::keyClick(&slider, c.key);
        EXPECT_DOUBLE_EQ(slider.exactValue(), c.expected);
        if (c.expected != c.value) {
            ASSERT_EQ(edited.size(), 1);
            EXPECT_DOUBLE_EQ(edited.at(0).at(0).toDouble(), c.expected);
        }
    }
}
