#include "ui/ApplicationIcon.h"

#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

// The icon compiled into the program carries each drawn size as itself, not scaled from another.
TEST(CuebrowIcon, HoldsEveryDrawnSizeForTheWindows)
{
    const QIcon icon = ApplicationIcon::cuebrowIcon();
    ASSERT_FALSE(icon.isNull());
    QList<int> sizes;
    for (const QSize &size : icon.availableSizes()) {
        EXPECT_EQ(size.width(), size.height());
        sizes << size.width();
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<int>{16, 22, 24, 32, 48, 64, 128, 256}));

    for (const int size : sizes) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // The dark prompter hangs in the middle, left of its text lines; the corners stay clear.
        const QColor middle = image.pixelColor(size * 28 / 100, size / 2);
        EXPECT_EQ(middle.alpha(), 255);
        EXPECT_LT(middle.lightness(), 80);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}
