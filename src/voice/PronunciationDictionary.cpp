#include "voice/PronunciationDictionary.h"

#include <QFile>

bool PronunciationDictionary::read(const QString &path, const QSet<QString> &words)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype space = line.indexOf(' ');
        if (space <= 0)
            continue;
        QByteArray head = line.left(space);
        // "word(2)" is the word's second pronunciation.
        if (const qsizetype paren = head.indexOf('('); paren > 0)
            head.truncate(paren);
        const QString word = QString::fromUtf8(head);
        if (!words.contains(word))
            continue;
        // A comment after the phones ("# foreign") is not part of them.
        QByteArray phones = line.mid(space + 1);
        if (const qsizetype hash = phones.indexOf('#'); hash >= 0)
            phones.truncate(hash);
        phones = phones.simplified();
        if (!phones.isEmpty())
            m_entries[word].append(QString::fromUtf8(phones));
    }
    return true;
}

void PronunciationDictionary::add(const QString &word, const QStringList &phones)
{
    if (!phones.isEmpty())
        m_entries[word].append(phones.join(u' '));
}

const QStringList &PronunciationDictionary::pronunciations(const QString &word) const
{
    static const QStringList none;
    const auto it = m_entries.find(word);
    return it == m_entries.end() ? none : it->second;
}

QByteArray PronunciationDictionary::text() const
{
    QByteArray out;
    for (const auto &[word, variants] : m_entries) {
        for (int i = 0; i < variants.size(); ++i) {
            out += word.toUtf8();
            if (i > 0)
                out += '(' + QByteArray::number(i + 1) + ')';
            out += ' ' + variants[i].toUtf8() + '\n';
        }
    }
    return out;
}
