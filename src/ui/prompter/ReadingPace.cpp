#include "ui/prompter/ReadingPace.h"

#include "ui/prompter/ScriptView.h"

#include <QTextDocument>

#include <algorithm>

ReadingPace::ReadingPace(ScriptView &view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
    // A new document, a new layout of it or a new view height all change the range.
    connect(&m_view, &ScriptView::scrollRangeChanged, this, &ReadingPace::refresh);
    refresh();
}

double ReadingPace::readingLineOffset() const
{
    const double below = ScriptView::verticalInset + readingLineLines * m_map.lineHeight();
    return std::min(below, m_view.height() / 3.0);
}

double ReadingPace::readingLine() const
{
    return m_view.scrollPosition() + readingLineOffset();
}

double ReadingPace::pointsPerSecond(double wordsPerMinute) const
{
    return m_map.pointsPerSecond(readingLine(), wordsPerMinute);
}

double ReadingPace::secondsLeft(double wordsPerMinute) const
{
    // From the top of the text at position 0 to the reading line once the text has moved by
    // the line's own offset, without a jump in between.
    const double offset = readingLineOffset();
    const double position = m_view.scrollPosition();
    const double from =
        offset > 0 ? position + offset * std::min(position / offset, 1.0) : position;
    return m_map.secondsLeft(from, wordsPerMinute);
}

void ReadingPace::refresh()
{
    const QTextDocument *document = m_view.document();
    const double textWidth = document ? document->textWidth() : -1;
    const int revision = document ? document->revision() : -1;
    const double height = m_view.documentHeight();
    if (document == m_document && textWidth == m_textWidth && revision == m_revision &&
        height == m_height)
        return;
    m_document = document;
    m_textWidth = textWidth;
    m_revision = revision;
    m_height = height;
    if (document && m_provided && document == m_providedDocument && textWidth == m_providedWidth)
        m_map = *m_provided;
    else
        m_map = document ? PaceMap::fromDocument(*document, ScriptView::verticalInset) : PaceMap();
    m_provided.reset();
    m_providedDocument = nullptr;
    emit changed();
}

void ReadingPace::provide(const QTextDocument *document, std::shared_ptr<const PaceMap> map)
{
    m_providedDocument = document;
    m_providedWidth = document ? document->textWidth() : -1;
    m_provided = std::move(map);
}
