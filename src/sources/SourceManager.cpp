#include "sources/SourceManager.h"

#include "base/StandardOutput.h"
#include "base/ThreadHandOver.h"
#include "platform/Clipboard.h"
#include "settings/AppSettings.h"
#include "sources/applenotes/AppleNotesSource.h"
#include "sources/clipboard/ClipboardSource.h"
#include "sources/ScriptWords.h"

#include <QPointer>

SourceManager::SourceManager(AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    m_wordCounter.setMaxThreadCount(1);
    m_wordCounter.setObjectName(QStringLiteral("SourceManager word count"));
}

SourceManager::~SourceManager()
{
    // Counts still running emit from this object, so they end while it is whole.
    m_wordCounter.waitForDone();
    // A source outliving the manager (shared elsewhere) must not call back into it.
    if (m_activeSource)
        m_activeSource->stopWatching();
}

void SourceManager::setActiveSource(SourceType type)
{
    if (m_activeSource)
        m_activeSource->stopWatching();
    const auto it = sources.find(type);
    m_activeSource = it != sources.end() ? it->second : nullptr;
    m_settings.activeSourceType = type;
    m_settings.save();
    emit activeSourceDidChange(type);
}

void SourceManager::startWatching()
{
    if (!m_activeSource)
        return;
    QPointer<SourceManager> self(this);
    m_activeSource->startWatching([self](const QString &text) {
        if (self)
            self->handleContentUpdate(text);
    });
}

void SourceManager::cycleSource()
{
    const std::vector<SourceType> enabled = m_settings.getEnabledSources();
    if (enabled.size() < 2)
        return;
    SourceType next = enabled.front();
    const auto it = std::find(enabled.begin(), enabled.end(), m_settings.activeSourceType);
    if (it != enabled.end())
        next = enabled[(static_cast<size_t>(it - enabled.begin()) + 1) % enabled.size()];
    setActiveSource(next);
    startWatching();
}

void SourceManager::setSourceEnabled(SourceType type, bool enabled)
{
    if (enabled) {
        m_settings.setSourceEnabled(type, true);
        return;
    }
    const bool wasActive = m_settings.activeSourceType == type;
    m_settings.setSourceEnabled(type, false);
    if (wasActive) {
        setActiveSource(SourceType::clipboard);
        startWatching();
    }
}

void SourceManager::pasteFromClipboard()
{
    const auto it = sources.find(SourceType::clipboard);
    if (it == sources.end())
        return;
    auto *clipboard = dynamic_cast<ClipboardSource *>(it->second.get());
    if (!clipboard)
        return;
    // The clipboard's owner answers when it answers; meanwhile the app goes on. A later paste
    // supersedes one still waiting.
    const int request = ++m_pasteRequests;
    clipboard->requestClipboardText(this, [this, request](std::optional<QString> text,
                                                          bool gaveUp) {
        if (request != m_pasteRequests)
            return;
        if (gaveUp)
            printLine(QStringLiteral("Nothing pasted: the program holding the clipboard did not "
                                     "answer within %1 s.")
                          .arg(Clipboard::ownerTimeoutMs / 1000));
        finishPaste(text);
    });
}

void SourceManager::pasteText(const QString &text)
{
    // A paste of the clipboard still waiting for its owner is older than this one.
    ++m_pasteRequests;
    finishPaste(text);
}

void SourceManager::finishPaste(const std::optional<QString> &text)
{
    const auto source = sources.find(SourceType::clipboard);
    auto *clipboard =
        source == sources.end() ? nullptr : dynamic_cast<ClipboardSource *>(source->second.get());
    const std::optional<QString> pasted = clipboard ? clipboard->paste(text) : std::nullopt;
    if (pasted && m_settings.activeSourceType == SourceType::clipboard)
        handleContentUpdate(*pasted);
    emit clipboardPasteFinished();
}

void SourceManager::reportPaste()
{
    count([this, text = ThreadHandOver::ownCopy(m_currentContent)] {
        emit contentPasted(ScriptWords::count(text));
    });
}

void SourceManager::count(std::function<void()> task)
{
    ThreadHandOver::start([this](auto job) { m_wordCounter.start(std::move(job)); },
                          std::move(task));
}

void SourceManager::updateAppleNotesConfig(const std::optional<AppleNotesConfiguration> &config)
{
    // The launch registers no Apple Notes source; the choice is kept in the settings all the same.
    const auto it = sources.find(SourceType::appleNotes);
    if (it != sources.end()) {
        if (auto *notes = dynamic_cast<AppleNotesSource *>(it->second.get()))
            notes->setConfiguration(config);
    }
    m_settings.appleNotesConfig = config;
    m_settings.save();
}

void SourceManager::handleContentUpdate(const QString &text)
{
    m_currentContent = text;
    const SourceType source = m_settings.activeSourceType;
    count([this, source, text = ThreadHandOver::ownCopy(text)] {
        emit contentLoaded(source, ScriptWords::count(text));
    });
    emit contentDidUpdate(text);
}
