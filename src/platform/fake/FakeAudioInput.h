#pragma once

#include "platform/AudioInput.h"

// A microphone for tests: the test lists its devices, decides whether it opens, and plays
// samples into it by hand.
class FakeAudioInput final : public AudioInput
{
    Q_OBJECT

public:
    std::vector<Device> inputs{{"fake-mic", QStringLiteral("Test microphone")}};
    // Set, start() fails with it.
    QString refusal;
    bool running = false;
    QByteArray openedId;
    int starts = 0;

    std::vector<Device> devices() const override { return inputs; }
    void start(const QByteArray &id, Sink sink) override;
    void stop() override;

    // A chunk of samples, as the capture thread would hand it on.
    void play(const QByteArray &samples);
    // The device goes away, or the server stops it.
    void lose(const QString &problem);

private:
    Sink m_sink;
};
