#include "ui/prompter/StyledTextDocument.h"

#include "ui/Fonts.h"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool isParagraphSeparator(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

QColor qtColor(const Rgba &color)
{
    const auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(color.red), unit(color.green), unit(color.blue),
                            unit(color.alpha));
}

// A script uses a handful of distinct attribute sets over thousands of runs: build each Qt
// format once. A linear search beats hashing at this size.
class FormatCache
{
public:
    const QTextCharFormat &charFormat(const TextAttributes &attributes)
    {
        for (const auto &[key, format] : m_chars) {
            if (key == attributes)
                return format;
        }
        m_chars.emplace_back(attributes, StyledTextDocument::charFormat(attributes));
        return m_chars.back().second;
    }

    // Qt collapses the bottom margin of a block and the top margin of the next into the larger
    // one; paragraph spacing and spacing before add up. So each block carries the spacing above
    // it in its top margin (the previous paragraph's spacing after plus its own before), and
    // only the last block keeps a bottom margin.
    const QTextBlockFormat &blockFormat(const std::optional<ParagraphStyle> &style,
                                        double spacingAbove, bool last)
    {
        const BlockKey key{style, spacingAbove, last};
        for (const auto &[cached, format] : m_blocks) {
            if (cached == key)
                return format;
        }
        QTextBlockFormat format =
            style ? StyledTextDocument::blockFormat(*style) : QTextBlockFormat();
        const double before = style ? style->paragraphSpacingBefore : 0;
        const double after = style ? style->paragraphSpacing : 0;
        if (spacingAbove + before != 0)
            format.setTopMargin(spacingAbove + before);
        if (!last && after != 0)
            format.setBottomMargin(0);
        m_blocks.emplace_back(key, format);
        return m_blocks.back().second;
    }

private:
    std::vector<std::pair<TextAttributes, QTextCharFormat>> m_chars;
    struct BlockKey
    {
        std::optional<ParagraphStyle> style;
        double spacingAbove;
        bool last;
        bool operator==(const BlockKey &) const = default;
    };
    std::vector<std::pair<BlockKey, QTextBlockFormat>> m_blocks;
};

} // namespace

QTextCharFormat StyledTextDocument::charFormat(const TextAttributes &attributes)
{
    QTextCharFormat format;
    if (attributes.font)
        format.setFont(Fonts::font(*attributes.font), QTextCharFormat::FontPropertiesAll);
    if (attributes.foregroundColor)
        format.setForeground(qtColor(*attributes.foregroundColor));
    if (attributes.backgroundColor)
        format.setBackground(qtColor(*attributes.backgroundColor));
    if (attributes.strikethroughStyle)
        format.setFontStrikeOut(*attributes.strikethroughStyle != 0);
    return format;
}

QTextBlockFormat StyledTextDocument::blockFormat(const ParagraphStyle &style)
{
    QTextBlockFormat format;
    // Qt indents the first line relative to the others; ours are both from the leading edge.
    format.setLeftMargin(style.headIndent);
    format.setTextIndent(style.firstLineHeadIndent - style.headIndent);
    // A negative tail indent is a margin from the trailing edge. A positive one (a fixed line
    // width) has no Qt counterpart and the renderer never makes one.
    format.setRightMargin(style.tailIndent < 0 ? -style.tailIndent : 0);
    format.setTopMargin(style.paragraphSpacingBefore);
    format.setBottomMargin(style.paragraphSpacing);
    // Changes nothing on screen; it is how the sections are found in the laid-out document.
    if (style.headingLevel > 0)
        format.setHeadingLevel(style.headingLevel);
    switch (style.alignment) {
    case ParagraphStyle::Alignment::Natural:
        break;
    case ParagraphStyle::Alignment::Left:
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case ParagraphStyle::Alignment::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case ParagraphStyle::Alignment::Right:
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case ParagraphStyle::Alignment::Justified:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    return format;
}

bool StyledTextDocument::fill(QTextDocument &document, const StyledText &styled,
                              const std::function<bool()> &stop)
{
    return fillStart(document, styled, styled.length(), stop).has_value();
}

std::optional<qsizetype> StyledTextDocument::fillStart(QTextDocument &document,
                                                       const StyledText &styled, qsizetype limit,
                                                       const std::function<bool()> &stop)
{
    return fillRange(document, styled, 0, limit, stop);
}

std::vector<qsizetype> StyledTextDocument::paragraphStarts(const StyledText &styled)
{
    const QString &text = styled.text();
    const qsizetype size = text.size();
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < size; ++i) {
        if (!isParagraphSeparator(text[i]))
            continue;
        if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        // A separator at the very end still begins a paragraph: an empty last block.
        starts.push_back(i + 1);
    }
    return starts;
}

std::optional<qsizetype> StyledTextDocument::fillRange(QTextDocument &document,
                                                       const StyledText &styled, qsizetype from,
                                                       qsizetype limit,
                                                       const std::function<bool()> &stop)
{
    document.clear();
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(Fonts::defaultFont());

    const QString &text = styled.text();
    const std::vector<StyledRun> &runs = styled.packedRuns();
    const qsizetype size = text.size();
    FormatCache formats;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();

    // The run holding `position`, found by walking forward only from the first that ends
    // after `from`.
    size_t run = static_cast<size_t>(
        std::partition_point(runs.begin(), runs.end(),
                             [from](const StyledRun &r) { return r.start + r.length <= from; }) -
        runs.begin());
    const auto attributesAt = [&](qsizetype position) -> const TextAttributes & {
        static const TextAttributes none;
        while (run < runs.size() && runs[run].start + runs[run].length <= position)
            ++run;
        return run < runs.size() ? styled.style(runs[run].style) : none;
    };

    // Asked every so many insertions, so that a long paragraph of many runs stops as soon.
    constexpr int insertionsPerCheck = 512;
    int insertions = 0;
    const auto stopped = [&] {
        if (!stop || ++insertions < insertionsPerCheck)
            return false;
        insertions = 0;
        return stop();
    };

    qsizetype position = std::clamp<qsizetype>(from, 0, size);
    QTextCharFormat separatorFormat;
    // Below a paragraph left out, the spacing that paragraph leaves, as in the whole text.
    double spacingAbove = 0;
    if (position > 0) {
        qsizetype previous = position - 1;
        if (previous > 0 && text[previous] == u'\n' && text[previous - 1] == u'\r')
            --previous;
        while (previous > 0 && !isParagraphSeparator(text[previous - 1]))
            --previous;
        const auto it =
            std::partition_point(runs.begin(), runs.end(), [previous](const StyledRun &r) {
                return r.start + r.length <= previous;
            });
        if (it != runs.end() && styled.style(it->style).paragraphStyle)
            spacingAbove = styled.style(it->style).paragraphStyle->paragraphSpacing;
    }
    for (bool first = true;; first = false) {
        qsizetype end = position;
        while (end < size && !isParagraphSeparator(text[end]))
            ++end;

        // A paragraph takes the style of its first character (its separator, when empty).
        const std::optional<ParagraphStyle> &style = attributesAt(position).paragraphStyle;
        const QTextBlockFormat &block = formats.blockFormat(style, spacingAbove, end >= size);
        spacingAbove = style ? style->paragraphSpacing : 0;
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, separatorFormat);

        // One insertion per run piece, never per character.
        for (qsizetype piece = position; piece < end;) {
            const StyledRun &current = runs[run];
            const qsizetype pieceEnd = std::min(current.start + current.length, end);
            cursor.insertText(text.mid(piece, pieceEnd - piece),
                              formats.charFormat(styled.style(current.style)));
            piece = pieceEnd;
            attributesAt(piece);
            if (stopped()) {
                cursor.endEditBlock();
                return std::nullopt;
            }
        }

        if (end >= size)
            break;
        if (stopped()) {
            cursor.endEditBlock();
            return std::nullopt;
        }
        separatorFormat = formats.charFormat(attributesAt(end));
        position = end + ((text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n') ? 2 : 1);
        if (position >= limit && position < size) {
            cursor.endEditBlock();
            return position;
        }
    }
    cursor.endEditBlock();
    return size;
}
