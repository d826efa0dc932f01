#include "ui/prompter/ScriptSections.h"

#include "ui/prompter/PaceMap.h"
#include "ui/prompter/ScriptShapes.h"
#include "ui/prompter/ScriptView.h"

#include <gtest/gtest.h>

TEST(ScriptSections, TheHeadingsOfTheLaidOutScriptWhereTheirFirstLineIs)
{
    const QString markdown = QStringLiteral(
        "Intro words before any heading.\n\n# One\n\nText of one.\n\n## Two *in part*\n\n"
        "```\n# not a heading inside code\n```\n\n#\n\n###### Six\n\nThe end.");
    for (const double width : {200.0, 600.0}) {
        SCOPED_TRACE(width);
        const auto document = ScriptShapes::laidOut(markdown, 16, width);
        const ScriptSections sections =
            ScriptSections::fromDocument(*document, ScriptView::verticalInset);
        ASSERT_EQ(sections.count(), 3) << "code and an empty heading are no sections";
        const auto &all = sections.sections();
        EXPECT_EQ(all[0].title, QStringLiteral("One"));
        EXPECT_EQ(all[1].title, QStringLiteral("Two in part"));
        EXPECT_EQ(all[2].title, QStringLiteral("Six"));
        EXPECT_EQ(all[0].level, 1);
        EXPECT_EQ(all[1].level, 2);
        EXPECT_EQ(all[2].level, 6);
        // Each at the top of its own line, in the pace map's coordinates: the words above it
        // are exactly those before the heading.
        const PaceMap map = PaceMap::fromDocument(*document, ScriptView::verticalInset);
        EXPECT_DOUBLE_EQ(map.wordsAbove(all[0].top), 5);
        EXPECT_DOUBLE_EQ(map.wordsAbove(all[1].top), 5 + 1 + 3);
        EXPECT_DOUBLE_EQ(map.wordsAbove(all[2].top), 9 + 3 + 5);
        EXPECT_LT(all[0].top, all[1].top);
        EXPECT_LT(all[1].top, all[2].top);
        EXPECT_GT(all[0].top, map.firstWordTop()) << "the intro comes first";
    }
}

TEST(ScriptSections, WhichSectionALineIsInAndWhereNextAndPreviousGo)
{
    const ScriptSections sections({{"A", 1, 100}, {"B", 1, 300}, {"C", 2, 500}});
    const struct
    {
        double y;
        int at, next, previous;
    } cases[] = {
        {0, -1, 0, -1}, {99.5, 0, 1, -1}, {100, 0, 1, -1}, {101.5, 0, 1, 0}, {299.5, 1, 2, 0},
        {300, 1, 2, 0}, {400, 1, 2, 1},   {500, 2, -1, 1}, {900, 2, -1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(sections.indexAt(c.y), c.at);
        EXPECT_EQ(sections.nextAfter(c.y), c.next);
        EXPECT_EQ(sections.previousBefore(c.y), c.previous);
    }
    const ScriptSections none;
    EXPECT_EQ(none.indexAt(50), -1);
    EXPECT_EQ(none.nextAfter(50), -1);
    EXPECT_EQ(none.previousBefore(50), -1);
}
