#include "voice/ScriptVocabulary.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    QString text;
    QStringList words;
    std::vector<int> positions;
};

TEST(ScriptVocabularyTest, WordsInOrderWithTheirPlaces)
{
    const Case cases[] = {
        {"plain", QStringLiteral("Hello world"), {"hello", "world"}, {0, 6}},
        {"punctuation and lines",
         QStringLiteral("Stop. Go!\nNow,then"),
         {"stop", "go", "now", "then"},
         {0, 6, 10, 14}},
        {"apostrophes inside stay, quotes go",
         QStringLiteral("'Don\u2019t' say 'it's'"),
         {"don't", "say", "it's"},
         {1, 8, 13}},
        {"hyphens and slashes split",
         QStringLiteral("well-known and/or"),
         {"well", "known", "and", "or"},
         {0, 5, 11, 15}},
        {"numbers are words", QStringLiteral("In 2026 we"), {"in", "2026", "we"}, {0, 3, 8}},
        {"accented letters",
         QStringLiteral("Caf\u00e9 \u00fcber"),
         {QStringLiteral("caf\u00e9"), QStringLiteral("\u00fcber")},
         {0, 5}},
        {"bullets and dashes are not said",
         QStringLiteral("\u2022 one \u2014 two"),
         {"one", "two"},
         {2, 8}},
        {"nothing to say", QStringLiteral(" ... ''  "), {}, {}},
    };
    for (const Case &c : cases) {
        const ScriptVocabulary vocabulary(c.text);
        QStringList words;
        std::vector<int> positions;
        for (const auto &w : vocabulary.words()) {
            words << w.text;
            positions.push_back(w.position);
            EXPECT_EQ(c.text.mid(w.position, w.length).toLower().replace(u'\u2019', u'\''), w.text)
                << c.name;
        }
        EXPECT_EQ(words, c.words) << c.name;
        EXPECT_EQ(positions, c.positions) << c.name;
    }
}

TEST(ScriptVocabularyTest, SentencesEndAtTheirMarksAndParagraphs)
{
    const ScriptVocabulary vocabulary(
        QStringLiteral("One, two. Three? Four: five\nsix; seven \u2026 eight nine"));
    std::vector<bool> ends;
    for (const auto &w : vocabulary.words())
        ends.push_back(w.endsSentence);
    EXPECT_EQ(ends, (std::vector<bool>{false, true, true, true, true, true, true, false, true}));
}

TEST(ScriptVocabularyTest, WordAtOrAfterAPosition)
{
    const ScriptVocabulary vocabulary(QStringLiteral("one two three"));
    EXPECT_EQ(vocabulary.wordAtOrAfter(0), 0);
    EXPECT_EQ(vocabulary.wordAtOrAfter(1), 1);
    EXPECT_EQ(vocabulary.wordAtOrAfter(4), 1);
    EXPECT_EQ(vocabulary.wordAtOrAfter(9), 3);
}

} // namespace
