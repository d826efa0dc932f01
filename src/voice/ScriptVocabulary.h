#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The words a speaker says when reading a script, in order, each with where it stands in the
// document shown (a character position of its plain text, as QTextDocument counts them), so
// that a recognised word can be turned back into a place on screen.
//
// A word is a run of letters, digits and apostrophes, lower-cased: the form the pronunciation
// dictionary uses. Hyphens and slashes split words ("well-known" is two); apostrophes at either
// end are quotes, not part of the word; the typographic apostrophe counts as the plain one.
class ScriptVocabulary
{
public:
    struct Word
    {
        QString text;
        int position = 0;
        int length = 0;
        // A sentence ends with it: a full stop, a question or exclamation mark, a colon or
        // semicolon, or the end of its paragraph comes before the next word. Speakers pause
        // there.
        bool endsSentence = false;
    };

    ScriptVocabulary() = default;
    explicit ScriptVocabulary(QStringView plainText);

    const std::vector<Word> &words() const { return m_words; }
    bool isEmpty() const { return m_words.empty(); }
    int size() const { return int(m_words.size()); }
    const Word &at(int index) const { return m_words[size_t(index)]; }

    // The first word that starts at or after `position`; size() when there is none.
    int wordAtOrAfter(int position) const;

private:
    std::vector<Word> m_words;
};
