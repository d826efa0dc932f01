#pragma once

#include "platform/AudioInput.h"

#include <QThread>

class AudioCapture;

// The microphone through Qt Multimedia (PulseAudio, or PipeWire's PulseAudio service). The
// audio source lives on a thread of its own, so a busy main thread never drops samples.
class QtAudioInput final : public AudioInput
{
    Q_OBJECT

public:
    QtAudioInput();
    ~QtAudioInput() override;

    std::vector<Device> devices() const override;
    void start(const QByteArray &id, Sink sink) override;
    void stop() override;

private:
    QThread m_thread;
    // Lives on m_thread.
    AudioCapture *m_capture = nullptr;
};
