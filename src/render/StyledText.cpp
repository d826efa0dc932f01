#include "render/StyledText.h"

#include <algorithm>
#include <cstdint>

StyledText::StyledText(const QString &text, const TextAttributes &attributes)
{
    append(text, attributes);
}

quint32 StyledText::styleIndex(const TextAttributes &attributes)
{
    // Runs come mostly in the order of a few styles: the last ones are likeliest.
    for (size_t i = m_styles.size(); i-- > 0;) {
        if (m_styles[i] == attributes)
            return quint32(i);
    }
    m_styles.push_back(attributes);
    return quint32(m_styles.size() - 1);
}

void StyledText::pushRun(std::vector<StyledRun> &runs, qsizetype start, qsizetype length,
                         quint32 style)
{
    if (length <= 0)
        return;
    if (!runs.empty() && runs.back().style == style) {
        runs.back().length += length;
        return;
    }
    runs.push_back({start, length, style});
}

std::vector<TextRun> StyledText::runs() const
{
    std::vector<TextRun> out;
    out.reserve(m_runs.size());
    for (const StyledRun &run : m_runs)
        out.push_back({run.start, run.length, m_styles[run.style]});
    return out;
}

void StyledText::reserve(qsizetype textCapacity, size_t runCapacity)
{
    m_text.reserve(textCapacity);
    m_runs.reserve(runCapacity);
}

void StyledText::append(QStringView text, const TextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    const qsizetype start = m_text.size();
    m_text.append(text);
    const quint32 style = !m_runs.empty() && m_styles[m_runs.back().style] == attributes
                              ? m_runs.back().style
                              : styleIndex(attributes);
    pushRun(m_runs, start, text.size(), style);
}

void StyledText::append(const StyledText &other)
{
    const qsizetype offset = m_text.size();
    m_text.append(other.m_text);
    std::vector<quint32> mapped(other.m_styles.size(), UINT32_MAX);
    for (const StyledRun &run : other.m_runs) {
        quint32 &style = mapped[run.style];
        if (style == UINT32_MAX)
            style = styleIndex(other.m_styles[run.style]);
        pushRun(m_runs, offset + run.start, run.length, style);
    }
}

size_t StyledText::runIndexAt(qsizetype position) const
{
    const auto after =
        std::upper_bound(m_runs.begin(), m_runs.end(), position,
                         [](qsizetype value, const StyledRun &run) { return value < run.start; });
    return static_cast<size_t>(after - m_runs.begin()) - 1;
}

size_t StyledText::splitAt(qsizetype position)
{
    if (position >= m_text.size())
        return m_runs.size();
    const size_t index = runIndexAt(position);
    StyledRun &run = m_runs[index];
    if (run.start == position)
        return index;
    const StyledRun tail{position, run.start + run.length - position, run.style};
    run.length = position - run.start;
    m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(index) + 1, tail);
    return index + 1;
}

void StyledText::coalesce(size_t from, size_t to)
{
    // Only runs in [from, to] can have become equal to a neighbour.
    to = std::min(to, m_runs.size() - 1);
    size_t write = from;
    for (size_t read = from + 1; read <= to; ++read) {
        if (m_runs[write].style == m_runs[read].style) {
            m_runs[write].length += m_runs[read].length;
        } else {
            ++write;
            if (write != read)
                m_runs[write] = m_runs[read];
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
    // The same change of the same style gives the same style: each is worked out once.
    std::vector<std::pair<quint32, quint32>> changed;
    for (size_t i = first; i < last; ++i) {
        const quint32 old = m_runs[i].style;
        const auto known = std::find_if(changed.begin(), changed.end(),
                                        [old](const auto &entry) { return entry.first == old; });
        if (known != changed.end()) {
            m_runs[i].style = known->second;
            continue;
        }
        TextAttributes attributes = m_styles[old];
        change(attributes);
        m_runs[i].style = styleIndex(attributes);
        changed.emplace_back(old, m_runs[i].style);
    }
    coalesce(first == 0 ? 0 : first - 1, last);
}

void StyledText::setFont(qsizetype start, qsizetype length, const FontDescriptor &font)
{
    modify(start, length, [&](TextAttributes &a) { a.font = font; });
}

StyledText StyledText::withFontsLarger(double points) const
{
    // The text itself is shared; only the styles change, and the runs keep their places.
    StyledText larger;
    larger.m_text = m_text;
    larger.m_runs = m_runs;
    std::vector<quint32> mapped(m_styles.size());
    bool merged = false;
    for (size_t i = 0; i < m_styles.size(); ++i) {
        TextAttributes attributes = m_styles[i];
        if (attributes.font)
            attributes.font->pointSize += points;
        const size_t before = larger.m_styles.size();
        mapped[i] = larger.styleIndex(attributes);
        // Two sizes that round to one: their runs become one style.
        merged = merged || larger.m_styles.size() == before;
    }
    for (StyledRun &run : larger.m_runs)
        run.style = mapped[run.style];
    if (merged && !larger.m_runs.empty())
        larger.coalesce(0, larger.m_runs.size() - 1);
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
    return m_styles[m_runs[runIndexAt(index)].style];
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
    std::vector<StyledRun> runs;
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
            pushRun(runs, runStart + offset, runEnd - runStart, m_runs[i].style);
        }
    };

    qsizetype position = 0;
    for (const Replacement &r : replacements) {
        if (r.start < position || r.start > m_text.size())
            continue; // overlapping or outside: not a valid edit of this text
        copy(position, r.start);
        if (!r.text.isEmpty())
            pushRun(runs, text.size(), r.text.size(), styleIndex(r.attributes));
        text.append(r.text);
        position = std::min(r.start + std::max<qsizetype>(r.length, 0), m_text.size());
    }
    copy(position, m_text.size());
    m_text = std::move(text);
    m_runs = std::move(runs);
}
