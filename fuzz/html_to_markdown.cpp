// Feeds arbitrary note bodies to the HTML-to-Markdown conversion: it may not crash or hang, and
// its result is never longer than its input (every step shortens or keeps what it replaces),
// holds no run of three line feeds and has nothing to trim at either end. For valid text it must
// also equal the same chain run with PCRE2 (QRegularExpression): a pattern that fails inside ICU
// and leaves the text as it was shows up as a difference.
//
//   ninja -C build-fuzz fuzz_html_to_markdown      (configured as in fuzz/markdown.cpp)
//   cp -r fuzz/corpus/html_to_markdown build-fuzz/corpus-html
//   build-fuzz/bin/fuzz_html_to_markdown -max_total_time=600 -timeout=5 -max_len=4096 \
//       -dict=fuzz/html_to_markdown.dict build-fuzz/corpus-html
//
// Seeds start with a byte that picks the decoding: "0" for UTF-8, as in fuzz/markdown.cpp.

#include "sources/applenotes/HtmlToMarkdown.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The chain again, with PCRE2. "(*ANY)" makes "." stop at the same line terminators as ICU's.
QString referenceConversion(QString text)
{
    const auto pattern = [](const char *expression) {
        return QRegularExpression(QStringLiteral("(*ANY)") + QString::fromUtf8(expression),
                                  QRegularExpression::UseUnicodePropertiesOption);
    };
    static const QRegularExpression style = pattern("<style[^>]*>.*?</style>");
    static const QRegularExpression h1 = pattern("<h1[^>]*>");
    static const QRegularExpression h2 = pattern("<h2[^>]*>");
    static const QRegularExpression h3 = pattern("<h3[^>]*>");
    static const QRegularExpression li = pattern("<li[^>]*>");
    static const QRegularExpression tag = pattern("<[^>]+>");
    static const QRegularExpression lineFeeds = pattern("\n{3,}");

    text.replace(style, QString());
    for (const char *br : {"<br>", "<br/>", "<br />"})
        text.replace(QLatin1String(br), QStringLiteral("\n"));
    text.replace(QLatin1String("</p>"), QStringLiteral("\n\n"));
    text.replace(QLatin1String("</div>"), QStringLiteral("\n"));
    text.replace(QLatin1String("</li>"), QStringLiteral("\n"));
    text.replace(h1, QStringLiteral("# "));
    text.replace(QLatin1String("</h1>"), QStringLiteral("\n"));
    text.replace(h2, QStringLiteral("## "));
    text.replace(QLatin1String("</h2>"), QStringLiteral("\n"));
    text.replace(h3, QStringLiteral("### "));
    text.replace(QLatin1String("</h3>"), QStringLiteral("\n"));
    for (const char *bold : {"<b>", "</b>", "<strong>", "</strong>"})
        text.replace(QLatin1String(bold), QStringLiteral("**"));
    for (const char *italic : {"<i>", "</i>", "<em>", "</em>"})
        text.replace(QLatin1String(italic), QStringLiteral("_"));
    text.replace(li, QStringLiteral("\u2022 "));
    text.replace(tag, QString());
    text.replace(QLatin1String("&nbsp;"), QStringLiteral(" "));
    text.replace(QLatin1String("&lt;"), QStringLiteral("<"));
    text.replace(QLatin1String("&gt;"), QStringLiteral(">"));
    text.replace(QLatin1String("&quot;"), QStringLiteral("\""));
    text.replace(QLatin1String("&#39;"), QStringLiteral("'"));
    text.replace(QLatin1String("&amp;"), QStringLiteral("&"));
    text.replace(lineFeeds, QStringLiteral("\n\n"));
    return text.trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // UTF-8 for readable bodies, or raw UTF-16 so that lone surrogates reach the patterns.
    QString html;
    if (data[0] & 1) {
        html = QString(reinterpret_cast<const QChar *>(data + 1),
                       static_cast<qsizetype>((size - 1) / 2));
    } else {
        html = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                 static_cast<qsizetype>(size - 1));
    }

    const QString markdown = convertHtmlToMarkdown(html);
    if (markdown.size() > html.size())
        fail("the result is longer than the body");
    if (markdown.contains(QStringLiteral("\n\n\n")))
        fail("three line feeds in a row");
    if (markdown != markdown.trimmed())
        fail("blanks left at an end");
    // Text decoded from UTF-8 is valid UTF-16, which PCRE2 requires.
    if (!(data[0] & 1) && markdown != referenceConversion(html))
        fail("differs from the same chain run with PCRE2");
    return 0;
}
