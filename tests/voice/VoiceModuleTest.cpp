#include "platform/AudioInput.h"
#include "platform/RuntimeModule.h"
#include "voice/RecognitionScript.h"
#include "voice/SpeechRecogniser.h"
#include "voice/VoiceModel.h"

#include "support/ScopedEnv.h"
#include "support/Wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The recogniser and the microphone come from a module the program loads when following starts.
// Without it (not installed, or a file that is no module), each says so in one line naming the
// file, and following stops there as it does for a model that does not load.
TEST(VoiceModuleTest, AModuleThatDoesNotLoadIsToldByRecogniserAndMicrophone)
{
    struct Case
    {
        const char *what;
        QByteArray content; // empty: no file at all
    };
    const Case cases[] = {{"missing", {}}, {"not a module", "not an ELF file\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + u'/' + QString::fromLatin1(RuntimeModule::voice);
        if (!c.content.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        const ScopedEnv folder("CUEBROW_MODULE_DIR", QFile::encodeName(dir.path()));

        auto recogniser = SpeechRecogniser::create(VoiceModel{});
        QSignalSpy failed(recogniser.get(), &SpeechRecogniser::failed);
        QSignalSpy finished(recogniser.get(), &SpeechRecogniser::finished);
        recogniser->setScript(std::make_shared<RecognitionScript>());
        recogniser->feed(QByteArray(3200, '\0'));
        recogniser->finish();
        ASSERT_TRUE(testwait::forSignal(finished, 0));
        ASSERT_EQ(failed.size(), 1);
        const QString line = failed.first().first().toString();
        EXPECT_TRUE(line.startsWith(QStringLiteral("Follow my voice is not available")))
            << qPrintable(line);
        EXPECT_TRUE(line.contains(path)) << qPrintable(line);

        auto microphone = AudioInput::create();
        EXPECT_TRUE(microphone->devices().empty());
        QSignalSpy refused(microphone.get(), &AudioInput::failed);
        microphone->start({}, [](const QByteArray &) { ADD_FAILURE() << "samples from nowhere"; });
        ASSERT_TRUE(testwait::forSignal(refused, 0));
        EXPECT_TRUE(refused.first().first().toString().contains(path));
        microphone->stop();
    }
}
