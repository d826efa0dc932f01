#pragma once

#include "voice/PocketSphinxDecoder.h"
#include "voice/SpeechRecogniser.h"
#include "voice/VoiceModel.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The recogniser on pocketsphinx, with a language model and dictionary of the script alone:
// what the speaker says next is nearly always the script's next words, and a small search
// keeps up with speech at a few percent of one core.
class PocketSphinxRecogniser final : public SpeechRecogniser
{
    Q_OBJECT

public:
    explicit PocketSphinxRecogniser(VoiceModel model);
    // Waits for the decoder's thread; calls still waiting for it are dropped.
    ~PocketSphinxRecogniser() override;

    void setScript(std::shared_ptr<const RecognitionScript> script) override;
    void feed(const QByteArray &samples) override;
    void finish() override;

private:
    // One call for the decoder's thread.
    struct Call
    {
        enum class Kind { script, samples, finish };
        Kind kind = Kind::samples;
        std::shared_ptr<const RecognitionScript> script;
        QByteArray samples;
    };

    void send(Call call);
    // The decoder's thread.
    void run();
    void post(PocketSphinxDecoder::Report report);
    // The recogniser's thread: emits what the decoder reported, oldest first.
    void deliver();

    const VoiceModel m_model;
    // Calls travel to the decoder's thread, and its reports back, through these queues under
    // m_mutex rather than inside queued Qt calls: the lock of Qt's event queue would order
    // each hand-over out of ThreadSanitizer's sight, this one in it.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Call> m_calls;
    std::deque<PocketSphinxDecoder::Report> m_reports;
    bool m_quit = false;
    // Last: started once all of the above is in place.
    std::thread m_thread;
};
