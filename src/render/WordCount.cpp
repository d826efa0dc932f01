#include "render/IcuRegex.h"
#include "render/MarkdownRenderer.h"

#include <array>

namespace {

struct Replacement
{
    const char16_t *pattern;
    const char16_t *replacement;
};

// Applied in this order, each to the result of the one before. The order matters: links are
// unwrapped before images are removed, so "![A cat](x)" keeps "!A cat".
constexpr std::array<Replacement, 10> strippers{{
    {u"(?m)^#{1,6}\\s+", u""},
    {u"\\*{1,3}", u""},
    {u"_{1,3}", u""},
    {u"(?m)^```.*$", u""},
    {nullptr, nullptr}, // every backtick, as plain text
    {u"\\[([^\\]]+)\\]\\([^)]+\\)", u"$1"},
    {u"!\\[[^\\]]*\\]\\([^)]+\\)", u""},
    {u"(?m)^\\s*[-*+]\\s+", u""},
    {u"(?m)^\\s*\\d+\\.\\s+", u""},
    {u"(?m)^[-*_]{3,}$", u""},
}};

const std::array<std::unique_ptr<IcuRegex>, strippers.size()> &compiledStrippers()
{
    static const auto compiled = [] {
        std::array<std::unique_ptr<IcuRegex>, strippers.size()> result;
        for (size_t i = 0; i < strippers.size(); ++i) {
            if (strippers[i].pattern)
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
        if (compiled[i])
            stripped =
                compiled[i]->replaceAll(stripped, QString::fromUtf16(strippers[i].replacement));
        else
            stripped.remove(QLatin1Char('`'));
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
