#include "voice/EspeakPronouncer.h"
#include "voice/PronunciationDictionary.h"
#include "voice/RecognitionScript.h"
#include "voice/VoiceModel.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writeDictionary(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("model.dict"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

TEST(PronunciationDictionaryTest, TakesTheScriptsWordsWithEveryVariant)
{
    QTemporaryDir dir;
    const QString path = writeDictionary(dir, "a AH\n"
                                              "a(2) EY\n"
                                              "read R IY D\n"
                                              "read(2) R EH D\n"
                                              "zebra Z IY B R AH\n"
                                              "paris P EH R IH S # place\n");
    PronunciationDictionary dictionary;
    ASSERT_TRUE(dictionary.read(path, {"a", "read", "paris", "missing"}));
    EXPECT_EQ(dictionary.size(), 3);
    EXPECT_FALSE(dictionary.contains("zebra"));
    EXPECT_FALSE(dictionary.contains("missing"));
    dictionary.add("cuebrow", {"K", "Y", "UW", "B", "R", "AW"});
    EXPECT_EQ(dictionary.text(), QByteArray("a AH\n"
                                            "a(2) EY\n"
                                            "cuebrow K Y UW B R AW\n"
                                            "paris P EH R IH S\n"
                                            "read R IY D\n"
                                            "read(2) R EH D\n"));
    EXPECT_FALSE(PronunciationDictionary().read(dir.filePath("none.dict"), {"a"}));
}

TEST(EspeakPronouncerTest, MapsEspeakPhonemesToTheModelsPhones)
{
    const struct
    {
        const char *espeak;
        const char *phones;
    } cases[] = {
        {"k_j_'u:_b_r_aU", "K Y UW B R AW"},
        {"D_@ k_w_'I_k", "DH AH K W IH K"},
        {"tS_'i@3 s_'I_N", "CH IY R S IH NG"},
        {"m_'E_Z_3_z dZ_'V_dZ", "M EH ZH ER Z JH AH JH"},
        {"h_@_l_'oU w_'3:_l_d", "HH AH L OW W ER L D"},
        {"b_'aa_T '3:_T", "B AA TH ER TH"},
        // Unknown symbols are left out; nothing known gives nothing.
        {"Q_'u:", "UW"},
        {"Q", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EspeakPronouncer::toModelPhones(QString::fromLatin1(c.espeak)).join(u' '),
                  QString::fromLatin1(c.phones))
            << c.espeak;
    }
}

TEST(EspeakPronouncerTest, PronouncesWordsTheDictionaryLacks)
{
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
        GTEST_SKIP() << "espeak-ng is not installed";
    const auto said = EspeakPronouncer::pronounce({"cuebrow", "zorbly", "2026"});
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said.at("cuebrow").join(u' '), QStringLiteral("K Y UW B R AW"));
    // A number is said as its words, all in one pronunciation.
    EXPECT_GT(said.at("2026").size(), 8);
    EXPECT_TRUE(EspeakPronouncer::pronounce({"x"}, QStringLiteral("/nonexistent/espeak")).empty());
}

TEST(RecognitionScriptTest, SpokenWordsLanguageModelAndLanguage)
{
    QTemporaryDir dir;
    const QString path = writeDictionary(dir, "the DH AH\nsun S AH N\nrises R AY Z IH Z\n");
    // No pronouncer: the word the dictionary lacks is skipped.
    const RecognitionScript english =
        RecognitionScript::build(u"The sun, Zorbly, rises.", path, {});
    EXPECT_EQ(english.vocabulary.size(), 4);
    EXPECT_EQ(english.spoken, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(english.words, (std::vector<QString>{"the", "sun", "rises"}));
    EXPECT_DOUBLE_EQ(english.knownShare, 0.75);
    EXPECT_TRUE(english.suitsModel());
    // Counted as one run and as its sentence: the trigram is seen twice after its history,
    // twice in all, (2 - 0.5) / 2; the sentence's end follows its last word.
    EXPECT_TRUE(english.languageModel.contains("\n-0.1249 the sun rises\n"))
        << english.languageModel.toStdString();
    EXPECT_TRUE(english.languageModel.contains(" sun rises </s>\n"));
    EXPECT_EQ(english.dictionary, QByteArray("rises R AY Z IH Z\nsun S AH N\nthe DH AH\n"));

    const RecognitionScript other =
        RecognitionScript::build(u"Die Sonne geht auf, the sun", path, {});
    EXPECT_FALSE(other.suitsModel());
    EXPECT_FALSE(RecognitionScript::build(u"", path, {}).suitsModel());
}

TEST(VoiceModelTest, FindsTheModelOrSaysWhatIsMissing)
{
    QTemporaryDir dir;
    EXPECT_FALSE(VoiceModel::find(dir.filePath("absent")).isUsable());
    EXPECT_FALSE(VoiceModel::find(dir.path()).isUsable());
    QDir(dir.path()).mkpath("acoustic");
    QFile(dir.filePath("acoustic/mdef")).open(QIODevice::WriteOnly);
    writeDictionary(dir, "a AH\n");
    const VoiceModel model = VoiceModel::find(dir.path());
    EXPECT_TRUE(model.isUsable()) << model.problem.toStdString();
    EXPECT_EQ(model.acousticModel, dir.filePath("acoustic"));
    EXPECT_EQ(model.dictionary, dir.filePath("model.dict"));
    EXPECT_FALSE(model.isDefault);
}

} // namespace
