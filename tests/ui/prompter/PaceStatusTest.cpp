#include "ui/prompter/PaceStatus.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PaceStatus, PaceAndTimeLeftRoundedUpToTheSecond)
{
    const struct
    {
        int pace;
        double seconds;
        const char *text;
    } cases[] = {
        {140, 192, "140 wpm · 3:12 left"},     {140, 191.2, "140 wpm · 3:12 left"},
        {60, 0, "60 wpm · 0:00 left"},         {60, -3, "60 wpm · 0:00 left"},
        {250, 0.4, "250 wpm · 0:01 left"},     {100, 59.9999999999, "100 wpm · 1:00 left"},
        {100, 3725, "100 wpm · 1:02:05 left"}, {100, NAN, "100 wpm · 0:00 left"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PaceStatus::text(c.pace, c.seconds).toStdString(), c.text) << c.seconds;
}

TEST(PaceStatus, TheSpeakingTimeComesFirstInWholeSecondsGone)
{
    EXPECT_EQ(PaceStatus::text(140, 192, 42.9).toStdString(), "0:42 · 140 wpm · 3:12 left");
    EXPECT_EQ(PaceStatus::text(140, 0, 0).toStdString(), "0:00 · 140 wpm · 0:00 left");
    EXPECT_EQ(PaceStatus::text(100, 60, 3661).toStdString(), "1:01:01 · 100 wpm · 1:00 left");
}
