#include "platform/AudioInput.h"

#include "platform/RuntimeModule.h"

#include <QMetaObject>

namespace {

AudioInput::Factory &installedFactory()
{
    static AudioInput::Factory factory;
    return factory;
}

// Stands in when the module with the microphone cannot be loaded: there is no input, and
// opening one says why.
class UnavailableInput final : public AudioInput
{
public:
    explicit UnavailableInput(QString problem)
        : m_problem(std::move(problem))
    {}

    std::vector<Device> devices() const override { return {}; }
    void start(const QByteArray &, Sink) override
    {
        QMetaObject::invokeMethod(
            this, [this] { emit failed(m_problem); }, Qt::QueuedConnection);
    }
    void stop() override {}

private:
    const QString m_problem;
};

} // namespace

std::unique_ptr<AudioInput> AudioInput::create()
{
    if (const Factory &factory = installedFactory())
        return factory();
    return createSystemInput();
}

std::unique_ptr<AudioInput> AudioInput::createSystemInput()
{
    const RuntimeModule::Symbol entry =
        RuntimeModule::resolve(RuntimeModule::voice, "cuebrowCreateAudioInput");
    if (!entry.address) {
        return std::make_unique<UnavailableInput>(
            QStringLiteral("The microphone is not available: %1").arg(entry.problem));
    }
    using Create = AudioInput *(*)();
    return std::unique_ptr<AudioInput>(reinterpret_cast<Create>(entry.address)());
}

void AudioInput::setFactoryForTesting(Factory factory)
{
    installedFactory() = std::move(factory);
}
