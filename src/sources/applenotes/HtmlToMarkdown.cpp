#include "sources/applenotes/HtmlToMarkdown.h"

#include "render/IcuRegex.h"

#include <array>
#include <memory>
#include <variant>

namespace {

// A literal step is an exact, case-sensitive search; a pattern step an ICU expression with the
// default options (so "." stops at line breaks, which is why a style block spanning several
// lines survives with its text and loses only its tags).
struct Pattern
{
    const char16_t *expression;
};
struct Literal
{
    const char16_t *text;
};

struct Step
{
    std::variant<Pattern, Literal> search;
    const char16_t *replacement;
};

// The order matters: the specific tags are converted before step "<[^>]+>" drops the rest, and
// "&amp;" is decoded last, so that "&amp;lt;" becomes the text "&lt;" and not "<".
const Step steps[] = {
    {Pattern{u"<style[^>]*>.*?</style>"}, u""},
    {Literal{u"<br>"}, u"\n"},
    {Literal{u"<br/>"}, u"\n"},
    {Literal{u"<br />"}, u"\n"},
    {Literal{u"</p>"}, u"\n\n"},
    {Literal{u"</div>"}, u"\n"},
    {Literal{u"</li>"}, u"\n"},
    {Pattern{u"<h1[^>]*>"}, u"# "},
    {Literal{u"</h1>"}, u"\n"},
    {Pattern{u"<h2[^>]*>"}, u"## "},
    {Literal{u"</h2>"}, u"\n"},
    {Pattern{u"<h3[^>]*>"}, u"### "},
    {Literal{u"</h3>"}, u"\n"},
    {Literal{u"<b>"}, u"**"},
    {Literal{u"</b>"}, u"**"},
    {Literal{u"<strong>"}, u"**"},
    {Literal{u"</strong>"}, u"**"},
    {Literal{u"<i>"}, u"_"},
    {Literal{u"</i>"}, u"_"},
    {Literal{u"<em>"}, u"_"},
    {Literal{u"</em>"}, u"_"},
    {Pattern{u"<li[^>]*>"}, u"\u2022 "},
    {Pattern{u"<[^>]+>"}, u""},
    {Literal{u"&nbsp;"}, u" "},
    {Literal{u"&lt;"}, u"<"},
    {Literal{u"&gt;"}, u">"},
    {Literal{u"&quot;"}, u"\""},
    {Literal{u"&#39;"}, u"'"},
    {Literal{u"&amp;"}, u"&"},
    {Pattern{u"\n{3,}"}, u"\n\n"},
};

constexpr qsizetype stepCount = sizeof(steps) / sizeof(steps[0]);

// Replacements are ICU templates; none of ours holds "$" or "\", so each stands for itself.
const IcuRegex &compiled(qsizetype index)
{
    // Compiled once, on first use from whichever thread comes first.
    static const auto patterns = [] {
        std::array<std::unique_ptr<IcuRegex>, stepCount> result;
        for (qsizetype i = 0; i < stepCount; ++i) {
            if (const auto *pattern = std::get_if<Pattern>(&steps[i].search))
                result[i] = std::make_unique<IcuRegex>(QString::fromUtf16(pattern->expression));
        }
        return result;
    }();
    return *patterns[index];
}

} // namespace

QString convertHtmlToMarkdown(const QString &html)
{
    QString text = html;
    for (qsizetype i = 0; i < stepCount; ++i) {
        const Step &step = steps[i];
        const QString replacement = QString::fromUtf16(step.replacement);
        if (const auto *literal = std::get_if<Literal>(&step.search)) {
            text.replace(QString::fromUtf16(literal->text), replacement, Qt::CaseSensitive);
        } else {
            text = compiled(i).replaceAll(text, replacement);
        }
    }
    // Unicode whitespace and line breaks at both ends, as QChar::isSpace() defines them.
    return text.trimmed();
}
