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

TEST(FractionalSlider, LimitsBeyondTheHandlesRangeKeepTheHandleWhereTheValueIs)
{
    // A hostile config gives limits of ±5e11, past what the handle's ints hold.
    struct Case
    {
        double value, minimum, maximum;
        enum { atMinimum, inTheMiddle, atMaximum } handle;
    };
    const Case cases[] = {
        {5e11, -5e11, 5e11, Case::atMaximum},
        {-5e11, -5e11, 5e11, Case::atMinimum},
        {0, -5e11, 5e11, Case::inTheMiddle},
        {1e300, -1e300, 1e300, Case::atMaximum},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.minimum << ".." << c.maximum);
        FractionalSlider slider(c.value, c.minimum, c.maximum);
        EXPECT_EQ(slider.exactValue(), c.value);
        EXPECT_LT(slider.minimum(), slider.maximum());
        switch (c.handle) {
        case Case::atMinimum:
            EXPECT_EQ(slider.value(), slider.minimum());
            break;
        case Case::atMaximum:
            EXPECT_EQ(slider.value(), slider.maximum());
            break;
        case Case::inTheMiddle:
            EXPECT_GT(slider.value(), slider.minimum());
            EXPECT_LT(slider.value(), slider.maximum());
            break;
        }
    }
}
