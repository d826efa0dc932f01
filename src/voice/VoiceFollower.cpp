#include "voice/VoiceFollower.h"

#include "voice/FollowView.h"
#include "voice/RecognitionScript.h"
#include "voice/VoiceLog.h"

#include <algorithm>
#include <cmath>

VoiceFollower::VoiceFollower(const FollowView &view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{}

VoiceFollower::~VoiceFollower() = default;

void VoiceFollower::setScript(std::shared_ptr<const RecognitionScript> script)
{
    m_script = std::move(script);
    m_aligner = m_script ? ScriptAligner(m_script->words) : ScriptAligner();
    reseat();
}

void VoiceFollower::reseat()
{
    m_target.reset();
    m_targetWord = -1;
    if (!m_script)
        return;
    const int character = m_view.positionAtReadingLine();
    const int vocabularyIndex = m_script->vocabulary.wordAtOrAfter(character);
    const auto next =
        std::lower_bound(m_script->spoken.begin(), m_script->spoken.end(), vocabularyIndex);
    m_aligner.reseat(int(next - m_script->spoken.begin()));
    m_targetWord = m_aligner.position();
    qCDebug(voiceLog).nospace() << "reseated before word " << m_targetWord + 2 << " of "
                                << m_script->words.size();
    emit targetMoved();
}

void VoiceFollower::hear(const QStringList &utterance, bool final)
{
    if (!m_script)
        return;
    m_aligner.hearUtterance(utterance, final);
    const int placed = m_aligner.position();
    if (placed > m_targetWord || placed < m_targetWord - revisionReach) {
        // With the words that placed it, which the recogniser's line of them times.
        qCDebug(voiceLog).noquote().nospace()
            << "at word " << placed + 1 << " of " << m_script->words.size() << " on "
            << (final ? "heard: " : "hearing: ") << utterance.join(u' ');
        aimAt(placed);
    }
}

void VoiceFollower::aimAt(int wordIndex)
{
    const bool back = wordIndex < m_targetWord;
    m_targetWord = wordIndex;
    if (wordIndex < 0) {
        m_target.reset();
        return;
    }
    const int character = m_script->vocabulary.at(m_script->spoken[size_t(wordIndex)]).position;
    m_target = m_view.scrollPositionFor(character);
    const double distance = *m_target - m_view.scrollPosition();
    if (back && distance < 0)
        emit jumpRequested(-distance);
    emit targetMoved();
}

double VoiceFollower::followSpeed() const
{
    if (!m_target)
        return 0;
    const double distance = *m_target - m_view.scrollPosition();
    if (!(distance > closeEnough))
        return 0;
    return std::min(distance * closingRate, maximumSpeed);
}
