#include "ui/prompter/ReadingStatistics.h"
#include "ui/prompter/SourceIndicator.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(ReadingStatistics, TimeIsRoundedToFiveSecondsAndNeverBelowFive)
{
    const struct
    {
        double scrollable;
        ScrollRate rate;
        const char *expected;
    } cases[] = {
        {0, ScrollRate::medium, "~5s"},          {100, ScrollRate::medium, "~10s"},
        {1000, ScrollRate::medium, "~1m40s"},    {3072, ScrollRate::fast, "~3m20s"},
        {1843.2, ScrollRate::slow, "~4m"},       {10.24 * 2.4, ScrollRate::medium, "~5s"},
        {7.68 * 3600, ScrollRate::slow, "~60m"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scrollable);
        EXPECT_EQ(ReadingStatistics::readingTimeText(c.scrollable, c.rate), c.expected);
    }
    EXPECT_EQ(ReadingStatistics::labelText(0, 0, ScrollRate::medium), "0 words • ~5s");
    EXPECT_EQ(ReadingStatistics::labelText(412, 1000, ScrollRate::medium), "412 words • ~1m40s");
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
