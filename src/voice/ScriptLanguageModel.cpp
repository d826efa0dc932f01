#include "voice/ScriptLanguageModel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace ScriptLanguageModel {

namespace {

constexpr double discount = 0.5;

QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 4);
}

QByteArray logOf(double p)
{
    return number(std::log10(std::max(p, 1e-9)));
}

} // namespace

QByteArray arpa(const std::vector<QString> &words, const std::vector<bool> &sentenceEnds)
{
    const QString start = QStringLiteral("<s>");
    const QString end = QStringLiteral("</s>");
    // The whole run, then each sentence on its own.
    std::vector<std::vector<QString>> runs;
    runs.push_back({start});
    runs.back().insert(runs.back().end(), words.begin(), words.end());
    runs.back().push_back(end);
    if (!sentenceEnds.empty()) {
        std::vector<QString> sentence{start};
        for (size_t i = 0; i < words.size(); ++i) {
            sentence.push_back(words[i]);
            if ((i < sentenceEnds.size() && sentenceEnds[i]) || i + 1 == words.size()) {
                sentence.push_back(end);
                runs.push_back(std::move(sentence));
                sentence = {start};
            }
        }
    }

    std::map<QString, int> unigrams;
    std::map<std::pair<QString, QString>, int> bigrams;
    std::map<std::tuple<QString, QString, QString>, int> trigrams;
    // How often each context is followed by anything, and by how many different words.
    std::map<QString, int> histories1;
    std::map<QString, std::set<QString>> followers1;
    std::map<std::pair<QString, QString>, int> histories2;
    std::map<std::pair<QString, QString>, std::set<QString>> followers2;
    for (const std::vector<QString> &seq : runs) {
        for (size_t i = 0; i < seq.size(); ++i) {
            ++unigrams[seq[i]];
            if (i >= 1) {
                ++bigrams[{seq[i - 1], seq[i]}];
                ++histories1[seq[i - 1]];
                followers1[seq[i - 1]].insert(seq[i]);
            }
            if (i >= 2) {
                ++trigrams[{seq[i - 2], seq[i - 1], seq[i]}];
                ++histories2[{seq[i - 2], seq[i - 1]}];
                followers2[{seq[i - 2], seq[i - 1]}].insert(seq[i]);
            }
        }
    }
    const auto backoff1 = [&](const QString &w) -> double {
        const auto h = histories1.find(w);
        if (h == histories1.end())
            return 1.0;
        return discount * double(followers1[w].size()) / h->second;
    };
    const auto backoff2 = [&](const std::pair<QString, QString> &h2) -> double {
        const auto h = histories2.find(h2);
        if (h == histories2.end())
            return 1.0;
        return discount * double(followers2[h2].size()) / h->second;
    };

    // <s> is only ever a context, never said.
    double total = 0;
    for (const auto &[w, c] : unigrams) {
        if (w != start)
            total += c;
    }

    QByteArray out = "\\data\\\n";
    out += "ngram 1=" + QByteArray::number(qsizetype(unigrams.size())) + '\n';
    out += "ngram 2=" + QByteArray::number(qsizetype(bigrams.size())) + '\n';
    out += "ngram 3=" + QByteArray::number(qsizetype(trigrams.size())) + "\n\n";

    out += "\\1-grams:\n";
    for (const auto &[w, c] : unigrams) {
        const QByteArray p = w == start ? QByteArray("-99") : logOf(c / std::max(total, 1.0));
        out += p + ' ' + w.toUtf8() + ' ' + logOf(backoff1(w)) + '\n';
    }
    out += "\n\\2-grams:\n";
    for (const auto &[key, c] : bigrams) {
        const double p = (c - discount) / histories1[key.first];
        out += logOf(p) + ' ' + key.first.toUtf8() + ' ' + key.second.toUtf8() + ' ' +
               logOf(backoff2(key)) + '\n';
    }
    out += "\n\\3-grams:\n";
    for (const auto &[key, c] : trigrams) {
        const auto &[a, b, w] = key;
        const double p = (c - discount) / histories2[{a, b}];
        out += logOf(p) + ' ' + a.toUtf8() + ' ' + b.toUtf8() + ' ' + w.toUtf8() + '\n';
    }
    out += "\n\\end\\\n";
    return out;
}

} // namespace ScriptLanguageModel
