#include "voice/RecognitionScript.h"

#include "voice/EspeakPronouncer.h"
#include "voice/PronunciationDictionary.h"
#include "voice/ScriptLanguageModel.h"

#include <QSet>

RecognitionScript::Pronouncer RecognitionScript::espeakPronouncer()
{
    return [](const QStringList &words) { return EspeakPronouncer::pronounce(words); };
}

RecognitionScript RecognitionScript::build(QStringView plainText, const QString &dictionaryPath,
                                           const Pronouncer &pronouncer)
{
    RecognitionScript script;
    script.vocabulary = ScriptVocabulary(plainText);
    QSet<QString> distinct;
    for (const ScriptVocabulary::Word &w : script.vocabulary.words())
        distinct.insert(w.text);

    PronunciationDictionary dictionary;
    dictionary.read(dictionaryPath, distinct);
    int known = 0;
    for (const ScriptVocabulary::Word &w : script.vocabulary.words())
        known += dictionary.contains(w.text) ? 1 : 0;
    script.knownShare =
        script.vocabulary.isEmpty() ? 0.0 : double(known) / script.vocabulary.size();

    if (pronouncer) {
        QStringList missing;
        for (const QString &w : distinct) {
            if (!dictionary.contains(w))
                missing << w;
        }
        missing.sort();
        for (const auto &[word, phones] : pronouncer(missing))
            dictionary.add(word, phones);
    }

    std::vector<bool> sentenceEnds;
    for (int i = 0; i < script.vocabulary.size(); ++i) {
        const ScriptVocabulary::Word &word = script.vocabulary.at(i);
        if (!dictionary.contains(word.text)) {
            // A word left out still ends its sentence: the one said before it does then.
            if (word.endsSentence && !sentenceEnds.empty())
                sentenceEnds.back() = true;
            continue;
        }
        script.spoken.push_back(i);
        script.words.push_back(word.text);
        sentenceEnds.push_back(word.endsSentence);
    }
    script.dictionary = dictionary.text();
    script.languageModel = ScriptLanguageModel::arpa(script.words, sentenceEnds);
    return script;
}
