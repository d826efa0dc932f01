#pragma once

#include "ui/prompter/ScriptPreparer.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppSettings;
class ReadingPace;
class ScriptView;

// Brings the prompter's texts into its script view: each is prepared off the main thread
// (ScriptPreparer) and swapped in when ready, in the order the texts arrived; a text overtaken
// by a newer one before it is ready is never shown. A long text first shows a preview of its
// beginning where that covers the view.
class ScriptFeed : public QObject
{
    Q_OBJECT

public:
    ScriptFeed(AppSettings &settings, ScriptView &view, ReadingPace &pace, QColor textColor,
               QObject *parent = nullptr);

    // Callable from any thread; "PLACEHOLDER" shows the paste hint.
    void updateText(const QString &content);
    // Prepares the newest text again (a font, size or screen change, or a width its long
    // document is not laid out at); nothing before the first text.
    void rerender();
    const QString &lastRawContent() const { return m_lastRawContent; }
    qint64 lastWordCount() const { return m_lastWordCount; }
    bool isPreparingText() const;
    // False while the text shown is a preview of its first part.
    bool isComplete() const { return m_shownComplete; }
    // The paste hint is shown, not a script.
    bool showsPlaceholder() const { return m_shownPlaceholder; }
    // How far the text scrolls to have its bottom at the view's bottom; for a preview, the
    // whole text's estimate.
    double scrollableHeight() const;

signals:
    // A text or a preview of one is in the view now; `complete` when it is all of it.
    void shown(bool complete);

private:
    void requestText(const QString &content);
    void showPrepared(const std::shared_ptr<ScriptPreparer::Result> &result);
    // Where the reader is in the text shown, when `request` lays the same text out again.
    std::optional<ScriptPreparer::Request::Reading>
    readingPlace(const ScriptPreparer::Request &request) const;

    AppSettings &m_settings;
    ScriptView &m_view;
    ReadingPace &m_pace;
    QColor m_textColor;
    QString m_lastRawContent;
    qint64 m_lastWordCount = 0;
    // What the newest text was handed over with, shown or not.
    std::optional<ScriptPreparer::Request> m_lastRequest;
    quint64 m_shownGeneration = 0;
    bool m_shownComplete = true;
    bool m_shownPlaceholder = false;
    double m_estimatedDocumentHeight = 0;
    ScriptPreparer *m_preparer = nullptr;
};
