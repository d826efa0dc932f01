#pragma once

#include "voice/VoiceModel.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <memory>

struct RecognitionScript;
struct ps_decoder_s;

// The decoder behind PocketSphinxRecogniser, on its thread. Speech is cut into utterances where
// the decoder hears silence, and after maxUtteranceSeconds of speech without one: the words of
// an utterance are all given again on every change, so a long one would cost more and more.
class PocketSphinxDecoder : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxUtteranceSeconds = 15;

    explicit PocketSphinxDecoder(VoiceModel model);
    ~PocketSphinxDecoder() override;

    void setScript(const std::shared_ptr<const RecognitionScript> &script);
    void feed(const QByteArray &samples);
    void finish();

signals:
    void heard(const QStringList &utterance, bool final);
    void ready();
    void failed(const QString &problem);
    void finished();

private:
    void reportHypothesis();
    void endUtterance();

    VoiceModel m_model;
    ps_decoder_s *m_decoder = nullptr;
    bool m_inUtterance = false;
    bool m_inSpeech = false;
    qint64 m_utteranceSamples = 0;
    // The hypothesis of the current utterance last reported.
    QByteArray m_reported;
};
