#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A trigram language model of one script, in the ARPA text format the recogniser reads: the
// words the speaker is about to say are the script's next ones, so the model gives the script's
// own word sequences most of the weight and every word of it some.
//
// Probabilities are absolute-discounted counts; what is discounted is the weight of backing
// off to the shorter context. Not normalised to the last digit, which a decoder's search does
// not need.
namespace ScriptLanguageModel {

// The model of `words` (the script's speakable words, in order), read as one sentence.
QByteArray arpa(const std::vector<QString> &words);

} // namespace ScriptLanguageModel
