#include "voice/VoiceFollower.h"
#include "voice/FollowView.h"
#include "voice/RecognitionScript.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One point of scroll position per character: the reading line is at the scroll position.
struct LinearView final : FollowView
{
    double position = 0;
    double scrollPosition() const override { return position; }
    double scrollPositionFor(int character) const override { return character; }
    int positionAtReadingLine() const override { return int(position); }
};

std::shared_ptr<RecognitionScript> scriptOf(const QString &text)
{
    auto script = std::make_shared<RecognitionScript>();
    script->vocabulary = ScriptVocabulary(text);
    for (int i = 0; i < script->vocabulary.size(); ++i) {
        script->spoken.push_back(i);
        script->words.push_back(script->vocabulary.at(i).text);
    }
    return script;
}

QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// "one" at 0, "two" at 4, "three" at 8, ... "eight" at 34, "nine" at 40.
const QString text = QStringLiteral("one two three four five six seven eight nine ten");

// Plays the engine: steps at the follower's speed for `seconds` at 60 frames a second.
void run(LinearView &view, const VoiceFollower &follower, double seconds)
{
    for (int frame = 0; frame < int(seconds * 60); ++frame)
        view.position += follower.followSpeed() / 60.0;
}

TEST(VoiceFollowerTest, GlidesTheLastWordToTheReadingLineAndHoldsInSilence)
{
    LinearView view;
    VoiceFollower follower(view);
    QSignalSpy moved(&follower, &VoiceFollower::targetMoved);
    follower.setScript(scriptOf(text));
    EXPECT_EQ(follower.wordIndex(), -1);
    EXPECT_DOUBLE_EQ(follower.followSpeed(), 0);

    follower.hear(words("one two three"), false);
    EXPECT_EQ(follower.wordIndex(), 2);
    EXPECT_GT(moved.size(), 1);
    // "three" is 8 points on: the speed closes a share of that each second, never jumping.
    EXPECT_DOUBLE_EQ(follower.followSpeed(), 8 * VoiceFollower::closingRate);
    run(view, follower, 0.1);
    EXPECT_GT(view.position, 0);
    EXPECT_LT(view.position, 8);
    run(view, follower, 3);
    EXPECT_NEAR(view.position, 8, VoiceFollower::closeEnough);
    // Nothing more heard: the text holds.
    EXPECT_DOUBLE_EQ(follower.followSpeed(), 0);
    follower.hear(words("one two three"), true);
    run(view, follower, 1);
    EXPECT_NEAR(view.position, 8, VoiceFollower::closeEnough);

    // A revised reading that drops the last word does not pull the text back.
    follower.hear(words("four five"), false);
    EXPECT_EQ(follower.wordIndex(), 4);
    follower.hear(words("four"), false);
    EXPECT_EQ(follower.wordIndex(), 3);
    run(view, follower, 3);
    EXPECT_NEAR(view.position, 19, VoiceFollower::closeEnough);
}

TEST(VoiceFollowerTest, AMoveBackJumpsAndAHandScrollReseats)
{
    LinearView view;
    VoiceFollower follower(view);
    QSignalSpy jumps(&follower, &VoiceFollower::jumpRequested);
    follower.setScript(scriptOf(text));
    follower.hear(words("one two three four five six seven eight"), true);
    run(view, follower, 5);
    ASSERT_NEAR(view.position, 34, VoiceFollower::closeEnough);
    // The speaker starts again from "one": confirmed after five words, the text jumps back.
    follower.hear(words("one two three four"), false);
    EXPECT_EQ(jumps.size(), 0);
    follower.hear(words("one two three four five"), true);
    EXPECT_EQ(follower.wordIndex(), 4);
    ASSERT_EQ(jumps.size(), 1);
    EXPECT_NEAR(jumps.first().first().toDouble(), 34 - 19, VoiceFollower::closeEnough);

    // The hand puts "nine" at the reading line: the speaker goes on from there, and the text
    // stays until they do.
    view.position = 40;
    follower.reseat();
    EXPECT_EQ(follower.wordIndex(), 7);
    EXPECT_DOUBLE_EQ(follower.followSpeed(), 0);
    follower.hear(words("nine"), false);
    EXPECT_EQ(follower.wordIndex(), 8);
    EXPECT_DOUBLE_EQ(follower.followSpeed(), 0);
    follower.hear(words("nine ten"), false);
    EXPECT_GT(follower.followSpeed(), 0);

    // No script: nothing moves.
    follower.setScript(nullptr);
    follower.hear(words("ten"), true);
    EXPECT_DOUBLE_EQ(follower.followSpeed(), 0);
}

} // namespace
