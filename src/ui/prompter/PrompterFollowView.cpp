#include "ui/prompter/PrompterFollowView.h"

#include "ui/prompter/ReadingPace.h"
#include "ui/prompter/ScriptView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

PrompterFollowView::PrompterFollowView(const ScriptView &view, const ReadingPace &pace)
    : m_view(view)
    , m_pace(pace)
{}

double PrompterFollowView::scrollPosition() const
{
    return m_view.scrollPosition();
}

double PrompterFollowView::scrollPositionFor(int position) const
{
    const QTextDocument *document = m_view.document();
    // A character the document does not hold (a preview of a long script): stay.
    const QTextBlock block = document ? document->findBlock(position) : QTextBlock();
    if (!block.isValid() || !block.layout())
        return m_view.scrollPosition();
    const double blockTop = document->documentLayout()->blockBoundingRect(block).top();
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    double y = ScriptView::verticalInset + blockTop;
    if (line.isValid()) {
        const double width = line.naturalTextWidth();
        const double x = line.cursorToX(position - block.position()) - line.x();
        const double along = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0;
        y += line.y() + along * line.height();
    }
    return std::clamp(y - m_pace.readingLineOffset(), 0.0, m_view.scrollLimit());
}

int PrompterFollowView::positionAtReadingLine() const
{
    const QTextDocument *document = m_view.document();
    // At the top, the lines above the reading line are still to be read.
    if (!document || m_view.scrollPosition() <= 0)
        return 0;
    const QPointF at(0, m_pace.readingLine() - ScriptView::verticalInset);
    const int hit = document->documentLayout()->hitTest(at, Qt::FuzzyHit);
    if (hit < 0)
        return 0;
    // The start of the line there: its words are the ones about to be said.
    const QTextBlock block = document->findBlock(hit);
    const QTextLine line =
        block.layout() ? block.layout()->lineForTextPosition(hit - block.position()) : QTextLine();
    return line.isValid() ? block.position() + line.textStart() : hit;
}
