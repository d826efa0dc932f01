#include "voice/ScriptAligner.h"

#include <algorithm>
#include <limits>

namespace {

// Enough for a run of farRun with its allowed skips.
constexpr size_t heardKept = 8;

} // namespace

ScriptAligner::ScriptAligner(std::vector<QString> words)
    : m_words(std::move(words))
{}

void ScriptAligner::reseat(int next)
{
    m_position = std::clamp(next, 0, size()) - 1;
    m_heard.clear();
    m_inStep = true;
    if (m_utteranceStart) {
        m_utteranceStart = State{m_heard, m_position, m_inStep};
        m_utteranceSkip = m_utteranceSize;
    }
}

bool ScriptAligner::hearUtterance(const QStringList &words, bool final)
{
    const int before = m_position;
    if (m_utteranceStart) {
        m_heard = m_utteranceStart->heard;
        m_position = m_utteranceStart->position;
        m_inStep = m_utteranceStart->inStep;
    } else {
        m_utteranceStart = State{m_heard, m_position, m_inStep};
        m_utteranceSkip = 0;
    }
    m_utteranceSize = words.size();
    for (qsizetype i = m_utteranceSkip; i < words.size(); ++i)
        hear(words[i]);
    if (final)
        m_utteranceStart.reset();
    return m_position != before;
}

int ScriptAligner::runEndingAt(int end, int floor, bool loose) const
{
    // A loose run may have one flaw: a script word passed over, or a heard word left out.
    int flaws = loose ? maxFlaws : 0;
    int run = 1;
    int at = end;
    // m_heard.back() is the word matched at `end`; walk back through the ones before it.
    for (auto it = m_heard.rbegin() + 1; it != m_heard.rend() && run < farRun; ++it) {
        int found = -1;
        for (int i = at - 1; i >= std::max(at - 1 - flaws, floor + 1); --i) {
            if (m_words[size_t(i)] == *it) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            if (--flaws < 0)
                break;
            continue;
        }
        flaws -= at - 1 - found;
        ++run;
        at = found;
    }
    return run;
}

bool ScriptAligner::hear(const QString &word)
{
    m_heard.push_back(word);
    if (m_heard.size() > heardKept)
        m_heard.pop_front();

    if (m_inStep) {
        for (int d = 1; d <= stepReach && m_position + d < size(); ++d) {
            if (m_words[size_t(m_position + d)] == word) {
                m_position += d;
                m_heard.clear();
                return true;
            }
        }
    }

    int best = -1;
    long bestCost = std::numeric_limits<long>::max();
    for (int j = 0; j < size(); ++j) {
        if (j == m_position || m_words[size_t(j)] != word)
            continue;
        const int ahead = j - m_position;
        const long cost = ahead > 0 ? ahead : long(-ahead) * backwardCost;
        if (cost >= bestCost)
            continue;
        const bool near = ahead > 0 && ahead <= nearReach;
        const int floor = ahead > 0 ? m_position : -1;
        if (near ? runEndingAt(j, floor, false) >= nearRun
                 : runEndingAt(j, floor, true) >= farRun) {
            best = j;
            bestCost = cost;
        }
    }
    if (best >= 0) {
        m_position = best;
        m_heard.clear();
        m_inStep = true;
        return true;
    }
    // The word just said again (the recogniser doubles some) keeps the speaker in step.
    if (m_position < 0 || m_position >= size() || m_words[size_t(m_position)] != word)
        m_inStep = false;
    return false;
}
