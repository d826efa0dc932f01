#include "render/MarkdownRenderer.h"

#include "render/RandomPieces.h"
#include "render/SpanBySpan.h"
#include "render/StyledTextTesting.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

using Weight = FontDescriptor::Weight;

const Rgba ink{0.82, 0.71, 0.55, 1.0};
const FontDescriptor base = FontDescriptor::system(16, Weight::Medium);

const TextAttributes plain{base, ink, {}, {}, {}};
const TextAttributes bold{FontDescriptor::system(16, Weight::Bold), ink, {}, {}, {}};
const TextAttributes italic{base.italicized(), ink, {}, {}, {}};
const TextAttributes code{
    FontDescriptor::monospace(15, Weight::Regular), ink, Rgba{1, 1, 1, 0.08}, {}, {}};
const TextAttributes struck{base, ink.withAlpha(0.5), {}, {}, 1};

struct Case
{
    const char16_t *text;
    std::vector<ExpectedRun> runs;
};

void checkAll(const std::vector<Case> &cases)
{
    const MarkdownRenderer renderer(16, ink);
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        expectRuns(renderer.applyInlineFormatting(text), c.runs);
    }
}

TEST(InlineFormatting, SpansLoseTheirMarkers)
{
    checkAll({
        {u"a **b** c", {{u"a ", plain}, {u"b", bold}, {u" c", plain}}},
        {u"__b__", {{u"b", bold}}},
        {u"*i*", {{u"i", italic}}},
        {u"_i_", {{u"i", italic}}},
        {u"`x`", {{u"x", code}}},
        {u"~~gone~~", {{u"gone", struck}}},
        {u"a **b** and **c** d",
         {{u"a ", plain}, {u"b", bold}, {u" and ", plain}, {u"c", bold}, {u" d", plain}}},
        {u"*a* and _b_", {{u"a", italic}, {u" and ", plain}, {u"b", italic}}},
    });
}

TEST(InlineFormatting, MarkersThatDoNotPairStay)
{
    checkAll({
        {u"**open", {{u"**open", plain}}},
        {u"a ` b", {{u"a ` b", plain}}},
        {u"``", {{u"``", plain}}},
        {u"~single~", {{u"~single~", plain}}},
        {u"[label](target) ![alt](image)", {{u"[label](target) ![alt](image)", plain}}},
        {u"", {}},
    });
}

TEST(InlineFormatting, WrittenQuirks)
{
    checkAll({
        // Underscores inside a word still pair up.
        {u"snake_case_name", {{u"snake", plain}, {u"case", italic}, {u"name", plain}}},
        {u"2 * 3 * 4", {{u"2 ", plain}, {u" 3 ", italic}, {u" 4", plain}}},
        // Bold takes "***x**"; the asterisks left inside go with the bold attributes.
        {u"***x***", {{u"x", bold}}},
        // The outer span's opening marker decides the whole span.
        {u"**bold *it* bold**", {{u"bold it bold", bold}}},
        {u"~~**a**~~", {{u"a", struck}}},
        // Bold is cleaned first, and takes the code style its opening "**" got.
        {u"`**x**`", {{u"x", code}}},
        // A backslash escapes nothing.
        {u"\\*a\\*", {{u"\\", plain}, {u"a\\", italic}}},
    });
}

TEST(InlineFormatting, RangesCountUtf16Units)
{
    checkAll({
        {u"\U0001F600 **b**", {{u"\U0001F600 ", plain}, {u"b", bold}}},
        {u"**\U0001F600**", {{u"\U0001F600", bold}}},
        {u"x *\U0001F600y* z", {{u"x ", plain}, {u"\U0001F600y", italic}, {u" z", plain}}},
        {u"a `\U0001F600` b", {{u"a ", plain}, {u"\U0001F600", code}, {u" b", plain}}},
        {u"~~\U0001F44D\U0001F3FD~~ ok", {{u"\U0001F44D\U0001F3FD", struck}, {u" ok", plain}}},
        {u"*a* \U0001F600\U0001F600 _b_ **\U0001F600c**",
         {{u"a", italic},
          {u" \U0001F600\U0001F600 ", plain},
          {u"b", italic},
          {u" ", plain},
          {u"\U0001F600c", bold}}},
    });

    // The same, in numbers: the emoji is two units.
    const MarkdownRenderer renderer(16, ink);
    const StyledText styled = renderer.applyInlineFormatting(QStringLiteral("x *\U0001F600y* z"));
    ASSERT_EQ(styled.runs().size(), 3u);
    EXPECT_EQ(styled.runs()[1].start, 2);
    EXPECT_EQ(styled.runs()[1].length, 3);
    EXPECT_EQ(styled.runs()[2].start, 5);
}

TEST(InlineFormatting, StartsFromTheGivenFontAndColour)
{
    const MarkdownRenderer renderer(16, ink);
    const FontDescriptor headingFont = FontDescriptor::system(26, Weight::Bold);
    // Italic keeps the weight: bold becomes bold italic.
    expectRuns(renderer.applyInlineFormatting(QStringLiteral("*x* y"), headingFont),
               {{u"x", {headingFont.italicized(), ink, {}, {}, {}}},
                {u" y", {headingFont, ink, {}, {}, {}}}});
    // Bold and code sizes follow the given font.
    expectRuns(
        renderer.applyInlineFormatting(QStringLiteral("**b** `c`"),
                                       FontDescriptor::system(30, Weight::Medium)),
        {{u"b", {FontDescriptor::system(30, Weight::Bold), ink, {}, {}, {}}},
         {u" ", {FontDescriptor::system(30, Weight::Medium), ink, {}, {}, {}}},
         {u"c",
          {FontDescriptor::monospace(29, Weight::Regular), ink, Rgba{1, 1, 1, 0.08}, {}, {}}}});
    // Struck text takes the given colour at 0.5.
    const Rgba dim = ink.withAlpha(0.8);
    expectRuns(renderer.applyInlineFormatting(QStringLiteral("~~a~~ b"), std::nullopt, dim),
               {{u"a", {base, ink.withAlpha(0.5), {}, {}, 1}}, {u" b", {base, dim, {}, {}, {}}}});
}

// Lines of markers in every combination, with the line ends that "." does not cross.
QString randomLine(std::mt19937 &random)
{
    static const QStringList pieces{"*",
                                    "**",
                                    "***",
                                    "_",
                                    "__",
                                    "`",
                                    "``",
                                    "~",
                                    "~~",
                                    "a",
                                    "b c",
                                    " ",
                                    "\\",
                                    "\r",
                                    "\u2028",
                                    "\u0085",
                                    QString::fromUcs4(U"\U0001F600")};
    return randomPieces(random, pieces, 24);
}

TEST(InlineFormatting, OnePassAgreesWithSpanBySpan)
{
    const MarkdownRenderer renderer(16, ink);
    const FontDescriptor heading = FontDescriptor::system(26, Weight::Bold);
    const Rgba dim = ink.withAlpha(0.5);
    std::mt19937 random(20261218);
    for (int round = 0; round < 20000; ++round) {
        const QString text = randomLine(random);
        const bool inHeading = round % 3 == 0;
        const FontDescriptor &font = inHeading ? heading : base;
        const Rgba &color = round % 5 == 0 ? dim : ink;
        const StyledText expected = SpanBySpan::format(text, font, color);
        const StyledText actual = renderer.applyInlineFormatting(text, font, color);
        ASSERT_EQ(actual.text(), expected.text()) << text.toStdString();
        ASSERT_EQ(actual.runs(), expected.runs()) << text.toStdString();
    }
}

TEST(InlineFormatting, SpanHeavyParagraphsStayLinear)
{
    // Span by span this takes minutes; a regression shows as a test timeout.
    constexpr int repeats = 20000;
    const MarkdownRenderer renderer(16, ink);
    const StyledText styled =
        renderer.applyInlineFormatting(QStringLiteral("**b** *i* `c` ~~s~~ ").repeated(repeats));
    EXPECT_EQ(styled.text(), QStringLiteral("b i c s ").repeated(repeats));
    // Each span and each space between is a run of its own.
    EXPECT_EQ(styled.runs().size(), 8u * repeats);
    EXPECT_EQ(styled.runs()[4].attributes, code);
}

} // namespace
