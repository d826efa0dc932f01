#pragma once

#include "voice/VoiceModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct RecognitionScript;
struct ps_decoder_s;

// The decoder behind PocketSphinxRecogniser, on its thread. Speech is cut into utterances where
// the decoder hears silence, and after maxUtteranceSeconds of speech without one: the words of
// an utterance are all given again on every change, so a long one would cost more and more.
class PocketSphinxDecoder
{
public:
    static constexpr int maxUtteranceSeconds = 15;

    // What the decoder tells, on its own thread: each is one of SpeechRecogniser's signals.
    struct Report
    {
        enum class Kind { heard, ready, failed, finished };
        Kind kind = Kind::heard;
        QStringList words;
        bool final = false;
        QString problem;
    };
    using Reporter = std::function<void(Report)>;

    PocketSphinxDecoder(VoiceModel model, Reporter report);
    ~PocketSphinxDecoder();
    PocketSphinxDecoder(const PocketSphinxDecoder &) = delete;
    PocketSphinxDecoder &operator=(const PocketSphinxDecoder &) = delete;

    void setScript(const std::shared_ptr<const RecognitionScript> &script);
    void feed(const QByteArray &samples);
    void finish();

private:
    void reportHypothesis();
    void endUtterance();
    void fail(const QString &problem);
    void noteSound(const qint16 *data, qsizetype count);

    VoiceModel m_model;
    Reporter m_report;
    ps_decoder_s *m_decoder = nullptr;
    bool m_inUtterance = false;
    bool m_inSpeech = false;
    qint64 m_utteranceSamples = 0;
    // Samples taken since the script was set, and the digital silence (zero samples) last
    // among them; sound after at least soundAfterSilence of it (0.4 s) is logged.
    qint64 m_samples = 0;
    qint64 m_zeros = 0;
    static constexpr qint64 soundAfterSilence = 6400;
    // The hypothesis of the current utterance last reported.
    QByteArray m_reported;
};
