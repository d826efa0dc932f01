#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// Follows a speaker through a script from the words a recogniser hears: where the last word
// said stands in the script.
//
// The next word or the one after is taken on its own while the speaker is in step with the
// script. Anything else has to be confirmed by the words before it: a move a few words ahead
// by two heard words matching the script in a row, a longer jump ahead (a skipped sentence)
// or any move back (a repeated sentence) by five: near the end of an utterance the recogniser
// sometimes hears the end of a sentence from elsewhere in the script (its model expects a
// sentence to end there), three words long, and as its model knows only the script's words,
// it hears an ad-lib as them, as many as four in a row ("wait for the thaw"). Among the places that
// qualify, the nearest ahead is preferred; going back counts as several times as far. Words that
// match nothing nearby (an ad-lib, a cough the recogniser took for a word) leave the position where
// it is and take the speaker out of step until the script is found again.
//
// A run is made of words heard since the last move, so that words already placed cannot
// confirm another place; a run for a move ahead lies wholly ahead of the position.
class ScriptAligner
{
public:
    ScriptAligner() = default;
    // `words` in the form the recogniser reports them (ScriptVocabulary's).
    explicit ScriptAligner(std::vector<QString> words);

    // Heard words a move is confirmed by.
    static constexpr int nearRun = 2;
    static constexpr int farRun = 5;
    // Farthest a word is taken on its own, and farthest ahead two words suffice.
    static constexpr int stepReach = 2;
    static constexpr int nearReach = 4;
    // Flaws a run of farRun may have: script words it passes over between two of its words
    // (the recogniser misses some) and heard words it leaves out (it adds some). A run of
    // nearRun is two words in a row, heard and in the script.
    static constexpr int maxFlaws = 1;
    // How much farther a move back counts than the same move ahead.
    static constexpr int backwardCost = 4;

    // The index of the last word said; -1 before the first.
    int position() const { return m_position; }
    int size() const { return int(m_words.size()); }
    bool inStep() const { return m_inStep; }

    // One more heard word; true when the position moved.
    bool hear(const QString &word);
    // All the words of the utterance going on (a recogniser's reading of it so far, which a
    // later word may revise): the position is where they lead from where the utterance began.
    // `final`: the utterance has ended, and the next call begins another. True when the
    // position moved.
    bool hearUtterance(const QStringList &words, bool final);
    // The speaker is about to say word `next` (the text was scrolled there by hand, or jumped
    // to a section): the position goes just before it and the words heard so far are forgotten,
    // those of the utterance going on included.
    void reseat(int next);

private:
    // How many of the words heard since the last move, the last one at script index `end`,
    // match the script in order before it (the last one included), none at or before `floor`;
    // `loose` allows the flaws above.
    int runEndingAt(int end, int floor, bool loose) const;

    std::vector<QString> m_words;
    // Heard since the last move, the newest last.
    std::deque<QString> m_heard;
    int m_position = -1;
    bool m_inStep = true;

    struct State
    {
        std::deque<QString> heard;
        int position;
        bool inStep;
    };
    // Where the utterance going on began, and how many of its first words to pass over (said
    // before a reseat).
    std::optional<State> m_utteranceStart;
    qsizetype m_utteranceSkip = 0;
    qsizetype m_utteranceSize = 0;
};
