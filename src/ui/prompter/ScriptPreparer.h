#pragma once

#include "ui/prompter/PaceMap.h"
#include "ui/prompter/ScriptAnchor.h"
#include "ui/prompter/ScriptSections.h"
#include "ui/prompter/ScriptView.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QTextDocument;
class QThread;

// Prepares the prompter's scripts on a thread of its own: Markdown rendering, word count,
// document build and layout, and where its words and headings lie, once per text. The main thread
// only swaps in the finished, laid-out document, so no script, however large or odd, holds up the
// window.
//
// A long text first comes as a preview: a document of its first paragraphs, enough to fill the
// view a few times over from the scroll position, laid out exactly as the start of the whole
// one. The whole document follows with the same generation.
//
// The newest text wins: a text still waiting is replaced by a newer one, and one in preparation
// is given up at its next step once a newer one arrives. Results arrive in the order the texts
// were asked for, never an older one after a newer one, and a preview before its whole document.
class ScriptPreparer : public QObject
{
    Q_OBJECT

public:
    // Qt's text layout keeps positions in 26.6 fixed point and never finishes a document taller
    // than about 33.5 million pixels; a script is cut well before that (weeks of reading at
    // any speed), leaving room for one very tall last paragraph.
    static constexpr double maximumDocumentHeight = 16'000'000;
    // Ends a cut script, in place of the paragraphs left out.
    static QString cutNotice();

    struct Request
    {
        QString content;
        // The sentinel text: the centred paste hint instead of rendered Markdown.
        bool placeholder = false;
        double fontSize = 16;
        QColor textColor = Qt::white;
        // The width the document is laid out at (ScriptView::textWidth()).
        double textWidth = 0;
        // The view's height, which centres the paste hint.
        double viewHeight = 0;
        // The view's scroll position: a preview covers the view from there.
        double scrollPosition = 0;
        // The view's strips (ScriptView::stripGeometry()): those it shows first are rendered
        // ahead. None without a width.
        StripCache::Geometry strips;
        // Fonts::logicalDpi(), taken on the main thread; 0 asks the screen (main thread only).
        double logicalDpi = 0;
        // The content's word count when known already: not counted again.
        std::optional<qint64> words;
        // Where a script too long to lay out is cut (see maximumDocumentHeight).
        double maximumHeight = maximumDocumentHeight;

        // Given when the text shown is laid out again (a new width or font) with the reader in
        // it: the part around the reader comes first, as a preview whose first paragraph
        // `first` sits where it sat before (`firstTop`), and the strips are rendered where
        // `reading` is in each layout.
        struct Reading
        {
            ScriptAnchor at;
            int first = 0;
            double firstTop = 0;
        };
        std::optional<Reading> reading;

        // Whether the document built for `other` is the same: what only moves the view or
        // paints it (position, strips, the count, the height but for the paste hint) does not
        // count.
        bool makesTheSameDocument(const Request &other) const
        {
            return content == other.content && placeholder == other.placeholder &&
                   fontSize == other.fontSize && textColor == other.textColor &&
                   textWidth == other.textWidth && logicalDpi == other.logicalDpi &&
                   (!placeholder || viewHeight == other.viewHeight);
        }
    };

    struct Result
    {
        quint64 generation = 0;
        Request request;
        // Of the whole text, in a preview too.
        qint64 words = 0;
        // Laid out at request.textWidth, prepared for ScriptView, owned by the main thread.
        std::unique_ptr<QTextDocument> document;
        // False for a preview: the document holds only the first paragraphs.
        bool complete = true;
        // What the whole text's ScriptView::documentHeight() will about be, for a preview;
        // extrapolated from the part laid out.
        double estimatedDocumentHeight = 0;
        // The strips the view shows first, at the scroll position it had when they were made.
        StripCache::Strips strips;
        // Where the document's words and headings lie, as laid out (ReadingPace::adopt()).
        PaceMap paceMap;
        ScriptSections sections;
    };

    // A text shorter than this never comes as a preview (UTF-16 units of the rendered text).
    static constexpr qsizetype previewMinimumLength = 8 * 1024;

    explicit ScriptPreparer(QObject *parent = nullptr);
    // Gives up the text in preparation at its next step and waits for the thread.
    ~ScriptPreparer() override;

    // Main thread. Returns the generation the result will carry.
    quint64 prepare(Request request);
    // Deletes `document` (no parent, owned by the main thread) on the preparing thread.
    void retire(QTextDocument *document);
    // The generation of the newest request.
    quint64 latestGeneration() const { return m_generation; }
    // Main thread: where the view is now, for the strips rendered ahead of a document that took
    // a while.
    void setScrollPosition(double position) { m_state->position = position; }

    // A text rendered for the prompter, with where its paragraphs begin; kept between requests
    // that differ only in their layout (a new width), so that those render nothing again.
    struct Styled;

    // The work itself, on the calling thread; `stop` is asked between steps and gives up the
    // work (nullopt) when true. The document lives on the calling thread. Given `preview`, a
    // long text's preview is handed to it first. Given `styled`, the text rendered there is
    // used when it fits the request, and the one rendered for it is left there.
    static std::optional<Result> build(const Request &request,
                                       const std::function<bool()> &stop = {},
                                       const std::function<void(Result)> &preview = {},
                                       std::shared_ptr<const Styled> *styled = nullptr);
    // Renders the strips a view with the request's geometry shows first at `position`, into
    // result.strips. On the thread that owns the document.
    static void renderStrips(Result &result, double position);
    // Where the view will show `result`: at the reading place of a re-layout, moved on by what
    // the view moved since the request (now at `position`); else at `position`.
    static double shownPosition(const Result &result, double position);

signals:
    // Main thread, in the order of the requests.
    void prepared(std::shared_ptr<ScriptPreparer::Result> result);

private:
    // Shared with the thread.
    struct State
    {
        std::mutex mutex;
        std::condition_variable wake;
        // Guarded by mutex.
        std::optional<std::pair<quint64, Request>> waiting;
        std::vector<QTextDocument *> retired;
        // Handed to the main thread, oldest first, not delivered there yet. They wait here
        // rather than travel in the queued call: this mutex orders the handover, where Qt's own
        // event queue would order it out of ThreadSanitizer's sight.
        std::deque<std::shared_ptr<Result>> posted;
        quint64 newest = 0;
        std::atomic<double> position = 0;
        // Set by the destructor; from then on the thread posts nothing.
        bool quit = false;
    };
    static void run(const std::shared_ptr<State> &state, ScriptPreparer *owner);
    // Hands `result` to the main thread, unless the owner is gone.
    static void post(State &state, ScriptPreparer *owner, Result result);
    // Main thread: emits the oldest result posted.
    Q_INVOKABLE void deliverPosted();
    // Starts the thread when it could not be started before; false while it still cannot.
    bool threadRunning();

    std::shared_ptr<State> m_state;
    QThread *m_thread = nullptr;
    quint64 m_generation = 0;
};
