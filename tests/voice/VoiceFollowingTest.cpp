#include "voice/VoiceFollowing.h"

#include "support/FakeVoiceDevices.h"
#include "support/Wait.h"
#include "voice/fake/FakePronouncer.h"
#include "voice/FollowView.h"
#include "voice/VoiceModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

struct StillView final : FollowView
{
    double scrollPosition() const override { return 0; }
    double scrollPositionFor(int character) const override { return character; }
    int positionAtReadingLine() const override { return 0; }
};

class VoiceFollowingTest : public testing::Test, public FakeVoiceDevices
{
public:
    QTemporaryDir dir;
    StillView view;
    FakePronouncer pronouncer;
    std::unique_ptr<VoiceFollowing> voice;

    void SetUp() override
    {
        // A model folder of its own: an acoustic model and a dictionary of a few words.
        QDir(dir.path()).mkpath(QStringLiteral("model/acoustic"));
        QFile(dir.filePath(QStringLiteral("model/acoustic/mdef"))).open(QIODevice::WriteOnly);
        QFile dict(dir.filePath(QStringLiteral("model/words.dict")));
        dict.open(QIODevice::WriteOnly);
        dict.write("the DH AH\nsun S AH N\nrises R AY Z IH Z\nslowly S L OW L IY\n");
        dict.close();
        voice = std::make_unique<VoiceFollowing>(view, pronouncer.pronouncer());
        voice->setModelFolder(dir.filePath(QStringLiteral("model")));
    }

    void TearDown() override { voice.reset(); }

    // Waits until the script reached the recogniser, which then says it is ready.
    void readyRecogniser()
    {
        ASSERT_TRUE(testwait::until([&] { return recogniser && recogniser->script; }));
        recogniser->becomeReady();
    }
};

TEST_F(VoiceFollowingTest, ListensOnlyWhileOnAndFollowsWhatIsHeard)
{
    QSignalSpy sources(voice.get(), &VoiceFollowing::followSourceChanged);
    voice->setScript(QStringLiteral("The sun rises slowly"));
    EXPECT_FALSE(recogniser);
    voice->setOn(true);
    readyRecogniser();
    ASSERT_TRUE(lastMicrophone());
    EXPECT_TRUE(lastMicrophone()->running);
    EXPECT_TRUE(voice->isListening());
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources.last().first().value<const FollowSource *>(), &voice->follower());

    // Samples from the capture thread go straight to the recogniser.
    lastMicrophone()->play(QByteArray(3200, '\0'));
    EXPECT_EQ(recogniser->bytesFed, 3200);
    recogniser->hear({"the", "sun"}, false);
    EXPECT_EQ(voice->follower().wordIndex(), 1);

    voice->setOn(false);
    EXPECT_FALSE(lastMicrophone()->running);
    EXPECT_FALSE(voice->isListening());
    EXPECT_EQ(sources.last().first().value<const FollowSource *>(), nullptr);
    ASSERT_TRUE(testwait::until([&] { return !recogniser; }));
}

// A name the dictionary lacks is heard through its made-up pronunciation, and not counted
// as a word the model knows.
TEST_F(VoiceFollowingTest, WordsTheDictionaryLacksAreFollowedThroughThePronouncer)
{
    voice->setScript(QStringLiteral("The sun rises slowly, Zorbly."));
    voice->setOn(true);
    readyRecogniser();
    EXPECT_EQ(pronouncer.asked(), QStringList{"zorbly"});
    EXPECT_EQ(recogniser->script->words,
              (std::vector<QString>{"the", "sun", "rises", "slowly", "zorbly"}));
    EXPECT_TRUE(recogniser->script->dictionary.contains("zorbly Z AA R B L Y\n"));
    EXPECT_DOUBLE_EQ(recogniser->script->knownShare, 0.8);
    recogniser->hear({"the", "sun", "rises", "slowly", "zorbly"}, true);
    EXPECT_EQ(voice->follower().wordIndex(), 4);
}

TEST_F(VoiceFollowingTest, EachFailureIsOneLineAndLetsGoOfTheText)
{
    struct Case
    {
        const char *name;
        std::function<void(VoiceFollowingTest &)> arrange;
        std::function<void(VoiceFollowingTest &)> act;
        QString expected;
    };
    const Case cases[] = {
        {"no model",
         [](VoiceFollowingTest &t) { t.voice->setModelFolder(t.dir.filePath("absent")); },
         {},
         QStringLiteral("No speech model in %1").arg(dir.filePath("absent"))},
        {"a script in another language",
         [](VoiceFollowingTest &t) {
             t.voice->setScript(QStringLiteral("Die Sonne geht langsam auf"));
         },
         {},
         QStringLiteral("The speech model knows too few of the script's words to follow it")},
        {"no microphone", [](VoiceFollowingTest &t) { t.refusal = "No microphone found"; },
         [](VoiceFollowingTest &t) { t.readyRecogniser(); }, QStringLiteral("No microphone found")},
        {"the microphone goes away",
         {},
         [](VoiceFollowingTest &t) {
             t.readyRecogniser();
             t.lastMicrophone()->lose(QStringLiteral("The microphone Test microphone is gone"));
         },
         QStringLiteral("The microphone Test microphone is gone")},
        {"the recogniser fails",
         {},
         [](VoiceFollowingTest &t) {
             ASSERT_TRUE(testwait::until([&] { return t.recogniser && t.recogniser->script; }));
             t.recogniser->fail(QStringLiteral("The speech model could not be loaded"));
         },
         QStringLiteral("The speech model could not be loaded")},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        refusal.clear();
        voice->setScript(QStringLiteral("The sun rises slowly"));
        if (c.arrange)
            c.arrange(*this);
        QSignalSpy problems(voice.get(), &VoiceFollowing::problemChanged);
        QSignalSpy sources(voice.get(), &VoiceFollowing::followSourceChanged);
        voice->setOn(true);
        if (c.act)
            c.act(*this);
        ASSERT_TRUE(testwait::until([&] { return !problems.isEmpty(); })) << c.name;
        EXPECT_EQ(problems.size(), 1) << c.name;
        EXPECT_EQ(voice->problem(), c.expected) << c.name;
        EXPECT_FALSE(voice->isListening()) << c.name;
        EXPECT_TRUE(sources.isEmpty() ||
                    sources.last().first().value<const FollowSource *>() == nullptr)
            << c.name;
        EXPECT_FALSE(lastMicrophone() && lastMicrophone()->running) << c.name;
        // Off clears the line; on again tries again.
        voice->setOn(false);
        EXPECT_TRUE(voice->problem().isEmpty()) << c.name;
    }
}

TEST_F(VoiceFollowingTest, TheInstalledModelSaysItKnowsEnglishOnly)
{
    if (!VoiceModel::find(QString()).isUsable())
        GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    voice->setModelFolder(QString());
    voice->setScript(QStringLiteral("Die Sonne geht langsam über den Bergen auf"));
    QSignalSpy problems(voice.get(), &VoiceFollowing::problemChanged);
    voice->setOn(true);
    ASSERT_TRUE(testwait::forSignal(problems, 0));
    EXPECT_TRUE(voice->problem().startsWith("Follow my voice knows English only"));
}

} // namespace

// Quitting while a long script is still being prepared beside the main thread: the result
// arrives for nobody and is dropped.
TEST_F(VoiceFollowingTest, GoingAwayWhileTheScriptIsPreparedDropsItSafely)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QString(QChar(u'a' + i % 26)) + QChar(u'a' + i / 26 % 26) +
                QChar(u'a' + i / 676 % 26) + u' ';
    voice->setScript(text);
    voice->setOn(true);
    voice.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(recogniser) << "the recogniser went with the rest";
}
