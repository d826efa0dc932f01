#include "ui/prompter/PaceMap.h"

#include "ui/prompter/ScriptShapes.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ScriptShapes::laidOut;
using ScriptShapes::Shape;
using ScriptShapes::shapes;

// Moves a reading line frame by frame at the speed the map gives, as auto-scroll does, and
// returns the seconds from the first word's line to the end of the last.
double secondsToRead(const PaceMap &map, double wordsPerMinute)
{
    constexpr double frame = 1.0 / 60;
    double y = map.firstWordTop();
    double seconds = 0;
    while (y < map.lastWordBottom()) {
        y += map.pointsPerSecond(y, wordsPerMinute) * frame;
        seconds += frame;
        if (seconds > 24 * 3600)
            return INFINITY;
    }
    return seconds;
}

TEST(PaceMap, AnyShapeWidthAndFontTakesItsWordsAtThePace)
{
    for (const Shape &shape : shapes()) {
        for (const double width : {380.0, 600.0, 1000.0}) {
            for (const double font : {16.0, 30.0}) {
                SCOPED_TRACE(testing::Message()
                             << shape.name << ", " << width << " wide, " << font << " pt");
                const auto document = laidOut(shape.markdown, font, width - 40);
                const PaceMap map = PaceMap::fromDocument(*document, 10);
                ASSERT_GT(map.totalWords(), 200);
                const double expected = map.totalWords() / 140.0 * 60;
                EXPECT_NEAR(secondsToRead(map, 140), expected, expected * 0.03);
                EXPECT_NEAR(map.secondsLeft(map.firstWordTop(), 140), expected, 1e-6);
                EXPECT_DOUBLE_EQ(map.secondsLeft(map.lastWordBottom(), 140), 0);
            }
        }
    }
}

TEST(PaceMap, WordsAreWhatIsSaid)
{
    struct Case
    {
        const char *text;
        int words;
    };
    const Case cases[] = {
        {"", 0},           {"   \t ", 0},  {"one", 1},      {"two words", 2},
        {"• item", 1},     {"a — b", 2},   {"x=1; y=2", 2}, {"  spaced   out  ", 2},
        {"don't stop", 2}, {"٣ أرقام", 2}, {"— – •", 0},    {"end.", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PaceMap::wordsIn(QString::fromUtf8(c.text)), c.words) << c.text;
}

TEST(PaceMap, SpeedFollowsTheDensityAndStaysFiniteOverGaps)
{
    // Four dense lines, a tall gap, four sparse lines of the same height.
    const PaceMap map({{0, 20, 10},
                       {20, 20, 10},
                       {40, 20, 10},
                       {60, 20, 10},
                       {400, 20, 1},
                       {420, 20, 1},
                       {440, 20, 1},
                       {460, 20, 1}});
    EXPECT_EQ(map.totalWords(), 44);
    EXPECT_DOUBLE_EQ(map.wordsAbove(-5), 0);
    EXPECT_DOUBLE_EQ(map.wordsAbove(10), 5);
    EXPECT_DOUBLE_EQ(map.wordsAbove(200), 40);
    EXPECT_DOUBLE_EQ(map.wordsAbove(1000), 44);

    const double dense = map.pointsPerSecond(40, 120);
    const double sparse = map.pointsPerSecond(440, 120);
    EXPECT_NEAR(dense, 2.0 / 0.5, 1e-9) << "2 words a second at half a word a point";
    EXPECT_NEAR(sparse / dense, 10, 1e-9);
    const double gap = map.pointsPerSecond(200, 120);
    EXPECT_GT(gap, sparse);
    EXPECT_TRUE(std::isfinite(gap));
    EXPECT_EQ(map.pointsPerSecond(200, 0), 0);

    const PaceMap empty({{0, 20, 0}});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.pointsPerSecond(0, 140), 0);
    EXPECT_EQ(empty.secondsLeft(0, 140), 0);
}

} // namespace
