#include "platform/linux/AudioCapture.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace {

constexpr int bytesPerChunk = AudioInput::sampleRate * 2 * AudioInput::chunkMs / 1000;

QString nameOf(const QAudioDevice &device)
{
    return device.description().isEmpty() ? QString::fromUtf8(device.id()) : device.description();
}

} // namespace

AudioCapture::AudioCapture()
{
    m_devicePoll.setInterval(1000);
    connect(&m_devicePoll, &QTimer::timeout, this, &AudioCapture::devicesChanged);
}

AudioCapture::~AudioCapture()
{
    close();
}

void AudioCapture::open(const QByteArray &id, AudioInput::Sink sink)
{
    close();
    if (!m_devices) {
        m_devices = std::make_unique<QMediaDevices>();
        connect(m_devices.get(), &QMediaDevices::audioInputsChanged, this,
                &AudioCapture::devicesChanged);
    }
    m_device = QAudioDevice();
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    for (const QAudioDevice &device : inputs) {
        if (!id.isEmpty() && device.id() == id)
            m_device = device;
    }
    if (m_device.isNull())
        m_device = QMediaDevices::defaultAudioInput();
    if (m_device.isNull()) {
        fail(QStringLiteral("No microphone found: connect one, or choose one in the settings"));
        return;
    }
    QAudioFormat format;
    format.setSampleRate(AudioInput::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_sink = std::move(sink);
    m_source = std::make_unique<QAudioSource>(m_device, format);
    m_source->setBufferSize(bytesPerChunk * 4);
    connect(m_source.get(), &QAudioSource::stateChanged, this, &AudioCapture::stateChanged);
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        fail(QStringLiteral("The sound server refused the microphone %1").arg(nameOf(m_device)));
        return;
    }
    connect(m_io, &QIODevice::readyRead, this, &AudioCapture::readAvailable);
    m_devicePoll.start();
    emit started(nameOf(m_device));
}

void AudioCapture::close()
{
    m_devicePoll.stop();
    if (m_source) {
        // Disconnected first: stopping announces a state change that is no failure.
        m_source->disconnect(this);
        if (m_io)
            m_io->disconnect(this);
        m_source->stop();
        m_source.reset();
    }
    m_io = nullptr;
    m_sink = nullptr;
    // Nothing heard outlives the capture.
    m_pending.clear();
}

void AudioCapture::readAvailable()
{
    if (!m_io)
        return;
    m_pending += m_io->readAll();
    while (m_pending.size() >= bytesPerChunk) {
        if (m_sink)
            m_sink(m_pending.left(bytesPerChunk));
        m_pending.remove(0, bytesPerChunk);
    }
}

void AudioCapture::stateChanged()
{
    if (!m_source)
        return;
    switch (m_source->error()) {
    case QAudio::NoError:
    case QAudio::UnderrunError:
        return;
    case QAudio::OpenError:
        fail(QStringLiteral("The sound server refused the microphone %1").arg(nameOf(m_device)));
        return;
    case QAudio::IOError:
    case QAudio::FatalError:
        fail(QStringLiteral("The microphone %1 stopped").arg(nameOf(m_device)));
        return;
    }
}

void AudioCapture::devicesChanged()
{
    if (!m_source)
        return;
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        if (device.id() == m_device.id())
            return;
    }
    fail(QStringLiteral("The microphone %1 is gone").arg(nameOf(m_device)));
}

void AudioCapture::fail(const QString &problem)
{
    close();
    emit failed(problem);
}
