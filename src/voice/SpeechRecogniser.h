#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

struct RecognitionScript;
struct VoiceModel;

// Turns speech into the words of one script as they are said. Audio goes in as 16 kHz mono
// signed 16-bit samples in chunks of any length (about 100 ms). Speech is heard in utterances
// (stretches between pauses); while one goes on, heard() gives all of its words so far each
// time they change (a later word can change an earlier one's reading), and once more with
// `final` when it ends. Signals come on the thread that made the recogniser; decoding happens
// on a thread of the recogniser's own.
class SpeechRecogniser : public QObject
{
    Q_OBJECT

public:
    static constexpr int sampleRate = 16000;

    ~SpeechRecogniser() override = default;

    // Takes the script the speaker reads; audio fed before it is ready is dropped. ready() or
    // failed() follow.
    virtual void setScript(std::shared_ptr<const RecognitionScript> script) = 0;
    // Callable from any thread.
    virtual void feed(const QByteArray &samples) = 0;
    // The audio has ended: words still pending come out, then finished().
    virtual void finish() = 0;

    using Factory = std::function<std::unique_ptr<SpeechRecogniser>(const VoiceModel &model)>;
    // The recogniser for `model`: the system's, or the one installed for tests.
    static std::unique_ptr<SpeechRecogniser> create(const VoiceModel &model);
    // Installs `factory` for create(); an empty one restores the system's.
    static void setFactoryForTesting(Factory factory);

signals:
    void heard(const QStringList &utterance, bool final);
    void ready();
    void failed(const QString &problem);
    // Every word of the audio fed before finish() has come out.
    void finished();

protected:
    SpeechRecogniser() = default;
};
