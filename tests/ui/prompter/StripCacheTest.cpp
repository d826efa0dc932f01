#include "ui/prompter/StripCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int rowsPerStrip = StripCache::stripRows;

// A cache whose strips are background but for a mark in the first row of each: three pixels
// from the column of the strip's index on. Counts what it renders.
struct CacheFixture
{
    std::vector<int> rendered;
    StripCache cache{[this](int index, const StripCache::Geometry &geometry) {
        rendered.push_back(index);
        QImage image(StripCache::deviceLength(geometry.width, geometry.devicePixelRatio),
                     rowsPerStrip, QImage::Format_RGB32);
        image.fill(geometry.background);
        for (int x = index; x < index + 3; ++x)
            image.setPixel(x, 0, qRgb(255, 255, 255));
        return image;
    }};
    const StripCache::Geometry geometry{1, 40, Qt::black, Qt::white};
    CacheFixture() { cache.use(geometry); }
};

} // namespace

TEST(StripCache, RowsComeFromStripsRenderedOnceWithTheirInk)
{
    CacheFixture f;
    EXPECT_EQ(f.cache.deviceWidth(), 40);
    StripCache::Reader picture(f.cache, 3);
    // Within a strip, across into the next, back, and the first row of each with its mark.
    for (const qint64 row : {0, 1, 511, 512, 513, 100, 1024})
        picture.row(row);
    EXPECT_EQ(f.rendered, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(picture.row(rowsPerStrip).ink, (RowBlend::Ink{1, 4}));
    EXPECT_EQ(qRed(picture.row(rowsPerStrip).pixels[1]), 255);
    EXPECT_TRUE(picture.row(rowsPerStrip + 1).ink.isEmpty());

    // Outside the picture: background, and nothing rendered for it.
    for (const qint64 row : {qint64(-1), qint64(3 * rowsPerStrip), qint64(1) << 40}) {
        const RowBlend::Row outside = picture.row(row);
        EXPECT_TRUE(outside.ink.isEmpty()) << row;
        EXPECT_EQ(outside.pixels[0], qRgb(0, 0, 0)) << row;
        EXPECT_EQ(outside.pixels[39], qRgb(0, 0, 0)) << row;
    }
    f.cache.image(1);
    EXPECT_EQ(f.rendered.size(), 3u);

    f.cache.use(f.geometry);
    EXPECT_EQ(f.cache.size(), 3) << "the same geometry keeps them";
    for (const auto &other : {StripCache::Geometry{2, 40, Qt::black, Qt::white},
                              StripCache::Geometry{1, 41, Qt::black, Qt::white},
                              StripCache::Geometry{1, 41, Qt::darkBlue, Qt::white}}) {
        f.cache.image(0);
        f.cache.use(other);
        EXPECT_EQ(f.cache.size(), 0);
    }
    EXPECT_EQ(f.cache.deviceWidth(), 41);
    EXPECT_EQ(StripCache::Reader(f.cache, 0).row(0).pixels[40], QColor(Qt::darkBlue).rgb())
        << "the background row follows the geometry";
}

TEST(StripCache, OnlyTheStripsAroundTheShownRowsStayAndTheNextOnesAreRenderedAhead)
{
    CacheFixture f;
    constexpr int count = 10;
    for (int index = 0; index < count; ++index)
        f.cache.image(index);
    // A frame of 100 rows within strip 4, as the view shows it.
    EXPECT_TRUE(f.cache.shown(4 * rowsPerStrip + 10, 100));
    EXPECT_EQ(f.cache.size(), 3) << "strips 3 to 5";
    EXPECT_FALSE(f.cache.shown(4 * rowsPerStrip + 20, 100)) << "still strip 4";

    f.rendered.clear();
    f.cache.renderAhead(count);
    EXPECT_TRUE(f.rendered.empty()) << "both neighbours are held";
    // Straddling strips 5 and 6: 4 is kept and 6 left to the frame that reads it; 7 is next.
    EXPECT_TRUE(f.cache.shown(6 * rowsPerStrip - 50, 100));
    EXPECT_EQ(f.cache.size(), 2);
    f.cache.renderAhead(count);
    EXPECT_EQ(f.rendered, (std::vector<int>{7}));

    // At the ends, nothing past the picture.
    f.rendered.clear();
    f.cache.shown((count - 1) * rowsPerStrip, 100);
    f.cache.renderAhead(count);
    EXPECT_EQ(f.rendered, (std::vector<int>{8}));
    f.rendered.clear();
    f.cache.shown(0, 100);
    f.cache.renderAhead(count);
    EXPECT_EQ(f.rendered, (std::vector<int>{1}));

    // Once dropped, the same frame looks after its neighbours again.
    f.cache.clear();
    EXPECT_TRUE(f.cache.shown(0, 100));
}

TEST(StripCache, StripsRenderedAheadAreTakenWithTheirGeometry)
{
    CacheFixture f;
    f.cache.image(0);
    EXPECT_FALSE(f.cache.take({f.geometry, {}})) << "nothing to take keeps what is held";
    EXPECT_EQ(f.cache.size(), 1);

    const StripCache::Geometry twice{2, 40, Qt::black, Qt::white};
    QImage red(80, rowsPerStrip, QImage::Format_RGB32);
    red.fill(Qt::red);
    StripCache::Strips strips{twice, {}};
    strips.images.emplace(5, red);
    ASSERT_TRUE(f.cache.take(std::move(strips)));
    EXPECT_EQ(f.cache.geometry(), twice);
    EXPECT_EQ(f.cache.deviceWidth(), 80);
    EXPECT_EQ(f.cache.size(), 1) << "what was held before is gone";
    f.rendered.clear();
    StripCache::Reader picture(f.cache, 6);
    EXPECT_EQ(picture.row(5 * rowsPerStrip + 7).ink, (RowBlend::Ink{0, 80}));
    EXPECT_TRUE(f.rendered.empty());
}

TEST(StripCache, StripsAroundAViewCoverItAndItsNeighboursWithinThePicture)
{
    const struct
    {
        double position, viewHeight, height;
        qreal dpr;
        std::pair<int, int> expected;
    } cases[] = {
        {0, 146, 5000, 1, {0, 1}},   {600, 146, 5000, 1, {0, 2}}, {1000, 146, 5000, 1, {0, 3}},
        {1e9, 146, 5000, 1, {8, 9}}, {600, 146, 5000, 2, {1, 3}}, {0, 146, 100, 1, {0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripCache::stripsAround(c.position, c.viewHeight, c.height, c.dpr), c.expected)
            << c.position << " in " << c.height << " at " << c.dpr << "x";
}
