#include "ui/prompter/ReadingStatistics.h"
#include "ui/prompter/SourceIndicator.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ReadingStatistics, TimeIsRoundedToFiveSecondsAndNeverBelowFive)
{
    const struct
    {
        double scrollable;
        double pointsPerSecond;
        const char *expected;
    } cases[] = {
        {0, 10.24, "~5s"},
        {100, 10.24, "~10s"},
        {1000, 10.24, "~1m40s"},
        {3072, 15.36, "~3m20s"},
        {1843.2, 7.68, "~4m"},
        {10.24 * 2.4, 10.24, "~5s"},
        {7.68 * 3600, 7.68, "~60m"},
        // At scroll speed 2 (medium) the script moves at 5.12 points per second: twice as long.
        {1000, 5.12, "~3m15s"},
        // No speed, or none that is a number: a long time, not an overflowed figure.
        {1000, 0, "~16666666m40s"},
        {1e300, 1e-300, "~16666666m40s"},
        {1000, std::numeric_limits<double>::quiet_NaN(), "~16666666m40s"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scrollable);
        EXPECT_EQ(ReadingStatistics::readingTimeText(c.scrollable, c.pointsPerSecond), c.expected);
    }
}

TEST(ReadingStatistics, LabelSaysWordOrWords)
{
    const struct
    {
        qint64 words;
        const char *expected;
    } cases[] = {{0, "0 words • ~1m40s"}, {1, "1 word • ~1m40s"}, {412, "412 words • ~1m40s"}};
    for (const auto &c : cases)
        EXPECT_EQ(ReadingStatistics::labelText(c.words, 1000, 10.24), c.expected);
}

TEST(SourceIndicator, EachSourceHasItsLabelColourAndButton)
{
    const SourceIndicator clip = SourceIndicator::forSource(SourceType::clipboard, false);
    EXPECT_EQ(clip.label, "CLIP · Ctrl+V");
    EXPECT_EQ(clip.labelColor, QColor(255, 159, 10));
    EXPECT_EQ(clip.tooltip, "Cycle content source (current: Clipboard)");
    EXPECT_EQ(clip.buttonTitle, "📋");

    const SourceIndicator notes = SourceIndicator::forSource(SourceType::appleNotes, false);
    EXPECT_EQ(notes.label, "NOTES");
    EXPECT_EQ(notes.labelColor, QColor(255, 214, 10));
    EXPECT_EQ(notes.buttonTitle, "📝");

    const SourceIndicator noApp = SourceIndicator::forSource(SourceType::obsidian, false);
    EXPECT_EQ(noApp.label, "OBSIDIAN");
    EXPECT_EQ(noApp.buttonTitle, "📄");
    EXPECT_FALSE(noApp.showsApplicationIcon);

    const SourceIndicator withApp = SourceIndicator::forSource(SourceType::obsidian, true);
    EXPECT_TRUE(withApp.showsApplicationIcon);
    EXPECT_EQ(withApp.buttonTitle, "");
    EXPECT_EQ(withApp.tooltip, "Cycle content source (current: Obsidian)");
}
