#pragma once

#include "render/IcuRegex.h"
#include "render/StyledText.h"

#include <memory>
#include <vector>

namespace SpanBySpan {

// The styling as first written: each span set through the setters, one after the other, then
// the markers removed match by match with replace(). The renderer builds the same in one pass.
inline StyledText format(const QString &text, const FontDescriptor &font, const Rgba &color)
{
    static const IcuRegex boldSpans(QStringLiteral("\\*\\*(.+?)\\*\\*|__(.+?)__"));
    static const IcuRegex italicSpans(
        QStringLiteral("(?<!\\*)\\*(?!\\*)(.+?)(?<!\\*)\\*(?!\\*)|(?<!_)_(?!_)(.+?)(?<!_)_(?!_)"));
    static const IcuRegex codeSpans(QStringLiteral("`([^`]+)`"));
    static const IcuRegex struckSpans(QStringLiteral("~~(.+?)~~"));
    static const std::vector<std::unique_ptr<IcuRegex>> cleaners = [] {
        std::vector<std::unique_ptr<IcuRegex>> list;
        for (const char *pattern :
             {"\\*\\*(.+?)\\*\\*", "__(.+?)__", "(?<!\\*)\\*(?!\\*)(.+?)(?<!\\*)\\*(?!\\*)",
              "(?<!_)_(?!_)(.+?)(?<!_)_(?!_)", "`([^`]+)`", "~~(.+?)~~"})
            list.push_back(std::make_unique<IcuRegex>(QString::fromLatin1(pattern)));
        return list;
    }();

    StyledText result(text, {font, color, {}, {}, {}});
    for (const IcuRegex::Match &m : boldSpans.matches(text))
        result.setFont(m.start, m.length,
                       FontDescriptor::system(font.pointSize, FontDescriptor::Weight::Bold));
    for (const IcuRegex::Match &m : italicSpans.matches(text))
        result.setFont(m.start, m.length, font.italicized());
    for (const IcuRegex::Match &m : codeSpans.matches(text)) {
        result.setFont(
            m.start, m.length,
            FontDescriptor::monospace(font.pointSize - 1, FontDescriptor::Weight::Regular));
        result.setBackgroundColor(m.start, m.length, Rgba{1, 1, 1, 0.08});
    }
    for (const IcuRegex::Match &m : struckSpans.matches(text)) {
        result.setStrikethroughStyle(m.start, m.length, 1);
        result.setForegroundColor(m.start, m.length, color.withAlpha(0.5));
    }
    for (const auto &cleaner : cleaners) {
        qsizetype shift = 0;
        for (const IcuRegex::Match &m : cleaner->matches(result.text())) {
            const qsizetype location = m.start - shift;
            if (location < 0 || location + m.length > result.length())
                continue;
            const QString replacement =
                cleaner->replaceAll(result.text().mid(location, m.length), QStringLiteral("$1"));
            result.replace(location, m.length, replacement, result.attributesAt(location));
            shift += m.length - replacement.size();
        }
    }
    return result;
}

} // namespace SpanBySpan
