#include "platform/linux/QtAudioInput.h"

#include "platform/linux/AudioCapture.h"

#include <QMediaDevices>
#include <QMetaObject>

QtAudioInput::QtAudioInput()
    : m_capture(new AudioCapture)
{
    m_thread.setObjectName(QStringLiteral("audio-capture"));
    m_capture->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_capture, &QObject::deleteLater);
    connect(m_capture, &AudioCapture::started, this, &AudioInput::started);
    connect(m_capture, &AudioCapture::failed, this, &AudioInput::failed);
    m_thread.start();
}

QtAudioInput::~QtAudioInput()
{
    stop();
    m_thread.quit();
    m_thread.wait();
}

std::vector<AudioInput::Device> QtAudioInput::devices() const
{
    std::vector<Device> found;
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        found.push_back({device.id(), device.description()});
    return found;
}

void QtAudioInput::start(const QByteArray &id, Sink sink)
{
    QMetaObject::invokeMethod(
        m_capture, [capture = m_capture, id, sink = std::move(sink)] { capture->open(id, sink); },
        Qt::QueuedConnection);
}

void QtAudioInput::stop()
{
    // Waits for the capture thread: once this returns, the sink is called no more.
    QMetaObject::invokeMethod(
        m_capture, [capture = m_capture] { capture->close(); }, Qt::BlockingQueuedConnection);
}
