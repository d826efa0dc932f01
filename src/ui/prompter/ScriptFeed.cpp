#include "ui/prompter/ScriptFeed.h"

#include "settings/AppSettings.h"
#include "sources/clipboard/ClipboardSource.h"
#include "ui/Fonts.h"
#include "ui/prompter/ReadingPace.h"
#include "ui/prompter/ScriptAnchor.h"
#include "ui/prompter/ScriptView.h"

#include <QPointer>
#include <QTextDocument>

#include <algorithm>

ScriptFeed::ScriptFeed(AppSettings &settings, ScriptView &view, ReadingPace &pace, QColor textColor,
                       QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_view(view)
    , m_pace(pace)
    , m_textColor(textColor)
    , m_preparer(new ScriptPreparer(this))
{
    connect(m_preparer, &ScriptPreparer::prepared, this, &ScriptFeed::showPrepared);
    // Every move, as the view makes it: strips are rendered ahead where it is once a text is ready.
    connect(&m_view, &ScriptView::scrollPositionChanged, m_preparer,
            &ScriptPreparer::setScrollPosition);
    // A long script is laid out at a new width by the preparer, not here.
    connect(&m_view, &ScriptView::layoutOutdated, this, &ScriptFeed::rerender);
    // A long script's document takes a while to delete; that happens beside the main thread.
    m_view.retireDocument = [preparer =
                                 QPointer<ScriptPreparer>(m_preparer)](QTextDocument *document) {
        if (preparer)
            preparer->retire(document);
        else
            delete document;
    };
}

void ScriptFeed::updateText(const QString &content)
{
    // Always a later turn of the main thread, also from the main thread itself, so that texts
    // arriving in a burst are taken in order.
    QMetaObject::invokeMethod(
        this, [this, content] { requestText(content); }, Qt::QueuedConnection);
}

void ScriptFeed::rerender()
{
    if (!m_lastRequest || m_lastRequest->content.isEmpty())
        return;
    // A copy: the request is replaced on the way.
    const QString content = m_lastRequest->content;
    requestText(content);
}

bool ScriptFeed::isPreparingText() const
{
    return m_preparer->latestGeneration() != m_shownGeneration || !m_shownComplete;
}

void ScriptFeed::requestText(const QString &content)
{
    ScriptPreparer::Request request;
    request.content = content;
    request.placeholder = content == QLatin1String(ClipboardSource::placeholder);
    request.fontSize = m_settings.fontSize;
    request.textColor = m_textColor;
    request.textWidth = m_view.textWidth();
    request.viewHeight = m_view.height();
    request.logicalDpi = Fonts::logicalDpi();
    // The newest request is shown, or will be: the same document again would change nothing.
    if (m_lastRequest && m_lastRequest->makesTheSameDocument(request))
        return;
    // A new layout of the text shown (a font size, a width) keeps its word count.
    if (content == m_lastRawContent)
        request.words = m_lastWordCount;
    request.scrollPosition = m_view.scrollPosition();
    request.strips = m_view.stripGeometry();
    request.reading = readingPlace(request);
    m_lastRequest = request;
    m_preparer->prepare(std::move(request));
}

std::optional<ScriptPreparer::Request::Reading>
ScriptFeed::readingPlace(const ScriptPreparer::Request &request) const
{
    const QTextDocument *shown = m_view.document();
    if (!shown || request.placeholder || request.content != m_lastRawContent)
        return std::nullopt;
    const double top = request.scrollPosition - ScriptView::verticalInset;
    const std::optional<ScriptAnchor> at = ScriptAnchor::at(*shown, top);
    // A view's height above the reader too, for a move back.
    const std::optional<ScriptAnchor> first = ScriptAnchor::at(*shown, top - request.viewHeight);
    if (!at || !first)
        return std::nullopt;
    ScriptPreparer::Request::Reading reading;
    reading.at = *at;
    reading.first = first->paragraph;
    reading.firstTop = ScriptAnchor::paragraphTop(*shown, first->paragraph).value_or(0);
    return reading;
}

void ScriptFeed::showPrepared(const std::shared_ptr<ScriptPreparer::Result> &result)
{
    // Nothing of an older text, and a preview never after its own whole document.
    if (result->generation < m_shownGeneration ||
        (result->generation == m_shownGeneration && (m_shownComplete || !result->complete)))
        return;
    // Laid out for a width the view no longer has, while one for its width is on the way.
    if (result->generation != m_preparer->latestGeneration() &&
        result->request.textWidth != m_view.textWidth())
        return;
    // The same text laid out again keeps the reader's paragraph in place, not the pixel.
    std::optional<double> position;
    if (result->request.reading && m_view.document() &&
        result->request.content == m_lastRawContent) {
        const std::optional<ScriptAnchor> reading = ScriptAnchor::at(
            *m_view.document(), m_view.scrollPosition() - ScriptView::verticalInset);
        const std::optional<double> at =
            reading ? ScriptAnchor::positionOf(*result->document, *reading) : std::nullopt;
        if (at)
            position = *at + ScriptView::verticalInset;
    }
    if (!result->complete) {
        // Shown only if it reaches the view's position, so that the text in view does not jump;
        // otherwise the text before stays until the whole one comes.
        const double end = ScriptView::documentHeight(*result->document) - m_view.height();
        if (position.value_or(m_view.scrollPosition()) > std::max(end, 0.0))
            return;
    }
    m_shownGeneration = result->generation;
    m_shownComplete = result->complete;
    m_shownPlaceholder = result->request.placeholder;
    m_estimatedDocumentHeight = result->estimatedDocumentHeight;
    m_lastRawContent = result->request.content;
    m_lastWordCount = result->words;
    // Mapped where it was laid out: the view's refresh of the pace finds nothing to build.
    m_pace.adopt(*result->document, std::move(result->paceMap), std::move(result->sections));
    // The view keeps its scroll position as far as the new text allows.
    m_view.setDocument(result->document.release(), std::move(result->strips));
    if (position)
        m_view.setScrollPosition(*position);
    m_pace.refresh();
    emit shown(m_shownComplete);
}

double ScriptFeed::scrollableHeight() const
{
    // A preview stands for the whole text, as far as its height can be told yet.
    return m_shownComplete ? m_view.maximumScrollPosition()
                           : std::max(m_estimatedDocumentHeight - m_view.height(), 0.0);
}
