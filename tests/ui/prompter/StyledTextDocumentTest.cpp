#include "ui/prompter/StyledTextDocument.h"
#include "render/MarkdownRenderer.h"
#include "ui/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The height a font renders at, in device-independent pixels: the unit of the renderer's sizes,
// as of every other length of the prompter.
double designSize(const QFont &font)
{
    return QFontInfo(font).pixelSize();
}

using Weight = FontDescriptor::Weight;

const Rgba ink{0.82, 0.71, 0.55, 1.0};

QTextCharFormat formatAt(const QTextBlock &block, int offset)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = fragment.position() - block.position();
        if (offset >= start && offset < start + fragment.length())
            return fragment.charFormat();
    }
    return {};
}

TEST(Fonts, ResolveRolesAndWeights)
{
    if (!QFontDatabase::hasFamily(QStringLiteral("Inter")) ||
        !QFontDatabase::hasFamily(QStringLiteral("JetBrains Mono")))
        GTEST_SKIP() << "fonts-inter and fonts-jetbrains-mono are not installed";

    struct Case
    {
        FontDescriptor descriptor;
        const char *family;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {FontDescriptor::system(16, Weight::Medium), "Inter", QFont::Medium},
        {FontDescriptor::system(16, Weight::Semibold), "Inter", QFont::DemiBold},
        {FontDescriptor::system(26, Weight::Bold).italicized(), "Inter", QFont::Bold},
        {FontDescriptor::monospace(15, Weight::Regular), "JetBrains Mono", QFont::Normal},
        {FontDescriptor::monospace(15, Weight::Medium), "JetBrains Mono", QFont::Medium},
    };
    for (const Case &c : cases) {
        const QFont font = Fonts::font(c.descriptor);
        const QFontInfo info(font);
        SCOPED_TRACE(font.toString().toStdString());
        EXPECT_EQ(info.family().toStdString(), c.family);
        // The real face, not a synthesised one: Inter has true Medium and Semibold faces.
        EXPECT_EQ(info.weight(), c.weight);
        EXPECT_EQ(info.italic(), c.descriptor.italic);
        EXPECT_NEAR(designSize(font), c.descriptor.pointSize, 0.5);
    }
}

TEST(StyledTextDocument, CarriesEveryAttributeOfARenderedScript)
{
    const MarkdownRenderer renderer(16, ink);
    QTextDocument document;
    StyledTextDocument::fill(
        document, renderer.render(
                      QStringLiteral("# Title\n- a ~~b~~\n```\ncode\n```\n---\n\n> q \U0001F600")));

    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts << block.text();
    const QString rule(21, QChar(0x2500));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Title"), QStringLiteral("\u2022 a b"),
                                  QStringLiteral("code"), rule, QString(),
                                  QStringLiteral("\u2503 q \U0001F600")}));
    ASSERT_EQ(document.blockCount(), 6);

    const QTextBlock heading = document.findBlockByNumber(0);
    const QFont headingFont = formatAt(heading, 0).font();
    EXPECT_NEAR(designSize(headingFont), 26, 0.5);
    EXPECT_EQ(headingFont.weight(), QFont::Bold);
    EXPECT_EQ(formatAt(heading, 0).foreground().color(), QColor::fromRgbF(0.82f, 0.71f, 0.55f));
    EXPECT_DOUBLE_EQ(heading.blockFormat().topMargin(), 12);

    const QTextBlock bullet = document.findBlockByNumber(1);
    EXPECT_DOUBLE_EQ(bullet.blockFormat().leftMargin(), 16);
    EXPECT_DOUBLE_EQ(bullet.blockFormat().textIndent(), -16);
    // Alpha survives: the marker is the text colour at 0.7, struck text at 0.5.
    EXPECT_NEAR(formatAt(bullet, 0).foreground().color().alphaF(), 0.7, 0.01);
    EXPECT_FALSE(formatAt(bullet, 2).fontStrikeOut());
    EXPECT_TRUE(formatAt(bullet, 4).fontStrikeOut());
    EXPECT_NEAR(formatAt(bullet, 4).foreground().color().alphaF(), 0.5, 0.01);

    const QTextBlock code = document.findBlockByNumber(2);
    EXPECT_EQ(formatAt(code, 0).font().family(), Fonts::monospaceFamily());
    EXPECT_NEAR(designSize(formatAt(code, 0).font()), 15, 0.5);
    EXPECT_NEAR(formatAt(code, 0).background().color().alphaF(), 0.05, 0.01);
    EXPECT_EQ(formatAt(code, 0).background().color().rgb(), QColor(Qt::white).rgb());
    EXPECT_DOUBLE_EQ(code.blockFormat().leftMargin(), 8);
    EXPECT_DOUBLE_EQ(code.blockFormat().textIndent(), 0);
    EXPECT_DOUBLE_EQ(code.blockFormat().rightMargin(), 8);

    EXPECT_EQ(document.findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    // The empty line has no attributes: it takes the document's default font.
    EXPECT_EQ(document.defaultFont(), Fonts::defaultFont());
    EXPECT_FALSE(
        document.findBlockByNumber(4).charFormat().hasProperty(QTextFormat::FontPointSize));
    EXPECT_FALSE(
        document.findBlockByNumber(4).blockFormat().hasProperty(QTextFormat::BlockLeftMargin));
}

TEST(StyledTextDocument, SpacingAfterAndBeforeAddUp)
{
    // A code block (8 after) followed by a heading (12 before): 20 points between them, where
    // Qt alone would collapse the two margins to 12.
    const MarkdownRenderer renderer(16, ink);
    QTextDocument document;
    document.setDocumentMargin(0);
    StyledTextDocument::fill(document, renderer.render(QStringLiteral("```\nx\n```\n# H")));
    ASSERT_EQ(document.blockCount(), 2);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const QRectF code = layout->blockBoundingRect(document.firstBlock());
    const QRectF heading = layout->blockBoundingRect(document.lastBlock());
    // Block rectangles leave out the margins above them.
    EXPECT_NEAR(heading.top() - code.bottom(), 20, 0.5);
}

TEST(StyledTextDocument, ParagraphSeparators)
{
    struct Case
    {
        const char16_t *text;
        QStringList blocks;
    };
    const Case cases[] = {
        {u"", {QString()}},
        {u"a\r\nb\r", {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {u"a\rb\u2029c", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {u"a\n\n", {QStringLiteral("a"), QString(), QString()}},
        {u"a\u2028b", {QStringLiteral("a\u2028b")}}, // a line separator stays inside its block
    };
    for (const Case &c : cases) {
        QTextDocument document;
        StyledTextDocument::fill(document, StyledText(QString::fromUtf16(c.text)));
        QStringList blocks;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            blocks << block.text();
        EXPECT_EQ(blocks, c.blocks) << QString::fromUtf16(c.text).toStdString();
    }
}

} // namespace
