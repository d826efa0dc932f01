#include "platform/AudioInput.h"

#include "platform/linux/QtAudioInput.h"

namespace {

AudioInput::Factory &installedFactory()
{
    static AudioInput::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<AudioInput> AudioInput::create()
{
    if (const Factory &factory = installedFactory())
        return factory();
    return createSystemInput();
}

std::unique_ptr<AudioInput> AudioInput::createSystemInput()
{
    return std::make_unique<QtAudioInput>();
}

void AudioInput::setFactoryForTesting(Factory factory)
{
    installedFactory() = std::move(factory);
}
