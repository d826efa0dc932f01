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
    connect(&m_view, &ScriptView::scrollPositionChanged, this, &ReadingPace::followReadingLine);
    refresh();
}

double ReadingPace::scrollPositionFor(double y) const
{
    return std::max(y - readingLineOffset(), 0.0);
}

double ReadingPace::endPosition() const
{
    return m_map.isEmpty() ? 0.0 : scrollPositionFor(m_map.lastWordBottom());
}

void ReadingPace::followReadingLine()
{
    const int index = m_sections.indexAt(readingLine());
    if (index == m_currentSection)
        return;
    m_currentSection = index;
    emit currentSectionChanged(index);
}

void ReadingPace::adopt(const QTextDocument &document, PaceMap map, ScriptSections sections)
{
    m_document = &document;
    m_textWidth = document.textWidth();
    m_revision = document.revision();
    m_height = ScriptView::documentHeight(document);
    m_map = std::move(map);
    m_sections = std::move(sections);
    m_unannounced = true;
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
        height == m_height) {
        if (m_unannounced) {
            m_unannounced = false;
            emit changed();
            followReadingLine();
        }
        return;
    }
    m_unannounced = false;
    m_document = document;
    m_textWidth = textWidth;
    m_revision = revision;
    m_height = height;
    m_map = document ? PaceMap::fromDocument(*document, ScriptView::verticalInset) : PaceMap();
    m_sections = document ? ScriptSections::fromDocument(*document, ScriptView::verticalInset)
                          : ScriptSections();
    emit changed();
    followReadingLine();
}
