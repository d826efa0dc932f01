#include "settings/SettingsTypes.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(SettingsTypes, RawValuesNamesAndFactors)
{
    const struct
    {
        SourceType type;
        const char *raw;
        const char *name;
    } sources[] = {
        {SourceType::obsidian, "obsidian", "Obsidian"},
        {SourceType::appleNotes, "appleNotes", "Apple Notes"},
        {SourceType::clipboard, "clipboard", "Clipboard"},
    };
    for (const auto &c : sources) {
        EXPECT_EQ(rawValue(c.type), c.raw);
        EXPECT_EQ(sourceTypeFromRawValue(c.raw), c.type);
        EXPECT_EQ(displayName(c.type), c.name);
    }
    const struct
    {
        ScrollRate rate;
        const char *raw;
        const char *label;
        double factor;
    } rates[] = {
        {ScrollRate::slow, "slow", "Slow", 4.8},
        {ScrollRate::medium, "medium", "Medium", 6.4},
        {ScrollRate::fast, "fast", "Fast", 9.6},
    };
    for (const auto &c : rates) {
        EXPECT_EQ(rawValue(c.rate), c.raw);
        EXPECT_EQ(scrollRateFromRawValue(c.raw), c.rate);
        EXPECT_EQ(label(c.rate), c.label);
        EXPECT_EQ(tickFactor(c.rate), c.factor);
    }
    EXPECT_EQ(sourceModeFromRawValue("file"), SourceMode::file);
    EXPECT_EQ(sourceModeFromRawValue("clipboard"), SourceMode::clipboard);
    // Raw values are case-sensitive.
    EXPECT_FALSE(sourceTypeFromRawValue("Clipboard"));
    EXPECT_FALSE(scrollRateFromRawValue("MEDIUM"));
}
