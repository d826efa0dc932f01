#include "render/ListMarkerStripper.h"
#include "render/IcuRegex.h"

#include "render/RandomPieces.h"
#include "support/QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

using ListMarkerStripper::Marker;

const IcuRegex &bulletPattern()
{
    static const IcuRegex pattern(QStringLiteral("(?m)^\\s*[-*+]\\s+"));
    return pattern;
}

const IcuRegex &numberPattern()
{
    static const IcuRegex pattern(QStringLiteral("(?m)^\\s*\\d+\\.\\s+"));
    return pattern;
}

// Short texts built from the characters that matter to the two patterns: every kind of line
// end, spaces that are and are not \s, markers, digits inside and outside the BMP, and text.
QString randomText(std::mt19937 &random)
{
    static const QStringList pieces{" ",
                                    "\t",
                                    "\n",
                                    "\r",
                                    "\r\n",
                                    "\v",
                                    "\f",
                                    "\u0085",
                                    "\u2028",
                                    "\u2029",
                                    "\u00a0",
                                    "\u3000",
                                    "-",
                                    "*",
                                    "+",
                                    "1",
                                    "42",
                                    "\u0663",
                                    ".",
                                    "a",
                                    "#",
                                    "x y",
                                    QString::fromUcs4(U"\U0001D7CE"),
                                    QString::fromUcs4(U"\U0001F600")};
    return randomPieces(random, pieces, 24);
}

} // namespace

TEST(ListMarkerStripper, AgreesWithTheRegularExpressions)
{
    std::mt19937 random(20261218);
    for (int round = 0; round < 40000; ++round) {
        const QString text = randomText(random);
        ASSERT_EQ(ListMarkerStripper::strip(text, Marker::bullet),
                  bulletPattern().replaceAll(text, QString()))
            << "bullets in " << text.toStdString();
        ASSERT_EQ(ListMarkerStripper::strip(text, Marker::number),
                  numberPattern().replaceAll(text, QString()))
            << "numbers in " << text.toStdString();
    }
}

TEST(ListMarkerStripper, ItsSpacesAreTheRegularExpressionsSpaces)
{
    const IcuRegex space(QStringLiteral("(?m)^\\s*-\\s+"));
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const QChar ch(static_cast<char16_t>(c));
        if (ch.isSurrogate())
            continue;
        const QString text = QString(ch) + QStringLiteral("- x");
        ASSERT_EQ(ListMarkerStripper::strip(text, Marker::bullet),
                  space.replaceAll(text, QString()))
            << std::hex << static_cast<unsigned>(c);
    }
}

TEST(ListMarkerStripper, LongRunsOfBlankLinesStayLinear)
{
    // The regular expression needs minutes for this; a regression shows as a test timeout.
    // The leading \s* takes the blank lines along with the bullet.
    const QString blank = QString(200000, QLatin1Char('\n')) + QStringLiteral("- item\n3. x");
    EXPECT_EQ(ListMarkerStripper::strip(blank, Marker::bullet), QStringLiteral("item\n3. x"));
    EXPECT_EQ(ListMarkerStripper::strip(blank, Marker::number),
              QString(200000, QLatin1Char('\n')) + QStringLiteral("- item\nx"));
}
