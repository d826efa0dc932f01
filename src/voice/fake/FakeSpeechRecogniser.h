#pragma once

#include "voice/RecognitionScript.h"
#include "voice/SpeechRecogniser.h"

#include <atomic>

// A recogniser that hears what the test says it hears, and counts what it is fed.
class FakeSpeechRecogniser final : public SpeechRecogniser
{
    Q_OBJECT

public:
    std::shared_ptr<const RecognitionScript> script;
    std::atomic<qint64> bytesFed{0};

    void setScript(std::shared_ptr<const RecognitionScript> s) override { script = std::move(s); }
    void feed(const QByteArray &samples) override { bytesFed += samples.size(); }
    void finish() override { emit finished(); }

    void becomeReady() { emit ready(); }
    void hear(const QStringList &utterance, bool final) { emit heard(utterance, final); }
    void fail(const QString &problem) { emit failed(problem); }
};
