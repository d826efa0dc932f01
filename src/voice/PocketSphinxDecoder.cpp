#include "voice/PocketSphinxDecoder.h"

#include "voice/RecognitionScript.h"
#include "voice/VoiceLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pocketsphinx.h>

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

PocketSphinxDecoder::PocketSphinxDecoder(VoiceModel model, Reporter report)
    : m_model(std::move(model))
    , m_report(std::move(report))
{}

PocketSphinxDecoder::~PocketSphinxDecoder()
{
    if (m_decoder)
        ps_free(m_decoder);
}

void PocketSphinxDecoder::setScript(const std::shared_ptr<const RecognitionScript> &script)
{
    if (m_decoder) {
        ps_free(m_decoder);
        m_decoder = nullptr;
    }
    m_inUtterance = m_inSpeech = false;
    m_reported.clear();
    m_utteranceSamples = 0;
    m_samples = 0;
    // The first sound taken counts as after silence.
    m_zeros = soundAfterSilence;
    if (!script || script->words.empty()) {
        fail(QStringLiteral("The script has no words to follow"));
        return;
    }
    // The decoder reads its language model and dictionary from files, once, while it starts:
    // they live only as long as that. They hold the script's words, nothing heard.
    QTemporaryDir folder;
    const QString lm = folder.filePath(QStringLiteral("script.lm"));
    const QString dict = folder.filePath(QStringLiteral("script.dict"));
    if (!folder.isValid() || !writeFile(lm, script->languageModel) ||
        !writeFile(dict, script->dictionary)) {
        fail(QStringLiteral("Follow my voice could not prepare the script's words in %1")
                 .arg(QDir::tempPath()));
        return;
    }
    const QByteArray hmm = QFile::encodeName(m_model.acousticModel);
    const QByteArray lmName = QFile::encodeName(lm);
    const QByteArray dictName = QFile::encodeName(dict);
    // The decoder's own log goes nowhere: it is long, and the app says what went wrong itself.
    cmd_ln_t *config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lmName.constData(),
                    "-dict", dictName.constData(), "-logfn", "/dev/null", nullptr);
    if (config) {
        m_decoder = ps_init(config);
        cmd_ln_free_r(config);
    }
    if (!m_decoder || ps_start_utt(m_decoder) < 0) {
        if (m_decoder)
            ps_free(m_decoder);
        m_decoder = nullptr;
        fail(QStringLiteral("The speech model in %1 could not be loaded")
                 .arg(m_model.acousticModel));
        return;
    }
    m_inUtterance = true;
    m_report({Report::Kind::ready, {}, false, {}});
}

void PocketSphinxDecoder::feed(const QByteArray &samples)
{
    if (!m_decoder || samples.size() < 2)
        return;
    if (!m_inUtterance) {
        if (ps_start_utt(m_decoder) < 0)
            return;
        m_inUtterance = true;
        m_utteranceSamples = 0;
    }
    const auto *data = reinterpret_cast<const int16 *>(samples.constData());
    const qsizetype count = samples.size() / 2;
    noteSound(data, count);
    ps_process_raw(m_decoder, data, size_t(count), FALSE, FALSE);
    m_utteranceSamples += count;
    m_samples += count;
    const bool inSpeech = ps_get_in_speech(m_decoder);
    if (inSpeech)
        reportHypothesis();
    // Silence after speech ends the utterance: its final words come out, and the next one
    // starts afresh.
    if ((m_inSpeech && !inSpeech) || m_utteranceSamples > qint64(maxUtteranceSeconds) * 16000)
        endUtterance();
    m_inSpeech = inSpeech && m_inUtterance;
}

void PocketSphinxDecoder::noteSound(const qint16 *data, qsizetype count)
{
    // Where sound begins after a stretch of digital silence, in the clock of the audio taken
    // (the words heard are timed in it too): what the log needs to line speech up with the
    // places the words were given, however late the machine ran.
    for (qsizetype i = 0; i < count; ++i) {
        if (data[i] == 0) {
            ++m_zeros;
            continue;
        }
        if (m_zeros >= soundAfterSilence)
            qCDebug(voiceLog).noquote().nospace()
                << "sound after " << QString::number(double(m_samples + i) / 16000, 'f', 4)
                << " s of audio";
        m_zeros = 0;
    }
}

void PocketSphinxDecoder::finish()
{
    if (m_decoder && m_inUtterance)
        endUtterance();
    m_inSpeech = false;
    m_report({Report::Kind::finished, {}, false, {}});
}

void PocketSphinxDecoder::fail(const QString &problem)
{
    m_report({Report::Kind::failed, {}, false, problem});
}

void PocketSphinxDecoder::endUtterance()
{
    ps_end_utt(m_decoder);
    m_inUtterance = false;
    reportHypothesis();
    m_reported.clear();
}

void PocketSphinxDecoder::reportHypothesis()
{
    const char *hyp = ps_get_hyp(m_decoder, nullptr);
    const QByteArray text = hyp ? QByteArray(hyp) : QByteArray();
    const bool final = !m_inUtterance;
    if (!final && text == m_reported)
        return;
    // An utterance that ends with nothing heard (a cough, a click) is not told.
    if (final && text.isEmpty() && m_reported.isEmpty())
        return;
    m_reported = text;
    qCDebug(voiceLog).noquote() << (final ? "heard" : "hearing") << "after"
                                << QString::number(double(m_samples) / 16000, 'f', 2)
                                << "s:" << text.constData();
    m_report(
        {Report::Kind::heard, QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts), final, {}});
}
