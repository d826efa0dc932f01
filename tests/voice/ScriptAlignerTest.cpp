#include "voice/ScriptAligner.h"
#include "voice/ScriptVocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString script =
    QStringLiteral("Welcome to the show. Today we talk about the weather in the mountains. " // 0-12
                   "In spring the snow melts and the rivers run high. "         // 13-22
                   "Summer brings long days and sudden storms over the peaks. " // 23-32
                   "In autumn the leaves turn and the valleys go quiet. "       // 33-42
                   "Thank you for listening and see you next week.");           // 43-51

std::vector<QString> scriptWords()
{
    std::vector<QString> words;
    const ScriptVocabulary vocabulary(script);
    for (const auto &w : vocabulary.words())
        words.push_back(w.text);
    return words;
}

// One heard word, and where the speaker really is: the script index said, or nothing for a
// word that is not the script's (an ad-lib, a noise taken for a word).
struct Heard
{
    QString word;
    std::optional<int> truth;
};

std::vector<Heard> readFrom(int first, int last)
{
    const auto words = scriptWords();
    std::vector<Heard> heard;
    for (int i = first; i <= last; ++i)
        heard.push_back({words[size_t(i)], i});
    return heard;
}

std::vector<Heard> operator+(std::vector<Heard> a, const std::vector<Heard> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Heard> foreign(std::initializer_list<const char *> words)
{
    std::vector<Heard> heard;
    for (const char *w : words)
        heard.push_back({QString::fromLatin1(w), std::nullopt});
    return heard;
}

struct Case
{
    const char *name;
    std::vector<Heard> stream;
    // A hand scroll before stream word `reseatAt`, to script word `reseatTo`.
    int reseatAt = -1;
    int reseatTo = 0;
    int finalPosition;
    // Heard words of the script after which the position may still trail the speaker: it
    // waits for confirmation of a jump.
    int allowedLate;
};

TEST(ScriptAlignerTest, FollowsTheSpeakerThroughWordStreams)
{
    const auto words = scriptWords();
    ASSERT_EQ(words.size(), 52u);
    const Case cases[] = {
        {"straight through", readFrom(0, 51), -1, 0, 51, 0},
        // The recogniser misses words now and then.
        {"dropped words", readFrom(0, 5) + readFrom(7, 20) + readFrom(22, 30) + readFrom(33, 51),
         -1, 0, 51, 2},
        // Words said that are not in the script, and script words from elsewhere that the
        // recogniser makes of them: the text stays.
        {"ad-lib",
         readFrom(0, 12) + foreign({"and", "the", "in", "you", "storms", "and", "the", "next"}) +
             readFrom(13, 51),
         -1, 0, 51, 2},
        // An ad-lib the recogniser, knowing only the script's words, hears as four of them
        // in a row from a later sentence.
        {"ad-lib heard as the script",
         readFrom(0, 12) + foreign({"the", "leaves", "turn", "and"}) + readFrom(13, 51), -1, 0, 51,
         2},
        // From the first sentence straight to the third.
        {"skipped sentence", readFrom(0, 12) + readFrom(23, 51), -1, 0, 51, 4},
        // The second sentence again, from its start.
        {"repeated sentence", readFrom(0, 22) + readFrom(13, 51), -1, 0, 51, 4},
        // Single noise words among the reading.
        {"noise words",
         readFrom(0, 8) + foreign({"the"}) + readFrom(9, 20) + foreign({"week"}) +
             readFrom(21, 40) + foreign({"and"}) + readFrom(41, 51),
         -1, 0, 51, 2},
        // A hand scroll back to the second sentence, read from there.
        {"jump back by hand", readFrom(0, 30) + readFrom(13, 51), 31, 13, 51, 0},
        {"stops half-way", readFrom(0, 25), -1, 0, 25, 0},
    };
    for (const Case &c : cases) {
        ScriptAligner aligner(words);
        EXPECT_EQ(aligner.position(), -1) << c.name;
        int late = 0;
        int maxAhead = 0;
        int lastTruth = -1;
        for (size_t k = 0; k < c.stream.size(); ++k) {
            if (int(k) == c.reseatAt) {
                aligner.reseat(c.reseatTo);
                EXPECT_EQ(aligner.position(), c.reseatTo - 1) << c.name;
            }
            const Heard &h = c.stream[k];
            const int before = aligner.position();
            aligner.hear(h.word);
            if (h.truth) {
                lastTruth = *h.truth;
                if (aligner.position() != lastTruth)
                    ++late;
            }
            // Never moved ahead of the speaker by more than a few words.
            if (aligner.position() > before)
                maxAhead = std::max(maxAhead, aligner.position() - std::max(lastTruth, 0));
        }
        EXPECT_EQ(aligner.position(), c.finalPosition) << c.name;
        EXPECT_LE(late, c.allowedLate) << c.name;
        EXPECT_LE(maxAhead, 3) << c.name;
    }
}

TEST(ScriptAlignerTest, AnAdLibNeverMovesTheText)
{
    ScriptAligner aligner(scriptWords());
    for (const Heard &h : readFrom(0, 12))
        aligner.hear(h.word);
    ASSERT_EQ(aligner.position(), 12);
    // Words from all over the script, but never three in its order.
    for (const Heard &h : foreign({"the", "and", "the", "you", "in", "the", "and", "storms", "the",
                                   "week", "and", "in", "the", "quiet"}))
        aligner.hear(h.word);
    EXPECT_EQ(aligner.position(), 12);
    EXPECT_FALSE(aligner.inStep());
}

TEST(ScriptAlignerTest, NeedsARunToJumpAndPrefersTheNearerPlace)
{
    ScriptAligner aligner(scriptWords());
    // "and the" stands at 18-19 and at 38-39: only "rivers" after it tells which, and fewer
    // than five words are not enough for a jump that long.
    aligner.reseat(10);
    // Each step: the words heard, then where the aligner stands.
    const struct
    {
        std::vector<const char *> words;
        int position;
    } steps[] = {
        {{"melts", "and", "the", "rivers"}, 9},
        {{"run"}, 21},
        // A lone word far back is not enough, nor four; five in a row are.
        {{"welcome"}, 21},
        {{"to", "the", "show"}, 21},
        {{"today"}, 4},
        {{"we"}, 5},
    };
    for (const auto &step : steps) {
        for (const char *word : step.words)
            aligner.hear(word);
        EXPECT_EQ(aligner.position(), step.position) << "after " << step.words.back();
    }
}

TEST(ScriptAlignerTest, AnUtteranceIsReadAgainAsTheRecogniserRevisesIt)
{
    ScriptAligner aligner(scriptWords());
    const auto utterance = [&](const char *words, bool final) {
        aligner.hearUtterance(QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts), final);
        return aligner.position();
    };
    EXPECT_EQ(utterance("welcome the show", false), 3);
    // A wrong last word is dropped again by the next reading, and leaves no trace.
    EXPECT_EQ(utterance("welcome the show today we talk about to the weather we", false), 9);
    EXPECT_EQ(utterance("welcome to the show today we talk about the weather in", false), 10);
    EXPECT_EQ(utterance("welcome to the show today we talk about the weather in the", true), 11);
    // The next utterance goes on from there.
    EXPECT_EQ(utterance("mountains in", false), 13);
    // A hand scroll during an utterance: its words so far were said before it.
    aligner.reseat(33);
    EXPECT_EQ(utterance("mountains in spring", false), 32);
    EXPECT_EQ(utterance("mountains in spring in autumn", true), 34);
}

TEST(ScriptAlignerTest, ReseatStaysInTheScript)
{
    ScriptAligner aligner(scriptWords());
    aligner.reseat(-5);
    EXPECT_EQ(aligner.position(), -1);
    aligner.reseat(500);
    EXPECT_EQ(aligner.position(), 51);
    ScriptAligner empty;
    EXPECT_FALSE(empty.hear("word"));
    EXPECT_EQ(empty.position(), -1);
}

} // namespace
