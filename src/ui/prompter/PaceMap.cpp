#include "ui/prompter/PaceMap.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

PaceMap::PaceMap(std::vector<Line> lines)
{
    std::vector<double> heights;
    for (const Line &line : lines) {
        if (line.words <= 0 || !(line.height > 0))
            continue;
        m_wordsAbove.push_back(m_totalWords);
        m_totalWords += line.words;
        m_lines.push_back(line);
        heights.push_back(line.height);
    }
    if (m_lines.empty())
        return;
    // The window follows the script's usual line height, so it means the same at every font.
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    m_lineHeight = heights[heights.size() / 2];
    m_radius = 1.5 * m_lineHeight;
    const double span = lastWordBottom() - firstWordTop();
    m_meanDensity = span > 0 ? m_totalWords / span : 0;
}

PaceMap PaceMap::fromDocument(const QTextDocument &document, double topInset)
{
    std::vector<Line> lines;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    (void)layout->documentSize(); // lays out what is not laid out yet
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *textLayout = block.layout();
        if (!textLayout || textLayout->lineCount() == 0)
            continue;
        const double blockTop = topInset + layout->blockBoundingRect(block).top();
        const QString text = block.text();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            const int words = wordsIn(QStringView(text).mid(line.textStart(), line.textLength()));
            if (words > 0)
                lines.push_back({blockTop + line.y(), line.height(), words});
        }
    }
    return PaceMap(std::move(lines));
}

int PaceMap::wordsIn(QStringView text)
{
    int words = 0;
    bool inPiece = false;
    bool said = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            words += inPiece && said;
            inPiece = said = false;
            continue;
        }
        inPiece = true;
        said = said || c.isLetterOrNumber();
    }
    return words + (inPiece && said);
}

double PaceMap::firstWordTop() const
{
    return m_lines.empty() ? 0 : m_lines.front().top;
}

double PaceMap::lastWordBottom() const
{
    return m_lines.empty() ? 0 : m_lines.back().top + m_lines.back().height;
}

double PaceMap::wordsAbove(double y) const
{
    // The first line whose bottom is below y holds the position, or lies wholly below it.
    const auto at = std::upper_bound(m_lines.begin(), m_lines.end(), y,
                                     [](double v, const Line &l) { return v < l.top + l.height; });
    if (at == m_lines.end())
        return m_totalWords;
    const size_t index = static_cast<size_t>(at - m_lines.begin());
    const double inside = std::clamp((y - at->top) / at->height, 0.0, 1.0);
    return m_wordsAbove[index] + inside * at->words;
}

double PaceMap::density(double y) const
{
    if (m_lines.empty())
        return 0;
    // Clipped to the script's words, so the first and last lines are not taken as half empty.
    const double from = std::max(y - m_radius, firstWordTop());
    const double to = std::min(y + m_radius, lastWordBottom());
    if (!(to > from))
        return 0;
    return (wordsAbove(to) - wordsAbove(from)) / (to - from);
}

double PaceMap::pointsPerSecond(double y, double wordsPerMinute) const
{
    if (m_lines.empty() || !(wordsPerMinute > 0) || !(m_meanDensity > 0))
        return 0;
    const double wordsPerSecond = wordsPerMinute / 60;
    const double fastest = maximumSpeedFactor * wordsPerSecond / m_meanDensity;
    const double here = density(y);
    return here > 0 ? std::min(wordsPerSecond / here, fastest) : fastest;
}

double PaceMap::secondsLeft(double y, double wordsPerMinute) const
{
    if (!(wordsPerMinute > 0))
        return 0;
    return std::max(m_totalWords - wordsAbove(y), 0.0) * 60 / wordsPerMinute;
}
