#include "voice/PocketSphinxRecogniser.h"

#include "voice/PocketSphinxDecoder.h"
#include "voice/RecognitionScript.h"

#include <QMetaObject>

PocketSphinxRecogniser::PocketSphinxRecogniser(VoiceModel model)
    : m_decoder(new PocketSphinxDecoder(std::move(model)))
{
    m_thread.setObjectName(QStringLiteral("voice-decoder"));
    m_decoder->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_decoder, &QObject::deleteLater);
    connect(m_decoder, &PocketSphinxDecoder::heard, this, &SpeechRecogniser::heard);
    connect(m_decoder, &PocketSphinxDecoder::ready, this, &SpeechRecogniser::ready);
    connect(m_decoder, &PocketSphinxDecoder::failed, this, &SpeechRecogniser::failed);
    connect(m_decoder, &PocketSphinxDecoder::finished, this, &SpeechRecogniser::finished);
    m_thread.start();
}

PocketSphinxRecogniser::~PocketSphinxRecogniser()
{
    // Chunks still queued are dropped with the decoder, which the thread deletes on its way out.
    m_thread.quit();
    m_thread.wait();
}

void PocketSphinxRecogniser::setScript(std::shared_ptr<const RecognitionScript> script)
{
    QMetaObject::invokeMethod(
        m_decoder, [decoder = m_decoder, script] { decoder->setScript(script); },
        Qt::QueuedConnection);
}

void PocketSphinxRecogniser::feed(const QByteArray &samples)
{
    QMetaObject::invokeMethod(
        m_decoder, [decoder = m_decoder, samples] { decoder->feed(samples); },
        Qt::QueuedConnection);
}

void PocketSphinxRecogniser::finish()
{
    QMetaObject::invokeMethod(
        m_decoder, [decoder = m_decoder] { decoder->finish(); }, Qt::QueuedConnection);
}
