#include "render/IcuRegex.h"

#include <gtest/gtest.h>

namespace {

TEST(IcuRegex, MatchesCountUtf16UnitsAndReportGroups)
{
    const IcuRegex regex(QStringLiteral("(a)|(\\p{So}+)"));
    const auto matches = regex.matches(QStringLiteral("x\U0001F600\U0001F600a"));
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].start, 1);
    EXPECT_EQ(matches[0].length, 4);
    EXPECT_EQ(matches[0].groups[0], (std::pair<qsizetype, qsizetype>{-1, 0}));
    EXPECT_EQ(matches[1].start, 5);
    EXPECT_EQ(matches[1].groups[0], (std::pair<qsizetype, qsizetype>{5, 1}));
    EXPECT_EQ(regex.replaceAll(QStringLiteral("ab"), QStringLiteral("[$1]")),
              QStringLiteral("[a]b"));
    EXPECT_FALSE(IcuRegex(QStringLiteral("(")).isValid());
    EXPECT_TRUE(IcuRegex(QStringLiteral("(")).matches(QStringLiteral("(")).empty());
}

TEST(IcuRegex, WhiteSpaceClassLiesWithinQCharIsSpace)
{
    // The renderer skips its list patterns when the first character that is not
    // QChar::isSpace cannot start a marker; that is exact only while \s is a subset.
    const IcuRegex space(QStringLiteral("^\\s$"));
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const QChar ch(static_cast<char16_t>(c));
        if (ch.isSurrogate())
            continue;
        if (space.firstMatch(QString(ch))) {
            EXPECT_TRUE(ch.isSpace()) << std::hex << static_cast<unsigned>(c);
        }
    }
}

} // namespace
