#include "sources/applenotes/HtmlToMarkdown.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    const char *html;
    const char *markdown;
};

void expectAll(const Case *begin, const Case *end)
{
    for (const Case *c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(convertHtmlToMarkdown(QString::fromUtf8(c->html)),
                  QString::fromUtf8(c->markdown));
    }
}

} // namespace

TEST(HtmlToMarkdownTest, ConvertsTheTagsItKnowsAndDropsTheRest)
{
    const Case cases[] = {
        {"divs, bold, entity, empty line, list",
         "<div><b>Hi</b> &amp; bye</div><div><br></div><ul><li>One</li><li>Two</li></ul>",
         "**Hi** & bye\n\n• One\n• Two"},
        {"heading in a div", "<div><h1>Title</h1></div><div>Text</div>", "# Title\n\nText"},
        {"three heading levels, with attributes",
         "<h1 style=\"x\">A</h1><h2 class=\"t\">B</h2><h3>C</h3>", "# A\n## B\n### C"},
        {"no fourth heading level", "<h4>D</h4>", "D"},
        {"the three line breaks", "a<br/>b<br />c<br>d", "a\nb\nc\nd"},
        {"paragraphs leave one empty line", "<p>a</p><p>b</p>", "a\n\nb"},
        {"bold and italic in both spellings", "<b>1</b> <strong>2</strong> <i>3</i> <em>4</em>",
         "**1** **2** _3_ _4_"},
        {"capital tags are only dropped", "<B>x</B> <EM>y</EM><BR>z", "x yz"},
        {"an opening tag with attributes is dropped, its closing tag converted",
         "<b class=\"k\">y</b>", "y**"},
        {"ordered items are bullets too, without numbers or nesting",
         "<ol><li value=\"3\">a</li><li><ul><li>b</li></ul></li></ol>", "• a\n• • b"},
        {"links and images leave their text only",
         "<a href=\"https://example.com\">site</a><img src=\"data:image/png;base64,AAA\">", "site"},
        {"a tag spanning lines is dropped", "a<span\nclass=\"x\">b</span>", "ab"},
        {"a lone angle bracket is text", "1 < 2", "1 < 2"},
        {"empty input", "", ""},
        {"only tags and blanks", " <div> <br> </div>\n\t<p></p> ", ""},
        {"runs of empty lines shrink to one", "a\n\n\n\n\nb", "a\n\nb"},
        {"Unicode blanks are trimmed at the ends", "\u3000\u00a0 text \u2029", "text"},
    };
    expectAll(std::begin(cases), std::end(cases));
}

TEST(HtmlToMarkdownTest, DecodesSixReferencesEachExactlyOnce)
{
    const Case cases[] = {
        {"less than", "5 &lt; 6", "5 < 6"},
        {"the others", "&gt; &quot;q&quot; it&#39;s a&nbsp;b", "> \"q\" it's a b"},
        {"&amp; is decoded last, once", "AT&amp;amp;T &amp;lt;", "AT&amp;T &lt;"},
        {"a decoded bracket is not taken for a tag", "&lt;b&gt;x&lt;/b&gt;", "<b>x</b>"},
        {"other references stay", "&#160; &copy; &#x27; &apos;", "&#160; &copy; &#x27; &apos;"},
        {"a line of one non-breaking space is not empty",
         "<div>a</div><div>&nbsp;</div><div>&nbsp;</div><div>b</div>", "a\n \n \nb"},
    };
    expectAll(std::begin(cases), std::end(cases));
}

TEST(HtmlToMarkdownTest, StyleBlocksGoOnlyWhenWrittenOnOneLine)
{
    const Case cases[] = {
        {"one line, with its contents", "<style type=\"text/css\">p { margin: 0 }</style>Text",
         "Text"},
        {"two on one line keep the text between", "<style>a</style>keep<style>b</style>", "keep"},
        {"several lines keep their text", "<style>\np { margin: 0 }\n</style>Text",
         "p { margin: 0 }\nText"},
        {"an unclosed block is an ordinary tag", "<style>p{}<div>x</div>", "p{}x"},
    };
    expectAll(std::begin(cases), std::end(cases));
}

TEST(HtmlToMarkdownTest, ConvertsARealisticNoteBody)
{
    const QString body = QStringLiteral("<style>.x{color:red}</style>\n"
                                        "<div><h1>Keynote &amp; Q&amp;A</h1></div>\n"
                                        "<div><br></div>\n"
                                        "<div><b>Welcome</b>, everyone.&nbsp;Today:</div>\n"
                                        "<div><ul>\n"
                                        "<li>Why <i>now</i></li>\n"
                                        "<li>What&#39;s next</li>\n"
                                        "</ul></div>\n"
                                        "<div><div>Thanks &lt;3</div></div>\n"
                                        "<style type=\"text/css\">\n"
                                        "body { font: 12px }\n"
                                        "</style>");
    EXPECT_EQ(convertHtmlToMarkdown(body), QStringLiteral("# Keynote & Q&A\n\n"
                                                          "**Welcome**, everyone. Today:\n\n"
                                                          "• Why _now_\n\n"
                                                          "• What's next\n\n"
                                                          "Thanks <3\n\n"
                                                          "body { font: 12px }"));
}
