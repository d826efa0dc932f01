#pragma once

#include "settings/SettingsTypes.h"
#include "sources/ContentSource.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class AppSettings;

// Holds the content sources, knows the active one, starts and stops watching, and announces every
// text it receives (contentDidUpdate).
class SourceManager : public QObject
{
    Q_OBJECT

public:
    explicit SourceManager(AppSettings &settings, QObject *parent = nullptr);
    ~SourceManager() override;

    AppSettings &settings() const { return m_settings; }

    // The registered sources; filled by the owner after creation.
    std::map<SourceType, std::shared_ptr<ContentSource>> sources;

    ContentSource *activeSource() const { return m_activeSource.get(); }
    const QString &currentContent() const { return m_currentContent; }

    // Switches the active source (stopping the old one) without starting the new one.
    void setActiveSource(SourceType type);
    // Starts the active source, if any, delivering into this manager.
    void startWatching();
    // Activates and starts the next enabled source; does nothing with fewer than two enabled.
    void cycleSource();
    // Disabling the active source falls back to the clipboard, which is started.
    void setSourceEnabled(SourceType type, bool enabled);
    // Takes the clipboard's text into the clipboard source once the clipboard's owner answers
    // (at once with a clipboard that needs no waiting); clipboardPasteFinished() follows.
    void pasteFromClipboard();
    // The same with `text` in place of the clipboard's, at once.
    void pasteText(const QString &text);
    // Announces a paste (contentPasted) with the words of the current text, counted beside the
    // window and after the texts before it.
    void reportPaste();
    // Stores the selected note; nullopt clears it.
    void updateAppleNotesConfig(const std::optional<AppleNotesConfiguration> &config);

signals:
    void activeSourceDidChange(SourceType sourceType);
    void contentDidUpdate(const QString &content);
    // A paste ended: the text, if any, is in the clipboard source (and shown when it is active).
    void clipboardPasteFinished();
    // The words of each text and of each paste, counted on the counting thread and emitted there,
    // in the order the texts came.
    void contentLoaded(SourceType source, qint64 wordCount);
    void contentPasted(qint64 wordCount);

private:
    void handleContentUpdate(const QString &text);
    // Runs `task` on the counting thread, after the tasks before it.
    void count(std::function<void()> task);
    void finishPaste(const std::optional<QString> &text);

    AppSettings &m_settings;
    std::shared_ptr<ContentSource> m_activeSource;
    QString m_currentContent;
    // Numbers pastes, so that only the latest one's answer counts.
    int m_pasteRequests = 0;
    // One thread counts the words of each text, in the order the texts came, so that a long
    // script never holds up the main thread and the counts keep their order.
    QThreadPool m_wordCounter;
};
