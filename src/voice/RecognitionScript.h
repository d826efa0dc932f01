#pragma once

#include "voice/ScriptVocabulary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <map>
#include <vector>

// Everything the recogniser and the aligner need of one script, built off the main thread
// when the script arrives: its words, the ones the recogniser can hear (those with a
// pronunciation), a language model and a dictionary of just those.
struct RecognitionScript
{
    ScriptVocabulary vocabulary;
    // Vocabulary indices of the words with a pronunciation, and those words: the aligner's script.
    std::vector<int> spoken;
    std::vector<QString> words;
    QByteArray languageModel;
    QByteArray dictionary;
    // The share of the script's words the model's dictionary knows (made-up pronunciations
    // not counted): low for a script in another language than the model's.
    double knownShare = 0;

    // Below this share of known words the script is taken to be in another language. English
    // prose, names and jargon included, stays above 0.8 with the English model's dictionary;
    // its many names let French or German reach 0.5 to 0.7.
    static constexpr double minimumKnownShare = 0.75;
    bool suitsModel() const { return !vocabulary.isEmpty() && knownShare >= minimumKnownShare; }

    // Pronunciations for words the dictionary lacks: each word it can say, with its phones in
    // the model's phone set. Called beside the main thread, once per script.
    using Pronouncer = std::function<std::map<QString, QStringList>(const QStringList &words)>;
    // espeak-ng's letter-to-sound rules.
    static Pronouncer espeakPronouncer();

    // An empty `pronouncer` leaves the words the dictionary lacks out.
    static RecognitionScript build(QStringView plainText, const QString &dictionaryPath,
                                   const Pronouncer &pronouncer = espeakPronouncer());
};
