#include "voice/SpeechRecogniser.h"

#include "voice/PocketSphinxRecogniser.h"

namespace {

SpeechRecogniser::Factory &testFactory()
{
    static SpeechRecogniser::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<SpeechRecogniser> SpeechRecogniser::create(const VoiceModel &model)
{
    if (testFactory())
        return testFactory()(model);
    return std::make_unique<PocketSphinxRecogniser>(model);
}

void SpeechRecogniser::setFactoryForTesting(Factory factory)
{
    testFactory() = std::move(factory);
}
