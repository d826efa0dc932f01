#include "voice/ScriptVocabulary.h"

#include <algorithm>

namespace {

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

bool endsSentence(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u':' || c == u';' || c == u'\n' ||
           c == u'\u2029' || c == u'\u2026';
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing || isApostrophe(c);
}

} // namespace

ScriptVocabulary::ScriptVocabulary(QStringView text)
{
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        if (!isWordCharacter(text[i])) {
            if (!m_words.empty() && endsSentence(text[i]))
                m_words.back().endsSentence = true;
            ++i;
            continue;
        }
        int start = i;
        while (i < n && isWordCharacter(text[i]))
            ++i;
        int end = i;
        // Quotes around a word are not said.
        while (start < end && isApostrophe(text[start]))
            ++start;
        while (end > start && isApostrophe(text[end - 1]))
            --end;
        if (start == end)
            continue;
        QString word = text.mid(start, end - start).toString().toLower();
        word.replace(u'\u2019', u'\'');
        m_words.push_back({std::move(word), start, end - start, false});
    }
    if (!m_words.empty())
        m_words.back().endsSentence = true;
}

int ScriptVocabulary::wordAtOrAfter(int position) const
{
    const auto it = std::lower_bound(m_words.begin(), m_words.end(), position,
                                     [](const Word &w, int p) { return w.position < p; });
    return int(it - m_words.begin());
}
