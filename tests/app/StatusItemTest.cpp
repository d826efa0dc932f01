#include "app/StatusItem.h"

#include <gtest/gtest.h>

TEST(StatusItem, IconIsARoundedScreenWithItsTopBarCutOut)
{
    const QColor ink(255, 255, 255);
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = StatusItem::drawIcon(ink, ratio);
        ASSERT_EQ(image.size(), QSize(18, 18) * ratio);
        const auto alphaAt = [&](double x, double y) {
            return qAlpha(image.pixel(int(x * ratio), int(y * ratio)));
        };
        EXPECT_EQ(alphaAt(9, 11), 255) << "body, below the bar";
        EXPECT_EQ(alphaAt(3.5, 5.5), 255) << "body, left of the bar";
        EXPECT_EQ(QColor(image.pixel(int(9 * ratio), int(11 * ratio))).rgb(), ink.rgb());
        EXPECT_EQ(alphaAt(9, 5.5), 0) << "the bar, at the top, shows the panel";
        EXPECT_EQ(alphaAt(9, 2), 0) << "above the screen";
        EXPECT_EQ(alphaAt(9, 15), 0) << "below the screen";
        EXPECT_EQ(alphaAt(1, 9), 0) << "left of the screen";
    }
}

TEST(StatusItem, InkReadsOnThePanel)
{
    const auto inkOn = [](const QColor &panel) {
        return QColor::fromRgba(StatusItem::iconForPanel(panel).pixmap(18).toImage().pixel(9, 11))
            .lightness();
    };
    EXPECT_GT(inkOn(QColor(30, 30, 30)), 200);
    EXPECT_LT(inkOn(QColor(240, 240, 240)), 50);
}
