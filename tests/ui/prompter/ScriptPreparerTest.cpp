#include "ui/prompter/ScriptPreparer.h"

#include "ui/prompter/ScriptAnchor.h"
#include "ui/prompter/ScriptView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Headings, lists and paragraphs in turn, so that spacing above and below differs from block
// to block, and wherever a preview ends, the block it ends on has a spacing after it.
QString mixedScript(int sections)
{
    QString text;
    for (int i = 1; i <= sections; ++i) {
        text += QStringLiteral("# Section %1\n\nThe talk goes on with **bold** and _italic_ words, "
                               "long enough to wrap once or twice in the view.\n\n"
                               "- first point\n- second point\n\n")
                    .arg(i);
    }
    return text;
}

ScriptPreparer::Request request(const QString &content, double position = 0)
{
    ScriptPreparer::Request request;
    request.content = content;
    request.textWidth = 390;
    request.viewHeight = 200;
    request.scrollPosition = position;
    return request;
}

} // namespace

TEST(ScriptPreparerTest, APreviewIsTheStartOfTheWholeLaidOutAlike)
{
    for (const double position : {0.0, 6000.0}) {
        SCOPED_TRACE(position);
        std::vector<ScriptPreparer::Result> previews;
        const std::optional<ScriptPreparer::Result> whole = ScriptPreparer::build(
            request(mixedScript(2000), position), {},
            [&](ScriptPreparer::Result part) { previews.push_back(std::move(part)); });
        ASSERT_TRUE(whole);
        ASSERT_EQ(previews.size(), 1u);
        const ScriptPreparer::Result &preview = previews.front();
        EXPECT_FALSE(preview.complete);
        EXPECT_TRUE(whole->complete);
        EXPECT_EQ(preview.words, whole->words) << "the whole text's count";

        QTextDocument &part = *preview.document;
        QTextDocument &all = *whole->document;
        ASSERT_LT(part.blockCount(), all.blockCount());
        const double partHeight = part.documentLayout()->documentSize().height();
        EXPECT_GE(partHeight, position + 200) << "covers the view from its position";
        QTextBlock a = part.firstBlock();
        QTextBlock b = all.firstBlock();
        for (; a.isValid(); a = a.next(), b = b.next()) {
            ASSERT_EQ(a.text(), b.text());
            ASSERT_EQ(part.documentLayout()->blockBoundingRect(a),
                      all.documentLayout()->blockBoundingRect(b))
                << "block " << a.blockNumber();
        }

        const double height = all.documentLayout()->documentSize().height() + 20;
        EXPECT_NEAR(preview.estimatedDocumentHeight, height, height * 0.2);
    }
}

// A text laid out again with the reader deep in it comes first as the paragraphs around the
// reader, each laid out as in the whole text at the new width, placed where the first of them
// was, and the strips are rendered where the reader's paragraph is.
TEST(ScriptPreparerTest, APartAroundTheReaderLaysOutAsTheSameParagraphsOfTheWhole)
{
    const QString script = mixedScript(2000);
    const std::optional<ScriptPreparer::Result> before = ScriptPreparer::build(request(script));
    ASSERT_TRUE(before);
    ScriptPreparer::Request again = request(script, 30000);
    again.textWidth = 330;
    again.strips = {1, 350, Qt::black, Qt::white};
    ScriptPreparer::Request::Reading reading;
    reading.at = *ScriptAnchor::at(*before->document, 30000);
    reading.first = ScriptAnchor::at(*before->document, 30000 - 200)->paragraph;
    reading.firstTop = *ScriptAnchor::paragraphTop(*before->document, reading.first);
    again.reading = reading;
    ASSERT_GT(reading.first, 100);

    std::vector<ScriptPreparer::Result> parts;
    std::shared_ptr<const ScriptPreparer::Styled> styled;
    const std::optional<ScriptPreparer::Result> whole = ScriptPreparer::build(
        again, {}, [&](ScriptPreparer::Result part) { parts.push_back(std::move(part)); }, &styled);
    ASSERT_TRUE(whole);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(styled) << "the rendered text is kept for the next layout";
    ScriptPreparer::Result &part = parts.front();
    EXPECT_FALSE(part.complete);
    const QTextDocument &shown = *part.document;
    const QTextDocument &all = *whole->document;
    EXPECT_EQ(ScriptAnchor::firstParagraph(shown), reading.first);
    EXPECT_EQ(ScriptAnchor::topOffset(shown), reading.firstTop);
    ASSERT_LT(shown.blockCount(), all.blockCount() / 10);
    const double at = *ScriptAnchor::positionOf(shown, reading.at);
    EXPECT_GE(ScriptView::documentHeight(shown), at + 3 * 200) << "covers the view below";

    // From the second block on (the first drops its spacing above, as a document's first does).
    const auto top = [](const QTextDocument &d, int number) {
        return d.documentLayout()->blockBoundingRect(d.findBlockByNumber(number)).top();
    };
    const double partBase = top(shown, 1);
    const double wholeBase = top(all, reading.first + 1);
    for (int i = 1; i < shown.blockCount(); ++i) {
        const QTextBlock a = shown.findBlockByNumber(i);
        const QTextBlock b = all.findBlockByNumber(reading.first + i);
        ASSERT_EQ(a.text(), b.text()) << "block " << i;
        ASSERT_EQ(a.layout()->lineCount(), b.layout()->lineCount()) << "block " << i;
        ASSERT_EQ(shown.documentLayout()->blockBoundingRect(a).height(),
                  all.documentLayout()->blockBoundingRect(b).height())
            << "block " << i;
        // Qt keeps positions in 1/64 of a point.
        ASSERT_NEAR(top(shown, i) - partBase, top(all, reading.first + i) - wholeBase, 1.0 / 64)
            << "block " << i;
    }

    // Strips where the reader's paragraph is in the part, and the same text in the whole.
    ScriptPreparer::renderStrips(part, ScriptPreparer::shownPosition(part, again.scrollPosition));
    const auto [first, last] = StripCache::stripsAround(at + ScriptView::verticalInset, 200,
                                                        ScriptView::documentHeight(shown), 1);
    EXPECT_EQ(part.strips.images.size(), size_t(last - first + 1));
    EXPECT_TRUE(part.strips.images.count(first));
    EXPECT_EQ(ScriptAnchor::at(all, *ScriptAnchor::positionOf(all, reading.at))->paragraph,
              reading.at.paragraph);
}

TEST(ScriptPreparerTest, ShortTextsAndThePasteHintComeWholeAtOnce)
{
    for (const QString &content : {mixedScript(20), QStringLiteral("PLACEHOLDER")}) {
        ScriptPreparer::Request r = request(content);
        r.placeholder = content == QLatin1String("PLACEHOLDER");
        int previews = 0;
        const std::optional<ScriptPreparer::Result> whole =
            ScriptPreparer::build(r, {}, [&](ScriptPreparer::Result) { ++previews; });
        ASSERT_TRUE(whole);
        EXPECT_TRUE(whole->complete);
        EXPECT_EQ(previews, 0) << content.left(20).toStdString();
    }
}

// Qt's layout never finishes a document past its fixed-point range, so a script that would
// grow that tall is cut where it passes the limit, whole paragraphs kept, and says so.
TEST(ScriptPreparerTest, AScriptTallerThanTheLimitIsCutAtAParagraphWithANotice)
{
    ScriptPreparer::Request r = request(mixedScript(200));
    const std::optional<ScriptPreparer::Result> uncut = ScriptPreparer::build(r);
    ASSERT_TRUE(uncut);
    r.maximumHeight = 3000;
    const std::optional<ScriptPreparer::Result> cut = ScriptPreparer::build(r);
    ASSERT_TRUE(cut);

    QTextDocument &all = *uncut->document;
    QTextDocument &part = *cut->document;
    ASSERT_GT(all.documentLayout()->documentSize().height(), 3000);
    EXPECT_EQ(cut->words, uncut->words) << "the statistics stay the whole text's";
    const QTextBlock notice = part.lastBlock();
    EXPECT_EQ(notice.text(), ScriptPreparer::cutNotice());
    EXPECT_LE(part.documentLayout()->blockBoundingRect(notice.previous()).bottom(), 3000);
    EXPECT_GT(all.documentLayout()
                  ->blockBoundingRect(all.findBlockByNumber(notice.blockNumber()))
                  .bottom(),
              3000)
        << "cut at the first paragraph past the limit, not before";
    for (QTextBlock a = part.firstBlock(), b = all.firstBlock(); a != notice;
         a = a.next(), b = b.next())
        ASSERT_EQ(a.text(), b.text()) << "block " << a.blockNumber();
}
