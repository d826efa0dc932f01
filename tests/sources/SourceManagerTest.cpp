#include "sources/SourceManager.h"

#include "platform/Clipboard.h"
#include "settings/AppSettings.h"
#include "sources/clipboard/ClipboardSource.h"
#include "sources/clipboard/ClipboardStore.h"
#include "sources/obsidian/ObsidianSource.h"

#include "sources/SourceTestSupport.h"
#include "support/TempHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <mutex>

namespace {

// A source that records what the manager asks of it and delivers on demand.
class FakeSource final : public ContentSource
{
public:
    explicit FakeSource(QString firstText = {})
        : m_firstText(std::move(firstText))
    {}

    ContentReadResult readContent() override { return ContentReadResult::success(m_firstText); }
    void startWatching(ContentCallback onChange) override
    {
        ++starts;
        callback = std::move(onChange);
        if (!m_firstText.isNull())
            callback(m_firstText);
    }
    void stopWatching() override
    {
        ++stops;
        callback = nullptr;
    }
    void deliver(const QString &text) const
    {
        if (callback)
            callback(text);
    }

    int starts = 0;
    int stops = 0;
    ContentCallback callback;

private:
    QString m_firstText;
};

class FakeClipboard final : public Clipboard
{
public:
    std::optional<QString> plainText() const override { return text; }
    std::optional<QString> text;
};

class SourceManagerTest : public testing::Test
{
protected:
    SourceManagerTest()
    {
        Clipboard::setForTesting(&clipboard);
        manager.sources[SourceType::obsidian] = obsidian;
        manager.sources[SourceType::clipboard] = clipboardSource;
        QObject::connect(&manager, &SourceManager::contentDidUpdate,
                         [this](const QString &text) { delivered.push_back(text); });
    }
    ~SourceManagerTest() override { Clipboard::setForTesting(nullptr); }

    nlohmann::json configFile() const
    {
        const QByteArray bytes = home.readFile(TempHome::configFile("config.json"));
        return nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
    }

    TempHome home;
    FakeClipboard clipboard;
    AppSettings settings;
    SourceManager manager{settings};
    std::shared_ptr<FakeSource> obsidian = std::make_shared<FakeSource>(QStringLiteral("# Note"));
    std::shared_ptr<ClipboardSource> clipboardSource = std::make_shared<ClipboardSource>();
    std::vector<QString> delivered;
};

} // namespace

TEST_F(SourceManagerTest, SetActiveSourceStopsTheOldOneStoresAndAnnouncesWithoutStarting)
{
    QSignalSpy changes(&manager, &SourceManager::activeSourceDidChange);
    manager.setActiveSource(SourceType::obsidian);
    manager.setActiveSource(SourceType::clipboard);

    EXPECT_EQ(obsidian->stops, 1);
    EXPECT_EQ(obsidian->starts, 0);
    EXPECT_EQ(manager.activeSource(), clipboardSource.get());
    EXPECT_EQ(configFile()["activeSourceType"], "clipboard");
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<SourceType>(), SourceType::clipboard);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(SourceManagerTest, ActivatingAnUnregisteredTypeWatchesNothingButIsStillRecorded)
{
    QSignalSpy changes(&manager, &SourceManager::activeSourceDidChange);
    manager.setActiveSource(SourceType::appleNotes);
    manager.startWatching();
    EXPECT_EQ(manager.activeSource(), nullptr);
    EXPECT_EQ(settings.activeSourceType, SourceType::appleNotes);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(SourceManagerTest, EveryTextIsKeptAnnouncedAndPassedOnEvenDuplicates)
{
    QSignalSpy updates(&manager, &SourceManager::contentDidUpdate);
    manager.setActiveSource(SourceType::obsidian);
    manager.startWatching();
    obsidian->deliver("");
    obsidian->deliver("# Note");
    EXPECT_EQ(delivered, (std::vector<QString>{"# Note", "", "# Note"}));
    EXPECT_EQ(manager.currentContent(), "# Note");
    ASSERT_EQ(updates.size(), 3);
    EXPECT_EQ(updates.at(1).at(0).toString(), "");
}

TEST_F(SourceManagerTest, CycleSource)
{
    QSignalSpy changes(&manager, &SourceManager::activeSourceDidChange);
    manager.cycleSource(); // only the clipboard is enabled
    EXPECT_EQ(changes.size(), 0);

    settings.setSourceEnabled(SourceType::obsidian, true);
    manager.setActiveSource(SourceType::obsidian);
    manager.startWatching();
    manager.cycleSource();
    EXPECT_EQ(settings.activeSourceType, SourceType::clipboard);
    EXPECT_EQ(obsidian->stops, 1);
    // The clipboard source delivers at once: with nothing stored, the sentinel.
    EXPECT_EQ(delivered.back(), "PLACEHOLDER");

    manager.cycleSource();
    EXPECT_EQ(settings.activeSourceType, SourceType::obsidian);
    EXPECT_EQ(obsidian->starts, 2);
    EXPECT_EQ(delivered.back(), "# Note");
}

TEST_F(SourceManagerTest, CycleFromATypeThatIsNotEnabledStartsAtTheFirstEnabled)
{
    settings.setSourceEnabled(SourceType::obsidian, true);
    settings.activeSourceType = SourceType::appleNotes;
    manager.cycleSource();
    EXPECT_EQ(settings.activeSourceType, SourceType::obsidian);
    EXPECT_EQ(obsidian->starts, 1);
}

TEST_F(SourceManagerTest, DisablingTheActiveSourceFallsBackToTheClipboardAndStartsIt)
{
    manager.setSourceEnabled(SourceType::obsidian, true);
    EXPECT_EQ(settings.activeSourceType, SourceType::clipboard); // enabling never activates
    manager.setActiveSource(SourceType::obsidian);
    manager.startWatching();

    manager.setSourceEnabled(SourceType::obsidian, false);
    EXPECT_EQ(manager.activeSource(), clipboardSource.get());
    EXPECT_EQ(delivered.back(), "PLACEHOLDER");
    EXPECT_EQ(configFile()["activeSourceType"], "clipboard");
    EXPECT_EQ(configFile()["enabledSourceTypes"], nlohmann::json::array({"clipboard"}));
}

TEST_F(SourceManagerTest, DisablingTheActiveClipboardRestartsIt)
{
    manager.setActiveSource(SourceType::clipboard);
    manager.startWatching();
    QSignalSpy changes(&manager, &SourceManager::activeSourceDidChange);
    const size_t before = delivered.size();

    manager.setSourceEnabled(SourceType::clipboard, false);
    EXPECT_TRUE(settings.enabledSourceTypes.contains(SourceType::clipboard));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(delivered.size(), before + 1);
}

TEST_F(SourceManagerTest, PasteWhileAnotherSourceIsActiveOnlyUpdatesTheClipboardSource)
{
    settings.setSourceEnabled(SourceType::obsidian, true);
    manager.setActiveSource(SourceType::obsidian);
    manager.startWatching();
    delivered.clear();
    QSignalSpy updates(&manager, &SourceManager::contentDidUpdate);

    clipboard.text = "Pasted script";
    manager.pasteFromClipboard();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(updates.size(), 0);
    ClipboardStore::instance().waitUntilStored();
    EXPECT_EQ(home.readFile(TempHome::dataFile("clipboard-content.md")), "Pasted script");
}

TEST_F(SourceManagerTest, PasteWhileTheClipboardWatchesArrivesTwice)
{
    manager.setActiveSource(SourceType::clipboard);
    manager.startWatching();
    delivered.clear();
    clipboard.text = "Hello";
    manager.pasteFromClipboard();
    EXPECT_EQ(delivered, (std::vector<QString>{"Hello", "Hello"}));

    // A clipboard without text changes nothing.
    clipboard.text.reset();
    manager.pasteFromClipboard();
    EXPECT_EQ(delivered.size(), 2u);
}

// A clipboard whose owner answers when the test says so, as a slow or hung program would.
class SlowClipboard final : public Clipboard
{
public:
    std::optional<QString> plainText() const override { return std::nullopt; }
    void requestPlainText(QObject *, TextCallback done) const override
    {
        pending.push_back(std::move(done));
    }
    mutable std::vector<TextCallback> pending;
};

TEST(SourceManager, APasteArrivesWhenTheClipboardAnswersOrSaysItGaveUp)
{
    TempHome home;
    SlowClipboard clipboard;
    AppSettings settings;
    SourceManager manager(settings);
    manager.sources[SourceType::clipboard] = std::make_shared<ClipboardSource>(&clipboard);
    std::vector<QString> delivered;
    QObject::connect(&manager, &SourceManager::contentDidUpdate,
                     [&](const QString &text) { delivered.push_back(text); });
    manager.setActiveSource(SourceType::clipboard);
    manager.startWatching();
    delivered.clear();
    QSignalSpy finished(&manager, &SourceManager::clipboardPasteFinished);

    manager.pasteFromClipboard();
    ASSERT_EQ(clipboard.pending.size(), 1u);
    EXPECT_TRUE(delivered.empty()) << "nothing waits for the owner";
    EXPECT_EQ(finished.count(), 0);
    clipboard.pending[0](QStringLiteral("Late answer"), Clipboard::Outcome::answered);
    // Once from the watching clipboard source, once from the paste itself.
    EXPECT_EQ(delivered, (std::vector<QString>{"Late answer", "Late answer"}));
    EXPECT_EQ(finished.count(), 1);

    // A second paste while the first still waits: only the latest counts.
    manager.pasteFromClipboard();
    manager.pasteFromClipboard();
    ASSERT_EQ(clipboard.pending.size(), 3u);
    clipboard.pending[2](QStringLiteral("Newest"), Clipboard::Outcome::answered);
    clipboard.pending[1](QStringLiteral("Superseded"), Clipboard::Outcome::answered);
    EXPECT_EQ(delivered, (std::vector<QString>{"Late answer", "Late answer", "Newest", "Newest"}));
    EXPECT_EQ(finished.count(), 2);

    testing::internal::CaptureStdout();
    manager.pasteFromClipboard();
    clipboard.pending[3](std::nullopt, Clipboard::Outcome::gaveUp);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Nothing pasted: the program holding the clipboard did not answer"),
              std::string::npos)
        << output;
    EXPECT_EQ(delivered.size(), 4u) << "the prompter keeps what it shows";
    EXPECT_EQ(finished.count(), 3) << "a paste that gave up still ends";
    ClipboardStore::instance().waitUntilStored();
    EXPECT_EQ(home.readFile(TempHome::dataFile("clipboard-content.md")), "Newest");
}

TEST_F(SourceManagerTest, AppleNotesConfigIsStoredAndCleared)
{
    manager.updateAppleNotesConfig(AppleNotesConfiguration{"n1", "Talk"});
    EXPECT_EQ(configFile()["appleNotesConfig"]["noteName"], "Talk");
    manager.updateAppleNotesConfig(std::nullopt);
    EXPECT_FALSE(configFile().contains("appleNotesConfig"));
}

TEST(SourceManager, ASourceCallingBackAfterTheManagerIsGoneIsIgnored)
{
    TempHome home;
    AppSettings settings;
    auto source = std::make_shared<FakeSource>();
    bool called = false;
    {
        SourceManager manager(settings);
        manager.sources[SourceType::obsidian] = source;
        QObject::connect(&manager, &SourceManager::contentDidUpdate,
                         [&called](const QString &) { called = true; });
        manager.setActiveSource(SourceType::obsidian);
        manager.startWatching();
        // Keep the callback past the manager's life, as a late read would.
        auto late = source->callback;
        source->callback = nullptr;
        source->starts = 0;
        manager.setActiveSource(SourceType::clipboard);
        source->callback = late;
    }
    source->deliver("late");
    EXPECT_FALSE(called);
}

TEST(ContentSourceError, Messages)
{
    const struct
    {
        ContentSourceError error;
        const char *message;
    } cases[] = {
        {ContentSourceError::fileNotFound("/a/b.md"), "File not found: /a/b.md"},
        {ContentSourceError::fileNotReadable("/a/b.md"), "Cannot read file: /a/b.md"},
        {ContentSourceError::scriptError("execution error"), "Script error: execution error"},
        {ContentSourceError::noContent(), "No content available"},
        {ContentSourceError::permissionDenied(), "Permission denied"},
        {ContentSourceError::notConfigured(), "Source not configured"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.error.errorDescription(), c.message);
}

namespace {

// The word counts the manager announces, and whether any was announced on the main thread.
class WordCounts
{
public:
    explicit WordCounts(SourceManager &manager)
    {
        // Direct: the count is taken on the thread that emits it.
        QObject::connect(
            &manager, &SourceManager::contentLoaded, &manager,
            [this](SourceType source, qint64 words) {
                take(rawValue(source) + QLatin1Char(' ') + QString::number(words));
            },
            Qt::DirectConnection);
        QObject::connect(
            &manager, &SourceManager::contentPasted, &manager,
            [this](qint64 words) { take(QStringLiteral("pasted ") + QString::number(words)); },
            Qt::DirectConnection);
    }

    // A copy sharing nothing with the list the counting thread appends to (Qt's reference counts
    // are out of ThreadSanitizer's sight).
    QStringList taken() const
    {
        const std::lock_guard lock(m_mutex);
        QStringList copy;
        for (const QString &count : m_counts)
            copy << QString(count.constData(), count.size());
        return copy;
    }
    bool anyOnMainThread() const
    {
        const std::lock_guard lock(m_mutex);
        return m_onMainThread;
    }

private:
    void take(const QString &count)
    {
        const std::lock_guard lock(m_mutex);
        m_counts << count;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            m_onMainThread = true;
    }

    mutable std::mutex m_mutex;
    QStringList m_counts;
    bool m_onMainThread = false;
};

} // namespace

TEST_F(SourceManagerTest, WordsAreCountedOffTheMainThreadInOrder)
{
    WordCounts counts(manager);
    manager.setActiveSource(SourceType::obsidian);
    manager.startWatching();
    // A long text first: the ones after it must not overtake its count.
    QString longText;
    for (int i = 0; i < 20000; ++i)
        longText += QStringLiteral("one two three four five\n");
    obsidian->deliver(longText);
    obsidian->deliver(QStringLiteral("**two** words"));
    manager.reportPaste();
    obsidian->deliver(QString());
    // The texts a source sends when it has no script are no words of one.
    obsidian->deliver(QString::fromUtf8(ObsidianSource::placeholderText));
    obsidian->deliver(QString::fromLatin1(ClipboardSource::placeholder));
    // Passed on at once, before any count is done.
    ASSERT_EQ(delivered.size(), 6u);
    EXPECT_EQ(delivered[3], QString());
    EXPECT_TRUE(waitUntil([&] { return counts.taken().size() == 7; }));
    EXPECT_EQ(counts.taken(), (QStringList{"obsidian 1", "obsidian 100000", "obsidian 2",
                                           "pasted 2", "obsidian 0", "obsidian 0", "obsidian 0"}));
    EXPECT_FALSE(counts.anyOnMainThread());
}
