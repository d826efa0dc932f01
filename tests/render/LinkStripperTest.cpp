#include "render/LinkStripper.h"
#include "render/IcuRegex.h"

#include "render/RandomPieces.h"
#include "support/QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

const IcuRegex &linkPattern()
{
    static const IcuRegex pattern(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)"));
    return pattern;
}

const IcuRegex &imagePattern()
{
    static const IcuRegex pattern(QStringLiteral("!\\[[^\\]]*\\]\\([^)]+\\)"));
    return pattern;
}

void expectAgreement(const QString &text)
{
    ASSERT_EQ(LinkStripper::unwrapLinks(text), linkPattern().replaceAll(text, QStringLiteral("$1")))
        << "links in " << text.toStdString();
    ASSERT_EQ(LinkStripper::removeImages(text), imagePattern().replaceAll(text, QString()))
        << "images in " << text.toStdString();
}

// Texts built from the characters the patterns look at, plus line ends (the classes take them),
// surrogate pairs and lone surrogates.
QString randomText(std::mt19937 &random)
{
    static const QStringList pieces{"[",
                                    "]",
                                    "(",
                                    ")",
                                    "!",
                                    "![",
                                    "](",
                                    "a",
                                    "bc",
                                    " ",
                                    "\n",
                                    "\r\n",
                                    "\u2028",
                                    "\\",
                                    "[]",
                                    "()",
                                    "*",
                                    "`",
                                    QString(QChar(0xD800)),
                                    QString(QChar(0xDC00)),
                                    QString::fromUcs4(U"\U0001F600")};
    return randomPieces(random, pieces, 20);
}

} // namespace

TEST(LinkStripper, AgreesWithTheRegularExpressions)
{
    std::mt19937 random(20261218);
    for (int round = 0; round < 40000; ++round)
        expectAgreement(randomText(random));
}

TEST(LinkStripper, EveryCharacterInEveryPlace)
{
    // Each character inside the link text, the target, between the parts and before the "[".
    const QStringList templates{"[%1](%1) ![%1](%1) ![](%1)", "%1[x]%1(y) !%1[x](y)"};
    for (char32_t c = 0; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 0x3F) {
        // Lone surrogates too: QString holds them, and the classes take them.
        const QString ch =
            c < 0x10000 ? QString(QChar(static_cast<char16_t>(c))) : QString::fromUcs4(&c, 1);
        for (const QString &t : templates) {
            QString text = t;
            text.replace(QStringLiteral("%1"), ch);
            expectAgreement(text);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(LinkStripper, WrittenCases)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *links;
        const char16_t *images;
    };
    const Case cases[] = {
        {u"see [the docs](target) now", u"see the docs now", u"see [the docs](target) now"},
        {u"![](image) x", u"![](image) x", u" x"},
        {u"![A cat](image)", u"!A cat", u""},
        {u"[](x) [a]() [a] (x)", u"[](x) [a]() [a] (x)", u"[](x) [a]() [a] (x)"},
        // The link text runs to the first "]", the target to the first ")".
        {u"[[a](b)", u"[a", u"[[a](b)"},
        {u"[a](b(c)d)", u"ad)", u"[a](b(c)d)"},
        {u"[a\nb](c\nd)", u"a\nb", u"[a\nb](c\nd)"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(LinkStripper::unwrapLinks(text), QString::fromUtf16(c.links))
            << text.toStdString();
        EXPECT_EQ(LinkStripper::removeImages(text), QString::fromUtf16(c.images))
            << text.toStdString();
    }
}

TEST(LinkStripper, UnclosedBracketsStayLinear)
{
    // The regular expressions need minutes for these; a regression shows as a test timeout.
    const QString brackets(400000, QLatin1Char('['));
    EXPECT_EQ(LinkStripper::unwrapLinks(brackets), brackets);
    const QString words = QStringLiteral("[word\n").repeated(100000);
    EXPECT_EQ(LinkStripper::unwrapLinks(words), words);
    const QString targets = QStringLiteral("![word](\n").repeated(100000);
    EXPECT_EQ(LinkStripper::unwrapLinks(targets), targets);
    EXPECT_EQ(LinkStripper::removeImages(targets), targets);
    // One ")" at the end closes the first of them, and the first link.
    EXPECT_EQ(LinkStripper::removeImages(targets + u')'), QString());
    EXPECT_EQ(LinkStripper::unwrapLinks(targets + u')'), QStringLiteral("!word"));
}
