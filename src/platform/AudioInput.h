#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A microphone: 16 kHz mono signed 16-bit samples, captured on a thread of its own while it
// runs, nothing kept. Create, start, stop and destroy it on one thread (the main thread);
// its signals come there.
class AudioInput : public QObject
{
    Q_OBJECT

public:
    static constexpr int sampleRate = 16000;
    // About how much audio each chunk holds.
    static constexpr int chunkMs = 100;

    struct Device
    {
        QByteArray id;
        QString description;
    };
    // Called on the capture thread with each chunk; must be safe to call from there.
    using Sink = std::function<void(const QByteArray &samples)>;
    using Factory = std::function<std::unique_ptr<AudioInput>()>;

    ~AudioInput() override = default;

    // The microphones of this session, from the factory installed for tests if any.
    static std::unique_ptr<AudioInput> create();
    static std::unique_ptr<AudioInput> createSystemInput();
    // Installs `factory` for create(); an empty one restores the system's.
    static void setFactoryForTesting(Factory factory);

    // The inputs there are now, and the one used when none is chosen (nothing when there is
    // no input at all).
    virtual std::vector<Device> devices() const = 0;
    // Opens the device `id` (empty, or one that is not there: the default one); started() or
    // failed() follows. Samples go to `sink` until stop().
    virtual void start(const QByteArray &id, Sink sink) = 0;
    // Closes the microphone; nothing more reaches the sink once it returns.
    virtual void stop() = 0;

signals:
    // The microphone is open; `description` names it.
    void started(const QString &description);
    // It could not be opened, or it stopped on its own (the device went away, the sound
    // server refused it): one line for the user. The microphone is closed then.
    void failed(const QString &problem);

protected:
    AudioInput() = default;
};
