#include "render/StyledText.h"

#include <algorithm>

StyledText::StyledText(const QString &text, const TextAttributes &attributes)
{
    append(text, attributes);
}

void StyledText::pushRun(std::vector<TextRun> &runs, qsizetype start, qsizetype length,
                         const TextAttributes &attributes) const
{
    if (length <= 0)
        return;
    if (!runs.empty() && runs.back().attributes == attributes) {
        runs.back().length += length;
        return;
    }
    runs.push_back({start, length, attributes});
}

void StyledText::reserve(qsizetype textCapacity, size_t runCapacity)
{
    m_text.reserve(textCapacity);
    m_runs.reserve(runCapacity);
}

void StyledText::append(QStringView text, const TextAttributes &attributes)
{
    const qsizetype start = m_text.size();
    m_text.append(text);
    pushRun(m_runs, start, text.size(), attributes);
}

void StyledText::append(const StyledText &other)
{
    const qsizetype offset = m_text.size();
    m_text.append(other.m_text);
    for (const TextRun &run : other.m_runs)
        pushRun(m_runs, offset + run.start, run.length, run.attributes);
}

size_t StyledText::runIndexAt(qsizetype position) const
{
    const auto after =
        std::upper_bound(m_runs.begin(), m_runs.end(), position,
                         [](qsizetype value, const TextRun &run) { return value < run.start; });
    return static_cast<size_t>(after - m_runs.begin()) - 1;
}

size_t StyledText::splitAt(qsizetype position)
{
    if (position >= m_text.size())
        return m_runs.size();
    const size_t index = runIndexAt(position);
    TextRun &run = m_runs[index];
    if (run.start == position)
        return index;
    TextRun tail{position, run.start + run.length - position, run.attributes};
    run.length = position - run.start;
    m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(tail));
    return index + 1;
}

void StyledText::coalesce(size_t from, size_t to)
{
    // Only runs in [from, to] can have become equal to a neighbour.
    to = std::min(to, m_runs.size() - 1);
    size_t write = from;
    for (size_t read = from + 1; read <= to; ++read) {
        if (m_runs[write].attributes == m_runs[read].attributes) {
            m_runs[write].length += m_runs[read].length;
        } else {
            ++write;
            if (write != read)
                m_runs[write] = std::move(m_runs[read]);
        }
    }
    const size_t removed = to - write;
    if (removed > 0)
        m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(write) + 1,
                     m_runs.begin() + static_cast<std::ptrdiff_t>(to) + 1);
}

void StyledText::modify(qsizetype start, qsizetype length,
                        const std::function<void(TextAttributes &)> &change)
{
    start = std::clamp<qsizetype>(start, 0, m_text.size());
    const qsizetype end =
        std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), start, m_text.size());
    if (start == end)
        return;
    const size_t first = splitAt(start);
    const size_t last = splitAt(end); // splitting after `first` leaves `first` in place
    for (size_t i = first; i < last; ++i)
        change(m_runs[i].attributes);
    coalesce(first == 0 ? 0 : first - 1, last);
}

void StyledText::setFont(qsizetype start, qsizetype length, const FontDescriptor &font)
{
    modify(start, length, [&](TextAttributes &a) { a.font = font; });
}

StyledText StyledText::withFontsLarger(double points) const
{
    StyledText larger = *this;
    // Each run keeps its place: sizes moved alike stay as different from their neighbours'.
    for (TextRun &run : larger.m_runs) {
        if (run.attributes.font)
            run.attributes.font->pointSize += points;
    }
    return larger;
}

void StyledText::setForegroundColor(qsizetype start, qsizetype length, const Rgba &color)
{
    modify(start, length, [&](TextAttributes &a) { a.foregroundColor = color; });
}

void StyledText::setBackgroundColor(qsizetype start, qsizetype length, const Rgba &color)
{
    modify(start, length, [&](TextAttributes &a) { a.backgroundColor = color; });
}

void StyledText::setParagraphStyle(qsizetype start, qsizetype length, const ParagraphStyle &style)
{
    modify(start, length, [&](TextAttributes &a) { a.paragraphStyle = style; });
}

void StyledText::setStrikethroughStyle(qsizetype start, qsizetype length, int style)
{
    modify(start, length, [&](TextAttributes &a) { a.strikethroughStyle = style; });
}

TextAttributes StyledText::attributesAt(qsizetype index) const
{
    if (index < 0 || index >= m_text.size())
        return {};
    return m_runs[runIndexAt(index)].attributes;
}

void StyledText::replace(qsizetype start, qsizetype length, const QString &text,
                         const TextAttributes &attributes)
{
    start = std::clamp<qsizetype>(start, 0, m_text.size());
    length = std::clamp<qsizetype>(length, 0, m_text.size() - start);
    replaceAll({{start, length, text, attributes}});
}

void StyledText::replaceAll(const std::vector<Replacement> &replacements)
{
    if (replacements.empty())
        return;
    QString text;
    text.reserve(m_text.size());
    std::vector<TextRun> runs;
    runs.reserve(m_runs.size() + replacements.size());
    size_t runIndex = 0;

    // Copies [from, to) of the old text with its runs; calls come in increasing order.
    const auto copy = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        const qsizetype offset = text.size() - from;
        text.append(QStringView(m_text).mid(from, to - from));
        while (runIndex < m_runs.size() && m_runs[runIndex].start + m_runs[runIndex].length <= from)
            ++runIndex;
        for (size_t i = runIndex; i < m_runs.size() && m_runs[i].start < to; ++i) {
            const qsizetype runStart = std::max(m_runs[i].start, from);
            const qsizetype runEnd = std::min(m_runs[i].start + m_runs[i].length, to);
            pushRun(runs, runStart + offset, runEnd - runStart, m_runs[i].attributes);
        }
    };

    qsizetype position = 0;
    for (const Replacement &r : replacements) {
        if (r.start < position || r.start > m_text.size())
            continue; // overlapping or outside: not a valid edit of this text
        copy(position, r.start);
        pushRun(runs, text.size(), r.text.size(), r.attributes);
        text.append(r.text);
        position = std::min(r.start + std::max<qsizetype>(r.length, 0), m_text.size());
    }
    copy(position, m_text.size());
    m_text = std::move(text);
    m_runs = std::move(runs);
}
