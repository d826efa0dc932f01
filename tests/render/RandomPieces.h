#pragma once

#include <QString>
#include <QStringList>

#include <random>

// A text of up to `most` of `pieces`, each drawn at random: the inputs of the tests that hold a
// hand-written scanner to the regular expressions it replaces.
inline QString randomPieces(std::mt19937 &random, const QStringList &pieces, int most)
{
    std::uniform_int_distribution<int> length(0, most);
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    QString text;
    for (int i = length(random); i > 0; --i)
        text += pieces[piece(random)];
    return text;
}
