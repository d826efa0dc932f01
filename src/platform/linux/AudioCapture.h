#pragma once

#include "platform/AudioInput.h"

#include <QAudioDevice>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class QAudioSource;
class QIODevice;
class QMediaDevices;

// QtAudioInput's side on the capture thread.
class AudioCapture : public QObject
{
    Q_OBJECT

public:
    AudioCapture();
    ~AudioCapture() override;

    void open(const QByteArray &id, AudioInput::Sink sink);
    void close();

signals:
    void started(const QString &description);
    void failed(const QString &problem);

private:
    void readAvailable();
    void stateChanged();
    void devicesChanged();
    void fail(const QString &problem);

    std::unique_ptr<QMediaDevices> m_devices;
    // Qt 6.4 keeps its list of inputs current but does not always announce a change (a source
    // the sound server removes): the list is looked at every second as well. A child, so that
    // it moves to the capture thread with this object.
    QTimer m_devicePoll{this};
    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_io = nullptr;
    QAudioDevice m_device;
    AudioInput::Sink m_sink;
    QByteArray m_pending;
};
