#include "render/IcuRegex.h"
#include "render/LinkStripper.h"
#include "render/ListMarkerStripper.h"
#include "render/MarkdownRenderer.h"

#include <array>

namespace {

struct Replacement
{
    enum class Kind { regex, backticks, links, images, bullets, numbers };
    Kind kind;
    const char16_t *pattern;
    const char16_t *replacement;
};

using Kind = Replacement::Kind;

// Applied in this order, each to the result of the one before. The order matters: links are
// unwrapped before images are removed, so "![A cat](x)" keeps "!A cat".
// Links "\\[([^\\]]+)\\]\\([^)]+\\)" (by "$1") and images "!\\[[^\\]]*\\]\\([^)]+\\)", and the
// list markers "(?m)^\\s*[-*+]\\s+" and "(?m)^\\s*\\d+\\.\\s+", are removed by exact equivalents
// of those expressions that stay linear on unclosed brackets and long runs of blank lines.
constexpr std::array<Replacement, 10> strippers{{
    {Kind::regex, u"(?m)^#{1,6}\\s+", u""},
    {Kind::regex, u"\\*{1,3}", u""},
    {Kind::regex, u"_{1,3}", u""},
    {Kind::regex, u"(?m)^```.*$", u""},
    {Kind::backticks, nullptr, nullptr}, // every backtick, as plain text
    {Kind::links, nullptr, nullptr},
    {Kind::images, nullptr, nullptr},
    {Kind::bullets, nullptr, nullptr},
    {Kind::numbers, nullptr, nullptr},
    {Kind::regex, u"(?m)^[-*_]{3,}$", u""},
}};

const std::array<std::unique_ptr<IcuRegex>, strippers.size()> &compiledStrippers()
{
    static const auto compiled = [] {
        std::array<std::unique_ptr<IcuRegex>, strippers.size()> result;
        for (size_t i = 0; i < strippers.size(); ++i) {
            if (strippers[i].kind == Kind::regex)
                result[i] = std::make_unique<IcuRegex>(QString::fromUtf16(strippers[i].pattern));
        }
        return result;
    }();
    return compiled;
}

} // namespace

qint64 MarkdownRenderer::wordCount(const QString &text)
{
    const auto &compiled = compiledStrippers();
    QString stripped = text;
    for (size_t i = 0; i < strippers.size(); ++i) {
        switch (strippers[i].kind) {
        case Kind::regex:
            stripped =
                compiled[i]->replaceAll(stripped, QString::fromUtf16(strippers[i].replacement));
            break;
        case Kind::backticks:
            stripped.remove(QLatin1Char('`'));
            break;
        case Kind::links:
            stripped = LinkStripper::unwrapLinks(stripped);
            break;
        case Kind::images:
            stripped = LinkStripper::removeImages(stripped);
            break;
        case Kind::bullets:
            stripped = ListMarkerStripper::strip(stripped, ListMarkerStripper::Marker::bullet);
            break;
        case Kind::numbers:
            stripped = ListMarkerStripper::strip(stripped, ListMarkerStripper::Marker::number);
            break;
        }
    }

    qint64 words = 0;
    bool inWord = false;
    for (const QChar c : std::as_const(stripped)) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}
