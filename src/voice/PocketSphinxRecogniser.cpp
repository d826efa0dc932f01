#include "voice/PocketSphinxRecogniser.h"

#include "voice/RecognitionScript.h"

#include <QMetaObject>
#include <QPointer>

#include <system_error>

PocketSphinxRecogniser::PocketSphinxRecogniser(VoiceModel model)
    : m_model(std::move(model))
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // Told when the script comes: the one call that expects an answer.
    }
}

PocketSphinxRecogniser::~PocketSphinxRecogniser()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PocketSphinxRecogniser::setScript(std::shared_ptr<const RecognitionScript> script)
{
    send({Call::Kind::script, std::move(script), {}});
}

void PocketSphinxRecogniser::feed(const QByteArray &samples)
{
    send({Call::Kind::samples, nullptr, samples});
}

void PocketSphinxRecogniser::finish()
{
    send({Call::Kind::finish, nullptr, {}});
}

void PocketSphinxRecogniser::send(Call call)
{
    if (!m_thread.joinable()) {
        if (call.kind == Call::Kind::script) {
            post({PocketSphinxDecoder::Report::Kind::failed,
                  {},
                  false,
                  QStringLiteral("Follow my voice could not start its recogniser")});
        } else if (call.kind == Call::Kind::finish) {
            post({PocketSphinxDecoder::Report::Kind::finished, {}, false, {}});
        }
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    m_wake.notify_one();
}

void PocketSphinxRecogniser::run()
{
    PocketSphinxDecoder decoder(
        m_model, [this](PocketSphinxDecoder::Report report) { post(std::move(report)); });
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_calls.empty(); });
        if (m_quit)
            return;
        const Call call = std::move(m_calls.front());
        m_calls.pop_front();
        lock.unlock();
        switch (call.kind) {
        case Call::Kind::script:
            decoder.setScript(call.script);
            break;
        case Call::Kind::samples:
            decoder.feed(call.samples);
            break;
        case Call::Kind::finish:
            decoder.finish();
            break;
        }
        lock.lock();
    }
}

void PocketSphinxRecogniser::post(PocketSphinxDecoder::Report report)
{
    bool first = false;
    {
        const std::lock_guard lock(m_mutex);
        first = m_reports.empty();
        m_reports.push_back(std::move(report));
    }
    // One delivery takes all the reports waiting; the queued call carries none of them. Calls
    // still queued when the recogniser goes are dropped with it (the thread has ended by then).
    if (first)
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
}

void PocketSphinxRecogniser::deliver()
{
    // A receiver may let go of the recogniser from inside a signal.
    const QPointer<PocketSphinxRecogniser> alive(this);
    while (alive) {
        PocketSphinxDecoder::Report report;
        {
            const std::lock_guard lock(m_mutex);
            if (m_reports.empty())
                return;
            report = std::move(m_reports.front());
            m_reports.pop_front();
        }
        using Kind = PocketSphinxDecoder::Report::Kind;
        switch (report.kind) {
        case Kind::heard:
            emit heard(report.words, report.final);
            break;
        case Kind::ready:
            emit ready();
            break;
        case Kind::failed:
            emit failed(report.problem);
            break;
        case Kind::finished:
            emit finished();
            break;
        }
    }
}
