#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A trigram language model of one script, in the ARPA text format the recogniser reads: the
// words the speaker is about to say are the script's next ones, so the model gives the script's
// own word sequences most of the weight and every word of it some. The recogniser hears speech
// in utterances between pauses, which mostly fall at the ends of sentences: the model counts
// the script both as one run of words and as its sentences, each from its start to its end.
//
// Probabilities are absolute-discounted counts; what is discounted is the weight of backing
// off to the shorter context. Not normalised to the last digit, which a decoder's search does
// not need.
namespace ScriptLanguageModel {

// The model of `words` (the script's speakable words, in order); `sentenceEnds` tells, for
// each, whether a sentence ends with it (none given: one sentence).
QByteArray arpa(const std::vector<QString> &words, const std::vector<bool> &sentenceEnds = {});

} // namespace ScriptLanguageModel
