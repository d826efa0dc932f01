#pragma once

#include "voice/RecognitionScript.h"

#include <memory>
#include <mutex>

// Pronunciations from a table of one phone per letter, in the test's own process: for tests
// about following, not about espeak-ng. Words with anything but the letters a to z are not
// said. It remembers the words it was asked for.
class FakePronouncer
{
public:
    RecognitionScript::Pronouncer pronouncer() const
    {
        return [asked = m_asked](const QStringList &words) {
            std::map<QString, QStringList> said;
            for (const QString &word : words) {
                QStringList phones;
                for (const QChar c : word) {
                    if (c < u'a' || c > u'z') {
                        phones.clear();
                        break;
                    }
                    phones << QString::fromLatin1(phoneOf(c.toLatin1()));
                }
                if (!phones.isEmpty())
                    said[QString(word.constData(), word.size())] = phones;
            }
            const std::lock_guard lock(asked->mutex);
            for (const QString &word : words)
                asked->words << QString(word.constData(), word.size());
            return said;
        };
    }

    QStringList asked() const
    {
        // Copies that share nothing with the preparing thread's.
        const std::lock_guard lock(m_asked->mutex);
        QStringList words;
        for (const QString &word : m_asked->words)
            words << QString(word.constData(), word.size());
        return words;
    }

private:
    static const char *phoneOf(char letter)
    {
        static const char *const phones[26] = {"AE", "B", "K",  "D", "EH", "F",  "G", "HH", "IH",
                                               "JH", "K", "L",  "M", "N",  "AA", "P", "K",  "R",
                                               "S",  "T", "AH", "V", "W",  "K",  "Y", "Z"};
        return phones[letter - 'a'];
    }

    struct Asked
    {
        std::mutex mutex;
        QStringList words;
    };
    std::shared_ptr<Asked> m_asked = std::make_shared<Asked>();
};
