#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>

// Pronunciations for words the model's dictionary lacks (names, made-up words, numbers),
// from espeak-ng's letter-to-sound rules, mapped onto the English model's phone set.
namespace EspeakPronouncer {

// espeak-ng's phoneme mnemonics as `espeak-ng -x --sep=_` writes them (phonemes joined by "_",
// words by spaces, stress and length marks included) in the English model's phones. A
// phoneme with no counterpart is left out.
QStringList toModelPhones(QStringView espeakPhonemes);

// Each of `words` with its phones, in one run of `program`; words it could not say are
// missing. Nothing when the program cannot be run.
std::map<QString, QStringList> pronounce(const QStringList &words,
                                         const QString &program = QStringLiteral("espeak-ng"));

} // namespace EspeakPronouncer
