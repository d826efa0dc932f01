#pragma once

#include "platform/AudioInput.h"
#include "platform/fake/FakeAudioInput.h"
#include "voice/fake/FakeSpeechRecogniser.h"
#include "voice/SpeechRecogniser.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

// While it lives, every recogniser and microphone made is a fake, kept here as it is made; the
// system's come back when it goes (after what used them, when it is a fixture's base).
class FakeVoiceDevices
{
public:
    FakeVoiceDevices()
    {
        SpeechRecogniser::setFactoryForTesting([this](const VoiceModel &) {
            auto made = std::make_unique<FakeSpeechRecogniser>();
            recogniser = made.get();
            return made;
        });
        AudioInput::setFactoryForTesting([this] {
            auto made = std::make_unique<FakeAudioInput>();
            made->refusal = refusal;
            microphones.push_back(made.get());
            return made;
        });
    }
    ~FakeVoiceDevices()
    {
        SpeechRecogniser::setFactoryForTesting({});
        AudioInput::setFactoryForTesting({});
    }
    FakeVoiceDevices(const FakeVoiceDevices &) = delete;
    FakeVoiceDevices &operator=(const FakeVoiceDevices &) = delete;

    // The last one made, while it exists.
    FakeAudioInput *lastMicrophone() const
    {
        return microphones.empty() ? nullptr : microphones.back().data();
    }

    // What each microphone made from now on refuses to start with (empty: it starts).
    QString refusal;
    QPointer<FakeSpeechRecogniser> recogniser;
    std::vector<QPointer<FakeAudioInput>> microphones;
};
