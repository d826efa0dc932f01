#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

// The pronunciations the recogniser is given for one script: the entries of the model's
// dictionary (one line per pronunciation, "word PH PH …", further ones as "word(2) …") for the
// script's words only, plus any made for words the dictionary lacks.
class PronunciationDictionary
{
public:
    // The entries of `words` in the dictionary file at `path`; false when it cannot be read.
    bool read(const QString &path, const QSet<QString> &words);
    // Adds one pronunciation of `word` (phones of the model's set).
    void add(const QString &word, const QStringList &phones);

    bool contains(const QString &word) const { return m_entries.count(word) > 0; }
    int size() const { return int(m_entries.size()); }
    const QStringList &pronunciations(const QString &word) const;

    // The dictionary file's text, words in order.
    QByteArray text() const;

private:
    std::map<QString, QStringList> m_entries;
};
