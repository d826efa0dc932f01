#include "platform/fake/FakeAudioInput.h"

void FakeAudioInput::start(const QByteArray &id, Sink sink)
{
    ++starts;
    openedId = id;
    if (!refusal.isEmpty() || inputs.empty()) {
        running = false;
        emit failed(refusal.isEmpty() ? QStringLiteral("No microphone found") : refusal);
        return;
    }
    running = true;
    m_sink = std::move(sink);
    emit started(inputs.front().description);
}

void FakeAudioInput::stop()
{
    running = false;
    m_sink = nullptr;
}

void FakeAudioInput::play(const QByteArray &samples)
{
    if (running && m_sink)
        m_sink(samples);
}

void FakeAudioInput::lose(const QString &problem)
{
    stop();
    emit failed(problem);
}
