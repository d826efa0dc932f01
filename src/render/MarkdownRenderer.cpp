#include "render/MarkdownRenderer.h"

#include "render/BlankTrim.h"
#include "render/IcuRegex.h"

#include <QStringList>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Weight = FontDescriptor::Weight;

// Compiled once for the life of the process; IcuRegex is safe to share between threads.
struct BlockPatterns
{
    IcuRegex heading{QStringLiteral("^#{1,6}\\s+")};
    IcuRegex openTask{QStringLiteral("^(\\s*)[-*]\\s+\\[\\s\\]\\s+")};
    IcuRegex doneTask{QStringLiteral("^(\\s*)[-*]\\s+\\[[xX]\\]\\s+")};
    IcuRegex bullet{QStringLiteral("^(\\s*)[-*]\\s+")};
    IcuRegex numbered{QStringLiteral("^(\\s*)\\d+\\.\\s+")};
};

const BlockPatterns &blockPatterns()
{
    static const BlockPatterns patterns;
    return patterns;
}

// A span pattern, and the literal it cannot match without: a text lacking it is skipped
// without running the expression.
struct SpanPattern
{
    IcuRegex regex;
    QLatin1StringView required;
    QLatin1StringView alsoRequired; // either one suffices; empty when there is only one
};

bool mayMatch(const SpanPattern &pattern, const QString &text)
{
    if (text.contains(pattern.required))
        return true;
    return !pattern.alsoRequired.isEmpty() && text.contains(pattern.alsoRequired);
}

struct InlinePatterns
{
    SpanPattern bold{IcuRegex(QStringLiteral("\\*\\*(.+?)\\*\\*|__(.+?)__")),
                     QLatin1StringView("**"), QLatin1StringView("__")};
    SpanPattern italic{
        IcuRegex(QStringLiteral(
            "(?<!\\*)\\*(?!\\*)(.+?)(?<!\\*)\\*(?!\\*)|(?<!_)_(?!_)(.+?)(?<!_)_(?!_)")),
        QLatin1StringView("*"), QLatin1StringView("_")};
    SpanPattern code{IcuRegex(QStringLiteral("`([^`]+)`")), QLatin1StringView("`"), {}};
    SpanPattern strike{IcuRegex(QStringLiteral("~~(.+?)~~")), QLatin1StringView("~~"), {}};

    // Marker removal, in this order. Where spans nest, the order decides the look: a span cleaned
    // earlier takes the inner markers along with its own attributes ("***x***" ends up bold).
    std::array<SpanPattern, 6> cleaners{{
        {IcuRegex(QStringLiteral("\\*\\*(.+?)\\*\\*")), QLatin1StringView("**"), {}},
        {IcuRegex(QStringLiteral("__(.+?)__")), QLatin1StringView("__"), {}},
        {IcuRegex(QStringLiteral("(?<!\\*)\\*(?!\\*)(.+?)(?<!\\*)\\*(?!\\*)")),
         QLatin1StringView("*"),
         {}},
        {IcuRegex(QStringLiteral("(?<!_)_(?!_)(.+?)(?<!_)_(?!_)")), QLatin1StringView("_"), {}},
        {IcuRegex(QStringLiteral("`([^`]+)`")), QLatin1StringView("`"), {}},
        {IcuRegex(QStringLiteral("~~(.+?)~~")), QLatin1StringView("~~"), {}},
    }};
};

const InlinePatterns &inlinePatterns()
{
    static const InlinePatterns patterns;
    return patterns;
}

// Every span pattern needs one of these; text without any is left as it is.
bool hasSpanMarker(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'*' || c == u'_' || c == u'`' || c == u'~')
            return true;
    }
    return false;
}

// The expressions' \d: ICU's decimal digits, which may know newer scripts than QChar does.
bool isRegexDigit(char32_t c)
{
    return u_isdigit(static_cast<UChar32>(c));
}

// Trims every code point that is not a decimal digit from both ends.
QString trimNonDigits(const QString &text)
{
    QStringView view(text);
    const auto codePointBefore = [](QStringView v) -> std::pair<char32_t, qsizetype> {
        const qsizetype n = v.size();
        if (n >= 2 && v[n - 1].isLowSurrogate() && v[n - 2].isHighSurrogate())
            return {QChar::surrogateToUcs4(v[n - 2], v[n - 1]), 2};
        return {v[n - 1].unicode(), 1};
    };
    const auto codePointAt = [](QStringView v) -> std::pair<char32_t, qsizetype> {
        if (v.size() >= 2 && v[0].isHighSurrogate() && v[1].isLowSurrogate())
            return {QChar::surrogateToUcs4(v[0], v[1]), 2};
        return {v[0].unicode(), 1};
    };
    while (!view.isEmpty()) {
        const auto [cp, units] = codePointAt(view);
        if (isRegexDigit(cp))
            break;
        view = view.sliced(units);
    }
    while (!view.isEmpty()) {
        const auto [cp, units] = codePointBefore(view);
        if (isRegexDigit(cp))
            break;
        view.chop(units);
    }
    return view.toString();
}

// The run of spaces and tabs at the very start of the line.
QString leadingIndent(const QString &line)
{
    qsizetype n = 0;
    while (n < line.size() && (line[n] == u' ' || line[n] == u'\t'))
        ++n;
    return line.left(n);
}

// A tab counts as four columns, anything else as one.
int indentColumns(const QString &indent)
{
    int columns = 0;
    for (const QChar c : indent)
        columns += c == u'\t' ? 4 : 1;
    return columns;
}

ParagraphStyle listParagraphStyle(int columns, double extraHeadIndent)
{
    ParagraphStyle style;
    style.firstLineHeadIndent = columns * 4.0;
    style.headIndent = columns * 4.0 + extraHeadIndent;
    style.paragraphSpacing = 2;
    return style;
}

const Rgba white{1, 1, 1, 1};
const Rgba systemGreen = Rgba::fromRgb8(48, 209, 88);

} // namespace

MarkdownRenderer::MarkdownRenderer(double fontSize, const Rgba &textColor)
    : m_baseFont(FontDescriptor::system(fontSize, Weight::Medium))
    , m_textColor(textColor)
    , m_fontSize(fontSize)
{}

bool MarkdownRenderer::resizesExactly(double fontSize, double otherSize)
{
    // Quarter points below a million: every sum of them with the renderer's whole-point
    // constants is exact in a double.
    const auto quarters = [](double size) {
        return std::abs(size) < 1e6 && std::floor(size * 4) == size * 4;
    };
    return quarters(fontSize) && quarters(otherSize);
}

StyledText MarkdownRenderer::render(const QString &markdown) const
{
    StyledText result;
    // Markers removed roughly balance markers added; a line holds a few runs.
    const auto lineCount = static_cast<size_t>(markdown.count(u'\n')) + 1;
    result.reserve(markdown.size() + markdown.size() / 8, lineCount * 4);
    bool insideCodeBlock = false;
    QStringList codeLines;

    qsizetype lineStart = 0;
    while (true) {
        const qsizetype lineBreak = markdown.indexOf(u'\n', lineStart);
        const bool isLast = lineBreak < 0;
        const QString line =
            markdown.mid(lineStart, isLast ? markdown.size() - lineStart : lineBreak - lineStart);

        if (BlankTrim::trimmed(line).startsWith(QLatin1StringView("```"))) {
            // A fence shows nothing itself; a closing one flushes the block, even an empty one.
            if (insideCodeBlock) {
                result.append(renderCodeBlock(codeLines.join(u'\n')));
                codeLines.clear();
            }
            insideCodeBlock = !insideCodeBlock;
        } else if (insideCodeBlock) {
            codeLines.append(line);
        } else {
            result.append(processLine(line));
            if (!isLast)
                result.append(QStringLiteral("\n"));
        }

        if (isLast)
            break;
        lineStart = lineBreak + 1;
    }

    // An unclosed fence still shows what it holds.
    if (insideCodeBlock && !codeLines.isEmpty())
        result.append(renderCodeBlock(codeLines.join(u'\n')));
    return result;
}

StyledText MarkdownRenderer::processLine(const QString &line) const
{
    const BlockPatterns &patterns = blockPatterns();
    const QString trimmed = BlankTrim::trimmed(line);

    if (trimmed == QLatin1StringView("---") || trimmed == QLatin1StringView("***") ||
        trimmed == QLatin1StringView("___"))
        return renderHorizontalRule();

    IcuRegex::Match match;
    if (trimmed.startsWith(u'#') && patterns.heading.firstMatch(trimmed, &match)) {
        const QStringView marker = QStringView(trimmed).mid(match.start, match.length);
        const int level = static_cast<int>(marker.count(u'#'));
        return renderHeader(trimmed.mid(match.start + match.length), level);
    }

    // The list patterns allow only white space before their marker, so the first character that
    // is not white space must be the marker; QChar::isSpace covers every character of \s, so
    // this rules out lines without running the patterns (most lines are prose).
    qsizetype markerAt = 0;
    while (markerAt < line.size() && line[markerAt].isSpace())
        ++markerAt;
    const QChar lead = markerAt < line.size() ? line[markerAt] : QChar();
    const bool mayBeItem = lead == u'-' || lead == u'*';
    const bool mayBeNumbered = isRegexDigit(lead.unicode()) || lead.isHighSurrogate();

    // Lists look at the untrimmed line: their indent is the nesting.
    const auto rest = [&] { return line.mid(match.start + match.length); };
    if (mayBeItem && patterns.openTask.firstMatch(line, &match))
        return renderTaskItem(rest(), false, leadingIndent(line));
    if (mayBeItem && patterns.doneTask.firstMatch(line, &match))
        return renderTaskItem(rest(), true, leadingIndent(line));
    if (mayBeItem && patterns.bullet.firstMatch(line, &match))
        return renderBulletItem(rest(), leadingIndent(line));
    if (mayBeNumbered && patterns.numbered.firstMatch(line, &match)) {
        QString number = BlankTrim::trimmed(line.mid(match.start, match.length));
        number.remove(u'.');
        return renderNumberedItem(rest(), trimNonDigits(number), leadingIndent(line));
    }

    if (trimmed.startsWith(u'>'))
        return renderBlockquote(BlankTrim::trimmed(trimmed.mid(1)));

    return applyInlineFormatting(line);
}

StyledText MarkdownRenderer::renderHeader(const QString &text, int level) const
{
    double size = m_fontSize;
    switch (level) {
    case 1:
        size = m_fontSize + 10;
        break;
    case 2:
        size = m_fontSize + 7;
        break;
    case 3:
        size = m_fontSize + 4;
        break;
    case 4:
        size = m_fontSize + 2;
        break;
    case 5:
        size = m_fontSize + 1;
        break;
    default:
        break;
    }
    StyledText result = applyInlineFormatting(text, FontDescriptor::system(size, Weight::Bold));
    ParagraphStyle style;
    style.paragraphSpacingBefore = 12;
    style.paragraphSpacing = 6;
    style.headingLevel = std::clamp(level, 1, 6);
    result.setParagraphStyle(0, result.length(), style);
    return result;
}

StyledText MarkdownRenderer::renderBulletItem(const QString &text, const QString &indent) const
{
    static const std::array<QString, 4> glyphs{QStringLiteral("\u2022"), QStringLiteral("\u25E6"),
                                               QStringLiteral("\u25AA"), QStringLiteral("\u25AB")};
    const int columns = indentColumns(indent);
    const int level = std::min(columns / 4, 3);

    StyledText result(glyphs[static_cast<size_t>(level)] + u' ',
                      {m_baseFont, m_textColor.withAlpha(0.7), {}, {}, {}});
    result.append(applyInlineFormatting(text));
    result.setParagraphStyle(0, result.length(), listParagraphStyle(columns, 16));
    return result;
}

StyledText MarkdownRenderer::renderTaskItem(const QString &text, bool checked,
                                            const QString &indent) const
{
    StyledText result;
    if (checked) {
        result.append(QStringLiteral("\u2611 "), {m_baseFont, systemGreen, {}, {}, {}});
        result.append(applyInlineFormatting(text, std::nullopt, m_textColor.withAlpha(0.5)));
        // The box and its space stay unstruck.
        result.setStrikethroughStyle(2, result.length() - 2, 1);
    } else {
        result.append(QStringLiteral("\u2610 "),
                      {m_baseFont, m_textColor.withAlpha(0.6), {}, {}, {}});
        result.append(applyInlineFormatting(text, std::nullopt, m_textColor));
    }
    result.setParagraphStyle(0, result.length(), listParagraphStyle(indentColumns(indent), 20));
    return result;
}

StyledText MarkdownRenderer::renderNumberedItem(const QString &text, const QString &number,
                                                const QString &indent) const
{
    StyledText result(number + QStringLiteral(". "),
                      {m_baseFont, m_textColor.withAlpha(0.7), {}, {}, {}});
    result.append(applyInlineFormatting(text));
    result.setParagraphStyle(0, result.length(), listParagraphStyle(indentColumns(indent), 20));
    return result;
}

StyledText MarkdownRenderer::renderBlockquote(const QString &text) const
{
    StyledText result(QStringLiteral("\u2503 "),
                      {m_baseFont, m_textColor.withAlpha(0.4), {}, {}, {}});
    result.append(applyInlineFormatting(text, std::nullopt, m_textColor.withAlpha(0.8)));
    ParagraphStyle style;
    style.firstLineHeadIndent = 16;
    style.headIndent = 16;
    style.paragraphSpacing = 4;
    result.setParagraphStyle(0, result.length(), style);
    return result;
}

StyledText MarkdownRenderer::renderCodeBlock(const QString &code) const
{
    ParagraphStyle style;
    style.firstLineHeadIndent = 8;
    style.headIndent = 8;
    style.tailIndent = -8;
    style.paragraphSpacingBefore = 8;
    style.paragraphSpacing = 8;
    StyledText result(code, {FontDescriptor::monospace(m_fontSize - 1, Weight::Regular),
                             m_textColor.withAlpha(0.9),
                             white.withAlpha(0.05),
                             style,
                             {}});
    result.append(QStringLiteral("\n"));
    return result;
}

StyledText MarkdownRenderer::renderHorizontalRule() const
{
    ParagraphStyle style;
    style.paragraphSpacingBefore = 8;
    style.paragraphSpacing = 8;
    style.alignment = ParagraphStyle::Alignment::Center;
    return StyledText(QString(21, QChar(0x2500)),
                      {m_baseFont, m_textColor.withAlpha(0.3), {}, style, {}});
}

StyledText MarkdownRenderer::applyInlineFormatting(const QString &text,
                                                   const std::optional<FontDescriptor> &baseFont,
                                                   const std::optional<Rgba> &baseColor) const
{
    const FontDescriptor font = baseFont.value_or(m_baseFont);
    const Rgba color = baseColor.value_or(m_textColor);
    const InlinePatterns &patterns = inlinePatterns();

    const TextAttributes plain{font, color, {}, {}, {}};
    if (!hasSpanMarker(text))
        return StyledText(text, plain);

    // Each kind styles its whole spans, markers included, over the same unchanged text; later
    // kinds override earlier ones where spans overlap, and the markers go only at the end.
    // The spans of one kind never overlap and come in order, so one sweep over all of them
    // builds the runs; applying them one by one would insert runs into the middle of the list
    // for every span, quadratic in the spans of a line.
    enum SpanKind { bold, italic, code, strike, kindCount };
    const std::array<const SpanPattern *, kindCount> kindPatterns{&patterns.bold, &patterns.italic,
                                                                  &patterns.code, &patterns.strike};
    std::array<std::vector<IcuRegex::Match>, kindCount> spans;
    for (size_t k = 0; k < kindCount; ++k) {
        if (mayMatch(*kindPatterns[k], text))
            spans[k] = kindPatterns[k]->regex.matches(text);
    }

    const FontDescriptor boldFont = FontDescriptor::system(font.pointSize, Weight::Bold);
    // From the block's font, not the one in place: italic inside bold loses the bold.
    const FontDescriptor italicFont = font.italicized();
    const FontDescriptor codeFont = FontDescriptor::monospace(font.pointSize - 1, Weight::Regular);
    const Rgba codeBackground = white.withAlpha(0.08);
    const Rgba struckColor = color.withAlpha(0.5);

    const qsizetype size = text.size();
    StyledText result;
    size_t spanCount = 0;
    for (const std::vector<IcuRegex::Match> &list : spans)
        spanCount += list.size();
    result.reserve(size, 2 * spanCount + 1);
    std::array<size_t, kindCount> next{};
    qsizetype position = 0;
    while (position < size) {
        qsizetype runEnd = size;
        std::array<bool, kindCount> inside{};
        for (size_t k = 0; k < kindCount; ++k) {
            const std::vector<IcuRegex::Match> &list = spans[k];
            size_t &i = next[k];
            while (i < list.size() && list[i].start + list[i].length <= position)
                ++i;
            if (i == list.size())
                continue;
            inside[k] = list[i].start <= position;
            runEnd = std::min(runEnd, inside[k] ? list[i].start + list[i].length : list[i].start);
        }
        TextAttributes attributes = plain;
        if (inside[bold])
            attributes.font = boldFont;
        if (inside[italic])
            attributes.font = italicFont;
        if (inside[code]) {
            attributes.font = codeFont;
            attributes.backgroundColor = codeBackground;
        }
        if (inside[strike]) {
            attributes.strikethroughStyle = 1;
            attributes.foregroundColor = struckColor;
        }
        result.append(QStringView(text).mid(position, runEnd - position), attributes);
        position = runEnd;
    }

    cleanMarkdownSyntax(result);
    return result;
}

void MarkdownRenderer::cleanMarkdownSyntax(StyledText &text)
{
    static const QString firstGroup = QStringLiteral("$1");
    for (const SpanPattern &pattern : inlinePatterns().cleaners) {
        if (!pattern.regex.isValid() || !mayMatch(pattern, text.text()))
            continue;
        const std::vector<IcuRegex::Match> matches = pattern.regex.matches(text.text());
        if (matches.empty())
            continue;
        // Matches never overlap, so each one's position, less what the earlier ones removed,
        // is its place in the edited text; one batch edit does them all. A span takes the
        // attributes of its opening marker, and is re-matched on its own, so nested markers of
        // the same kind go with it.
        std::vector<StyledText::Replacement> edits;
        edits.reserve(matches.size());
        for (const IcuRegex::Match &m : matches) {
            const QString span = text.text().mid(m.start, m.length);
            edits.push_back({m.start, m.length, pattern.regex.replaceAll(span, firstGroup),
                             text.attributesAt(m.start)});
        }
        text.replaceAll(edits);
    }
}
