#pragma once

#include "voice/SpeechRecogniser.h"
#include "voice/VoiceModel.h"

#include <QThread>

class PocketSphinxDecoder;

// The recogniser on pocketsphinx, with a language model and dictionary of the script alone:
// what the speaker says next is nearly always the script's next words, and a small search
// keeps up with speech at a few percent of one core.
class PocketSphinxRecogniser final : public SpeechRecogniser
{
    Q_OBJECT

public:
    explicit PocketSphinxRecogniser(VoiceModel model);
    ~PocketSphinxRecogniser() override;

    void setScript(std::shared_ptr<const RecognitionScript> script) override;
    void feed(const QByteArray &samples) override;
    void finish() override;

private:
    QThread m_thread;
    // Lives on m_thread; deleted there when it ends.
    PocketSphinxDecoder *m_decoder = nullptr;
};
