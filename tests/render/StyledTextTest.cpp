#include "render/StyledText.h"

#include "render/StyledTextTesting.h"

#include <gtest/gtest.h>

namespace {

const TextAttributes red{std::nullopt, Rgba{1, 0, 0, 1}, {}, {}, {}};
const TextAttributes blue{std::nullopt, Rgba{0, 0, 1, 1}, {}, {}, {}};

TEST(StyledText, AttributesSplitAndMergeRuns)
{
    StyledText text(QStringLiteral("abcdef"), red);
    text.setStrikethroughStyle(2, 2, 1);
    TextAttributes redStruck = red;
    redStruck.strikethroughStyle = 1;
    expectRuns(text, {{u"ab", red}, {u"cd", redStruck}, {u"ef", red}});

    // Setting only one attribute keeps the others of each run.
    text.setForegroundColor(1, 4, Rgba{0, 0, 1, 1});
    TextAttributes blueStruck = blue;
    blueStruck.strikethroughStyle = 1;
    expectRuns(text, {{u"a", red}, {u"b", blue}, {u"cd", blueStruck}, {u"e", blue}, {u"f", red}});

    // Equal neighbours become one run again; ranges are clipped to the text.
    text.setStrikethroughStyle(-5, 100, 1);
    text.setForegroundColor(0, 100, Rgba{1, 0, 0, 1});
    expectRuns(text, {{u"abcdef", redStruck}});
    text.setFont(3, 0, FontDescriptor::system(12, FontDescriptor::Weight::Bold));
    expectRuns(text, {{u"abcdef", redStruck}});
}

TEST(StyledText, AppendKeepsAbsentAttributesAndMergesEqualOnes)
{
    StyledText text;
    text.append(QStringLiteral("a"), red);
    text.append(QStringLiteral("\n"));
    text.append(StyledText(QStringLiteral("\n")));
    text.append(QStringLiteral("b"), red);
    text.append(QStringLiteral("c"), red);
    expectRuns(text, {{u"a", red}, {u"\n\n", {}}, {u"bc", red}});
    EXPECT_EQ(text.attributesAt(1), TextAttributes{});
    EXPECT_EQ(text.attributesAt(3), red);
    EXPECT_EQ(text.attributesAt(-1), TextAttributes{});
    EXPECT_EQ(text.attributesAt(5), TextAttributes{});
}

TEST(StyledText, ReplaceGivesTheNewTextExactlyItsAttributes)
{
    StyledText text(QStringLiteral("ab"), red);
    text.append(QStringLiteral("cd"), blue);
    text.replace(1, 2, QStringLiteral("XYZ"), TextAttributes{});
    expectRuns(text, {{u"a", red}, {u"XYZ", {}}, {u"d", blue}});
    text.replace(0, 1, QString(), blue); // a deletion leaves no run behind
    expectRuns(text, {{u"XYZ", {}}, {u"d", blue}});
    text.replace(4, 9, QStringLiteral("!"), blue);
    expectRuns(text, {{u"XYZ", {}}, {u"d!", blue}});

    // A batch of edits, positions in the text before the batch; an overlapping one is dropped.
    StyledText batch(QStringLiteral("0123456789"), red);
    batch.replaceAll({{1, 2, QStringLiteral("a"), blue},
                      {2, 2, QStringLiteral("overlap"), blue},
                      {5, 0, QStringLiteral("b"), blue},
                      {8, 2, QString(), blue}});
    expectRuns(batch, {{u"0", red}, {u"a", blue}, {u"34", red}, {u"b", blue}, {u"567", red}});
}

} // namespace
