#include "render/MarkdownRenderer.h"

#include "render/StyledTextTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

using Weight = FontDescriptor::Weight;
using Alignment = ParagraphStyle::Alignment;

const Rgba ink{0.82, 0.71, 0.55, 1.0};
const Rgba green = Rgba::fromRgb8(48, 209, 88);
const FontDescriptor base = FontDescriptor::system(16, Weight::Medium);
const FontDescriptor code = FontDescriptor::monospace(15, Weight::Regular);

TextAttributes attrs(const FontDescriptor &font, const Rgba &fg,
                     std::optional<ParagraphStyle> paragraph = std::nullopt,
                     std::optional<int> strike = std::nullopt)
{
    return {font, fg, std::nullopt, paragraph, strike};
}

ParagraphStyle para(double first, double head, double after, double before = 0, double tail = 0,
                    Alignment alignment = Alignment::Natural)
{
    return {first, head, tail, before, after, alignment};
}

const TextAttributes plain = attrs(base, ink);
const TextAttributes none{};
const ParagraphStyle headingPara = para(0, 0, 6, 12);
const ParagraphStyle quotePara = para(16, 16, 4);
const ParagraphStyle rulePara = para(0, 0, 8, 8, 0, Alignment::Center);
const ParagraphStyle codePara = para(8, 8, 8, 8, -8);
const TextAttributes codeText{code, ink.withAlpha(0.9), Rgba{1, 1, 1, 0.05}, codePara, {}};
const QString rule(21, QChar(0x2500));

// A heading's level follows from its size at the base size of 16 (levels past 6 count as 6).
TextAttributes heading(double size, bool italic = false)
{
    FontDescriptor font = FontDescriptor::system(size, Weight::Bold);
    font.italic = italic;
    ParagraphStyle style = headingPara;
    const double sizes[] = {26, 23, 20, 18, 17, 16};
    style.headingLevel = int(std::find(std::begin(sizes), std::end(sizes), size) - sizes) + 1;
    return attrs(font, ink, style);
}

struct Case
{
    const char16_t *markdown;
    std::vector<ExpectedRun> runs;
};

void checkAll(const std::vector<Case> &cases, bool wholeScript)
{
    const MarkdownRenderer renderer(16, ink);
    for (const Case &c : cases) {
        const QString markdown = QString::fromUtf16(c.markdown);
        SCOPED_TRACE(markdown.toStdString());
        expectRuns(wholeScript ? renderer.render(markdown) : renderer.processLine(markdown),
                   c.runs);
    }
}

TEST(MarkdownRenderer, BaseFontIsMediumSystemFontOfTheSize)
{
    const MarkdownRenderer renderer(21.5, ink);
    EXPECT_EQ(renderer.baseFont(), FontDescriptor::system(21.5, Weight::Medium));
    EXPECT_EQ(renderer.textColor(), ink);
    EXPECT_EQ(renderer.fontSize(), 21.5);
}

TEST(MarkdownRenderer, Headings)
{
    checkAll(
        {
            {u"# One", {{u"One", heading(26)}}},
            {u"  ## Title", {{u"Title", heading(23)}}},
            {u"### Three", {{u"Three", heading(20)}}},
            {u"#### Four", {{u"Four", heading(18)}}},
            {u"##### Five", {{u"Five", heading(17)}}},
            {u"###### Six", {{u"Six", heading(16)}}},
            {u"## A ##", {{u"A ##", heading(23)}}},
            {u"# a *it* b",
             {{u"a ", heading(26)}, {u"it", heading(26, true)}, {u" b", heading(26)}}},
            {u"#Title", {{u"#Title", plain}}},
            {u"####### Title", {{u"####### Title", plain}}},
        },
        false);
}

TEST(MarkdownRenderer, ListItems)
{
    const auto marker = [](double alpha, const ParagraphStyle &p) {
        return attrs(base, ink.withAlpha(alpha), p);
    };
    const ParagraphStyle bullet0 = para(0, 16, 2);
    const ParagraphStyle task0 = para(0, 20, 2);
    const auto struck = [](const ParagraphStyle &p) {
        return attrs(base, ink.withAlpha(0.5), p, 1);
    };
    // The marker as shown, dimmed, then the item's text in the same paragraph.
    const auto item = [&](const char16_t *shown, const char16_t *text, const ParagraphStyle &p,
                          double alpha = 0.7) {
        return std::vector<ExpectedRun>{{shown, marker(alpha, p)}, {text, attrs(base, ink, p)}};
    };
    checkAll(
        {
            {u"- item", item(u"\u2022 ", u"item", bullet0)},
            {u"* item", item(u"\u2022 ", u"item", bullet0)},
            {u"  - a", item(u"\u2022 ", u"a", para(8, 24, 2))},
            {u"\t- b", item(u"\u25E6 ", u"b", para(16, 32, 2))},
            {u"    - b", item(u"\u25E6 ", u"b", para(16, 32, 2))},
            {u"\t\t- c", item(u"\u25AA ", u"c", para(32, 48, 2))},
            {u" \t\t\t- d", item(u"\u25AB ", u"d", para(52, 68, 2))},
            {u"\t\t\t\t\t- e", item(u"\u25AB ", u"e", para(80, 96, 2))},
            {u"- - -", item(u"\u2022 ", u"- -", bullet0)},
            {u"- [] x", item(u"\u2022 ", u"[] x", bullet0)},
            {u"- **b** c",
             {{u"\u2022 ", marker(0.7, bullet0)},
              {u"b", attrs(FontDescriptor::system(16, Weight::Bold), ink, bullet0)},
              {u" c", attrs(base, ink, bullet0)}}},
            // Any white space may precede the marker; only spaces and tabs indent.
            {u"\u2003- x", item(u"\u2022 ", u"x", bullet0)},
            {u"\u00A0\u00A03. x", item(u"3. ", u"x", task0)},
            {u"+ item", {{u"+ item", plain}}},
            {u"- [ ] call", item(u"\u2610 ", u"call", task0, 0.6)},
            {u"  * [ ] call", item(u"\u2610 ", u"call", para(8, 28, 2), 0.6)},
            {u"* [X] done", {{u"\u2611 ", attrs(base, green, task0)}, {u"done", struck(task0)}}},
            {u"- [x] done", {{u"\u2611 ", attrs(base, green, task0)}, {u"done", struck(task0)}}},
            // Struck text inside a done task keeps the task's alpha 0.5.
            {u"- [x] ~~a~~ b", {{u"\u2611 ", attrs(base, green, task0)}, {u"a b", struck(task0)}}},
            {u"3. Third", item(u"3. ", u"Third", task0)},
            {u"  12. item", item(u"12. ", u"item", para(8, 28, 2))},
            // Any decimal digit counts, also outside the BMP.
            {u"\U0001D7D1\U0001D7D0. x", item(u"\U0001D7D1\U0001D7D0. ", u"x", task0)},
            // Digits of scripts newer than Qt's tables (Kawi, Nag Mundari) are digits too.
            {u"\U00011F50. x", item(u"\U00011F50. ", u"x", task0)},
            {u"\U0001E4F1\U0001E4F9. x", item(u"\U0001E4F1\U0001E4F9. ", u"x", task0)},
            {u"1) First", {{u"1) First", plain}}},
        },
        false);
}

TEST(MarkdownRenderer, QuotesRulesAndParagraphs)
{
    const TextAttributes quoteMarker = attrs(base, ink.withAlpha(0.4), quotePara);
    const TextAttributes quoteText = attrs(base, ink.withAlpha(0.8), quotePara);
    const TextAttributes ruleAttrs = attrs(base, ink.withAlpha(0.3), rulePara);
    checkAll(
        {
            {u"> said", {{u"\u2503 ", quoteMarker}, {u"said", quoteText}}},
            {u"  >  spaced  ", {{u"\u2503 ", quoteMarker}, {u"spaced", quoteText}}},
            {u">> deep", {{u"\u2503 ", quoteMarker}, {u"> deep", quoteText}}},
            {u">", {{u"\u2503 ", quoteMarker}}},
            {u"---", {{rule, ruleAttrs}}},
            {u"***", {{rule, ruleAttrs}}},
            {u"___", {{rule, ruleAttrs}}},
            {u"  ---\t", {{rule, ruleAttrs}}},
            {u"----", {{u"----", plain}}},
            {u"[label](target) ![alt](image)", {{u"[label](target) ![alt](image)", plain}}},
            {u"  indented text ", {{u"  indented text ", plain}}},
            {u"", {}},
        },
        false);
}

TEST(MarkdownRenderer, ScriptsLineByLine)
{
    checkAll(
        {
            {u"", {}},
            {u"a", {{u"a", plain}}},
            {u"a\n", {{u"a", plain}, {u"\n", none}}},
            {u"a\n\nb", {{u"a", plain}, {u"\n\n", none}, {u"b", plain}}},
            {u"# H\nbody", {{u"H", heading(26)}, {u"\n", none}, {u"body", plain}}},
            // Fence lines show nothing, not even a line break; the block brings its own.
            {u"a\n```notes\n  let x = 1\n```\nb",
             {{u"a", plain},
              {u"\n", none},
              {u"  let x = 1", codeText},
              {u"\n", none},
              {u"b", plain}}},
            {u"```\n```", {{u"\n", none}}},
            {u"   ```\n# x\n**b**\n   ```", {{u"# x\n**b**", codeText}, {u"\n", none}}},
            {u"```\n\nx\n```", {{u"\nx", codeText}, {u"\n", none}}},
            // Never closed: every later line is code, and nothing when there is none.
            {u"a\n```js\nx\ny", {{u"a", plain}, {u"\n", none}, {u"x\ny", codeText}, {u"\n", none}}},
            {u"a\n```", {{u"a", plain}, {u"\n", none}}},
            // CRLF: the "\r" stays on its line, so "---\r" is no rule.
            {u"---\r\n- a\r\n",
             {{u"---\r", plain},
              {u"\n", none},
              {u"\u2022 ", attrs(base, ink.withAlpha(0.7), para(0, 16, 2))},
              {u"a\r", attrs(base, ink, para(0, 16, 2))},
              {u"\n", none}}},
            {u"```\r\nx\r\n```\r\n", {{u"x\r", codeText}, {u"\n", none}}},
        },
        true);
}

TEST(MarkdownRenderer, BlockOperationsCalledDirectly)
{
    const MarkdownRenderer renderer(16, ink);
    expectRuns(renderer.renderHorizontalRule(),
               {{rule, attrs(base, ink.withAlpha(0.3), rulePara)}});
    expectRuns(renderer.renderCodeBlock(QStringLiteral("a *b*")),
               {{u"a *b*", codeText}, {u"\n", none}});
    expectRuns(renderer.renderCodeBlock(QString()), {{u"\n", none}});
    // Outside 1-6 there is no size step: the base size.
    expectRuns(renderer.renderHeader(QStringLiteral("x"), 9), {{u"x", heading(16)}});
    expectRuns(renderer.renderTaskItem(QString(), true, QString()),
               {{u"\u2611 ", attrs(base, green, para(0, 20, 2))}});
}

} // namespace

// A new font size can move the fonts of a script rendered before instead of rendering it again:
// that holds only while every size the renderer sets is the base size plus a constant.
TEST(MarkdownRenderer, AScriptAtAnotherSizeIsTheSameWithItsFontsMoved)
{
    const QString script = QStringLiteral(
        "# Title with `code`\n## Sub **bold**\n### Third\n#### Fourth\n##### Fifth\n###### Sixth\n"
        "Prose with **bold**, _italic_, `code`, ~~gone~~ and ***both***.\n\n- item `x`\n"
        "  - nested **b**\n- [ ] task\n- [x] done\n1. first\n> quote _i_\n---\n"
        "```\nlet x = 1;\n```\nafter\r\nwindows line\n");
    const Rgba colour{0.82, 0.71, 0.55, 1};
    const struct
    {
        double from;
        double to;
    } cases[] = {{16, 17}, {16, 15}, {10, 30}, {30, 10}, {16.25, 18.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        ASSERT_TRUE(MarkdownRenderer::resizesExactly(c.from, c.to));
        const StyledText before = MarkdownRenderer(c.from, colour).render(script);
        const StyledText moved = before.withFontsLarger(c.to - c.from);
        const StyledText rendered = MarkdownRenderer(c.to, colour).render(script);
        EXPECT_EQ(moved.text(), rendered.text());
        EXPECT_EQ(moved.runs(), rendered.runs());
    }
    EXPECT_FALSE(MarkdownRenderer::resizesExactly(16, 16.1));
}
