#include "voice/RecognitionScript.h"
#include "voice/ScriptAligner.h"
#include "voice/SpeechRecogniser.h"
#include "voice/VoiceModel.h"

#include "support/Wait.h"
#include "voice/SpeechAudio.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString script = QStringLiteral(
    "Welcome to the show. Today we talk about the weather in the mountains, and how it changes "
    "through the year. In spring the snow melts and the rivers run high. Thank you for "
    "listening.");

TEST(PocketSphinxRecogniserTest, FollowsSpokenScriptToItsLastWord)
{
    const VoiceModel model = VoiceModel::find(QString());
    if (!model.isUsable() || !SpeechAudio::canSpeak())
        GTEST_SKIP() << "needs pocketsphinx-en-us and espeak-ng";
    QTemporaryDir dir;
    const QString wavPath = dir.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(SpeechAudio::speak(script, 160, wavPath));
    const auto wav = SpeechAudio::readWav(wavPath);
    ASSERT_TRUE(wav);
    std::vector<qint16> samples = SpeechAudio::silence(0.5);
    const auto speech = SpeechAudio::resample(*wav, SpeechRecogniser::sampleRate);
    samples.insert(samples.end(), speech.begin(), speech.end());
    const auto after = SpeechAudio::silence(1.0);
    samples.insert(samples.end(), after.begin(), after.end());

    auto prepared =
        std::make_shared<RecognitionScript>(RecognitionScript::build(script, model.dictionary, {}));
    // Every word is in the model's dictionary: nothing is left out for want of espeak-ng.
    ASSERT_EQ(prepared->words.size(), size_t(prepared->vocabulary.size()));
    ASSERT_TRUE(prepared->suitsModel());
    ScriptAligner aligner(prepared->words);
    auto recogniser = SpeechRecogniser::create(model);
    QStringList heard;
    QObject::connect(recogniser.get(), &SpeechRecogniser::heard,
                     [&](const QStringList &words, bool final) {
                         aligner.hearUtterance(words, final);
                         if (final)
                             heard += words;
                     });
    QSignalSpy ready(recogniser.get(), &SpeechRecogniser::ready);
    QSignalSpy failed(recogniser.get(), &SpeechRecogniser::failed);
    QSignalSpy finished(recogniser.get(), &SpeechRecogniser::finished);
    recogniser->setScript(prepared);
    ASSERT_TRUE(testwait::until([&] { return !ready.isEmpty() || !failed.isEmpty(); }));
    ASSERT_TRUE(failed.isEmpty()) << failed.first().first().toString().toStdString();
    for (const QByteArray &chunk : SpeechAudio::chunks(samples))
        recogniser->feed(chunk);
    recogniser->finish();
    ASSERT_TRUE(testwait::forSignal(finished, 0));
    EXPECT_EQ(aligner.position(), aligner.size() - 1) << heard.join(u' ').toStdString();
}

TEST(PocketSphinxRecogniserTest, AModelThatDoesNotLoadIsReported)
{
    QTemporaryDir dir;
    VoiceModel broken;
    broken.acousticModel = dir.path();
    auto recogniser = SpeechRecogniser::create(broken);
    QSignalSpy failed(recogniser.get(), &SpeechRecogniser::failed);
    auto prepared = std::make_shared<RecognitionScript>();
    prepared->words = {QStringLiteral("hello")};
    prepared->dictionary = "hello HH AH L OW\n";
    prepared->languageModel = "\\data\\\n";
    recogniser->setScript(prepared);
    ASSERT_TRUE(testwait::forSignal(failed, 0));
    EXPECT_TRUE(failed.first().first().toString().contains(dir.path()));
}

// The recogniser let go of while the decoder still has audio waiting: what waits is dropped and
// the decoder's thread ends with it, before anything it uses goes (the sanitizers watch that).
TEST(PocketSphinxRecogniserTest, GoingAwayWhileDecodingDropsWhatWaits)
{
    const VoiceModel model = VoiceModel::find(QString());
    if (!model.isUsable())
        GTEST_SKIP() << "needs pocketsphinx-en-us";
    auto prepared =
        std::make_shared<RecognitionScript>(RecognitionScript::build(script, model.dictionary, {}));
    auto recogniser = SpeechRecogniser::create(model);
    QSignalSpy ready(recogniser.get(), &SpeechRecogniser::ready);
    recogniser->setScript(prepared);
    ASSERT_TRUE(testwait::forSignal(ready, 0));
    for (const QByteArray &chunk : SpeechAudio::chunks(SpeechAudio::silence(30)))
        recogniser->feed(chunk);
    recogniser->setScript(prepared);
    recogniser->finish();
    recogniser.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(prepared.use_count(), 1) << "the decoder's thread still holds the script";
}

} // namespace
