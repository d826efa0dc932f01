#include "render/MarkdownRenderer.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char16_t *text;
    qint64 words;
};

TEST(WordCount, CountsWhatAReaderSays)
{
    const Case cases[] = {
        {u"", 0},
        {u"  \n\t\n  ", 0},
        {u"# Title", 1},
        {u"#tag", 1}, // no space: not a heading marker, the word keeps its "#"
        {u"###### six", 1},
        {u"**bold** and _it_", 3},
        {u"snake_case", 1},
        {u"***", 0},
        {u"[the docs](target)", 2},
        {u"![](image)", 0},
        {u"![A cat](image)", 2}, // links go first: "!A cat" is left
        {u"- item", 1},
        {u"* item", 1},
        {u"+ item", 1},
        {u"  12. item", 1},
        {u"intro\n---\nnext", 2},
        {u"___", 0},
        {u"```notes\ntwo words\n```", 2},
        {u"a\tb\nc   d", 4},
        {u"a - b", 3},
        {u"a\u00A0b\u2003c", 3}, // space separators split words
        {u"\U0001F600 \U0001F44D\U0001F3FD", 2},
        {u"line\r\nline", 2},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(MarkdownRenderer::wordCount(text), c.words) << text.toStdString();
    }
}

} // namespace
