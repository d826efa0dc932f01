#include "voice/EspeakPronouncer.h"

#include <QHash>
#include <QProcess>

namespace EspeakPronouncer {

namespace {

// espeak-ng's English phonemes (American and British voices) and the model's phones for them.
const QHash<QString, QStringList> &phoneTable()
{
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        const auto add = [&t](const char *from, std::initializer_list<const char *> to) {
            QStringList phones;
            for (const char *p : to)
                phones << QString::fromLatin1(p);
            t.insert(QString::fromLatin1(from), phones);
        };
        // Vowels and diphthongs.
        add("a", {"AE"});
        add("aa", {"AA"});
        add("a#", {"AH"});
        add("A", {"AA"});
        add("A@", {"AA", "R"});
        add("A:", {"AA"});
        add("0", {"AA"});
        add("O", {"AO"});
        add("O:", {"AO"});
        add("O@", {"AO", "R"});
        add("o@", {"AO", "R"});
        add("V", {"AH"});
        add("@", {"AH"});
        add("@2", {"AH"});
        add("@5", {"AH"});
        add("@L", {"AH", "L"});
        add("3", {"ER"});
        add("3:", {"ER"});
        add("i", {"IY"});
        add("i:", {"IY"});
        add("i@", {"IY", "R"});
        add("i@3", {"IY", "R"});
        add("I", {"IH"});
        add("I2", {"IH"});
        add("I#", {"IH"});
        add("e", {"EH"});
        add("E", {"EH"});
        add("e@", {"EH", "R"});
        add("eI", {"EY"});
        add("aI", {"AY"});
        add("aI@", {"AY", "ER"});
        add("aI3", {"AY", "ER"});
        add("aU", {"AW"});
        add("aU@", {"AW", "ER"});
        add("OI", {"OY"});
        add("oU", {"OW"});
        add("@U", {"OW"});
        add("U", {"UH"});
        add("U@", {"UH", "R"});
        add("u:", {"UW"});
        // Consonants.
        for (const char *same :
             {"p", "b", "t", "d", "k", "g", "f", "v", "s", "z", "m", "n", "l", "r", "w"}) {
            const QString upper = QString::fromLatin1(same).toUpper();
            t.insert(QString::fromLatin1(same), {upper});
        }
        add("t#", {"T"});
        add("r-", {"R"});
        add("l/", {"L"});
        add("n-", {"N"});
        add("T", {"TH"});
        add("D", {"DH"});
        add("S", {"SH"});
        add("Z", {"ZH"});
        add("h", {"HH"});
        add("N", {"NG"});
        add("j", {"Y"});
        add("tS", {"CH"});
        add("dZ", {"JH"});
        add("x", {"HH"});
        add("?", {});
        return t;
    }();
    return table;
}

} // namespace

QStringList toModelPhones(QStringView espeakPhonemes)
{
    QStringList phones;
    const auto &table = phoneTable();
    for (const QStringView word : espeakPhonemes.split(u' ', Qt::SkipEmptyParts)) {
        for (QStringView phoneme : word.split(u'_', Qt::SkipEmptyParts)) {
            // Stress marks go before a phoneme; "=" marks a syllabic consonant.
            QString key;
            for (const QChar c : phoneme) {
                if (c != u'\'' && c != u',' && c != u'=' && c != u'%')
                    key += c;
            }
            auto it = table.find(key);
            // A long vowel the table lacks is said as its short form.
            if (it == table.end() && key.endsWith(u':'))
                it = table.find(key.chopped(1));
            if (it != table.end())
                phones += *it;
        }
    }
    return phones;
}

std::map<QString, QStringList> pronounce(const QStringList &words, const QString &program)
{
    std::map<QString, QStringList> result;
    if (words.isEmpty())
        return result;
    QProcess espeak;
    // One word per line gives one line of phonemes per word, in order.
    espeak.start(program, {QStringLiteral("-q"), QStringLiteral("-x"), QStringLiteral("--sep=_"),
                           QStringLiteral("-v"), QStringLiteral("en-us")});
    if (!espeak.waitForStarted())
        return result;
    espeak.write(words.join(u'\n').toUtf8() + '\n');
    espeak.closeWriteChannel();
    if (!espeak.waitForFinished(30000) || espeak.exitStatus() != QProcess::NormalExit) {
        espeak.kill();
        espeak.waitForFinished();
        return result;
    }
    const QStringList lines =
        QString::fromUtf8(espeak.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Anything but one line per word could pair words with the wrong sounds.
    if (lines.size() != words.size())
        return result;
    for (int i = 0; i < words.size(); ++i) {
        QStringList phones = toModelPhones(QStringView(lines[i]).trimmed());
        if (!phones.isEmpty())
            result[words[i]] = std::move(phones);
    }
    return result;
}

} // namespace EspeakPronouncer
